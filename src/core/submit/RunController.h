#pragma once

#include "BatchStep.h"
#include "RunProgress.h"
#include "RunState.h"
#include "core/reports/SubmissionReport.h"
#include "core/forms/FormAction.h"
#include "core/net/THttpCli.h"

#include <QObject>

#include <memory>

class BatchList;
class CategoryFile;
class Dialogs;
class EngineDatabase;
class RunSelection;
class TReportList;
class TSessionStore;

// A submission run: the queued sessions one after the other, each to every engine of the
// submit list, with the chosen number of requests in flight. Start, pause, resume, stop,
// the speed, the one-second time-out, the dispatch of requests, the judging of answers,
// the counters, the status log and the reports. The page only shows this state and calls
// these operations; the command-line tool drives the same object.
class RunController : public QObject
{
    Q_OBJECT
public:
    enum class Indicator {
        Red,
        Green,
        Yellow
    };

    struct Parts
    {
        ProgramDir dir;
        EngineDatabase &engines;
        const CategoryFile &categories;
        const TSessionStore &sessions;
        RunSelection &runSelection;
        BatchList &batch;
        TReportList &reports;
        THttpCli &batchClient;
        Dialogs &dialogs;
    };
    explicit RunController(const Parts &parts, QObject *parent = nullptr);
    ~RunController() override;

    const TRunState &state() const { return m_state; }
    RunProgress &progress() { return m_progress; }
    const SubmissionReport &report() const { return m_report; }

    bool startEnabled() const { return m_startEnabled; }
    bool pauseEnabled() const { return m_pauseEnabled; }
    bool stopEnabled() const { return m_stopEnabled; }
    Indicator indicator() const { return m_indicator; }
    bool clockRunning() const { return m_clockRunning; }
    // The speed display.
    QByteArray speedText() const { return QByteArray::number(m_state.Speed()); }
    bool isIdle() const { return m_startEnabled && !m_state.Paused; }
    // A report of the last run started could not be written.
    bool reportFailed() const { return m_reportFailed; }

    // Whether each engine's form page is read first and the request built from the form as
    // it stands there (its tokens and cookies, defaults, charset and encoding), as a
    // browser sends it; otherwise every record is sent as stored. On by default.
    bool liveForms() const { return m_liveForms; }
    void setLiveForms(bool on);
    // "LiveForms" of section "Submit" of the settings file: on unless it is "0".
    static bool liveFormsOf(const QString &settingsFile);
    // The hosts whose forms post to another host, as the analysers substitute them.
    void setHostAliases(const FormAnalyser::HostAliasTable &aliases) { m_aliases = aliases; }
    // A form page is read up to this size; a form stands near the top of its page.
    static constexpr qint64 MaxFormPageBytes = 2 * 1024 * 1024;
    // Redirects an answer to a send may make the run repeat it (307 and 308).
    static constexpr int MaxSendRedirects = 5;

    void SubStartClick();
    void SubPauseClick();
    void SubStopClick();
    void SlowerClick();
    void FasterClick();
    // One tick of the time-out clock.
    void Timer1Timer();

    // Loads the first queued session into the run.
    void LoadRunSession();
    // Starts the request for the next engine, and more while the speed allows.
    void DispatchNext();

Q_SIGNALS:
    void liveFormsChanged(bool on);
    void buttonsChanged();
    void speedChanged(const QByteArray &speed);
    // The URL of the session being submitted, for the "Website" panel.
    void websiteChanged(const QByteArray &url);
    // The request for the engine at `index` of the "Engine List" is being sent: the window
    // shows that engine.
    void engineStarted(qsizetype index, const QByteArray &name);
    // The database choices and the batch check box are locked while a run goes.
    void selectionLocked(bool locked);
    // A run ended with its queue emptied; the report list was re-read and this report,
    // when this run wrote it, should be shown (empty when it wrote none).
    void runFinished(const QString &reportPath);

private:
    void headerEnd(THttpCli *client, int status, const QByteArray &reason);
    void requestDone(THttpCli *client, THttpCli::Failure failure);
    void EndSession();
    void showWaiting();

    void startSession();
    void runBatchStep();
    void goIdle();
    void setButtons(bool start, bool pause, bool stop, Indicator indicator);
    void setClock(bool on);
    void abortInFlight(const QByteArray &result);
    void stepSpeed(int direction);
    bool reportsWanted() const;
    qsizetype submitListSize() const;
    qsizetype findInFlight(const THttpCli *client) const;
    void send(THttpCli *client, const TEngineRecord &record);
    void formPageData(THttpCli *client, const QByteArray &chunk);
    // The form page of an engine has been read: the request goes out, built from the live
    // form or as stored; false when there is nothing to send (the form needs a person).
    bool sendFromFormPage(TSubmission &submission, THttpCli::Failure failure);

    Parts m_parts;
    TRunState m_state;
    RunProgress m_progress;
    SubmissionReport m_report;
    BatchStep m_batchStep;
    bool m_startEnabled = true;
    bool m_pauseEnabled = false;
    bool m_stopEnabled = false;
    Indicator m_indicator = Indicator::Red;
    bool m_clockRunning = false;
    bool m_reportFailed = false;
    bool m_liveForms = true;
    FormAnalyser::HostAliasTable m_aliases;
    // The client whose request ended last, not yet released: a client's request-done
    // handler must have returned before the client goes.
    std::unique_ptr<THttpCli> m_endedClient;
};
