/*
 * Runs one request per connection through a fixed path on the Qt event loop. accept() takes the
 * socket and starts an empty buffer for it in m_pending; readFrom() fills that buffer, parses it
 * once it holds a whole request, and removes it, which marks the connection as answered.
 * answerFor() then picks the reply, answer() applies the starting delay, and send() writes, closes
 * or holds the socket. Sockets delete themselves after disconnecting, and their destroyed signal
 * clears them out of the shared containers.
 */
#include "LocalHttpServer.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QCoreApplication>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

// A request that grows beyond this is not one the tests or the demo world expect.
constexpr qsizetype MaxRequestSize = 16 * 1024 * 1024;
// The first byte of a TLS record that carries a handshake: what a ClientHello begins with,
// and no HTTP method.
constexpr char TlsHandshakeRecord = 0x16;

} // namespace

// The status line is given without its line end, which send() adds.
LocalHttpServer::Answer LocalHttpServer::Answer::status(const QByteArray &statusLine, const QList<QByteArray> &body)
{
    Answer a;
    a.statusLine = statusLine;
    a.body = body;
    return a;
}

// Suits the kinds that need no further data: Hang, Reset and Close. With Reply it gives the
// default 200 answer with an empty body.
LocalHttpServer::Answer LocalHttpServer::Answer::of(Kind kind)
{
    Answer a;
    a.kind = kind;
    return a;
}

LocalHttpServer::Answer
LocalHttpServer::Answer::deferred(std::function<void(std::function<void(const Answer &)>)> later)
{
    Answer a;
    a.kind = Kind::Later;
    a.later = std::move(later);
    return a;
}

LocalHttpServer::Answer LocalHttpServer::Answer::rawBytes(const QByteArray &bytes)
{
    Answer a;
    a.kind = Kind::Raw;
    a.raw = bytes;
    return a;
}

QByteArray LocalHttpServer::Request::header(const QByteArray &name) const
{
    for (const QByteArray &line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        // Requiring colon > 0 skips lines without a colon (-1) and lines with an empty name (0).
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QByteArray LocalHttpServer::Request::path() const
{
    if (!target.startsWith("http://") && !target.startsWith("https://"))
        return target;
    const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
    return slash < 0 ? QByteArray("/") : target.mid(slash);
}

LocalHttpServer::LocalHttpServer(QObject *parent) : QObject(parent)
{
    m_server.setMaxPendingConnections(1000);
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
    m_server.listen(QHostAddress::LocalHost, 0);
}

LocalHttpServer::~LocalHttpServer()
{
    closeHeld();
}

bool LocalHttpServer::listen(quint16 port)
{
    // QTcpServer refuses to listen while it is already listening, so the old port is given up
    // first. If the new one cannot be had, the server is left listening nowhere. Connections
    // already accepted belong to this object and stay open.
    m_server.close();
    return m_server.listen(QHostAddress::LocalHost, port);
}

void LocalHttpServer::setAnswer(const QByteArray &pathPrefix, const Answer &answer)
{
    setHandler(pathPrefix, [answer](const Request &) { return answer; });
}

QByteArray LocalHttpServer::url(const QByteArray &path) const
{
    return "http://" + hostPort() + path;
}

QByteArray LocalHttpServer::secureUrl(const QByteArray &path) const
{
    return "https://" + hostPort() + path;
}

void LocalHttpServer::setTls(const QSslCertificate &certificate, const QSslKey &key)
{
    if (!QSslSocket::supportsSsl())
        qWarning("LocalHttpServer: this Qt has no TLS backend; https connections will fail");
    m_certificate = certificate;
    m_key = key;
    // Both parts are needed; passing a null certificate or key switches https off for connections
    // that come later.
    m_server.tls = !certificate.isNull() && !key.isNull();
}

void LocalHttpServer::Listener::incomingConnection(qintptr descriptor)
{
    if (!tls) {
        QTcpServer::incomingConnection(descriptor);
        return;
    }
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(int(descriptor));
        return;
    }
    // An override of incomingConnection() has to queue the socket itself, or
    // nextPendingConnection() in accept() would never return it.
    addPendingConnection(socket);
}

QByteArray LocalHttpServer::closedPortUrl(const QByteArray &path)
{
    // The probe holds a port just long enough to learn its number; its destructor frees the port
    // on return.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return "http://127.0.0.1:" + QByteArray::number(probe.serverPort()) + path;
}

QByteArray LocalHttpServer::unresolvableUrl()
{
    return "http://" + QByteArray(70, 'a') + ".test/form";
}

QByteArray LocalHttpServer::hostPort() const
{
    return "127.0.0.1:" + QByteArray::number(port());
}

bool LocalHttpServer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Requests are read by this same thread's event loop, so blocking here without processing
    // events would keep them from arriving. The count covers all requests recorded so far, not
    // those since the call, and does not grow while recording is off.
    while (m_requests.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return m_requests.size() >= count;
}

void LocalHttpServer::closeHeld()
{
    // abort() emits disconnected at once, but accept() ties that to deleteLater, so the destroyed
    // handler that edits m_held does not run inside this loop.
    for (const QPointer<QTcpSocket> socket : std::as_const(m_held))
        if (socket)
            socket->abort();
    m_held.clear();
}

void LocalHttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // nextPendingConnection() returns a child of m_server; from here on this object owns the
        // socket.
        socket->setParent(this);
        m_pending.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // By now the socket is no more than a QObject, so the pointer serves only as a key. A
        // stale entry could otherwise be matched by a new socket at the same address.
        connect(socket, &QObject::destroyed, this, [this, socket] {
            m_pending.remove(socket);
            m_unsniffed.remove(socket);
            m_held.removeAll(socket);
        });
        if (auto *tls = qobject_cast<QSslSocket *>(socket)) {
            tls->setLocalCertificate(m_certificate);
            tls->setPrivateKey(m_key);
            tls->setPeerVerifyMode(QSslSocket::VerifyNone);
            m_unsniffed.insert(socket);
            // A handshake that fails, or a client that refuses the certificate, ends the
            // connection and nothing else: the next one is served as ever. The socket is
            // deleted later, not aborted here: Qt's TLS code goes on using it after it has
            // reported the error.
            connect(tls, &QSslSocket::errorOccurred, this, [tls](QAbstractSocket::SocketError error) {
                if (tls->mode() != QSslSocket::UnencryptedMode && error != QAbstractSocket::RemoteHostClosedError)
                    tls->deleteLater();
            });
        }
    }
}

// Whether the bytes that came are those of the request: not while the first byte has
// yet to come, nor once it opened a handshake, after which the request arrives decrypted.
bool LocalHttpServer::readyForRequest(QTcpSocket *socket)
{
    if (!m_unsniffed.contains(socket))
        return true;
    char first = 0;
    // A peek leaves the byte in the plain socket, where the handshake reads it.
    if (socket->peek(&first, 1) < 1)
        return false;
    m_unsniffed.remove(socket);
    if (first != TlsHandshakeRecord)
        return true;
    // The cast holds because accept() puts only QSslSockets into m_unsniffed. readyRead fires
    // again once decrypted bytes are there, and readFrom() then goes straight on.
    static_cast<QSslSocket *>(socket)->startServerEncryption();
    return false;
}

void LocalHttpServer::readFrom(QTcpSocket *socket)
{
    auto it = m_pending.find(socket);
    if (it == m_pending.end())
        return; // answered already
    if (!readyForRequest(socket))
        return;
    it->append(socket->readAll());
    if (it->size() > MaxRequestSize) {
        socket->abort();
        return;
    }
    const qsizetype headerEnd = it->indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    Request request;
    const QList<QByteArray> lines = it->left(headerEnd).split('\n');
    // value() yields an empty field where a part is missing, so a malformed request line cannot
    // index past the list. Trimming removes the "\r" that splitting at "\n" leaves.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    request.version = first.value(2);
    for (qsizetype i = 1; i < lines.size(); ++i)
        request.headerLines.append(lines[i].trimmed());
    // A missing or unreadable length converts to 0 and a negative one is raised to 0, so a body
    // sent without Content-Length counts as empty.
    const qsizetype length = std::max<qsizetype>(request.header("Content-Length").toLongLong(), 0);
    // Refuses an oversized body by its declared length, before it arrives, and keeps the sum below
    // from overflowing.
    if (length > MaxRequestSize) {
        socket->abort();
        return;
    }
    // With headerEnd at 50 and a length of 10, 64 bytes are needed. Until then the buffer stays,
    // and the headers are parsed afresh at the next readyRead.
    if (it->size() < headerEnd + 4 + length)
        return;
    request.body = it->mid(headerEnd + 4, length);
    request.raw = it->left(headerEnd + 4 + length);
    const auto *tls = qobject_cast<QSslSocket *>(socket);
    // While a certificate is set, plain HTTP connections are QSslSockets too, so the type alone
    // does not tell.
    request.secure = tls && tls->isEncrypted();
    m_pending.erase(it);

    if (m_recording)
        m_requests.append(request);
    // The answer is chosen before the signal goes out, so a slot that changes the answers affects
    // later requests, not this one.
    const Answer chosen = answerFor(request);
    Q_EMIT requestArrived(request);
    answer(socket, chosen);
}

LocalHttpServer::Answer LocalHttpServer::answerFor(const Request &request) const
{
    const QByteArray path = request.path();
    const Handler *best = nullptr;
    // Starting at -1 lets an empty prefix, of length 0, match every path ahead of m_default.
    // Prefixes are compared as plain text: "/a" also matches "/abc". The hash has no order, so all
    // entries are tried.
    qsizetype bestLength = -1;
    for (auto it = m_answers.cbegin(); it != m_answers.cend(); ++it) {
        if (path.startsWith(it.key()) && it.key().size() > bestLength) {
            best = &it.value();
            bestLength = it.key().size();
        }
    }
    return best ? (*best)(request) : m_default;
}

void LocalHttpServer::answer(QTcpSocket *socket, const Answer &answer)
{
    if (answer.delayMs > 0 && answer.kind != Answer::Kind::Hang) {
        // The timer needs its own copy, as the caller's answer is gone by the time it fires.
        Answer now = answer;
        now.delayMs = 0;
        // The timer belongs to the socket: nothing is sent once it is gone.
        QTimer::singleShot(answer.delayMs, socket, [this, socket, now] { send(socket, now); });
        return;
    }
    send(socket, answer);
}

void LocalHttpServer::send(QTcpSocket *socket, const Answer &answer)
{
    switch (answer.kind) {
    case Answer::Kind::Hang:
        m_held.append(socket);
        return;
    case Answer::Kind::Reset: {
        // Lingering switched on with a time of zero makes closing the socket send a reset instead
        // of an orderly end.
        const linger hard{1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        socket->abort();
        return;
    }
    case Answer::Kind::Close:
        socket->disconnectFromHost();
        return;
    case Answer::Kind::Raw:
        socket->write(answer.raw);
        socket->disconnectFromHost();
        return;
    case Answer::Kind::Later:
        // The function may be called long after this returns, hence the QPointer. The given answer
        // goes back through answer(), so its own delay counts; another Later is ignored.
        answer.later([this, socket = QPointer<QTcpSocket>(socket)](const Answer &given) {
            if (socket && given.kind != Answer::Kind::Later)
                this->answer(socket, given);
        });
        return;
    case Answer::Kind::Reply:
        break;
    }
    QByteArray head = answer.statusLine + "\r\n";
    for (const QByteArray &h : answer.headers)
        head += h + "\r\n";
    head += "\r\n";
    // No Content-Length is added: unless the answer's headers carry one, the client learns the end
    // of the body from the close.
    socket->write(head);
    if (answer.chunkDelayMs == 0) {
        for (const QByteArray &chunk : answer.body)
            socket->write(chunk);
        // Closing waits until the buffered bytes are written, which abort() would discard.
        socket->disconnectFromHost();
        return;
    }
    // Chunk k goes out after k + 1 delays, the close after the last chunk; the timers
    // belong to the socket, so nothing fires once it is gone.
    int due = 0;
    // With a delay of 100 and three chunks, the writes fall due at 100, 200 and 300 ms. With no
    // chunks, due stays 0 and the close follows on the next turn of the event loop.
    for (const QByteArray &chunk : answer.body) {
        due += answer.chunkDelayMs;
        QTimer::singleShot(due, socket, [socket, chunk] {
            socket->write(chunk);
            socket->flush();
        });
    }
    QTimer::singleShot(due, socket, [socket] { socket->disconnectFromHost(); });
}
