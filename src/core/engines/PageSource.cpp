/*
 * Runs each page fetch on a client of its own without waiting for it: Source creates and connects
 * the client, the data handler gathers chunks in m_source, and done delivers them when the request
 * ends. The client stays in place after the fetch until the next Source replaces it.
 */
#include "PageSource.h"

#include "core/data/Dialogs.h"
#include "core/data/RemoteText.h"
#include "core/data/TextCodec.h"
#include "core/net/ReadLimits.h"
#include "core/net/THttpCli.h"

PageSource::PageSource(Dialogs &dialogs, QObject *parent) : QObject(parent), m_dialogs(dialogs)
{
}

PageSource::~PageSource() = default;

void PageSource::Source(const QByteArray &name, const QByteArray &url)
{
    // A fetch in flight is dropped with its client: its events must not reach this one.
    m_client.reset();
    m_client = std::make_unique<THttpCli>();
    m_client->setAcceptCompressed(true);
    m_client->setURL(url);
    m_source = ReadLimits::CappedPage();
    Q_EMIT started(name);
    Q_EMIT statusChanged(QStringLiteral("Contacting.. ") + RemoteText::shownLine(name));

    THttpCli *client = m_client.get();
    connect(client, &THttpCli::commandSent, this, [this] { Q_EMIT statusChanged(QStringLiteral("Connected...")); });
    connect(client, &THttpCli::documentData, this, [this, client](const QByteArray &chunk) {
        if (!m_source.add(chunk))
            client->Abort();
        Q_EMIT statusChanged(QStringLiteral("Loading Source (%1)").arg(client->RcvdCount()));
    });
    connect(client, &THttpCli::requestDone, this, &PageSource::done);
    Q_EMIT busyChanged(true);
    // Comes last, when the handlers are connected and started and busyChanged(true) have gone out,
    // so the viewer is emptied before any data is reported.
    client->GetASync();
}

void PageSource::Abort()
{
    if (m_client)
        m_client->Abort();
}

void PageSource::done()
{
    // Read before the first signal, because a slot that calls Source would replace the client.
    const THttpCli::Failure failure = m_client->failure();
    const QString errorText = m_client->errorText();
    Q_EMIT statusChanged(QStringLiteral("Done..")
                         + RemoteText::shownLine(m_client->ReasonPhrase(), RemoteText::MaxReasonPhrase));
    Q_EMIT finished(m_source.bytes());
    Q_EMIT busyChanged(false);
    // The box comes after the text is delivered and busy is off. For a cut page only the cut is
    // reported, whatever failure the client gives.
    if (m_source.cut())
        m_dialogs.error(ReadLimits::cutPageText());
    else if (failure != THttpCli::Failure::None)
        m_dialogs.error(RemoteText::shownLine(errorText.toUtf8()));
}
