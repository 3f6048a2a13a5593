#pragma once

// What the whole-run benchmarks that race orvane-cli against wget share: the local server
// they start, the timed wget run, the peak memory of the child processes, and the closing
// table.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <cstdio>
#include <optional>

// Starts bench_http_server (beside the benchmark) with `args`; its port, or nothing after
// saying why.
inline std::optional<QByteArray> startBenchServer(QProcess &server, const QString &benchDir, const QStringList &args)
{
    server.start(benchDir + QStringLiteral("/bench_http_server"), args);
    if (!server.waitForStarted() || !server.waitForReadyRead(5000)) {
        std::fprintf(stderr, "bench_http_server did not start\n");
        return std::nullopt;
    }
    return server.readLine().trimmed();
}

// Runs wget quietly with `args`, saving what it fetches below `into`; the seconds it took.
inline double timedWget(const QStringList &args, const QString &into)
{
    QElapsedTimer clock;
    clock.start();
    QProcess::execute(QStringLiteral("wget"), QStringList{QStringLiteral("-q"), QStringLiteral("-P"), into} + args);
    return double(clock.nsecsElapsed()) / 1e9;
}

// The largest resident size of the children that have ended so far.
inline long childPeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

// The table of both runs' pages per second and their ratio.
inline void printPagesPerSecond(int orvanePages, double orvaneSeconds, int wgetPages, double wgetSeconds)
{
    const double orvaneRate = orvanePages / orvaneSeconds;
    const double wgetRate = wgetPages / wgetSeconds;
    std::printf("\n%-12s %8s %10s %12s\n", "", "pages", "seconds", "pages/s");
    std::printf("%-12s %8d %10.2f %12.1f\n", "orvane-cli", orvanePages, orvaneSeconds, orvaneRate);
    std::printf("%-12s %8d %10.2f %12.1f\n", "wget", wgetPages, wgetSeconds, wgetRate);
    std::printf("ratio (orvane-cli pages/s over wget's): %.2f\n", orvaneRate / wgetRate);
}
