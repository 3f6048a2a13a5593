// The demo world's own pages: what arrives is shown as text, never as markup; both search
// services lead page by page to the FFA pages whatever they are asked; the server says why
// it cannot start.

#include "core/crawler/SearxAnswer.h"
#include "localweb/DemoWorld.h"
#include "localweb/LocalHttpServer.h"
#include "support/ProgramDirFixture.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The status stays 0 when no HTTP answer came, since an absent attribute converts to 0; a refused
// or timed-out request therefore fails the status checks by itself.
struct Fetched
{
    int status = 0;
    QByteArray body;
};

class DemoWorldTest : public ::testing::Test
{
protected:
    // Port 0 lets the system pick a free port, which the tests read back through origin() and
    // port(). A failed ASSERT here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(world.listen(0)); }

    Fetched fetch(const QByteArray &path, const QByteArray &postBody = {})
    {
        QNetworkRequest request(QUrl::fromEncoded(world.origin() + path));
        // If the redirect were followed, fetch would report the status of the page it leads to,
        // and the 302 that answers a submission could not be checked.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // The timeout aborts a silent transfer, which also raises finished; without it the loop
        // below could wait for good.
        request.setTransferTimeout(10000);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        // isNull picks the method, not isEmpty: the default {} is a null array and gives a GET,
        // while an empty array that is not null would still be posted.
        QNetworkReply *reply = postBody.isNull() ? net.get(request) : net.post(request, postBody);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Fetched f{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return f;
    }

    DemoWorld world;
    QNetworkAccessManager net;
};

} // namespace

TEST_F(DemoWorldTest, WhatArrivesIsLoggedOnOneLineAndShownAsText)
{
    EXPECT_EQ(fetch("/ffa/2/add.cgi", "url=<script>x</script>&title=two+words%1B%0A\x1b[31m").status, 302);
    ASSERT_EQ(world.submissions().size(), 1);
    const DemoWorld::Submission &s = world.submissions().last();
    EXPECT_EQ(s.target, "FFA page 2");
    EXPECT_EQ(s.method, "POST");
    // The log keeps the body undecoded: "%1B%0A" stays as six characters, while the raw escape
    // byte before "[31m" has become a space.
    EXPECT_EQ(s.data, "url=<script>x</script>&title=two+words%1B%0A [31m");

    for (const QByteArray path : {"/ffa/2/links.htm", "/submissions"}) {
        const Fetched page = fetch(path);
        EXPECT_EQ(page.status, 200) << path.constData();
        EXPECT_TRUE(page.body.contains("&lt;script&gt;x&lt;/script&gt;")) << path.constData();
        EXPECT_FALSE(page.body.contains("<script>")) << path.constData();
    }
    // What decoding brings back is blanked again.
    const QByteArray ffaPage = fetch("/ffa/2/links.htm").body;
    EXPECT_TRUE(ffaPage.contains("two words")) << ffaPage.constData();
    EXPECT_FALSE(ffaPage.contains('\x1b'));
    for (const QByteArray path : {"/ffa/7/links.htm", "/ffa/links.htm", "/ffa/add.cgi", "/targets/none/add.htm",
                                  "/targets/meadow/", "/submissionsX", "/nowhere"})
        EXPECT_EQ(fetch(path).status, 404) << path.constData();
}

TEST_F(DemoWorldTest, TheSearchServiceLeadsPageByPageToEveryFfaPage)
{
    // Decoded, q holds (a"><b) and (c). Echoed without escaping, it would close an attribute and
    // open a tag, which the check in the loop looks for.
    QByteArray next = "/cgi-bin/query?pg=aq&text=yes&q=(a%22%3E%3Cb)+and+(c)&r=ffa&stq=0";
    QList<QByteArray> results;
    // The limit of ten pages ends the walk should a next link ever lead back to an earlier page.
    for (int page = 0; !next.isEmpty() && page < 10; ++page) {
        const QByteArray body = fetch(next).body;
        EXPECT_FALSE(body.contains("\"><b")) << body.constData();
        for (qsizetype at = 0; (at = body.indexOf("</B><A HREF=\"", at)) >= 0;) {
            // 13 is the length of the marker just found, so at now stands on the first character
            // of the address, and the next search starts behind this marker.
            at += 13;
            results << body.mid(at, body.indexOf('"', at) - at);
        }
        const QByteArray marker = "<a href=\"/cgi-bin/query?pg=aq&stype=stext&Translate=on&text=yes&q=";
        const qsizetype at = body.indexOf(marker);
        // Adding 9 skips <a href=" and leaves the link itself; a page without the marker gives an
        // empty link, which ends the walk.
        next = at < 0 ? QByteArray() : body.mid(at + 9, body.indexOf('"', at + 9) - at - 9);
        if (!next.isEmpty()) {
            EXPECT_TRUE(next.contains("&q=(a%22%3E%3Cb)+and+(c)&stq=")) << next.constData();
        }
    }
    QList<QByteArray> expected;
    for (int n = 1; n <= DemoWorld::FfaPageCount; ++n)
        expected << DemoWorld::ffaPageOf(world.port(), n);
    // Index 1 puts the spider's start page second, between FFA pages 1 and 2. Comparing whole
    // lists also catches a repeated or misplaced result.
    expected.insert(1, world.origin() + DemoWorld::SpiderStart);
    EXPECT_EQ(results, expected);
}

TEST_F(DemoWorldTest, TheSearxServiceAnswersJsonPageByPageAsAnInstanceDoes)
{
    const QByteArray search = "/search?q=%28free+for+all%29+and+%28links%29&format=json&pageno=";
    QList<QByteArray> results;
    int pages = 0;
    for (; pages < 10; ++pages) {
        const Fetched f = fetch(search + QByteArray::number(pages + 1));
        ASSERT_EQ(f.status, 200);
        const std::optional<QList<QByteArray>> links = SearxAnswer::resultLinks(f.body);
        ASSERT_TRUE(links) << f.body.constData();
        if (links->isEmpty())
            break;
        results << *links;
    }
    EXPECT_EQ(results, DemoWorld::searchResultLinks(world.port(), true));
    EXPECT_EQ(pages, 3);
    EXPECT_TRUE(results.contains(DemoWorld::ffaSecurePageOf(world.port(), 2)));

    // Without the JSON format: the page of results, or 403 for a format not offered.
    const Fetched html = fetch("/search?q=ffa");
    EXPECT_EQ(html.status, 200);
    EXPECT_FALSE(SearxAnswer::resultLinks(html.body));
    EXPECT_EQ(fetch("/search?q=ffa&format=rss").status, 403);
    EXPECT_EQ(fetch("/searchx?q=ffa&format=json").status, 404);
}

TEST(DemoServer, SaysWhyItCannotStartOrPrepare)
{
    const auto run = [](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral(ORVANE_DEMO_SERVER), args);
        EXPECT_TRUE(p.waitForFinished(10000));
        return std::pair{p.exitCode(), p.readAllStandardError()};
    };
    LocalHttpServer taken;
    const auto [busy, busyWhy] = run({QStringLiteral("--port"), QString::number(taken.port())});
    EXPECT_EQ(busy, 1);
    EXPECT_TRUE(busyWhy.contains("cannot listen on 127.0.0.1:" + QByteArray::number(taken.port())))
        << busyWhy.constData();
    // 70000 is above 65535, the highest TCP port. Unusable arguments give exit code 2, a start or
    // preparation that fails gives 1.
    EXPECT_EQ(run({QStringLiteral("--port"), QStringLiteral("70000")}).first, 2);
    EXPECT_EQ(run({QStringLiteral("--port")}).first, 2);

    QTemporaryDir temp;
    const QString notADir = temp.filePath(QStringLiteral("file"));
    QFile(notADir).open(QIODevice::WriteOnly);
    const auto [refused, refusedWhy] = run({QStringLiteral("--prepare"), notADir});
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(refusedWhy.contains("is not a program directory made from the template")) << refusedWhy.constData();
    EXPECT_EQ(run({QStringLiteral("--prepare"), QString()}).first, 2);

    // A directory already used for sites of its own is left as it is.
    ProgramDirFixture used;
    used.copyTemplate();
    used.write(QStringLiteral("data/session/session.vrx"), "[List]\r\n0=mine\r\n");
    // Read before the run, so that the comparison at the end shows the refusal left the settings
    // unchanged.
    const QByteArray settings = used.read(QStringLiteral("rkd.ini"));
    const auto [kept, keptWhy] = run({QStringLiteral("--prepare"), used.path(QStringLiteral("."))});
    EXPECT_EQ(kept, 1);
    EXPECT_TRUE(keptWhy.contains("holds sessions of its own")) << keptWhy.constData();
    EXPECT_EQ(used.read(QStringLiteral("rkd.ini")), settings);
}
