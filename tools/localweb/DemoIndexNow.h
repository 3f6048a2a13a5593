#pragma once

#include "LocalHttpServer.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>

// The demo world's IndexNow endpoint, which behaves as the real ones do: it takes a JSON
// post of host, key, keyLocation and urlList, checks its form, the key's form and that
// every address is on the host (400 or 422), fetches the key location from the site and
// compares what it holds with the key (403), and answers a burst of posts with 429 and
// Retry-After. A post that passes is accepted with 200.
class DemoIndexNow : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *Path = "/indexnow";
    // More posts than this within BurstSeconds are a burst.
    static constexpr int BurstPosts = 5;
    static constexpr int BurstSeconds = 10;
    static constexpr int RetryAfterSeconds = 2;
    static constexpr int MaxUrls = 10000;
    static constexpr int KeyFetchMs = 10000;

    // `accepted` is told of every post that passes, with a line of what it held.
    explicit DemoIndexNow(std::function<void(const LocalHttpServer::Request &, const QByteArray &)> accepted,
                          QObject *parent = nullptr);

    LocalHttpServer::Answer answer(const LocalHttpServer::Request &request);

private:
    std::function<void(const LocalHttpServer::Request &, const QByteArray &)> m_accepted;
    QList<QDateTime> m_recentPosts;
};
