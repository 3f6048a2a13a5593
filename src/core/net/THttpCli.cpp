#include "THttpCli.h"

#include "CurlLoop.h"
#include "core/data/AddressSplit.h"
#include "core/data/RemoteText.h"
#include "core/data/TextCodec.h"
#include "TrustedCertificates.h"
#include "WebAddress.h"

#include <QEventLoop>
#include <QMetaMethod>
#include <QPointer>

#include <cctype>
#include <optional>

namespace {

const QByteArray UserAgentHeader = QByteArrayLiteral("User-Agent: Mozilla/3.0 (compatible)");
const QByteArray AcceptHeader = QByteArrayLiteral("Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
// curl would add this to requests through a proxy; we send our headers only.
const QByteArray NoProxyConnection = QByteArrayLiteral("Proxy-Connection:");
constexpr long MaxRedirects = 20;
// The cookie that switches curl's cookie engine on, for a host no name resolves to (the
// .invalid domain is reserved for that), and how curl lists it.
const QByteArray EngineCookie = QByteArrayLiteral("Set-Cookie: orvane-cookies=on; domain=cookie-engine.invalid");
const QByteArray EngineCookieHost = QByteArrayLiteral("cookie-engine.invalid\t");

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The address as it goes on the request line: the bytes that cannot stand there or would
// end it ("#" starts a fragment that is never sent) are percent-encoded, every other byte
// stays as stored, so the server receives the stored text.
QByteArray requestAddress(const QByteArray &address)
{
    return percentEncoded(address, [](unsigned char c) { return c <= 0x20 || c == '#' || c >= 0x7f; });
}

// The value of a "Location:" header line; nothing for another line.
std::optional<QByteArrayView> locationOf(QByteArrayView line)
{
    constexpr QByteArrayView Name = "location:";
    if (line.size() < Name.size() || line.first(Name.size()).compare(Name, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return line.sliced(Name.size()).trimmed();
}

// Whether an address names a scheme other than http and https; one without a scheme
// (a relative address) is on the page's own.
bool namesOtherScheme(QByteArrayView address)
{
    qsizetype i = 0;
    while (i < address.size()
           && (std::isalnum(static_cast<unsigned char>(address[i])) || address[i] == '+' || address[i] == '-'
               || address[i] == '.'))
        ++i;
    if (i == 0 || i >= address.size() || address[i] != ':')
        return false;
    return !isWebScheme(address.first(i));
}

} // namespace

std::pair<int, QByteArray> THttpCli::parseStatusLine(QByteArrayView line)
{
    if (!line.startsWith("HTTP/"))
        return {0, {}};
    const qsizetype space = line.indexOf(' ');
    if (space < 0 || line.size() < space + 4)
        return {0, {}};
    int status = 0;
    for (qsizetype i = space + 1; i < space + 4; ++i) {
        const char c = line[i];
        if (c < '0' || c > '9')
            return {0, {}};
        status = status * 10 + (c - '0');
    }
    QByteArrayView reason = line.sliced(space + 4);
    if (reason.startsWith(' '))
        reason = reason.sliced(1);
    return {status, reason.toByteArray()};
}

THttpCli::THttpCli(QObject *parent) : QObject(parent), m_transfer(CurlLoop::instance().acquire(this))
{
}

THttpCli::~THttpCli()
{
    // Without a transfer the loop, and every transfer with it, has ended already.
    if (m_transfer)
        CurlLoop::instance().release(m_transfer);
}

void THttpCli::setProxy(const QByteArray &host, const QByteArray &port, const QByteArray &userName,
                        const QByteArray &password)
{
    m_ownProxy = TProxySettings{true, host, port, userName, password};
}

TProxySettings THttpCli::proxy() const
{
    return m_ownProxy ? *m_ownProxy : ProxyInForce::route(m_proxyRule);
}

bool THttpCli::proxyHostNamesPort() const
{
    QByteArrayView host = m_route.host;
    if (const qsizetype scheme = host.indexOf("://"); scheme >= 0)
        host = host.sliced(scheme + 3);
    if (const qsizetype slash = host.indexOf('/'); slash >= 0)
        host = host.first(slash);
    if (host.startsWith('['))
        return host.indexOf("]:") >= 0; // an IPv6 address with a port
    return host.contains(':');
}

bool THttpCli::proxyPortKnown() const
{
    if (proxyHostNamesPort())
        return true;
    bool ok = false;
    const long port = m_route.port.trimmed().toLong(&ok);
    return ok && port > 0 && port < 65536;
}

void THttpCli::GetASync()
{
    start(false, {});
}

void THttpCli::PostASync(const QByteArray &body)
{
    start(true, body);
}

THttpCli::Failure THttpCli::Get()
{
    start(false, {});
    return waitForDone();
}

THttpCli::Failure THttpCli::Post(const QByteArray &body)
{
    start(true, body);
    return waitForDone();
}

THttpCli::Failure THttpCli::waitForDone()
{
    if (m_state != State::Idle) {
        QEventLoop loop;
        connect(this, &THttpCli::requestDone, &loop, &QEventLoop::quit);
        loop.exec();
        // The loop can also end because the application is quitting.
        if (m_state != State::Idle) {
            Abort();
            return Failure::Aborted;
        }
    }
    return m_failure;
}

quint64 THttpCli::heard() const
{
    return m_transfer ? m_transfer->heard : 0;
}

QString THttpCli::cannotFetchText() const
{
    return QStringLiteral("Cannot fetch %1: %2")
        .arg(RemoteText::shownLine(m_url), RemoteText::shownLine(m_errorText.toUtf8()));
}

void THttpCli::start(bool post, const QByteArray &body)
{
    if (m_state != State::Idle) {
        qWarning("THttpCli: a request was started while another is in flight");
        return;
    }
    m_state = State::Running;
    m_status = 0;
    m_reason.clear();
    m_headerLines.clear();
    m_inHeader = false;
    m_refusedLocation = false;
    m_refusedRedirect = false;
    m_documentBegun = false;
    m_abortRequested = false;
    m_httpError = false;
    m_received = 0;
    m_document.clear();
    m_documentUrl = m_url;
    m_failure = Failure::None;
    m_errorText.clear();

    m_route = proxy();
    if (!m_route.host.isEmpty() && !proxyPortKnown()) {
        finishLater(
            Failure::Connect,
            QStringLiteral("The proxy port \"%1\" is not a port number").arg(QString::fromLatin1(m_route.port)));
        return;
    }
    if (m_transfer) {
        prepare(post, body);
        if (CurlLoop::instance().start(m_transfer))
            return;
    }
    // The loop has ended already, or curl refused the transfer.
    finishLater(Failure::Transfer, QStringLiteral("The request could not be started"));
}

void THttpCli::finishLater(Failure failure, const QString &errorText)
{
    m_state = State::Finishing;
    QMetaObject::invokeMethod(
        this, [this, failure, errorText] { finish(failure, errorText); }, Qt::QueuedConnection);
}

void THttpCli::prepare(bool post, const QByteArray &body)
{
    CurlTransfer &t = *m_transfer;
    CURL *easy = t.easy;
    t.error[0] = 0;
    if (!m_keepCookies)
        t.dropCookies(); // of a request of this client that was cut off
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_URL, requestAddress(m_url).constData());
    // Only the web: a stored or crawled address must never reach a local file or another
    // service. An address without a scheme is http, not a scheme guessed from its host.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_DEFAULT_PROTOCOL, "http");
    // The path goes out as stored, "./" and "../" included.
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    // One connection per request, as the clients of HTTP/1.0 made them. Looking for a
    // connection to reuse would walk every connection in flight to the same host, at
    // every request of a run.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    if (m_acceptCompressed)
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""); // every encoding this libcurl decodes
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error);
    // Without certificates of the settings' own, curl verifies exactly as it always does.
    t.trust = TrustedCertificates::inForce();
    if (t.trust)
        t.trust->applyTo(easy);
    // The client's cookies go with the request; the engine takes what the answer sets.
    // Handing curl a cookie switches its engine on; the one for a host that cannot exist
    // does so without a file to look for at every request, and is sent nowhere.
    if (m_keepCookies) {
        curl_easy_setopt(easy, CURLOPT_COOKIELIST, EngineCookie.constData());
        for (const QByteArray &cookie : std::as_const(m_cookies))
            curl_easy_setopt(easy, CURLOPT_COOKIELIST, cookie.constData());
        t.cookieEngine = true;
    }

    // Our header lines, in the order a browser of the engines' day sent them. curl sends
    // lines of its own options through a second formatting pass; these go out as given.
    t.headerLines.clear();
    t.headerLines.append(m_userAgent.isEmpty() ? UserAgentHeader : "User-Agent: " + m_userAgent);
    if (!m_reference.isEmpty())
        t.headerLines.append("Referer: " + requestAddress(m_reference));
    t.headerLines.append(AcceptHeader);
    t.headerLines.append(NoProxyConnection);
    t.headerLines.append(m_extraHeaders);
    t.headerNodes.resize(std::size_t(t.headerLines.size()));
    for (std::size_t i = 0; i < t.headerNodes.size(); ++i) {
        t.headerNodes[i].data = const_cast<char *>(t.headerLines[qsizetype(i)].constData());
        t.headerNodes[i].next = i + 1 < t.headerNodes.size() ? &t.headerNodes[i + 1] : nullptr;
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headerNodes.data());

    if (post) {
        t.body = body;
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.body.constData());
    }

    if (!m_route.host.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_PROXY, m_route.host.constData());
        // curl takes a port written in the host before this one.
        if (!proxyHostNamesPort())
            curl_easy_setopt(easy, CURLOPT_PROXYPORT, m_route.port.trimmed().toLong());
        if (!m_route.userName.isEmpty()) {
            curl_easy_setopt(easy, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, m_route.userName.constData());
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, m_route.password.constData());
        }
        // The proxy's answer to the CONNECT of an https tunnel is not the target's answer.
        curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    } else {
        // Never pick a proxy up from the environment: the settings decide.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &THttpCli::headerCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, m_transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &THttpCli::writeCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, m_transfer);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &THttpCli::prereqCallback);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, m_transfer);
}

void THttpCli::Abort()
{
    if (m_state != State::Running)
        return;
    if (m_inCallback) {
        // curl is inside this transfer; the callback returns an error once the handler
        // is back, and the transfer ends through the loop.
        m_abortRequested = true;
        return;
    }
    if (m_transfer)
        CurlLoop::instance().stop(m_transfer);
    finishLater(Failure::Aborted, QStringLiteral("Aborted"));
}

void THttpCli::transferDone(CURLcode result)
{
    if (m_state != State::Running)
        return;
    m_state = State::Finishing;
    keepCookiesOfTransfer();
    const Failure failure = failureOf(result);
    QString text;
    if (failure == Failure::Aborted)
        text = QStringLiteral("Aborted");
    else if (failure == Failure::Http)
        text = QStringLiteral("%1 %2").arg(m_status).arg(QString::fromLatin1(m_reason));
    else if (failure == Failure::BadUrl && result == CURLE_UNSUPPORTED_PROTOCOL)
        text = QStringLiteral("Only http and https addresses can be requested");
    else if (failure != Failure::None)
        text = QString::fromLocal8Bit(m_transfer->error[0] ? m_transfer->error : curl_easy_strerror(result));
    finish(failure, text);
}

// The client keeps the cookies itself between its requests, and the handle's engine is
// switched off after each (see CurlTransfer::dropCookies).
void THttpCli::keepCookiesOfTransfer()
{
    CurlTransfer &t = *m_transfer;
    if (!t.cookieEngine)
        return;
    curl_slist *cookies = nullptr;
    if (curl_easy_getinfo(t.easy, CURLINFO_COOKIELIST, &cookies) == CURLE_OK) {
        m_cookies.clear();
        for (const curl_slist *c = cookies; c && m_cookies.size() < MaxKeptCookies; c = c->next) {
            const QByteArray cookie(c->data);
            if (!cookie.contains(EngineCookieHost))
                m_cookies.append(cookie);
        }
        curl_slist_free_all(cookies);
    }
    t.dropCookies();
}

THttpCli::Failure THttpCli::failureOf(CURLcode result) const
{
    if (m_abortRequested)
        return Failure::Aborted;
    if (m_httpError)
        return Failure::Http;
    switch (result) {
    case CURLE_OK:
        return Failure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Failure::Lookup;
    case CURLE_URL_MALFORMAT:
    case CURLE_FAILED_INIT:
        return Failure::BadUrl;
    case CURLE_UNSUPPORTED_PROTOCOL: {
        // A scheme refused at the start or in a redirect; also what curl says of an
        // answer that is not HTTP, which came from a server that was reached.
        if (m_refusedRedirect)
            return Failure::BadUrl;
        char *ip = nullptr;
        curl_easy_getinfo(m_transfer->easy, CURLINFO_PRIMARY_IP, &ip);
        return ip && *ip ? Failure::Transfer : Failure::BadUrl;
    }
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
        return Failure::Connect;
    default:
        return Failure::Transfer;
    }
}

void THttpCli::finish(Failure failure, const QString &errorText)
{
    if (m_state == State::Idle)
        return;
    m_state = State::Idle;
    m_failure = failure;
    m_errorText = errorText;
    if (failure != Failure::None && failure != Failure::Http) {
        m_status = 404;
        m_reason = errorText.toUtf8();
    }
    // Each handler may delete this client.
    const QPointer<THttpCli> alive(this);
    if (failure == Failure::None) {
        if (!m_documentBegun) {
            Q_EMIT documentBegin();
            if (!alive)
                return;
        }
        Q_EMIT documentEnd();
        if (!alive)
            return;
    }
    Q_EMIT requestDone(failure);
}

THttpCli *THttpCli::reportingClient(void *transfer)
{
    THttpCli *client = static_cast<CurlTransfer *>(transfer)->client;
    return client && client->m_state == State::Running ? client : nullptr;
}

size_t THttpCli::headerCallback(char *data, size_t size, size_t count, void *transfer)
{
    THttpCli *client = reportingClient(transfer);
    return client ? client->headerLine(QByteArrayView(data, qsizetype(size * count))) : 0;
}

size_t THttpCli::writeCallback(char *data, size_t size, size_t count, void *transfer)
{
    THttpCli *client = reportingClient(transfer);
    return client ? client->bodyData(QByteArrayView(data, qsizetype(size * count))) : 0;
}

int THttpCli::prereqCallback(void *transfer, char *, char *, int, int)
{
    THttpCli *client = reportingClient(transfer);
    if (!client || !client->emitInsideTransfer([client] { Q_EMIT client->commandSent(); }))
        return CURL_PREREQFUNC_ABORT;
    return client->m_abortRequested ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

template<typename Emit> bool THttpCli::emitInsideTransfer(Emit emitSignal)
{
    CurlTransfer *transfer = m_transfer;
    m_inCallback = true;
    emitSignal();
    // Compared, never read through: a handler may have deleted this client.
    if (transfer->client != this)
        return false;
    m_inCallback = false;
    return true;
}

QByteArray THttpCli::responseHeader(QByteArrayView name) const
{
    for (const QByteArray &line : m_headerLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon == name.size() && QByteArrayView(line).first(colon).compare(name, Qt::CaseInsensitive) == 0)
            return line.sliced(colon + 1).trimmed();
    }
    return {};
}

size_t THttpCli::headerLine(QByteArrayView rawLine)
{
    const QByteArrayView line = withoutLineEnd(rawLine);
    if (!m_inHeader) {
        const auto [status, reason] = parseStatusLine(line);
        if (status == 0)
            return size_t(rawLine.size()); // curl judges what is not a status line
        m_status = status;
        m_reason = reason;
        m_headerLines.clear();
        m_inHeader = true;
        m_refusedLocation = false;
        return size_t(rawLine.size());
    }
    if (!line.isEmpty()) {
        if (const auto location = locationOf(line))
            m_refusedLocation = namesOtherScheme(*location);
        if (m_headerLines.size() < MaxKeptHeaderLines)
            m_headerLines.append(line.toByteArray());
        return size_t(rawLine.size());
    }

    // The end of one response header. Interim answers are not reported.
    m_inHeader = false;
    if (m_status < 200)
        return size_t(rawLine.size());
    m_refusedRedirect = m_refusedRedirect || (m_refusedLocation && m_status >= 300 && m_status < 400);
    char *answeredFrom = nullptr;
    if (curl_easy_getinfo(m_transfer->easy, CURLINFO_EFFECTIVE_URL, &answeredFrom) == CURLE_OK && answeredFrom)
        m_documentUrl = answeredFrom;
    const int status = m_status;
    const QByteArray reason = m_reason;
    if (!emitInsideTransfer([&] { Q_EMIT headerEnd(status, reason); }))
        return 0;
    if (m_abortRequested)
        return 0;
    if (m_status >= 400) {
        m_httpError = true;
        return 0;
    }
    return size_t(rawLine.size());
}

size_t THttpCli::bodyData(QByteArrayView chunk)
{
    if (!m_documentBegun) {
        m_documentBegun = true;
        if (!emitInsideTransfer([this] { Q_EMIT documentBegin(); }))
            return 0;
    }
    m_received += chunk.size();
    if (m_keepDocument)
        m_document.append(chunk);
    if (isSignalConnected(QMetaMethod::fromSignal(&THttpCli::documentData))
        && !emitInsideTransfer([&] { Q_EMIT documentData(chunk.toByteArray()); }))
        return 0;
    return m_abortRequested ? 0 : size_t(chunk.size());
}
