/*
 * Runs one HTTP request at a time on a curl easy handle and reports it by signals, or waits for it
 * in a nested event loop. start() sets the options afresh and hands the handle to CurlLoop; curl
 * then calls the static callbacks, which emit the progress signals, and the loop ends with
 * transferDone, which leads to finish(). The state goes from Idle to Running to Finishing and
 * back, and a new request is taken only when Idle. Handlers run inside curl's callbacks, so an
 * abort from one is noted and carried out by the callback's return value.
 */
#include "THttpCli.h"

#include "CurlLoop.h"

#include <QEventLoop>
#include <QMetaMethod>

namespace {

const char *const AcceptHeader = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
const char *const UserAgent = "Mozilla/3.0 (compatible)";
constexpr long MaxRedirects = 20;

// The status code and reason phrase of a status line "HTTP/x.y ddd reason"; status 0
// when the line is not one.
std::pair<int, QByteArray> parseStatusLine(QByteArrayView line)
{
    if (!line.startsWith("HTTP/"))
        return {0, {}};
    const qsizetype space = line.indexOf(' ');
    // Needs the space and three characters after it: "HTTP/1.0 200 OK" gives 200 and "OK",
    // "HTTP/1.0 200" gives 200 and an empty reason, "HTTP/1.0 20" is refused.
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

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

THttpCli::THttpCli(QObject *parent)
    : QObject(parent), m_easy(CurlLoop::instance().takeHandle())
{
}

THttpCli::~THttpCli()
{
    CurlLoop *loop = CurlLoop::existing();
    if (!loop) {
        // The application, and with it every transfer, has ended already.
        curl_easy_cleanup(m_easy);
    } else {
        // Only a Running handle is still in the loop; in the other states it was taken out already
        // or never got in.
        if (m_state == State::Running)
            loop->remove(m_easy);
        loop->giveBack(m_easy);
    }
    curl_slist_free_all(m_headerList);
}

void THttpCli::setProxy(const QByteArray &host, const QByteArray &port, const QByteArray &userName,
                        const QByteArray &password)
{
    m_proxyHost = host;
    m_proxyPort = port;
    m_proxyUser = userName;
    m_proxyPassword = password;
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
    // finish() sets Idle before it emits requestDone, so the state tells a finished request from a
    // loop that was quit for another reason.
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

void THttpCli::start(bool post, const QByteArray &body)
{
    if (m_state != State::Idle) {
        qWarning("THttpCli: a request was started while another is in flight");
        return;
    }
    m_state = State::Running;
    m_status = 0;
    m_reason.clear();
    m_inHeader = false;
    m_documentBegun = false;
    m_abortRequested = false;
    m_httpError = false;
    m_received = 0;
    m_document.clear();
    m_failure = Failure::None;
    m_errorText.clear();
    m_curlError[0] = 0;

    // Wipes what the previous request left, such as its body or proxy, so a GET after a POST is a
    // GET again.
    curl_easy_reset(m_easy);
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_URL, m_url.constData());
    curl_easy_setopt(m_easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(m_easy, CURLOPT_USERAGENT, UserAgent);
    if (!m_reference.isEmpty())
        curl_easy_setopt(m_easy, CURLOPT_REFERER, m_reference.constData());
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_easy, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_curlError);

    // curl does not copy the list, so the old one is freed only now that the reset has dropped it,
    // and the new one must live as long as the transfer.
    curl_slist_free_all(m_headerList);
    m_headerList = curl_slist_append(nullptr, AcceptHeader);
    // curl would add this to requests through a proxy; we send our headers only.
    m_headerList = curl_slist_append(m_headerList, "Proxy-Connection:");
    for (const QByteArray &header : std::as_const(m_extraHeaders))
        m_headerList = curl_slist_append(m_headerList, header.constData());
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headerList);

    if (post) {
        // Kept in a member because curl reads the body from this memory while it sends. The size
        // is given apart, so a body may hold zero bytes.
        m_body = body;
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_body.size()));
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDS, m_body.constData());
    }

    if (!m_proxyHost.isEmpty()) {
        curl_easy_setopt(m_easy, CURLOPT_PROXY, m_proxyHost.constData());
        bool ok = false;
        // " 3128 " gives 3128; an empty or non-numeric port gives 80.
        const long port = m_proxyPort.trimmed().toLong(&ok);
        // curl takes a port written in the host before this one.
        curl_easy_setopt(m_easy, CURLOPT_PROXYPORT, ok ? port : 80L);
        if (!m_proxyUser.isEmpty()) {
            curl_easy_setopt(m_easy, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(m_easy, CURLOPT_PROXYUSERNAME, m_proxyUser.constData());
            curl_easy_setopt(m_easy, CURLOPT_PROXYPASSWORD, m_proxyPassword.constData());
        }
    } else {
        // Never pick a proxy up from the environment: the settings decide.
        curl_easy_setopt(m_easy, CURLOPT_PROXY, "");
    }

    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &THttpCli::headerCallback);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &THttpCli::writeCallback);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_PREREQFUNCTION, &THttpCli::prereqCallback);
    curl_easy_setopt(m_easy, CURLOPT_PREREQDATA, this);

    if (!CurlLoop::instance().add(this, m_easy)) {
        // Queued, so the failure is reported after start() has returned; a client deleted before
        // then drops the call.
        QMetaObject::invokeMethod(
            this, [this] { finish(Failure::Transfer, QStringLiteral("The request could not be started")); },
            Qt::QueuedConnection);
        m_state = State::Finishing;
    }
}

// Ends a Running request and does nothing in the other states. Outside a callback the handle
// leaves the loop at once, so curl reports nothing more and finish() is queued here; requestDone
// arrives after Abort has returned.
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
    CurlLoop::instance().remove(m_easy);
    m_state = State::Finishing;
    QMetaObject::invokeMethod(this, [this] { finish(Failure::Aborted, QStringLiteral("Aborted")); },
                              Qt::QueuedConnection);
}

void THttpCli::transferDone(CURLcode result)
{
    if (m_state != State::Running)
        return;
    m_state = State::Finishing;
    const Failure failure = failureOf(result);
    // An HTTP error reads like "404 Not Found". For other failures curl's detailed message is
    // preferred, and its general text for the code is used when the buffer is empty.
    QString text;
    if (failure == Failure::Aborted)
        text = QStringLiteral("Aborted");
    else if (failure == Failure::Http)
        text = QStringLiteral("%1 %2").arg(m_status).arg(QString::fromLatin1(m_reason));
    else if (failure != Failure::None)
        text = QString::fromLocal8Bit(m_curlError[0] ? m_curlError : curl_easy_strerror(result));
    finish(failure, text);
}

// The two flags go first: a callback that stops the transfer makes curl return a general error,
// which would hide whether the reason was an abort or a status of 400 and above.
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
        return Failure::BadUrl;
    case CURLE_UNSUPPORTED_PROTOCOL: {
        // Also what curl says of an answer that is not HTTP; only a request that never
        // reached a server has a bad address.
        char *ip = nullptr;
        curl_easy_getinfo(m_easy, CURLINFO_PRIMARY_IP, &ip);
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
    // A failure other than an HTTP error is given status 404 with the error text as its reason,
    // replacing for instance a 200 whose body broke off; an HTTP error keeps the server's own.
    if (failure != Failure::None && failure != Failure::Http) {
        m_status = 404;
        m_reason = errorText.toUtf8();
    }
    if (failure == Failure::None) {
        // An empty body never reached bodyData, so documentBegin is sent here to keep the pair
        // complete.
        if (!m_documentBegun)
            Q_EMIT documentBegin();
        Q_EMIT documentEnd();
    }
    Q_EMIT requestDone(failure);
}

size_t THttpCli::headerCallback(char *data, size_t size, size_t count, void *client)
{
    return static_cast<THttpCli *>(client)->headerLine(QByteArrayView(data, qsizetype(size * count)));
}

size_t THttpCli::writeCallback(char *data, size_t size, size_t count, void *client)
{
    return static_cast<THttpCli *>(client)->bodyData(QByteArrayView(data, qsizetype(size * count)));
}

int THttpCli::prereqCallback(void *clientPointer, char *, char *, int, int)
{
    auto *client = static_cast<THttpCli *>(clientPointer);
    // curl calls this when the connection is up but the request is not yet sent, so an abort from
    // commandSent keeps it from going out.
    client->m_inCallback = true;
    Q_EMIT client->commandSent();
    client->m_inCallback = false;
    return client->m_abortRequested ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

// Gets one header line per call, also for the redirects that curl follows. A status line opens the
// header and the empty line closes it. A line that is accepted must return its raw length, line
// end included; a smaller count makes curl fail the transfer.
size_t THttpCli::headerLine(QByteArrayView rawLine)
{
    const QByteArrayView line = withoutLineEnd(rawLine);
    if (!m_inHeader) {
        const auto [status, reason] = parseStatusLine(line);
        if (status == 0)
            return size_t(rawLine.size()); // curl judges what is not a status line
        m_status = status;
        m_reason = reason;
        m_inHeader = true;
        return size_t(rawLine.size());
    }
    if (!line.isEmpty())
        return size_t(rawLine.size());

    // The end of one response header. Interim answers are not reported.
    m_inHeader = false;
    if (m_status < 200)
        return size_t(rawLine.size());
    m_inCallback = true;
    Q_EMIT headerEnd(m_status, m_reason);
    m_inCallback = false;
    if (m_abortRequested)
        return 0;
    if (m_status >= 400) {
        // Returning 0 ends the transfer before the error page is read; the flag lets failureOf
        // tell this from a broken connection.
        m_httpError = true;
        return 0;
    }
    return size_t(rawLine.size());
}

size_t THttpCli::bodyData(QByteArrayView chunk)
{
    m_inCallback = true;
    if (!m_documentBegun) {
        m_documentBegun = true;
        Q_EMIT documentBegin();
    }
    m_received += chunk.size();
    if (m_keepDocument)
        m_document.append(chunk);
    if (isSignalConnected(QMetaMethod::fromSignal(&THttpCli::documentData)))
        Q_EMIT documentData(chunk.toByteArray());
    m_inCallback = false;
    return m_abortRequested ? 0 : size_t(chunk.size());
}
