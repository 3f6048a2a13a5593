#pragma once

#include <QObject>

class THttpCli;

// Ends a client's request that brings nothing for ReadLimits::NoDataSeconds seconds, as a
// run ends a silent engine. The clock is the owner's: it calls tick() once a second, so a
// window runs a timer and a test ticks without waiting.
class SilenceGuard : public QObject
{
    Q_OBJECT
public:
    explicit SilenceGuard(THttpCli &client, QObject *parent = nullptr);

    // The owner starts a request: the count starts again.
    void reset();
    // One second of the owner's clock.
    void tick();
    // Whether the request in flight, or the last one, was ended for its silence.
    bool endedSilentRequest() const { return m_ended; }

private:
    THttpCli &m_client;
    int m_silentTicks = 0;
    bool m_ended = false;
};
