// The main window at scale, offscreen against local servers: a custom database of 100,000
// engines (opened, every engine selected, 50,000 moved to the ignore list and back, one
// deleted), a run of 20,000 engines at speed 300 (with the reading of the report it ends
// with), a walk of 10,000 pages on the spider tab, and the run's report in the viewer: its
// page brought to the front, then the report read into the viewer again (last: the viewer
// lays out a long report in steps after it is shown, which is no part of the walk). For
// each case it prints the wall time, the longest the event loop did not answer (a 10 ms
// probe timer's worst lateness) and the peak memory; the run and the walk also against
// orvane-cli doing the same, once before the window and once after it, each in a program
// directory of its own: one walk of orvane-cli differs from the next by up to 15% on a
// small machine, and the first of a series tends to be the slowest, so the window is held
// against the mean of the two.
//
//   bench_window_scale [--case database|run|walk|report]... [--database N] [--engines N]
//                      [--pages N]
//
// (--database: the custom database's engines, 100,000; --engines: the run's, 20,000;
// --pages: the walk's, 10,000.) The names of the cases give the default sizes.

#include "AgainstWget.h"
#include "BenchTargets.h"
#include "ProcessUsage.h"
#include "core/data/EngineRecord.h"
#include "core/data/FileIO.h"
#include "core/data/ProgramDir.h"
#include "core/data/ScrambledList.h"
#include "core/data/SessionStore.h"
#include "core/workspace/Workspace.h"
#include "ui/mainwindow/TTamblin.h"
#include "ui/reports/ResultsPage.h"
#include "ui/widgets/FrameBatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QQueue>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Speed = 300;

// Answers every question Yes and every file dialog from its queue; what it shows goes to
// standard error, as the benchmark's set-up may well ask ("Missing Field").
class BenchDialogs : public Dialogs
{
public:
    QQueue<QString> files;
    void warn(const QString &title, const QString &text) override { say(title, text); }
    bool question(const QString &title, const QString &text) override
    {
        say(title, text);
        return true;
    }
    void information(const QString &title, const QString &text) override { say(title, text); }
    void error(const QString &text) override { say(QStringLiteral("Error"), text); }
    QString openFile(const FileDialogRequest &) override { return files.isEmpty() ? QString() : files.dequeue(); }
    QString saveFile(const FileDialogRequest &) override { return {}; }

private:
    static void say(const QString &title, const QString &text)
    {
        std::fprintf(stderr, "  [%s] %s\n", qPrintable(title), qPrintable(text.left(120)));
    }
};

// How late a 10 ms timer fires at worst: the longest the event loop kept it waiting.
class Probe : public QObject
{
public:
    Probe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_worst = std::max(m_worst, now - m_last - 10'000'000);
            m_last = now;
        });
    }
    void start()
    {
        m_worst = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // The worst lateness in milliseconds, the time since the last firing included.
    double stop()
    {
        m_worst = std::max(m_worst, m_clock.nsecsElapsed() - m_last - 10'000'000);
        m_timer.stop();
        return double(m_worst) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

// The peak resident size is counted anew from here (Linux: "5" to clear_refs).
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Runs the event loop until `done`, or for `seconds` at most; false when it timed out. It
// sleeps between events, as the program's own loop does: a loop that polls for them would
// take the processor from the work it measures. (A timer wakes it now and then, so `done`
// is looked at even when no event comes.)
template<typename Done> bool waitFor(Done done, int seconds)
{
    QTimer wake;
    wake.start(10);
    const QDeadlineTimer deadline(seconds * 1000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The run's program directory, with a custom database of `customEngines` beside it and
// settings for a run as stored and a walk without a page limit.
void prepare(const QString &root, quint16 port, int runEngines, int customEngines)
{
    writeBenchProgramDir(root, port, runEngines);
    QDir(root).mkpath(QStringLiteral("data/custom"));
    QList<QByteArray> lines;
    for (int i = 0; i < customEngines; ++i)
        lines << BuildEngineRecordLine(benchEngine(port, i));
    WriteScrambledList(lines, root + QStringLiteral("/data/custom/big.cvk"));
    WriteScrambledList(lines.first(std::min<qsizetype>(10, lines.size())), root + QStringLiteral("/data/engines.vrk"));
    writeWholeFile(root + QStringLiteral("/rkd.ini"), "[Submit]\r\nLiveForms=0\r\n[Spider]\r\nMaxPages=0\r\n");
    writeWholeFile(root + QStringLiteral("/contact.txt"), "email=me@my-site.example\r\n");
}

template<typename T> T *named(QWidget *in, const char *name)
{
    T *child = in->findChild<T *>(QLatin1String(name));
    if (!child) {
        std::fprintf(stderr, "no control %s\n", name);
        std::exit(1);
    }
    return child;
}

struct Figures
{
    double seconds = 0;
    double worstMs = 0;
    long peakKiB = 0;
};

// Runs one case with the probe and the peak memory read around it.
template<typename Work> Figures measured(const QString &name, Work work)
{
    Probe probe;
    resetPeak();
    const long startKiB = statusKiB("VmRSS:");
    QElapsedTimer clock;
    const double cpuBefore = cpuSeconds();
    probe.start();
    clock.start();
    work();
    // What the work left to the views (laying out, drawing) counts too: the wall time is
    // that of the work and the window thread's processor time in the frames after it,
    // which the probe watches for waits (the frames' idle time is no one's, and a report
    // read on a thread of its own holds up nothing).
    const double workSeconds = double(clock.nsecsElapsed()) / 1e9;
    const double cpuAfterWork = cpuSeconds(RUSAGE_THREAD);
    const QDeadlineTimer frames(3 * FrameBatch::FrameMs);
    waitFor([&] { return frames.hasExpired(); }, 60);
    Figures f{workSeconds + (cpuSeconds(RUSAGE_THREAD) - cpuAfterWork), probe.stop(), statusKiB("VmHWM:")};
    std::printf("%-40s %7.2f s (CPU %6.2f s)  longest wait %7.1f ms  peak %6.1f MB (+%.1f)\n", qPrintable(name),
                f.seconds, cpuSeconds() - cpuBefore, f.worstMs, double(f.peakKiB) / 1024,
                double(f.peakKiB - startKiB) / 1024);
    std::fflush(stdout);
    return f;
}

double timedCli(const QString &root, const QStringList &args)
{
    QProcess cli;
    cli.setWorkingDirectory(root);
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cli.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    clock.start();
    cli.start(QStringLiteral(ORVANE_CLI), args);
    if (!cli.waitForFinished(600000))
        std::fprintf(stderr, "orvane-cli did not end\n");
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    std::printf("  orvane-cli: %.2f s (CPU %.2f s)\n", seconds, cpuSeconds(RUSAGE_CHILDREN) - cpuBefore);
    return seconds;
}

// Runs orvane-cli with `args` in a program directory of its own prepared for it (as
// `prepare` with `runEngines`), then the window's case, then orvane-cli once more in a
// fresh directory; prints the window's time over the mean of the two. The directories are
// removed only after the last, so that no one's timing carries the removal of another's
// thousands of files.
template<typename Window>
void againstCli(const char *verb, quint16 port, int runEngines, const QStringList &args, Window window)
{
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    const auto cliOnce = [&] {
        const QString dir = dirs.emplace_back(std::make_unique<QTemporaryDir>())->path();
        prepare(dir, port, runEngines, 10);
        QStringList withDir = args;
        withDir.replaceInStrings(QStringLiteral("%root"), dir);
        return timedCli(dir, withDir);
    };
    const double before = cliOnce();
    const double seconds = window().seconds;
    const double after = cliOnce();
    const double cli = (before + after) / 2;
    std::printf("  orvane-cli %s: %.2f s (mean of %.2f and %.2f); window over cli: %.2f\n", verb, cli, before, after,
                seconds / cli);
}

void selectRows(QListView *view, int first, int last)
{
    const QAbstractItemModel *model = view->model();
    view->selectionModel()->select(QItemSelection(model->index(first, 0), model->index(last, 0)),
                                   QItemSelectionModel::ClearAndSelect);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList cases = {QStringLiteral("database"), QStringLiteral("run"), QStringLiteral("walk"),
                         QStringLiteral("report")};
    int runEngines = 20000;
    int customEngines = 100000;
    int pages = 10000;
    QStringList chosen;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--case"))
            chosen << args[i + 1];
        else if (args[i] == QLatin1String("--engines"))
            runEngines = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--database"))
            customEngines = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--pages"))
            pages = args[i + 1].toInt();
    }
    if (!chosen.isEmpty())
        cases = chosen;

    const QString benchDir = QCoreApplication::applicationDirPath();
    QProcess engineServer;
    QProcess siteServer;
    const std::optional<QByteArray> enginePort = startBenchServer(engineServer, benchDir, {});
    const std::optional<QByteArray> sitePort =
        startBenchServer(siteServer, benchDir, {QStringLiteral("--site"), QString::number(pages)});
    if (!enginePort || !sitePort)
        return 1;
    QTemporaryDir root;
    prepare(root.path(), enginePort->toUShort(), runEngines, customEngines);
    const QByteArray siteStart = "http://127.0.0.1:" + *sitePort + "/site/p0.htm";

    BenchDialogs dialogs;
    resetPeak();
    TTamblin window{ProgramDir(root.path()), dialogs};
    window.resize(1200, 800);
    window.show();
    Workspace &ws = window.workspace();
    waitFor([] { return false; }, 1);
    std::printf("window open, peak %.1f MB\n\n", double(statusKiB("VmHWM:")) / 1024);

    if (cases.contains(QLatin1String("database"))) {
        window.notebook()->setCurrentIndex(TTamblin::Session);
        named<QTabWidget>(&window, "SelectionTabs")->setCurrentIndex(1); // the engine lists in sight
        auto *submitList = named<QListView>(&window, "EngineList");
        auto *ignoreList = named<QListView>(&window, "ExcludeList");
        measured(QStringLiteral("database: open %L1 engines").arg(customEngines), [&] {
            dialogs.files.enqueue(root.path() + QStringLiteral("/data/custom/big.cvk"));
            named<QAbstractButton>(&window, "CustomDatabase")->click();
            waitFor([&] { return submitList->model()->rowCount() == customEngines; }, 600);
        });
        measured(QStringLiteral("database: select all"), [&] {
            submitList->selectAll();
            QCoreApplication::processEvents();
        });
        measured(QStringLiteral("database: %L1 to the ignore list").arg(customEngines / 2), [&] {
            selectRows(submitList, 0, customEngines / 2 - 1);
            named<QAbstractButton>(&window, "SpeedButton1")->click();
            waitFor([&] { return ignoreList->model()->rowCount() == customEngines / 2; }, 600);
        });
        measured(QStringLiteral("database: and back"), [&] {
            ignoreList->selectAll();
            named<QAbstractButton>(&window, "SpeedButton2")->click();
            waitFor([&] { return ignoreList->model()->rowCount() == 0; }, 600);
        });
        measured(QStringLiteral("database: delete one engine"), [&] {
            window.notebook()->setCurrentIndex(TTamblin::EngineDatabase);
            auto *keys = named<QListView>(&window, "KeyList");
            keys->setCurrentIndex(keys->model()->index(1, 0));
            named<QAbstractButton>(&window, "BaseDelete")->click();
            waitFor([&] { return keys->model()->rowCount() == customEngines - 1; }, 600);
        });
    }

    if (cases.contains(QLatin1String("run")) || cases.contains(QLatin1String("report"))) {
        window.notebook()->setCurrentIndex(TTamblin::Session);
        named<QAbstractButton>(&window, "Classifieds")->click();
        waitFor([&] { return ws.engines.EngineList().rowCount() == runEngines; }, 600);
        ws.runSelection.SubList().add("Bench");
        while (ws.run.state().Speed() < Speed)
            ws.run.FasterClick();
        window.notebook()->setCurrentIndex(TTamblin::Submit);
        auto *results = window.findChild<ResultsPage *>();
        bool finished = false;
        QObject::connect(&ws.run, &RunController::runFinished, [&] { finished = true; });
        againstCli("submit", enginePort->toUShort(), runEngines,
                   {QStringLiteral("submit"), QStringLiteral("--speed"), QString::number(Speed),
                    QStringLiteral("--as-stored"), QStringLiteral("--database"), QStringLiteral("%root/data/data.vrk"),
                    QStringLiteral("Bench")},
                   [&] {
                       return measured(QStringLiteral("run: %L1 engines at speed %2").arg(runEngines).arg(Speed), [&] {
                           named<QAbstractButton>(&window, "SubStart")->click();
                           // The report it ends with is read for the viewer as part of it.
                           waitFor([&] { return finished && !results->isLoadingReport(); }, 600);
                       });
                   });
    }

    if (cases.contains(QLatin1String("walk"))) {
        window.notebook()->setCurrentIndex(TTamblin::SiteInfo);
        named<QTabWidget>(&window, "PageControl1")->setCurrentIndex(2);
        ws.sessionEditor.setField(SessionField::Email, "me@my-site.example");
        ws.sessionEditor.setField(SessionField::Catagory, "Business");
        named<QLineEdit>(&window, "SiteUrl")->setText(QString::fromLatin1(siteStart));
        againstCli("spider", enginePort->toUShort(), 10,
                   {QStringLiteral("spider"), QString::fromLatin1(siteStart), QStringLiteral("--contact"),
                    QStringLiteral("contact.txt"), QStringLiteral("--category"), QStringLiteral("Business"),
                    QStringLiteral("--max-pages"), QStringLiteral("0")},
                   [&] {
                       const Figures walk =
                           measured(QStringLiteral("walk: %L1 pages on the spider tab").arg(pages), [&] {
                               named<QAbstractButton>(&window, "MapButton")->click();
                               waitFor([&] { return !ws.spider.isRunning(); }, 600);
                           });
                       std::printf("  pages walked: %lld\n", qlonglong(ws.spider.pagesWalked()));
                       return walk;
                   });
    }
    if (cases.contains(QLatin1String("report"))) {
        // The run put its report into the viewer, read while the page was out of sight.
        auto *results = window.findChild<ResultsPage *>();
        measured(QStringLiteral("report: its page brought to the front"), [&] {
            window.notebook()->setCurrentIndex(TTamblin::Results);
            QCoreApplication::processEvents();
        });
        measured(QStringLiteral("report: read again into the viewer"), [&] {
            results->ShowReport(root.path() + QStringLiteral("/reports/Bench.htm"));
            waitFor([&] { return !results->isLoadingReport(); }, 600);
        });
    }

    engineServer.kill();
    siteServer.kill();
    engineServer.waitForFinished();
    siteServer.waitForFinished();
    return 0;
}
