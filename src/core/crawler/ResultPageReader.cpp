#include "ResultPageReader.h"

#include "core/data/TextCompare.h"
#include "core/forms/HtmlTags.h"
#include "core/net/WebAddress.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// A result link is the href of the link tag that follows the first marker, a link to a
// further result page of the same search is the path after the second.
constexpr QByteArrayView ResultLinkMarker = "</B><A";
constexpr QByteArrayView NextPageMarker = "<a href=\"/cgi-bin/query?pg=aq&stype=stext&Translate=on&text=yes&q=";
constexpr qsizetype NextPageCut = 9; // after `<a href="`
constexpr qsizetype ShortestNextPage = 36;
constexpr QByteArrayView ServicePath = "/cgi-bin/query?pg=aq&text=yes&q=";
constexpr QByteArrayView ServiceTail = "&r=ffa&stq=0";
constexpr QByteArrayView ServiceName = "altavista";

} // namespace

ResultPageReader::ResultPageReader(Take resultLink, Take nextPage)
    : m_resultLink(std::move(resultLink)),
      m_nextPage(std::move(nextPage))
{
}

QByteArray ResultPageReader::searchAddress(const QByteArray &service, const QByteArray &query)
{
    return service + ServicePath.toByteArray() + query + ServiceTail.toByteArray();
}

bool ResultPageReader::namesSearchService(QByteArrayView address)
{
    return address.contains(ServiceName);
}

bool ResultPageReader::isResultLink(QByteArrayView link)
{
    return link.size() <= MaxResultLinkLength && isWebAddress(link);
}

void ResultPageReader::start(const QByteArray &address)
{
    clear();
    m_service = namesSearchService(address);
}

void ResultPageReader::clear()
{
    m_resultLinks.clear();
    m_nextPages.clear();
}

void ResultPageReader::add(const QByteArray &chunk)
{
    m_resultLinks.reserve(m_resultLinks.size() + chunk.size());
    for (const char c : chunk) {
        if (c != '\r' && c != '\0' && !(m_service && c == '\n'))
            m_resultLinks += c;
    }
    m_nextPages += chunk;
    if (m_service)
        takeResultLinks();
}

void ResultPageReader::takeResultLinks()
{
    const QByteArray upper = TextCompare::upper(m_resultLinks);
    qsizetype keepFrom = -1;
    qsizetype from = 0;
    for (qsizetype at; (at = upper.indexOf(ResultLinkMarker, from)) >= 0;) {
        HtmlTags::TagReader reader(m_resultLinks, at + 4);
        HtmlTags::Tag tag;
        if (!reader.next(tag)) {
            keepFrom = at; // the rest of the tag comes with the next block
            break;
        }
        from = tag.end;
        const std::optional<QByteArray> href = tag.is("a") ? tag.attribute("href") : std::nullopt;
        if (!href)
            continue;
        const QByteArray link = href->trimmed();
        if (isResultLink(link) && !namesSearchService(link))
            m_resultLink(link);
        takeNextPageLinks();
    }
    // What is searched no more goes; a marker may still begin in the last bytes.
    if (keepFrom < 0)
        keepFrom = std::max(from, m_resultLinks.size() - (ResultLinkMarker.size() - 1));
    m_resultLinks.remove(0, std::max<qsizetype>(keepFrom, 0));
}

void ResultPageReader::takeNextPageLinks()
{
    qsizetype keepFrom = -1;
    qsizetype from = 0;
    for (qsizetype at; (at = m_nextPages.indexOf(NextPageMarker, from)) >= 0;) {
        const qsizetype start = at + NextPageCut;
        const qsizetype end = m_nextPages.indexOf('"', start);
        if (end < 0) {
            keepFrom = at;
            break;
        }
        from = start;
        const QByteArray candidate = m_nextPages.mid(start, end - start);
        if (candidate.size() >= ShortestNextPage)
            m_nextPage(candidate);
    }
    if (keepFrom < 0)
        keepFrom = std::max(from, m_nextPages.size() - (NextPageMarker.size() - 1));
    m_nextPages.remove(0, std::max<qsizetype>(keepFrom, 0));
}
