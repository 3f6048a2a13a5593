// How fast the FFA crawler crawls: `orvane-cli crawl` over a local world of 2,000 pages
// (bench_http_server --ffa), half of them FFA pages whose forms it stores, with the search
// service answering from the same server; and in the same run `wget --recursive
// --level=1 -i LIST` fetching the same page addresses one at a time, as the floor. Each
// side runs three times, alternating; the best time of each is compared, since the
// machine's noise only ever adds time.
//
//   bench_ffa_crawl [PAGES]
//
// Prints pages per second of both, their ratio, the engines stored and the peak memory of
// orvane-cli.

#include "AgainstWget.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

namespace {

constexpr int Rounds = 3;

struct Crawl
{
    double seconds = std::numeric_limits<double>::max();
    int pages = 0;
    int stored = 0;
};

int counter(const QByteArray &out, const QByteArray &name)
{
    const qsizetype at = out.lastIndexOf("\n" + name + ": ");
    return at < 0 ? -1 : out.mid(at + name.size() + 3, out.indexOf('\n', at + 1) - at - name.size() - 3).toInt();
}

Crawl runOrvane(const QString &cli, const QByteArray &service)
{
    QTemporaryDir dir;
    QFile profile(dir.filePath(QStringLiteral("profile.txt")));
    if (profile.open(QIODevice::WriteOnly))
        profile.write("terms1=free+links\nterms2=add+url\nbonus1=ffa\nbonus2=page\n");
    profile.close();
    QProcess import;
    import.setWorkingDirectory(dir.path());
    import.start(cli, {QStringLiteral("profile"), QStringLiteral("import"), QStringLiteral("default"),
                       QStringLiteral("profile.txt")});
    import.waitForFinished();

    Crawl crawl;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(cli, {QStringLiteral("crawl"), QStringLiteral("--database"), QStringLiteral("found.vrx"),
                        QStringLiteral("--service"), QString::fromLatin1(service)});
    QByteArray out;
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(1000);
        out += process.readAllStandardOutput();
    }
    out += process.readAllStandardOutput();
    crawl.seconds = double(clock.nsecsElapsed()) / 1e9;
    crawl.pages = counter(out, "Crawled");
    crawl.stored = counter(out, "Links Saved");
    if (process.exitCode() != 0)
        std::fprintf(stderr, "orvane-cli crawl exited with %d\n", process.exitCode());
    return crawl;
}

Crawl runWget(const QString &list)
{
    QTemporaryDir dir;
    Crawl crawl;
    crawl.seconds =
        timedWget({QStringLiteral("--recursive"), QStringLiteral("--level=1"), QStringLiteral("-i"), list}, dir.path());
    QDir pages(dir.path());
    const QStringList hosts = pages.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (!hosts.isEmpty())
        crawl.pages = int(QDir(dir.filePath(hosts.first() + QStringLiteral("/ffa"))).entryList(QDir::Files).size());
    return crawl;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 2000;
    const QString dir = QCoreApplication::applicationDirPath();

    QProcess server;
    const std::optional<QByteArray> started =
        startBenchServer(server, dir, {QStringLiteral("--ffa"), QString::number(pages)});
    if (!started)
        return 1;
    const QByteArray port = *started;
    // curl finds every host below .localhost on this machine; the crawler takes result
    // links only from a service whose address names it.
    const QByteArray service = "http://altavista.localhost:" + port;

    QTemporaryDir listDir;
    const QString list = listDir.filePath(QStringLiteral("pages.txt"));
    QFile listFile(list);
    if (listFile.open(QIODevice::WriteOnly)) {
        for (int k = 0; k < pages; ++k)
            listFile.write("http://127.0.0.1:" + port + "/ffa/p" + QByteArray::number(k) + ".htm\n");
    }
    listFile.close();

    Crawl bestOrvane, bestWget;
    long orvanePeak = 0;
    for (int round = 0; round < Rounds; ++round) {
        const Crawl orvane = runOrvane(QStringLiteral(ORVANE_CLI), service);
        // Only orvane-cli has run so far in the first round: the peak is its own.
        if (round == 0)
            orvanePeak = childPeakKiB();
        const Crawl wget = runWget(list);
        std::printf("round %d: orvane-cli %d pages (%d stored) in %.2f s, wget %d pages in %.2f s\n", round + 1,
                    orvane.pages, orvane.stored, orvane.seconds, wget.pages, wget.seconds);
        if (orvane.seconds < bestOrvane.seconds)
            bestOrvane = orvane;
        if (wget.seconds < bestWget.seconds)
            bestWget = wget;
    }
    server.kill();
    server.waitForFinished();

    printPagesPerSecond(bestOrvane.pages, bestOrvane.seconds, bestWget.pages, bestWget.seconds);
    std::printf("engines stored: %d\n", bestOrvane.stored);
    std::printf("orvane-cli peak memory: %.1f MB\n", double(orvanePeak) / 1024);
    return 0;
}
