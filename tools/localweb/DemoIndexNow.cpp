/*
 * Judges one IndexNow post in stages, and the first check that fails decides the status. Method,
 * burst count, content type, JSON shape, key form and addresses are settled at once. A post that
 * gets through them is given a deferred answer, which fetches the key file from the site and
 * replies when that request ends. Only then is m_accepted called. The list m_recentPosts is what
 * one post leaves behind for the next.
 */
#include "DemoIndexNow.h"

#include "core/indexing/IndexNowSettings.h"
#include "core/net/THttpCli.h"
#include "core/net/WebAddress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

namespace {

using Answer = LocalHttpServer::Answer;

// Assigning the headers replaces the whole list, so a caller that needs one more, such as
// Retry-After, appends it to what this returns.
Answer plain(const QByteArray &statusLine, const QByteArray &text)
{
    Answer a = Answer::status(statusLine, {text + "\r\n"});
    a.headers = {"Content-Type: text/plain; charset=utf-8"};
    return a;
}

} // namespace

DemoIndexNow::DemoIndexNow(std::function<void(const LocalHttpServer::Request &, const QByteArray &)> accepted,
                           QObject *parent)
    : QObject(parent),
      m_accepted(std::move(accepted))
{
}

Answer DemoIndexNow::answer(const LocalHttpServer::Request &request)
{
    if (request.method != "POST")
        return plain("HTTP/1.0 400 Bad Request", "Post the addresses as JSON");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Times are appended in order of arrival, so taking them off the front until one is younger
    // than 10 seconds leaves just the current window.
    while (!m_recentPosts.isEmpty() && m_recentPosts.front().secsTo(now) >= BurstSeconds)
        m_recentPosts.removeFirst();
    // The post is counted before it is judged, so a refused or malformed one uses up the allowance
    // too. Five posts within the window go on to the checks below, the sixth gets 429.
    m_recentPosts.append(now);
    if (m_recentPosts.size() > BurstPosts) {
        Answer a = plain("HTTP/1.0 429 Too Many Requests", "Too many requests; try again later");
        a.headers << "Retry-After: " + QByteArray::number(RetryAfterSeconds);
        return a;
    }

    if (!request.header("Content-Type").toLower().startsWith("application/json"))
        return plain("HTTP/1.0 400 Bad Request", "The body must be application/json");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    // A document that is not an object gives an empty one here, so the form can be tested in one
    // condition afterwards.
    const QJsonObject o = doc.object();
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !o.value(u"host").isString()
        || !o.value(u"key").isString() || !o.value(u"urlList").isArray())
        return plain("HTTP/1.0 400 Bad Request", "Expected {\"host\", \"key\", \"keyLocation\", \"urlList\"}");
    // QUrl gives hosts in lower case, so the posted host is lowered once for the comparisons
    // below.
    const QString host = o.value(u"host").toString().toLower();
    const QByteArray key = o.value(u"key").toString().toUtf8();
    const QJsonArray urls = o.value(u"urlList").toArray();
    if (!IndexNowSettings::isValidKey(key))
        return plain("HTTP/1.0 422 Unprocessable Entity", "The key does not match the protocol's form");
    if (urls.isEmpty() || urls.size() > MaxUrls)
        return plain("HTTP/1.0 400 Bad Request", "urlList must hold 1 to 10000 addresses");
    // One address that is no string, no web address or on another host refuses the whole post.
    for (const QJsonValue &value : urls) {
        const QUrl url(value.toString(), QUrl::StrictMode);
        if (!value.isString() || !isWebAddress(url) || url.host() != host)
            return plain("HTTP/1.0 422 Unprocessable Entity", "An address is not on the host");
    }
    const QUrl location = o.contains(u"keyLocation")
                              ? QUrl(o.value(u"keyLocation").toString(), QUrl::StrictMode)
                              : QUrl(QStringLiteral("http://%1/%2.txt").arg(host, QString::fromUtf8(key)));
    // Only the site itself is asked for the key: the endpoint fetches nothing else.
    if (!isWebAddress(location) || location.host() != host)
        return plain("HTTP/1.0 422 Unprocessable Entity", "The key location is not on the host");

    const QByteArray summary = host.toUtf8() + ": " + QByteArray::number(urls.size()) + " addresses, first "
                               + urls.first().toString().toUtf8();
    // The lambda outlives this call, so it holds copies of the request and of what was read from
    // it.
    return Answer::deferred([this, request, key, location, summary](std::function<void(const Answer &)> reply) {
        auto *client = new THttpCli(this);
        // The endpoint asks the site directly, as a real endpoint would, not through the
        // proxy a test may have put in force for Orvane.
        client->setProxy({}, {}, {}, {});
        client->setKeepDocument(true);
        client->setURL(location.toEncoded());
        // A key file is a few bytes, and a site that keeps it to itself is not waited for.
        connect(client, &THttpCli::documentData, client, [client] {
            if (client->RcvdCount() > 4096)
                client->Abort();
        });
        // With the client as context the timer is dropped once the client is deleted, so it ends
        // only a fetch that is still there.
        QTimer::singleShot(KeyFetchMs, client, [client] { client->Abort(); });
        connect(client, &THttpCli::requestDone, this,
                [this, client, request, key, summary, reply](THttpCli::Failure failure) {
                    // The client is still emitting its signal here, so it is deleted later and not
                    // at once.
                    client->deleteLater();
                    // Trimming lets a key file end with a line break.
                    if (failure != THttpCli::Failure::None || client->document().trimmed() != key) {
                        reply(plain("HTTP/1.0 403 Forbidden", "The key is not valid for this site"));
                        return;
                    }
                    m_accepted(request, summary);
                    reply(plain("HTTP/1.0 200 OK", "Thank you: the addresses were received"));
                });
        // The request starts after the connections are made, so none of its signals is missed.
        client->GetASync();
    });
}
