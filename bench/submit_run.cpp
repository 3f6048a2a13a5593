// One submission run of one session against 2,000 engines served by a local HTTP server
// that answers "302 Found" at once, 300 engines in flight, with the status log, the
// counters and the report kept as in the program, twice: with the records sent as stored,
// against curl sending the same 2,000 POST requests with --parallel --parallel-max 300;
// and with each form page read first (a GET of the engine's 3 KB page, then the POST built
// from its form), against curl making the same GET and POST per engine. Each side runs
// five times, alternating, after one round of Orvane's that reads its memory; the best
// time of each is compared, since the machine's noise only ever adds time.
//
//   bench_submit_run [ENGINES]
//
// Prints, for each kind of run, the wall time, requests per second, peak memory and peak
// memory per engine in flight of Orvane's run, curl's wall time and the ratio of the two.

#include "BenchTargets.h"
#include "ProcessUsage.h"
#include "SilentDialogs.h"
#include "core/workspace/Startup.h"
#include "core/workspace/Workspace.h"
#include "core/data/FileIO.h"
#include "core/submit/QueryBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Speed = 300;
constexpr int Rounds = 5;

long residentKiB()
{
    return statusKiB("VmRSS:");
}

struct OrvaneRun
{
    double seconds = 0;
    double cpuSeconds = 0; // user and system time of this process during the run
    long peakKiB = 0;
    long baseKiB = 0;
    qint64 successful = 0;
    qsizetype logLines = 0;
    qint64 reportBytes = 0;
};

// Reads the memory now and then while the run goes when `sampleMemory`; the reading
// costs time of its own, so only a round whose time does not count does it.
OrvaneRun runOrvane(const QString &root, bool sampleMemory, bool live)
{
    SilentDialogs dialogs;
    Workspace ws{ProgramDir(root), dialogs};
    NoStartupView noWindow;
    Startup(ws, noWindow).run();
    ws.batch.setIncludeBatch(false);
    ws.batch.BatchClick();
    ws.runSelection.SubList().add("Bench");
    ws.run.setLiveForms(live);
    while (ws.run.state().Speed() < Speed)
        ws.run.FasterClick();

    OrvaneRun result;
    qsizetype lines = 0;
    qint64 ended = 0;
    QObject::connect(&ws.run.progress(), &RunProgress::lineAdded, [&] { ++lines; });
    QObject::connect(&ws.run.progress(), &RunProgress::countersChanged, [&] {
        const RunProgress &p = ws.run.progress();
        const qint64 now = p.counter(RunProgress::Successful) + p.counter(RunProgress::Failed);
        if (sampleMemory && now != ended && now % 20 == 0)
            result.peakKiB = std::max(result.peakKiB, residentKiB());
        ended = now;
    });
    QEventLoop loop;
    QObject::connect(&ws.run, &RunController::runFinished, &loop, &QEventLoop::quit);

    result.baseKiB = residentKiB();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    ws.run.SubStartClick();
    result.peakKiB = std::max(result.peakKiB, residentKiB());
    loop.exec();
    result.seconds = double(timer.nsecsElapsed()) / 1e9;
    result.cpuSeconds = cpuSeconds() - cpuBefore;
    result.successful = ws.run.progress().counter(RunProgress::Successful);
    result.logLines = lines;
    result.reportBytes = QFileInfo(root + QStringLiteral("/reports/Bench.htm")).size();
    return result;
}

struct CurlRun
{
    double seconds = -1;
    double cpuSeconds = 0;
};

// With `live`, a GET of every engine's form page as well as its POST.
CurlRun runCurl(const QString &root, quint16 port, int engines, bool live)
{
    const TSessionRecord session = benchSession();
    CategoryFile categories;
    categories.open(root + QStringLiteral("/data/catagory.vrx"));
    const QByteArray perTransfer = "http1.0\nsilent\n"
                                   "user-agent = \"Mozilla/3.0 (compatible)\"\n"
                                   "header = \"Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\"\n";
    QByteArray config = "parallel\nparallel-max = " + QByteArray::number(Speed) + '\n';
    if (live) {
        config += perTransfer;
        for (int i = 0; i < engines; ++i)
            config += "url = \"" + benchEngine(port, i)[EngineField::Site_Url] + "\"\noutput = \"/dev/null\"\n";
        config += "next\n";
    }
    config += perTransfer + "data = \"" + BuildQuery(benchEngine(port, 0), session, categories) + "\"\n";
    for (int i = 0; i < engines; ++i)
        config += "url = \"" + actionUrl(port, i) + "\"\noutput = \"/dev/null\"\n";
    const QString configPath = root + QStringLiteral("/curl.config");
    writeWholeFile(configPath, config);

    QProcess curl;
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"), {QStringLiteral("-K"), configPath});
    if (!curl.waitForFinished(120000) || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
        return {};
    }
    return {double(timer.nsecsElapsed()) / 1e9, cpuSeconds(RUSAGE_CHILDREN) - cpuBefore};
}

// Runs and reports one kind of run against curl; false when a run failed.
bool compare(const QString &root, quint16 port, int engines, bool live)
{
    // Memory is read in a round of its own, before anything of a run is left to reuse;
    // the timed rounds follow.
    const OrvaneRun first = runOrvane(root, true, live);
    OrvaneRun best;
    double bestCurl = 1e9;
    const char *kind = live ? "form pages read first" : "records as stored";
    for (int round = 0; round < Rounds; ++round) {
        const OrvaneRun run = runOrvane(root, false, live);
        if (run.successful != engines || first.successful != engines) {
            std::fprintf(stderr, "%s: only %lld of %d engines succeeded\n", kind, qlonglong(run.successful), engines);
            return false;
        }
        if (round == 0 || run.seconds < best.seconds)
            best = run;
        const CurlRun curl = runCurl(root, port, engines, live);
        if (curl.seconds < 0)
            return false;
        bestCurl = std::min(bestCurl, curl.seconds);
        std::printf("%s, round %d: orvane %.3f s (%.3f s of CPU), curl %.3f s (%.3f s of CPU)\n", kind, round + 1,
                    run.seconds, run.cpuSeconds, curl.seconds, curl.cpuSeconds);
    }
    const int requests = live ? 2 * engines : engines;
    const double perEngineKiB = double(first.peakKiB - first.baseKiB) / Speed;
    std::printf("\n%s: %d engines, speed %d, one session, every answer \"302 Found\"\n", kind, engines, Speed);
    std::printf("orvane run:    %.3f s  (%.0f requests/s), status log %lld lines, report %lld bytes\n", best.seconds,
                requests / best.seconds, qlonglong(best.logLines), qlonglong(best.reportBytes));
    std::printf("peak memory:   %ld KiB resident (%ld KiB before the run), %.1f KiB per engine in flight\n",
                first.peakKiB, first.baseKiB, perEngineKiB);
    std::printf("curl --parallel --parallel-max %d%s: %.3f s  (%.0f requests/s)\n", Speed,
                live ? ", a GET and a POST per engine" : "", bestCurl, requests / bestCurl);
    std::printf("ratio orvane / curl: %.2f\n\n", best.seconds / bestCurl);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int engines = argc > 1 ? std::atoi(argv[1]) : 2000;

    QProcess server;
    server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_http_server"), QStringList());
    if (!server.waitForReadyRead(5000)) {
        std::fprintf(stderr, "bench_http_server did not start\n");
        return 1;
    }
    const quint16 port = quint16(server.readLine().trimmed().toUInt());

    QTemporaryDir dir;
    writeBenchProgramDir(dir.path(), port, engines);
    // A program directory is not written the moment before a run: a data file changed
    // in the last two seconds is read again at every lookup, as its change time may not
    // show a second change yet.
    QThread::msleep(2100);

    for (const bool live : {false, true}) {
        if (!compare(dir.path(), port, engines, live))
            return 1;
    }
    server.kill();
    server.waitForFinished();
    return 0;
}
