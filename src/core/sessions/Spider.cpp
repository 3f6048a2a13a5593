#include "Spider.h"

#include "SessionEditor.h"
#include "SiteLinks.h"
#include "core/data/AddressSplit.h"
#include "core/data/Dialogs.h"
#include "core/data/IniFile.h"
#include "core/data/RemoteText.h"
#include "core/data/TextCompare.h"
#include "core/net/HttpDate.h"
#include "core/net/WebAddress.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// The walk names itself by the token its robots.txt rules are read for, so that a site's
// owner sees in the logs whom to write them for.
const QByteArray CrawlerAgent = "Mozilla/5.0 (compatible; " + RobotsTxt::ProductToken.toByteArray() + ')';

} // namespace

// A client of the walk, with the guard that ends its silent and overdue requests, and the
// page it fetches.
struct Spider::Slot
{
    THttpCli client;
    RequestGuard guard{client, MaxPageSeconds};
    Fetch *fetch = nullptr;
};

// A page started and not yet handled: what arrived for it, in order of arrival.
struct Spider::Fetch
{
    enum class Kind {
        Begin,
        Data,
        Done
    };
    struct Event
    {
        Kind kind;
        QByteArray chunk;
    };

    QByteArray address;
    Slot *slot = nullptr; // while its request runs
    std::deque<Event> events; // not yet handled
    bool begun = false; // named and shown in the form
    bool answered = false; // its server answered (not a redirect)
    qint64 bytes = 0;
    // How the request ended, once Done arrived.
    THttpCli::Failure failure = THttpCli::Failure::None;
    QString endedByGuard; // why the guard ended it, when it did
    QString cannotFetch;
    // The site asked to come back later: this attempt is dropped, and the page is asked
    // for once more after the pause.
    bool retryWanted = false;
    int retryAfter = 0;
    bool retried = false;
    bool waitingToRetry = false;
    // It redirected to an address robots.txt keeps out: it is not saved.
    bool keptOut = false;
    // What the last answer said of itself, for the sitemap.
    int status = 0;
    QByteArray contentType;
    QByteArray lastModified;
    QByteArray robotsHeader; // X-Robots-Tag
    QByteArray linkHeader; // Link
    QByteArray documentUrl;
    QByteArray beganAt; // where the document came from, once it began
};

Spider::Spider(SessionEditor &editor, const TextListModel &sessionList, Dialogs &dialogs, QObject *parent)
    : QObject(parent),
      m_editor(editor),
      m_dialogs(dialogs),
      m_names(sessionList)
{
    idleSlot(); // the first client is there from the start, for its proxy to be seen
}

Spider::~Spider() = default;

THttpCli &Spider::client()
{
    return m_slots.front()->client;
}

void Spider::setPagesInFlight(int pages)
{
    m_pagesInFlight = std::clamp(pages, 1, MaxPagesInFlight);
}

int Spider::pagesInFlightOf(const QString &settingsFile)
{
    bool ok = false;
    const int pages = TIniFile(settingsFile).ReadString("Spider", "PagesInFlight").trimmed().toInt(&ok);
    return ok && pages >= 1 && pages <= MaxPagesInFlight ? pages : DefaultPagesInFlight;
}

void Spider::setMaxPages(qint64 pages)
{
    m_maxPages = std::max<qint64>(pages, 0);
}

qint64 Spider::maxPagesOf(const QString &settingsFile)
{
    bool ok = false;
    const qint64 pages = TIniFile(settingsFile).ReadString("Spider", "MaxPages").trimmed().toLongLong(&ok);
    return ok && pages >= 0 ? pages : DefaultMaxPages;
}

bool Spider::obeyRobotsOf(const QString &settingsFile)
{
    return TIniFile(settingsFile).ReadSwitch("Spider", "ObeyRobots");
}

bool Spider::pageLimitReached() const
{
    return m_maxPages > 0 && m_started >= m_maxPages;
}

std::optional<int> Spider::retryAfterSeconds(const QByteArray &value, const QDateTime &now)
{
    return HttpDate::retryAfterSeconds(value, now, ReadLimits::MaxRetryAfterSeconds);
}

void Spider::MapButtonClick(const QByteArray &address)
{
    if (m_running)
        return;
    if (address.isEmpty()) {
        m_dialogs.warn(QStringLiteral("No Url"), QStringLiteral("You have no Url to spider"));
        return;
    }
    if (!formComplete())
        return;

    m_found.clear();
    m_queue.clear();
    m_found.add(address);
    m_queue.add(address);
    // Found as a link, the start page is written without its trailing "/" or its
    // "index." name: it is the same page and is not walked twice.
    m_start = address;
    m_startAsLink = SiteLinks::absoluteLink(address, address);
    m_siteRoot = SiteLinks::siteRootOf(address);
    m_names.start(address);
    m_walked = 0;
    m_started = 0;
    m_notFetched = 0;
    m_lastSaved.clear();
    setLastFailure(QString());
    m_robots = RobotsTxt();
    m_robotsOrigin.clear();
    m_otherRobots = RobotsTxt();
    m_otherOrigin.clear();
    m_robotsAllowedNothing = false;
    m_keptOut = 0;
    m_keptOutShown.clear();
    m_startAnsweredFrom.clear();
    m_startAnsweredAsLink.clear();
    m_aborted = false;
    m_pauseTicks = 0;
    Q_EMIT walkStarted(address);
    startGroup();
    m_editor.openSaveGroup();
    setRunning(true);
    addStatus(QStringLiteral("Contacting... Please wait"));
    if (m_obeyRobots) {
        const QUrl start = requestedUrl(m_start);
        // An address that is no web address cannot be asked for; its fetch says why.
        if (isWebScheme(start.scheme().toLatin1()) && !start.host().isEmpty()) {
            m_robotsOrigin = originOf(start);
            readRobots(m_robotsOrigin);
        }
    }
    handleArrived();
}

// An address as it is requested: one without a scheme is http.
QUrl Spider::requestedUrl(const QByteArray &address)
{
    return QUrl::fromEncoded(address.contains("://") ? address : "http://" + address);
}

QByteArray Spider::originOf(const QUrl &url)
{
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toEncoded();
}

// Before the first page, as every crawler of today does (RFC 9309): redirects followed,
// read up to RobotsTxt::MaxBytes, ended by the guard like a page.
void Spider::readRobots(const QByteArray &origin)
{
    if (!m_robotsClient) {
        m_robotsClient = std::make_unique<THttpCli>();
        m_robotsClient->setAcceptCompressed(true);
        m_robotsClient->setUserAgent(CrawlerAgent);
        m_robotsGuard = std::make_unique<RequestGuard>(*m_robotsClient, MaxPageSeconds);
        connect(m_robotsClient.get(), &THttpCli::documentData, this, [this](const QByteArray &chunk) {
            m_robotsText += chunk.first(std::min(chunk.size(), RobotsTxt::MaxBytes - m_robotsText.size()));
            if (m_robotsText.size() >= RobotsTxt::MaxBytes)
                m_robotsClient->Abort(); // the rest is not read
        });
        connect(m_robotsClient.get(), &THttpCli::requestDone, this, &Spider::robotsDone);
    }
    m_robotsText.clear();
    m_readingRobots = true;
    m_robotsGuard->reset();
    m_robotsClient->setURL(origin + "/robots.txt");
    m_robotsClient->GetASync();
}

void Spider::robotsDone(THttpCli::Failure failure)
{
    m_readingRobots = false;
    const int status = m_robotsClient->StatusCode();
    const bool cut = failure == THttpCli::Failure::Aborted && m_robotsText.size() >= RobotsTxt::MaxBytes;
    const bool answered = failure == THttpCli::Failure::None || failure == THttpCli::Failure::Http || cut;
    QString why;
    RobotsTxt read;
    if (!answered || status == 429 || status >= 500) {
        read = RobotsTxt::allowingNothing();
        why = answered
                  ? QStringLiteral("answered %1").arg(status)
                  : (m_robotsGuard->endedText().isEmpty() ? m_robotsClient->errorText() : m_robotsGuard->endedText());
    } else if (status < 400) {
        read = RobotsTxt::parse(m_robotsText); // a 4xx answer has no rules: every page may be fetched
    }
    m_robotsText.clear();
    // The robots.txt of the site the start page was sent to: what was found there that it
    // keeps out goes from the lists before the walk goes on.
    if (!m_otherOrigin.isEmpty()) {
        if (m_aborted) { // the walk ends: nothing more is found
            scheduleHandling();
            return;
        }
        m_otherRobots = read;
        for (qsizetype i = m_queue.size() - 1; i >= 0; --i) {
            if (!robotsAllow(m_queue.at(i)))
                m_queue.removeAt(i);
        }
        for (qsizetype i = m_found.size() - 1; i >= 0; --i) {
            if (const QByteArray address = m_found.at(i); !robotsAllow(address)) {
                m_found.removeAt(i);
                keptOutBy(address);
            }
        }
        emitCounts();
        scheduleHandling();
        return;
    }
    m_robots = read;
    if (m_aborted) {
        m_found.clear(); // no page was read: none is found
        scheduleHandling();
        return;
    }
    // No answer at all: the site cannot be reached, and its start page could not be either.
    if (!answered) {
        ++m_notFetched;
        m_queue.clear();
        setLastFailure(QStringLiteral("Cannot fetch %1: %2").arg(RemoteText::shownLine(m_start), why));
        addStatus(m_lastFailure);
        scheduleHandling();
        return;
    }
    if (m_robots.allowsNothing() || !robotsAllow(m_start)) {
        m_robotsAllowedNothing = true;
        m_queue.clear();
        m_found.clear(); // not even the start page is listed
        setLastFailure(why.isEmpty()
                           ? QStringLiteral("%1/robots.txt keeps crawlers out of %2: no page was fetched")
                                 .arg(RemoteText::shownLine(m_robotsOrigin), RemoteText::shownLine(m_start))
                           : QStringLiteral("%1/robots.txt %2, which allows no page: no page was fetched")
                                 .arg(RemoteText::shownLine(m_robotsOrigin), RemoteText::shownLine(why.toUtf8())));
        addStatus(m_lastFailure);
    }
    scheduleHandling();
}

void Spider::keptOutBy(const QByteArray &address)
{
    if (m_keptOutShown.contains(address))
        return;
    m_keptOutShown.insert(address);
    ++m_keptOut;
    addStatus(QStringLiteral("robots.txt keeps out %1").arg(RemoteText::shownLine(address)));
}

bool Spider::robotsAllow(const QByteArray &address) const
{
    if (!m_obeyRobots || m_robotsOrigin.isEmpty())
        return true;
    for (const auto &[origin, robots] :
         {std::pair{&m_robotsOrigin, &m_robots}, std::pair{&m_otherOrigin, &m_otherRobots}}) {
        if (origin->isEmpty())
            continue;
        // The walk's own links are written "origin/path": read as they stand, without a parse.
        if (address.startsWith(*origin) && address.size() > origin->size() && address[origin->size()] == '/') {
            QByteArrayView path = QByteArrayView(address).sliced(origin->size());
            if (const qsizetype hash = path.indexOf('#'); hash >= 0)
                path = path.first(hash);
            return robots->allows(path);
        }
    }
    const QUrl url = requestedUrl(address);
    const QByteArray origin = originOf(url);
    const RobotsTxt *robots = origin == m_robotsOrigin
                                  ? &m_robots
                                  : (!m_otherOrigin.isEmpty() && origin == m_otherOrigin ? &m_otherRobots : nullptr);
    if (!robots)
        return true; // another site's rules are its own
    QByteArray path = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (path.isEmpty() || path.front() != '/')
        path.prepend('/');
    return robots->allows(path);
}

bool Spider::formComplete()
{
    const TSessionRecord &form = m_editor.form();
    static constexpr std::array Required{SessionField::Email,   SessionField::Name,     SessionField::Last,
                                         SessionField::Company, SessionField::Address1, SessionField::City,
                                         SessionField::State,   SessionField::Phone,    SessionField::Fax,
                                         SessionField::Zip,     SessionField::Country};
    const bool contactMissing =
        std::any_of(Required.begin(), Required.end(), [&](SessionField f) { return form[f].isEmpty(); });
    if (contactMissing
        && !m_dialogs.question(
            QStringLiteral("Missing Field"),
            QStringLiteral("You have not completed the Contact Info.\n Do you want to continue  ?"))) {
        Q_EMIT contactInfoWanted();
        return false;
    }
    if (form[SessionField::Catagory].isEmpty()
        && !m_dialogs.question(QStringLiteral("Missing Field"),
                               QStringLiteral("You have not selected a Category.\n Do you want to continue  ?")))
        return false;
    return true;
}

void Spider::MapAbortClick()
{
    if (!m_running)
        return;
    m_aborted = true;
    m_queue.clear();
    m_pauseTicks = 0;
    if (m_readingRobots)
        m_robotsClient->Abort();
    // Every page in flight ends as aborted and is still saved, in queue order; the walk
    // then finds the queue empty and ends.
    for (const std::unique_ptr<Fetch> &fetch : m_inFlight) {
        if (fetch->waitingToRetry) {
            fetch->waitingToRetry = false;
            fetch->failure = THttpCli::Failure::Aborted;
            fetch->events.push_back({Fetch::Kind::Done, {}});
        } else if (fetch->slot) {
            fetch->slot->client.Abort();
        }
    }
    emitCounts();
    commitSaves();
    scheduleHandling();
}

void Spider::tick()
{
    for (const std::unique_ptr<Slot> &slot : m_slots)
        slot->guard.tick();
    if (m_readingRobots)
        m_robotsGuard->tick();
    if (m_pauseTicks > 0 && --m_pauseTicks == 0)
        scheduleHandling();
    if (m_groupPages > 0)
        commitSaves();
}

void Spider::startFetches()
{
    if (!m_running || m_aborted || m_pauseTicks > 0 || m_readingRobots)
        return;
    bool started = false;
    for (const std::unique_ptr<Fetch> &fetch : m_inFlight) {
        if (fetch->waitingToRetry) {
            fetch->waitingToRetry = false;
            startFetch(*fetch);
        }
    }
    while (qsizetype(m_inFlight.size()) < m_pagesInFlight && !m_queue.isEmpty()) {
        auto fetch = std::make_unique<Fetch>();
        fetch->address = m_queue.at(0);
        m_queue.removeAt(0);
        m_inFlight.push_back(std::move(fetch));
        startFetch(*m_inFlight.back());
        started = true;
        if (++m_started == m_maxPages) {
            // The pages in flight are still handled; what they link to is found, not queued.
            addStatus(QStringLiteral("Reached %1 pages, the most this walk fetches: no further page is asked for")
                          .arg(m_maxPages));
            m_queue.clear();
        }
    }
    if (started)
        emitCounts();
}

void Spider::startFetch(Fetch &fetch)
{
    Slot &slot = idleSlot();
    slot.fetch = &fetch;
    fetch.slot = &slot;
    fetch.events.clear();
    fetch.answered = false;
    fetch.bytes = 0;
    slot.guard.reset();
    slot.client.setURL(fetch.address);
    slot.client.GetASync();
}

Spider::Slot &Spider::idleSlot()
{
    for (const std::unique_ptr<Slot> &slot : m_slots) {
        if (!slot->fetch && !slot->client.isBusy())
            return *slot;
    }
    auto slot = std::make_unique<Slot>();
    Slot *s = slot.get();
    s->client.setAcceptCompressed(true); // pages come as browsers ask for them
    s->client.setUserAgent(CrawlerAgent);
    connect(&s->client, &THttpCli::headerEnd, this,
            [this, s](int status, const QByteArray &reason) { headerArrived(*s, status, reason); });
    connect(&s->client, &THttpCli::documentBegin, this, [this, s] { beginArrived(*s); });
    connect(&s->client, &THttpCli::documentData, this, [this, s](const QByteArray &chunk) { dataArrived(*s, chunk); });
    connect(&s->client, &THttpCli::requestDone, this,
            [this, s](THttpCli::Failure failure) { doneArrived(*s, failure); });
    m_slots.push_back(std::move(slot));
    return *s;
}

void Spider::headerArrived(Slot &slot, int status, const QByteArray &reason)
{
    Fetch *fetch = slot.fetch;
    if (!fetch)
        return;
    // The client follows redirects itself: one that leads where robots.txt keeps the walk
    // out is not followed.
    if (status >= 300 && status < 400) {
        const QByteArray location = slot.client.responseHeader("Location");
        const QByteArray target =
            location.isEmpty()
                ? QByteArray()
                : QUrl::fromEncoded(slot.client.documentUrl()).resolved(QUrl::fromEncoded(location)).toEncoded();
        if (!target.isEmpty() && !robotsAllow(target)) {
            fetch->keptOut = true;
            keptOutBy(target);
            slot.client.Abort();
            return;
        }
    }
    if ((status == 429 || status == 503) && !fetch->retried && !m_aborted) {
        const std::optional<int> wait =
            retryAfterSeconds(slot.client.responseHeader("Retry-After"), QDateTime::currentDateTimeUtc());
        if (wait) {
            fetch->retryWanted = true;
            fetch->retryAfter = *wait;
            // One arg() for all: a "%2" in an address or a reason phrase stays as it is.
            addStatus(QStringLiteral("%1 answered %2 %3: waiting %4 seconds before asking again")
                          .arg(RemoteText::shownLine(fetch->address), QString::number(status),
                               RemoteText::shownLine(reason, 80), QString::number(*wait)));
            return;
        }
    }
    fetch->status = status;
    fetch->contentType = slot.client.responseHeader("Content-Type");
    fetch->lastModified = slot.client.responseHeader("Last-Modified");
    fetch->robotsHeader = slot.client.responseHeader("X-Robots-Tag");
    fetch->linkHeader = slot.client.responseHeader("Link");
    // A redirect's answer is no answer of the page: the page is answered by the server the
    // redirects lead to.
    if (status < 300 || status >= 400)
        fetch->answered = true;
}

void Spider::beginArrived(Slot &slot)
{
    Fetch *fetch = slot.fetch;
    if (!fetch || fetch->retryWanted)
        return;
    fetch->answered = true;
    fetch->beganAt = slot.client.documentUrl();
    fetch->events.push_back({Fetch::Kind::Begin, {}});
    scheduleHandling();
}

void Spider::dataArrived(Slot &slot, const QByteArray &chunk)
{
    Fetch *fetch = slot.fetch;
    if (!fetch || fetch->retryWanted)
        return;
    fetch->bytes += chunk.size();
    if (fetch->bytes > MaxPageBytes) {
        // A page that never ends its stream ends here, as an aborted page.
        slot.client.Abort();
        return;
    }
    fetch->events.push_back({Fetch::Kind::Data, chunk});
    scheduleHandling();
}

void Spider::doneArrived(Slot &slot, THttpCli::Failure failure)
{
    Fetch *fetch = slot.fetch;
    if (!fetch)
        return;
    slot.fetch = nullptr;
    fetch->slot = nullptr;
    if (fetch->retryWanted) {
        fetch->retryWanted = false;
        if (!m_aborted) {
            // The walk pauses for at least the time asked: the clock's first tick may come
            // at once.
            fetch->retried = true;
            fetch->waitingToRetry = true;
            if (fetch->retryAfter > 0)
                m_pauseTicks = std::max(m_pauseTicks, fetch->retryAfter + 1);
            scheduleHandling();
            return;
        }
        fetch->answered = true;
    }
    fetch->failure = failure;
    fetch->documentUrl = slot.client.documentUrl();
    fetch->endedByGuard = slot.guard.endedText();
    if (!fetch->answered)
        fetch->cannotFetch = slot.client.cannotFetchText();
    fetch->events.push_back({Fetch::Kind::Done, {}});
    scheduleHandling();
}

// The pages are handled from the event loop, never inside a client's report, and a
// handling that waits for the user (a question of the save) is not entered twice.
void Spider::scheduleHandling()
{
    if (m_handlingScheduled)
        return;
    m_handlingScheduled = true;
    QMetaObject::invokeMethod(this, &Spider::handleArrived, Qt::QueuedConnection);
}

void Spider::handleArrived()
{
    m_handlingScheduled = false;
    if (m_handling || !m_running)
        return;
    m_handling = true;
    for (;;) {
        startFetches();
        if (m_inFlight.empty() || !handlePage(*m_inFlight.front()))
            break;
        m_inFlight.pop_front();
        emitCounts();
    }
    if (m_running && m_inFlight.empty() && m_queue.isEmpty() && !m_readingRobots)
        finish();
    m_handling = false;
}

bool Spider::handlePage(Fetch &fetch)
{
    if (!fetch.begun)
        beginPage(fetch);
    while (!fetch.events.empty()) {
        const Fetch::Event event = std::move(fetch.events.front());
        fetch.events.pop_front();
        switch (event.kind) {
        case Fetch::Kind::Begin:
            documentBegin(fetch);
            break;
        case Fetch::Kind::Data:
            documentData(event.chunk);
            break;
        case Fetch::Kind::Done:
            pageDone(fetch);
            return true;
        }
    }
    return false;
}

void Spider::beginPage(Fetch &fetch)
{
    fetch.begun = true;
    m_page = fetch.address;
    m_pageBase = fetch.address;
    m_links = HtmlTags::TagStream();
    m_pageNofollow = false;
    m_pageNoindex = false;
    m_pageCanonical.clear();
    m_pageHash.reset();
    m_editor.clearForm(SessionEditor::ClearMode::Page);
    m_pageValues = TSessionRecord();
    m_pageValues.name = m_names.next();
    m_head.newPage();
    setPageField(SessionField::Url, m_page);
    m_editor.setSessionName(m_pageValues.name);
}

void Spider::documentBegin(const Fetch &fetch)
{
    // A page's links are written relative to where its answer came from, as a browser
    // reads them.
    m_pageBase = fetch.beganAt.isEmpty() ? fetch.address : fetch.beganAt;
    takeRobotsDirectives(fetch.robotsHeader);
    for (const QByteArray &canonical : canonicalLinks(fetch.linkHeader))
        takeCanonical(canonical);
    // A site often sends its start page on ("example.com" to "https://www.example.com/"),
    // and its pages then link to where it went: that site is walked too, and the page
    // there is the start page, found already.
    if (fetch.address == m_start && m_pageBase != m_start) {
        m_startAnsweredFrom = m_pageBase;
        m_startAnsweredAsLink = SiteLinks::absoluteLink(m_pageBase, m_pageBase);
        // Another site, with rules of its own: its robots.txt is read before its pages.
        const QByteArray answeringOrigin = originOf(requestedUrl(m_pageBase));
        if (m_obeyRobots && !m_robotsOrigin.isEmpty() && answeringOrigin != m_robotsOrigin) {
            m_otherOrigin = answeringOrigin;
            readRobots(m_otherOrigin);
        }
    }
    addStatus(QStringLiteral("Connected... to ") + RemoteText::shownLine(m_page));
}

void Spider::documentData(const QByteArray &chunk)
{
    m_pageHash.addData(chunk);
    takeHead(m_head.read(chunk));
    // Links are read from the page as it came: a line break may stand between a tag's
    // attributes.
    takeLinks(chunk);
    if (m_head.ended()) {
        takeHead(m_head.unended());
        m_head.restart();
    }
}

// Each value is given to the form once it is known; the status lines come with every
// chunk read while the head holds the tags.
void Spider::takeHead(const QList<PageHead::Finding> &found)
{
    static constexpr std::array<QStringView, 3> Status{u"Extracting Title..", u"Extracting Description..",
                                                       u"Extracting Keywords.."};
    for (const PageHead::Finding &f : found) {
        // The title is given before its status line, the META values after theirs.
        if (f.tag == PageHead::Tag::Title && f.value)
            setPageField(SessionField::Title, *f.value);
        if (f.seen)
            addStatus(Status[std::size_t(f.tag)].toString());
        if (f.tag == PageHead::Tag::Description && f.value)
            setPageField(SessionField::Description, *f.value);
        if (f.tag == PageHead::Tag::Keywords && f.value) {
            const std::array<QByteArray, 16> parts = PageHead::keywordParts(*f.value);
            for (int n = 1; n <= 16; ++n)
                setPageField(sessionKeyword(n), parts[std::size_t(n - 1)]);
        }
    }
}

// Values from a page are single lines of what a session keeps: the form never receives
// more than a session file gives back, and no control byte of the page reaches the
// session, its reports or a terminal.
void Spider::setPageField(SessionField field, const QByteArray &value)
{
    m_pageValues[field] = RemoteText::shown(value, IniDocument::MaxValueLength);
    m_editor.setField(field, m_pageValues[field]);
}

// The form on the screen may have been changed meanwhile (another session shown): the
// page is saved with its own name and values, and the contact details as they stand.
void Spider::applyPage()
{
    m_editor.setSessionName(m_pageValues.name);
    for (SessionField field : {SessionField::Url, SessionField::Title, SessionField::Description})
        m_editor.setField(field, m_pageValues[field]);
    for (int n = 1; n <= 16; ++n)
        m_editor.setField(sessionKeyword(n), m_pageValues[sessionKeyword(n)]);
}

// Every tag with an href that the chunk completes gives a link: one that a chunk ends in
// is taken with the next, so the links of a page do not depend on how the network split
// it.
void Spider::takeLinks(const QByteArray &chunk)
{
    bool anyLink = false;
    m_links.append(chunk);
    HtmlTags::Tag tag;
    while (m_links.next(tag)) {
        if (tag.isEnd)
            continue;
        if (tag.is("meta")) {
            const QByteArray name = tag.attribute("name").value_or(QByteArray()).trimmed().toLower();
            if (name == "robots" || name == "orvane")
                takeRobotsDirectives(tag.attribute("content").value_or(QByteArray()));
            continue;
        }
        const std::optional<QByteArray> href = tag.attribute("href");
        if (!href)
            continue;
        if (tag.is("link")
            && tag.attribute("rel").value_or(QByteArray()).toLower().simplified().split(' ').contains("canonical")) {
            takeCanonical(href->trimmed());
            continue;
        }
        // A page that asks crawlers not to follow its links is walked no further.
        if (m_pageNofollow)
            continue;
        if (!anyLink) {
            anyLink = true;
            Q_EMIT siteRootShown(m_siteRoot);
        }
        // The blanks around an address are no part of it.
        takeLink(href->trimmed());
    }
}

// "noindex, nofollow", "none". A crawler's name before a directive ("googlebot: noindex,
// nofollow") rules the directives after it, up to the next name; another crawler's do not
// apply.
void Spider::takeRobotsDirectives(QByteArrayView directives)
{
    bool ours = true;
    for (QByteArray directive : directives.toByteArray().toLower().split(',')) {
        directive = directive.trimmed();
        if (const qsizetype colon = directive.indexOf(':'); colon >= 0) {
            ours = directive.first(colon).trimmed() == "orvane";
            directive = directive.sliced(colon + 1).trimmed();
        }
        if (!ours)
            continue;
        if (directive == "nofollow" || directive == "none")
            m_pageNofollow = true;
        if (directive == "noindex" || directive == "none")
            m_pageNoindex = true;
    }
}

// The targets of a Link header whose relation is exactly "canonical":
// `</a>; rel=preload, </b>; rel="canonical"` gives "/b".
QList<QByteArray> Spider::canonicalLinks(QByteArrayView header)
{
    QList<QByteArray> found;
    qsizetype pos = 0;
    while (pos < header.size()) {
        const qsizetype lt = header.indexOf('<', pos);
        const qsizetype gt = lt < 0 ? -1 : header.indexOf('>', lt);
        if (gt < 0)
            break;
        qsizetype end = header.indexOf(',', gt);
        if (end < 0)
            end = header.size();
        for (QByteArray param : header.sliced(gt + 1, end - gt - 1).toByteArray().split(';')) {
            param = param.trimmed();
            if (!param.toLower().startsWith("rel="))
                continue;
            QByteArray rel = param.sliced(4).trimmed();
            if (rel.size() >= 2 && rel.front() == '"' && rel.back() == '"')
                rel = rel.mid(1, rel.size() - 2);
            if (rel.toLower().simplified().split(' ').contains("canonical"))
                found.append(header.sliced(lt + 1, gt - lt - 1).toByteArray());
        }
        pos = end + 1;
    }
    return found;
}

// The page names the address to index for it: that page is walked like a link, and this
// one is left out of the sitemap when it is another.
void Spider::takeCanonical(const QByteArray &rawLink)
{
    m_pageCanonical = SiteLinks::absoluteLink(linkFromPage(rawLink), m_pageBase);
    takeLink(rawLink);
}

void Spider::takeLink(const QByteArray &rawLink)
{
    const QByteArray link = SiteLinks::absoluteLink(linkFromPage(rawLink), m_pageBase);
    if (link.size() > 1) {
        qsizetype item = foundAt(link);
        if (item < 0 && (link == m_startAsLink || link == m_startAnsweredAsLink))
            item = foundAt(m_start);
        if (item >= 0) {
            addStatus(QStringLiteral("Checking for possible duplicate Urls.. Item: %1").arg(item));
            return;
        }
    }
    if (!SiteLinks::acceptedLink(link, m_start)
        && (m_startAnsweredFrom.isEmpty() || !SiteLinks::acceptedLink(link, m_startAnsweredFrom)))
        return;
    // An address kept out once is not matched against the rules again.
    if (m_keptOutShown.contains(link))
        return;
    if (!robotsAllow(link)) {
        keptOutBy(link);
        return;
    }
    m_found.add(link);
    // Pages that arrived before an Abort, or before the walk reached its limit, are handled
    // after it: their links are found, as they would have been before, but the walk goes
    // no further.
    if (!m_aborted && !pageLimitReached())
        m_queue.add(link);
    emitCounts();
    addStatus(QStringLiteral("Extracting Urls..%1").arg(m_found.size()));
}

// The position in "Urls Found" of an entry equal to the address, or -1: the list is
// sorted without regard to case, so the equal entry is among the few that compare equal.
qsizetype Spider::foundAt(const QByteArray &address) const
{
    const QList<QByteArray> &found = m_found.entries();
    const auto range = std::equal_range(found.begin(), found.end(), address, TextCompare::LessIgnoringCase());
    const auto exact = std::find(range.first, range.second, address);
    return exact == range.second ? -1 : exact - found.begin();
}

void Spider::pageDone(const Fetch &fetch)
{
    if (fetch.keptOut)
        return; // it led where robots.txt keeps the walk out
    // A page no server answered is no page: it is not saved, and the user learns why. One
    // that the user aborted is saved as far as it came; one the guard ended before an
    // answer was never answered.
    if (!fetch.answered && (fetch.failure != THttpCli::Failure::Aborted || !fetch.endedByGuard.isEmpty())) {
        ++m_notFetched;
        setLastFailure(
            fetch.endedByGuard.isEmpty()
                ? fetch.cannotFetch
                : QStringLiteral("Cannot fetch %1: %2").arg(RemoteText::shownLine(fetch.address), fetch.endedByGuard));
        addStatus(m_lastFailure);
        return;
    }
    if (fetch.bytes > 0)
        takeHead(m_head.unended());
    if (!fetch.endedByGuard.isEmpty())
        addStatus(QStringLiteral("%1 was cut: %2; it is saved as far as it came")
                      .arg(RemoteText::shownLine(fetch.address), fetch.endedByGuard));
    addStatus(QStringLiteral("Adding Url To Session List..."));
    applyPage();
    if (m_editor.SiteAddClick() == TSessionStore::SaveOutcome::Added && !m_editor.lastAdded().isEmpty())
        m_lastSaved = m_editor.lastAdded();
    ++m_walked;
    const bool canonicalElsewhere = !m_pageCanonical.isEmpty()
                                    && m_pageCanonical != SiteLinks::absoluteLink(m_page, m_page)
                                    && m_pageCanonical != SiteLinks::absoluteLink(m_pageBase, m_pageBase);
    Q_EMIT pageWalked({fetch.address, fetch.documentUrl.isEmpty() ? fetch.address : fetch.documentUrl,
                       fetch.failure == THttpCli::Failure::None, fetch.status, fetch.contentType, fetch.lastModified,
                       !m_pageNoindex && !canonicalElsewhere, m_pageHash.result()});
    pageSaved();
}

void Spider::pageSaved()
{
    if (++m_groupPages >= GroupPages)
        commitSaves();
}

void Spider::commitSaves()
{
    startGroup();
    m_editor.commitSaveGroup();
}

void Spider::startGroup()
{
    m_groupPages = 0;
}

void Spider::finish()
{
    startGroup();
    m_editor.closeSaveGroup();
    setRunning(false);
    emitCounts();
    // The list highlights the session the editor holds: the last page saved.
    if (!m_lastSaved.isEmpty())
        m_editor.showSaved(m_lastSaved);
    // "1 Urls Found and added" would read as a page saved.
    if (m_walked == 0 && m_robotsAllowedNothing)
        addStatus(QStringLiteral("All Done...0 pages saved: robots.txt allows no page of the site"));
    else if (m_walked == 0 && m_notFetched > 0)
        addStatus(QStringLiteral("All Done...0 pages saved: the start page could not be fetched"));
    else
        addStatus(QStringLiteral("All Done...%1 Urls Found and added to your Sessions").arg(m_found.size()));
}

void Spider::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    Q_EMIT runningChanged(running);
}

// The status memo keeps only the latest line.
void Spider::addStatus(const QString &line)
{
    Q_EMIT statusChanged(line);
}

void Spider::setLastFailure(const QString &line)
{
    m_lastFailure = line;
    Q_EMIT lastFailureChanged(line);
}

void Spider::emitCounts()
{
    Q_EMIT countsChanged(m_walked, m_queue.size(), qint64(m_inFlight.size()), m_notFetched);
}
