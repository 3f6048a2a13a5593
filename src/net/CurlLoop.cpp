/*
 * Turns curl's socket and timer requests into Qt notifiers and a timer, and passes their events
 * back through curl_multi_socket_action. After each such call finishTransfers drains curl's
 * message queue, detaches each finished handle and tells its client. The client pointer travels in
 * the handle's CURLOPT_PRIVATE. A handle must be out of the multi handle, by remove or by
 * finishing, before it is given back.
 */
#include "CurlLoop.h"

#include "THttpCli.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

namespace {

// The notifiers of one socket that curl asked us to watch.
struct SocketWatch
{
    QSocketNotifier *read = nullptr;
    QSocketNotifier *write = nullptr;

    ~SocketWatch()
    {
        // curl may close the socket right after this; a notifier left enabled until its
        // deferred deletion could fire for a new socket that reuses the number.
        for (QSocketNotifier *n : {read, write}) {
            if (n) {
                n->setEnabled(false);
                // Deleted later because curl may drop the socket from within this notifier's own
                // activated signal, by way of socketReady.
                n->deleteLater();
            }
        }
    }
};

// Becomes null by itself when the application object deletes the loop, which is how existing() can
// tell.
QPointer<CurlLoop> theLoop;

} // namespace

CurlLoop &CurlLoop::instance()
{
    if (!theLoop)
        theLoop = new CurlLoop(QCoreApplication::instance());
    return *theLoop;
}

CurlLoop *CurlLoop::existing()
{
    return theLoop;
}

CurlLoop::CurlLoop(QObject *parent)
    : QObject(parent)
{
    // A static, so curl's global set-up runs once even if a second loop is made.
    static const CURLcode globalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    Q_UNUSED(globalInit);
    m_multi = curl_multi_init();
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CurlLoop::timeout);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlLoop::socketCallback);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlLoop::timerCallback);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
}

CurlLoop::~CurlLoop()
{
    // Clients still alive lose their loop: they must not reach a dead multi handle.
    m_timer->stop();
    for (CURL *easy : std::as_const(m_spareHandles))
        curl_easy_cleanup(easy);
    curl_multi_cleanup(m_multi);
}

CURL *CurlLoop::takeHandle()
{
    return m_spareHandles.isEmpty() ? curl_easy_init() : m_spareHandles.takeLast();
}

void CurlLoop::giveBack(CURL *easy)
{
    // Enough for the largest run; beyond that, handles are freed.
    constexpr qsizetype MaxSpare = 512;
    if (m_spareHandles.size() >= MaxSpare) {
        curl_easy_cleanup(easy);
        return;
    }
    // The old options point into the client that gave the handle back, so they are cleared before
    // another client takes it.
    curl_easy_reset(easy);
    m_spareHandles.append(easy);
}

bool CurlLoop::add(THttpCli *client, CURL *easy)
{
    // The client resets the handle for each request, which clears this pointer too, so it is set
    // again on every add.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, client);
    return curl_multi_add_handle(m_multi, easy) == CURLM_OK;
}

void CurlLoop::remove(CURL *easy)
{
    curl_multi_remove_handle(m_multi, easy);
}

int CurlLoop::socketCallback(CURL *, curl_socket_t socket, int what, void *loop, void *watch)
{
    static_cast<CurlLoop *>(loop)->watchSocket(socket, what, watch);
    return 0;
}

int CurlLoop::timerCallback(CURLM *, long timeoutMs, void *loop)
{
    QTimer *timer = static_cast<CurlLoop *>(loop)->m_timer;
    // curl passes -1 for no time-out; 0 fires on the next pass of the event loop, which is how an
    // added handle gets going.
    if (timeoutMs < 0)
        timer->stop();
    else
        timer->start(int(timeoutMs));
    return 0;
}

void CurlLoop::watchSocket(curl_socket_t socket, int what, void *watchPointer)
{
    auto *watch = static_cast<SocketWatch *>(watchPointer);
    if (what == CURL_POLL_REMOVE) {
        delete watch;
        curl_multi_assign(m_multi, socket, nullptr);
        return;
    }
    if (!watch) {
        watch = new SocketWatch;
        curl_multi_assign(m_multi, socket, watch);
    }
    // A notifier is made when first wanted and afterwards only switched: going from CURL_POLL_IN
    // to CURL_POLL_OUT disables read and creates write.
    const auto ensure = [&](QSocketNotifier *&notifier, QSocketNotifier::Type type, int mask, bool wanted) {
        if (wanted && !notifier) {
            notifier = new QSocketNotifier(qintptr(socket), type, this);
            connect(notifier, &QSocketNotifier::activated, this,
                    [this, socket, mask] { socketReady(socket, mask); });
        }
        if (notifier)
            notifier->setEnabled(wanted);
    };
    ensure(watch->read, QSocketNotifier::Read, CURL_CSELECT_IN, what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    ensure(watch->write, QSocketNotifier::Write, CURL_CSELECT_OUT, what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
}

void CurlLoop::socketReady(curl_socket_t socket, int eventMask)
{
    curl_multi_socket_action(m_multi, socket, eventMask, &m_running);
    finishTransfers();
}

void CurlLoop::timeout()
{
    curl_multi_socket_action(m_multi, CURL_SOCKET_TIMEOUT, 0, &m_running);
    finishTransfers();
}

void CurlLoop::finishTransfers()
{
    int pending = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &pending)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // Copied out first, since removing the handle invalidates the message.
        CURL *easy = message->easy_handle;
        const CURLcode result = message->data.result;
        void *client = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &client);
        // Detached before the client hears of it, so that its handlers can start the handle again
        // or give it back.
        curl_multi_remove_handle(m_multi, easy);
        // The client's handlers may start, abort or release other transfers; the
        // message queue stays valid because only this loop reads it.
        if (client)
            static_cast<THttpCli *>(client)->transferDone(result);
    }
}
