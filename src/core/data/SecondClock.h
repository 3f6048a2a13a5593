#pragma once

#include <QObject>
#include <QTimer>

// The one-second clock of everything that counts time in whole seconds: a run waiting for
// an engine, a walk's silent page and its pauses, the crawler's guards and queue poll, an
// update's download, an IndexNow post. The work only counts ticks; whoever drives it (a
// window, a verb of orvane-cli) owns the clock, and a test ticks by hand.
class SecondClock : public QObject
{
    Q_OBJECT
public:
    explicit SecondClock(QObject *parent = nullptr) : QObject(parent)
    {
        m_timer.setInterval(1000);
        connect(&m_timer, &QTimer::timeout, this, &SecondClock::ticked);
    }

    // Ticks while `on`; turning it on again keeps its rhythm.
    void run(bool on)
    {
        if (!on)
            m_timer.stop();
        else if (!m_timer.isActive())
            m_timer.start();
    }
    bool isRunning() const { return m_timer.isActive(); }

    // Ticks `receiver` while `needed()` holds, looked at again whenever `sender` emits
    // `changed`.
    template<class Sender, class Changed, class Receiver, class Tick, class Needed>
    void drive(Sender *sender, Changed changed, Receiver *receiver, Tick tick, Needed needed)
    {
        connect(this, &SecondClock::ticked, receiver, tick);
        connect(sender, changed, this, [this, needed] { run(needed()); });
        run(needed());
    }

Q_SIGNALS:
    void ticked();

private:
    QTimer m_timer;
};
