// How fast the spider walks a site: `orvane-cli spider` over a local site of 2,000 linked
// pages of about 10 KB (bench_http_server --site), saving every page as a session, and
// in the same run `wget --recursive --level=inf --no-parent`, which also fetches one page
// at a time and writes each to disk. Each side runs three times, alternating; the best
// time of each is compared, since the machine's noise only ever adds time.
//
//   bench_spider_walk [PAGES]
//
// Prints pages per second of both, their ratio, the time to save a page near the start
// and near the end of the walk (pages 11 to 30 against the last 20), and the peak memory
// of orvane-cli.

#include "AgainstWget.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr int Rounds = 3;
const QByteArray PageSaved = "Adding Url To Session List...";

struct Walk
{
    double seconds = 0;
    int pages = 0;
    QList<qint64> savedAt; // nanoseconds since the start, one per page
};

// Runs orvane-cli spider in a fresh program directory, timing each saved page as its
// status line arrives.
Walk runOrvane(const QString &cli, const QByteArray &start)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data/session"));
    QFile contact(dir.filePath(QStringLiteral("contact.txt")));
    if (contact.open(QIODevice::WriteOnly))
        contact.write("email=me@my-site.example\r\nname=Jo\r\nlast=Smith\r\ncompany=Shop\r\naddress1=1 Road\r\n"
                      "city=Town\r\nstate=ST\r\nphone=1\r\nfax=2\r\nzip=3\r\ncountry=Land\r\n");
    contact.close();

    Walk walk;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    QByteArray pending;
    QElapsedTimer clock;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        pending += process.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            if (pending.startsWith(PageSaved))
                walk.savedAt << clock.nsecsElapsed();
            pending.remove(0, end + 1);
        }
    });
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    clock.start();
    process.start(cli, {QStringLiteral("spider"), QString::fromLatin1(start), QStringLiteral("--category"),
                        QStringLiteral("Business"), QStringLiteral("--contact"), QStringLiteral("contact.txt")});
    loop.exec();
    walk.seconds = double(clock.nsecsElapsed()) / 1e9;
    walk.pages = int(walk.savedAt.size());
    if (process.exitCode() != 0)
        std::fprintf(stderr, "orvane-cli spider failed: %s\n", process.readAllStandardError().constData());
    return walk;
}

Walk runWget(const QByteArray &start)
{
    QTemporaryDir dir;
    Walk walk;
    walk.seconds = timedWget({QStringLiteral("--recursive"), QStringLiteral("--level=inf"),
                              QStringLiteral("--no-parent"), QString::fromLatin1(start)},
                             dir.path());
    QDir site(dir.filePath(QString::fromLatin1(start.mid(7, start.indexOf('/', 7) - 7)) + QStringLiteral("/site")));
    walk.pages = int(site.entryList(QDir::Files).size());
    return walk;
}

// Mean time between saves over the pages [first, last) (0-based), in milliseconds.
double meanInterval(const Walk &walk, int first, int last)
{
    if (first < 1 || last > walk.savedAt.size() || last <= first)
        return 0;
    return double(walk.savedAt[last - 1] - walk.savedAt[first - 1]) / 1e6 / (last - first);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 2000;
    const QString dir = QCoreApplication::applicationDirPath();

    QProcess server;
    const std::optional<QByteArray> port =
        startBenchServer(server, dir, {QStringLiteral("--site"), QString::number(pages)});
    if (!port)
        return 1;
    const QByteArray start = "http://127.0.0.1:" + *port + "/site/p0.htm";

    Walk bestOrvane, bestWget;
    bestOrvane.seconds = bestWget.seconds = std::numeric_limits<double>::max();
    long orvanePeak = 0;
    for (int round = 0; round < Rounds; ++round) {
        const Walk orvane = runOrvane(QStringLiteral(ORVANE_CLI), start);
        // Only orvane-cli has ended so far in the first round: the peak is its own.
        if (round == 0)
            orvanePeak = childPeakKiB();
        const Walk wget = runWget(start);
        std::printf("round %d: orvane-cli %d pages in %.2f s, wget %d pages in %.2f s\n", round + 1, orvane.pages,
                    orvane.seconds, wget.pages, wget.seconds);
        if (orvane.seconds < bestOrvane.seconds)
            bestOrvane = orvane;
        if (wget.seconds < bestWget.seconds)
            bestWget = wget;
    }
    server.kill();
    server.waitForFinished();

    const double early = meanInterval(bestOrvane, 11, 30);
    const double late = meanInterval(bestOrvane, bestOrvane.pages - 19, bestOrvane.pages);
    printPagesPerSecond(bestOrvane.pages, bestOrvane.seconds, bestWget.pages, bestWget.seconds);
    std::printf("time per page, pages 11-30: %.2f ms; last 20 pages: %.2f ms; ratio %.2f\n", early, late,
                early > 0 ? late / early : 0);
    std::printf("orvane-cli peak memory: %.1f MB\n", double(orvanePeak) / 1024);
    return 0;
}
