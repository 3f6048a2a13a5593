// How fast the spider walks a site: `orvane-cli spider` over local sites served by
// bench_http_server --site, saving every page as a session, and in the same run
// `wget --recursive --level=inf --no-parent`, which fetches one page at a time and writes
// each to disk. Three walks:
//   1. 2,000 pages of about 10 KB, answered at once: goal, wall time at most wget's;
//   2. 300 pages, each answered 20 ms after its request: goal, at most 0.34 x wget's;
//   3. 10,000 pages, answered at once: goal, the time per page of the last 1,000 pages
//      within 1.3 x that of the first 1,000; the peak memory is reported.
// Each side runs a few times, alternating; the best time of each is compared, since the
// machine's noise only ever adds time.
//
//   bench_spider_walk [--walk 1|2|3] [--pages-in-flight N] [--cli PATH]
//
// --cli races another orvane-cli (one built from an older commit, say); without
// --pages-in-flight the walk fetches as many pages at once as orvane-cli does by default.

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

const QByteArray PageSaved = "Adding Url To Session List...";

struct Walk
{
    double seconds = 0;
    int pages = 0;
    QList<qint64> savedAt; // nanoseconds since the start, one per page
};

// Runs orvane-cli spider in a fresh program directory. With `timePages`, each saved page
// is timed as its status line arrives; without, the status lines go to /dev/null, as
// wget -q prints nothing, and the pages are counted in the session folder.
Walk runOrvane(const QString &cli, const QByteArray &start, const QStringList &options, bool timePages)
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
    if (!timePages)
        process.setStandardOutputFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    clock.start();
    process.start(cli,
                  QStringList{QStringLiteral("spider"), QString::fromLatin1(start), QStringLiteral("--category"),
                              QStringLiteral("Business"), QStringLiteral("--contact"), QStringLiteral("contact.txt")}
                      + options);
    loop.exec();
    walk.seconds = double(clock.nsecsElapsed()) / 1e9;
    // The session files, less the list file.
    walk.pages = timePages ? int(walk.savedAt.size())
                           : int(QDir(dir.filePath(QStringLiteral("data/session"))).entryList(QDir::Files).size()) - 1;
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

struct Site
{
    const char *name;
    int pages;
    int delayMs;
    int rounds;
    bool timePages; // the time per page is measured, from orvane-cli's status lines
};

const Site Sites[] = {
    {"2,000 pages of 10 KB, no delay", 2000, 0, 5, false},
    {"300 pages answered after 20 ms each", 300, 20, 2, false},
    {"10,000 pages, no delay", 10000, 0, 2, true},
};

// Walks one site with both; false when the server did not start.
bool race(const Site &site, int number, const QString &cli, const QStringList &options)
{
    QProcess server;
    QStringList args{QStringLiteral("--site"), QString::number(site.pages)};
    if (site.delayMs > 0)
        args << QStringLiteral("--delay-ms") << QString::number(site.delayMs);
    const std::optional<QByteArray> port = startBenchServer(server, QCoreApplication::applicationDirPath(), args);
    if (!port)
        return false;
    const QByteArray start = "http://127.0.0.1:" + *port + "/site/p0.htm";

    std::printf("\nwalk %d: %s\n", number, site.name);
    Walk bestOrvane, bestWget;
    bestOrvane.seconds = bestWget.seconds = std::numeric_limits<double>::max();
    for (int round = 0; round < site.rounds; ++round) {
        const Walk orvane = runOrvane(cli, start, options, site.timePages);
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

    printPagesPerSecond(bestOrvane.pages, bestOrvane.seconds, bestWget.pages, bestWget.seconds);
    std::printf("wall time of orvane-cli over wget's: %.2f\n", bestOrvane.seconds / bestWget.seconds);
    if (site.timePages) {
        const int span = std::min(1000, bestOrvane.pages / 4);
        const double early = meanInterval(bestOrvane, 1, span);
        const double late = meanInterval(bestOrvane, bestOrvane.pages - span + 1, bestOrvane.pages);
        std::printf("time per page, first %d pages: %.3f ms; last %d pages: %.3f ms; ratio %.2f\n", span, early, span,
                    late, early > 0 ? late / early : 0);
    }
    // Every child that has ended counts; orvane-cli is by far the largest of them.
    std::printf("peak memory of orvane-cli so far: %.1f MB\n", double(childPeakKiB()) / 1024);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString cli = QStringLiteral(ORVANE_CLI);
    QStringList options;
    int only = 0;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QStringLiteral("--cli"))
            cli = args[i + 1];
        else if (args[i] == QStringLiteral("--pages-in-flight"))
            options << args[i] << args[i + 1];
        else if (args[i] == QStringLiteral("--walk"))
            only = args[i + 1].toInt();
    }
    int number = 0;
    for (const Site &site : Sites) {
        ++number;
        if ((only == 0 || only == number) && !race(site, number, cli, options))
            return 1;
    }
    return 0;
}
