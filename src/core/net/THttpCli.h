#pragma once

#include "ProxyInForce.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <curl/curl.h>

#include <optional>
#include <utility>

struct CurlTransfer;

// One HTTP client: one request at a time, HTTP/1.0, sent as a browser of its day would
// send it (Accept list, Referer, User-Agent "Mozilla/3.0 (compatible)", Host; a POST
// adds Content-Type "application/x-www-form-urlencoded" and Content-Length). Redirects
// are followed by the client. Requests run asynchronously on the Qt event loop and
// report through the signals; the synchronous calls keep the event loop running while
// they wait.
//
// The end of every response header is reported with its status and reason phrase. A
// status of 400 or more ends the transfer there. A failed lookup, a failed connection
// and an abort end the request with status 404 and a reason text. Every request that
// was started reports requestDone exactly once, also when it fails at once.
//
// Only http and https addresses are requested, also after a redirect; any other ends at
// once as an address that cannot be requested. The bytes of an address that cannot stand
// in a request line ("#", blanks, control bytes, bytes above 0x7F) are sent
// percent-encoded; every other byte goes out as it stands.
//
// Through a proxy, only the target's own status line is reported: the proxy's answer to
// the CONNECT of an https tunnel is not, and a tunnel that fails fails the request.
//
// commandSent, headerEnd, documentBegin and documentData are emitted from inside curl's
// transfer. Their handlers may start, abort and delete any client, this one included,
// but must not run an event loop (no synchronous request).
class THttpCli : public QObject
{
    Q_OBJECT
public:
    enum class Failure {
        None, // the document was received
        Lookup, // the host (or the proxy) name could not be resolved
        BadUrl, // the address cannot be requested at all (malformed, or not http or https)
        Connect, // no connection could be made
        Http, // the server answered with a status of 400 or more
        Aborted, // Abort() ended it
        Transfer, // the connection broke or the answer was not HTTP
    };
    Q_ENUM(Failure)

    explicit THttpCli(QObject *parent = nullptr);
    ~THttpCli() override;

    // The status code and reason phrase of a status line "HTTP/x.y ddd reason" (the line
    // end already gone); status 0 when the line is not one.
    static std::pair<int, QByteArray> parseStatusLine(QByteArrayView line);

    void setURL(const QByteArray &url) { m_url = url; }
    const QByteArray &URL() const { return m_url; }
    // The referring page; none is sent when empty.
    void setReference(const QByteArray &reference) { m_reference = reference; }
    // Which choice of the proxy in force the client follows (ProxyInForce); it reads the
    // proxy when a request starts.
    void setProxyRule(ProxyInForce::Rule rule) { m_proxyRule = rule; }
    // A proxy of this client's own in place of the one in force, for tools and tests. An
    // empty host connects directly. A port written in the host ("host:port") wins over
    // `port`; without one, a port that is empty or no port number fails every request
    // through the proxy (as a connection that cannot be made). With a user name the
    // request carries basic proxy authorisation.
    void setProxy(const QByteArray &host, const QByteArray &port, const QByteArray &userName,
                  const QByteArray &password);
    // The proxy host the next request goes through; empty when it goes direct.
    QByteArray proxyHost() const { return proxy().host; }
    // The User-Agent the client names itself by; empty for the browser of the engines' day
    // that every client names by default.
    void setUserAgent(const QByteArray &agent) { m_userAgent = agent; }
    // Further header lines such as "Pragma: no-cache".
    void setExtraHeaders(const QList<QByteArray> &headers) { m_extraHeaders = headers; }
    // Whether the client keeps the cookies its answers set and sends them back with its
    // next requests, as a browser does within one visit; off by default. A client's
    // cookies are its own: no other client ever sees them.
    void setKeepCookies(bool keep) { m_keepCookies = keep; }
    // Whether the request asks for the page compressed, in every encoding libcurl can
    // decode, as a browser does; off by default. The document arrives decoded, and a cap
    // on what arrives counts decoded bytes, so a small answer that unpacks without end
    // still stops at the cap.
    void setAcceptCompressed(bool accept) { m_acceptCompressed = accept; }
    // Whether the document is kept for document(); off by default.
    void setKeepDocument(bool keep) { m_keepDocument = keep; }
    // A value of the owner's choice, e.g. the position of the engine submitted to.
    void setTag(qint64 tag) { m_tag = tag; }
    qint64 tag() const { return m_tag; }

    void GetASync();
    void PostASync(const QByteArray &body);
    // Synchronous forms: return when the request has ended, with how it ended.
    Failure Get();
    Failure Post(const QByteArray &body);
    // Ends the request in flight. Called from a handler of this client, the transfer ends
    // as soon as the handler returns; otherwise at once. requestDone follows later, from
    // the event loop, never inside Abort().
    void Abort();

    // From the start of a request until its requestDone has been reported: an aborted
    // request is still busy until then, and no new request can start before.
    bool isBusy() const { return m_state != State::Idle; }
    int StatusCode() const { return m_status; }
    // The value of the first line of that name in the response header that headerEnd
    // reported last (of the first MaxKeptHeaderLines lines), trimmed; null when it has none.
    QByteArray responseHeader(QByteArrayView name) const;
    static constexpr qsizetype MaxKeptHeaderLines = 100;
    const QByteArray &ReasonPhrase() const { return m_reason; }
    qint64 RcvdCount() const { return m_received; }
    // A count that grows whenever bytes move on the connection of the request, also those
    // of a header not yet whole: what tells a slow server from a silent one.
    quint64 heard() const;
    const QByteArray &document() const { return m_document; }
    // The address the answer came from: the one requested, or where its redirects led.
    // The addresses written in the document are relative to it.
    const QByteArray &documentUrl() const { return m_documentUrl; }
    Failure failure() const { return m_failure; }
    // What went wrong, for people; empty after a success.
    const QString &errorText() const { return m_errorText; }
    // The request failed, not by Abort(), before a byte of the document arrived.
    bool failedBeforeAnyData() const
    {
        return m_failure != Failure::None && m_failure != Failure::Aborted && m_received == 0;
    }
    // "Cannot fetch <address>: <what went wrong>", cleaned for any window or terminal.
    QString cannotFetchText() const;

Q_SIGNALS:
    void commandSent();
    void headerEnd(int status, const QByteArray &reason);
    void documentBegin();
    void documentData(const QByteArray &chunk);
    void documentEnd();
    void requestDone(THttpCli::Failure failure);

private:
    friend class CurlLoop;
    enum class State {
        Idle,
        Running,
        Finishing
    };

    void start(bool post, const QByteArray &body);
    TProxySettings proxy() const;
    bool proxyHostNamesPort() const;
    bool proxyPortKnown() const;
    void prepare(bool post, const QByteArray &body);
    void finishLater(Failure failure, const QString &errorText);
    Failure waitForDone();
    void finish(Failure failure, const QString &errorText);
    void transferDone(CURLcode result);
    void keepCookiesOfTransfer();
    Failure failureOf(CURLcode result) const;

    // curl's callbacks get the transfer, which outlives its client: they report to the
    // client only while it is there and has not been aborted.
    static THttpCli *reportingClient(void *transfer);
    static size_t headerCallback(char *data, size_t size, size_t count, void *transfer);
    static size_t writeCallback(char *data, size_t size, size_t count, void *transfer);
    static int prereqCallback(void *transfer, char *, char *, int, int);
    size_t headerLine(QByteArrayView line);
    size_t bodyData(QByteArrayView chunk);
    // Runs `emitSignal` from inside curl; false when a handler released this client, which
    // must then not be touched again.
    template<typename Emit> bool emitInsideTransfer(Emit emitSignal);

    CurlTransfer *m_transfer = nullptr;
    State m_state = State::Idle;
    QByteArray m_url;
    QByteArray m_reference;
    ProxyInForce::Rule m_proxyRule = ProxyInForce::Rule::AsAtStart;
    std::optional<TProxySettings> m_ownProxy;
    TProxySettings m_route; // the proxy of the request under way
    QList<QByteArray> m_extraHeaders;
    bool m_keepDocument = false;
    QByteArray m_userAgent;
    bool m_keepCookies = false;
    bool m_acceptCompressed = false;
    // The cookies the client keeps, as curl lists them; a page that sets more is cut here.
    QList<QByteArray> m_cookies;
    static constexpr qsizetype MaxKeptCookies = 200;
    qint64 m_tag = 0;

    int m_status = 0;
    QByteArray m_reason;
    QList<QByteArray> m_headerLines; // of the response header being read or last read
    bool m_inHeader = false;
    bool m_refusedLocation = false; // the header being read redirects to another scheme
    bool m_refusedRedirect = false; // a redirect to another scheme ended a header
    bool m_documentBegun = false;
    bool m_inCallback = false;
    bool m_abortRequested = false;
    bool m_httpError = false;
    qint64 m_received = 0;
    QByteArray m_document;
    QByteArray m_documentUrl;
    Failure m_failure = Failure::None;
    QString m_errorText;
};
