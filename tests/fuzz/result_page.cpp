// A result page of the search service, cut into chunks where the input says: the result
// links are the same however it is cut, and each is one fit to crawl (http or https
// with a host, not the service's own, not too long). Further pages are looked for after a result
// link is taken, so a page cut into chunks finds those before its last result link, the
// first of what the whole page finds.

#include "FuzzCheck.h"
#include "core/crawler/ResultPageReader.h"

namespace {

struct Found
{
    QList<QByteArray> results;
    QList<QByteArray> pages;
};

Found read(const QByteArray &address, const QByteArray &page, qsizetype chunk)
{
    Found found;
    ResultPageReader reader([&](const QByteArray &link) { found.results << link; },
                            [&](const QByteArray &next) { found.pages << next; });
    reader.start(address);
    for (const QByteArray &piece : fuzz::chunks(page, chunk))
        reader.add(piece);
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const qsizetype chunk = 1 + input.byte() % 127;
    const QByteArray address = input.part();
    const QByteArray page = input.rest().toByteArray();
    const Found whole = read(address, page, qMax<qsizetype>(page.size(), 1));
    for (const QByteArray &link : whole.results) {
        FUZZ_CHECK(ResultPageReader::isResultLink(link));
        FUZZ_CHECK(link.size() <= ResultPageReader::MaxResultLinkLength);
        FUZZ_CHECK(!ResultPageReader::namesSearchService(link));
    }
    const Found pieces = read(address, page, chunk);
    FUZZ_CHECK(pieces.results == whole.results);
    FUZZ_CHECK(whole.pages.first(std::min(whole.pages.size(), pieces.pages.size())) == pieces.pages);
    return 0;
}
