// The deep-promote spider through the real window: walks of a site served on 127.0.0.1,
// started and stopped with its controls, down to the session files it saves. Its rules on
// addresses and names are tested with the core, in tests/core/SpiderRulesTest.cpp.

#include "ui/mainwindow/TTamblin.h"
#include "core/workspace/Workspace.h"
#include "core/sessions/Spider.h"
#include "support/Printers.h"
#include "localweb/LocalHttpServer.h"
#include "support/WindowFixture.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using Answer = LocalHttpServer::Answer;

namespace {

// Walks a small site with the real controls. A test gives the server its answers, fills in the
// contact details, calls walk() and then reads the result from the widgets, from the stored
// sessions and from the server's list of requests. Googletest makes a new fixture for each test,
// so answers and requests do not carry over from one to the next.
class SpiderTest : public WindowFixture
{
protected:
    // The template has to be in place before open() starts the program on it. Tab 2 is chosen
    // here, and one test relies on that: it expects a refused walk to have moved to tab 0.
    void SetUp() override
    {
        fx.copyTemplate();
        open();
        window->notebook()->setCurrentIndex(TTamblin::SiteInfo);
        window->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
    }

    // With these fields set the walk starts without its two questions, about the contact details
    // and about the category, so a test may expect that no dialog is shown.
    void fillContact()
    {
        SessionEditor &editor = ws().sessionEditor;
        // The loop counts through the enumerators, so Email to Zip must stay consecutive. Each
        // field gets a value of its own, "v" and its number; Email is then overwritten with a
        // real-looking address.
        for (int f = int(SessionField::Email); f <= int(SessionField::Zip); ++f)
            editor.setField(SessionField(f), "v" + QByteArray::number(f));
        editor.setField(SessionField::Email, "me@example.com");
        editor.setField(SessionField::Catagory, "Business");
    }

    // Types the start address, presses "Get" (or Enter in the address box) and waits for
    // the walk to end.
    enum class Start {
        ByButton,
        ByEnter
    };
    // Returns once the walk is over, or at once if it was refused. An ASSERT that fails here
    // leaves only this helper, and the test's own checks still run after it.
    void walk(const QByteArray &address, Start start = Start::ByButton)
    {
        QSignalSpy running(&ws().spider, &Spider::runningChanged);
        type("SiteUrl", QString::fromLatin1(address));
        if (start == Start::ByEnter)
            QTest::keyClick(find<QLineEdit>("SiteUrl"), Qt::Key_Return);
        else
            press("MapButton");
        // A walk refused by the form's checks is not running at this point; waiting for it would
        // take the full 20 seconds and then fail. Otherwise wait() returns at the next
        // runningChanged, which must be the one for the end, as the last line checks.
        if (ws().spider.isRunning()) {
            ASSERT_TRUE(running.wait(20000));
        }
        ASSERT_FALSE(ws().spider.isRunning());
    }

    // Reads the stored session and not the editor's form, so the checks see what the walk saved.
    TSessionRecord session(const char *name) { return ws().sessions.ReadSession(name); }
    // The box holds the latest line alone, which is why tests compare its whole text with one
    // message. A test that needs earlier lines listens to statusChanged.
    QString status() const { return find<QPlainTextEdit>("MapStat")->toPlainText(); }

    LocalHttpServer server;
};

// Sent in two chunks that part right after the description's "content=".
const QByteArray Home = "<html><head><title>Home Page</title>\r\n"
                        "<meta name=\"description\" content=";
// Of these links only a.htm and b.htm lead to new pages: /other.htm lies outside /site, c.htm has
// a query, mailto is no page, and ../site/index.htm resolves to the start page itself.
const QByteArray HomeRest =
    "\"The home page\">\r\n"
    "<META NAME=\"KEYWORDS\" CONTENT=\"one, two, three\"></head>\r\n"
    "<body><a href=\"a.htm\">A</a> <a href=\"/site/b.htm\">B</a> <a href=\"/other.htm\">out</a>\r\n"
    "<a href=\"c.htm?x=1\">q</a> <a href=\"mailto:me@example.com\">m</a> "
    "<a href=\"../site/index.htm\">home</a></body></html>\r\n";

} // namespace

TEST_F(SpiderTest, WalksTheSiteAndSavesEveryPage)
{
    Answer homeAnswer = Answer::status("HTTP/1.0 200 OK", {Home, HomeRest});
    // The pause keeps the two chunks from arriving as one, which would leave the split tag
    // untested.
    homeAnswer.chunkDelayMs = 50;
    server.setAnswer("/site/index.htm", homeAnswer);
    // The description without quotes is not recognised; the link split between two
    // chunks is found all the same; b.htm is found twice.
    Answer a = Answer::status("HTTP/1.0 200 OK", {"<title>Page A</title><meta name=description content=nope>"
                                                  "<a href=\"b.htm\">b</a> <a href=\"sp",
                                                  "lit.htm\">lost</a>"});
    a.chunkDelayMs = 50;
    server.setAnswer("/site/a.htm", a);
    // The title is there to show that nothing is taken from an error page's body: the session
    // saved for b.htm has an empty one.
    server.setAnswer("/site/b.htm", Answer::status("HTTP/1.0 404 Not Found", {"<title>Missing</title>"}));
    fillContact();
    // A session already named like the first page: the walk takes the next number.
    ws().sessionEditor.setSessionName("1271");
    ws().sessionEditor.SiteAddClick();
    // Drops whatever adding the session has shown, so that the check after the walk speaks for the
    // walk alone.
    dialogs.clear();

    const QByteArray start = server.url("/site/index.htm");
    QStringList roots;
    QObject::connect(&ws().spider, &Spider::siteRootShown, window.get(),
                     [&](const QByteArray &root) { roots << QString::fromLatin1(root); });
    walk(start);

    EXPECT_TRUE(dialogs.shown().isEmpty());
    // The list is in alphabetical order, not in the order of the walk: the start page, fetched
    // first, comes third.
    EXPECT_EQ(rows("SiteList"), (QStringList{QString::fromLatin1(server.url("/site/a.htm")),
                                             QString::fromLatin1(server.url("/site/b.htm")), QString::fromLatin1(start),
                                             QString::fromLatin1(server.url("/site/split.htm"))}));
    EXPECT_EQ(status(), QStringLiteral("All Done...4 Urls Found and added to your Sessions"));
    // The 404 counts as a page walked and not as failed, since the server did answer.
    EXPECT_EQ(find<QLabel>("SpiderCounts")->text(),
              QStringLiteral("Pages walked: 4  Queued: 0  In flight: 0  Failed: 0"));
    // value(0) gives an empty string if no root was shown, so the check fails where an index would
    // go out of range.
    EXPECT_EQ(roots.value(0), QString::fromLatin1(server.hostPort() + "/site"));
    // The new names follow the order of the walk: index.htm is 1272, a.htm 1273, b.htm 1274 and
    // split.htm 1275.
    EXPECT_EQ(ws().SesList.entries(), (QList<QByteArray>{"1271", "1272", "1273", "1274", "1275"}));

    const TSessionRecord home = session("1272");
    EXPECT_EQ(home[SessionField::Url], start);
    EXPECT_EQ(home[SessionField::Title], "Home Page");
    EXPECT_EQ(home[SessionField::Description], "The home page");
    EXPECT_EQ(home[SessionField::Key1], "one");
    EXPECT_EQ(home[SessionField::Key2], "two");
    EXPECT_EQ(home[SessionField::Key3], "three");
    EXPECT_EQ(home[SessionField::Key4], "");
    EXPECT_EQ(home[SessionField::Email], "me@example.com");
    EXPECT_EQ(home[SessionField::Catagory], "Business");

    const TSessionRecord pageA = session("1273");
    EXPECT_EQ(pageA[SessionField::Url], server.url("/site/a.htm"));
    EXPECT_EQ(pageA[SessionField::Title], "Page A");
    EXPECT_EQ(pageA[SessionField::Description], "");
    EXPECT_EQ(pageA[SessionField::Key1], ""); // each page starts without the last one's

    // An error page is saved with its address and what arrived (nothing).
    const TSessionRecord missing = session("1274");
    EXPECT_EQ(missing[SessionField::Url], server.url("/site/b.htm"));
    EXPECT_EQ(missing[SessionField::Title], "");
    EXPECT_EQ(missing[SessionField::Email], "me@example.com");
    EXPECT_EQ(session("1275")[SessionField::Url], server.url("/site/split.htm"));
    // b.htm is linked from both index.htm and a.htm but asked for once.
    EXPECT_EQ(server.requests().size(), 1 + 4); // robots.txt, then the pages
}

TEST_F(SpiderTest, EachPageOnceWhateverItsSpellingOnlyHttpAndNoControlBytes)
{
    fillContact();
    const QByteArray port = QByteArray::number(server.port());
    // The keywords' literal is broken after \x7f because a hex escape takes every hex digit that
    // follows, and the 1 would become part of it. The links name a.htm three times, in different
    // spellings, and c.htm with a line break in the tag, spaces around the equals sign and single
    // quotes; the last four have schemes that are not to be followed.
    const QByteArray home = "<title>Ho\x1b[2Jme\x07</title><meta name=\"description\" content=\"de\x01sc\">"
                            "<meta name=\"keywords\" content=\"k\x7f"
                            "1,k2\">"
                            "<a href=\"HTTP://LOCALHOST:"
                            + port
                            + "/site/a.htm\">1</a>"
                              "<a href=\"Http://LocalHost:"
                            + port
                            + "/site/a.htm\">2</a><a href=\"a.htm\">3</a>"
                              "<a href=\"big.htm\">big</a><a\n class=x href = ' c.htm' >c</a>"
                              "<a href=\"file://localhost:"
                            + port
                            + "/site/f.htm\">f</a>"
                              "<a href=\"gopher://localhost:"
                            + port
                            + "/site/g.htm\">g</a>"
                              "<a href=\"dict://localhost:"
                            + port
                            + "/site/d.htm\">d</a>"
                              "<a href=\"telnet:localhost:"
                            + port + "/site/t.htm\">t</a>";
    server.setAnswer("/site/index.htm", Answer::status("HTTP/1.0 200 OK", {home}));
    server.setAnswer("/site/a.htm", Answer::status("HTTP/1.0 200 OK", {"<title>A</title><body></body>"}));
    // A head without a body tag, longer than any head: the next page has its own title.
    server.setAnswer("/site/big.htm",
                     Answer::status("HTTP/1.0 200 OK", {"<title>Big</title>", QByteArray(300 * 1024, 'x')}));
    server.setAnswer("/site/c.htm", Answer::status("HTTP/1.0 200 OK", {"<title>C</title>"}));
    const QByteArray site = "http://localhost:" + port + "/site/";
    walk(site + "index.htm", Start::ByEnter);
    // The addresses are listed with scheme and host in small letters, whatever the case in the
    // links, and a.htm is there once.
    EXPECT_EQ(rows("SiteList"),
              (QStringList{QString::fromLatin1(site + "a.htm"), QString::fromLatin1(site + "big.htm"),
                           QString::fromLatin1(site + "c.htm"), QString::fromLatin1(site + "index.htm")}));
    QList<QByteArray> paths;
    for (const auto &request : server.requests())
        paths << request.path();
    // The order is compared too: the pages must be asked for in the order in which their links
    // were found.
    EXPECT_EQ(paths,
              (QList<QByteArray>{"/robots.txt", "/site/index.htm", "/site/a.htm", "/site/big.htm", "/site/c.htm"}));
    const TSessionRecord start = session("1");
    // Each control byte becomes one space and what follows it stays: the ESC goes but "[2J"
    // remains, and the BEL at the end leaves a trailing space.
    EXPECT_EQ(start[SessionField::Title], "Ho [2Jme ");
    EXPECT_EQ(start[SessionField::Description], "de sc");
    EXPECT_EQ(start[SessionField::Key1], "k 1");
    EXPECT_EQ(session("3")[SessionField::Title], "Big");
    EXPECT_EQ(session("4")[SessionField::Title], "C");
}

// The checks come in a fixed order, address, contact details, category, and each part of the test
// satisfies the ones before it to reach the next.
TEST_F(SpiderTest, TheFormIsCheckedBeforeTheWalk)
{
    press("MapButton");
    EXPECT_EQ(dialogs.shown().value(0).title, QStringLiteral("No Url"));
    EXPECT_EQ(dialogs.shown().value(0).text, QStringLiteral("You have no Url to spider"));

    dialogs.clear();
    // Queued before the walk, because the question is put while the button is being pressed.
    dialogs.answer(false);
    walk(server.url("/site/"));
    EXPECT_EQ(dialogs.shown().value(0).text,
              QStringLiteral("You have not completed the Contact Info.\n Do you want to continue  ?"));
    EXPECT_EQ(window->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->currentIndex(), 0);

    fillContact();
    // Everything but the category is filled in, so the first question shown is now the one about
    // the category.
    ws().sessionEditor.setField(SessionField::Catagory, {});
    dialogs.clear();
    dialogs.answer(false);
    walk(server.url("/site/"));
    EXPECT_EQ(dialogs.shown().value(0).text,
              QStringLiteral("You have not selected a Category.\n Do you want to continue  ?"));
    // After three refused starts not even robots.txt has been asked for.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SpiderTest, AbortSavesThePageInFlightAndEndsTheWalk)
{
    fillContact();
    server.setDefaultAnswer(Answer::of(Answer::Kind::Hang));
    // robots.txt is asked for first and needs an answer of its own; with the default it would
    // hang, and the page would never be requested.
    server.setAnswer("/robots.txt", Answer::status("HTTP/1.0 404 Not Found"));
    bool working = false;
    // The queued connection runs this from the event loop, after the server has finished its
    // signal, so Abort is not pressed in the middle of the server's handling of the request. The
    // controls are looked at here because their state lasts only as long as the walk.
    QObject::connect(
        &server, &LocalHttpServer::requestArrived, window.get(),
        [&](const LocalHttpServer::Request &request) {
            if (request.path() != "/slow/page.htm")
                return;
            working = !find<QPushButton>("MapButton")->isEnabled() && find<QPushButton>("MapAbort")->isEnabled()
                      && find<QFrame>("Panel36")->palette().color(QPalette::Window) == QColor(Qt::green);
            press("MapAbort");
        },
        Qt::QueuedConnection);
    walk(server.url("/slow/page.htm"));
    // Starts as false, so this also fails if the page was never requested.
    EXPECT_TRUE(working);
    EXPECT_EQ(status(), QStringLiteral("All Done...1 Urls Found and added to your Sessions"));
    EXPECT_EQ(session("1271")[SessionField::Url], server.url("/slow/page.htm"));
    EXPECT_TRUE(find<QPushButton>("MapButton")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("MapAbort")->isEnabled());
    server.closeHeld();
}

TEST_F(SpiderTest, APageThatNeverAnswersIsEndedAndTheWalkGoesOn)
{
    fillContact();
    server.setAnswer("/site/index.htm",
                     Answer::status("HTTP/1.0 200 OK", {"<a href=\"hang.htm\">h</a><a href=\"next.htm\">n</a>"}));
    server.setAnswer("/site/hang.htm", Answer::of(Answer::Kind::Hang));
    server.setAnswer("/site/next.htm", Answer::status("HTTP/1.0 200 OK", {"<title>Next</title>"}));
    // The clock is the test's: once the hanging page is asked for, the user shows the
    // first saved session, and then a minute passes.
    QObject::connect(&server, &LocalHttpServer::requestArrived, window.get(),
                     [this](const LocalHttpServer::Request &request) {
                         if (request.path() == "/site/hang.htm") {
                             // The handler returns to the server first; the session is shown and
                             // the clock moved from the event loop, 50 ms later.
                             QTimer::singleShot(50, window.get(), [this] {
                                 // Puts another session into the editor in the middle of the walk.
                                 // The next page must still be saved under its own name and title.
                                 ws().sessionEditor.SesListClick(0);
                                 // Calling tick() by hand reaches the limit at once. Waiting for
                                 // it in real time would outlast the 20 seconds that walk()
                                 // allows.
                                 for (int i = 0; i < Spider::NoDataTicks; ++i)
                                     ws().spider.tick();
                             });
                         }
                     });
    walk(server.url("/site/index.htm"));
    // The message counts the addresses found, the hanging one included: 3 found, 2 saved, 1 not
    // fetched.
    EXPECT_EQ(status(), QStringLiteral("All Done...3 Urls Found and added to your Sessions"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // The page that never answered is not saved: its name goes to the next page.
    EXPECT_EQ(ws().SesList.entries(), (QList<QByteArray>{"1271", "1272"}));
    EXPECT_EQ(session("1271")[SessionField::Url], server.url("/site/index.htm"));
    EXPECT_EQ(session("1272")[SessionField::Title], "Next");
    EXPECT_EQ(ws().spider.pagesNotFetched(), 1);
    server.closeHeld();
}

TEST_F(SpiderTest, APageNoServerAnswersIsNotSavedAndTheStatusSaysWhy)
{
    fillContact();
    server.setAnswer("/site/index.htm",
                     Answer::status("HTTP/1.0 200 OK", {"<a href=\"gone.htm\">g</a><a href=\"next.htm\">n</a>"}));
    server.setAnswer("/site/gone.htm", Answer::of(Answer::Kind::Close));
    server.setAnswer("/site/next.htm", Answer::status("HTTP/1.0 200 OK", {"<title>Next</title>"}));
    QStringList lines;
    // The failure's line is replaced by the closing message, so the lines are collected as they
    // come.
    QObject::connect(&ws().spider, &Spider::statusChanged, window.get(), [&](const QString &line) { lines << line; });
    walk(server.url("/site/index.htm"));
    // Stops the test here if the count is wrong, as last() must not be called on an empty list.
    ASSERT_EQ(ws().SesList.entries().size(), 2);
    EXPECT_EQ(session(ws().SesList.entries().last().constData())[SessionField::Title], "Next");
    // Only the start of the line is compared; the reason after the colon is left open.
    const QString failed = QString::fromLatin1("Cannot fetch " + server.url("/site/gone.htm") + ": ");
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.startsWith(failed); }))
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(status(), QStringLiteral("All Done...3 Urls Found and added to your Sessions"));
    EXPECT_EQ(ws().spider.pagesNotFetched(), 1);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The status line moves on, so a failure stays in sight on a line of its own until the next
// walk; at the end the list highlights the session the editor holds, the last page saved.
TEST_F(SpiderTest, FailuresStayInSightAndTheListHighlightsWhatTheEditorHolds)
{
    fillContact();
    ws().sessionEditor.setSessionName("bakery");
    ws().sessionEditor.SiteAddClick();
    ws().sessionEditor.SesListClick(0);
    // Sets the tab after the editor calls, so that the check further down shows the walk itself
    // left it alone.
    window->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
    server.setAnswer("/site/index.htm",
                     Answer::status("HTTP/1.0 200 OK", {"<a href=\"next.htm\">n</a><a href=\"gone.htm\">g</a>"}));
    server.setAnswer("/site/next.htm", Answer::status("HTTP/1.0 200 OK", {"<title>Next</title>"}));
    server.setAnswer("/site/gone.htm", Answer::of(Answer::Kind::Close)); // the last page handled
    walk(server.url("/site/index.htm"));
    const QString failure = find<QLabel>("SpiderFailure")->text();
    EXPECT_TRUE(failure.startsWith(QString::fromLatin1("Cannot fetch " + server.url("/site/gone.htm") + ": ")))
        << failure.toStdString();
    // The failed page is not among those walked: 2 and 1 here, against the 3 addresses found in
    // the closing message.
    EXPECT_EQ(find<QLabel>("SpiderCounts")->text(),
              QStringLiteral("Pages walked: 2  Queued: 0  In flight: 0  Failed: 1"));
    EXPECT_EQ(status(), QStringLiteral("All Done...3 Urls Found and added to your Sessions"));
    EXPECT_EQ(ws().SesList.entries(), (QList<QByteArray>{"bakery", "1271", "1272"}));
    // Row 2 is 1272, saved for next.htm. gone.htm was handled last but not saved, so neither the
    // highlight nor the editor moves on to it.
    EXPECT_EQ(selected("SesList"), QList<int>{2});
    EXPECT_EQ(text("Session_Name"), QStringLiteral("1272"));
    EXPECT_EQ(ws().sessionEditor.form()[SessionField::Url], server.url("/site/next.htm"));
    EXPECT_EQ(window->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->currentIndex(), 2);

    // A start page that cannot be fetched: nothing saved, and the end says so.
    walk(server.url("/site/gone.htm"));
    EXPECT_EQ(status(), QStringLiteral("All Done...0 pages saved: the start page could not be fetched"));
    EXPECT_TRUE(find<QLabel>("SpiderFailure")
                    ->text()
                    .startsWith(QString::fromLatin1("Cannot fetch " + server.url("/site/gone.htm") + ": ")));
    // The counts start again with each walk: the 2 pages walked before are not carried over.
    EXPECT_EQ(find<QLabel>("SpiderCounts")->text(),
              QStringLiteral("Pages walked: 0  Queued: 0  In flight: 0  Failed: 1"));
    EXPECT_EQ(ws().SesList.entries().size(), 3);

    // The next walk starts without the last one's failure.
    walk(server.url("/site/next.htm"));
    EXPECT_TRUE(find<QLabel>("SpiderFailure")->text().isEmpty());
    // next.htm was saved before as 1272, yet this walk adds a session of its own for it, in row 3,
    // and leaves the earlier one in place.
    EXPECT_EQ(selected("SesList"), QList<int>{3});
}
