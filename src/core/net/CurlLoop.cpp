#include "CurlLoop.h"

#include "THttpCli.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>

namespace {

QPointer<CurlLoop> theLoop;

// Enough spare transfers for the largest run; beyond that, handles are freed.
constexpr qsizetype MaxSpares = 512;
// Ready sockets taken from the epoll set at a time; more come at the next turn.
constexpr int MaxEvents = 128;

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

CurlLoop::CurlLoop(QObject *parent) : QObject(parent)
{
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

    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0)
        qFatal("CurlLoop: no epoll set (%d)", errno);
    m_epollNotifier = new QSocketNotifier(qintptr(m_epoll), QSocketNotifier::Read, this);
    connect(m_epollNotifier, &QSocketNotifier::activated, this, &CurlLoop::socketsReady);
}

CurlLoop::~CurlLoop()
{
    // Clients still alive lose their transfers: they must not reach a dead multi handle.
    m_timer->stop();
    delete m_epollNotifier;
    for (CurlTransfer *t : std::as_const(m_transfers)) {
        if (t->place == CurlTransfer::Place::InCurl || t->place == CurlTransfer::Place::Removing)
            curl_multi_remove_handle(m_multi, t->easy);
        if (t->client)
            t->client->m_transfer = nullptr;
        curl_easy_cleanup(t->easy);
        delete t;
    }
    curl_multi_cleanup(m_multi);
    ::close(m_epoll);
}

void CurlTransfer::dropCookies()
{
    if (!cookieEngine)
        return;
    curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, nullptr);
    cookieEngine = false;
}

CurlTransfer *CurlLoop::acquire(THttpCli *client)
{
    CurlTransfer *t = nullptr;
    if (m_spares.isEmpty()) {
        t = new CurlTransfer;
        t->easy = curl_easy_init();
        m_transfers.insert(t);
    } else {
        t = m_spares.takeLast();
        // A client whose request was cut off may have left its cookies on the handle.
        t->dropCookies();
    }
    t->client = client;
    return t;
}

void CurlLoop::release(CurlTransfer *t)
{
    t->client = nullptr;
    if (t->place == CurlTransfer::Place::Idle)
        putAway(t);
    else
        stop(t);
}

void CurlLoop::setIdle(CurlTransfer *t)
{
    t->place = CurlTransfer::Place::Idle;
    if (!t->client)
        putAway(t);
}

void CurlLoop::putAway(CurlTransfer *t)
{
    t->body.clear();
    t->trust.reset();
    // One that the list of what was put off still names must live until that list is done.
    if (m_spares.size() < MaxSpares || t->deferrals > 0) {
        m_spares.append(t);
        return;
    }
    m_transfers.remove(t);
    curl_easy_cleanup(t->easy);
    delete t;
}

bool CurlLoop::start(CurlTransfer *t)
{
    curl_easy_setopt(t->easy, CURLOPT_PRIVATE, t);
    if (insideCurl()) {
        defer(t, CurlTransfer::Place::Adding);
        return true;
    }
    if (curl_multi_add_handle(m_multi, t->easy) != CURLM_OK)
        return false;
    t->place = CurlTransfer::Place::InCurl;
    return true;
}

void CurlLoop::stop(CurlTransfer *t)
{
    switch (t->place) {
    case CurlTransfer::Place::Idle:
    case CurlTransfer::Place::Removing:
        return;
    case CurlTransfer::Place::Adding:
        // Never handed over; the deferred list skips it.
        setIdle(t);
        return;
    case CurlTransfer::Place::InCurl:
        break;
    }
    if (insideCurl()) {
        defer(t, CurlTransfer::Place::Removing);
        return;
    }
    // Outside its callbacks curl lets go at once (or never held it).
    curl_multi_remove_handle(m_multi, t->easy);
    setIdle(t);
}

void CurlLoop::defer(CurlTransfer *t, CurlTransfer::Place place)
{
    t->place = place;
    ++t->deferrals;
    m_deferred.append(t);
}

int CurlLoop::socketCallback(CURL *easy, curl_socket_t socket, int what, void *loop, void *socketData)
{
    static_cast<CurlLoop *>(loop)->watchSocket(easy, socket, what, socketData);
    return 0;
}

int CurlLoop::timerCallback(CURLM *, long timeoutMs, void *loop)
{
    QTimer *timer = static_cast<CurlLoop *>(loop)->m_timer;
    if (timeoutMs < 0)
        timer->stop();
    else
        timer->start(int(timeoutMs));
    return 0;
}

void CurlLoop::watchSocket(CURL *easy, curl_socket_t socket, int what, void *socketData)
{
    if (what == CURL_POLL_REMOVE) {
        // curl may have closed it already, which took it out of the set.
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
        m_socketOwners.remove(socket);
        return;
    }
    void *owner = nullptr;
    if (easy && curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner) == CURLE_OK && owner)
        m_socketOwners.insert(socket, static_cast<CurlTransfer *>(owner));
    epoll_event event{};
    event.data.fd = socket;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT)
        event.events |= EPOLLIN;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT)
        event.events |= EPOLLOUT;
    // curl keeps a pointer per socket for us; any non-null one says the socket is in the set.
    const int first = socketData ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
    if (epoll_ctl(m_epoll, first, socket, &event) != 0) {
        const int second = first == EPOLL_CTL_ADD ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
        epoll_ctl(m_epoll, second, socket, &event);
    }
    if (!socketData)
        curl_multi_assign(m_multi, socket, this);
}

void CurlLoop::socketsReady()
{
    epoll_event events[MaxEvents];
    const int n = epoll_wait(m_epoll, events, MaxEvents, 0);
    ++m_insideCurl;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t e = events[i].events;
        int mask = 0;
        if (e & (EPOLLIN | EPOLLHUP | EPOLLERR))
            mask |= CURL_CSELECT_IN;
        if (e & EPOLLOUT)
            mask |= CURL_CSELECT_OUT;
        if (e & EPOLLERR)
            mask |= CURL_CSELECT_ERR;
        if (CurlTransfer *owner = m_socketOwners.value(events[i].data.fd); owner && m_transfers.contains(owner))
            ++owner->heard;
        curl_multi_socket_action(m_multi, events[i].data.fd, mask, &m_running);
    }
    --m_insideCurl;
    afterCurl();
}

void CurlLoop::timeout()
{
    ++m_insideCurl;
    curl_multi_socket_action(m_multi, CURL_SOCKET_TIMEOUT, 0, &m_running);
    --m_insideCurl;
    afterCurl();
}

void CurlLoop::afterCurl()
{
    doDeferred();
    finishTransfers();
}

void CurlLoop::doDeferred()
{
    // Outside curl's callbacks now: every add and remove is taken. A client's handlers,
    // run here when an add fails, may release transfers that stand further down the
    // list: none is freed while the list names it.
    const QList<CurlTransfer *> deferred = std::exchange(m_deferred, {});
    for (CurlTransfer *t : deferred) {
        --t->deferrals;
        if (t->place == CurlTransfer::Place::Removing) {
            curl_multi_remove_handle(m_multi, t->easy);
            setIdle(t);
        } else if (t->place == CurlTransfer::Place::Adding) {
            if (curl_multi_add_handle(m_multi, t->easy) == CURLM_OK) {
                t->place = CurlTransfer::Place::InCurl;
            } else {
                // A transfer being added has its client: releasing it stops the add.
                t->place = CurlTransfer::Place::Idle;
                t->client->transferDone(CURLE_FAILED_INIT);
            }
        }
    }
}

void CurlLoop::finishTransfers()
{
    int pending = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &pending)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL *easy = message->easy_handle;
        const CURLcode result = message->data.result;
        void *data = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &data);
        curl_multi_remove_handle(m_multi, easy);
        auto *t = static_cast<CurlTransfer *>(data);
        if (!t)
            continue;
        // Read first: a transfer without a client may be freed on going idle. The client's
        // handlers may start, abort or release other transfers; the message queue stays
        // valid because curl drops the messages of handles taken out.
        THttpCli *client = t->client;
        setIdle(t);
        if (client)
            client->transferDone(result);
    }
}
