#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

// Runs the event loop for `ms` milliseconds, so that answers and queued request ends arrive.
inline void settle(int ms = 50)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done()` holds, for at most `timeoutMs`; says whether it held.
// The time-out only keeps a broken test from hanging: the wait ends as soon as it holds.
template<class Done> bool waitUntil(Done done, int timeoutMs = 10000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs)
        settle(5);
    return done();
}
