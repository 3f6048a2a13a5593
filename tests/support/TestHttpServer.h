#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A scripted HTTP server on 127.0.0.1 for tests. Each request is answered by the answer
// set for its path (the longest matching prefix), else by the default answer. Every
// request is recorded raw. In proxy mode it takes absolute request lines, as a proxy
// would, and answers them itself by their path.
class TestHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        enum class Kind {
            Reply, // status line, headers, body chunks, then close
            Hang,  // read the request, never answer, keep the connection open
            Reset, // read the request, then reset the connection
            Close, // read the request, then close without a byte
            Raw,   // send `raw` as it stands, then close
        };
        Kind kind = Kind::Reply;
        QByteArray statusLine = "HTTP/1.0 200 OK";
        QList<QByteArray> headers;
        QList<QByteArray> body;  // sent one chunk at a time
        int chunkDelayMs = 0;    // pause before each chunk
        QByteArray raw;

        static Answer status(const QByteArray &statusLine, const QList<QByteArray> &body = {});
        static Answer of(Kind kind);
        static Answer rawBytes(const QByteArray &bytes);
    };

    struct Request
    {
        QByteArray method;
        QByteArray target; // as on the request line: a path, or an absolute address in proxy mode
        QByteArray version;
        QList<QByteArray> headerLines; // "Name: value", in order
        QByteArray body;
        QByteArray raw;

        // The value of the first header of that name (case-insensitive), or null.
        QByteArray header(const QByteArray &name) const;
        QByteArray path() const; // the target without scheme and host
    };

    explicit TestHttpServer(QObject *parent = nullptr);
    ~TestHttpServer() override;

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" followed by the path.
    QByteArray url(const QByteArray &path = "/") const;
    QByteArray hostPort() const;

    void setDefaultAnswer(const Answer &answer) { m_default = answer; }
    void setAnswer(const QByteArray &pathPrefix, const Answer &answer) { m_answers.insert(pathPrefix, answer); }
    void setProxyMode(bool on) { m_proxyMode = on; }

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
    void requestArrived(const TestHttpServer::Request &request);

private:
    void accept();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Answer &answer);
    const Answer &answerFor(const QByteArray &path) const;

    QTcpServer m_server;
    Answer m_default;
    QHash<QByteArray, Answer> m_answers;
    bool m_proxyMode = false;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<QTcpSocket *> m_held;
};
