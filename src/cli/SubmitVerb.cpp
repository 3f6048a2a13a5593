// orvane-cli submit: a submission run of saved sessions, its status log on standard output.

#include "CliDialogs.h"
#include "CliOutput.h"
#include "CliWorkspace.h"
#include "Verb.h"
#include "core/data/SecondClock.h"
#include "core/workspace/Workspace.h"
#include "core/workspace/WriterLock.h"

#include <QEventLoop>

#include <algorithm>

namespace {

int submit(const QStringList &args)
{
    VerbLine line(SubmitVerb);
    line.addValue(QStringLiteral("database"), QStringLiteral("FILE"),
                  QStringLiteral("the database to submit to, loaded as its database choice would load it"));
    line.addValue(QStringLiteral("speed"), QStringLiteral("N"),
                  QStringLiteral("requests in flight: one of 1, 5, 10, 25, 50, ..., 300 (25)"));
    line.addFlag(QStringLiteral("no-reports"), QStringLiteral("write no reports"));
    line.addFlag(QStringLiteral("no-batch"), QStringLiteral("leave out the batch step"));
    line.addFlag(QStringLiteral("as-stored"),
                 QStringLiteral("send every record as stored, without reading its form page first (the settings' "
                                "[Submit] LiveForms=0 does the same)"));
    if (const std::optional<int> exit = line.read(args))
        return *exit;
    int speed = 25;
    if (line.isSet(QStringLiteral("speed"))) {
        bool ok = false;
        speed = line.value(QStringLiteral("speed")).toInt(&ok);
        if (!ok
            || std::find(std::begin(TRunState::SpeedList), std::end(TRunState::SpeedList), speed)
                   == std::end(TRunState::SpeedList))
            return line.usageError(QStringLiteral("--speed must be one of 1, 5, 10, 25, 50, ..., 300"));
    }

    WriterLock writerLock(ProgramDir::current());
    if (!takeWriterLock(writerLock))
        return 1;
    CliDialogs dialogs;
    Workspace ws(ProgramDir::current(), dialogs);
    loadDatabase(ws, dialogs, line.value(QStringLiteral("database")));
    ws.SesList2.assign(ws.sessions.LoadList());
    for (const QString &session : line.positional()) {
        const QByteArray name = session.toLocal8Bit();
        if (ws.SesList2.entries().indexOf(name) < 0)
            return failure(QStringLiteral("no session named '%1'").arg(session));
        ws.runSelection.SubList().add(name);
    }
    ws.runSelection.setGenerateReports(!line.isSet(QStringLiteral("no-reports")));
    if (line.isSet(QStringLiteral("no-batch"))) {
        ws.batch.setIncludeBatch(false);
        ws.batch.recount(dialogs);
    }
    RunController &run = ws.run;
    if (line.isSet(QStringLiteral("as-stored")))
        run.setLiveForms(false); // over the setting, which the start-up steps read
    while (run.state().Speed() < speed)
        run.FasterClick();
    while (run.state().Speed() > speed)
        run.SlowerClick();

    // Every line of the status log goes to standard output; a progress line for people to
    // standard error, a few times a second.
    QObject::connect(&run.progress(), &RunProgress::lineAdded, [](const QByteArray &logLine) { printLine(logLine); });
    ProgressLine progressLine;
    const auto showProgress = [&](bool last) {
        const RunProgress &p = run.progress();
        // What the run waits for, padded so that a shorter line covers a longer one.
        const qint64 needsPerson = p.counter(RunProgress::NeedsPerson);
        progressLine.show(
            QString::asprintf(
                "Posting to: %lld  Successful: %lld  Failed: %lld%s  %-42s",
                qlonglong(p.counter(RunProgress::PostingTo)), qlonglong(p.counter(RunProgress::Successful)),
                qlonglong(p.counter(RunProgress::Failed)),
                needsPerson > 0 ? QStringLiteral("  Needs a person: %1").arg(needsPerson).toUtf8().constData() : "",
                p.waiting().toUtf8().constData())
                .toUtf8(),
            last);
    };
    QObject::connect(&run.progress(), &RunProgress::countersChanged, [&] { showProgress(false); });
    QObject::connect(&run.progress(), &RunProgress::waitingChanged, [&] { showProgress(false); });

    SecondClock clock;
    clock.drive(&run, &RunController::buttonsChanged, &run, &RunController::Timer1Timer,
                [&run] { return run.clockRunning(); });
    QEventLoop loop;
    QObject::connect(&run, &RunController::buttonsChanged, &loop, [&] {
        if (run.isIdle())
            loop.quit();
    });

    run.SubStartClick();
    if (run.isIdle())
        return 1; // the run could not start; the message is out already
    loop.exec();
    showProgress(true);
    // The run has said "Cannot create file ..." already.
    return run.reportFailed() ? 4 : 0;
}

} // namespace

const Verb SubmitVerb{"submit",
                      "submit [--database FILE] [--speed N] [--no-reports] [--no-batch] [--as-stored] SESSION...",
                      "submit the named sessions, in order, to every engine of the\n"
                      "database (the start-up database, or FILE loaded as its database\n"
                      "choice would load it), N engines in flight (one of 1, 5, 10, 25,\n"
                      "..., 300; 25 by default), each form page read first and the form\n"
                      "sent from it as a browser sends it, or every record as stored\n"
                      "with --as-stored; print every status log line; write\n"
                      "the reports unless --no-reports; run the batch step when the\n"
                      "database includes it, unless --no-batch. Exits 1 when the run\n"
                      "cannot start, 4 when a report could not be written",
                      submit};
