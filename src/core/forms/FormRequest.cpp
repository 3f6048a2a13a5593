#include "FormRequest.h"

#include "FormEncoding.h"

#include <QRandomGenerator>

namespace LiveForm {

namespace {

QList<Field> laidOver(const QList<Field> &fields, const QList<Field> &over)
{
    QList<Field> sent = fields;
    for (const Field &value : over) {
        bool placed = false;
        for (Field &field : sent) {
            if (field.name == value.name && !field.file) {
                field.value = value.value;
                placed = true;
            }
        }
        if (!placed)
            sent.append(value);
    }
    return sent;
}

// A name in a part's header: a quotation mark or a line break would end it.
QByteArray partName(QByteArray name)
{
    return name.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
}

QByteArray multipartBody(const QList<Field> &fields, QByteArrayView charset, QByteArrayView boundaryText)
{
    const QByteArray boundary = boundaryText.toByteArray();
    QByteArray body;
    for (const Field &field : fields) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\""
                + partName(encodedIn(field.name, charset)) + '"';
        if (field.file)
            body += "; filename=\"\"\r\nContent-Type: application/octet-stream\r\n\r\n\r\n";
        else
            body += "\r\n\r\n" + encodedIn(field.value, charset) + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

QByteArray urlEncodedBody(const QList<Field> &fields, QByteArrayView charset)
{
    QByteArray body;
    for (const Field &field : fields) {
        if (!body.isEmpty())
            body += '&';
        appendFormEncoded(body, encodedIn(field.name, charset));
        body += '=';
        // A file input sends its name with no file.
        if (!field.file)
            appendFormEncoded(body, encodedIn(field.value, charset));
    }
    return body;
}

} // namespace

QByteArray sendingCharset(const Form &form, QByteArrayView pageCharset)
{
    for (const QByteArray &label : form.acceptCharsets) {
        if (isKnownCharset(label))
            return label;
    }
    return pageCharset.toByteArray();
}

Request requestFrom(const Form &form, const QList<Field> &over, QByteArrayView pageCharset, QByteArrayView boundary)
{
    QList<Field> fields = laidOver(form.fields, over);
    const QByteArray charset = sendingCharset(form, pageCharset);
    // A browser tells the charset in a hidden field of that name that has no value.
    for (Field &field : fields) {
        if (field.name == "_charset_" && field.value.isEmpty() && !field.file)
            field.value = charset;
    }
    Request request;
    request.post = form.post;
    if (!form.post) {
        request.address = form.action + urlEncodedBody(fields, charset);
        return request;
    }
    request.address = form.action;
    if (form.multipart) {
        const QByteArray parts = boundary.isEmpty() ? newBoundary() : boundary.toByteArray();
        request.body = multipartBody(fields, charset, parts);
        request.contentType = "multipart/form-data; boundary=" + parts;
    } else {
        request.body = urlEncodedBody(fields, charset);
        request.contentType = "application/x-www-form-urlencoded";
    }
    return request;
}

QByteArray newBoundary()
{
    QByteArray random(16, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    return "----OrvaneFormBoundary" + random.toHex();
}

} // namespace LiveForm
