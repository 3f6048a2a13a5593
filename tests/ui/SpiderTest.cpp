// The deep-promote spider: its rules on addresses and names, and walks of a site served
// on 127.0.0.1 through the real window, down to the session files it saves.

#include "ui/mainwindow/TTamblin.h"
#include "core/workspace/Workspace.h"
#include "core/data/AddressSplit.h"
#include "core/data/NameNumbers.h"
#include "core/sessions/SiteLinks.h"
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

TEST(SpiderRules, BaseNamesAndSiteRoots)
{
    const struct
    {
        QByteArray address, base, root;
    } cases[] = {
        {"http://www.example.com/", "example", "www.example.com/"},
        {"http://localhost/dir", "", "localhost/dir"},
        {"http://shop.example.com/dir/page.htm", "shop", "shop.example.com/dir"},
        {"http://shop.example.com/dir/sub/page.htm", "shop", "shop.example.com/dir/sub"},
        {"http://shop.example.com/page.htm", "shop", "shop.example.com"},
        {"http://shop.example.com", "shop", "shop.example.com"},
        {"http://127.0.0.1:8080/dir/page.htm", "127", "127.0.0.1:8080/dir"},
        {"HTTP://Shop.Example.COM/Dir/page.htm", "Shop", "shop.example.com/Dir"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(hostBaseName(c.address), c.base) << c.address.constData();
        EXPECT_EQ(SiteLinks::siteRootOf(c.address), c.root) << c.address.constData();
    }
}

TEST(SpiderRules, LinksAreMadeAbsoluteAndCut)
{
    const struct
    {
        QByteArray link, page, absolute;
    } cases[] = {
        {"x.htm", "http://h.example/dir/sub/page.htm", "http://h.example/dir/sub/x.htm"},
        {"x.htm", "http://h.example/page.htm", "http://h.example/x.htm"},
        {"x.htm", "http://h.example/dir", "http://h.example/dir/x.htm"},
        {"../x.htm", "http://h.example/dir/page.htm", "http://h.example/x.htm"},
        {"./x.htm", "http://h.example/dir/page.htm", "http://h.example/x.htm"},
        {"/dir/index.html", "http://h.example/", "http://h.example/dir"},
        {"/dir/default.asp", "http://h.example/", "http://h.example/dir"},
        {"http://other.example/a/", "http://h.example/", "http://other.example/a"},
        {"x.htm target=_top", "http://h.example/", "http://h.example/x.htm"},
        {"/", "http://h.example/", ""},
        {"...", "http://h.example/", ""},
        {"a", "http://h.example/", "a"},
        {"/x.htm", "http://127.0.0.1:81/a.htm", "http://127.0.0.1:81/x.htm"},
        {"x.htm", "https://h.example/a/b.htm", "https://h.example/a/x.htm"},
        // Scheme and host in any case are one site; the path keeps its case.
        {"HTTP://H.Example/Dir/", "http://h.example/", "http://h.example/Dir"},
        {"Https://User:PW@H.EXAMPLE:81/A.htm", "http://h.example/", "https://User:PW@h.example:81/A.htm"},
        {"x.htm", "HTTP://H.EXAMPLE/dir/p.htm", "http://h.example/dir/x.htm"},
        // Other schemes stay as written, and the NUL of a link is encoded.
        {"file://h.example/dir/a.htm", "http://h.example/dir/", "file://h.example/dir/a.htm"},
        {"telnet:h.example/dir", "http://h.example/dir/", "telnet:h.example/dir"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SiteLinks::absoluteLink(c.link, c.page), c.absolute)
            << c.link.constData() << " on " << c.page.constData();
}

TEST(SpiderRules, LinksOutsideTheSiteOrFilteredAreNotQueued)
{
    const QByteArray start = "http://h.example/dir/page.htm";
    const QByteArray inside = "http://h.example/dir/";
    const struct
    {
        QByteArray link;
        bool accepted;
    } cases[] = {
        {inside + "a.htm", true},
        {"http://h.example/dir", true},
        {"http://h.example:80/dir/sub/a.htm", true},
        {"http://H.Example/dir/a.htm", true}, // a host in any case is one host
        {"http://h.example/other.htm", false},
        {"http://h.example/Dir/a.htm", false}, // the path keeps its case
        {"http://h.example/directory/a.htm", false},
        {inside + QByteArray(99 - inside.size(), 'x'), true},
        {inside + QByteArray(100 - inside.size(), 'x'), false},
        // Another scheme, port or host is another site, wherever the root's text stands.
        {"https://h.example/dir/a.htm", false},
        {"http://h.example:8080/dir/a.htm", false},
        {"http://h.example.evil.test/dir/a.htm", false},
        {"http://evil.test/h.example/dir/a.htm", false},
        {"file://h.example/dir/a.htm", false},
        {"gopher://h.example/dir/a.htm", false},
        {"dict://h.example/dir/a.htm", false},
        {"ldap://h.example/dir/a.htm", false},
        {"telnet:h.example/dir/a.htm", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SiteLinks::acceptedLink(c.link, start), c.accepted) << c.link.constData();
    for (const char *word :
         {"javascript:x", "a#b",   "a>b",   "a<b",   "mailto:x", "a@b", "a=b",   "a.cgi", "a.PL",  "a.gif",
          "a.jpg",        "a.exe", "a.tar", "a.zip", "a.rar",    "a?b", "ftp:x", "a;b",   "a.vrx", "a.qmf"})
        EXPECT_FALSE(SiteLinks::acceptedLink(inside + word, start)) << word;
    // A start page at the root takes the whole site; one named like a folder, that folder.
    EXPECT_TRUE(SiteLinks::acceptedLink("http://h.example/any/a.htm", "http://h.example/"));
    EXPECT_TRUE(SiteLinks::acceptedLink("http://h.example/any/a.htm", "http://h.example/index.htm"));
    EXPECT_FALSE(SiteLinks::acceptedLink("http://h.example/any/a.htm", "http://h.example/dir"));
}

TEST(SpiderRules, SessionNamesAvoidEveryNameThatHoldsThem)
{
    NameNumbers names("example");
    names.addAll({"example1", "myexample2", "Example10"});
    EXPECT_EQ(names.firstFree(1), 3);
    names.add("EXAMPLE3");
    EXPECT_EQ(names.firstFree(1), 4);
    // An empty base numbers plainly; a number is taken wherever its digits stand.
    NameNumbers plain{QByteArray()};
    plain.addAll({"site12", "x3"});
    EXPECT_EQ(plain.firstFree(1), 4);
    EXPECT_FALSE(plain.taken(0));
}

namespace {

class SpiderTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        fx.copyTemplate();
        open();
        window->notebook()->setCurrentIndex(TTamblin::SiteInfo);
        window->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
    }

    void fillContact()
    {
        SessionEditor &editor = ws().sessionEditor;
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
    void walk(const QByteArray &address, Start start = Start::ByButton)
    {
        QSignalSpy running(&ws().spider, &Spider::runningChanged);
        type("SiteUrl", QString::fromLatin1(address));
        if (start == Start::ByEnter)
            QTest::keyClick(find<QLineEdit>("SiteUrl"), Qt::Key_Return);
        else
            press("MapButton");
        if (ws().spider.isRunning()) {
            ASSERT_TRUE(running.wait(20000));
        }
        ASSERT_FALSE(ws().spider.isRunning());
    }

    TSessionRecord session(const char *name) { return ws().sessions.ReadSession(name); }
    QString status() const { return find<QPlainTextEdit>("MapStat")->toPlainText(); }

    LocalHttpServer server;
};

// Sent in two chunks that part right after the description's "content=".
const QByteArray Home = "<html><head><title>Home Page</title>\r\n"
                        "<meta name=\"description\" content=";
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
    homeAnswer.chunkDelayMs = 50;
    server.setAnswer("/site/index.htm", homeAnswer);
    // The description without quotes is not recognised; the link split between two
    // chunks is found all the same; b.htm is found twice.
    Answer a = Answer::status("HTTP/1.0 200 OK", {"<title>Page A</title><meta name=description content=nope>"
                                                  "<a href=\"b.htm\">b</a> <a href=\"sp",
                                                  "lit.htm\">lost</a>"});
    a.chunkDelayMs = 50;
    server.setAnswer("/site/a.htm", a);
    server.setAnswer("/site/b.htm", Answer::status("HTTP/1.0 404 Not Found", {"<title>Missing</title>"}));
    fillContact();
    // A session already named like the first page: the walk takes the next number.
    ws().sessionEditor.setSessionName("1271");
    ws().sessionEditor.SiteAddClick();
    dialogs.clear();

    const QByteArray start = server.url("/site/index.htm");
    QStringList roots;
    QObject::connect(&ws().spider, &Spider::siteRootShown, window.get(),
                     [&](const QByteArray &root) { roots << QString::fromLatin1(root); });
    walk(start);

    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(rows("SiteList"), (QStringList{QString::fromLatin1(server.url("/site/a.htm")),
                                             QString::fromLatin1(server.url("/site/b.htm")), QString::fromLatin1(start),
                                             QString::fromLatin1(server.url("/site/split.htm"))}));
    EXPECT_EQ(status(), QStringLiteral("All Done...4 Urls Found and added to your Sessions"));
    EXPECT_EQ(find<QLabel>("SpiderCounts")->text(), QStringLiteral("Pages walked: 4  Queued: 0  In flight: 0"));
    EXPECT_EQ(roots.value(0), QString::fromLatin1(server.hostPort() + "/site"));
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
    EXPECT_EQ(server.requests().size(), 4);
}

TEST_F(SpiderTest, EachPageOnceWhateverItsSpellingOnlyHttpAndNoControlBytes)
{
    fillContact();
    const QByteArray port = QByteArray::number(server.port());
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
    EXPECT_EQ(rows("SiteList"),
              (QStringList{QString::fromLatin1(site + "a.htm"), QString::fromLatin1(site + "big.htm"),
                           QString::fromLatin1(site + "c.htm"), QString::fromLatin1(site + "index.htm")}));
    QList<QByteArray> paths;
    for (const auto &request : server.requests())
        paths << request.path();
    EXPECT_EQ(paths, (QList<QByteArray>{"/site/index.htm", "/site/a.htm", "/site/big.htm", "/site/c.htm"}));
    const TSessionRecord start = session("1");
    EXPECT_EQ(start[SessionField::Title], "Ho [2Jme ");
    EXPECT_EQ(start[SessionField::Description], "de sc");
    EXPECT_EQ(start[SessionField::Key1], "k 1");
    EXPECT_EQ(session("3")[SessionField::Title], "Big");
    EXPECT_EQ(session("4")[SessionField::Title], "C");
}

TEST_F(SpiderTest, TheFormIsCheckedBeforeTheWalk)
{
    press("MapButton");
    EXPECT_EQ(dialogs.shown().value(0).title, QStringLiteral("No Url"));
    EXPECT_EQ(dialogs.shown().value(0).text, QStringLiteral("You have no Url to spider"));

    dialogs.clear();
    dialogs.answer(false);
    walk(server.url("/site/"));
    EXPECT_EQ(dialogs.shown().value(0).text,
              QStringLiteral("You have not completed the Contact Info.\n Do you want to continue  ?"));
    EXPECT_EQ(window->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->currentIndex(), 0);

    fillContact();
    ws().sessionEditor.setField(SessionField::Catagory, {});
    dialogs.clear();
    dialogs.answer(false);
    walk(server.url("/site/"));
    EXPECT_EQ(dialogs.shown().value(0).text,
              QStringLiteral("You have not selected a Category.\n Do you want to continue  ?"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SpiderTest, AbortSavesThePageInFlightAndEndsTheWalk)
{
    fillContact();
    server.setDefaultAnswer(Answer::of(Answer::Kind::Hang));
    bool working = false;
    QObject::connect(
        &server, &LocalHttpServer::requestArrived, window.get(),
        [&] {
            working = !find<QPushButton>("MapButton")->isEnabled() && find<QPushButton>("MapAbort")->isEnabled()
                      && find<QFrame>("Panel36")->palette().color(QPalette::Window) == QColor(Qt::green);
            press("MapAbort");
        },
        Qt::QueuedConnection);
    walk(server.url("/slow/page.htm"));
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
                             QTimer::singleShot(50, window.get(), [this] {
                                 ws().sessionEditor.SesListClick(0);
                                 for (int i = 0; i < Spider::NoDataTicks; ++i)
                                     ws().spider.tick();
                             });
                         }
                     });
    walk(server.url("/site/index.htm"));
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
    QObject::connect(&ws().spider, &Spider::statusChanged, window.get(), [&](const QString &line) { lines << line; });
    walk(server.url("/site/index.htm"));
    ASSERT_EQ(ws().SesList.entries().size(), 2);
    EXPECT_EQ(session(ws().SesList.entries().last().constData())[SessionField::Title], "Next");
    const QString failed = QString::fromLatin1("Cannot fetch " + server.url("/site/gone.htm") + ": ");
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.startsWith(failed); }))
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(status(), QStringLiteral("All Done...3 Urls Found and added to your Sessions"));
    EXPECT_EQ(ws().spider.pagesNotFetched(), 1);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}
