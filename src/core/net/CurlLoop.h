#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <memory>
#include <vector>

#include <curl/curl.h>

class QSocketNotifier;
class QTimer;
class THttpCli;
class TrustedCertificates;

// One easy handle and everything curl reads through it while a transfer runs: the header
// list, the body and the error text. The loop owns it, not the client: a client may be
// released while curl still holds its handle (from inside another transfer's callback,
// where curl refuses to let go), and every pointer curl was given must stay valid until
// curl has let go. Its callbacks report to `client` only while it is set.
struct CurlTransfer
{
    enum class Place {
        Idle, // not in curl
        Adding, // to be handed to curl once curl's callbacks have returned
        InCurl, // curl drives it
        Removing, // to be taken from curl once curl's callbacks have returned
    };

    CURL *easy = nullptr;
    THttpCli *client = nullptr;
    // The request's own header lines, in the order they go out, and the list curl reads
    // them through: its nodes point into the lines, so a request costs no list of its own.
    QList<QByteArray> headerLines;
    std::vector<curl_slist> headerNodes;
    QByteArray body;
    // The certificates trusted besides the system's when the request started; curl reads
    // them when it makes the connection, however the set in force changes meanwhile.
    std::shared_ptr<const TrustedCertificates> trust;
    // curl's cookie engine is on for the handle.
    bool cookieEngine = false;
    // Empties the handle's cookies and switches its engine off: this curl loses the
    // engine's list of cookie files, unfreed, at the reset before the next request, and a
    // handle passes from one client to another with nothing of the last one's cookies.
    void dropCookies();
    char error[CURL_ERROR_SIZE] = {};
    Place place = Place::Idle;
    int deferrals = 0; // entries in the loop's list of what was put off; never freed while any
    // Grows whenever a socket of the transfer is ready to be read or written: bytes move,
    // also where curl reports nothing yet (a header that arrives a byte at a time).
    quint64 heard = 0;
};

// Drives libcurl's multi interface from the Qt event loop. curl says which sockets to
// watch and when its next time-out is due; the sockets are watched through one epoll set,
// so the Qt loop watches a single descriptor however many transfers run, and a
// connection costs two system calls instead of socket notifiers made and destroyed. Every
// transfer of the program runs here, on the one thread.
//
// curl refuses to add or remove a handle from inside its own callbacks. Clients start,
// abort and are released from their handlers, which run inside those callbacks, so what
// curl would refuse there is done as soon as curl has returned.
class CurlLoop : public QObject
{
    Q_OBJECT
public:
    // The program's loop, created on first use and owned by the application object.
    static CurlLoop &instance();
    // The loop when it exists still; nothing once the application has ended.
    static CurlLoop *existing();

    ~CurlLoop() override;

    // A transfer for a client, from those that ended clients gave back: a run makes
    // thousands of clients, and a fresh handle costs allocations curl can keep.
    CurlTransfer *acquire(THttpCli *client);
    // The client has gone: its transfer ends and returns to the spares once curl has let go.
    void release(CurlTransfer *transfer);

    // Hands the prepared transfer to curl; false when curl refused it.
    bool start(CurlTransfer *transfer);
    // Takes the transfer from curl; curl forgets it without a word to the client.
    void stop(CurlTransfer *transfer);

private:
    explicit CurlLoop(QObject *parent);

    static int socketCallback(CURL *easy, curl_socket_t socket, int what, void *loop, void *socketData);
    static int timerCallback(CURLM *multi, long timeoutMs, void *loop);

    void watchSocket(CURL *easy, curl_socket_t socket, int what, void *socketData);
    void socketsReady();
    void timeout();
    // What was put off while curl was busy, then every finished transfer to its client.
    void afterCurl();
    void doDeferred();
    void finishTransfers();
    // curl no longer holds the transfer; without a client it returns to the spares.
    void setIdle(CurlTransfer *transfer);
    void defer(CurlTransfer *transfer, CurlTransfer::Place place);
    void putAway(CurlTransfer *transfer);
    bool insideCurl() const { return m_insideCurl > 0; }

    CURLM *m_multi = nullptr;
    int m_epoll = -1;
    QSocketNotifier *m_epollNotifier = nullptr;
    QTimer *m_timer = nullptr;
    int m_running = 0;
    int m_insideCurl = 0;
    QSet<CurlTransfer *> m_transfers; // every transfer, spare or in use
    QList<CurlTransfer *> m_spares;
    QList<CurlTransfer *> m_deferred;
    QHash<curl_socket_t, CurlTransfer *> m_socketOwners; // the transfer each watched socket serves
};
