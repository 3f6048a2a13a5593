#pragma once

#include <QList>
#include <QObject>

#include <curl/curl.h>

class QTimer;
class THttpCli;

// Drives libcurl's multi interface from the Qt event loop: curl tells which sockets to
// watch and when its next time-out is due, socket notifiers and one single-shot timer
// hand the events back. Every transfer of the program runs here, on the one thread.
class CurlLoop : public QObject
{
    Q_OBJECT
public:
    // The program's loop, created on first use and owned by the application object.
    static CurlLoop &instance();
    // The loop when it exists still; nothing once the application has ended.
    static CurlLoop *existing();

    ~CurlLoop() override;

    // An easy handle for a client, from the handles that ended clients gave back: a run
    // makes thousands of clients, and a fresh handle costs allocations curl can keep.
    CURL *takeHandle();
    void giveBack(CURL *easy);

    // Starts the client's easy handle; false when curl refused it.
    bool add(THttpCli *client, CURL *easy);
    // Takes the handle out of the loop; curl forgets its transfer at once.
    void remove(CURL *easy);

private:
    explicit CurlLoop(QObject *parent);

    static int socketCallback(CURL *easy, curl_socket_t socket, int what, void *loop, void *watch);
    static int timerCallback(CURLM *multi, long timeoutMs, void *loop);

    void watchSocket(curl_socket_t socket, int what, void *watch);
    void socketReady(curl_socket_t socket, int eventMask);
    void timeout();
    // Hands every finished transfer to its client.
    void finishTransfers();

    CURLM *m_multi = nullptr;
    QList<CURL *> m_spareHandles;
    QTimer *m_timer = nullptr;
    int m_running = 0;
};
