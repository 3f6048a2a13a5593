// The crawl and profile verbs of orvane-cli, run as a process against a search service
// and FFA pages served on 127.0.0.1: a crawl into a new database that then takes a
// submission, its page limit, the files it refuses to save over, and profiles exported
// and imported.

#include "core/data/ScrambledList.h"
#include "support/CliRun.h"
#include "support/FfaWorld.h"
#include "support/Printers.h"
#include "support/ProgramDirFixture.h"
#include "localweb/LocalHttpServer.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

using Answer = LocalHttpServer::Answer;

TEST(CliCrawl, CrawlsSavesAndTheDatabaseTakesASubmission)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    LocalHttpServer server;
    serveFfaWorld(server, fx);
    fx.write(QStringLiteral("profile.txt"), "terms1=free+links\nterms2=b\nbonus1=c\nbonus2=d\n");
    const CliResult imported = runCli(fx, {QStringLiteral("profile"), QStringLiteral("import"),
                                           QStringLiteral("default"), QStringLiteral("profile.txt")});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();

    const CliResult crawled =
        runCli(fx, {QStringLiteral("crawl"), QStringLiteral("--database"), QStringLiteral("data/custom/found.cvk")});
    EXPECT_EQ(crawled.exitCode, 0) << crawled.err.toStdString();
    const QList<QByteArray> lines = crawled.out.split('\n');
    for (const QByteArray &line :
         {QByteArray("Links Saved: 1"), QByteArray("Crawled: 1"), QByteArray("String Count: 1"),
          QByteArray("Crawling Url: All Done crawling please try another custom search")})
        EXPECT_TRUE(lines.contains(line)) << line.constData() << "\n" << crawled.out.constData();
    ASSERT_EQ(ReadScrambledList(fx.path(QStringLiteral("data/custom/found.cvk"))).size(), 1);

    // The crawled database, loaded as a custom database, takes a submission.
    fx.write(QStringLiteral("data/session/session.vrx"), "[List]\r\n0=S1\r\n");
    fx.write(QStringLiteral("data/session/S1.vrx"), "[S1]\r\nurl=http://my.site.example/\r\ntitle=Mine\r\n");
    const CliResult submitted =
        runCli(fx, {QStringLiteral("submit"), QStringLiteral("--database"), QStringLiteral("data/custom/found.cvk"),
                    QStringLiteral("--no-reports"), QStringLiteral("S1")});
    EXPECT_EQ(submitted.exitCode, 0) << submitted.err.toStdString();
    const auto &requests = server.requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().method, "POST");
    EXPECT_EQ(requests.last().path(), "/ffa/add.cgi");
    EXPECT_TRUE(requests.last().body.contains("url=http%3A%2F%2Fmy.site.example%2F"))
        << requests.last().body.constData();
}

TEST(CliCrawl, StopsAtThePageLimitAndFailsWithoutAService)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    LocalHttpServer server;
    serveFfaWorld(server, fx);
    const QByteArray port = QByteArray::number(server.port());
    server.setAnswer("/cgi-bin/query",
                     Answer::status("HTTP/1.0 200 OK", {"<B>1.</B><A HREF=\"http://ffa.localhost:" + port
                                                        + "/a.htm\">a</A><B>2.</B><A HREF=\"http://ffa.localhost:"
                                                        + port + "/b.htm\">b</A>"}));
    fx.write(QStringLiteral("p.txt"), "terms1=x\nterms2=b\nbonus1=c\nbonus2=d\n");
    ASSERT_EQ(runCli(fx, {QStringLiteral("profile"), QStringLiteral("import"), QStringLiteral("two"),
                          QStringLiteral("p.txt")})
                  .exitCode,
              0);
    // The result page and one crawled page.
    const CliResult limited = runCli(fx, {QStringLiteral("crawl"), QStringLiteral("--database"),
                                          QStringLiteral("x.vrx"), QStringLiteral("--profile"), QStringLiteral("two"),
                                          QStringLiteral("--max-pages"), QStringLiteral("2")});
    EXPECT_EQ(limited.exitCode, 0) << limited.err.toStdString();
    EXPECT_TRUE(limited.out.contains("\nCrawled: 1\n")) << limited.out.constData();
    EXPECT_TRUE(limited.out.contains("\nLinks to Crawl: 1\n")) << limited.out.constData();
    EXPECT_TRUE(fx.exists(QStringLiteral("x.vrx")));

    const CliResult noService =
        runCli(fx, {QStringLiteral("crawl"), QStringLiteral("--database"), QStringLiteral("y.vrx"),
                    QStringLiteral("--profile"), QStringLiteral("two"), QStringLiteral("--service"),
                    QString::fromLatin1(LocalHttpServer::closedPortUrl(""))});
    EXPECT_EQ(noService.exitCode, 1);
    EXPECT_TRUE(noService.err.contains("answered none")) << noService.err.constData();

    const CliResult unknown =
        runCli(fx, {QStringLiteral("crawl"), QStringLiteral("--database"), QStringLiteral("y.vrx"),
                    QStringLiteral("--profile"), QStringLiteral("nosuch")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(runCli(fx, {QStringLiteral("crawl")}).exitCode, 2);
    EXPECT_EQ(runCli(fx, {QStringLiteral("crawl"), QStringLiteral("--database"), QStringLiteral("z.vrx"),
                          QStringLiteral("--service"), QStringLiteral("ftp://x")})
                  .exitCode,
              2);
}

TEST(CliCrawl, ResultPagesCountTowardsThePageLimitAndACutOneIsAnAnswer)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    LocalHttpServer server;
    serveFfaWorld(server, fx);
    const QByteArray port = QByteArray::number(server.port());
    // Every result page leads to a further one, for ever.
    int served = 0;
    server.setHandler("/cgi-bin/query", [&](const LocalHttpServer::Request &) {
        ++served;
        return Answer::status("HTTP/1.0 200 OK",
                              {"<B>1.</B><A HREF=\"http://ffa.localhost:" + port
                               + "/ffa/links.htm\">Free links</A>"
                                 "<a href=\"/cgi-bin/query?pg=aq&stype=stext&Translate=on&text=yes&q=page"
                               + QByteArray::number(served) + "+of+an+endless+list\">[Next]</a>"});
    });
    fx.write(QStringLiteral("p.txt"), "terms1=x\nterms2=b\nbonus1=c\nbonus2=d\n");
    ASSERT_EQ(runCli(fx, {QStringLiteral("profile"), QStringLiteral("import"), QStringLiteral("default"),
                          QStringLiteral("p.txt")})
                  .exitCode,
              0);
    const QStringList crawl{QStringLiteral("crawl"), QStringLiteral("--database"), QStringLiteral("x.vrx")};
    const CliResult limited = runCli(fx, crawl + QStringList{QStringLiteral("--max-pages"), QStringLiteral("5")});
    EXPECT_EQ(limited.exitCode, 0) << limited.err.toStdString();
    EXPECT_LE(served, 5);
    EXPECT_TRUE(limited.out.contains("\nCrawled: 1\n")) << limited.out.constData();
    EXPECT_TRUE(limited.out.contains("\nLinks Saved: 1\n")) << limited.out.constData();

    // A result page cut at its 200,000 bytes was still an answer of the service.
    server.setHandler("/cgi-bin/query", [&](const LocalHttpServer::Request &) {
        return Answer::status("HTTP/1.0 200 OK",
                              {"<B>1.</B><A HREF=\"http://ffa.localhost:" + port + "/ffa/links.htm\">Free links</A>",
                               QByteArray(250000, ' ')});
    });
    const CliResult cut = runCli(fx, {QStringLiteral("crawl"), QStringLiteral("--database"), QStringLiteral("y.vrx")});
    EXPECT_EQ(cut.exitCode, 0) << cut.err.toStdString();
    EXPECT_TRUE(cut.out.contains("Engine Status: To long have to move on: ")) << cut.out.constData();
    EXPECT_TRUE(cut.out.contains("\nLinks Saved: 1\n")) << cut.out.constData();
}

TEST(CliCrawl, RefusesToSaveOverWhatIsNoCrawlerDatabase)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    LocalHttpServer server;
    serveFfaWorld(server, fx);
    QByteArray noise(100 * 1024, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (char &c : noise)
        c = char(rng.bounded(256));
    fx.write(QStringLiteral("data/custom/noise.cvk"), noise);
    fx.write(QStringLiteral("data/custom/notes.vrx"), "shopping list\r\nmilk=2 litres\r\n");
    fx.write(QStringLiteral("data/custom/cut.cvk"),
             Scramble::scrambleBytes(QByteArray("a=http://a/|\r\nb=http://b/|\0\r\nc=http://c/|\r\n", 42)));
    for (const char *file : {"data/data.vrk", "data/engines.vrk", "data/custom/noise.cvk", "data/custom/notes.vrx",
                             "data/custom/cut.cvk", "data/custom/../data.vrk"}) {
        SCOPED_TRACE(file);
        const QString relative = QString::fromLatin1(file);
        const QByteArray before = fx.read(relative);
        const CliResult r = runCli(fx, {QStringLiteral("crawl"), QStringLiteral("--database"), relative});
        EXPECT_EQ(r.exitCode, 1) << r.out.constData();
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_EQ(fx.read(relative), before);
    }
    EXPECT_TRUE(server.requests().isEmpty()); // nothing was crawled
}

TEST(CliProfile, ExportAndImportRoundTrip)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    fx.write(QStringLiteral("p.txt"), "load=50\nterms1=a\nterms1=b\nignore=.exe\n");
    ASSERT_EQ(runCli(fx, {QStringLiteral("profile"), QStringLiteral("import"), QStringLiteral("mine"),
                          QStringLiteral("p.txt")})
                  .exitCode,
              0);
    const CliResult exported =
        runCli(fx, {QStringLiteral("profile"), QStringLiteral("export"), QStringLiteral("mine")});
    EXPECT_EQ(exported.exitCode, 0);
    const QList<QByteArray> lines = exported.out.split('\n');
    EXPECT_EQ(lines.mid(0, 3), (QList<QByteArray>{"load=50", "timeout=30", "string=1"}));
    EXPECT_TRUE(lines.contains("accept=links.shtm")); // a key the file lacked: a new profile's value
    EXPECT_EQ(lines.count("ignore=.exe"), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QByteArray &l) { return l.startsWith("ignore="); }),
              1);
    EXPECT_TRUE(exported.out.contains("terms1=a\nterms1=b\n"));

    // What was exported imports to the same profile.
    fx.write(QStringLiteral("again.txt"), exported.out);
    ASSERT_EQ(runCli(fx, {QStringLiteral("profile"), QStringLiteral("import"), QStringLiteral("copy"),
                          QStringLiteral("again.txt")})
                  .exitCode,
              0);
    EXPECT_EQ(runCli(fx, {QStringLiteral("profile"), QStringLiteral("export"), QStringLiteral("copy")}).out,
              exported.out);

    EXPECT_EQ(runCli(fx, {QStringLiteral("profile"), QStringLiteral("export"), QStringLiteral("none")}).exitCode, 1);
    fx.write(QStringLiteral("bad.txt"), "colour=red\n");
    const CliResult bad = runCli(
        fx, {QStringLiteral("profile"), QStringLiteral("import"), QStringLiteral("x"), QStringLiteral("bad.txt")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("Line 1")) << bad.err.constData();
    EXPECT_EQ(
        runCli(fx, {QStringLiteral("profile"), QStringLiteral("import"), QString(), QStringLiteral("p.txt")}).exitCode,
        1);
}

TEST(CliCrawl, AsksASearxInstanceAndFailsWhenItsJsonFormatIsOff)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    LocalHttpServer server;
    serveFfaWorld(server, fx);
    const QByteArray ffa = "http://ffa.localhost:" + QByteArray::number(server.port()) + "/ffa/links.htm";
    server.setHandler("/search", [&](const LocalHttpServer::Request &request) {
        const bool first = request.path().endsWith("&format=json&pageno=1");
        return Answer::status("HTTP/1.0 200 OK",
                              {R"json({"query": "x", "results": [)json"
                               + (first ? R"json({"url": ")json" + ffa + R"json("})json" : QByteArray()) + "]}"});
    });
    fx.write(QStringLiteral("p.txt"), "terms1=free+links\nterms2=b\nbonus1=c\nbonus2=d\n");
    ASSERT_EQ(runCli(fx, {QStringLiteral("profile"), QStringLiteral("import"), QStringLiteral("default"),
                          QStringLiteral("p.txt")})
                  .exitCode,
              0);
    const QStringList crawl{QStringLiteral("crawl"),
                            QStringLiteral("--database"),
                            QStringLiteral("x.vrx"),
                            QStringLiteral("--service"),
                            QString::fromLatin1("http://" + server.hostPort()),
                            QStringLiteral("--search-kind"),
                            QStringLiteral("searxng")};
    const CliResult found = runCli(fx, crawl);
    EXPECT_EQ(found.exitCode, 0) << found.err.toStdString();
    EXPECT_TRUE(found.out.contains("\nLinks Saved: 1\n")) << found.out.constData();
    EXPECT_TRUE(found.out.contains("\nEngine Queries: 2\n")) << found.out.constData();

    server.setAnswer("/search", Answer::status("HTTP/1.0 403 Forbidden", {"<h1>403 Forbidden</h1>"}));
    const CliResult refused = runCli(fx, crawl);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("search.formats: [html, json]")) << refused.err.constData();
    EXPECT_EQ(
        runCli(fx, QStringList(crawl).replaceInStrings(QStringLiteral("searxng"), QStringLiteral("google"))).exitCode,
        2);
}
