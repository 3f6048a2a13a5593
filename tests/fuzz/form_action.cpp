// Where a form sends its data: the action against the page's <base href> and its address.
// What comes out is an http or https address a request line can hold, without a fragment;
// a GET action ends in "?", ready for the data; an address that came out, taken as the
// action of a form on the same page, comes out the same.

#include "FuzzCheck.h"
#include "core/forms/FormAction.h"

namespace {

void checkSent(const QByteArray &sent, bool get)
{
    if (sent.isEmpty())
        return;
    FUZZ_CHECK(sent.startsWith("http://") || sent.startsWith("https://"));
    FUZZ_CHECK(!sent.contains('#'));
    for (const char c : sent)
        FUZZ_CHECK(quint8(c) > 0x20 && quint8(c) < 0x7F);
    if (get)
        FUZZ_CHECK(sent.endsWith('?') && sent.count('?') == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const quint8 choice = input.byte();
    const QByteArray documentUrl = input.part();
    const QByteArray action = input.part();
    // The rest is the page, whose first <base href> counts, or the href itself.
    const QByteArray rest = input.rest().toByteArray();
    const std::optional<QByteArray> base = (choice & 1) ? FormAnalyser::baseHref(rest) : std::optional(rest);
    static const FormAnalyser::HostAliasTable aliases{{"www.example.com", "links.example.net:8080"}};
    const FormAnalyser::FormActions actions(documentUrl, base, (choice & 2) ? &aliases : nullptr);
    const bool get = choice & 4;
    const QByteArray sent = actions.resolve((choice & 8) ? std::nullopt : std::optional(action), get);
    checkSent(sent, get);
    if (!sent.isEmpty() && !get && !(choice & 2))
        FUZZ_CHECK(actions.resolve(sent, false) == sent);
    return 0;
}
