// The HTTP client against the local test server: the exact request it sends, the order
// of its events, how each kind of failure ends, redirects, the proxy and https.

#include "core/data/DataPaths.h"
#include "core/net/ReadLimits.h"
#include "core/net/RequestGuard.h"
#include "core/net/THttpCli.h"
#include "core/net/TrustedCertificates.h"
#include "support/Printers.h"
#include "support/ProgramDirFixture.h"
#include "support/Settle.h"
#include "localweb/DemoCertificate.h"
#include "localweb/LocalHttpServer.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Answer = LocalHttpServer::Answer;
using Failure = THttpCli::Failure;

// Names each event as it arrives, to check their order and that the end comes once.
struct EventLog
{
    // The lambdas hold this and no context object is given, so destroying the log does not cut the
    // connections. The log has to be alive whenever its client emits.
    explicit EventLog(THttpCli &client)
    {
        QObject::connect(&client, &THttpCli::commandSent, [this] { events << "sent"; });
        // Status and reason are joined by one space, so 200 with "OK" is logged as "header 200 OK"
        // and both can be checked in one comparison.
        QObject::connect(&client, &THttpCli::headerEnd, [this](int status, const QByteArray &reason) {
            events << "header " + QByteArray::number(status) + ' ' + reason;
        });
        QObject::connect(&client, &THttpCli::documentBegin, [this] { events << "begin"; });
        QObject::connect(&client, &THttpCli::documentData,
                         [this](const QByteArray &chunk) { events << "data " + chunk; });
        QObject::connect(&client, &THttpCli::documentEnd, [this] { events << "end"; });
        QObject::connect(&client, &THttpCli::requestDone, [this](Failure f) {
            events << "done";
            ++doneCount;
            failure = f;
        });
    }
    QList<QByteArray> events;
    // Counted apart from the list, so a test that does not compare the whole order can still see a
    // second end.
    int doneCount = 0;
    // None is also the value before any end has come, so it proves success only after requestDone
    // has been waited for or counted.
    Failure failure = Failure::None;
};

// Order and repeats are kept, so comparing the result with a full list also fails on an extra,
// missing or moved header.
QList<QByteArray> headerNames(const LocalHttpServer::Request &request)
{
    QList<QByteArray> names;
    for (const QByteArray &line : request.headerLines)
        if (!line.isEmpty())
            names << line.left(line.indexOf(':'));
    return names;
}

} // namespace

TEST(HttpClient, PostSendsHttp10WithExactlyTheBrowserHeaders)
{
    LocalHttpServer server;
    THttpCli client;
    client.setURL(server.url("/cgi-bin/add.cgi"));
    client.setReference("http://engine.example/add.html");
    EXPECT_EQ(client.Post("&url=http%3A%2F%2Fa&title=T"), Failure::None);

    // An assertion that stops the test, because the next line indexes the first request and would
    // read past an empty list.
    ASSERT_EQ(server.requests().size(), 1);
    const auto &r = server.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/cgi-bin/add.cgi");
    EXPECT_EQ(r.version, "HTTP/1.0");
    EXPECT_EQ(headerNames(r),
              (QList<QByteArray>{"Host", "User-Agent", "Referer", "Accept", "Content-Length", "Content-Type"}));
    EXPECT_EQ(r.header("Host"), server.hostPort());
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/3.0 (compatible)");
    EXPECT_EQ(r.header("Accept"), "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    EXPECT_EQ(r.header("Referer"), "http://engine.example/add.html");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    // The leading "&" and the escapes arrive exactly as given to Post: the client neither tidies
    // nor encodes a body again.
    EXPECT_EQ(r.body, "&url=http%3A%2F%2Fa&title=T");
}

TEST(HttpClient, GetWithoutReferenceSendsNoRefererAndExtraHeadersWhenAsked)
{
    LocalHttpServer server;
    THttpCli client;
    client.setURL(server.url("/search?&q=x"));
    client.setExtraHeaders({"Pragma: no-cache"});
    EXPECT_EQ(client.Get(), Failure::None);
    ASSERT_EQ(server.requests().size(), 1);
    const auto &r = server.requests()[0];
    EXPECT_EQ(r.method, "GET");
    // The "&" directly after "?" is kept; the query is not normalised.
    EXPECT_EQ(r.target, "/search?&q=x");
    // The extra header comes after the client's own. The exact list also shows that no Referer,
    // Content-Length or Content-Type goes with a plain GET.
    EXPECT_EQ(headerNames(r), (QList<QByteArray>{"Host", "User-Agent", "Accept", "Pragma"}));
    EXPECT_TRUE(r.body.isEmpty());
}

// A client that keeps cookies sends them back with its next request, as a browser does
// within a visit; they are its own, and never reach the client that gets its handle next.
TEST(HttpClient, KeptCookiesGoBackWithTheNextRequestAndStayTheClientsOwn)
{
    LocalHttpServer server;
    LocalHttpServer::Answer page = LocalHttpServer::Answer::status("HTTP/1.0 200 OK", {"<p>form</p>"});
    page.headers = {"Set-Cookie: sid=abc; Path=/"};
    server.setAnswer("/page", page);
    server.setDefaultAnswer(LocalHttpServer::Answer::status("HTTP/1.0 200 OK"));
    {
        THttpCli client;
        client.setKeepCookies(true);
        client.setURL(server.url("/page"));
        ASSERT_EQ(client.Get(), THttpCli::Failure::None);
        client.setURL(server.url("/send"));
        ASSERT_EQ(client.Post("a=1"), THttpCli::Failure::None);
    }
    {
        THttpCli next;
        next.setKeepCookies(true);
        next.setURL(server.url("/send"));
        ASSERT_EQ(next.Get(), THttpCli::Failure::None);
    }
    // Without kept cookies, on the handle the others had, a page that sets one twice.
    THttpCli without;
    without.setURL(server.url("/page"));
    ASSERT_EQ(without.Get(), THttpCli::Failure::None);
    ASSERT_EQ(without.Get(), THttpCli::Failure::None);
    ASSERT_EQ(server.requests().size(), 5);
    EXPECT_TRUE(server.requests()[0].header("Cookie").isNull());
    EXPECT_EQ(server.requests()[1].header("Cookie"), "sid=abc");
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(server.requests()[i].header("Cookie").isNull()) << i;
}

TEST(HttpClient, EventsComeInOrderAndTheDocumentArrivesInChunks)
{
    LocalHttpServer server;
    Answer answer = Answer::status("HTTP/1.1 200 OK", {"<html>", "</html>"});
    // The pause keeps the two pieces apart on the wire. Sent back to back, they could be read
    // together and give a single data event, and the event list below would not match.
    answer.chunkDelayMs = 30;
    server.setDefaultAnswer(answer);
    THttpCli client;
    client.setKeepDocument(true);
    EventLog log(client);
    client.setURL(server.url("/page.htm"));
    EXPECT_EQ(client.Get(), Failure::None);
    EXPECT_EQ(log.events,
              (QList<QByteArray>{"sent", "header 200 OK", "begin", "data <html>", "data </html>", "end", "done"}));
    EXPECT_EQ(client.document(), "<html></html>");
    // Only the body is counted: 6 bytes of "<html>" and 7 of "</html>" make 13, without the status
    // line or the headers.
    EXPECT_EQ(client.RcvdCount(), 13);
    EXPECT_EQ(client.StatusCode(), 200);
}

TEST(HttpClient, RedirectsAreFollowedAndEachHeaderIsReported)
{
    LocalHttpServer server;
    Answer moved = Answer::status("HTTP/1.0 302 Found");
    moved.headers = {"Location: " + server.url("/there")};
    server.setAnswer("/here", moved);
    server.setAnswer("/there", Answer::status("HTTP/1.0 200 Fine", {"arrived"}));
    THttpCli client;
    client.setKeepDocument(true);
    EventLog log(client);
    client.setURL(server.url("/here"));
    EXPECT_EQ(client.Get(), Failure::None);
    // Only the presence of both headers is checked, so this test does not fix what other events a
    // redirect brings between them.
    EXPECT_TRUE(log.events.contains("header 302 Found"));
    EXPECT_TRUE(log.events.contains("header 200 Fine"));
    EXPECT_EQ(client.document(), "arrived");
    EXPECT_EQ(server.requests().size(), 2);
}

TEST(HttpClient, AStatusOf400OrMoreEndsTheTransferAfterTheHeader)
{
    LocalHttpServer server;
    Answer answer = Answer::status("HTTP/1.0 404 Not Found", {"body that is never read"});
    answer.chunkDelayMs = 200;
    server.setDefaultAnswer(answer);
    THttpCli client;
    EventLog log(client);
    client.setURL(server.url("/missing"));
    EXPECT_EQ(client.Get(), Failure::Http);
    // No begin, data or end stands between the header and done: an error page is reported by its
    // status line alone, and its body is not passed on.
    EXPECT_EQ(log.events, (QList<QByteArray>{"sent", "header 404 Not Found", "done"}));
    // Here 404 is the server's own status. The client reports the same number for failures that
    // had no usable answer, so the Failure value is what tells them apart.
    EXPECT_EQ(client.StatusCode(), 404);
    EXPECT_EQ(client.ReasonPhrase(), "Not Found");
}

TEST(HttpClient, EveryKindOfFailureEndsTheRequestOnceWithStatus404)
{
    LocalHttpServer server;
    server.setAnswer("/reset", Answer::of(Answer::Kind::Reset));
    server.setAnswer("/close", Answer::of(Answer::Kind::Close));
    server.setAnswer("/garbage", Answer::rawBytes("GARBAGE LINE\r\n\r\n"));
    // One header line of more than 300 * 1024 = 307200 bytes. The status line before it is a good
    // 200, yet the request must end as a broken transfer instead of collecting the header without
    // limit.
    server.setAnswer("/huge",
                     Answer::rawBytes("HTTP/1.0 200 OK\r\nX-Huge: " + QByteArray(300 * 1024, 'x') + "\r\n\r\n"));

    // The first five cases fail before any server answers, the last four by what the server does.
    // In the https case mid(4) drops "http" from the address so that "https" can stand in its
    // place, with host and port unchanged.
    const struct
    {
        QByteArray url;
        Failure failure;
    } cases[] = {
        {LocalHttpServer::unresolvableUrl(), Failure::Lookup},
        {LocalHttpServer::closedPortUrl(), Failure::Connect},
        {"https" + LocalHttpServer::closedPortUrl().mid(4),
         Failure::Connect}, // https is spoken, so only the connection fails
        {"", Failure::BadUrl},
        {"http://bad host/", Failure::BadUrl},
        {server.url("/reset"), Failure::Transfer},
        {server.url("/close"), Failure::Transfer},
        {server.url("/garbage"), Failure::Transfer},
        {server.url("/huge"), Failure::Transfer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.left(60).toStdString());
        // A new client for each case, so that no status, reason or failure is left over from the
        // case before.
        THttpCli client;
        EventLog log(client);
        client.setURL(c.url);
        EXPECT_EQ(client.Get(), c.failure);
        // Gives a second requestDone that might still be queued the chance to arrive. Without
        // this, a count of 1 could just mean "once so far".
        QCoreApplication::processEvents();
        EXPECT_EQ(log.doneCount, 1);
        // The status is 404 even where no server was reached, so code that looks only at the
        // status still sees a failure.
        EXPECT_EQ(client.StatusCode(), 404);
        EXPECT_FALSE(client.ReasonPhrase().isEmpty());
        EXPECT_FALSE(client.isBusy());
    }
}

TEST(HttpClient, AbortEndsARequestOnceAndNeverInsideTheCall)
{
    LocalHttpServer server;
    server.setDefaultAnswer(Answer::of(Answer::Kind::Hang));
    THttpCli client;
    EventLog log(client);
    client.setURL(server.url("/hang"));
    client.GetASync();
    // The request must have reached the server before the abort, or the test would cover only a
    // request that had not yet gone out.
    ASSERT_TRUE(server.waitForRequests(1));
    client.Abort();
    // The second call comes while the end of the first is still pending, and must not add another
    // end.
    client.Abort();
    // No event loop has run since Abort, so a count of 0 shows that the end is not emitted inside
    // the call. Callers may rely on this and abort without being re-entered.
    EXPECT_EQ(log.doneCount, 0);
    // The spy can be made this late only because the end comes from the event loop. An end emitted
    // inside Abort would be missed here and the wait would run out.
    QSignalSpy done(&client, &THttpCli::requestDone);
    ASSERT_TRUE(done.wait(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.doneCount, 1);
    EXPECT_EQ(log.failure, Failure::Aborted);
    EXPECT_EQ(client.StatusCode(), 404);
    EXPECT_EQ(client.ReasonPhrase(), "Aborted");
}

TEST(HttpClient, AbortFromTheHeaderHandlerDropsTheBody)
{
    LocalHttpServer server;
    // A 302 without a Location leads nowhere, and its status is below 400, so neither a redirect
    // nor an HTTP error ends this request before the handler's abort does.
    Answer answer = Answer::status("HTTP/1.0 302 Found", {"never", "read"});
    answer.chunkDelayMs = 100;
    server.setDefaultAnswer(answer);
    THttpCli client;
    EventLog log(client);
    // Connected after the log's own handler. Directly connected handlers run in the order of
    // connection, so "header" is logged before Abort is called.
    QObject::connect(&client, &THttpCli::headerEnd, &client, [&client] { client.Abort(); });
    client.setURL(server.url("/"));
    // The abort is made from a signal emitted while Get is still running, and Get itself returns
    // it as the result.
    EXPECT_EQ(client.Get(), Failure::Aborted);
    EXPECT_EQ(log.events, (QList<QByteArray>{"sent", "header 302 Found", "done"}));
}

TEST(HttpClient, ProxyGetsTheAbsoluteAddressAndBasicAuthorisation)
{
    LocalHttpServer proxy;
    proxy.setProxyMode(true);
    THttpCli client;
    // The port written in the host wins over the port setting.
    client.setProxy(proxy.hostPort(), "1", "u", "secret");
    client.setURL("http://engine.example/cgi-bin/add.cgi");
    EXPECT_EQ(client.Post("&a=b"), Failure::None);
    ASSERT_EQ(proxy.requests().size(), 1);
    const auto &r = proxy.requests()[0];
    // A proxy needs the whole address in the request line; a server asked directly gets only the
    // path, as in the tests above.
    EXPECT_EQ(r.target, "http://engine.example/cgi-bin/add.cgi");
    EXPECT_EQ(r.header("Proxy-Authorization"), "Basic " + QByteArray("u:secret").toBase64());
    // Host names the target, not the proxy the connection goes to.
    EXPECT_EQ(r.header("Host"), "engine.example");
    EXPECT_EQ(headerNames(r), (QList<QByteArray>{"Host", "Proxy-Authorization", "User-Agent", "Accept",
                                                 "Content-Length", "Content-Type"}));

    // This time the host carries no port, so the port setting is used. Empty user and password
    // must leave out the authorisation header, also on a client that sent one before.
    client.setProxy("127.0.0.1", QByteArray::number(proxy.port()), "", "");
    EXPECT_EQ(client.Get(), Failure::None);
    ASSERT_EQ(proxy.requests().size(), 2);
    EXPECT_TRUE(proxy.requests()[1].header("Proxy-Authorization").isNull());
}

TEST(HttpClient, OnlyHttpAndHttpsAreRequestedAlsoAfterARedirect)
{
    LocalHttpServer server;
    // Every address below except the file one points at this server, so a client that did speak
    // another protocol would connect to it.
    const QByteArray hostPort = server.hostPort();
    // A stored or crawled address must never make the client speak another protocol to
    // a local service or read a local file.
    for (const QByteArray &address :
         {"gopher://" + hostPort + "/_POST%20/x", "dict://" + hostPort + "/d:x", QByteArray("file:///etc/passwd"),
          "ftp://" + hostPort + "/x", "telnet://" + hostPort, "smtp://" + hostPort, "ldap://" + hostPort + "/o=x"}) {
        SCOPED_TRACE(address.toStdString());
        THttpCli client;
        client.setKeepDocument(true);
        EventLog log(client);
        client.setURL(address);
        EXPECT_EQ(client.Get(), Failure::BadUrl);
        // No "sent" in the log: the address is refused before a request goes out.
        EXPECT_EQ(log.events, (QList<QByteArray>{"done"}));
        EXPECT_TRUE(client.document().isEmpty());
    }
    // Waits a little, so that an empty list means nothing came, not that it had not been read yet.
    settle();
    EXPECT_TRUE(server.requests().isEmpty());

    Answer moved = Answer::status("HTTP/1.0 302 Found");
    moved.headers = {"Location: gopher://" + hostPort + "/_x"};
    server.setAnswer("/away", moved);
    THttpCli client;
    client.setURL(server.url("/away"));
    EXPECT_EQ(client.Get(), Failure::BadUrl);
    settle();
    // The one request is /away itself. The gopher address names the same server, so following it
    // would have reached this port again.
    EXPECT_EQ(server.requests().size(), 1);

    // A redirect within the web that then meets an answer that is not HTTP is a broken
    // transfer, not an address that cannot be requested.
    Answer toGarbage = Answer::status("HTTP/1.0 302 Found");
    // A relative Location, resolved against the address that gave it.
    toGarbage.headers = {"Location: /garbage"};
    server.setAnswer("/to-garbage", toGarbage);
    server.setAnswer("/garbage", Answer::rawBytes("HTTP/9 what\r\n\r\n"));
    client.setURL(server.url("/to-garbage"));
    EXPECT_EQ(client.Get(), Failure::Transfer);

    // An address without a scheme is http, whatever its host looks like.
    client.setURL(hostPort + "/plain");
    EXPECT_EQ(client.Get(), Failure::None);
    EXPECT_EQ(server.requests().last().target, "/plain");
}

TEST(HttpClient, BytesThatCannotStandInARequestLineArePercentEncodedAndTheRestSentAsStored)
{
    LocalHttpServer server;
    THttpCli client;
    // Encoded are the space (%20), "#" (%23), the control bytes 01 and 7F, and the byte E9. "#"
    // does not cut off a fragment, "/./" is not collapsed, and "%41" is neither decoded nor turned
    // into "%2541". In the literal, a hex escape runs on over every hex digit after it, so the
    // character after \xe9 must not be one.
    client.setURL(server.url("/a b/./x.cgi?&v=Add URL#top&c=\x01\x7f\xe9&p=%41+|{}\"<>"));
    client.setReference(server.url("/form page.htm"));
    EXPECT_EQ(client.Post("&name=stays as stored#"), Failure::None);
    ASSERT_EQ(server.requests().size(), 1);
    const auto &r = server.requests()[0];
    EXPECT_EQ(r.target, "/a%20b/./x.cgi?&v=Add%20URL%23top&c=%01%7F%E9&p=%41+|{}\"<>");
    // The reference is encoded by the same rule, so a stored space cannot stand raw in the header.
    EXPECT_EQ(r.header("Referer"), server.url("/form%20page.htm"));
    // The body is outside that rule: spaces and "#" go out untouched, so whoever calls Post must
    // have encoded the form already.
    EXPECT_EQ(r.body, "&name=stays as stored#");
}

TEST(HttpClient, ThroughAProxyOnlyTheTargetsOwnStatusLineCounts)
{
    // Proxies that answer the CONNECT of an https tunnel with "200 OK" (and then have
    // nothing behind it), or refuse the tunnel.
    for (const QByteArray proxyAnswer : {"HTTP/1.0 200 OK", "HTTP/1.0 403 Forbidden", "HTTP/1.1 502 Bad Gateway"}) {
        // One proxy for each answer, so the count after the inner loop covers just the two
        // addresses tried with it.
        LocalHttpServer proxy;
        proxy.setProxyMode(true);
        proxy.setDefaultAnswer(Answer::status(proxyAnswer));
        for (const QByteArray &address : {"https" + LocalHttpServer::closedPortUrl().mid(4),
                                          QByteArray("https://") + QByteArray(70, 'a') + ".test/form"}) {
            SCOPED_TRACE((proxyAnswer + " / " + address).toStdString());
            THttpCli client;
            EventLog log(client);
            client.setProxy(proxy.hostPort(), {}, {}, {});
            client.setURL(address);
            // Which failure it is stays open, as it depends on how the tunnel broke; it only must
            // not look like success.
            EXPECT_NE(client.Get(), Failure::None);
            // The proxy's status line must not appear as a header event. With "200 OK" it would
            // otherwise pass for the target's answer, though the target was never reached.
            EXPECT_EQ(log.events, QList<QByteArray>{"done"});
            EXPECT_EQ(client.StatusCode(), 404);
        }
        // One request for each of the two addresses. The second has a host label of 70 letters,
        // over the 63 that DNS allows, and is still handed to the proxy.
        ASSERT_EQ(proxy.requests().size(), 2);
        EXPECT_EQ(proxy.requests()[0].method, "CONNECT");
    }
}

TEST(ProxyPort, APortThatIsNoNumberFailsTheRequest)
{
    LocalHttpServer proxy;
    proxy.setProxyMode(true);
    THttpCli client;
    client.setURL("http://site.example/page.htm");
    for (const QByteArray port : {"", "abc", "0", "70000"}) {
        client.setProxy("127.0.0.1", port, {}, {});
        EXPECT_EQ(client.Get(), THttpCli::Failure::Connect) << port.constData();
        EXPECT_TRUE(client.errorText().contains(QStringLiteral("proxy port"))) << port.constData();
    }
    EXPECT_TRUE(proxy.requests().isEmpty());
    // A port written in the host needs none in the port box.
    client.setProxy(proxy.hostPort(), "", {}, {});
    EXPECT_EQ(client.Get(), THttpCli::Failure::None);
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_EQ(proxy.requests()[0].target, "http://site.example/page.htm");
}

TEST(HttpClient, HandlersMayAbortAndDeleteOtherClientsAndThemselves)
{
    LocalHttpServer server;
    server.setAnswer("/hang", Answer::of(Answer::Kind::Hang));
    Answer slow = Answer::status("HTTP/1.0 200 OK", {"one", "two"});
    slow.chunkDelayMs = 30;
    server.setAnswer("/slow", slow);

    // Enough clients made and released that every further released transfer goes
    // rather than being kept.
    for (int i = 0; i < 600; ++i)
        delete new THttpCli;

    // These two are made on the heap because one is deleted inside another client's handler, and
    // the other has to live until its end has been checked.
    auto *aborted = new THttpCli;
    auto *deleted = new THttpCli;
    EventLog abortedLog(*aborted);
    aborted->setURL(server.url("/hang/1"));
    deleted->setURL(server.url("/hang/2"));
    aborted->GetASync();
    deleted->GetASync();
    // Both requests must be under way before `first` starts, so that its handler aborts and
    // deletes running transfers, not waiting ones.
    ASSERT_TRUE(server.waitForRequests(2));

    // Inside curl's transfer of `first`: another client is aborted, one is deleted, a new
    // one is started, one is started and deleted at once, and `first` deletes itself at
    // its first chunk of document.
    auto *first = new THttpCli;
    THttpCli started;
    EventLog startedLog(started);
    started.setURL(server.url("/slow/started"));
    QObject::connect(first, &THttpCli::headerEnd, [&] {
        aborted->Abort();
        delete deleted;
        // Cleared so that the captured pointer does not dangle; if the handler ran again, deleting
        // null would do nothing.
        deleted = nullptr;
        started.GetASync();
        auto *gone = new THttpCli;
        gone->setURL(server.url("/slow/gone"));
        gone->GetASync();
        // Deleted before the event loop runs again, so its start and its removal both fall inside
        // the transfer of `first`.
        delete gone;
    });
    // Turns null when the client is destroyed. The plain pointer would dangle and could not tell
    // whether the deletion happened.
    QPointer<THttpCli> watch(first);
    // The sender is destroyed during its own signal, so the client must not touch its members
    // after emitting documentData. The second chunk, "two", then has no one to go to.
    QObject::connect(first, &THttpCli::documentData, [first] { delete first; });
    first->setURL(server.url("/slow/first"));
    first->GetASync();

    // `started` is only started by the handler while the wait below runs the event loop, so the
    // spy is in place before its end can come.
    QSignalSpy startedDone(&started, &THttpCli::requestDone);
    ASSERT_TRUE(startedDone.wait(5000));
    // Lets late events arrive, so the count of one end for the aborted client also covers a
    // repeated one.
    settle();
    EXPECT_FALSE(watch);
    EXPECT_EQ(abortedLog.doneCount, 1);
    EXPECT_EQ(abortedLog.failure, Failure::Aborted);
    EXPECT_EQ(startedLog.failure, Failure::None);
    delete aborted;

    // Outside curl: a client that deletes itself when its empty document begins.
    server.setAnswer("/empty", Answer::status("HTTP/1.0 200 OK"));
    auto *self = new THttpCli;
    QPointer<THttpCli> selfWatch(self);
    // An empty document brings no data event, so its beginning is where the client can delete
    // itself, with the end and requestDone still to be emitted.
    QObject::connect(self, &THttpCli::documentBegin, [self] { delete self; });
    self->setURL(server.url("/empty"));
    self->GetASync();
    // Stops as soon as the client is gone, and after 100 rounds at most, so a client that stays
    // fails the check instead of hanging the test.
    for (int i = 0; i < 100 && selfWatch; ++i)
        settle(10);
    EXPECT_FALSE(selfWatch);

    // The handles curl let go of serve new clients.
    for (int i = 0; i < 4; ++i) {
        THttpCli next;
        next.setURL(server.url("/after"));
        EXPECT_EQ(next.Get(), Failure::None);
    }
    server.closeHeld();
}

// The guard of a walk's page or a post: a server that says nothing is ended after the
// silence, one that trickles (a byte of its header now and then) at the deadline, or,
// without one, when its answer has not begun, and each is told as what it is.
TEST(RequestGuard, EndsSilentServersAndTricklingOnesAtTheirDeadline)
{
    QTcpServer trickler;
    ASSERT_TRUE(trickler.listen(QHostAddress::LocalHost));
    QTimer drip;
    QList<QPointer<QTcpSocket>> sockets;
    QObject::connect(&trickler, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = trickler.nextPendingConnection();
        // The status line is complete but the header line is not, and the drip only makes it
        // longer. Bytes keep arriving while the answer never begins.
        socket->write("HTTP/1.0 200 OK\r\nX-Slow: ");
        sockets << socket;
    });
    QObject::connect(&drip, &QTimer::timeout, [&] {
        // A socket may have been deleted since it was stored, which makes its pointer null. The
        // const view keeps the loop from detaching the list.
        for (const QPointer<QTcpSocket> &socket : std::as_const(sockets))
            if (socket)
                socket->write("a");
    });
    // Much faster than the guard's seconds, because the test calls each tick itself and does not
    // wait for a real clock.
    drip.start(5);
    LocalHttpServer silent;
    silent.setDefaultAnswer(Answer::of(Answer::Kind::Hang));

    constexpr int Deadline = 120;
    const QByteArray slow = "http://127.0.0.1:" + QByteArray::number(trickler.serverPort()) + "/slow";
    Answer moved = Answer::status("HTTP/1.0 302 Found");
    moved.headers << "Location: " + slow;
    silent.setAnswer("/moved", moved);
    // The cases depend on their order: `sockets` grows by one with each visit to the trickling
    // server, so the second case waits for 2 and the third for 3. The numbers in the expected
    // texts are written out and have to follow a change of Deadline or of the limits.
    const struct
    {
        QByteArray url;
        int deadline;
        std::function<bool()> asked; // the server has the request
        // A deadline of 120 is passed at tick 121, hence the + 1; silence ends the request at tick
        // NoDataSeconds itself.
        int ticks; // after which the guard has ended the request
        const char *says;
    } cases[] = {
        {slow, Deadline, [&] { return !sockets.isEmpty(); }, Deadline + 1, "it did not end within 120 seconds"},
        // Without a deadline of its own (a download may take long), an answer must begin;
        // a redirect to a server that trickles is no answer.
        {slow, 0, [&] { return sockets.size() == 2; }, ReadLimits::MaxRequestSeconds + 1,
         "no answer began within 120 seconds"},
        {silent.url("/moved"), 0, [&] { return sockets.size() == 3; }, ReadLimits::MaxRequestSeconds + 1,
         "no answer began within 120 seconds"},
        {silent.url("/silent"), Deadline, [&] { return !silent.requests().isEmpty(); }, ReadLimits::NoDataSeconds,
         "nothing arrived for 61 seconds"},
    };
    for (const auto &c : cases) {
        THttpCli client;
        RequestGuard guard(client, c.deadline);
        client.setURL(c.url);
        client.GetASync();
        guard.reset();
        // Connected and asked: what the client sent is no sign of the server.
        ASSERT_TRUE(waitUntil(c.asked));
        // Lets what is already on its way arrive before the first tick.
        settle(20);
        int ticks = 0;
        // Each tick a second of the clock; the bytes that come meanwhile are heard.
        while (guard.endedText().isEmpty() && ticks < 2 * Deadline) {
            guard.tick();
            ++ticks;
            // The trickling cases must outlast the silence limit, so they settle longer and let
            // drips arrive between ticks; otherwise the guard would hear nothing and end them at
            // NoDataSeconds. The silent server has nothing to wait for.
            settle(c.ticks > ReadLimits::NoDataSeconds ? 10 : 0);
        }
        // The exact number, so a guard that ends a request one tick early or late fails here.
        EXPECT_EQ(ticks, c.ticks) << c.says;
        EXPECT_EQ(guard.endedText(), QLatin1String(c.says));
        // The guard has its text as soon as it gives up, but the client's end follows from the
        // event loop, so it is waited for.
        EXPECT_TRUE(waitUntil([&] { return !client.isBusy(); }));
        // To the client it is an ordinary abort; why it was ended is known only from endedText.
        EXPECT_EQ(client.failure(), Failure::Aborted);
    }
    silent.closeHeld();
}

namespace {

// A server with a certificate of its own, as a self-hosted service has, the certificate's
// file in a program directory, and a GET that tells what it brought.
struct OwnCertificateServer
{
    OwnCertificateServer()
    {
        fx.write(QStringLiteral("certs/own.pem"), pem.certificate);
        server.setTls(QSslCertificate(pem.certificate), QSslKey(pem.privateKey, QSsl::Ec));
    }
    void trust(const QByteArray &settings)
    {
        fx.write(DataPaths::Settings.toString(), settings);
        TrustedCertificates::loadInForce(fx.dir());
    }
    struct Got
    {
        Failure failure;
        QByteArray document;
        QString error;
    };
    static Got get(const QByteArray &url)
    {
        THttpCli client;
        client.setKeepDocument(true);
        client.setURL(url);
        const Failure failure = client.Get();
        return {failure, client.document(), client.errorText()};
    }

    const DemoCertificate::Pem pem = DemoCertificate::make();
    ProgramDirFixture fx;
    LocalHttpServer server;
};

} // namespace

// A certificate of the server's own is refused until the settings name its file, and
// trusted no longer once they name none; plain http on the same port is served all along.
TEST(HttpClient, HttpsTrustsTheCertificatesOfTheSettingsFileBesidesTheSystems)
{
    OwnCertificateServer own;
    own.server.setHandler("/", [](const LocalHttpServer::Request &r) {
        return Answer::status("HTTP/1.0 200 OK", {r.secure ? "secure " + r.path() : "plain " + r.path()});
    });
    const QByteArray trusted = "[Net]\nTrustedCertificates=certs/own.pem\n";
    const QByteArray port = QByteArray::number(own.server.port());
    const struct
    {
        QByteArray settings;
        QByteArray url;
        Failure failure;
        QByteArray document;
    } steps[] = {
        {"", own.server.secureUrl("/a"), Failure::Transfer, ""},
        {"", own.server.url("/b"), Failure::None, "plain /b"},
        {trusted, own.server.secureUrl("/c"), Failure::None, "secure /c"},
        {trusted, "https://ffa.localhost:" + port + "/d", Failure::None, "secure /d"},
        {trusted, own.server.url("/e"), Failure::None, "plain /e"},
        // Nothing of the trust stays behind in a store that curl keeps between connections.
        {"[Net]\nTrustedCertificates=\n", own.server.secureUrl("/f"), Failure::Transfer, ""},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.url.toStdString());
        own.trust(step.settings);
        const OwnCertificateServer::Got got = OwnCertificateServer::get(step.url);
        EXPECT_EQ(got.failure, step.failure);
        EXPECT_EQ(got.document, step.document);
        if (step.failure != Failure::None) {
            EXPECT_TRUE(got.error.contains(QStringLiteral("certificate"))) << got.error.toStdString();
        }
    }
    // A refused certificate ends the handshake: no request came, and the server went on.
    QList<QByteArray> paths;
    for (const LocalHttpServer::Request &r : own.server.requests())
        paths << (r.secure ? "https " : "http ") + r.path();
    EXPECT_EQ(paths, (QList<QByteArray>{"http /b", "https /c", "https /d", "http /e"}));
}

// The scripted answers come over TLS as over plain HTTP, the request decrypted as sent.
TEST(HttpClient, EveryKindOfAnswerComesOverHttpsAsOverHttp)
{
    OwnCertificateServer own;
    own.trust("[Net]\nTrustedCertificates=" + own.fx.path(QStringLiteral("certs/own.pem")).toUtf8() + "\n");
    LocalHttpServer &server = own.server;
    Answer chunks = Answer::status("HTTP/1.0 200 OK", {"one ", "two"});
    chunks.chunkDelayMs = 20;
    server.setAnswer("/chunks", chunks);
    server.setAnswer("/reset", Answer::of(Answer::Kind::Reset));
    server.setAnswer("/close", Answer::of(Answer::Kind::Close));
    server.setAnswer("/hang", Answer::of(Answer::Kind::Hang));
    server.setAnswer("/raw", Answer::rawBytes("HTTP/1.0 200 OK\r\n\r\nas it stands"));
    server.setAnswer("/later", Answer::deferred([](std::function<void(const Answer &)> give) {
                         QTimer::singleShot(20, [give] { give(Answer::status("HTTP/1.0 200 OK", {"later"})); });
                     }));
    // A hanging answer is let go once the request has come.
    QObject::connect(&server, &LocalHttpServer::requestArrived, &server, [&server](const LocalHttpServer::Request &r) {
        if (r.path() == "/hang")
            QTimer::singleShot(50, &server, [&server] { server.closeHeld(); });
    });
    const struct
    {
        QByteArray path;
        Failure failure;
        QByteArray document;
    } cases[] = {
        {"/chunks", Failure::None, "one two"},   {"/reset", Failure::Transfer, ""},
        {"/close", Failure::Transfer, ""},       {"/hang", Failure::Transfer, ""},
        {"/raw", Failure::None, "as it stands"}, {"/later", Failure::None, "later"},
    };
    for (const bool secure : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE((c.path + (secure ? " over https" : " over http")).toStdString());
            const OwnCertificateServer::Got got =
                OwnCertificateServer::get(secure ? server.secureUrl(c.path) : server.url(c.path));
            EXPECT_EQ(got.failure, c.failure);
            EXPECT_EQ(got.document, c.document);
            ASSERT_FALSE(server.requests().isEmpty());
            EXPECT_EQ(server.requests().last().path(), c.path);
            EXPECT_EQ(server.requests().last().secure, secure);
        }
    }

    THttpCli client;
    client.setURL(server.secureUrl("/post"));
    EXPECT_EQ(client.Post("a=1&b=2"), Failure::None);
    const LocalHttpServer::Request &posted = server.requests().last();
    EXPECT_TRUE(posted.secure);
    EXPECT_EQ(posted.body, "a=1&b=2");
    EXPECT_TRUE(posted.raw.startsWith("POST /post HTTP/1.0\r\n"));
    EXPECT_TRUE(posted.raw.endsWith("\r\n\r\na=1&b=2"));
}
