#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Shows a burst of changes once a frame instead of once a change: a run reports hundreds
// of engines a second, and a window that drew each one would have no time left to answer.
// schedule() asks for `show` within a frame; flush() shows what is pending at once, for
// the moments a user or a caller looks (a run's start and end).
class FrameBatch : public QObject
{
public:
    static constexpr int FrameMs = 40;

    FrameBatch(std::function<void()> show, QObject *parent) : QObject(parent), m_show(std::move(show))
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(FrameMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_show(); });
    }
    void schedule()
    {
        if (!m_timer.isActive())
            m_timer.start();
    }
    void flush()
    {
        if (!m_timer.isActive())
            return;
        m_timer.stop();
        m_show();
    }

private:
    std::function<void()> m_show;
    QTimer m_timer;
};
