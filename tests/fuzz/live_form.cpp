// What a form sends, as a browser sends it, from a page in whatever charset its header or
// its <meta> names: the page read as valid UTF-8; an action that is http or https; a GET's
// address and a urlencoded body of the bytes that encoding allows; a multipart body of one
// part a field, closed by its boundary.

#include "FuzzCheck.h"
#include "core/forms/FormRequest.h"
#include "core/forms/LiveForm.h"

#include <QString>

namespace {

bool urlEncodedByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || QByteArrayView("*-._%+&=").contains(c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const QByteArray contentType = input.part();
    const QByteArray pageUrl = input.part();
    const LiveForm::Field over{input.part(), input.part()};
    const QByteArrayView page = input.rest();

    const QByteArray charset = LiveForm::pageCharset(contentType, page);
    const QByteArray utf8 = LiveForm::pageAsUtf8(page, charset);
    FUZZ_CHECK(QString::fromUtf8(utf8).toUtf8() == utf8);
    const FormAnalyser::FormActions actions(pageUrl, FormAnalyser::baseHref(utf8), nullptr);
    for (const LiveForm::Form &form : LiveForm::readForms(utf8, actions)) {
        FUZZ_CHECK(form.action.isEmpty() || form.action.startsWith("http://") || form.action.startsWith("https://"));
        const LiveForm::Request request = LiveForm::requestFrom(form, {over}, charset);
        FUZZ_CHECK(request.post == form.post);
        if (!request.post) {
            FUZZ_CHECK(request.body.isEmpty());
            FUZZ_CHECK(request.address.startsWith(form.action));
            for (const char c : request.address.sliced(form.action.size()))
                FUZZ_CHECK(urlEncodedByte(c));
            continue;
        }
        FUZZ_CHECK(request.address == form.action);
        if (!form.multipart) {
            FUZZ_CHECK(request.contentType == "application/x-www-form-urlencoded");
            for (const char c : request.body)
                FUZZ_CHECK(urlEncodedByte(c));
            continue;
        }
        const QByteArray prefix = "multipart/form-data; boundary=";
        FUZZ_CHECK(request.contentType.startsWith(prefix));
        const QByteArray boundary = "--" + request.contentType.sliced(prefix.size());
        FUZZ_CHECK(request.body.endsWith(boundary + "--\r\n"));
        // One part a field sent: the form's, and the one laid over them when no field has its name.
        const qsizetype parts = request.body.count(boundary + "\r\nContent-Disposition: form-data; name=\"");
        FUZZ_CHECK(parts == form.fields.size() || parts == form.fields.size() + 1);
    }
    return 0;
}
