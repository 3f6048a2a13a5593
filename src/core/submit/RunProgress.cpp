/*
 * Each setter stores the new value before it signals, so a slot that reads the object back sees
 * the change. Counter, bar and maximum changes share one signal, which a live Changes object holds
 * back. Log and waiting changes go out at once.
 */
#include "RunProgress.h"

#include "core/data/RemoteText.h"

void RunProgress::addLine(const QByteArray &text)
{
    // Lines carry names, addresses and answers from outside: one line stays one line.
    const QByteArray line = RemoteText::shown(text);
    m_log.append(line);
    if (m_log.size() > LogLines)
        m_log.removeFirst();
    Q_EMIT lineAdded(line);
}

void RunProgress::clearLog()
{
    m_log.clear();
    Q_EMIT logCleared();
}

void RunProgress::setCounter(Counter c, qint64 value)
{
    m_counters[c] = value;
    countersTouched();
}

void RunProgress::setBar(Bar b, qint64 value)
{
    m_bars[b] = value;
    countersTouched();
}

void RunProgress::setWaiting(const QString &waiting)
{
    if (waiting == m_waiting)
        return;
    m_waiting = waiting;
    Q_EMIT waitingChanged(waiting);
}

void RunProgress::setBarMaximum(qint64 maximum)
{
    m_barMaximum = maximum;
    countersTouched();
}

void RunProgress::resetCounters()
{
    m_counters.fill(0);
    m_bars.fill(0);
    countersTouched();
}

void RunProgress::countersTouched()
{
    if (m_held > 0)
        m_changedWhileHeld = true;
    else
        Q_EMIT countersChanged();
}

RunProgress::Changes::~Changes()
{
    // Holders may nest: with two alive, the inner end takes m_held from 2 to 1 and stays silent,
    // the outer reaches 0 and signals.
    if (--m_progress.m_held == 0 && m_progress.m_changedWhileHeld) {
        m_progress.m_changedWhileHeld = false;
        Q_EMIT m_progress.countersChanged();
    }
}
