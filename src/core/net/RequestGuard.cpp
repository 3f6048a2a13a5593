#include "RequestGuard.h"

#include "ReadLimits.h"
#include "THttpCli.h"

RequestGuard::RequestGuard(THttpCli &client, int deadlineSeconds, QObject *parent)
    : QObject(parent),
      m_client(client),
      m_deadlineSeconds(deadlineSeconds)
{
    // A redirect the client follows is no answer yet: the answer is where it leads.
    connect(&client, &THttpCli::headerEnd, this, [this](int status) {
        if (status < 300 || status >= 400)
            m_answered = true;
    });
}

void RequestGuard::reset()
{
    m_silentTicks = 0;
    m_ticks = 0;
    m_lastHeard = m_client.heard();
    m_answered = false;
    m_ended = Ended::No;
}

void RequestGuard::tick()
{
    if (!m_client.isBusy() || m_ended != Ended::No)
        return;
    // Any byte on the connection shows the server is still there, also one of a header
    // that comes a byte at a time.
    const quint64 heard = m_client.heard();
    if (heard != m_lastHeard) {
        m_lastHeard = heard;
        m_silentTicks = 0;
    }
    if (++m_silentTicks >= ReadLimits::NoDataSeconds) {
        m_ended = Ended::Silent;
        m_client.Abort();
        return;
    }
    ++m_ticks;
    if (m_deadlineSeconds > 0 && m_ticks > m_deadlineSeconds) {
        m_ended = Ended::Overdue;
        m_client.Abort();
    } else if (!m_answered && m_ticks > ReadLimits::MaxRequestSeconds) {
        m_ended = Ended::Unanswered;
        m_client.Abort();
    }
}

QString RequestGuard::endedText() const
{
    switch (m_ended) {
    case Ended::No:
        break;
    case Ended::Silent:
        return QStringLiteral("nothing arrived for %1 seconds").arg(ReadLimits::NoDataSeconds);
    case Ended::Unanswered:
        return QStringLiteral("no answer began within %1 seconds").arg(ReadLimits::MaxRequestSeconds);
    case Ended::Overdue:
        return QStringLiteral("it did not end within %1 seconds").arg(m_deadlineSeconds);
    }
    return {};
}
