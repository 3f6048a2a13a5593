#include "Crawler.h"

#include "core/crawler/CrawlerDatabase.h"
#include "core/crawler/CustomQueries.h"
#include "core/crawler/SearxAnswer.h"
#include "core/data/AddressSplit.h"
#include "core/data/Dialogs.h"
#include "core/data/RemoteText.h"
#include "core/data/TextCodec.h"
#include "core/data/TextCompare.h"
#include "core/data/UserError.h"
#include "core/forms/HtmlTags.h"
#include "core/net/WebAddress.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <limits>
#include <optional>
#include <utility>

namespace {

// A whole number as the crawl reads its settings, times `unit` (seconds and kilobytes are
// read with "000" put after them); text that is none fails as a conversion does.
qint64 wholeNumber(const QByteArray &text, qint64 unit = 1)
{
    bool ok = false;
    qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || __builtin_mul_overflow(value, unit, &value))
        throw UserError(QStringLiteral("'%1' is not a valid integer value").arg(RemoteText::shownLine(text)));
    return value;
}

QString statusText(const char *prefix, const QByteArray &address)
{
    return QString::fromLatin1(prefix) + RemoteText::shownLine(address);
}

// What an instance needs to answer with JSON results.
const QString JsonFormatHint = QStringLiteral(", where the JSON results of a SearXNG instance were asked for. An "
                                              "instance gives them with search.formats: [html, json] in its "
                                              "settings.yml");

QString countText(const char *prefix, qint64 count)
{
    return QString::fromLatin1(prefix) + QString::number(count);
}

// Only the text is converted, so the needle must be passed in upper case.
bool containsIgnoringCase(QByteArrayView text, QByteArrayView upperNeedle)
{
    return TextCompare::upper(text).contains(upperNeedle);
}

} // namespace

Crawler::Crawler(CrawlerDatabase &database, CustomQueries &profile, Dialogs &dialogs, QObject *parent)
    : QObject(parent),
      m_database(database),
      m_profile(profile),
      m_dialogs(dialogs),
      m_resultPage([this](const QByteArray &link) { takeResultLink(link); },
                   [this](const QByteArray &path) { takeNextPage(path); })
{
    m_pageClient.setExtraHeaders({"Pragma: no-cache"});
    m_pageClient.setKeepDocument(true);
    // Pages come as browsers ask for them: compressed where the server can.
    m_pageClient.setAcceptCompressed(true);
    m_engineClient.setAcceptCompressed(true);
    connect(&m_engineClient, &THttpCli::commandSent, this,
            [this] { setEngineStatus(statusText("Contacting: ", m_resultAddress)); });
    connect(&m_engineClient, &THttpCli::documentBegin, this, [this] {
        setEngineStatus(QStringLiteral("Loading"));
        Q_EMIT resultPageBegan();
    });
    connect(&m_engineClient, &THttpCli::documentData, this, &Crawler::Http2DocData);
    connect(&m_engineClient, &THttpCli::requestDone, this, &Crawler::Http2RequestDone);
    connect(&m_pageClient, &THttpCli::commandSent, this,
            [this] { setCrawlerStatus(statusText("Connecting: ", m_pageAddress)); });
    connect(&m_pageClient, &THttpCli::documentBegin, this, [this] { setCrawlerStatus(QStringLiteral("Loading")); });
    connect(&m_pageClient, &THttpCli::headerEnd, this, [this] {
        if (ResultPageReader::namesSearchService(m_pageAddress))
            setCrawlerStatus(QStringLiteral("....."));
    });
    connect(&m_pageClient, &THttpCli::documentData, this, &Crawler::Http1DocData);
    connect(&m_pageClient, &THttpCli::requestDone, this, &Crawler::Http1RequestDone);
    connect(&m_database, &CrawlerDatabase::saved, this, [this](const QString &path, qsizetype engines) {
        setCrawlerStatus(QStringLiteral("Saved %1 %2 to %3")
                             .arg(engines)
                             .arg(engines == 1 ? QStringLiteral("engine") : QStringLiteral("engines"), path));
    });
    connect(&m_database, &CrawlerDatabase::databaseReady, this, [this](bool opened) {
        if (opened)
            m_saveEnabled = true;
        m_pageNamesStale = true;
        // The forms of a page still being read belong to the database it was read for:
        // the rest of them is left unread rather than checked against another one.
        if (m_analysis)
            m_analysis->next = m_analysis->pieces.size();
        refreshCounters();
        Q_EMIT controlsChanged();
    });
}

Crawler::~Crawler() = default;

// Stays true after a stop until the requests in flight have ended and the last page has been
// analysed.
bool Crawler::isBusy() const
{
    return m_pageClient.isBusy() || m_engineClient.isBusy() || m_analysing;
}

Crawler::Controls Crawler::controls() const
{
    const bool idle = !m_running && !m_analysing;
    Controls c;
    c.start = idle && m_database.isLoaded();
    c.stop = m_running;
    // Saving becomes possible once a database was opened or a crawl was stopped, and never while a
    // page is being analysed.
    c.save = idle && m_saveEnabled && m_database.isLoaded();
    c.createNew = c.open = c.customize = c.options = idle;
    return c;
}

void Crawler::setEngContact(bool on)
{
    m_engContact = on;
}

void Crawler::setExOn_Off(bool on)
{
    m_extractorOn = on;
}

// SubStartClick reads its first search string from m_counters.currentString, so the value put here
// decides where the next crawl begins.
void Crawler::refreshCounters()
{
    m_counters.stringCount = m_profile.stringCount();
    m_counters.currentString = m_profile.shown().string;
    m_counters.linksSaved = m_database.KeyList().size();
    countersDone();
    setCrawlerStatus(countText("Search string count for this profile is: ", m_counters.stringCount)
                     + QStringLiteral(" strings"));
}

void Crawler::setProfileCounters(const QByteArray &startString, qint64 stringCount)
{
    m_counters.currentString = startString;
    m_counters.stringCount = stringCount;
    countersDone();
}

// --- Start, stop and finish --------------------------------------------------------

void Crawler::SubStartClick()
{
    if (m_running || m_analysing || !m_database.isLoaded())
        return;
    const QueryProfile &profile = m_profile.shown();
    qint64 hang = 0;
    qint64 load = 0;
    qint64 next = 0;
    const bool read = showingErrors(m_dialogs, [&] {
        hang = wholeNumber(profile.timeout, 1000);
        // A limit that is no number fails here, once, rather than at every block of every
        // page; a change on screen during the crawl takes effect with the next block.
        load = wholeNumber(profile.load, 1000);
        next = wholeNumber(m_counters.currentString);
    });
    if (!read)
        return;
    m_hangMs = int(std::clamp<qint64>(hang, 0, INT_MAX));
    m_loadLimit = load;
    m_nextString = next;
    // The further pages of the string shown are still to be asked: the string is not sent
    // again after them.
    if (m_kind == SearchKind::Searxng && !m_resultQueue.isEmpty() && m_nextString == m_searxString)
        ++m_nextString;
    m_engineStopped = false; // the service may have been mended meanwhile
    setPollTimer(true);
    setRunning(true);
    EngineStep();
    // Links left from an earlier crawl need not wait for the poll.
    if (m_running && canTakeLink()) {
        setPollTimer(false);
        CrawlNextLink();
    }
}

// Only clears the flag. Requests in flight run on, and a page that arrives is still analysed, but
// the handlers then start nothing new.
void Crawler::SubStopClick()
{
    if (!m_running)
        return;
    m_saveEnabled = true;
    setRunning(false);
}

// The stop comes first, so that the ends of the two aborted requests find m_running false and do
// not start the next ones.
void Crawler::StopNow()
{
    SubStopClick();
    Timer1Timer();
    EngineTimeout();
}

void Crawler::finish()
{
    SubStopClick();
    m_urlAddr = "All Done crawling please try another custom search";
    Q_EMIT urlAddrChanged(m_urlAddr);
}

// The flag changes before the signals go out, as their receivers may ask controls().
void Crawler::setRunning(bool running)
{
    m_running = running;
    Q_EMIT runningChanged(running);
    Q_EMIT controlsChanged();
}

// --- Engine stream -------------------------------------------------------------------

void Crawler::EngineStep()
{
    if (m_engineClient.isBusy())
        return; // the end of that request runs the step again
    const qint64 count = m_profile.stringCount();
    const bool stringLeft = !m_engineStopped && m_nextString >= 1 && m_nextString <= count;
    if (!stringLeft && m_resultQueue.isEmpty() && m_queue.isEmpty()) {
        finish();
        return;
    }
    if (!m_resultQueue.isEmpty()) {
        if (m_engContact && !m_queue.isEmpty())
            return; // the engine rests until the links are crawled
        const QByteArray address = m_resultQueue.takeFirst();
        m_counters.currentString = QByteArray::number(m_nextString);
        m_counters.queriesLeft = m_resultQueue.size();
        if (m_kind == SearchKind::Searxng)
            ++m_searxPage; // the queue holds only the page after the last one
        fetchResultPage(address);
        return;
    }
    if (stringLeft) {
        const QByteArray query = m_profile.shown().BuildSearchString(m_nextString);
        m_resultSeen.clear();
        m_counters.currentString = QByteArray::number(m_nextString);
        ++m_nextString;
        if (m_kind == SearchKind::Searxng) {
            m_search = query;
            m_searxString = m_nextString - 1;
            m_searxPage = 1;
            m_searxSeen.clear();
            fetchResultPage(SearxAnswer::searchAddress(m_service, query, m_searxPage));
        } else {
            fetchResultPage(ResultPageReader::searchAddress(m_service, query));
        }
    }
}

void Crawler::fetchResultPage(const QByteArray &address)
{
    m_resultPage.start(address);
    m_resultBytes = 0;
    m_answer.clear();
    m_answerCut = false;
    m_resultAddress = address;
    ++m_counters.engineQueries;
    countersDone();
    m_engineClient.setURL(address);
    setEngineGuard(true);
    m_engineClient.GetASync();
}

void Crawler::Http2DocData(const QByteArray &chunk)
{
    m_resultBytes += chunk.size();
    const bool json = m_kind == SearchKind::Searxng;
    if (json && m_answerCut)
        return;
    // JSON is read whole or not at all: an answer above the page limit is left unread.
    if (m_resultBytes > (json ? pageLimit() : MaxResultBytes)) {
        setEngineStatus(countText("To long have to move on: ", m_resultBytes));
        m_engineClient.Abort();
        m_answerCut = true;
        m_answer.clear();
    } else {
        setEngineStatus(countText("Loading: ", m_resultBytes));
        if (json)
            m_answer += chunk;
    }
    if (!json)
        m_resultPage.add(chunk); // the block at hand is still read
}

void Crawler::takeResultLink(const QByteArray &link)
{
    if (!m_crawledText.contains(link) && !ignored(link))
        enqueue(link);
}

void Crawler::readSearxAnswer(THttpCli::Failure failure)
{
    const QByteArray answer = std::exchange(m_answer, {});
    if (failure == THttpCli::Failure::Aborted && !m_answerCut && !m_running) {
        // Ended by the user: the page is asked again when the crawl goes on.
        m_resultQueue.prepend(m_resultAddress);
        --m_searxPage;
        m_counters.queriesLeft = m_resultQueue.size();
        countersDone();
        return;
    }
    if (failure == THttpCli::Failure::Http) {
        const int status = m_engineClient.StatusCode();
        const QString reason = RemoteText::shownLine(m_engineClient.ReasonPhrase(), 80);
        const QString answered = QStringLiteral("answered ") + QString::number(status)
                                 + (reason.isEmpty() ? QString() : QStringLiteral(" ") + reason);
        if (status == 403) { // what an instance answers for a format its settings do not offer
            stopEngineStream(answered + JsonFormatHint);
        } else if (status == 429) { // its limiter, which will refuse the next searches too
            stopEngineStream(answered
                             + QStringLiteral(", its limit of searches for now. Try again later; an instance "
                                              "of your own takes more with server.limiter: false in its "
                                              "settings.yml"));
        } else {
            setEngineStatus(QStringLiteral("The search service ") + answered
                            + QStringLiteral(": this page of results is left, the crawl goes on"));
        }
        return;
    }
    if (failure != THttpCli::Failure::None)
        return; // cut at the limit, timed out or never reached: the crawl goes on as after any result page
    const std::optional<QList<QByteArray>> links = SearxAnswer::resultLinks(answer);
    if (!links) {
        const bool html = answer.trimmed().startsWith('<');
        const bool json = !html && SearxAnswer::isJson(answer);
        stopEngineStream((html   ? QStringLiteral("answered an HTML page")
                          : json ? QStringLiteral("answered JSON without a list of results")
                                 : QStringLiteral("answered what is not JSON"))
                         + JsonFormatHint);
        return;
    }
    const QUrl service = QUrl::fromEncoded(m_service);
    qsizetype fresh = 0;
    for (const QByteArray &link : *links) {
        if (m_searxSeen.contains(link))
            continue;
        m_searxSeen.insert(link);
        ++fresh;
        // The service's own pages are read for links, not crawled for forms.
        if (!isSameSite(QUrl::fromEncoded(link), service))
            takeResultLink(link);
    }
    if (fresh > 0 && m_searxPage < MaxSearxPages)
        queueResultPage(SearxAnswer::searchAddress(m_service, m_search, m_searxPage + 1));
}

void Crawler::stopEngineStream(const QString &what)
{
    m_engineStopped = true;
    m_resultQueue.clear();
    m_counters.queriesLeft = 0;
    countersDone();
    setEngineStatus(QStringLiteral("No more searches: the search service ") + what);
}

void Crawler::queueResultPage(const QByteArray &address)
{
    m_resultQueue.append(address);
    m_resultSeen.append(address);
    m_counters.queriesLeft = m_resultQueue.size();
    countersDone();
}

void Crawler::takeNextPage(const QByteArray &path)
{
    const bool seen = std::any_of(m_resultSeen.begin(), m_resultSeen.end(),
                                  [&](const QByteArray &page) { return page.contains(path); });
    if (!seen)
        queueResultPage(m_service + path);
}

void Crawler::Http2RequestDone(THttpCli::Failure failure)
{
    setEngineGuard(false);
    reportStartFailure(failure);
    m_resultPage.clear();
    if (m_kind == SearchKind::Searxng)
        readSearxAnswer(failure);
    if (!m_running) {
        Q_EMIT controlsChanged();
        return;
    }
    EngineStep();
    // The links just queued need not wait for the poll.
    if (m_running && canTakeLink()) {
        setPollTimer(false);
        CrawlNextLink();
    }
}

// Both streams call this, so a page that fails to start is also reported in the engine's status.
// Other failures leave the status as it is.
void Crawler::reportStartFailure(THttpCli::Failure failure)
{
    if (failure == THttpCli::Failure::Lookup)
        setEngineStatus(QStringLiteral("No Dns Aborting!!"));
    else if (failure == THttpCli::Failure::BadUrl)
        setEngineStatus(QStringLiteral("Http Error!!"));
}

// --- Page stream ---------------------------------------------------------------------

bool Crawler::canTakeLink() const
{
    // Does not ask whether the crawl is running; the callers of CrawlNextLink test m_running
    // themselves.
    return !m_queue.isEmpty() && !m_pageClient.isBusy() && !m_analysing;
}

void Crawler::CrawlNextLink()
{
    if (!canTakeLink())
        return;
    const QByteArray link = m_queue.at(0);
    m_queue.removeAt(0);
    // Entered before the request is made, so a page that fails counts as crawled too and is not
    // taken again from a result page.
    m_crawled.append(link);
    m_crawledText.add(link);
    m_counters.linksToCrawl = m_queue.size();
    m_pageText.clear();
    m_pageBytes = 0;
    setHangTimer(true);
    ++m_counters.crawled;
    countersDone();
    Q_EMIT extractorProgress(0, 0);
    Q_EMIT parserProgress(0, 0);
    m_urlAddr = link;
    Q_EMIT urlAddrChanged(link);
    m_pageAddress = link;
    m_pageClient.setURL(link);
    m_pageClient.GetASync();
}

qint64 Crawler::pageLimit()
{
    // The limit in force is the one on screen; a value that is no number keeps the last.
    bool ok = false;
    const qint64 load = m_profile.shown().load.trimmed().toLongLong(&ok);
    if (ok && load <= std::numeric_limits<qint64>::max() / 1000)
        m_loadLimit = load * 1000;
    return m_loadLimit;
}

void Crawler::Http1DocData(const QByteArray &chunk)
{
    m_pageBytes += chunk.size();
    bool end = false;
    if (m_pageBytes > pageLimit()) {
        setCrawlerStatus(countText("To long have to move on: ", m_pageBytes));
        end = true;
    } else {
        setCrawlerStatus(countText("Loading: ", m_pageBytes));
        // Without the extractor, the page is wanted only as far as its first form.
        end = !m_extractorOn && containsIgnoringCase(chunk, "</FORM>");
    }
    if (end) {
        setHangTimer(false);
        m_pageClient.Abort();
    }
    if (m_extractorOn) {
        m_pageText = chunk; // every block is searched on its own
        extractLinks();
        m_pageText.clear();
    }
}

void Crawler::extractLinks()
{
    HtmlTags::TagReader reader(m_pageText);
    HtmlTags::Tag tag;
    while (reader.next(tag)) {
        if (tag.isEnd || !tag.is("a"))
            continue;
        const std::optional<QByteArray> href = tag.attribute("href");
        if (!href)
            continue;
        Q_EMIT extractorProgress(tag.end, m_pageText.size());
        const QByteArray link = linkFromPage(href->trimmed());
        if (link.size() >= LinkLengthLimit || !isWebAddress(link))
            continue;
        const TAddress parts = SplitAddress(link);
        if (!parts.path.contains('.') || !accepted(parts.path) || ignored(link) || m_queuedText.contains(link))
            continue;
        enqueue(link);
    }
}

// Every end of a request, failures and aborts included, goes on to the analysis, because
// pageAnalysed is what takes the next link.
void Crawler::Http1RequestDone(THttpCli::Failure failure)
{
    setHangTimer(false);
    reportStartFailure(failure);
    analysePage();
}

void Crawler::analysePage()
{
    // Built on the heap because `input` points at members of this same object; moving the pointer
    // into m_analysis below leaves their addresses unchanged.
    auto a = std::make_unique<Analysis>();
    // A page that failed or was cut off is analysed as far as it arrived.
    a->page = m_pageClient.document();
    a->address = m_pageAddress;
    a->documentUrl = m_pageClient.documentUrl();
    a->savedBefore = m_database.KeyList().size();
    // The pieces are views into a->page, which must therefore not change until the analysis is
    // over.
    a->pieces = FormAnalyser::SplitFormPieces(a->page);
    const QList<QByteArray> &names = m_database.KeyList().entries();
    const QByteArray base = hostBaseName(a->address);
    // Preparing the names is repeated only for another host base or after a database was opened;
    // otherwise analyseSlice has kept them up to date.
    if (m_pageNamesStale || !m_pageNames || base != m_pageNamesBase) {
        m_pageNames.emplace(a->address, names);
        m_pageNamesBase = base;
        m_pageNamesStale = false;
    }
    a->samePage = m_database.rowsWithUrl(TextCompare::upper(a->address));
    FormAnalyser::Input &input = a->input;
    input.variant = FormAnalyser::Variant::Crawler;
    input.pageUrl = a->address;
    input.knownNames = &names;
    input.pageNames = &*m_pageNames;
    input.samePage = &a->samePage;
    input.documentUrl = a->documentUrl;
    input.aliases = &m_aliases;
    // Needs the fields of `input` set above; the result is then hung into the same `input` for the
    // pieces.
    a->actions.emplace(FormAnalyser::actionsFor(a->page, input));
    input.actions = &*a->actions;
    input.showKnown = [this](qsizetype row) { return m_database.selectName(row); };
    input.beforeTag = [this](qsizetype position, qsizetype length) { Q_EMIT parserProgress(position, length); };
    // The analysis works on a record of its own: a click in the saved list between slices
    // shows another record, and must not change the page's.
    a->fields = m_database.formVariables();
    m_analysis = std::move(a);
    m_analysing = true;
    // The buttons that would change the database wait until the page has been read.
    Q_EMIT controlsChanged();
    analyseSlice();
}

void Crawler::analyseSlice()
{
    Analysis &a = *m_analysis;
    QElapsedTimer slice;
    slice.start();
    TEngineRecord &fields = a.fields;
    const QList<QByteArray> &names = m_database.KeyList().entries();
    while (a.next < a.pieces.size()) {
        const FormAnalyser::Outcome outcome = FormAnalyser::AnalyseFormPiece(a.pieces[a.next++], a.input, fields);
        // A dropped form leaves the record on show as it was.
        if (!outcome.dropped)
            m_database.formVariables() = fields;
        if (outcome.storedLine) {
            const QByteArray name = fields.Site_Name;
            m_database.addRecord(*outcome.storedLine, name);
            // `names` refers to the database's own list, which addRecord has just lengthened, so
            // the new name is in its last row.
            m_pageNames->add(name, names.size() - 1);
            // The stored record has this page's address, and the page's later forms must be
            // checked against it too. `input` points at samePage, so the list is replaced in
            // place.
            a.samePage = m_database.rowsWithUrl(TextCompare::upper(a.address));
        }
        m_database.formVariablesChanged();
        m_counters.linksSaved = m_database.KeyList().size();
        countersDone();
        // The window repaints and other events run between slices of a large page.
        if (a.next < a.pieces.size() && slice.elapsed() >= m_sliceMs) {
            // m_analysing stays set while the event loop runs, so no other page begins between
            // slices. The time is looked at after a form, so each slice reads at least one, and
            // with m_sliceMs 0 exactly one.
            QTimer::singleShot(0, this, &Crawler::analyseSlice);
            return;
        }
    }
    pageAnalysed();
}

void Crawler::pageAnalysed()
{
    const qsizetype savedBefore = m_analysis->savedBefore;
    m_analysis.reset();
    m_analysing = false;
    m_pageText.clear();
    if (m_database.KeyList().size() == savedBefore)
        ++m_counters.rejected;
    countersDone();
    if (m_engContact) {
        // A stream that stopped keeps saying why.
        if (!m_engineStopped)
            setEngineStatus(QStringLiteral("Engine paused.. Waiting to restart when needed."));
        if (m_running && m_queue.isEmpty())
            EngineStep();
    }
    if (m_running) {
        if (!m_queue.isEmpty()) {
            setPollTimer(false);
            CrawlNextLink();
        } else {
            setPollTimer(true);
        }
    }
    Q_EMIT controlsChanged();
}

// --- Timers ----------------------------------------------------------------------------

void Crawler::tick()
{
    // A guard, and the poll, fire once their whole time has passed: the clock's first tick
    // may come at once after they were switched on.
    const int hangSeconds = m_hangMs / 1000;
    if (m_hangOn && m_hangMs > 0 && ++m_hangTicks > hangSeconds)
        Timer1Timer();
    if (m_engineGuardOn && m_hangMs > 0 && ++m_engineTicks > hangSeconds)
        EngineTimeout();
    if (m_pollOn && ++m_pollTicks > PollSeconds) {
        m_pollTicks = 1; // the next poll comes PollSeconds after this one
        Timer2Timer();
    }
}

void Crawler::Timer1Timer()
{
    // The abort ends the request like any other, so what arrived of the page is still analysed.
    setHangTimer(false);
    if (m_pageClient.isBusy())
        m_pageClient.Abort();
}

void Crawler::Timer2Timer()
{
    if (m_running && canTakeLink()) {
        setPollTimer(false);
        CrawlNextLink();
    }
}

void Crawler::EngineTimeout()
{
    setEngineGuard(false);
    if (m_engineClient.isBusy())
        m_engineClient.Abort();
}

void Crawler::setEngineGuard(bool on)
{
    if (on && !m_engineGuardOn)
        m_engineTicks = 0;
    m_engineGuardOn = on;
    Q_EMIT timersChanged();
}

void Crawler::setHangTimer(bool on)
{
    if (on && !m_hangOn)
        m_hangTicks = 0;
    m_hangOn = on;
    Q_EMIT timersChanged();
}

void Crawler::setPollTimer(bool on)
{
    if (on && !m_pollOn)
        m_pollTicks = 0;
    m_pollOn = on;
    Q_EMIT timersChanged();
}

// --- Lists and filters -----------------------------------------------------------------

void Crawler::enqueue(const QByteArray &link)
{
    const qsizetype row = m_queue.add(link);
    // Never taken back when the link leaves the queue, so that extractLinks knows every address
    // once queued.
    m_queuedText.add(link);
    m_counters.linksToCrawl = m_queue.size();
    countersDone();
    Q_EMIT linkQueued(row);
}

// Case matters here, unlike in accepted(). Empty lines are skipped because every text contains the
// empty one: a single blank line would shut out all links.
bool Crawler::ignored(QByteArrayView link) const
{
    const QList<QByteArray> &lines = m_profile.shown().ignore;
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QByteArray &line) { return !line.isEmpty() && link.contains(line); });
}

// An empty list accepts nothing, so the extractor then queues no links. A line "htm" accepts both
// "/a.html" and "/A.HTM".
bool Crawler::accepted(QByteArrayView path) const
{
    const QByteArray upperPath = TextCompare::upper(path);
    const QList<QByteArray> &lines = m_profile.shown().accept;
    return std::any_of(lines.begin(), lines.end(), [&](const QByteArray &line) {
        return !line.isEmpty() && upperPath.contains(TextCompare::upper(line));
    });
}

// Stored before the signal, so that a receiver asking crawlerStatus() gets the new text.
void Crawler::setCrawlerStatus(const QString &text)
{
    m_crawlerStatus = text;
    Q_EMIT crawlerStatusChanged(text);
}

void Crawler::setEngineStatus(const QString &text)
{
    m_engineStatus = text;
    Q_EMIT engineStatusChanged(text);
}
