/*
 * Drives the orvane-cli verbs end to end and checks what a caller sees: exit code, standard output
 * and standard error. A test fills a fresh program directory with the files a verb reads, runs the
 * verb on paths relative to that directory, and then looks at the output, at files written there
 * or at the requests a local HTTP server received. Runs within one test share that directory and
 * server, so sessions saved and requests counted carry over and the order of the runs matters. The
 * expected codes tell outcomes apart: 0 for success, 1 for a run that failed, 2 for bad usage, 3
 * for an analysed page that does not qualify and 4 for a report that could not be written.
 */
#include "core/data/ScrambledList.h"
#include "core/data/SessionStore.h"
#include "support/CliRun.h"
#include "support/ProgramDirFixture.h"
#include "support/RunFixture.h"
#include "localweb/LocalHttpServer.h"

#include <QDir>

#include <gtest/gtest.h>

using Result = CliResult;

TEST(Cli, HelpListsTheVerbsAndBadUseFails)
{
    ProgramDirFixture fx;
    const Result help = runCli(fx, {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    // "session NAME" and "submit [" carry part of their usage because a bare "session" would
    // already be found inside "sessions".
    for (const char *verb : {"scramble", "unscramble", "engines", "sessions", "session NAME", "submit ["})
        EXPECT_TRUE(help.out.contains(verb)) << verb;

    const Result unknown = runCli(fx, {QStringLiteral("frobnicate")});
    EXPECT_NE(unknown.exitCode, 0);
    EXPECT_TRUE(unknown.err.contains("unknown verb"));
    // No arguments at all, and a verb given one of its two file names: these two checks ask for a
    // failure without fixing its code.
    EXPECT_NE(runCli(fx, {}).exitCode, 0);
    EXPECT_NE(runCli(fx, {QStringLiteral("scramble"), QStringLiteral("only-one")}).exitCode, 0);

    // Every verb explains itself, and refuses an option it does not know.
    for (const char *verb : {"scramble", "unscramble", "engines", "sessions", "session", "submit", "analyse", "spider",
                             "indexnow", "crawl", "profile", "meta", "update"}) {
        const QString name = QString::fromLatin1(verb);
        const Result verbHelp = runCli(fx, {name, QStringLiteral("--help")});
        EXPECT_EQ(verbHelp.exitCode, 0) << verb;
        EXPECT_TRUE(verbHelp.out.startsWith("Usage: orvane-cli " + QByteArray(verb))) << verbHelp.out.toStdString();
        // The line break and indent before the verb and the blank after it make this match a whole
        // entry of the list; without them "scramble" would be found in "unscramble" and "session"
        // in "sessions".
        EXPECT_TRUE(help.out.contains("\n  " + QByteArray(verb) + ' ')) << verb;
        const Result wrong = runCli(fx, {name, QStringLiteral("--frobnicate")});
        EXPECT_EQ(wrong.exitCode, 2) << verb;
        EXPECT_TRUE(wrong.err.contains("Unknown option 'frobnicate'")) << wrong.err.toStdString();
        EXPECT_TRUE(wrong.err.contains("Try 'orvane-cli " + QByteArray(verb) + " --help'")) << wrong.err.toStdString();
    }
}

TEST(Cli, ScrambleAndUnscramble)
{
    ProgramDirFixture fx;
    // The sample holds what a line format could trip over: separators inside a line, an empty line
    // in the middle and CRLF endings.
    fx.write(QStringLiteral("plain.txt"), "one=|\r\n\r\nthree\r\n");
    const Result scrambled =
        runCli(fx, {QStringLiteral("scramble"), QStringLiteral("plain.txt"), QStringLiteral("out.vrk")});
    EXPECT_EQ(scrambled.exitCode, 0) << scrambled.err.toStdString();
    // The file is read back with the library function and not with the unscramble verb, so an
    // error made alike by both verbs cannot cancel out. The CRLF after "three" adds no fourth
    // entry.
    EXPECT_EQ(ReadScrambledList(fx.path(QStringLiteral("out.vrk"))), (QList<QByteArray>{"one=|", "", "three"}));

    const Result lines = runCli(fx, {QStringLiteral("unscramble"), QStringLiteral("out.vrk")});
    EXPECT_EQ(lines.exitCode, 0);
    // Lines are printed with a bare line feed, whatever endings the plain file had, and the empty
    // line keeps its place.
    EXPECT_EQ(lines.out, "one=|\n\nthree\n");

    const Result missing = runCli(fx, {QStringLiteral("unscramble"), QStringLiteral("nothere.vrk")});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_TRUE(missing.err.contains("Cannot open file")) << missing.err.toStdString();
}

TEST(Cli, EnginesOfTheStartUpOrACustomDatabaseLessTheIgnoredOnes)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    fx.writeScrambled(QStringLiteral("data/data.vrk"), {engineLine("b"), engineLine("A"), engineLine("c")});
    // The exclusion names "c", an engine present in both the start-up database and the scrambled
    // custom one, so a single file tests the filter for both.
    fx.write(QStringLiteral("data/exclude.tmp"), "c\r\n");
    fx.writeScrambled(QStringLiteral("data/custom/mine.cvk"), {engineLine("z"), engineLine("c"), engineLine("y")});
    fx.write(QStringLiteral("data/custom/mine.vrx"), engineLine("plain") + "\r\n");

    const Result startup = runCli(fx, {QStringLiteral("engines")});
    EXPECT_EQ(startup.exitCode, 0) << startup.err.toStdString();
    // Stored as b, A, c and printed as A, b: the output is sorted, and the excluded c is gone.
    EXPECT_EQ(startup.out, "A\nb\n");

    const Result scrambled = runCli(fx, {QStringLiteral("engines"), QStringLiteral("data/custom/mine.cvk")});
    EXPECT_EQ(scrambled.exitCode, 0) << scrambled.err.toStdString();
    // Stored as z, c, y: a database named on the command line is filtered and sorted like the
    // start-up one.
    EXPECT_EQ(scrambled.out, "y\nz\n");

    // This database is plain text where mine.cvk is scrambled, and the verb must read either
    // without being told which it is.
    const Result plain = runCli(fx, {QStringLiteral("engines"), QStringLiteral("data/custom/mine.vrx")});
    EXPECT_EQ(plain.out, "plain\n");

    const Result missing = runCli(fx, {QStringLiteral("engines"), QStringLiteral("data/custom/none.cvk")});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_TRUE(missing.err.contains("Cannot open file")) << missing.err.toStdString();
    EXPECT_TRUE(missing.out.isEmpty());
}

TEST(Cli, SessionsAndOneSessionThroughTheStore)
{
    ProgramDirFixture fx;
    EXPECT_EQ(runCli(fx, {QStringLiteral("sessions")}).out, ""); // no list file: no sessions
    // Count says 1 although entries 0 and 1 follow, and both are expected in the listing below.
    fx.write(QStringLiteral("data/session/session.vrx"), "[Session]\r\nCount=1\r\n[List]\r\n0=zeta\r\n1=my site\r\n");
    // The url value has an equals sign of its own, so a line may be split at its first one only;
    // the rest belongs to the value.
    fx.write(QStringLiteral("data/session/my site.vrx"), "[my site]\r\nkey16=k16\r\nurl=http://x.example.com/?a=1\r\n");

    const Result list = runCli(fx, {QStringLiteral("sessions")});
    EXPECT_EQ(list.exitCode, 0);
    // Sessions keep the order of the list file, unlike engines, which are sorted. "zeta" is shown
    // although it has no session file, since the listing goes by the list.
    EXPECT_EQ(list.out, "zeta\nmy site\n");

    const Result one = runCli(fx, {QStringLiteral("session"), QStringLiteral("my site")});
    EXPECT_EQ(one.exitCode, 0) << one.err.toStdString();
    const QList<QByteArray> lines = one.out.split('\n');
    ASSERT_EQ(lines.size(), 33); // 32 lines and the end of the last
    EXPECT_EQ(lines[0], "url=http://x.example.com/?a=1");
    // A field the session file lacks is still printed, with an empty value, so a field's line
    // number does not depend on what was stored.
    EXPECT_EQ(lines[4], "catagory=");
    // key16 stands first in the file but comes out last: the order is that of the record, not of
    // the file.
    EXPECT_EQ(lines[31], "key16=k16");

    // Three ways to have no session: "zeta" is listed but has no file, "../session/session" leads
    // to a file that exists but is not a listed name, and "LIST" resembles just the section
    // heading of the list file.
    for (const char *name : {"zeta", "../session/session", "LIST"}) {
        const Result none = runCli(fx, {QStringLiteral("session"), QString::fromLatin1(name)});
        EXPECT_NE(none.exitCode, 0) << name;
        EXPECT_TRUE(none.err.contains("no session named")) << name;
    }
}

namespace {

// Gives each test its own directory and server with one session, S1, and three engines of which
// one fails. A new fixture is built per test, so request counts start from zero.
class CliSubmit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The template goes in first so that the files written below replace any of the same name.
        fx.copyTemplate();
        // A redirect is the usual answer to a submission here and is counted as a success; the 404
        // set for /missing is the one failure.
        server.setDefaultAnswer(LocalHttpServer::Answer::status("HTTP/1.0 302 Found"));
        server.setAnswer("/missing", LocalHttpServer::Answer::status("HTTP/1.0 404 Not Found"));
        // Engines a and c post to /form and b to /missing, so a full run gives two successes and
        // one failure, in the known order OK, Not Found, OK.
        const QByteArray engines = serverEngine(server, "a", "/form") + "\r\n" + serverEngine(server, "b", "/missing")
                                   + "\r\n" + serverEngine(server, "c", "/form") + "\r\n";
        fx.write(QStringLiteral("mine.vrx"), engines);
        // The same engines also form the start-up database, so tests that pass no --database still
        // make three requests. Trimming the last line break keeps the split from yielding an empty
        // fourth entry.
        fx.writeScrambled(QStringLiteral("data/data.vrk"), engines.trimmed().split('\n'));
        fx.write(QStringLiteral("data/session/session.vrx"), "[List]\r\n0=S1\r\n");
        fx.write(QStringLiteral("data/session/S1.vrx"), "[S1]\r\nurl=http://my.site.example/\r\ntitle=Mine\r\n");
    }
    ProgramDirFixture fx;
    LocalHttpServer server;
};

} // namespace

TEST_F(CliSubmit, RunsTheQueuedSessionsAndPrintsTheWholeLog)
{
    const Result r = runCli(fx, {QStringLiteral("submit"), QStringLiteral("--database"), QStringLiteral("mine.vrx"),
                                 QStringLiteral("--speed"), QStringLiteral("1"), QStringLiteral("--as-stored"),
                                 QStringLiteral("S1")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QByteArray> lines = r.out.split('\n');
    // Whole lines are compared, so a changed prefix or number fails the test, but the order in
    // which they appear is not checked.
    for (const QByteArray &line :
         {QByteArray("Starting Submissions"), QByteArray("Starting Submission for http://my.site.example/"),
          QByteArray("1 Contacting: a"), QByteArray("1. Submission Finished  Result = OK"),
          QByteArray("2. Submission Finished  Result = Not Found"), QByteArray("3. Submission Finished  Result = OK"),
          QByteArray("All Submissions Finished")})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    // The totals go to standard error, apart from the log on standard output.
    EXPECT_TRUE(r.err.contains("Successful: 2  Failed: 1")) << r.err.toStdString();
    EXPECT_TRUE(fx.exists(QStringLiteral("reports/S1.htm")));
    // One request per engine: the one answered 404 is not tried again.
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(CliSubmit, WithoutReportsOrBatchNothingElseIsWrittenOrContacted)
{
    // Gives the run a batch site to contact on the same server. If --no-batch were ignored, the
    // request count checked at the end would go beyond the three engines.
    fx.write(QStringLiteral("data/batch.vrx"),
             "[batchsites]\r\nnet=\r\n[net]\r\nsite=http://net.example/\r\ncgiur=" + server.url("/batch") + "\r\n");
    const Result r = runCli(fx, {QStringLiteral("submit"), QStringLiteral("--no-reports"), QStringLiteral("--no-batch"),
                                 QStringLiteral("--as-stored"), QStringLiteral("S1")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(fx.exists(QStringLiteral("reports/S1.htm")));
    EXPECT_FALSE(r.out.contains("Getting batch info."));
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(CliSubmit, AReportThatCannotBeWrittenEndsTheRunWithExitCode4)
{
    // A folder of that name makes creating the file fail whatever rights the test runs with, which
    // a read-only file would not ensure for a privileged user.
    QDir().mkpath(fx.path(QStringLiteral("reports/S1.htm"))); // a folder where the file should go
    const Result r = runCli(fx, {QStringLiteral("submit"), QStringLiteral("S1")});
    // The failed report does not cut the run short: the log still reaches its closing line, and
    // the exit code alone sets this apart from a clean run.
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(r.out.contains("All Submissions Finished"));
    EXPECT_TRUE(r.err.contains("Cannot create file " + fx.path(QStringLiteral("reports/S1.htm")).toUtf8()))
        << r.err.toStdString();
}

TEST_F(CliSubmit, ARunThatCannotStartSaysWhy)
{
    // The file exists but holds no engines, so the message expected for it is about an empty
    // database and not about a file that cannot be opened.
    fx.write(QStringLiteral("empty.vrx"), "");
    const struct
    {
        QStringList args;
        QByteArray message;
        int exitCode;
    } cases[] = {
        {{QStringLiteral("submit")}, "You have no sessions to submit", 1},
        {{QStringLiteral("submit"), QStringLiteral("--database"), QStringLiteral("empty.vrx"), QStringLiteral("S1")},
         "Current Database is empty. Please select another!",
         1},
        {{QStringLiteral("submit"), QStringLiteral("Nobody")}, "no session named 'Nobody'", 1},
        {{QStringLiteral("submit"), QStringLiteral("--speed"), QStringLiteral("7"), QStringLiteral("S1")},
         "--speed must be",
         2},
    };
    for (const auto &c : cases) {
        const Result r = runCli(fx, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    // The count covers all the cases above: each is refused before an engine is contacted.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(CliAnalyse, PrintsTheRecordOfAServedPageOrASavedOne)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    LocalHttpServer server;
    // The action is relative and the method lower-case, so the record shows both the address being
    // resolved and the method being normalised.
    const QByteArray page = "<form method=post action=\"add.cgi\"><input type=hidden name=id value=7>"
                            "<input name=url><input name=title></form><p>after</p>";
    server.setAnswer("/links/page.htm", LocalHttpServer::Answer::status("HTTP/1.0 200 OK", {page}));
    server.setAnswer("/nourl.htm",
                     LocalHttpServer::Answer::status("HTTP/1.0 200 OK", {"<form><input name=email></form>"}));
    server.setAnswer("/missing.htm", LocalHttpServer::Answer::status("HTTP/1.0 404 Not Found"));
    fx.write(QStringLiteral("known.txt"), "127\r\nother\r\n");
    fx.write(QStringLiteral("page.htm"), page);

    TEngineRecord expected;
    expected.Site_Name = "1271"; // "127" is in use
    expected[EngineField::Site_Url] = server.url("/links/page.htm");
    // "add.cgi" resolved against /links/page.htm replaces the last path segment, giving
    // /links/add.cgi.
    expected[EngineField::cgi_url] = server.url("/links/add.cgi");
    expected[EngineField::Url_Name] = "url";
    expected[EngineField::Title_Name] = "title";
    // Hidden inputs are stored as ready-made query text, each pair led by an ampersand: id with
    // value 7 becomes "&id=7".
    expected[EngineField::Hidden] = "&id=7";
    expected[EngineField::Method] = "POST";
    // The output is the record line followed by the verdict. Building the line from a whole record
    // means fields not set above must come out at their defaults too.
    const QByteArray printed = BuildEngineRecordLine(expected) + "\nrequirements met\n";

    const QString url = QString::fromLatin1(server.url("/links/page.htm"));
    const QString known = QStringLiteral("--known");
    Result r = runCli(fx, {QStringLiteral("analyse"), url, known, QStringLiteral("known.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, printed);

    // A saved page has no address of its own, so --page-url supplies both the site address and the
    // base for the relative action; the output must then equal that of the served page.
    r = runCli(fx, {QStringLiteral("analyse"), QStringLiteral("--file"), QStringLiteral("page.htm"),
                    QStringLiteral("--page-url"), url, known, QStringLiteral("known.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, printed);

    // A record line of more than 64 KiB is printed whole, as the window stores it.
    const QByteArray longValue(100 * 1024, 'v');
    // The value is 100 * 1024 = 102400 bytes, well past 65536, so a 64 KiB buffer anywhere on the
    // way would cut it.
    fx.write(QStringLiteral("long.htm"), "<form method=post action=add.cgi><input type=hidden name=id value="
                                             + longValue + "><input name=url></form>");
    r = runCli(fx, {QStringLiteral("analyse"), QStringLiteral("--file"), QStringLiteral("long.htm"),
                    QStringLiteral("--page-url"), url});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray longLine = r.out.split('\n').first();
    EXPECT_EQ(ParseEngineRecord(longLine)[EngineField::Hidden], "&id=" + longValue);
    // Url_Name is checked as well because the form gives its input after the long value: a cut
    // there would lose it.
    EXPECT_EQ(ParseEngineRecord(longLine)[EngineField::Url_Name], "url");

    // No URL variable, or a form that sends nowhere a request can go: not met.
    server.setAnswer("/mailto.htm",
                     LocalHttpServer::Answer::status(
                         "HTTP/1.0 200 OK", {"<form method=post action=mailto:me@example.com><input name=url>"}));
    for (const QByteArray path : {"/nourl.htm", "/mailto.htm"}) {
        r = runCli(fx, {QStringLiteral("analyse"), QString::fromLatin1(server.url(path))});
        // Code 3 means the page was read and judged unfit, which a script can tell from code 1,
        // where there was nothing to judge. The record line is still printed ahead of the verdict.
        EXPECT_EQ(r.exitCode, 3) << path.constData();
        EXPECT_TRUE(r.out.endsWith("\nrequirements not met\n")) << r.out.toStdString();
    }

    // The page's relative action is taken from where the redirect led.
    LocalHttpServer::Answer moved = LocalHttpServer::Answer::status("HTTP/1.0 301 Moved Permanently");
    moved.headers = {"Location: " + server.url("/moved/")};
    server.setAnswer("/moved", moved);
    server.setAnswer("/moved/", LocalHttpServer::Answer::status("HTTP/1.0 200 OK", {"<form><input name=url></form>"}));
    r = runCli(fx, {QStringLiteral("analyse"), QString::fromLatin1(server.url("/moved"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The form names neither action nor method, so its target is the page's own address with a
    // question mark for the query. Taken from the address first asked for, it would end in
    // "/moved?" instead of "/moved/?".
    EXPECT_EQ(ParseEngineRecord(r.out.split('\n').first())[EngineField::cgi_url], server.url("/moved/") + "?");

    // What could not be read is said, and fails.
    const struct
    {
        QStringList args;
        QByteArray message;
        int exitCode;
    } failures[] = {
        {{QStringLiteral("analyse"), QString::fromLatin1(server.url("/missing.htm"))}, "404 Not Found", 1},
        {{QStringLiteral("analyse"), QStringLiteral("http://")}, "The url you have entered is invalid.", 1},
        {{QStringLiteral("analyse"), QStringLiteral("--file"), QStringLiteral("none.htm"), QStringLiteral("--page-url"),
          url},
         "Cannot open file",
         1},
        {{QStringLiteral("analyse"), url, known, QStringLiteral("none.txt")}, "Cannot open file", 1},
        {{QStringLiteral("analyse"), QStringLiteral("--file"), QStringLiteral("page.htm")}, "--page-url", 2},
        {{QStringLiteral("analyse")}, "analyse needs a URL", 2},
        {{QStringLiteral("analyse"), QString()}, "analyse needs a URL", 2},
    };
    // Code 1 goes with input that could not be used, such as a 404, an invalid URL or an absent
    // file; code 2 goes with arguments that are missing, and an empty URL counts as missing.
    // Standard output stays empty, so a caller never takes part of a record for a result.
    for (const auto &c : failures) {
        r = runCli(fx, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

TEST(CliSpider, WalksAServedSiteIntoSessions)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    LocalHttpServer server;
    // The home page links to a.htm, which links nowhere, so the walk ends by itself after two
    // pages.
    server.setAnswer("/site/index.htm", LocalHttpServer::Answer::status(
                                            "HTTP/1.0 200 OK", {"<title>Home</title><a href=\"a.htm\">a</a>"}));
    server.setAnswer("/site/a.htm", LocalHttpServer::Answer::status("HTTP/1.0 200 OK", {"<title>A</title>"}));
    // Two contact fields are enough to show the values reaching the sessions, and few enough to
    // bring up the question about incomplete details.
    fx.write(QStringLiteral("contact.txt"), "email=me@example.com\r\nname=Ann\r\n");
    const QString url = QString::fromLatin1(server.url("/site/index.htm"));

    const Result r = runCli(fx, {QStringLiteral("spider"), url, QStringLiteral("--category"),
                                 QStringLiteral("Business"), QStringLiteral("--contact"), QStringLiteral("contact.txt"),
                                 QStringLiteral("--pages-in-flight"), QStringLiteral("2")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Progress goes to standard error and its last line must show everything settled: nothing
    // queued, nothing in flight.
    EXPECT_TRUE(r.err.endsWith("Pages walked: 2  Queued: 0  In flight: 0  Failed: 0\n")) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Contacting... Please wait\nConnected... to " + url.toLatin1() + "\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith("All Done...2 Urls Found and added to your Sessions\n")) << r.out.toStdString();
    // The contact details are incomplete: the question is answered Yes.
    EXPECT_TRUE(r.err.contains("You have not completed the Contact Info.")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("-> Yes"));

    const TSessionStore store(fx.dir());
    // The order is fixed even with two pages allowed in flight, because a.htm is not known until
    // the home page has been read.
    EXPECT_EQ(store.LoadList(), (QList<QByteArray>{"1271", "1272"}));
    const TSessionRecord home = store.ReadSession("1271");
    EXPECT_EQ(home[SessionField::Url], url.toLatin1());
    EXPECT_EQ(home[SessionField::Title], "Home");
    EXPECT_EQ(home[SessionField::Email], "me@example.com");
    EXPECT_EQ(home[SessionField::Name], "Ann");
    // The category comes from the --category option, the email and name from the contact file; all
    // three end up in the one session record.
    EXPECT_EQ(home[SessionField::Catagory], "Business");
    EXPECT_EQ(store.ReadSession("1272")[SessionField::Title], "A");

    fx.write(QStringLiteral("bad.txt"), "mail=me@example.com\r\n");
    const Result bad =
        runCli(fx, {QStringLiteral("spider"), url, QStringLiteral("--contact"), QStringLiteral("bad.txt")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("'mail' is not a session key=value line")) << bad.err.toStdString();
    // 0 and 33 lie just outside the range of 1 to 32, and "four" is no number: each is refused as
    // bad usage.
    for (const char *pages : {"0", "33", "four"}) {
        const Result refused = runCli(
            fx, {QStringLiteral("spider"), url, QStringLiteral("--pages-in-flight"), QString::fromLatin1(pages)});
        EXPECT_EQ(refused.exitCode, 2) << pages;
        EXPECT_TRUE(refused.err.contains("--pages-in-flight must be a number from 1 to 32")) << pages;
    }
    // This total also shows that the runs refused above, for the bad contact file and the bad page
    // counts, sent no request.
    EXPECT_EQ(server.requests().size(), 1 + 2); // robots.txt, then the pages

    // A robots.txt that cannot answer allows no page: nothing is walked, and the verb
    // fails; the site's owner walks it all the same.
    server.setAnswer("/robots.txt", LocalHttpServer::Answer::status("HTTP/1.0 503 Service Unavailable"));
    // The server and the directory still hold the state of the first walk; robots.txt is the one
    // answer that changed, so it accounts for the different outcome.
    const Result closed = runCli(fx, {QStringLiteral("spider"), url});
    EXPECT_EQ(closed.exitCode, 1);
    EXPECT_TRUE(closed.out.endsWith("All Done...0 pages saved: robots.txt allows no page of the site\n"))
        << closed.out.toStdString();
    const Result owner = runCli(fx, {QStringLiteral("spider"), url, QStringLiteral("--ignore-robots")});
    EXPECT_EQ(owner.exitCode, 0) << owner.err.toStdString();
    // Both pages are reported as added again, although the first walk already saved sessions for
    // the same addresses.
    EXPECT_TRUE(owner.out.endsWith("All Done...2 Urls Found and added to your Sessions\n")) << owner.out.toStdString();
}
