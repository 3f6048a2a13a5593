// Walks of a site served on 127.0.0.1 with several pages in flight, without a window: the
// same sessions as a walk of one page at a time, Abort, the pause a busy site asks for,
// and the saves grouped for durability, also across a crash of orvane-cli.

#include "core/data/DataPaths.h"
#include "core/data/IniFile.h"
#include "core/data/SessionStore.h"
#include "core/indexing/IndexNowSettings.h"
#include "core/sessions/Spider.h"
#include "core/workspace/Startup.h"
#include "core/workspace/Workspace.h"
#include "localweb/LocalHttpServer.h"
#include "support/Printers.h"
#include "support/ProgramDirFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/Settle.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Answer = LocalHttpServer::Answer;

const QString SessionFolder = QStringLiteral("data/session");

// Page k of a site of n pages links to 2k + 1, 2k + 2 and home, and answers after a delay
// that jumps about from page to page, so that pages in flight arrive out of order.
Answer sitePage(int k, int n, bool delayed)
{
    QByteArray body = "<html><head><title>Page " + QByteArray::number(k)
                      + "</title>\r\n<meta name=\"description\" content=\"About " + QByteArray::number(k)
                      + "\">\r\n<meta name=\"keywords\" content=\"a, b, k" + QByteArray::number(k)
                      + "\"></head><body>\r\n";
    for (const int link : {2 * k + 1, 2 * k + 2}) {
        if (link < n)
            body += "<a href=\"p" + QByteArray::number(link) + ".htm\">next</a>\r\n";
    }
    body += "<a href=\"/site/p0.htm\">home</a></body></html>\r\n";
    Answer answer = Answer::status("HTTP/1.0 200 OK", {body});
    if (delayed)
        answer.delayMs = (k * 37) % 29;
    return answer;
}

// The page number of a path "/site/pK.htm", or -1.
int pageNumber(const QByteArray &path)
{
    if (!path.startsWith("/site/p") || !path.endsWith(".htm"))
        return -1;
    bool ok = false;
    const int k = path.mid(7, path.size() - 11).toInt(&ok);
    return ok ? k : -1;
}

class SpiderWalk : public ::testing::Test
{
protected:
    // A program directory of its own, its workspace as the program starts it, and the
    // contact details and category of the form filled in.
    struct Program
    {
        ProgramDirFixture fx;
        ScriptedDialogs dialogs;
        std::unique_ptr<Workspace> ws;
        QStringList statuses;
        qint64 mostInFlight = 0;

        explicit Program(int pagesInFlight)
        {
            fx.copyTemplate();
            ws = std::make_unique<Workspace>(fx.dir(), dialogs);
            NoStartupView noWindow;
            Startup(*ws, noWindow).run();
            ws->spider.setPagesInFlight(pagesInFlight);
            SessionEditor &editor = ws->sessionEditor;
            for (int f = int(SessionField::Email); f <= int(SessionField::Zip); ++f)
                editor.setField(SessionField(f), "v" + QByteArray::number(f));
            editor.setField(SessionField::Catagory, "Business");
            QObject::connect(&ws->spider, &Spider::statusChanged, [this](const QString &s) { statuses << s; });
            QObject::connect(&ws->spider, &Spider::countsChanged, [this](qint64, qint64, qint64 inFlight) {
                mostInFlight = std::max(mostInFlight, inFlight);
            });
        }
        Spider &spider() { return ws->spider; }
        WalkSitemap &walkSitemap() { return ws->walkSitemap; }
        // Every file of the session folder by name, with its bytes.
        QMap<QString, QByteArray> sessionFiles() const
        {
            QMap<QString, QByteArray> files;
            const QDir folder(fx.path(SessionFolder));
            for (const QString &name : folder.entryList(QDir::Files))
                files.insert(name, fx.read(SessionFolder + u'/' + name));
            return files;
        }
    };

    void serveSite(int pages, bool delayed)
    {
        server.setHandler("/site/", [pages, delayed](const LocalHttpServer::Request &request) {
            const int k = pageNumber(request.path());
            return k >= 0 && k < pages ? sitePage(k, pages, delayed) : Answer::status("HTTP/1.0 404 Not Found");
        });
    }

    static bool walkEnds(Program &program)
    {
        return waitUntil([&] { return !program.spider().isRunning(); }, 20000);
    }

    LocalHttpServer server;
};

TEST_F(SpiderWalk, EightPagesInFlightSaveWhatOnePageAtATimeSaves)
{
    serveSite(40, true);
    Program one(1);
    Program eight(8);
    for (Program *program : {&one, &eight}) {
        program->spider().MapButtonClick(server.url("/site/p0.htm"));
        ASSERT_TRUE(walkEnds(*program));
    }
    EXPECT_EQ(one.mostInFlight, 1);
    EXPECT_EQ(eight.mostInFlight, 8);
    // Byte for byte the same files: the list, and each page under the same name.
    const QMap<QString, QByteArray> files = one.sessionFiles();
    EXPECT_EQ(files.size(), 41);
    EXPECT_EQ(eight.sessionFiles(), files);
    EXPECT_EQ(eight.statuses, one.statuses);
    EXPECT_EQ(eight.spider().SiteList().entries(), one.spider().SiteList().entries());
    EXPECT_EQ(one.statuses.last(), QStringLiteral("All Done...40 Urls Found and added to your Sessions"));
    // The host 127.0.0.1 gives the base name "127".
    EXPECT_EQ(eight.ws->sessions.ReadSession("12712")[SessionField::Title], "Page 11");
    EXPECT_TRUE(eight.dialogs.shown().isEmpty());
}

// The network may cut a page anywhere: served a byte at a time, a site gives the same
// sessions, links included, as served whole.
TEST_F(SpiderWalk, APageCutAtEveryByteGivesWhatTheWholePageGives)
{
    serveSite(20, false);
    Program whole(4);
    whole.spider().MapButtonClick(server.url("/site/p0.htm"));
    ASSERT_TRUE(walkEnds(whole));

    server.setHandler("/site/", [](const LocalHttpServer::Request &request) {
        const int k = pageNumber(request.path());
        if (k < 0 || k >= 20)
            return Answer::status("HTTP/1.0 404 Not Found");
        Answer answer = sitePage(k, 20, false);
        QList<QByteArray> bytes;
        for (const char c : answer.body.join())
            bytes << QByteArray(1, c);
        answer.body = bytes;
        answer.chunkDelayMs = 1;
        return answer;
    });
    Program cut(4);
    cut.spider().MapButtonClick(server.url("/site/p0.htm"));
    ASSERT_TRUE(waitUntil([&] { return !cut.spider().isRunning(); }, 60000));
    EXPECT_EQ(cut.sessionFiles().size(), 21);
    EXPECT_EQ(cut.sessionFiles(), whole.sessionFiles());
    EXPECT_EQ(cut.spider().SiteList().entries(), whole.spider().SiteList().entries());
}

// A site that makes pages without end, as a calendar does: the walk stops at its limit,
// handles the pages in flight, and ends as a walk does.
TEST_F(SpiderWalk, AnEndlessSiteIsWalkedUpToTheLimit)
{
    server.setHandler("/cal/", [](const LocalHttpServer::Request &request) {
        const int n = request.path().mid(6).toInt();
        return Answer::status("HTTP/1.0 200 OK",
                              {"<title>Day " + QByteArray::number(n) + "</title><a href=\"d" + QByteArray::number(n + 1)
                               + "\">next</a><a href=\"d" + QByteArray::number(n + 2) + "\">after</a>"});
    });
    Program program(4);
    program.spider().setMaxPages(25);
    program.spider().MapButtonClick(server.url("/cal/d0"));
    ASSERT_TRUE(walkEnds(program));
    EXPECT_EQ(program.spider().pagesWalked(), 25);
    EXPECT_EQ(server.requests().size(), 1 + 25); // robots.txt, then the pages
    EXPECT_EQ(program.ws->sessions.LoadList().size(), 25);
    EXPECT_EQ(program.walkSitemap().pages().size(), 25);
    EXPECT_TRUE(program.spider().SiteToCr().isEmpty());
    EXPECT_TRUE(program.statuses.contains(
        QStringLiteral("Reached 25 pages, the most this walk fetches: no further page is asked for")));
    EXPECT_EQ(
        program.statuses.last(),
        QStringLiteral("All Done...%1 Urls Found and added to your Sessions").arg(program.spider().SiteList().size()));
}

// A page that trickles a byte now and then is ended at its deadline, as a page that timed
// out, and the walk goes on without it holding the pages behind it.
TEST_F(SpiderWalk, ATricklingPageIsEndedAtItsDeadline)
{
    server.setAnswer("/site/p0.htm", Answer::status("HTTP/1.0 200 OK", {"<a href=\"slow.htm\">s</a>"
                                                                        "<a href=\"p1.htm\">1</a>"}));
    Answer slow = Answer::status("HTTP/1.0 200 OK", QList<QByteArray>(2000, " "));
    slow.body.prepend("<title>Slow</title><body>");
    slow.chunkDelayMs = 50;
    server.setAnswer("/site/slow.htm", slow);
    server.setAnswer("/site/p1.htm", Answer::status("HTTP/1.0 200 OK", {"<title>One</title>"}));
    Program program(2);
    program.spider().MapButtonClick(server.url("/site/p0.htm"));
    ASSERT_TRUE(waitUntil([&] { return program.spider().pagesWalked() == 1 && server.requests().size() == 1 + 3; }));
    settle(100);
    // p1 has arrived, and waits behind the page that trickles.
    EXPECT_EQ(program.spider().pagesWalked(), 1);
    for (int tick = 0; tick <= Spider::MaxPageSeconds; ++tick)
        program.spider().tick();
    ASSERT_TRUE(walkEnds(program));
    EXPECT_EQ(program.spider().pagesWalked(), 3);
    EXPECT_EQ(program.ws->sessions.ReadSession("1272")[SessionField::Title], "Slow");
    EXPECT_EQ(program.ws->sessions.ReadSession("1273")[SessionField::Title], "One");
}

TEST_F(SpiderWalk, AbortEndsEveryPageInFlightAndSavesEachInQueueOrder)
{
    // Home links to six pages; of the four in flight, two never answer and two have
    // answered and wait behind them. Each page's body ends its head, which would
    // otherwise carry its title on to the next page.
    server.setAnswer("/site/p0.htm",
                     Answer::status("HTTP/1.0 200 OK", {"<title>Home</title><a href=\"p1.htm\">1</a>"
                                                        "<a href=\"p2.htm\">2</a><a href=\"p3.htm\">3</a>"
                                                        "<a href=\"p4.htm\">4</a><a href=\"p5.htm\">5</a>"
                                                        "<a href=\"p6.htm\">6</a>"}));
    for (const char *page : {"/site/p1.htm", "/site/p3.htm"})
        server.setAnswer(page, Answer::of(Answer::Kind::Hang));
    // Page 2 links on to page 7, which the aborted walk finds but does not fetch.
    for (const char *page : {"/site/p2.htm", "/site/p4.htm"})
        server.setAnswer(page, Answer::status("HTTP/1.0 200 OK", {QByteArray("<title>") + page
                                                                  + "</title><body><a href=\"p7.htm\">7</a>"}));
    Program program(4);
    program.spider().MapButtonClick(server.url("/site/p0.htm"));
    ASSERT_TRUE(server.waitForRequests(5));
    settle(100);
    EXPECT_EQ(program.spider().pagesWalked(), 1); // the first of them still hangs
    EXPECT_EQ(program.spider().pagesInFlightNow(), 4);

    program.spider().MapAbortClick();
    ASSERT_TRUE(walkEnds(program));
    server.closeHeld();
    EXPECT_EQ(server.requests().size(), 1 + 5);
    EXPECT_EQ(program.ws->SesList.entries(), (QList<QByteArray>{"1271", "1272", "1273", "1274", "1275"}));
    const QList<QByteArray> titles{"Home", "", "/site/p2.htm", "", "/site/p4.htm"};
    for (int n = 1; n <= 5; ++n) {
        const TSessionRecord saved = program.ws->sessions.ReadSession("127" + QByteArray::number(n));
        EXPECT_EQ(saved[SessionField::Url], server.url("/site/p" + QByteArray::number(n - 1) + ".htm"));
        EXPECT_EQ(saved[SessionField::Title], titles[n - 1]);
    }
    EXPECT_EQ(program.ws->sessions.LoadList(), program.ws->SesList.entries());
    EXPECT_EQ(program.statuses.last(), QStringLiteral("All Done...8 Urls Found and added to your Sessions"));
    EXPECT_TRUE(program.spider().SiteToCr().isEmpty());
}

TEST_F(SpiderWalk, ABusySitesRetryAfterPausesTheWalkAndThePageIsAskedForOnceMore)
{
    int asked1 = 0;
    // Page 1 is busy once, page 2 is always busy; page 3 waits for the pause to end.
    server.setAnswer("/site/p0.htm", Answer::status("HTTP/1.0 200 OK", {"<a href=\"p1.htm\">1</a>"
                                                                        "<a href=\"p2.htm\">2</a>"
                                                                        "<a href=\"p3.htm\">3</a>"}));
    server.setHandler("/site/p1.htm", [&](const LocalHttpServer::Request &) {
        if (asked1++ > 0)
            return Answer::status("HTTP/1.0 200 OK", {"<title>One</title><body>"});
        Answer busy = Answer::status("HTTP/1.0 429 Too Many Requests");
        busy.headers << "Retry-After: 2";
        return busy;
    });
    Answer unavailable = Answer::status("HTTP/1.0 503 Service Unavailable", {"<title>Later</title><body>"});
    unavailable.headers << "Retry-After: 1";
    server.setAnswer("/site/p2.htm", unavailable);
    server.setAnswer("/site/p3.htm", Answer::status("HTTP/1.0 200 OK", {"<title>Three</title><body>"}));

    Program program(2);
    program.spider().MapButtonClick(server.url("/site/p0.htm"));
    ASSERT_TRUE(waitUntil([&] { return program.spider().isPaused(); }));
    settle(100);
    // Nothing is asked while the walk waits; the longest wait counts, and a tick may come
    // at once, so two seconds take three ticks.
    EXPECT_EQ(server.requests().size(), 1 + 3);
    program.spider().tick();
    program.spider().tick();
    settle(50);
    EXPECT_EQ(server.requests().size(), 1 + 3);
    program.spider().tick();
    ASSERT_TRUE(walkEnds(program));

    QList<QByteArray> paths;
    for (const LocalHttpServer::Request &request : server.requests())
        paths << request.path();
    EXPECT_EQ(paths.count("/site/p1.htm"), 2);
    EXPECT_EQ(paths.count("/site/p2.htm"), 2); // asked once more, not again
    EXPECT_EQ(paths.count("/site/p3.htm"), 1);
    EXPECT_EQ(program.ws->sessions.ReadSession("1272")[SessionField::Title], "One");
    // The second busy answer is the page's answer: saved with its address, as an error page is.
    EXPECT_EQ(program.ws->sessions.ReadSession("1273")[SessionField::Url], server.url("/site/p2.htm"));
    EXPECT_EQ(program.ws->sessions.ReadSession("1274")[SessionField::Title], "Three");
    EXPECT_TRUE(program.statuses.contains(
        QStringLiteral("%1 answered 429 Too Many Requests: waiting 2 seconds before asking again")
            .arg(QString::fromLatin1(server.url("/site/p1.htm")))));
}

TEST(SpiderRetryAfter, SecondsOrADateCappedAtAMinute)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-17T10:00:00Z"), Qt::ISODate);
    const struct
    {
        QByteArray value;
        std::optional<int> seconds;
    } cases[] = {
        {"5", 5},
        {"0", 0},
        {"120", 60},
        {"059", 59},
        {"99999999999999999999", 60},
        {"Thu, 17 Dec 2026 10:00:30 GMT", 30},
        {"Thu, 17 Dec 2026 09:00:00 GMT", 0},
        {"Fri, 18 Dec 2026 10:00:00 GMT", 60},
        {"", std::nullopt},
        {"soon", std::nullopt},
        {"-5", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Spider::retryAfterSeconds(c.value, now), c.seconds) << c.value.constData();
}

TEST(SpiderSettings, PagesInFlightFromTheSettingsFile)
{
    ProgramDirFixture fx;
    const QString settings = fx.path(QStringLiteral("rkd.ini"));
    EXPECT_EQ(Spider::pagesInFlightOf(settings), Spider::DefaultPagesInFlight);
    const struct
    {
        QByteArray value;
        int pages;
    } cases[] = {{"8", 8}, {" 32 ", 32}, {"1", 1}, {"0", 4}, {"33", 4}, {"many", 4}, {"", 4}};
    for (const auto &c : cases) {
        fx.write(QStringLiteral("rkd.ini"), "[Spider]\r\nPagesInFlight=" + c.value + "\r\n");
        EXPECT_EQ(Spider::pagesInFlightOf(settings), c.pages) << c.value.constData();
    }
    // How many pages a walk fetches: 0 for no limit.
    EXPECT_EQ(Spider::maxPagesOf(settings), Spider::DefaultMaxPages);
    for (const auto &[value, pages] : std::initializer_list<std::pair<QByteArray, qint64>>{
             {"500", 500}, {"0", 0}, {"-1", Spider::DefaultMaxPages}, {"lots", Spider::DefaultMaxPages}}) {
        fx.write(QStringLiteral("rkd.ini"), "[Spider]\r\nMaxPages=" + value + "\r\n");
        EXPECT_EQ(Spider::maxPagesOf(settings), pages) << value.constData();
    }
}

// The user is asked only once the saves of the group are on the disk: the list file
// already holds every session saved before the question.
TEST(SaveGroup, AQuestionWaitsForTheGroupToBeCommitted)
{
    class ListReadingDialogs : public ScriptedDialogs
    {
    public:
        explicit ListReadingDialogs(const TSessionStore &store) : m_store(store) { }
        bool question(const QString &title, const QString &text) override
        {
            listAtQuestion = m_store.LoadList();
            return ScriptedDialogs::question(title, text);
        }
        QList<QByteArray> listAtQuestion;

    private:
        const TSessionStore &m_store;
    };

    ProgramDirFixture fx;
    const TSessionStore reader(fx.dir());
    ListReadingDialogs dialogs(reader);
    Workspace ws(fx.dir(), dialogs);
    SessionEditor &editor = ws.sessionEditor;
    editor.openSaveGroup();
    for (const QByteArray name : {"A", "B"}) {
        editor.setSessionName(name);
        EXPECT_EQ(editor.SiteAddClick(), TSessionStore::SaveOutcome::Added);
    }
    // The working list and the session files show the saves; the list file waits.
    EXPECT_EQ(ws.SesList.entries(), (QList<QByteArray>{"A", "B"}));
    EXPECT_EQ(ws.SesList2.entries(), (QList<QByteArray>{"A", "B"}));
    EXPECT_TRUE(fx.exists(QStringLiteral("data/session/B.vrx")));
    EXPECT_TRUE(reader.LoadList().isEmpty());

    dialogs.answer(true);
    EXPECT_EQ(editor.SiteAddClick(), TSessionStore::SaveOutcome::Exists);
    EXPECT_EQ(dialogs.listAtQuestion, (QList<QByteArray>{"A", "B"}));

    // What the user removes meanwhile leaves the list file at once.
    editor.setSessionName("C");
    editor.SiteAddClick();
    editor.setSelectedIndex(0);
    editor.SiteDelClick();
    EXPECT_EQ(reader.LoadList(), (QList<QByteArray>{"B", "C"}));
    EXPECT_FALSE(fx.exists(QStringLiteral("data/session/A.vrx")));
    editor.closeSaveGroup();
    EXPECT_EQ(reader.LoadList(), (QList<QByteArray>{"B", "C"}));
}

// orvane-cli killed in the middle of a walk: the list file names only sessions whose
// files are whole, and every file in the folder is whole.
TEST_F(SpiderWalk, ACrashAfterAGroupLeavesWholeFilesAndAListOfSavedSessions)
{
    // Pages from 100 on never answer, so the walk stops there and never ends.
    server.setHandler("/site/", [](const LocalHttpServer::Request &request) {
        const int k = pageNumber(request.path());
        return k >= 100 ? Answer::of(Answer::Kind::Hang) : sitePage(k, 1000, false);
    });
    ProgramDirFixture fx;
    fx.copyTemplate();
    fx.write(QStringLiteral("contact.txt"), "email=me@example.com\r\n");
    QProcess cli;
    cli.setWorkingDirectory(fx.path(QString()));
    cli.setStandardInputFile(QProcess::nullDevice());
    cli.start(QStringLiteral(ORVANE_CLI),
              {QStringLiteral("spider"), QString::fromLatin1(server.url("/site/p0.htm")), QStringLiteral("--category"),
               QStringLiteral("Business"), QStringLiteral("--contact"), QStringLiteral("contact.txt")});
    const TSessionStore store(fx.dir());
    ASSERT_TRUE(waitUntil([&] { return store.LoadList().size() >= 100; }, 20000));
    ASSERT_EQ(cli.state(), QProcess::Running);
    cli.kill();
    cli.waitForFinished();
    server.closeHeld();

    const QList<QByteArray> listed = store.LoadList();
    EXPECT_EQ(listed.size(), 100);
    for (const QByteArray &name : listed) {
        const TSessionRecord saved = store.ReadSession(name);
        EXPECT_TRUE(saved[SessionField::Url].startsWith("http://127.0.0.1")) << name.constData();
        EXPECT_EQ(saved[SessionField::Catagory], "Business") << name.constData();
    }
    const QStringList files = QDir(fx.path(SessionFolder)).entryList({QStringLiteral("*.vrx")}, QDir::Files);
    for (const QString &file : files) {
        const QByteArray bytes = fx.read(SessionFolder + u'/' + file);
        EXPECT_TRUE(bytes.endsWith("\r\n")) << file.toStdString();
        if (file != QStringLiteral("session.vrx")) {
            EXPECT_TRUE(bytes.contains("\r\nkey16=")) << file.toStdString();
        }
    }
}

} // namespace

TEST_F(SpiderWalk, ItsSitemapHoldsThePagesThatAnsweredWithHtmlByTheAddressTheyCameFrom)
{
    const auto page = [](const QByteArray &type, const QByteArray &body = "<title>t</title>") {
        Answer a = Answer::status("HTTP/1.0 200 OK", {body});
        if (!type.isEmpty())
            a.headers << "Content-Type: " + type;
        return a;
    };
    const auto redirect = [](const QByteArray &to) {
        Answer a = Answer::status("HTTP/1.0 302 Found");
        a.headers << "Location: " + to;
        return a;
    };
    Answer home =
        page("text/html; charset=utf-8", "<title>Home</title><a href=\"a.htm\">a</a> <a href=\"img.png\">i</a> "
                                         "<a href=\"gone.htm\">g</a> <a href=\"moved.htm\">m</a> "
                                         "<a href=\"out.htm\">o</a> <a href=\"plain.htm\">p</a>");
    home.headers << "Last-Modified: Tue, 01 Dec 2026 06:00:00 GMT";
    server.setAnswer("/s/index.htm", home);
    server.setAnswer("/s/a.htm", page("application/xhtml+xml"));
    server.setAnswer("/s/img.png", page("image/png", "\x89PNG"));
    server.setAnswer("/s/gone.htm", Answer::status("HTTP/1.0 404 Not Found"));
    server.setAnswer("/s/moved.htm", redirect("/s/b.htm"));
    server.setAnswer("/s/b.htm", page("text/html"));
    server.setAnswer("/s/out.htm", redirect("http://localhost:" + QByteArray::number(server.port()) + "/s/b.htm"));
    server.setAnswer("/s/plain.htm", page({}));

    Program program(4);
    program.spider().MapButtonClick(server.url("/s/index.htm"));
    ASSERT_TRUE(walkEnds(program));
    EXPECT_EQ(program.spider().pagesWalked(), 7);
    QList<QByteArray> addresses;
    for (const Sitemap::Page &p : program.walkSitemap().pages())
        addresses.append(p.address);
    EXPECT_EQ(addresses, (QList<QByteArray>{server.url("/s/index.htm"), server.url("/s/a.htm"), server.url("/s/b.htm"),
                                            server.url("/s/plain.htm")}));
    EXPECT_EQ(program.walkSitemap().pages().first().lastModified, QDateTime(QDate(2026, 12, 1), QTime(6, 0), Qt::UTC));
    EXPECT_EQ(program.walkSitemap().folder(), server.url("/"));

    // "Save Sitemap" asks where, writes it and says where it belongs.
    program.dialogs.chooseFile(program.fx.path(QStringLiteral("sitemap.xml")));
    program.walkSitemap().SaveSitemapClick();
    EXPECT_EQ(Sitemap::read(program.fx.path(QStringLiteral("sitemap.xml"))), addresses);
    ASSERT_EQ(program.dialogs.shown().size(), 2);
    EXPECT_TRUE(program.dialogs.shown()[1].text.contains(
        QStringLiteral("\"Sitemap: %1sitemap.xml\"").arg(QString::fromLatin1(server.url("/")))))
        << program.dialogs.shown()[1].text.toStdString();
}

// Without Last-Modified, a page's lastmod is when the walks first saw the body it has now.
TEST_F(SpiderWalk, ALastmodStaysWhileThePageIsUnchanged)
{
    const auto page = [](const QByteArray &body) { return Answer::status("HTTP/1.0 200 OK", {body}); };
    server.setAnswer("/l/index.htm", page("<title>Home</title><a href=\"a.htm\">a</a> <a href=\"dated.htm\">d</a>"));
    server.setAnswer("/l/a.htm", page("<title>A</title>first"));
    Answer dated = page("<title>Dated</title>");
    dated.headers << "Last-Modified: Tue, 01 Dec 2026 06:00:00 GMT";
    server.setAnswer("/l/dated.htm", dated);

    Program program(2);
    QDateTime now(QDate(2026, 12, 20), QTime(9, 0), Qt::UTC);
    program.ws->indexNowLedger.setClock([&] { return now; });
    const auto lastmods = [&] {
        program.spider().MapButtonClick(server.url("/l/index.htm"));
        EXPECT_TRUE(walkEnds(program));
        QList<std::optional<QDateTime>> found;
        for (const Sitemap::Page &p : program.walkSitemap().pages())
            found.append(p.lastModified);
        return found;
    };
    const QDateTime first = now;
    const QDateTime dateSent(QDate(2026, 12, 1), QTime(6, 0), Qt::UTC);
    EXPECT_EQ(lastmods(), (QList<std::optional<QDateTime>>{first, first, dateSent}));
    now = now.addDays(1);
    EXPECT_EQ(lastmods(), (QList<std::optional<QDateTime>>{first, first, dateSent}));
    server.setAnswer("/l/a.htm", page("<title>A</title>changed"));
    now = now.addDays(1);
    EXPECT_EQ(lastmods(), (QList<std::optional<QDateTime>>{first, now, dateSent}));
    EXPECT_TRUE(program.ws->indexNowLedger.problem().isEmpty()) << program.ws->indexNowLedger.problem().toStdString();
}

// What IndexNow is sent after each walk: every page the first time, nothing while the site
// stays as it was, then the page that changed and the one that is gone.
TEST_F(SpiderWalk, AfterASecondWalkIndexNowIsSentOnlyWhatChanged)
{
    const auto page = [](const QByteArray &body) { return Answer::status("HTTP/1.0 200 OK", {body}); };
    const QByteArray links = "<title>Home</title><a href=\"a.htm\">a</a> ";
    server.setAnswer("/w/index.htm", page(links + "<a href=\"old.htm\">o</a>"));
    server.setAnswer("/w/a.htm", page("<title>A</title>first"));
    server.setAnswer("/w/old.htm", page("<title>Old</title>"));
    QList<QList<QByteArray>> posts;
    server.setHandler("/indexnow", [&](const LocalHttpServer::Request &request) {
        QList<QByteArray> addresses;
        for (const QJsonValue &v : QJsonDocument::fromJson(request.body).object().value(u"urlList").toArray())
            addresses.append(v.toString().toUtf8());
        posts.append(addresses);
        return Answer::status("HTTP/1.0 200 OK");
    });

    Program program(2);
    const IndexNowSettings::Key key = IndexNowSettings::ensureKey(program.fx.dir());
    server.setAnswer("/" + key.key + ".txt", page(key.key));
    QDateTime now(QDate(2026, 12, 20), QTime(9, 0), Qt::UTC);
    program.ws->indexNowLedger.setClock([&] { return now; });
    const auto walkAndPost = [&] {
        program.spider().MapButtonClick(server.url("/w/index.htm"));
        EXPECT_TRUE(walkEnds(program));
        now = now.addSecs(60);
        IndexNowSubmission::Request request;
        request.site = program.walkSitemap().folder();
        request.key = key.key;
        request.endpoints = {server.url("/indexnow")};
        request.pages = program.walkSitemap().pages();
        program.ws->indexNow.start(request);
        EXPECT_TRUE(waitUntil([&] { return !program.ws->indexNow.isRunning(); }));
        EXPECT_TRUE(program.ws->indexNow.succeeded());
        now = now.addDays(1);
    };
    walkAndPost();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0],
              (QList<QByteArray>{server.url("/w/index.htm"), server.url("/w/a.htm"), server.url("/w/old.htm")}));
    walkAndPost();
    EXPECT_EQ(posts.size(), 1);
    EXPECT_EQ(program.ws->indexNow.unchanged(), 3);

    server.setAnswer("/w/index.htm", page(links));
    server.setAnswer("/w/a.htm", page("<title>A</title>changed"));
    server.setAnswer("/w/old.htm", Answer::status("HTTP/1.0 404 Not Found"));
    walkAndPost();
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[1],
              (QList<QByteArray>{server.url("/w/index.htm"), server.url("/w/a.htm"), server.url("/w/old.htm")}));
}

TEST_F(SpiderWalk, ASiteThatSendsEveryPageToAnotherHostHasItsSitemapThere)
{
    // As "example.com" sends every page on to "www.example.com".
    const QByteArray canonical = "127.0.0.1:" + QByteArray::number(server.port());
    server.setHandler("/s/", [canonical](const LocalHttpServer::Request &request) {
        if (request.header("Host") != canonical) {
            Answer moved = Answer::status("HTTP/1.0 301 Moved Permanently");
            moved.headers << "Location: http://" + canonical + request.path();
            return moved;
        }
        // Its pages link to where they are, as many sites write their links.
        return Answer::status("HTTP/1.0 200 OK", {"<title>t</title><a href=\"a.htm\">a</a><a href=\"http://" + canonical
                                                  + "/s/b.htm\">b</a>"});
    });
    Program program(2);
    program.spider().MapButtonClick("http://localhost:" + QByteArray::number(server.port()) + "/s/index.htm");
    ASSERT_TRUE(walkEnds(program));
    QList<QByteArray> addresses;
    for (const Sitemap::Page &p : program.walkSitemap().pages())
        addresses.append(p.address);
    EXPECT_EQ(addresses,
              (QList<QByteArray>{server.url("/s/index.htm"), server.url("/s/a.htm"), server.url("/s/b.htm")}));
    // Links are read relative to where a page came from: each page is walked once.
    EXPECT_EQ(program.spider().pagesWalked(), 3);
    EXPECT_EQ(program.walkSitemap().folder(), server.url("/"));
}

// The walk asks robots.txt first and keeps to the group of its own token: a page kept out
// is neither fetched nor listed, and is named once. A robots.txt that answers 404 allows
// everything; one that answers 503 allows nothing, and the walk ends before any page,
// unless the site's owner walks it without robots.txt.
TEST_F(SpiderWalk, RobotsTxtKeepsPagesOutAndAnUnansweredOneKeepsTheWalkOut)
{
    server.setAnswer("/site/p0.htm", Answer::status("HTTP/1.0 200 OK", {"<a href=\"private/x.htm\">x</a>"
                                                                        "<a href=\"p1.htm\">1</a>"
                                                                        "<a href=\"private/x.htm\">again</a>"}));
    server.setAnswer("/site/p1.htm", Answer::status("HTTP/1.0 200 OK", {"<title>One</title><a href=go.htm>g</a>"}));
    server.setAnswer("/site/private/", Answer::status("HTTP/1.0 200 OK", {"<title>Private</title>"}));
    // A page that sends the walk on to where robots.txt keeps it out is not followed.
    Answer redirect = Answer::status("HTTP/1.0 302 Found");
    redirect.headers = {"Location: /site/private/secret.htm"};
    server.setAnswer("/site/go.htm", redirect);
    server.setAnswer("/site/leaf.htm", Answer::status("HTTP/1.0 200 OK", {"<title>Leaf</title>"}));
    const auto requested = [&](const QByteArray &path) {
        return std::any_of(server.requests().cbegin(), server.requests().cend(),
                           [&](const LocalHttpServer::Request &r) { return r.path() == path; });
    };
    {
        server.setAnswer("/robots.txt",
                         Answer::status("HTTP/1.0 200 OK", {"User-agent: *\nDisallow: /\n\n"
                                                            "User-agent: Orvane\nDisallow: /site/private/\n"}));
        Program program(2);
        program.spider().MapButtonClick(server.url("/site/p0.htm"));
        ASSERT_TRUE(walkEnds(program));
        EXPECT_EQ(
            program.spider().SiteList().entries(),
            (QList<QByteArray>{server.url("/site/go.htm"), server.url("/site/p0.htm"), server.url("/site/p1.htm")}));
        EXPECT_FALSE(requested("/site/private/x.htm"));
        EXPECT_FALSE(requested("/site/private/secret.htm"));
        EXPECT_EQ(program.spider().keptOutByRobots(), 2);
        EXPECT_EQ(program.spider().pagesWalked(), 2); // go.htm led nowhere it may go
        EXPECT_EQ(program.statuses.count(QStringLiteral("robots.txt keeps out ")
                                         + QString::fromLatin1(server.url("/site/private/x.htm"))),
                  1);
    }
    for (const bool obey : {true, false}) {
        SCOPED_TRACE(obey);
        server.setAnswer("/robots.txt", Answer::status("HTTP/1.0 503 Service Unavailable"));
        const qsizetype before = server.requests().size();
        Program program(2);
        program.spider().setObeyRobots(obey);
        program.spider().MapButtonClick(server.url("/site/leaf.htm"));
        ASSERT_TRUE(walkEnds(program));
        EXPECT_EQ(program.spider().robotsAllowedNothing(), obey);
        EXPECT_EQ(program.spider().pagesWalked(), obey ? 0 : 1);
        EXPECT_EQ(server.requests().size() - before, 1); // robots.txt, or the page
        if (obey) {
            EXPECT_EQ(program.statuses.last(),
                      QStringLiteral("All Done...0 pages saved: robots.txt allows no page of the site"));
            EXPECT_TRUE(program.spider().SiteList().isEmpty());
        }
    }
    server.setAnswer("/robots.txt", Answer::status("HTTP/1.0 404 Not Found"));
    Program program(1);
    program.spider().MapButtonClick(server.url("/site/p0.htm"));
    ASSERT_TRUE(walkEnds(program));
    EXPECT_TRUE(requested("/site/private/x.htm"));
    EXPECT_EQ(program.spider().keptOutByRobots(), 0);

    // A site no one answers for: its start page could not be fetched, as without robots.txt.
    Program unreachable(1);
    unreachable.spider().MapButtonClick(LocalHttpServer::closedPortUrl("/site/p0.htm"));
    ASSERT_TRUE(walkEnds(unreachable));
    EXPECT_FALSE(unreachable.spider().robotsAllowedNothing());
    EXPECT_EQ(unreachable.spider().pagesNotFetched(), 1);
    EXPECT_EQ(unreachable.statuses.last(),
              QStringLiteral("All Done...0 pages saved: the start page could not be fetched"));
}

// Pages are asked for compressed, as browsers ask for them, and read as they unpack; a
// small answer that unpacks beyond the page cap ends there, and is saved as far as it came.
TEST_F(SpiderWalk, CompressedPagesAreReadAndCutWhereTheyUnpackBeyondTheCap)
{
    const auto deflated = [](const QByteArray &text) {
        Answer answer = Answer::status("HTTP/1.0 200 OK", {qCompress(text, 9).sliced(4)}); // zlib, as "deflate" is
        answer.headers = {"Content-Type: text/html", "Content-Encoding: deflate"};
        return answer;
    };
    server.setAnswer("/site/p0.htm", deflated("<title>Packed</title><a href=\"bomb.htm\">b</a>"));
    server.setAnswer("/site/bomb.htm",
                     deflated("<title>Bomb</title>" + QByteArray(Spider::MaxPageBytes + 4 * 1024 * 1024, ' ')));
    Program program(1);
    program.spider().MapButtonClick(server.url("/site/p0.htm"));
    ASSERT_TRUE(walkEnds(program));
    EXPECT_EQ(program.ws->sessions.ReadSession("1271")[SessionField::Title], "Packed");
    EXPECT_EQ(program.ws->sessions.ReadSession("1272")[SessionField::Title], "Bomb");
    EXPECT_EQ(program.spider().pagesWalked(), 2);
    for (const LocalHttpServer::Request &r : server.requests()) {
        EXPECT_TRUE(r.header("Accept-Encoding").contains("deflate")) << r.path().constData();
        // The walk names the token its robots.txt rules are read for.
        EXPECT_EQ(r.header("User-Agent"), "Mozilla/5.0 (compatible; Orvane)") << r.path().constData();
    }
}

// What a page asks of crawlers: nofollow keeps its links unwalked; noindex (a META tag or
// an X-Robots-Tag header) and a canonical page elsewhere keep it out of the sitemap, and
// the canonical page is walked and listed; a directive for another crawler does not apply.
TEST_F(SpiderWalk, RobotsDirectivesAndCanonicalPagesDecideWhatIsWalkedAndListed)
{
    const auto html = [](const QByteArray &body) { return Answer::status("HTTP/1.0 200 OK", {body}); };
    server.setAnswer("/site/p0.htm", html("<a href=nf.htm>1</a><a href=ni.htm>2</a><a href=hdr.htm>3</a>"
                                          "<a href=gb.htm>4</a><a href=dup.htm>5</a><a href=lk0.htm>6</a>"));
    server.setAnswer("/site/nf.htm", html("<meta name=\"robots\" content=\"nofollow\"><a href=hidden.htm>h</a>"));
    server.setAnswer("/site/ni.htm", html("<meta name=robots content=\"NOINDEX, follow\"><a href=fromni.htm>f</a>"));
    Answer header = html("<title>Header</title>");
    header.headers = {"X-Robots-Tag: noindex"};
    server.setAnswer("/site/hdr.htm", header);
    server.setAnswer("/site/gb.htm", html("<meta name=robots content=\"googlebot: noindex\">"));
    server.setAnswer("/site/dup.htm", html("<link rel=\"canonical\" href=\"canon.htm\">"));
    // Only the link whose relation is "canonical" is; another crawler's directives do not apply.
    Answer linked = html("<a href=lk.htm>l</a>");
    linked.headers = {"Link: </site/style.css>; rel=preload, </site/canon.htm>; rel=\"canonical\"",
                      "X-Robots-Tag: googlebot: noindex, nofollow"};
    server.setAnswer("/site/lk0.htm", linked);
    for (const char *page : {"/site/hidden.htm", "/site/fromni.htm", "/site/canon.htm", "/site/lk.htm"})
        server.setAnswer(page, html("<title>x</title>"));
    Program program(2);
    program.spider().MapButtonClick(server.url("/site/p0.htm"));
    ASSERT_TRUE(walkEnds(program));

    QList<QByteArray> listed;
    for (const Sitemap::Page &page : program.walkSitemap().pages())
        listed << page.address;
    std::sort(listed.begin(), listed.end());
    QList<QByteArray> expected;
    for (const char *page : {"canon.htm", "fromni.htm", "gb.htm", "lk.htm", "nf.htm", "p0.htm"})
        expected << server.url("/site/" + QByteArray(page));
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(program.walkSitemap().notIndexable(), 4); // ni, hdr, dup, lk0
    EXPECT_FALSE(program.spider().SiteList().entries().contains(server.url("/site/hidden.htm")));
    EXPECT_FALSE(program.spider().SiteList().entries().contains(server.url("/site/style.css")));
    EXPECT_EQ(program.spider().pagesWalked(), 10); // every page but hidden.htm is a session
}

// A start page sent on to another site walks that site by its own robots.txt, read before
// any of its pages.
TEST_F(SpiderWalk, TheSiteTheStartPageIsSentToIsWalkedByItsOwnRobotsTxt)
{
    const QByteArray port = QByteArray::number(server.port());
    server.setHandler("/robots.txt", [](const LocalHttpServer::Request &request) {
        return request.header("Host").startsWith("localhost")
                   ? Answer::status("HTTP/1.0 404 Not Found")
                   : Answer::status("HTTP/1.0 200 OK", {"User-agent: *\nDisallow: /site/private/\n"});
    });
    server.setHandler("/site/", [port](const LocalHttpServer::Request &request) {
        if (request.header("Host").startsWith("localhost")) {
            Answer moved = Answer::status("HTTP/1.0 301 Moved Permanently");
            moved.headers = {"Location: http://127.0.0.1:" + port + request.path()};
            return moved;
        }
        if (request.path() == "/site/p0.htm")
            return Answer::status("HTTP/1.0 200 OK", {"<a href=private/x.htm>x</a><a href=p1.htm>1</a>"});
        return Answer::status("HTTP/1.0 200 OK", {"<title>page</title>"});
    });
    Program program(2);
    program.spider().MapButtonClick("http://localhost:" + port + "/site/p0.htm");
    ASSERT_TRUE(walkEnds(program));
    for (const LocalHttpServer::Request &r : server.requests())
        EXPECT_NE(r.path(), "/site/private/x.htm");
    EXPECT_EQ(program.spider().keptOutByRobots(), 1);
    EXPECT_EQ(program.spider().pagesWalked(), 2);
}
