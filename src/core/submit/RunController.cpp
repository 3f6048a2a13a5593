#include "RunController.h"

#include "LiveTarget.h"
#include "QueryBuilder.h"
#include "core/data/IniFile.h"
#include "core/net/WebAddress.h"
#include "core/data/AddressSplit.h"
#include "core/data/CategoryFile.h"
#include "core/data/DataPaths.h"
#include "core/data/Dialogs.h"
#include "core/data/RemoteText.h"
#include "core/data/SessionStore.h"
#include "core/engines/EngineDatabase.h"
#include "core/sessions/RunSelection.h"
#include "core/reports/ReportList.h"
#include "core/engines/BatchList.h"

#include <QScopeGuard>
#include <QStringBuilder>

#include <algorithm>

namespace {

const QByteArray Ok = QByteArrayLiteral("OK");
const QByteArray NeedsPerson = QByteArrayLiteral("Needs a person: the form asks for a captcha");
constexpr qint64 TimeoutTicks = 60;

} // namespace

RunController::RunController(const Parts &parts, QObject *parent)
    : QObject(parent),
      m_parts(parts),
      m_report(parts.dir.path(DataPaths::ReportsFolder)),
      m_batchStep(parts.dir.path(DataPaths::BatchFile), parts.dir, parts.categories, parts.batchClient, m_progress,
                  m_report, parts.dialogs)
{
}

RunController::~RunController()
{
    // Requests still in flight are abandoned without a result.
    for (const TSubmission &s : std::as_const(m_state.InFlight)) {
        // Cut first, so that nothing the client emits while it is deleted reaches a controller
        // that is being destroyed.
        s.client->disconnect(this);
        delete s.client;
    }
}

void RunController::setLiveForms(bool on)
{
    if (on == m_liveForms)
        return;
    m_liveForms = on;
    Q_EMIT liveFormsChanged(on);
}

bool RunController::liveFormsOf(const QString &settingsFile)
{
    return TIniFile(settingsFile).ReadSwitch("Submit", "LiveForms");
}

bool RunController::reportsWanted() const
{
    return m_parts.runSelection.generateReports();
}

qsizetype RunController::submitListSize() const
{
    return m_parts.engines.KeyList().size();
}

void RunController::setButtons(bool start, bool pause, bool stop, Indicator indicator)
{
    m_startEnabled = start;
    m_pauseEnabled = pause;
    m_stopEnabled = stop;
    m_indicator = indicator;
    Q_EMIT buttonsChanged();
}

// DispatchNext asks for the clock at every engine it starts, so an unchanged state returns early.
// buttonsChanged is also the signal by which attachClock learns that its timer has to start or
// stop.
void RunController::setClock(bool on)
{
    if (m_clockRunning == on)
        return;
    m_clockRunning = on;
    showWaiting();
    Q_EMIT buttonsChanged();
}

void RunController::goIdle()
{
    m_state.Paused = false;
    setButtons(true, false, false, Indicator::Red);
    setClock(false);
    Q_EMIT selectionLocked(false);
}

void RunController::SubStartClick()
{
    if (!m_startEnabled)
        return;
    if (m_state.Paused) {
        m_state.Paused = false;
        setButtons(false, true, true, Indicator::Green);
        DispatchNext();
        if (m_state.InFlight.isEmpty())
            EndSession();
        return;
    }
    if (m_parts.runSelection.SubList().isEmpty()) {
        m_parts.dialogs.warn(QStringLiteral("No Session"), QStringLiteral("You have no sessions to submit"));
        return;
    }
    if (submitListSize() == 0) {
        m_parts.dialogs.warn(QStringLiteral("Emtpy Database"),
                             QStringLiteral("Current Database is empty. Please select another!"));
        return;
    }
    m_state.BatchStatus = 0;
    m_reportFailed = false;
    m_report.BeginReport();
    startSession();
    Q_EMIT selectionLocked(true);
    m_progress.clearLog();
    setButtons(false, true, true, Indicator::Green);
    m_progress.addLine("Starting Submissions");
    m_progress.addLine(" ");
    if (reportsWanted())
        m_report.AddReportLine(SubmissionReport::heading(m_state.Session.name, m_state.Session[SessionField::Url]));
    m_progress.addLine("Starting Submission for " + m_state.Session[SessionField::Url]);
    if (m_parts.batch.includeBatch())
        runBatchStep();
    DispatchNext();
}

void RunController::startSession()
{
    LoadRunSession();
    Q_EMIT websiteChanged(m_state.Session[SessionField::Url]);
    m_state.BatchPages = 0;
    m_state.SiteBatchPages = 0;
    {
        const RunProgress::Changes changes(m_progress);
        m_progress.resetCounters();
        // Every session counts its engines alike: a maximum two above the count would leave
        // the bars short of full when all of the next session's engines are done.
        const qint64 unlisted = m_parts.engines.EngineRecords().size() - m_parts.engines.EngineList().size();
        m_progress.setBarMaximum(m_parts.batch.engineCount() - unlisted);
    }
    const qsizetype n = submitListSize();
    m_state.StartCount = m_state.Speed() < n ? m_state.Speed() : n;
    m_state.NextEngine = 0;
    m_state.Completed = 0;
}

void RunController::runBatchStep()
{
    const Indicator indicator = m_indicator;
    // The window still handles events while the batch step waits for a post, so the buttons stay
    // off until it returns; a click on Pause or Stop would otherwise act on a session whose
    // engines have not been started.
    setButtons(false, false, false, indicator);
    m_batchStep.RunBatchStep(m_state, reportsWanted());
    setButtons(false, true, true, indicator);
}

void RunController::SubPauseClick()
{
    if (m_startEnabled || !m_pauseEnabled)
        return;
    m_state.Paused = true;
    setButtons(true, false, false, Indicator::Yellow);
    setClock(false);
    abortInFlight("Submission Paused \"Aborted\"");
}

void RunController::SubStopClick()
{
    if (!m_stopEnabled)
        return;
    // The flags go off first because requestDone and EndSession read m_stopEnabled: when it is
    // off, aborted requests start no further engine and EndSession starts no further session. With
    // nothing in flight no requestDone will come, so the session is ended directly.
    setButtons(false, false, false, m_indicator);
    setClock(false);
    abortInFlight("Submission stopped \"Aborted\"");
    if (m_state.InFlight.isEmpty())
        EndSession();
}

void RunController::abortInFlight(const QByteArray &result)
{
    // The aborted requests end later, through requestDone, never inside this loop.
    for (TSubmission &s : m_state.InFlight) {
        // An entry with a result has already been aborted, by headerEnd or the time-out, and keeps
        // that result.
        if (!s.result.isEmpty())
            continue;
        s.result = result;
        s.client->Abort();
    }
}

void RunController::SlowerClick()
{
    stepSpeed(-1);
}

void RunController::FasterClick()
{
    stepSpeed(+1);
}

// A new speed starts nothing by itself; the next DispatchNext reads it. Going from an entry of 5
// to one of 8 would add 3 to StartCount, and going back would take 3 off.
void RunController::stepSpeed(int direction)
{
    const int next = m_state.speedIndex + direction;
    if (next < 0 || next >= TRunState::SpeedEntries)
        return;
    // The step is the distance to the neighbouring entry.
    m_state.StartCount += TRunState::SpeedList[next] - m_state.Speed();
    m_state.speedIndex = next;
    Q_EMIT speedChanged(speedText());
}

void RunController::Timer1Timer()
{
    ++m_state.Ticks;
    showWaiting();
    if (m_state.InFlight.isEmpty())
        return;
    // Requests are appended as they start, so the first is the oldest, and it is the only one
    // checked per tick. One started at tick 10 is left alone up to tick 70 and aborted at 71;
    // requestDone then removes it.
    TSubmission &oldest = m_state.InFlight.first();
    if (oldest.startTick >= m_state.Ticks - TimeoutTicks)
        return;
    if (oldest.result.isEmpty())
        oldest.result = "Request_Timeout";
    oldest.client->Abort();
}

// A target that never answers holds a run for a minute: the user sees what it waits for
// and when the wait ends.
void RunController::showWaiting()
{
    const auto unanswered = std::count_if(m_state.InFlight.cbegin(), m_state.InFlight.cend(),
                                          [](const TSubmission &s) { return s.result.isEmpty(); });
    if (unanswered == 0 || !m_clockRunning) {
        m_progress.setWaiting(QString());
        return;
    }
    // The oldest request is ended at the tick after it has waited TimeoutTicks.
    const qint64 left = std::max<qint64>(0, m_state.InFlight.first().startTick + TimeoutTicks + 1 - m_state.Ticks);
    m_progress.setWaiting(QStringLiteral("Waiting for %1 %2, time-out in %3 s")
                              .arg(unanswered)
                              .arg(unanswered == 1 ? QStringLiteral("answer") : QStringLiteral("answers"))
                              .arg(left));
}

void RunController::LoadRunSession()
{
    const TextListModel &queue = m_parts.runSelection.SubList();
    const QByteArray name = queue.isEmpty() ? QByteArray() : queue.at(0);
    m_state.Session = m_parts.sessions.ReadSession(name);
    // Set after the read, which replaces the whole record. EndSession saves the report under this
    // name.
    m_state.Session.name = name;
}

void RunController::DispatchNext()
{
    for (;;) {
        const qsizetype n = submitListSize();
        while (m_state.Speed() > n - 1 && m_state.speedIndex > 0)
            stepSpeed(-1);

        if (m_state.NextEngine < n) {
            setClock(true);
            const qsizetype i = m_state.NextEngine++;
            const QByteArray name = m_parts.engines.KeyList().at(i);
            const TEngineRecord record = m_parts.engines.FindEngineRecord(name);
            Q_EMIT engineStarted(i, name);

            const qint64 posting = m_state.postingNumber(i);
            {
                const RunProgress::Changes changes(m_progress);
                m_progress.setCounter(RunProgress::PostingTo, posting);
                m_progress.setBar(RunProgress::PostingBar, posting);
            }

            // No parent: the run owns its clients, and a parent's list of thousands of
            // children would be searched at every release.
            auto *client = new THttpCli;
            TSubmission submission;
            submission.client = client;
            submission.engine = i;
            submission.engineName = name;
            submission.startTick = m_state.Ticks;
            m_state.InFlight.append(std::move(submission));
            showWaiting();
            client->setTag(i);
            m_progress.addLine(record[EngineField::cgi_url]);
            connect(client, &THttpCli::headerEnd, this,
                    [this, client](int status, const QByteArray &reason) { headerEnd(client, status, reason); });
            connect(client, &THttpCli::requestDone, this,
                    [this, client](THttpCli::Failure failure) { requestDone(client, failure); });
            client->setProxyRule(ProxyInForce::Rule::AsChosenNow);
            m_progress.addLine(QByteArray::number(posting) % " Contacting: " % name);
            if (m_liveForms && isWebAddress(record[EngineField::Site_Url])) {
                // First the form page, as a browser loads it: its cookies stay with the
                // client for the send.
                auto formPage = std::make_shared<TSubmission::FormPage>();
                formPage->record = record;
                m_state.InFlight.last().formPage = std::move(formPage);
                client->setKeepCookies(true);
                client->setAcceptCompressed(true);
                connect(client, &THttpCli::documentData, this,
                        [this, client](const QByteArray &chunk) { formPageData(client, chunk); });
                client->setURL(record[EngineField::Site_Url]);
                client->GetASync();
            } else {
                send(client, record);
            }
        }

        const qsizetype speed = m_state.Speed();
        if (!(m_state.InFlight.size() < speed && n - 1 >= speed + m_state.NextEngine))
            return;
    }
}

void RunController::send(THttpCli *client, const TEngineRecord &record)
{
    const QByteArray query = BuildQuery(record, m_state.Session, m_parts.categories);
    client->setReference(record[EngineField::Site_Url]);
    if (record.isPost()) {
        client->setURL(record[EngineField::cgi_url]);
        client->PostASync(query);
    } else {
        client->setURL(GetRequestAddress(record[EngineField::cgi_url], query));
        client->GetASync();
    }
}

void RunController::formPageData(THttpCli *client, const QByteArray &chunk)
{
    const qsizetype index = findInFlight(client);
    if (index < 0 || !m_state.InFlight[index].readingForm())
        return;
    TSubmission::FormPage &form = *m_state.InFlight[index].formPage;
    form.page += chunk.first(std::min<qsizetype>(chunk.size(), MaxFormPageBytes - form.page.size()));
    // Enough of the page: what came holds the form, or no more would.
    if (form.page.size() >= MaxFormPageBytes && !form.cut) {
        form.cut = true;
        client->Abort();
    }
}

bool RunController::sendFromFormPage(TSubmission &s, THttpCli::Failure failure)
{
    THttpCli *client = s.client;
    const std::shared_ptr<TSubmission::FormPage> form = std::move(s.formPage);
    disconnect(client, &THttpCli::documentData, this, nullptr); // the answer to the send is not read
    const QByteArray posting = QByteArray::number(m_state.postingNumber(s.engine));
    const auto asStored = [&](const QString &why) {
        m_progress.addLine(posting % ". Sent as stored: " % why.toUtf8());
        client->setKeepCookies(false);
        send(client, form->record);
        return true;
    };
    if (failure != THttpCli::Failure::None && !form->cut)
        return asStored(QStringLiteral("the form page could not be read (%1)").arg(client->errorText()));
    const LiveTarget target = liveTargetOf(form->record, m_state.Session, m_parts.categories, form->page,
                                           client->responseHeader("Content-Type"), client->documentUrl(), &m_aliases);
    if (target.needsPerson) {
        s.needsPerson = true;
        s.result = NeedsPerson + " (" + RemoteText::shown(client->documentUrl(), RemoteText::MaxReasonPhrase) + ')';
        return false;
    }
    if (!target.request)
        return asStored(target.asStoredBecause);
    // As a browser sends it: from the page, to its origin's form, with the page's cookies.
    client->setReference(target.referer);
    QList<QByteArray> headers;
    if (target.request->post) {
        if (!target.origin.isEmpty())
            headers.append("Origin: " + target.origin);
        headers.append("Content-Type: " + target.request->contentType);
    }
    client->setExtraHeaders(headers);
    client->setURL(target.request->address);
    if (target.request->post)
        client->PostASync(target.request->body);
    else
        client->GetASync();
    return true;
}

qsizetype RunController::findInFlight(const THttpCli *client) const
{
    // A session starts its engines in list order, so the requests in flight stand in
    // order of their engine position, which each client carries as its tag.
    const QList<TSubmission> &inFlight = m_state.InFlight;
    // The binary search relies on this order, which holds because NextEngine only grows within a
    // session and removing an entry leaves the others in place. Comparing the pointers then
    // rejects a client that has no entry of its own.
    const auto it = std::lower_bound(inFlight.cbegin(), inFlight.cend(), client->tag(),
                                     [](const TSubmission &s, qint64 engine) { return s.engine < engine; });
    return it != inFlight.cend() && it->client == client ? it - inFlight.cbegin() : -1;
}

void RunController::headerEnd(THttpCli *client, int status, const QByteArray &reason)
{
    const qsizetype index = findInFlight(client);
    if (index < 0)
        return;
    TSubmission &s = m_state.InFlight[index];
    if (s.readingForm())
        return; // the form page is read whole, through its redirects
    // 307 and 308 ask for the same request at another address, which the client then
    // makes, when there is one it may ask; the answer there is judged.
    const QByteArray location = client->responseHeader("Location");
    const QByteArray scheme = schemeOf(location);
    if ((status == 307 || status == 308) && s.redirects < MaxSendRedirects && !location.isEmpty()
        && (scheme.isEmpty() || isWebScheme(scheme))) {
        ++s.redirects;
        if (!s.redirectChain.isEmpty())
            s.redirectChain += ", ";
        s.redirectChain += QByteArray::number(status) + ' ' + RemoteText::shown(location, RemoteText::MaxReasonPhrase);
        return;
    }
    // Judged on the phrase as it came; kept as it may be shown. Blanking and cutting never
    // make a phrase "OK" that was not. A 302 or 303 took the data and points to the page
    // that follows it.
    s.result = (status == 302 || status == 303 || reason.isEmpty())
                   ? Ok
                   : RemoteText::shown(reason, RemoteText::MaxReasonPhrase);
    client->Abort();
}

void RunController::requestDone(THttpCli *client, THttpCli::Failure failure)
{
    const qsizetype index = findInFlight(client);
    if (index < 0)
        return;
    // The form page read: now the send, unless a pause, a stop or the time-out came first.
    if (m_state.InFlight[index].readingForm() && m_state.InFlight[index].result.isEmpty()
        && sendFromFormPage(m_state.InFlight[index], failure))
        return;
    const TSubmission done = m_state.InFlight[index];
    // However the handling below ends, the display follows what is left in flight.
    const auto shown = qScopeGuard([this] { showWaiting(); });
    const QByteArray posting = QByteArray::number(m_state.postingNumber(done.engine));
    // An address that could not even be looked up ends at once, not after the time-out.
    if (failure == THttpCli::Failure::Lookup || failure == THttpCli::Failure::BadUrl)
        m_progress.addLine(posting % " No DNS" % done.engineName);
    if (!done.redirectChain.isEmpty())
        m_progress.addLine(posting % ". Redirected: " % done.redirectChain);
    m_progress.addLine(posting % ". Submission Finished " % " Result = " % done.result);
    if (reportsWanted())
        m_report.AddReportLine(SubmissionReport::engine(
            m_report.now(), done.engineName,
            done.redirectChain.isEmpty() ? done.result : done.result + " (redirected: " + done.redirectChain + ')'));
    {
        const RunProgress::Changes changes(m_progress);
        m_progress.setCounter(RunProgress::Submitting, done.engine + m_state.BatchPages);
        m_progress.addToCounter(done.result == Ok  ? RunProgress::Successful
                                : done.needsPerson ? RunProgress::NeedsPerson
                                                   : RunProgress::Failed,
                                1);
        m_progress.setBar(RunProgress::SubmittedBar, m_progress.bar(RunProgress::SubmittedBar) + 1);
        m_progress.setBar(RunProgress::SuccessfulBar, m_progress.counter(RunProgress::Successful));
        m_progress.setBar(RunProgress::FailedBar, m_progress.counter(RunProgress::Failed));
    }

    m_state.InFlight.removeAt(index);
    // Released once this handler has returned: at the next request's end (which releases
    // the client ended before this one), or with the run.
    client->disconnect(this);
    m_endedClient.reset(client);

    const qsizetype n = submitListSize();
    if (m_state.StartCount < n) {
        ++m_state.StartCount;
        if (m_state.Paused)
            return;
    }
    if (m_stopEnabled) {
        ++m_state.Completed;
        if (m_state.Completed < n)
            DispatchNext();
    }
    if (!m_state.InFlight.isEmpty())
        return;
    EndSession();
}

void RunController::EndSession()
{
    setClock(false);
    // Only Stop ends a session before every engine was started.
    const qsizetype notTried = std::max<qsizetype>(0, submitListSize() - m_state.NextEngine);
    m_progress.addLine(" ");
    m_progress.addLine("All Submissions Finished");
    if (notTried > 0)
        m_progress.addLine("Submission stopped: " + SubmissionReport::enginesNotTried(notTried));
    const QByteArray finished = m_state.Session.name;
    bool reportWritten = false;
    if (reportsWanted()) {
        reportWritten = showingErrors(m_parts.dialogs, [&] { m_report.SaveReport(finished, notTried); });
        m_reportFailed = m_reportFailed || !reportWritten;
        m_report.BeginReport();
    }
    TextListModel &queue = m_parts.runSelection.SubList();
    if (!queue.isEmpty())
        queue.removeAt(0);

    if (!queue.isEmpty()) {
        if (!m_stopEnabled) {
            goIdle();
            m_report.ReleaseReport();
            return;
        }
        startSession();
        if (reportsWanted())
            m_report.AddReportLine(SubmissionReport::heading(m_state.Session.name, m_state.Session[SessionField::Url]));
        m_progress.clearLog();
        m_progress.addLine(" ");
        m_progress.addLine("Starting Submission for " + m_state.Session[SessionField::Url]);
        m_progress.addLine(" ");
        if (m_parts.batch.includeBatch())
            runBatchStep();
        DispatchNext();
        return;
    }

    goIdle();
    m_state.Ticks = 0;
    m_report.ReleaseReport();
    m_parts.reports.RefreshReportList();
    // Only a report this run wrote: an older file of the name is not this run's report.
    Q_EMIT runFinished(reportWritten ? m_report.pathOf(finished) : QString());
}
