#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A scripted HTTP server on 127.0.0.1, for the tests and the demo world. Each request is
// answered by the answer or handler set for its path (the longest matching prefix), else
// by the default answer. Every request is recorded raw unless recording is switched off.
// In proxy mode it takes absolute request lines, as a proxy would, and answers them
// itself by their path. With a certificate it speaks https as well, on the same port: a
// connection whose first byte opens a TLS handshake is served encrypted, any other as
// plain HTTP.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        enum class Kind {
            Reply, // status line, headers, body chunks, then close
            Hang, // read the request, never answer, keep the connection open
            Reset, // read the request, then reset the connection
            Close, // read the request, then close without a byte
            Raw, // send `raw` as it stands, then close
            Later, // `later` is given the function that sends the answer, when there is one
        };
        Kind kind = Kind::Reply;
        QByteArray statusLine = "HTTP/1.0 200 OK";
        QList<QByteArray> headers;
        QList<QByteArray> body; // sent one chunk at a time
        int chunkDelayMs = 0; // pause before each chunk
        int delayMs = 0; // pause before anything is sent
        QByteArray raw;
        std::function<void(std::function<void(const Answer &)>)> later;

        static Answer status(const QByteArray &statusLine, const QList<QByteArray> &body = {});
        static Answer of(Kind kind);
        static Answer rawBytes(const QByteArray &bytes);
        // An answer that the handler gives later, from the event loop: an answer given
        // after the client has gone is dropped.
        static Answer deferred(std::function<void(std::function<void(const Answer &)>)> later);
    };

    struct Request
    {
        QByteArray method;
        QByteArray target; // as on the request line: a path, or an absolute address in proxy mode
        QByteArray version;
        QList<QByteArray> headerLines; // "Name: value", in order
        QByteArray body;
        QByteArray raw; // as decrypted, for a request that came over TLS
        bool secure = false; // it came over TLS

        // The value of the first header of that name (case-insensitive), or null.
        QByteArray header(const QByteArray &name) const;
        QByteArray path() const; // the target without scheme and host
    };

    using Handler = std::function<Answer(const Request &)>;

    // Listens on a free port of 127.0.0.1 at once; listen() moves it to another port.
    explicit LocalHttpServer(QObject *parent = nullptr);
    ~LocalHttpServer() override;

    // Listens on that port of 127.0.0.1 instead (0: any free one). False, with the
    // reason in errorString(), when the port cannot be had.
    bool listen(quint16 port);
    QString errorString() const { return m_server.errorString(); }

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" followed by the path.
    QByteArray url(const QByteArray &path = "/") const;
    // The same with "https://", for a server with a certificate.
    QByteArray secureUrl(const QByteArray &path = "/") const;
    QByteArray hostPort() const;

    void setDefaultAnswer(const Answer &answer) { m_default = answer; }
    void setAnswer(const QByteArray &pathPrefix, const Answer &answer);
    // Answers the paths below the prefix by what the handler makes of each request.
    void setHandler(const QByteArray &pathPrefix, Handler handler) { m_answers.insert(pathPrefix, std::move(handler)); }
    void setProxyMode(bool on) { m_proxyMode = on; }
    // A server that runs for long keeps no requests; handlers still see each one.
    void setRecording(bool on) { m_recording = on; }
    // Serves https too, with this certificate and key, from the next connection on. A
    // connection whose handshake fails is closed.
    void setTls(const QSslCertificate &certificate, const QSslKey &key);

    // An address on 127.0.0.1 where nothing listens: connecting is refused.
    static QByteArray closedPortUrl(const QByteArray &path = "/form");
    // An address whose host no resolver can look up: a label longer than 63
    // characters is refused before any query leaves the machine.
    static QByteArray unresolvableUrl();

    const QList<Request> &requests() const { return m_requests; }
    // Runs the event loop until `count` requests have arrived or `timeoutMs` passed.
    bool waitForRequests(int count, int timeoutMs = 10000);
    // Closes every connection still held open (hanging answers).
    void closeHeld();

Q_SIGNALS:
    void requestArrived(const LocalHttpServer::Request &request);

private:
    // Hands each connection over as a QSslSocket while the server has a certificate, so
    // that a handshake can be started on it once its first byte has been seen.
    class Listener : public QTcpServer
    {
    public:
        bool tls = false;

    protected:
        void incomingConnection(qintptr descriptor) override;
    };

    void accept();
    void readFrom(QTcpSocket *socket);
    bool readyForRequest(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Answer &answer);
    Answer answerFor(const Request &request) const;
    void send(QTcpSocket *socket, const Answer &answer);

    Listener m_server;
    QSslCertificate m_certificate;
    QSslKey m_key;
    Answer m_default;
    QHash<QByteArray, Handler> m_answers;
    bool m_proxyMode = false;
    bool m_recording = true;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_pending;
    // The connections whose first byte has yet to tell TLS from plain HTTP.
    QSet<QTcpSocket *> m_unsniffed;
    QList<QTcpSocket *> m_held;
};
