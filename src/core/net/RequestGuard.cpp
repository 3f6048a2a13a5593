#include "SilenceGuard.h"

#include "ReadLimits.h"
#include "THttpCli.h"

SilenceGuard::SilenceGuard(THttpCli &client, QObject *parent) : QObject(parent), m_client(client)
{
    // Anything the server sends shows it is still there.
    const auto heard = [this] { m_silentTicks = 0; };
    connect(&client, &THttpCli::commandSent, this, heard);
    connect(&client, &THttpCli::headerEnd, this, heard);
    connect(&client, &THttpCli::documentBegin, this, heard);
    connect(&client, &THttpCli::documentData, this, heard);
}

void SilenceGuard::reset()
{
    m_silentTicks = 0;
    m_ended = false;
}

void SilenceGuard::tick()
{
    if (!m_client.isBusy() || m_ended)
        return;
    if (++m_silentTicks >= ReadLimits::NoDataSeconds) {
        m_ended = true;
        m_client.Abort();
    }
}
