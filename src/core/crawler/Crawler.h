#pragma once

#include "core/crawler/ResultPageReader.h"
#include "core/crawler/SearchKind.h"
#include "core/forms/FormAnalyser.h"
#include "core/data/SubstringIndex.h"
#include "core/data/TextListModel.h"
#include "core/net/THttpCli.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class CrawlerDatabase;
class CustomQueries;
class Dialogs;

// The FFA crawler's loop. Two streams of requests, each with its own client: the engine
// stream asks the search service for the pages that match one search string after
// another and queues the links of its result pages; the page stream fetches the queued
// links one at a time, takes further links from each page, and lets the form analyser
// store every usable form in the crawler's database.
//
// Everything is driven by the clients' events and a one-second clock that the owner runs
// while clockNeeded() (see timersChanged): it counts the hang guard, which ends a page that
// takes too long, and the queue poll, which starts the next page when links have arrived. Handlers may come in any
// order; every step checks what it needs (a client still busy, a crawl stopped, a page
// still being analysed) before it acts.
class Crawler : public QObject
{
    Q_OBJECT
public:
    Crawler(CrawlerDatabase &database, CustomQueries &profile, Dialogs &dialogs, QObject *parent = nullptr);
    ~Crawler() override;

    // "Start Crawler" and "Stop Crawler".
    void SubStartClick();
    void SubStopClick();
    // Stops the crawl and also ends the page and the result page in flight; what arrived
    // of them is still read.
    void StopNow();
    // One second of the clock: fires the guards and the poll whose time has come.
    void tick();
    bool clockNeeded() const { return m_hangOn || m_pollOn || m_engineGuardOn; }
    // The hang guard fired / the queue poll fired.
    void Timer1Timer();
    void Timer2Timer();
    // A result page has taken longer than the profile's time-out: it is ended as a page is
    // by the hang guard, so that a search service that never answers does not hold the
    // crawl for ever.
    void EngineTimeout();

    // "Contact Engine Only When Needed" and "Extractor ON/OFF".
    bool EngContact() const { return m_engContact; }
    void setEngContact(bool on);
    bool ExOn_Off() const { return m_extractorOn; }
    void setExOn_Off(bool on);

    // Scheme, host and port of the search service, and the path it is served under if any,
    // without a trailing "/".
    void setSearchService(const QByteArray &service) { m_service = service; }
    const QByteArray &searchService() const { return m_service; }
    // How the service is asked. A SearXNG instance is asked for one page of JSON results
    // after another while a page brings results it had not given for the search string,
    // up to MaxSearxPages; each page waits in the result page queue as a next page does.
    void setSearchKind(SearchKind kind) { m_kind = kind; }
    SearchKind searchKind() const { return m_kind; }
    static constexpr int MaxSearxPages = 50;
    // A SearXNG instance answered what no further search would mend: no JSON results (its
    // JSON format is off) or its limiter's refusal. The engine stream asks it nothing more
    // until the next Start, and the engine status says why.
    bool engineStopped() const { return m_engineStopped; }
    void setHostAliases(FormAnalyser::HostAliasTable aliases) { m_aliases = std::move(aliases); }
    // How long the reading of a page's forms runs before it lets the window repaint and
    // other events run (20 ms); 0 lets them run after every form.
    void setSliceMs(qint64 ms) { m_sliceMs = ms; }

    bool isRunning() const { return m_running; }
    // Whether a page or result page is still in flight or being read.
    bool isBusy() const;

    // "Links found and to be crawled", the crawled list, the result pages to read and
    // the result pages queued for the current search string.
    TextListModel &FoundUrls() { return m_queue; }
    const QList<QByteArray> &crawled() const { return m_crawled; }

    struct Counters
    {
        qint64 linksToCrawl = 0;
        qint64 crawled = 0;
        qint64 stringCount = 0;
        QByteArray currentString = "0";
        qint64 engineQueries = 0;
        qint64 queriesLeft = 0;
        qint64 linksSaved = 0;
        qint64 rejected = 0;
    };
    const Counters &counters() const { return m_counters; }
    // After New and Open: the profile's string count and start, the saved names.
    void refreshCounters();
    // After a profile was saved: the crawl starts there.
    void setProfileCounters(const QByteArray &startString, qint64 stringCount);

    // Which commands may be used now.
    struct Controls
    {
        bool start = false;
        bool stop = false;
        bool save = false;
        bool createNew = true;
        bool open = true;
        bool customize = true;
        bool options = true;
    };
    Controls controls() const;

    // The guards and the poll the clock counts. The hang guard ends a page once the
    // profile's time-out (hangInterval, in milliseconds of whole seconds) has passed; a
    // time-out of 0 leaves pages unguarded.
    bool hangTimerOn() const { return m_hangOn; }
    int hangInterval() const { return m_hangMs; }
    bool pollTimerOn() const { return m_pollOn; }
    // The guard of the result page in flight, with the hang guard's interval.
    bool engineGuardOn() const { return m_engineGuardOn; }
    static constexpr int PollSeconds = 5;

    const QString &crawlerStatus() const { return m_crawlerStatus; }
    const QString &engineStatus() const { return m_engineStatus; }
    // The "Crawling Url:" box.
    const QByteArray &urlAddr() const { return m_urlAddr; }

    // The page and the engine client, for tests to inspect; the crawl alone drives them.
    THttpCli &Http1() { return m_pageClient; }
    THttpCli &Http2() { return m_engineClient; }

    // The limit of a result page; a crawled link is kept to LinkLengthLimit.
    static constexpr qint64 MaxResultBytes = 200000;

Q_SIGNALS:
    void runningChanged(bool running);
    void controlsChanged();
    void countersChanged();
    void timersChanged();
    void crawlerStatusChanged(const QString &text);
    void engineStatusChanged(const QString &text);
    void urlAddrChanged(const QByteArray &address);
    // A link was queued at `row` of FoundUrls (the list selects it).
    void linkQueued(qsizetype row);
    void extractorProgress(qint64 position, qint64 maximum);
    void parserProgress(qint64 position, qint64 maximum);
    // A result page of the search service began to arrive.
    void resultPageBegan();

private:
    void EngineStep();
    void fetchResultPage(const QByteArray &address);
    void Http2DocData(const QByteArray &chunk);
    void Http2RequestDone(THttpCli::Failure failure);
    void takeResultLink(const QByteArray &link);
    // The page of JSON results that arrived: its links queued, and the next page asked
    // for while this one brought new results.
    void readSearxAnswer(THttpCli::Failure failure);
    // `what` the service answered, and what mends it.
    void stopEngineStream(const QString &what);
    void queueResultPage(const QByteArray &address);
    void takeNextPage(const QByteArray &path);
    void CrawlNextLink();
    bool canTakeLink() const;
    // The profile's "Load Max Size: Kb" in bytes, as the screen shows it now.
    qint64 pageLimit();
    void Http1DocData(const QByteArray &chunk);
    void extractLinks();
    void Http1RequestDone(THttpCli::Failure failure);
    // Reads the forms of the page that arrived, a slice at a time between which the event
    // loop runs, and then goes on as the end of a page does (pageAnalysed).
    void analysePage();
    void analyseSlice();
    void pageAnalysed();
    void finish();

    void enqueue(const QByteArray &link);
    bool ignored(QByteArrayView link) const;
    bool accepted(QByteArrayView path) const;
    void setRunning(bool running);
    void setHangTimer(bool on);
    void setPollTimer(bool on);
    void setEngineGuard(bool on);
    void setCrawlerStatus(const QString &text);
    void setEngineStatus(const QString &text);
    void reportStartFailure(THttpCli::Failure failure);
    void countersDone() { Q_EMIT countersChanged(); }

    CrawlerDatabase &m_database;
    CustomQueries &m_profile;
    Dialogs &m_dialogs;
    THttpCli m_pageClient; // Http1
    THttpCli m_engineClient; // Http2
    QByteArray m_service;
    FormAnalyser::HostAliasTable m_aliases;
    bool m_engContact = true;
    bool m_extractorOn = true;

    bool m_running = false;
    bool m_analysing = false;
    bool m_saveEnabled = false;
    TextListModel m_queue{TextListModel::Order::AsAdded};
    QList<QByteArray> m_crawled;
    // "Part of the joined text" tests: every address crawled, and every address ever
    // queued (those still queued and those crawled, as links leave the queue only to be
    // crawled).
    SubstringIndex m_crawledText;
    SubstringIndex m_queuedText;
    QList<QByteArray> m_resultQueue;
    QList<QByteArray> m_resultSeen;
    qint64 m_nextString = 1;
    Counters m_counters;
    qint64 m_loadLimit = 200000;

    bool m_hangOn = false;
    int m_hangMs = 30000;
    bool m_pollOn = false;
    bool m_engineGuardOn = false;
    // Ticks since each was switched on.
    int m_hangTicks = 0;
    int m_pollTicks = 0;
    int m_engineTicks = 0;

    QString m_crawlerStatus;
    QString m_engineStatus;
    QByteArray m_urlAddr;

    QByteArray m_resultAddress;
    ResultPageReader m_resultPage;
    qint64 m_resultBytes = 0;

    SearchKind m_kind = SearchKind::Classic;
    bool m_engineStopped = false;
    QByteArray m_answer; // the JSON results as they arrive
    bool m_answerCut = false; // longer than the page limit: read no further
    QByteArray m_search; // the search string of the pages asked for
    qint64 m_searxString = 0; // its number
    int m_searxPage = 0; // the page asked for last
    QSet<QByteArray> m_searxSeen; // the results the search string has brought

    QByteArray m_pageAddress;
    QByteArray m_pageText; // the block being searched for links
    qint64 m_pageBytes = 0;
    // The page whose forms are being read, with its own copy of the page and of what the
    // analysis points into; the names and records it checks against are the database's,
    // which no button may change while it reads, and a database opened meanwhile ends it.
    struct Analysis
    {
        QByteArray page;
        QByteArray address;
        QByteArray documentUrl;
        QList<QByteArrayView> pieces;
        qsizetype next = 0;
        QList<qsizetype> samePage;
        std::optional<FormAnalyser::FormActions> actions;
        FormAnalyser::Input input;
        TEngineRecord fields;
        qsizetype savedBefore = 0;
    };
    std::unique_ptr<Analysis> m_analysis;
    qint64 m_sliceMs = 20;

    // The saved names prepared for the pages of one host, kept while the names only grow
    // by the records this crawl adds.
    std::optional<EngineNames> m_pageNames;
    QByteArray m_pageNamesBase;
    bool m_pageNamesStale = true;
};
