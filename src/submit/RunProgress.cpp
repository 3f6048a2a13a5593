/*
 * Holds a run's log, counters and bars and sends a signal after each change.
 */
#include "RunProgress.h"

void RunProgress::addLine(const QByteArray &line)
{
    m_log.append(line);
    // One line in, at most one out, so the log stays within LogLines and drops its oldest line
    // first.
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
    Q_EMIT countersChanged();
}

void RunProgress::setBar(Bar b, qint64 value)
{
    m_bars[b] = value;
    Q_EMIT countersChanged();
}

void RunProgress::setBarMaximum(qint64 maximum)
{
    m_barMaximum = maximum;
    Q_EMIT countersChanged();
}

void RunProgress::resetCounters()
{
    m_counters.fill(0);
    m_bars.fill(0);
    Q_EMIT countersChanged();
}
