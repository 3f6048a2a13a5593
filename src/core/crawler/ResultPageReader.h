#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// Reads the search service's result pages as they arrive: the result links (the href of
// the link tag after each result marker) and the links to further result pages of the
// same search. What is found is handed on at once, in page order, for the crawl to filter
// and queue; the reader keeps only what a chunk ended in the middle of.
class ResultPageReader
{
public:
    using Take = std::function<void(const QByteArray &)>;
    // `resultLink` receives a result link fit to crawl (http or https, not the service's own, not
    // longer than MaxResultLinkLength); `nextPage` the path of a further result page.
    ResultPageReader(Take resultLink, Take nextPage);

    // The address that asks the service at `service` (scheme, host and port) for the pages
    // that match `query`.
    static QByteArray searchAddress(const QByteArray &service, const QByteArray &query);
    // Whether an address is the search service's own: its pages are read for links, not
    // crawled for forms.
    static bool namesSearchService(QByteArrayView address);

    // A result link longer than any address a browser or server takes is not queued.
    static constexpr qsizetype MaxResultLinkLength = 2048;
    // Whether a result link is one the crawl can fetch: an http or https address with a
    // host, of at most MaxResultLinkLength bytes.
    static bool isResultLink(QByteArrayView link);

    // A new result page, from `address`: what is left of the last one goes.
    void start(const QByteArray &address);
    void add(const QByteArray &chunk);
    void clear();

private:
    void takeResultLinks();
    void takeNextPageLinks();

    Take m_resultLink;
    Take m_nextPage;
    bool m_service = false; // the page is the service's, and so read for links
    QByteArray m_resultLinks; // the text still to search for result links
    QByteArray m_nextPages; // the text still to search for next-page links
};
