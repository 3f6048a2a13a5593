#pragma once

#include <QObject>
#include <QString>

class THttpCli;

// Ends a client's request that brings nothing for ReadLimits::NoDataSeconds seconds, as a
// run ends a silent engine; one whose answer has not begun ReadLimits::MaxRequestSeconds
// after it started (a header that comes a byte at a time); and, given a deadline, one that
// has not ended that many seconds after it started, however steadily it trickles. The
// clock is the owner's: it calls tick() once a second, so a window runs a timer and a test
// ticks without waiting.
class RequestGuard : public QObject
{
    Q_OBJECT
public:
    // No deadline: only silence, or an answer that does not begin, ends a request.
    explicit RequestGuard(THttpCli &client, int deadlineSeconds = 0, QObject *parent = nullptr);

    // The owner starts a request: the counts start again.
    void reset();
    // One second of the owner's clock.
    void tick();
    // Why the guard ended the request in flight, or the last one, in words ("nothing
    // arrived for 61 seconds"); empty when it did not.
    QString endedText() const;

private:
    enum class Ended {
        No,
        Silent,
        Unanswered,
        Overdue
    };
    THttpCli &m_client;
    int m_deadlineSeconds;
    int m_silentTicks = 0;
    int m_ticks = 0;
    quint64 m_lastHeard = 0;
    bool m_answered = false; // a response header has ended
    Ended m_ended = Ended::No;
};
