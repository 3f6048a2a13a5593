#pragma once

#include <QEventLoop>
#include <QTimer>

// Runs the event loop for `ms` milliseconds, so that answers and queued request ends arrive.
inline void settle(int ms = 50)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
