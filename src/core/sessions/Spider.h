#pragma once

#include "core/data/BodyHash.h"
#include "core/data/SessionRecord.h"
#include "core/data/TextListModel.h"
#include "core/forms/HtmlTags.h"
#include "core/net/ReadLimits.h"
#include "core/net/RequestGuard.h"
#include "core/net/RobotsTxt.h"
#include "core/net/THttpCli.h"
#include "core/sessions/PageHead.h"
#include "core/sessions/WalkSessionNames.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class Dialogs;
class SessionEditor;

// What the walk learned of a page it saved: where the answer came from and what it said
// of itself, for a sitemap of the walk.
struct WalkedPage
{
    QByteArray address;
    QByteArray answeredFrom; // after redirects
    bool complete = false; // neither ended early nor failed
    int status = 0;
    QByteArray contentType;
    QByteArray lastModified;
    // The page asks to be left out of indexes (robots noindex), or names another page of
    // the site as the one to index (rel="canonical"): it is no page of the sitemap.
    bool indexable = true;
    // A hash of the body as it came (decoded when it came compressed): a page whose hash
    // is the one of the walk before has not changed.
    QByteArray bodyHash;
};

// The deep-promote spider: walks a site from a start address and saves every page as a
// session through the session editor, with the page's title, description and keywords
// and the contact details and category the user set.
//
// Several pages are fetched at once, and what arrives is recorded per page; pages are
// handled strictly one after the other in queue order, each with the chunks it
// received, so a walk gives the same sessions, names, "Urls Found" and status lines
// however many pages were in flight and in whatever order they arrived, and however the
// network cut them. Each data chunk is read once: the head reader (PageHead) goes on from
// where it stopped, and links are read by a tag stream that holds back only what a
// chunk ends in the middle of.
class Spider : public QObject
{
    Q_OBJECT
public:
    Spider(SessionEditor &editor, const TextListModel &sessionList, Dialogs &dialogs, QObject *parent = nullptr);
    ~Spider() override;

    // "Get": checks the form and starts the walk at `address`.
    void MapButtonClick(const QByteArray &address);
    // "Abort": ends every page in flight and the walk; the pages are still saved.
    void MapAbortClick();
    // One second of the clock, while the spider runs: a page that sends nothing for
    // NoDataTicks seconds, or has not ended MaxPageSeconds after it was asked for, is ended
    // as a page that timed out, and the walk goes on; a pause the site asked for counts
    // down; the saves of the group so far reach the disk.
    void tick();
    static constexpr int NoDataTicks = ReadLimits::NoDataSeconds;
    static constexpr int MaxPageSeconds = ReadLimits::MaxRequestSeconds;
    // A page is read up to this size; a stream that goes on is ended there.
    static constexpr qint64 MaxPageBytes = ReadLimits::MaxPageBytes;

    // How many pages are fetched at once, and so how many requests the site gets at a
    // time; 1 walks one page after another. Values are kept within 1 to MaxPagesInFlight.
    static constexpr int DefaultPagesInFlight = 4;
    static constexpr int MaxPagesInFlight = 32;
    void setPagesInFlight(int pages);
    int pagesInFlight() const { return m_pagesInFlight; }
    // "PagesInFlight" of section "Spider" of the settings file; the default when it is
    // missing or no number from 1 to MaxPagesInFlight.
    static int pagesInFlightOf(const QString &settingsFile);

    // How many pages a walk fetches at most (retries of a busy page not counted): a site
    // that makes pages without end (a calendar, a search, an id in every address) must
    // not fill the disk. 0: no limit. When it is reached, the pages in flight are still
    // handled and saved, and the walk ends as it would without further links.
    static constexpr qint64 DefaultMaxPages = 10000;
    void setMaxPages(qint64 pages);
    qint64 maxPages() const { return m_maxPages; }
    // "MaxPages" of section "Spider" of the settings file; the default when it is missing
    // or no number of 0 or more.
    static qint64 maxPagesOf(const QString &settingsFile);
    // Whether the walk has fetched as many pages as it may.
    bool pageLimitReached() const;

    // Whether the walk asks the site's robots.txt first and keeps to it: a 4xx answer allows
    // every page, a 5xx or 429 answer, or none, allows no page, and an address the site's
    // rules keep out is not fetched, saved or listed. On by default; off for a site's owner
    // walking a site closed to crawlers.
    void setObeyRobots(bool obey) { m_obeyRobots = obey; }
    // "ObeyRobots" of section "Spider" of the settings file: on unless it is "0".
    static bool obeyRobotsOf(const QString &settingsFile);
    // The last walk ended before any page: robots.txt allowed none.
    bool robotsAllowedNothing() const { return m_robotsAllowedNothing; }
    // Addresses of the last walk that robots.txt kept out.
    qint64 keptOutByRobots() const { return m_keptOut; }

    // A page answered 429 or 503 with Retry-After: the walk starts no page for that long
    // (at least, and at most ReadLimits::MaxRetryAfterSeconds), then asks for the page once
    // more. The seconds a Retry-After value asks for (a number or an HTTP date), capped;
    // nothing when it is neither.
    static std::optional<int> retryAfterSeconds(const QByteArray &value, const QDateTime &now);
    bool isPaused() const { return m_pauseTicks > 0; }

    // The saves of a walk reach the disk in groups: after this many pages, at the clock's
    // next tick, at the end of the walk and on Abort.
    static constexpr int GroupPages = 64;

    bool isRunning() const { return m_running; }
    // "Urls Found": every address found, sorted; the queue ("SiteToCr") of addresses still to fetch.
    TextListModel &SiteList() { return m_found; }
    TextListModel &SiteToCr() { return m_queue; }
    qint64 pagesWalked() const { return m_walked; }
    // Pages started and not yet handled.
    qint64 pagesInFlightNow() const { return qint64(m_inFlight.size()); }
    // Pages of the walk that never arrived (no answer at all), and so were not saved.
    qint64 pagesNotFetched() const { return m_notFetched; }

    // The first of the spider's clients; they all go through the proxy alike.
    THttpCli &client();

    // "Pages walked: N  Queued: M  In flight: K  Failed: F", as the window and orvane-cli
    // show it; F counts the pages that could not be fetched.
    static QString countsText(qint64 walked, qint64 queued, qint64 inFlight, qint64 failed)
    {
        return QStringLiteral("Pages walked: %1  Queued: %2  In flight: %3  Failed: %4")
            .arg(walked)
            .arg(queued)
            .arg(inFlight)
            .arg(failed);
    }

Q_SIGNALS:
    void runningChanged(bool running);
    void statusChanged(const QString &status);
    void countsChanged(qint64 walked, qint64 queued, qint64 inFlight, qint64 failed);
    // The status line of the walk's last page that could not be fetched; empty at the start
    // of a walk. The status memo keeps only the latest line, so this one is told apart, for
    // the user to see after the walk.
    void lastFailureChanged(const QString &line);
    // The main window's top panel shows the site root while links are taken.
    void siteRootShown(const QByteArray &root);
    // The user chose not to go on without the contact details.
    void contactInfoWanted();
    // A walk from `start` began; a page of it was saved.
    void walkStarted(const QByteArray &start);
    void pageWalked(const WalkedPage &page);

private:
    struct Slot;
    struct Fetch;

    bool formComplete();
    // Starts pages from the queue while fewer than the limit are in flight.
    void startFetches();
    void startFetch(Fetch &fetch);
    Slot &idleSlot();
    // What the clients report is only recorded; the pages are handled from the event
    // loop, in queue order.
    void headerArrived(Slot &slot, int status, const QByteArray &reason);
    void beginArrived(Slot &slot);
    void dataArrived(Slot &slot, const QByteArray &chunk);
    void doneArrived(Slot &slot, THttpCli::Failure failure);
    void scheduleHandling();
    void handleArrived();
    // Handles what arrived for the first page in flight; true once it is done.
    bool handlePage(Fetch &fetch);

    void beginPage(Fetch &fetch);
    void documentBegin(const Fetch &fetch);
    void documentData(const QByteArray &chunk);
    void pageDone(const Fetch &fetch);
    void pageSaved();
    void commitSaves();
    // The next save begins a group.
    void startGroup();
    void finish();
    void setRunning(bool running);
    void addStatus(const QString &line);
    void setLastFailure(const QString &line);
    void emitCounts();

    void takeHead(const QList<PageHead::Finding> &found);
    void setPageField(SessionField field, const QByteArray &value);
    void applyPage();
    void takeLinks(const QByteArray &chunk);
    void takeLink(const QByteArray &rawLink);
    // What the page says of itself to crawlers: in a robots META tag, an X-Robots-Tag
    // header, a rel="canonical" link or Link header.
    void takeRobotsDirectives(QByteArrayView directives);
    void takeCanonical(const QByteArray &rawLink);
    static QList<QByteArray> canonicalLinks(QByteArrayView header);
    // The site's robots.txt, asked for before the first page.
    void readRobots(const QByteArray &origin);
    static QUrl requestedUrl(const QByteArray &address);
    static QByteArray originOf(const QUrl &url);
    void robotsDone(THttpCli::Failure failure);
    // Whether robots.txt lets the walk fetch the address (an address of another origin
    // than the start page's is not ruled by it).
    bool robotsAllow(const QByteArray &address) const;
    // Names an address robots.txt keeps out, once, and counts it.
    void keptOutBy(const QByteArray &address);
    qsizetype foundAt(const QByteArray &address) const;

    SessionEditor &m_editor;
    Dialogs &m_dialogs;

    bool m_running = false;
    bool m_aborted = false;
    TextListModel m_found{TextListModel::Order::Sorted};
    TextListModel m_queue{TextListModel::Order::AsAdded};
    QByteArray m_siteRoot;
    QByteArray m_start;
    QByteArray m_startAsLink;
    QByteArray m_startAnsweredFrom; // where the start page's answer came from, when elsewhere
    QByteArray m_startAnsweredAsLink;
    qint64 m_walked = 0;
    qint64 m_started = 0; // pages asked for, retries not counted
    qint64 m_maxPages = DefaultMaxPages;
    qint64 m_notFetched = 0;
    QString m_lastFailure;
    QByteArray m_lastSaved; // the session name of the walk's last page saved

    // The clients, each with its silence guard, and the pages in flight in queue order.
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::deque<std::unique_ptr<Fetch>> m_inFlight;
    int m_pagesInFlight = DefaultPagesInFlight;
    int m_pauseTicks = 0;
    bool m_handling = false;
    bool m_handlingScheduled = false;

    // Saves since the last commit of the group.
    int m_groupPages = 0;

    // The page being handled, and where its answer came from, which its links are relative to.
    QByteArray m_page;
    QByteArray m_pageBase;
    TSessionRecord m_pageValues; // its session name, address, title, description, keywords

    // The robots.txt of the start page's origin, and its reading.
    bool m_obeyRobots = true;
    RobotsTxt m_robots;
    QByteArray m_robotsOrigin; // "scheme://host:port" it rules
    // The robots.txt of the site the start page was sent to, when that is another.
    RobotsTxt m_otherRobots;
    QByteArray m_otherOrigin;
    std::unique_ptr<THttpCli> m_robotsClient;
    std::unique_ptr<RequestGuard> m_robotsGuard;
    QByteArray m_robotsText;
    bool m_readingRobots = false;
    bool m_robotsAllowedNothing = false;
    qint64 m_keptOut = 0;
    QSet<QByteArray> m_keptOutShown;

    // The names of the sessions the pages are saved as.
    WalkSessionNames m_names;

    // What the page being handled asks of crawlers.
    bool m_pageNofollow = false;
    bool m_pageNoindex = false;
    QByteArray m_pageCanonical; // as the walk writes links; empty without one
    BodyHash m_pageHash;

    // The links of the page being handled, read as its chunks come.
    HtmlTags::TagStream m_links;

    // The title and META tags, read as the chunks come.
    PageHead m_head;
};
