#pragma once

// What the in-process benchmarks read of their own process: CPU time and memory.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/resource.h>

// User and system time of this process, of the calling thread (RUSAGE_THREAD), or of the
// children that have ended (RUSAGE_CHILDREN).
inline double cpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A size of /proc/self/status in KiB: "VmRSS:" now, "VmHWM:" at its peak.
inline long statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}
