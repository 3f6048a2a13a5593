#include "Spider.h"

#include "SessionEditor.h"
#include "core/data/AddressSplit.h"
#include "core/data/Dialogs.h"
#include "core/data/IniFile.h"
#include "core/data/RemoteText.h"
#include "core/data/TextCodec.h"
#include "core/data/TextCompare.h"
#include "core/forms/HtmlTags.h"
#include "core/net/HttpDate.h"
#include "core/net/WebAddress.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <array>
#include <optional>

#include <cstring>
#include <string.h> // memmem

namespace {

using TextCompare::upper;

// A search of the head buffer that goes on from where it stopped, since the buffer only
// grows until it is emptied: every byte is searched about once.
struct Search
{
    QByteArrayView needle;
    qsizetype from = 0;
    qsizetype found = -1;

    qsizetype run(const QByteArray &text)
    {
        if (found < 0 && from < text.size()) {
            // glibc's memmem: several times faster than QByteArray::indexOf's rolling hash
            // for these short needles, and the head of every page is searched for each.
            const void *at = ::memmem(text.constData() + from, std::size_t(text.size() - from), needle.data(),
                                      std::size_t(needle.size()));
            if (at)
                found = static_cast<const char *>(at) - text.constData();
            else
                from = std::max(from, text.size() - needle.size() + 1);
        }
        return found;
    }
    // Starts the search at `start` when it has not begun further on.
    void startAt(qsizetype start) { from = std::max(from, start); }
};

// A value that ends at the first double quote or ">" after its start.
struct QuotedValue
{
    Search content{"CONTENT="};
    qsizetype start = -1;
    qsizetype scanned = -1;
    qsizetype end = -1;

    // The value once its end has arrived; nothing before.
    bool ended(const QByteArray &text, const QByteArray &upperText, qsizetype nameEnd)
    {
        if (end >= 0)
            return true;
        if (start < 0) {
            content.startAt(nameEnd);
            const qsizetype at = content.run(upperText);
            // The leading quote is dropped once the byte after "CONTENT=" is there.
            if (at < 0 || at + 8 >= text.size())
                return false;
            start = at + 8;
            if (text[start] == '"')
                ++start;
            scanned = start;
        }
        for (; scanned < text.size(); ++scanned) {
            if (text[scanned] == '"' || text[scanned] == '>') {
                end = scanned;
                return true;
            }
        }
        return false;
    }
    QByteArray value(const QByteArray &text) const
    {
        if (start < 0)
            return {};
        // Without its end, all that arrived but the last character.
        const qsizetype stop = end >= 0 ? end : std::max(start, text.size() - 1);
        return text.mid(start, stop - start);
    }
};

constexpr std::array<QByteArrayView, 20> Filtered{"JAVASCRIPT:", "#",   ">",    "<",    "MAILTO:", "@",    "=",
                                                  ".CGI",        ".PL", ".GIF", ".JPG", ".EXE",    ".TAR", ".ZIP",
                                                  ".RAR",        "?",   "FTP:", ";",    ".VRX",    ".QMF"};

constexpr qsizetype MaxLinkLength = 100;

} // namespace

// The head buffer: the text in which title and META tags are looked for. It lives on
// from chunk to chunk and page to page until a chunk brings a link, a form or a body.
struct Spider::HeadState
{
    QByteArray text;
    QByteArray upperText;
    Search titleOpen{"<TITLE>"};
    Search titleClose{"</TITLE>"};
    Search descriptionTag{"<META NAME=\"DESCRIPTION\" CONTENT="};
    Search descriptionName{"\"DESCRIPTION\""};
    QuotedValue description;
    Search keywordsTag{"<META NAME=\"KEYWORDS\""};
    Search keywordsName{"\"KEYWORDS\""};
    QuotedValue keywords;
    qsizetype bodyScanned = 0; // "<A", "<F" and "<B" do not begin before here
    std::optional<QByteArray> title; // once "</TITLE>" has arrived

    void append(const QByteArray &chunk)
    {
        text += chunk;
        upperText += upper(chunk);
    }
    // Whether "<A", "<F" or "<B" occurs: one pass over the "<" of the new text.
    bool bodyStarted()
    {
        const char *const begin = upperText.constData();
        const char *const end = begin + upperText.size();
        for (const char *at = begin + bodyScanned; at < end;) {
            at = static_cast<const char *>(std::memchr(at, '<', std::size_t(end - at)));
            if (!at || at + 1 == end) {
                bodyScanned = at ? at - begin : upperText.size();
                return false;
            }
            if (at[1] == 'A' || at[1] == 'F' || at[1] == 'B')
                return true;
            ++at;
        }
        bodyScanned = upperText.size();
        return false;
    }
};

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
    // What the last answer said of itself, for the sitemap.
    int status = 0;
    QByteArray contentType;
    QByteArray lastModified;
    QByteArray documentUrl;
    QByteArray beganAt; // where the document came from, once it began
};

Spider::Spider(SessionEditor &editor, const TextListModel &sessionList, Dialogs &dialogs, QObject *parent)
    : QObject(parent),
      m_editor(editor),
      m_sessions(sessionList),
      m_dialogs(dialogs),
      m_head(std::make_unique<HeadState>())
{
    idleSlot(); // the first client is there from the start, for its proxy to be seen
    m_groupTimer.setSingleShot(true);
    m_groupTimer.setInterval(GroupMs);
    connect(&m_groupTimer, &QTimer::timeout, this, &Spider::commitSaves);
    // Names saved by the walk are added one by one; any other change of the list is
    // taken in whole before the next name is chosen.
    connect(&m_sessions, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        for (int row = first; row <= last && !m_namesStale; ++row)
            m_names.add(m_sessions.at(row));
    });
    connect(&m_sessions, &QAbstractItemModel::rowsRemoved, this, [this] { m_namesStale = true; });
    connect(&m_sessions, &QAbstractItemModel::modelReset, this, [this] { m_namesStale = true; });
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

bool Spider::pageLimitReached() const
{
    return m_maxPages > 0 && m_started >= m_maxPages;
}

std::optional<int> Spider::retryAfterSeconds(const QByteArray &value, const QDateTime &now)
{
    return HttpDate::retryAfterSeconds(value, now, MaxRetryAfterSeconds);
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
    m_startAsLink = absoluteLink(address, address);
    m_base = hostBaseName(address);
    m_siteRoot = siteRootOf(address);
    m_names = NameNumbers(m_base);
    m_namesStale = true;
    m_walked = 0;
    m_started = 0;
    m_notFetched = 0;
    m_startAnsweredFrom.clear();
    m_startAnsweredAsLink.clear();
    m_sitemapPages.clear();
    m_sitemapAddresses.clear();
    setSitemapSite(address);
    m_aborted = false;
    m_pauseTicks = 0;
    startGroup();
    m_editor.openSaveGroup();
    setRunning(true);
    addStatus(QStringLiteral("Contacting... Please wait"));
    handleArrived();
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
    if (m_pauseTicks > 0 && --m_pauseTicks == 0)
        scheduleHandling();
}

void Spider::startFetches()
{
    if (!m_running || m_aborted || m_pauseTicks > 0)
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
    if ((status == 429 || status == 503) && !fetch->retried && !m_aborted) {
        const std::optional<int> wait =
            retryAfterSeconds(slot.client.responseHeader("Retry-After"), QDateTime::currentDateTimeUtc());
        if (wait) {
            fetch->retryWanted = true;
            fetch->retryAfter = *wait;
            // One arg() for all: a "%2" in an address or a reason phrase stays as it is.
            addStatus(QStringLiteral("%1 answered %2 %3: waiting %4 seconds before asking again")
                          .arg(shownText(RemoteText::shown(fetch->address)), QString::number(status),
                               shownText(RemoteText::shown(reason, 80)), QString::number(*wait)));
            return;
        }
    }
    fetch->status = status;
    fetch->contentType = slot.client.responseHeader("Content-Type");
    fetch->lastModified = slot.client.responseHeader("Last-Modified");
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
    if (m_running && m_inFlight.empty() && m_queue.isEmpty())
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
    m_editor.clearForm(SessionEditor::ClearMode::Page);
    m_pageValues = TSessionRecord();
    m_pageValues.name = nextSessionName();
    m_applied = {};
    setPageField(SessionField::Url, m_page);
    m_editor.setSessionName(m_pageValues.name);
}

QByteArray Spider::nextSessionName()
{
    if (m_namesStale) {
        m_names = NameNumbers(m_base);
        m_names.addAll(m_sessions.entries());
        m_namesStale = false;
        m_nextNumber = 1;
    }
    // Names are only added until the list changes otherwise: a number once taken stays
    // taken, and the search goes on from the last free one.
    m_nextNumber = m_names.firstFree(m_nextNumber);
    return m_names.candidate(m_nextNumber);
}

void Spider::documentBegin(const Fetch &fetch)
{
    // A page's links are written relative to where its answer came from, as a browser
    // reads them.
    m_pageBase = fetch.beganAt.isEmpty() ? fetch.address : fetch.beganAt;
    // A site often sends its start page on ("example.com" to "https://www.example.com/"),
    // and its pages then link to where it went: that site is walked too, and the page
    // there is the start page, found already.
    if (fetch.address == m_start && m_pageBase != m_start) {
        m_startAnsweredFrom = m_pageBase;
        m_startAnsweredAsLink = absoluteLink(m_pageBase, m_pageBase);
    }
    addStatus(QStringLiteral("Connected... to ") + shownText(RemoteText::shown(m_page)));
}

void Spider::documentData(const QByteArray &chunk)
{
    QByteArray text = chunk;
    text.removeIf([](char c) { return c == '\n' || c == '\r'; });
    m_head->append(text);
    readHead();
    // Links are read from the page as it came: a line break may stand between a tag's
    // attributes.
    takeLinks(chunk);
    // The head ends where a link, a form or the body begins; a head longer than any page
    // writes ends there too, so that pages without a body cannot pile up in it.
    if (m_head->bodyStarted() || m_head->text.size() > MaxHeadBytes) {
        readUnendedValues();
        *m_head = HeadState();
        m_applied = {};
    }
}

// Each value is given to the form once it is known; the status lines come with every
// chunk that holds the tags.
void Spider::readHead()
{
    HeadState &head = *m_head;
    if (head.titleOpen.run(head.upperText) >= 0) {
        if (!head.title && head.titleClose.run(head.upperText) >= 0) {
            const qsizetype open = head.titleOpen.found + 7;
            const qsizetype close = head.titleClose.found;
            head.title = close >= open ? head.text.mid(open, close - open) : QByteArray();
        }
        if (head.title && !m_applied.title) {
            setPageField(SessionField::Title, *head.title);
            m_applied.title = true;
        }
        addStatus(QStringLiteral("Extracting Title.."));
    }
    if (head.descriptionTag.run(head.upperText) >= 0) {
        addStatus(QStringLiteral("Extracting Description.."));
        const qsizetype name = head.descriptionName.run(head.upperText);
        if (!m_applied.description && head.description.ended(head.text, head.upperText, name + 13)) {
            setPageField(SessionField::Description, head.description.value(head.text));
            m_applied.description = true;
        }
    }
    if (head.keywordsTag.run(head.upperText) >= 0) {
        addStatus(QStringLiteral("Extracting Keywords.."));
        const qsizetype name = head.keywordsName.run(head.upperText);
        if (!m_applied.keywords && head.keywords.ended(head.text, head.upperText, name + 10)) {
            setKeywords(head.keywords.value(head.text));
            m_applied.keywords = true;
        }
    }
}

void Spider::readUnendedValues()
{
    HeadState &head = *m_head;
    if (head.descriptionTag.found >= 0 && !m_applied.description)
        setPageField(SessionField::Description, head.description.value(head.text));
    if (head.keywordsTag.found >= 0 && !m_applied.keywords)
        setKeywords(head.keywords.value(head.text));
}

void Spider::setKeywords(const QByteArray &content)
{
    qsizetype from = 0;
    for (int n = 1; n <= 16; ++n) {
        QByteArray part;
        if (from <= content.size()) {
            const qsizetype comma = content.indexOf(',', from);
            const qsizetype end = comma < 0 ? content.size() : comma;
            part = content.mid(from, end - from);
            // One blank after a comma goes when more than two characters follow it.
            if (n > 1 && part.startsWith(' ') && content.size() - from > 2)
                part.remove(0, 1);
            from = comma < 0 ? content.size() + 1 : comma + 1;
        }
        setPageField(sessionKeyword(n), part);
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
        const std::optional<QByteArray> href = tag.attribute("href");
        if (!href)
            continue;
        if (!anyLink) {
            anyLink = true;
            Q_EMIT siteRootShown(m_siteRoot);
        }
        // The blanks around an address are no part of it.
        takeLink(href->trimmed());
    }
}

void Spider::takeLink(const QByteArray &rawLink)
{
    const QByteArray link = absoluteLink(linkFromPage(rawLink), m_pageBase);
    if (link.size() > 1) {
        qsizetype item = foundAt(link);
        if (item < 0 && (link == m_startAsLink || link == m_startAnsweredAsLink))
            item = foundAt(m_start);
        if (item >= 0) {
            addStatus(QStringLiteral("Checking for possible duplicate Urls.. Item: %1").arg(item));
            return;
        }
    }
    if (!acceptedLink(link, m_start) && (m_startAnsweredFrom.isEmpty() || !acceptedLink(link, m_startAnsweredFrom)))
        return;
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
    // A page no server answered is no page: it is not saved, and the user learns why. One
    // that the user aborted is saved as far as it came; one the guard ended before an
    // answer was never answered.
    if (!fetch.answered && (fetch.failure != THttpCli::Failure::Aborted || !fetch.endedByGuard.isEmpty())) {
        ++m_notFetched;
        addStatus(fetch.endedByGuard.isEmpty()
                      ? fetch.cannotFetch
                      : QStringLiteral("Cannot fetch %1: %2")
                            .arg(shownText(RemoteText::shown(fetch.address)), fetch.endedByGuard));
        return;
    }
    if (fetch.bytes > 0)
        readUnendedValues();
    if (!fetch.endedByGuard.isEmpty())
        addStatus(QStringLiteral("%1 was cut: %2; it is saved as far as it came")
                      .arg(shownText(RemoteText::shown(fetch.address)), fetch.endedByGuard));
    addStatus(QStringLiteral("Adding Url To Session List..."));
    applyPage();
    m_editor.SiteAddClick();
    ++m_walked;
    addSitemapPage(fetch);
    pageSaved();
}

void Spider::SaveSitemapClick()
{
    if (m_running || m_sitemapPages.isEmpty())
        return;
    FileDialogRequest request = Sitemap::fileDialogRequest();
    request.fileName = QStringLiteral("sitemap.xml");
    const QString path = m_dialogs.saveFile(request);
    if (path.isEmpty())
        return;
    showingErrors(m_dialogs, [&] {
        const Sitemap::Written written = Sitemap::write(path, m_sitemapPages, m_sitemapFolder);
        const QString published = shownText(m_sitemapFolder) + QFileInfo(path).fileName();
        m_dialogs.information(
            QStringLiteral("Sitemap"),
            QStringLiteral("%1.\n\nUpload %2 to the root of the site, so that it is at %3, and add the line "
                           "\"Sitemap: %3\" to the site's robots.txt.")
                .arg(Sitemap::summary(written), written.index ? QStringLiteral("the files") : QStringLiteral("it"),
                     published));
    });
}

void Spider::setSitemapSite(const QByteArray &address)
{
    const QUrl site = QUrl::fromEncoded(Sitemap::locOf(address).value_or(QByteArray()));
    m_sitemapFolder = site.isValid()
                          ? site.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveUserInfo).toEncoded() + '/'
                          : QByteArray();
}

void Spider::addSitemapPage(const Fetch &fetch)
{
    if (fetch.failure != THttpCli::Failure::None || fetch.status < 200 || fetch.status > 299)
        return;
    // A page whose server names no type is read as HTML, as the walk reads it.
    const QByteArray type = fetch.contentType.toLower();
    if (!type.isEmpty() && !type.startsWith("text/html") && !type.startsWith("application/xhtml+xml"))
        return;
    const std::optional<QByteArray> loc =
        Sitemap::locOf(fetch.documentUrl.isEmpty() ? fetch.address : fetch.documentUrl);
    // The site is where the start page's answer came from (a site often sends "example.com"
    // on to "https://www.example.com"); a sitemap lists pages of its own scheme, host and
    // port only, so a redirect elsewhere leaves a page out.
    if (loc && fetch.address == m_start)
        setSitemapSite(*loc);
    if (!loc || !isSameSite(QUrl::fromEncoded(*loc), QUrl::fromEncoded(m_sitemapFolder))
        || m_sitemapAddresses.contains(*loc))
        return;
    m_sitemapAddresses.insert(*loc);
    m_sitemapPages.append({*loc, HttpDate::parse(fetch.lastModified)});
}

void Spider::pageSaved()
{
    if (++m_groupPages >= GroupPages)
        commitSaves();
    else if (!m_groupTimer.isActive())
        m_groupTimer.start();
}

void Spider::commitSaves()
{
    startGroup();
    m_editor.commitSaveGroup();
}

void Spider::startGroup()
{
    m_groupTimer.stop();
    m_groupPages = 0;
}

void Spider::finish()
{
    startGroup();
    m_editor.closeSaveGroup();
    setRunning(false);
    emitCounts();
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

void Spider::emitCounts()
{
    Q_EMIT countsChanged(m_walked, m_queue.size(), qint64(m_inFlight.size()));
}

QByteArray Spider::siteRootOf(const QByteArray &address)
{
    const TAddress parts = SplitAddress(address);
    // Links are compared with their host in lower case, and so is the root.
    const QByteArray host = hostWithPort(parts).toLower();
    // The start page's folder; a start page typed as "host/" keeps its "/".
    return host + (parts.path == "/" ? QByteArray("/") : rootPathOf(parts.path));
}

QByteArray Spider::absoluteLink(QByteArray link, const QByteArray &pageAddress)
{
    const qsizetype blank = link.indexOf(' ');
    if (blank >= 0)
        link.truncate(blank);
    if (link == "/")
        link.clear();
    if (link.size() > 1) {
        qsizetype dots = 0;
        while (dots < link.size() && link[dots] == '.')
            ++dots;
        link.remove(0, dots);
    }

    // A link of another scheme (file:, gopher:, telnet: ...) is no page of the site: it
    // stays as written, and only http and https links are walked.
    const QByteArray scheme = schemeOf(link);
    if (!scheme.isEmpty() && scheme != "http" && scheme != "https")
        return link;

    const TAddress page = SplitAddress(pageAddress);
    // The page's own scheme: an https site's links stay https.
    const QByteArray origin = originOf(page);
    if (link.startsWith('/')) {
        link = origin + link;
    } else if (link.contains("://")) {
        // absolute already
    } else if (link.size() >= 2) {
        const QByteArray &p = page.path;
        const qsizetype last = p.lastIndexOf('/');
        const QByteArray directory = last > 0 ? p.mid(1, last - 1) : p.mid(1);
        link = directory.isEmpty() || directory.contains('.') ? origin + '/' + link
                                                              : origin + '/' + directory + '/' + link;
    }

    if (link.size() > 1) {
        link = withLowerCaseOrigin(std::move(link));
        if (link.endsWith('/'))
            link.chop(1);
        for (const char *cut : {"/index.", "/default."}) {
            const qsizetype at = link.indexOf(cut);
            if (at >= 0)
                link.truncate(at);
        }
    }
    return link;
}

bool Spider::acceptedLink(const QByteArray &link, const QByteArray &startAddress)
{
    if (link.size() >= MaxLinkLength)
        return false;
    if (!link.startsWith("http://") && !link.startsWith("https://"))
        return false;
    const QByteArray upperLink = upper(link);
    if (std::any_of(Filtered.begin(), Filtered.end(), [&](QByteArrayView word) { return upperLink.contains(word); }))
        return false;
    // The site is the start page's scheme, host and port, and the folders below the start
    // page's: compared part by part, so that no other host whose address merely holds the
    // root's text is walked.
    const TAddress start = SplitAddress(startAddress);
    const TAddress parts = SplitAddress(link);
    const auto scheme = [](const TAddress &a) { return a.scheme.isEmpty() ? QByteArray("http") : a.scheme.toLower(); };
    const auto port = [&](const TAddress &a) {
        return a.port.isEmpty() ? QByteArray(scheme(a) == "https" ? "443" : "80") : a.port;
    };
    if (scheme(parts) != scheme(start) || parts.host.toLower() != start.host.toLower() || port(parts) != port(start))
        return false;
    // The path as the server reads it: "/dir/../x.htm" is not in "/dir".
    const qsizetype query = parts.path.indexOf('?');
    const QByteArray path = withoutDotSegments(query < 0 ? parts.path : parts.path.first(query));
    const QByteArray root = rootPathOf(start.path);
    return root.isEmpty() || path == root || path.startsWith(root + '/');
}

QByteArray Spider::rootPathOf(const QByteArray &startPath)
{
    const qsizetype last = startPath.lastIndexOf('/');
    if (last > 0)
        return startPath.first(last);
    // "/" or a name at the root: the root itself, unless the name is a folder's.
    return startPath.contains('.') || startPath.size() <= 1 ? QByteArray() : startPath;
}
