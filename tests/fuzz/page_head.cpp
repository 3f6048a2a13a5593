// The spider's reading of a page as its chunks come, cut where the input says: the title,
// description and keywords a page gives before any link, form or body are the same in one
// chunk and in many; every value is within the head's cap; and every link the walk would
// queue is an http or https address of the site, short, with no blank or control byte.

#include "FuzzCheck.h"
#include "core/data/AddressSplit.h"
#include "core/forms/HtmlTags.h"
#include "core/net/WebAddress.h"
#include "core/sessions/PageHead.h"
#include "core/sessions/SiteLinks.h"

#include <array>
#include <optional>

namespace {

using Values = std::array<std::optional<QByteArray>, 3>;

void take(Values &values, const QList<PageHead::Finding> &found)
{
    for (const PageHead::Finding &f : found) {
        if (!f.value)
            continue;
        FUZZ_CHECK(f.value->size() <= PageHead::MaxHeadBytes);
        values[std::size_t(f.tag)] = *f.value;
    }
}

// As the walk reads a page: each chunk, the values it completes, and when the head ends
// the values whose end has not come; at the page's end those too.
Values read(const QByteArray &page, qsizetype chunk)
{
    PageHead head;
    head.newPage();
    Values values;
    for (const QByteArray &piece : fuzz::chunks(page, chunk)) {
        take(values, head.read(piece));
        if (head.ended()) {
            take(values, head.unended());
            head.restart();
        }
    }
    take(values, head.unended());
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const qsizetype chunk = 1 + input.byte() % 97;
    // The start address as the user types it: no blank or control byte gets past the form.
    QByteArray pageAddress = input.part();
    pageAddress.removeIf([](char c) { return quint8(c) <= 0x20 || c == 0x7F; });
    const QByteArray page = input.rest().toByteArray();

    const Values whole = read(page, qMax<qsizetype>(page.size(), 1));
    const Values pieces = read(page, chunk);
    QByteArray upper = page.toUpper();
    upper.removeIf([](char c) { return c == '\n' || c == '\r'; });
    if (!upper.contains("<A") && !upper.contains("<F") && !upper.contains("<B")
        && upper.size() <= PageHead::MaxHeadBytes)
        FUZZ_CHECK(whole == pieces);

    HtmlTags::TagStream links;
    HtmlTags::Tag tag;
    for (const QByteArray &piece : fuzz::chunks(page, chunk)) {
        links.append(piece);
        while (links.next(tag)) {
            const std::optional<QByteArray> href = tag.isEnd ? std::nullopt : tag.attribute("href");
            if (!href)
                continue;
            const QByteArray link = SiteLinks::absoluteLink(linkFromPage(href->trimmed()), pageAddress);
            if (!SiteLinks::acceptedLink(link, pageAddress))
                continue;
            FUZZ_CHECK(link.startsWith("http://") || link.startsWith("https://"));
            FUZZ_CHECK(link.size() < LinkLengthLimit);
            for (const char c : link)
                FUZZ_CHECK(quint8(c) > 0x20 && quint8(c) != 0x7F);
        }
    }
    return 0;
}
