// The FFA crawler and query profile windows driven as a user drives them, offscreen, with
// a search service and FFA pages served on 127.0.0.1; and the crawl and profile verbs of
// orvane-cli.

#include "core/workspace/Workspace.h"
#include "core/crawler/QueryProfileStore.h"
#include "ui/crawler/TCustomQ.h"
#include "ui/crawler/TFFA_Crawler.h"
#include "core/data/ScrambledList.h"
#include "core/data/TextCodec.h"
#include "support/CliRun.h"
#include "support/Printers.h"
#include "localweb/LocalHttpServer.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using Answer = LocalHttpServer::Answer;

namespace {

// The smallest form these tests treat as an FFA page: fields for the address and title, and a
// section list. Its relative action leads to /ffa/add.cgi when the page is served as
// /ffa/links.htm.
const QByteArray FfaForm = "<form method=post action=add.cgi><input name=url><input name=title>"
                           "<select name=section><option value=Business>Business<option value=Other>Other</select>"
                           "</form>";

// Builds a profile whose number of search strings equals the size of terms1. The count is the
// product of the four list lengths, and the other three lists hold one entry each: {"a1", "a2"}
// gives 2 x 1 x 1 x 1 = 2.
QueryProfile profileWith(QList<QByteArray> terms1)
{
    QueryProfile p = QueryProfile::initial({});
    p.terms1 = std::move(terms1);
    p.terms2 = {"b"};
    p.bonus1 = {"c"};
    p.bonus2 = {"d"};
    return p;
}

// A search service and one FFA page on the test server; the settings name the service.
void serveFfaWorld(LocalHttpServer &server, const ProgramDirFixture &fx)
{
    // The port is known only at run time, so it is put into the links of the result page and into
    // the settings alike.
    const QByteArray port = QByteArray::number(server.port());
    // Paths without an answer of their own get a page that has neither a link nor a form, so a
    // crawl finds nothing further there.
    server.setDefaultAnswer(Answer::status("HTTP/1.0 200 OK", {"<html>nothing</html>"}));
    // The result page numbers its hit and links to the FFA page under the host name ffa.localhost,
    // while the settings reach the service as altavista.localhost. Both names lead to this one
    // server.
    server.setAnswer("/cgi-bin/query", Answer::status("HTTP/1.0 200 OK", {"<B>1.</B><A HREF=\"http://ffa.localhost:"
                                                                          + port + "/ffa/links.htm\">Free links</A>"}));
    server.setAnswer("/ffa/links.htm", Answer::status("HTTP/1.0 200 OK", {"<h1>Add your link</h1>" + FfaForm}));
    server.setAnswer("/ffa/add.cgi", Answer::status("HTTP/1.0 200 OK", {"Thank you"}));
    // The settings file has to be in place before the program starts on the directory. The tests
    // therefore call this after copyTemplate() and before openCrawler() or runCli().
    fx.write(QStringLiteral("rkd.ini"), "[Crawler]\r\nSearchService=http://altavista.localhost:" + port + "\r\n");
}

} // namespace

class CrawlerWindow : public WindowFixture
{
protected:
    // A failed assertion here leaves only this helper, not the test that called it, because ASSERT
    // macros return from the function they stand in.
    void openCrawler()
    {
        open();
        press("BitBtn2");
        ASSERT_TRUE(find<TFFA_Crawler>("FFA_Crawler")->isVisible());
    }
    // Controls of the two windows, whose names the main window's pages use too.
    template<typename T> T *crawlerControl(const char *name) const { return findIn<T>("FFA_Crawler", name); }
    template<typename T> T *queryControl(const char *name) const { return findIn<T>("CustomQ", name); }
    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    QString panel(const char *name) const { return crawlerControl<QLabel>(name)->text(); }
    // Replaces the text of a memo key by key, so the window reacts as it does to a user. Line
    // breaks are typed as Return between the lines. An empty text splits into one empty line,
    // which just leaves the memo cleared, and a trailing newline leaves an empty last line.
    void typeLines(const char *memo, const QString &text)
    {
        auto *edit = queryControl<QPlainTextEdit>(memo);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClicks(edit, lines[i]);
        }
    }
    // The name goes into the edit field of the drop-down list, which is how a name not yet in the
    // list is entered.
    void typeName(const QString &name) { typeInto(queryControl<QComboBox>("CkeyList")->lineEdit(), name); }
    // Lets the event loop run in steps of 20 ms until the crawl has ended, and returns false if it
    // has not by the timeout. Both flags must be down, because the crawler can be busy without
    // running or the other way round.
    bool waitForCrawlEnd(int timeoutMs = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        Crawler &crawler = ws().crawler;
        while ((crawler.isRunning() || crawler.isBusy()) && timer.elapsed() < timeoutMs)
            QTest::qWait(20);
        return !crawler.isRunning() && !crawler.isBusy();
    }
};

// Follows one profile window through showing, choosing, creating, refusing and saving. The
// setting.set file is compared with its earlier bytes wherever nothing may be stored.
TEST_F(CrawlerWindow, ProfilesAreChosenEditedAndSaved)
{
    // The store is written before the window opens, so that the window finds two profiles at
    // start-up. The names come back sorted, which makes "alpha" index 0 and "default" index 1.
    fx.copyTemplate();
    QueryProfileStore store;
    store.open(fx.path(QStringLiteral("setting.set")));
    store.put("alpha", profileWith({"a1", "a2"}));
    store.put("default", profileWith({"x"}));
    store.write();
    openCrawler();

    // The "default" profile is shown, read-only, and the store's names are listed.
    auto *names = queryControl<QComboBox>("CkeyList");
    EXPECT_EQ(names->count(), 2);
    EXPECT_EQ(names->currentText(), QStringLiteral("default"));
    EXPECT_EQ(queryControl<QPlainTextEdit>("Terms1")->toPlainText(), QStringLiteral("x"));
    EXPECT_TRUE(queryControl<QLineEdit>("Ckb")->isReadOnly());
    click(crawlerControl<QAbstractButton>("Customize"));
    EXPECT_TRUE(find<TCustomQ>("CustomQ")->isVisible());

    // Choosing a profile shows it with its string count.
    names->setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is emitted by hand.
    Q_EMIT names->activated(0);
    EXPECT_EQ(queryControl<QPlainTextEdit>("Terms1")->toPlainText(), QStringLiteral("a1\na2"));
    EXPECT_EQ(queryControl<QLabel>("StrCount")->text(), QStringLiteral("2"));

    // A new profile: 3, 2, 1 and 4 lines give 24 strings; an empty list gives none.
    click(queryControl<QAbstractButton>("Button1"));
    EXPECT_FALSE(queryControl<QLineEdit>("Ckb")->isReadOnly());
    EXPECT_EQ(names->currentText(), QString());
    typeLines("Terms1", QStringLiteral("k1\nk2\nk3"));
    // The trailing newline leaves an empty third line that must not count: 3 x 2 x 1 x 4 = 24,
    // where counting it would give 36.
    typeLines("Terms2", QStringLiteral("m1\nm2\n"));
    typeLines("Bonus1", QStringLiteral("n1"));
    typeLines("Bonus2", QStringLiteral("o1\no2\no3\no4"));
    EXPECT_EQ(queryControl<QLabel>("StrCount")->text(), QStringLiteral("24"));
    // One empty list makes the whole product zero, since a search string takes an entry from each
    // list.
    typeLines("Bonus1", QString());
    EXPECT_EQ(queryControl<QLabel>("StrCount")->text(), QStringLiteral("0"));
    typeLines("Bonus1", QStringLiteral("n1"));
    {
        // The typed digit replaces the selected text. The value comes back twice below: as the
        // crawler's current string and in the saved profile.
        QLineEdit *edit = queryControl<QLineEdit>("Cstring");
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("5"));
    }

    // No name: refused, nothing stored.
    const QByteArray before = fx.read(QStringLiteral("setting.set"));
    click(queryControl<QAbstractButton>("Button2"));
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("No Custom Name Entered"));
    EXPECT_EQ(fx.read(QStringLiteral("setting.set")), before);

    // "default" answered No: nothing changes, the crawler's counters neither.
    typeName(QStringLiteral("default"));
    // The answer is prepared before the click, because the question is asked and answered while
    // the click is still being handled.
    dialogs.answer(false);
    click(queryControl<QAbstractButton>("Button2"));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("Default Overwrite WARNING!!"));
    EXPECT_EQ(fx.read(QStringLiteral("setting.set")), before);
    // The panel would show 24 had the refused save handed the edited profile to the crawler.
    EXPECT_EQ(panel("StringCount"), QStringLiteral("0"));

    typeName(QStringLiteral("mine"));
    click(queryControl<QAbstractButton>("Button2"));
    EXPECT_TRUE(queryControl<QLineEdit>("Ckb")->isReadOnly());
    EXPECT_EQ(names->count(), 3);
    EXPECT_EQ(names->currentText(), QStringLiteral("mine"));
    // A successful save also passes the profile on to the crawler window, which now shows its 24
    // strings and the starting string 5.
    EXPECT_EQ(panel("StringCount"), QStringLiteral("24"));
    EXPECT_EQ(panel("CurrentString"), QStringLiteral("5"));
    // A second store object reads the file afresh, so these checks prove what reached the disk and
    // not what the window holds in memory.
    QueryProfileStore saved;
    saved.open(fx.path(QStringLiteral("setting.set")));
    EXPECT_EQ(saved.keys(), (QList<QByteArray>{"alpha", "default", "mine"}));
    // The empty line typed after m2 was dropped on saving, in line with the count of 24.
    EXPECT_EQ(saved.find("mine").terms2, (QList<QByteArray>{"m1", "m2"}));
    EXPECT_EQ(saved.find("mine").string, "5");

    // A store file of another kind is reported and left alone.
    fx.write(QStringLiteral("setting.set"), "not a store");
    // Earlier dialogs are forgotten, so that errors() holds just what the next press reports.
    dialogs.clear();
    press("BitBtn2");
    EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("File doesn't match panel")});
    EXPECT_EQ(fx.read(QStringLiteral("setting.set")), "not a store");
}

// Goes the whole way through the window: new database, crawl, save, then loading the result as the
// custom database, after which the crawler must no longer open it.
TEST_F(CrawlerWindow, CrawlsIntoANewDatabaseThatTheMainWindowCanLoad)
{
    fx.copyTemplate();
    LocalHttpServer server;
    serveFfaWorld(server, fx);
    openCrawler();
    // With no database chosen there is nowhere to store links, so a crawl can be neither started
    // nor stopped.
    EXPECT_FALSE(crawlerControl<QAbstractButton>("SubStart")->isEnabled());
    EXPECT_FALSE(crawlerControl<QAbstractButton>("SubStop")->isEnabled());
    EXPECT_EQ(crawlerControl<QLabel>("Loaded")->text(), QStringLiteral("Loaded"));

    const QString path = fx.path(QStringLiteral("data/custom/found.cvk"));
    // The name is chosen with the ending .vrx, yet the database is expected as found.cvk: the
    // program replaces the ending.
    dialogs.chooseFile(fx.path(QStringLiteral("data/custom/found.vrx")));
    click(crawlerControl<QAbstractButton>("FileNew"));
    EXPECT_EQ(crawlerControl<QLabel>("Loaded")->text(), path);
    EXPECT_TRUE(crawlerControl<QAbstractButton>("SubStart")->isEnabled());
    // A fresh profile has empty keyword lists: give it one search string.
    ws().customQueries.setShown(profileWith({"free+links"}));
    click(crawlerControl<QAbstractButton>("SubStart"));
    EXPECT_TRUE(crawlerControl<QAbstractButton>("SubStop")->isEnabled());
    // While the crawl runs, the database cannot be exchanged and the engine cannot be contacted a
    // second time.
    EXPECT_FALSE(crawlerControl<QAbstractButton>("FileNew")->isEnabled());
    EXPECT_FALSE(crawlerControl<QAbstractButton>("EngContact")->isEnabled());
    ASSERT_TRUE(waitForCrawlEnd());

    EXPECT_EQ(crawlerControl<QLineEdit>("UrlAddr")->text(),
              QStringLiteral("All Done crawling please try another custom search"));
    // The stored key equals the first label of the host ffa.localhost.
    EXPECT_EQ(ws().crawlerDatabase.KeyList().entries(), QList<QByteArray>{"ffa"});
    // One query returned one result page with one link. That page was crawled and its form stored,
    // so each of the three counters stands at 1.
    EXPECT_EQ(panel("LinksSaved"), QStringLiteral("1"));
    EXPECT_EQ(panel("Crawled"), QStringLiteral("1"));
    EXPECT_EQ(panel("EngineQueries"), QStringLiteral("1"));
    EXPECT_EQ(crawlerControl<QTreeWidget>("ListView1")->topLevelItem(0)->text(1), QStringLiteral("ffa"));
    EXPECT_EQ(crawlerControl<QLabel>("StatusBar2Text")->text(),
              QStringLiteral("Engine paused.. Waiting to restart when needed."));
    EXPECT_TRUE(crawlerControl<QAbstractButton>("FileSave")->isEnabled());
    click(crawlerControl<QAbstractButton>("FileSave"));
    EXPECT_EQ(crawlerControl<QLabel>("StatusBar1Text")->text(), QStringLiteral("Saved 1 engine to ") + path);
    // The file is read back from disk, since the key list above shows only the database in memory.
    const QList<QByteArray> lines = ReadScrambledList(path);
    // This has to stop the test on failure, because the next check reads the first line.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("ffa=http://ffa.localhost:")) << lines[0].constData();

    // The main window opens it as a custom database; the crawler refuses it then.
    ws().databaseChoice.loadCustomDatabase(path);
    EXPECT_EQ(ws().engines.KeyList().entries(), QList<QByteArray>{"ffa"});
    dialogs.chooseFile(path);
    click(crawlerControl<QAbstractButton>("OpenPro"));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("Database in use"));
}

// --- orvane-cli ---------------------------------------------------------------------

TEST(CliCrawl, CrawlsSavesAndTheDatabaseTakesASubmission)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    LocalHttpServer server;
    serveFfaWorld(server, fx);
    // One entry per list makes one search string. The profile is imported as "default", the one a
    // crawl takes when no --profile is given.
    fx.write(QStringLiteral("profile.txt"), "terms1=free+links\nterms2=b\nbonus1=c\nbonus2=d\n");
    const CliResult imported = runCli(fx, {QStringLiteral("profile"), QStringLiteral("import"),
                                           QStringLiteral("default"), QStringLiteral("profile.txt")});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();

    const CliResult crawled =
        runCli(fx, {QStringLiteral("crawl"), QStringLiteral("--database"), QStringLiteral("data/custom/found.cvk")});
    EXPECT_EQ(crawled.exitCode, 0) << crawled.err.toStdString();
    // Whole lines are compared, so "Crawled: 1" cannot be satisfied by a line such as "Crawled:
    // 10".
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
    // The server has recorded the requests of the crawl as well, so the submission is looked for
    // at the end of the list.
    const auto &requests = server.requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().method, "POST");
    EXPECT_EQ(requests.last().path(), "/ffa/add.cgi");
    // The session's address arrives form-encoded, with the colon as %3A and each slash as %2F.
    EXPECT_TRUE(requests.last().body.contains("url=http%3A%2F%2Fmy.site.example%2F"))
        << requests.last().body.constData();
}

// Covers how a crawl ends early or fails. Exit code 0 stands for a crawl stopped by its limit, 1
// for a command that could not do its work, and 2 for a command line that is itself wrong.
TEST(CliCrawl, StopsAtThePageLimitAndFailsWithoutAService)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    LocalHttpServer server;
    serveFfaWorld(server, fx);
    const QByteArray port = QByteArray::number(server.port());
    // This result page takes the place of the one with a single link. Its two links fall to the
    // default answer, so crawling them adds no further addresses.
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
    // Of the limit of 2, the result page takes one and a crawled page the other, which leaves one
    // of the two links waiting. The newlines around the text tie the match to a full line.
    EXPECT_TRUE(limited.out.contains("\nCrawled: 1\n")) << limited.out.constData();
    EXPECT_TRUE(limited.out.contains("\nLinks to Crawl: 1\n")) << limited.out.constData();
    // The database is written although the crawled page has no form to store.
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
    // A missing --database, and below a service address that is not http, are errors of usage,
    // hence 2 and not 1.
    EXPECT_EQ(runCli(fx, {QStringLiteral("crawl")}).exitCode, 2);
    EXPECT_EQ(runCli(fx, {QStringLiteral("crawl"), QStringLiteral("--database"), QStringLiteral("z.vrx"),
                          QStringLiteral("--service"), QStringLiteral("ftp://x")})
                  .exitCode,
              2);
}

// Uses a service whose result pages never end, where the page limit alone stops the crawl, and
// then one whose result page is too long to be read whole.
TEST(CliCrawl, ResultPagesCountTowardsThePageLimitAndACutOneIsAnAnswer)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    LocalHttpServer server;
    serveFfaWorld(server, fx);
    const QByteArray port = QByteArray::number(server.port());
    // Every result page leads to a further one, for ever.
    int served = 0;
    // The handler builds its answer anew for each request and holds served and port by reference,
    // so both have to live as long as requests can arrive.
    server.setHandler("/cgi-bin/query", [&](const LocalHttpServer::Request &) {
        // The number makes each further address a new one: page1, page2 and so on. With a repeated
        // address, a crawler that skips visited pages would stop by itself and the limit would go
        // untested.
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
    // Without counting result pages towards the limit, the crawler could follow the further pages
    // past 5. The bound is not an exact number because the crawled FFA page takes a share of the
    // limit too.
    EXPECT_LE(served, 5);
    // Every result page lists the same FFA link, yet it is crawled and saved once.
    EXPECT_TRUE(limited.out.contains("\nCrawled: 1\n")) << limited.out.constData();
    EXPECT_TRUE(limited.out.contains("\nLinks Saved: 1\n")) << limited.out.constData();

    // A result page cut at its 200,000 bytes was still an answer of the service.
    server.setHandler("/cgi-bin/query", [&](const LocalHttpServer::Request &) {
        // The link stands in the first chunk and 250,000 spaces follow, so the cut at 200,000
        // bytes falls in the padding and the link has already been received.
        return Answer::status("HTTP/1.0 200 OK",
                              {"<B>1.</B><A HREF=\"http://ffa.localhost:" + port + "/ffa/links.htm\">Free links</A>",
                               QByteArray(250000, ' ')});
    });
    const CliResult cut = runCli(fx, {QStringLiteral("crawl"), QStringLiteral("--database"), QStringLiteral("y.vrx")});
    EXPECT_EQ(cut.exitCode, 0) << cut.err.toStdString();
    // The status tells of the cut, while exit code 0 and the saved link show that the crawl still
    // used the part it had.
    EXPECT_TRUE(cut.out.contains("Engine Status: To long have to move on: ")) << cut.out.constData();
    EXPECT_TRUE(cut.out.contains("\nLinks Saved: 1\n")) << cut.out.constData();
}

// Names existing files of several kinds as the crawl's target. Each must be refused with exit code
// 1 and a message, keep its bytes, and be refused before the first request goes out.
TEST(CliCrawl, RefusesToSaveOverWhatIsNoCrawlerDatabase)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    LocalHttpServer server;
    serveFfaWorld(server, fx);
    // The bytes can stay uninitialized here because the loop below fills each of them. The fixed
    // seed gives the same noise in every run, so a failure can be repeated.
    QByteArray noise(100 * 1024, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (char &c : noise)
        c = char(rng.bounded(256));
    fx.write(QStringLiteral("data/custom/noise.cvk"), noise);
    // Plain text whose second line has the key=value shape of a record, so that shape alone must
    // not pass for a database.
    fx.write(QStringLiteral("data/custom/notes.vrx"), "shopping list\r\nmilk=2 litres\r\n");
    // Properly scrambled records with a zero byte in the middle. The length is given explicitly
    // because the constructor without one would stop at that byte and lose the rest.
    fx.write(QStringLiteral("data/custom/cut.cvk"),
             Scramble::scrambleBytes(QByteArray("a=http://a/|\r\nb=http://b/|\0\r\nc=http://c/|\r\n", 42)));
    // The last entry is data/data.vrk spelled another way. A check that compares the path as text
    // would let it through.
    for (const char *file : {"data/data.vrk", "data/engines.vrk", "data/custom/noise.cvk", "data/custom/notes.vrx",
                             "data/custom/cut.cvk", "data/custom/../data.vrk"}) {
        // Adds the file name to any failure in this round of the loop.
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

// Checks the text form of a profile in both directions: values given, values left out, lists with
// several lines, and input that must be refused.
TEST(CliProfile, ExportAndImportRoundTrip)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    // A repeated key such as terms1 adds entries to its list, while load holds a single value.
    fx.write(QStringLiteral("p.txt"), "load=50\nterms1=a\nterms1=b\nignore=.exe\n");
    ASSERT_EQ(runCli(fx, {QStringLiteral("profile"), QStringLiteral("import"), QStringLiteral("mine"),
                          QStringLiteral("p.txt")})
                  .exitCode,
              0);
    const CliResult exported =
        runCli(fx, {QStringLiteral("profile"), QStringLiteral("export"), QStringLiteral("mine")});
    EXPECT_EQ(exported.exitCode, 0);
    const QList<QByteArray> lines = exported.out.split('\n');
    // load comes from the file, timeout and string were not given and keep the values of a new
    // profile. The order of the lines is fixed.
    EXPECT_EQ(lines.mid(0, 3), (QList<QByteArray>{"load=50", "timeout=30", "string=1"}));
    EXPECT_TRUE(lines.contains("accept=links.shtm")); // a key the file lacked: a new profile's value
    // A list that the file names replaces the new profile's list and is not added to it, so .exe
    // is the one ignore line left.
    EXPECT_EQ(lines.count("ignore=.exe"), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QByteArray &l) { return l.startsWith("ignore="); }),
              1);
    // The entries stay next to each other and in the order of the file.
    EXPECT_TRUE(exported.out.contains("terms1=a\nterms1=b\n"));

    // What was exported imports to the same profile.
    fx.write(QStringLiteral("again.txt"), exported.out);
    ASSERT_EQ(runCli(fx, {QStringLiteral("profile"), QStringLiteral("import"), QStringLiteral("copy"),
                          QStringLiteral("again.txt")})
                  .exitCode,
              0);
    // Equality of the complete output also covers the values that the first file never mentioned.
    EXPECT_EQ(runCli(fx, {QStringLiteral("profile"), QStringLiteral("export"), QStringLiteral("copy")}).out,
              exported.out);

    EXPECT_EQ(runCli(fx, {QStringLiteral("profile"), QStringLiteral("export"), QStringLiteral("none")}).exitCode, 1);
    fx.write(QStringLiteral("bad.txt"), "colour=red\n");
    const CliResult bad = runCli(
        fx, {QStringLiteral("profile"), QStringLiteral("import"), QStringLiteral("x"), QStringLiteral("bad.txt")});
    // An unknown key fails the import, and the message gives the line where it stands.
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("Line 1")) << bad.err.constData();
    EXPECT_EQ(
        runCli(fx, {QStringLiteral("profile"), QStringLiteral("import"), QString(), QStringLiteral("p.txt")}).exitCode,
        1);
}

// The window keeps the size it was given, whatever the status texts say, and every button
// of its tool bar is there at its first size.
TEST_F(CrawlerWindow, KeepsItsSizeAndShowsEveryButton)
{
    openCrawler();
    auto *crawler = find<TFFA_Crawler>("FFA_Crawler");
    // Pending layout events are handled first, so that the size taken below is the settled one.
    QApplication::processEvents();
    EXPECT_TRUE(crawlerControl<QAbstractButton>("SiteHelp")->isVisible());
    const QSize size = crawler->size();
    // With 400 letters the text is far wider than the window, so a label that asked for its full
    // width would push the window open.
    const QString longStatus = QStringLiteral("Connecting: http://") + QString(400, u'x') + QStringLiteral(".example/");
    auto *status = crawlerControl<QLabel>("StatusBar1Text");
    // The signal is emitted directly, which tests the display without a crawl or a connection.
    Q_EMIT window->workspace().crawler.crawlerStatusChanged(longStatus);
    // Layout changes arrive as events. Without this call the size would be compared before the
    // label had a chance to change it.
    QApplication::processEvents();
    EXPECT_EQ(crawler->size(), size);
    EXPECT_EQ(status->text(), longStatus);
    EXPECT_EQ(status->toolTip(), plainToolTip(longStatus));
    // A status that looks like markup is shown as it stands, in the label and its tooltip.
    Q_EMIT window->workspace().crawler.crawlerStatusChanged(QStringLiteral("<img src=x.png>"));
    // The angle brackets are escaped, because Qt would otherwise take the text for rich text and
    // try to show an image.
    EXPECT_EQ(status->toolTip(), QStringLiteral("<p style='white-space:pre'>&lt;img src=x.png&gt;</p>"));
    // The label may cut its text off but must stay inside the window.
    EXPECT_LE(status->width(), crawler->width());
}
