// Submission runs against the local server, driven through the run controller as the
// page drives it: what each answer counts as, what the requests carry, the speed, the
// time-out, pause, stop, reports (and the list of the reports folder) and the ends of
// sessions and runs.

#include "core/data/CategoryFile.h"
#include "core/data/DataPaths.h"
#include "core/forms/FormAnalyser.h"
#include "core/reports/ReportList.h"
#include "core/submit/QueryBuilder.h"
#include "support/RunFixture.h"

#include <QDir>

#include <algorithm>

namespace {

using Answer = LocalHttpServer::Answer;
using Indicator = RunController::Indicator;

// Builds the log line that ends a request. Postings count from 1, and the two blanks before Result
// belong to the line, so tests can compare it whole.
QByteArray finished(int posting, const QByteArray &result)
{
    return QByteArray::number(posting) + ". Submission Finished  Result = " + result;
}

// Reads a report back as its lines without their CR LF. A wrong line end is recorded and reading
// goes on, since EXPECT does not leave the function.
QList<QByteArray> reportLines(const ProgramDirFixture &fx, const QString &name)
{
    const QByteArray text = fx.read(QStringLiteral("reports/") + name);
    EXPECT_TRUE(text.endsWith("\r\n"));
    QList<QByteArray> lines = text.split('\n');
    // The text ends with a line break, so splitting leaves an empty piece behind the last line,
    // which would fail the check for CR.
    lines.removeLast();
    for (QByteArray &line : lines) {
        EXPECT_TRUE(line.endsWith('\r'));
        line.chop(1);
    }
    return lines;
}

// Shortcuts on top of the fixture. The tests keep one order: engines, answers and sessions are set
// up first, then the workspace is opened, then come the speed and the queue, and the start is
// last.
class RunTest : public RunFixture
{
protected:
    // n engines "e01".."en" whose forms all post to `path`.
    void writeSameEngines(int n, const QByteArray &path = "/form")
    {
        QList<QByteArray> lines;
        // Numbers are padded to two digits and longer ones kept whole: 7 gives e07 and 300 gives
        // e300.
        for (int i = 1; i <= n; ++i)
            lines << serverEngine(server, "e" + QByteArray::number(i).rightJustified(2, '0'), path);
        writeEngines(lines);
    }
    // Reaches a speed by clicking as a user does. The value has to be one of the steps: one
    // between two steps ends on the upper step, and one above the top step would click Faster
    // without end.
    void setSpeed(int speed)
    {
        while (run().state().Speed() > speed)
            run().SlowerClick();
        while (run().state().Speed() < speed)
            run().FasterClick();
    }
    void startOneSession()
    {
        writeSession("S1", "http://my.site.example/");
        open();
        queue({"S1"});
        run().SubStartClick();
    }
};

} // namespace

TEST_F(RunTest, EachKindOfAnswerGivesItsResultAndEveryRequestEndsOnce)
{
    // A row's position gives its posting number, so e01 is posting 1. A new row in the middle
    // renumbers those after it, and with them the No DNS lines expected below.
    const struct
    {
        QByteArray name;
        QByteArray action; // path on the server, or a whole address
        Answer answer;
        QByteArray result;
    } cases[] = {
        {"e01", "/ok", Answer::status("HTTP/1.0 200 OK"), "OK"},
        {"e02", "/doc", Answer::status("HTTP/1.1 200 Document follows"), "Document follows"},
        {"e03", "/found", Answer::status("HTTP/1.0 302 Found"), "OK"},
        {"e04", "/moved", Answer::status("HTTP/1.0 301 Moved Permanently"), "Moved Permanently"},
        {"e05", "/missing", Answer::status("HTTP/1.0 404 Not Found"), "Not Found"},
        {"e06", "/bare", Answer::status("HTTP/1.0 200"), "OK"},
        {"e07", "/error", Answer::status("HTTP/1.0 500 Internal Server Error"), "Internal Server Error"},
        {"e08", "/hostile", Answer::status("HTTP/1.0 403 Bad <b>&</b>"), "Bad <b>&</b>"},
        {"e09", LocalHttpServer::unresolvableUrl(), {}, ""},
        {"e10", LocalHttpServer::closedPortUrl(), {}, ""},
        {"e11", "/reset", Answer::of(Answer::Kind::Reset), ""},
        {"e12", "/garbage", Answer::rawBytes("GARBAGE\r\n\r\n"), ""},
        {"e13", "/huge", Answer::rawBytes("HTTP/1.0 200 OK\r\nX: " + QByteArray(300 * 1024, 'x') + "\r\n\r\n"), ""},
        {"e14", "/close", Answer::of(Answer::Kind::Close), ""},
        {"e15", "", {}, ""},
    };
    QList<QByteArray> engines;
    for (const auto &c : cases) {
        engines << serverEngine(server, c.name, c.action);
        if (c.action.startsWith('/'))
            server.setAnswer(c.action, c.answer);
    }
    writeEngines(engines);
    startOneSession();
    ASSERT_TRUE(runUntilIdle());

    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name.toStdString());
        // Comparing with a list of one proves both the wording and that the request ended once,
        // since a second end would add a line.
        EXPECT_EQ(linesStartingWith(QByteArray::number(i + 1) + ". Submission Finished "),
                  QList<QByteArray>{finished(i + 1, cases[i].result)});
    }
    // Names that cannot be looked up (or no address at all) say so and end at once.
    // They end in whatever order the lookups fail.
    QList<QByteArray> noDns = linesContaining(" No DNS");
    // Bytes are compared, not numbers, so 15 sorts before 9.
    std::sort(noDns.begin(), noDns.end());
    EXPECT_EQ(noDns, (QList<QByteArray>{"15 No DNSe15", "9 No DNSe09"}));
    const RunProgress &p = run().progress();
    // Three results read OK (e01, e03 and e06) and three requests count as successful. e02 answers
    // 200 as well, but with the phrase Document follows. The other 12 of the 15 fail.
    EXPECT_EQ(p.counter(RunProgress::Successful), 3);
    EXPECT_EQ(p.counter(RunProgress::Failed), 12);
    EXPECT_EQ(p.bar(RunProgress::SubmittedBar), 15);
    EXPECT_EQ(log.last(), "All Submissions Finished");
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // The reason phrase of a hostile answer reaches the report as text, not markup.
    const QList<QByteArray> report = reportLines(fx, QStringLiteral("S1.htm"));
    int engineLines = 0;
    for (const QByteArray &line : report)
        engineLines += line.contains(" Status: ");
    EXPECT_EQ(engineLines, 15);
    EXPECT_TRUE(std::any_of(report.begin(), report.end(), [](const QByteArray &line) {
        return line.endsWith(": e08 Status: Bad &lt;b&gt;&amp;&lt;/b&gt;");
    }));
}

// For each field the record names, the record gives the name of the pair and the session its
// value. Cat_Type gives no pair but chooses the section in which the category is looked up, and
// Hidden is put last as it stands.
TEST(BuildQuery, PairsComeInFormOrderWithSessionValuesFormEncoded)
{
    TEngineRecord record;
    const QList<std::pair<EngineField, QByteArray>> names = {
        {EngineField::Title_Name, "t"},     {EngineField::Url_Name, "u"},      {EngineField::Catagory_Name, "c"},
        {EngineField::Your_Name, "fn"},     {EngineField::Email_Name, "em"},   {EngineField::Desc_Name, "de"},
        {EngineField::Last_name, "ln"},     {EngineField::Company_Name, "co"}, {EngineField::Address1_name, "a1"},
        {EngineField::Address2_Name, "a2"}, {EngineField::City_Name, "ci"},    {EngineField::State_Name, "st"},
        {EngineField::Zip_Name, "zi"},      {EngineField::Phone_Name, "ph"},   {EngineField::Fax_Name, "fa"},
        {EngineField::Country_Name, "cn"},  {keywordField(1), "k1"},           {keywordField(16), "k16"},
        {EngineField::Hidden, "&x=a+b"},    {EngineField::Cat_Type, "T"},
    };
    for (const auto &[field, name] : names)
        record[field] = name;
    TSessionRecord session;
    // Each session value starts as its own key, so a value sent under the wrong name shows, as in
    // fn=name and ln=last.
    for (int f = 0; f < SessionFieldCount; ++f)
        session.values[std::size_t(f)] = sessionKey(SessionField(f)).toByteArray();
    // Holds the characters that would break a query: & becomes %26, = becomes %3D, + becomes %2B,
    // % becomes %25 and a blank becomes +.
    session[SessionField::Title] = "A&B=C+D %E";
    session[SessionField::Url] = "http://s.example/?a=1";
    session[SessionField::Description] = "Caf\xc3\xa9";
    session[SessionField::Catagory] = "Business";

    ProgramDirFixture fx;
    // Section SubT belongs to the Cat_Type T set above. The session's Business is replaced by biz
    // & co, which is then encoded to biz+%26+co.
    fx.write(QStringLiteral("cat.vrx"), "[SubT]\r\nBusiness=biz & co\r\n");
    CategoryFile categories;
    categories.open(fx.path(QStringLiteral("cat.vrx")));
    // The plus in x=a+b stays as it is, while the one in the title becomes %2B: the hidden text is
    // not encoded again.
    EXPECT_EQ(BuildQuery(record, session, categories),
              "&t=A%26B%3DC%2BD+%25E&u=http%3A%2F%2Fs.example%2F%3Fa%3D1&c=biz+%26+co&fn=name&em=email"
              "&de=Caf%C3%A9&ln=last&co=company&a1=address1&a2=address2&ci=city&st=state&zi=zip&ph=phone"
              "&fa=fax&cn=country&k1=key1&k16=key16&x=a+b");

    // Only a title and a URL: just those two pairs; no names at all: just the hidden text.
    TEngineRecord small;
    small[EngineField::Title_Name] = "title";
    small[EngineField::Url_Name] = "url";
    EXPECT_EQ(BuildQuery(small, session, categories),
              "&title=A%26B%3DC%2BD+%25E&url=http%3A%2F%2Fs.example%2F%3Fa%3D1");
    TEngineRecord none;
    none[EngineField::Hidden] = "&h=1";
    EXPECT_EQ(BuildQuery(none, session, categories), "&h=1");
}

TEST_F(RunTest, PostSendsTheQueryAsBodyAndGetAppendsItToTheActionUrl)
{
    server.setDefaultAnswer(Answer::status("HTTP/1.0 302 Found"));
    // The GET action already ends in its question mark and the query begins with &, so ?& in the
    // target is expected.
    writeEngines({serverEngine(server, "get", "/search.cgi?", "GET", "&lang=en+us"),
                  serverEngine(server, "post", "/add.cgi", "POST")});
    writeSession("S1", "http://my.site.example/a b", "Fish & Chips");
    open();
    queue({"S1"});
    run().SubStartClick();
    ASSERT_TRUE(runUntilIdle());

    ASSERT_EQ(server.requests().size(), 2);
    // Looks a request up by its method, so the test does not depend on the order of arrival.
    // Without a match it returns an empty request, and the comparisons below fail.
    const auto byMethod = [&](const QByteArray &method) {
        for (const auto &r : server.requests())
            if (r.method == method)
                return r;
        return LocalHttpServer::Request{};
    };
    const auto get = byMethod("GET");
    EXPECT_EQ(get.target, "/search.cgi?&title=Fish+%26+Chips&url=http%3A%2F%2Fmy.site.example%2Fa+b&lang=en+us");
    EXPECT_TRUE(get.body.isEmpty());
    EXPECT_EQ(get.header("Referer"), server.url("/site/get"));
    const auto post = byMethod("POST");
    EXPECT_EQ(post.target, "/add.cgi");
    EXPECT_EQ(post.body, "&title=Fish+%26+Chips&url=http%3A%2F%2Fmy.site.example%2Fa+b");
    EXPECT_EQ(post.header("Referer"), server.url("/site/post"));
}

// The pairs a server decodes from form data, sorted: a server reads them by name.
QList<std::pair<QByteArray, QByteArray>> decodedPairs(const QByteArray &formData)
{
    QList<std::pair<QByteArray, QByteArray>> pairs;
    // A query built by the program begins with &, which yields an empty first piece. Skipping it
    // keeps a nameless pair out of the result.
    for (QByteArray pair : formData.split('&')) {
        if (pair.isEmpty())
            continue;
        // Plus signs must become blanks before the percent decoding. In the other order a %2B
        // would first turn into a plus and then be lost as a blank.
        pair.replace('+', ' ');
        const qsizetype eq = pair.indexOf('=');
        pairs.append(
            {QByteArray::fromPercentEncoding(pair.left(eq)), QByteArray::fromPercentEncoding(pair.mid(eq + 1))});
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// Records the analyser made from two forms, and one of an old database whose GET action
// holds no "?", reach the server as the requests a browser makes from the same forms.
TEST_F(RunTest, AnalysedRecordsReachTheServerAsABrowserWouldSendTheirForms)
{
    server.setDefaultAnswer(Answer::status("HTTP/1.0 200 OK"));
    const QByteArray pageUrl = server.url("/dir/links.htm");
    const QByteArray page = "<form action='add.cgi?old=1'><input type=hidden name=msg value=\"New Link &amp; More\">"
                            "<input name=title><input name=url></form>"
                            "<form method=post action=\"post.cgi#add\"><input type=hidden name=list value='main one'>"
                            "<input name=url><input name=title></form>";
    QList<QByteArray> lines{serverEngine(server, "old", "/old.cgi", "GET")};
    FormAnalyser::Input input;
    input.pageUrl = pageUrl;
    for (const QByteArrayView piece : FormAnalyser::SplitFormPieces(page)) {
        TEngineRecord fields;
        FormAnalyser::AnalyseFormPiece(piece, input, fields);
        fields.Site_Name = fields[EngineField::Method].toLower();
        lines << BuildEngineRecordLine(fields);
    }
    writeEngines(lines);
    writeSession("S1", "http://my.site.example/a b", "Fish & Chips");
    open();
    queue({"S1"});
    run().SubStartClick();
    ASSERT_TRUE(runUntilIdle());

    using Pairs = QList<std::pair<QByteArray, QByteArray>>;
    const Pairs session{{"title", "Fish & Chips"}, {"url", "http://my.site.example/a b"}};
    // Sorted like the result of decodedPairs, as msg and list would otherwise stand after title
    // and url. The session pairs alone are already in order.
    const auto sessionAnd = [&](const Pairs &more) {
        Pairs all = session + more;
        std::sort(all.begin(), all.end());
        return all;
    };
    ASSERT_EQ(server.requests().size(), 3);
    for (const auto &r : server.requests()) {
        const QByteArray path = r.path();
        const qsizetype question = path.indexOf('?');
        const QByteArray where = question < 0 ? path : path.left(question);
        SCOPED_TRACE(path.toStdString());
        if (r.method == "POST") {
            // The #add of the action is not sent, and a POST puts its pairs in the body, so its
            // target holds no question mark.
            EXPECT_EQ(where, "/dir/post.cgi");
            EXPECT_EQ(question, -1);
            EXPECT_EQ(decodedPairs(r.body), sessionAnd({{"list", "main one"}}));
        } else if (where == "/dir/add.cgi") {
            // The action's own old=1 is missing from the expected pairs: as in a browser, the
            // form's data replaces the query of a GET action. The ampersand written as an entity
            // in the page arrives as a plain one.
            EXPECT_EQ(decodedPairs(path.mid(question + 1)), sessionAnd({{"msg", "New Link & More"}}));
        } else {
            EXPECT_EQ(where, "/old.cgi");
            // The stored action has no question mark. Were none added, question would be -1,
            // mid(0) would give the whole path and the pairs would differ.
            EXPECT_EQ(decodedPairs(path.mid(question + 1)), session);
        }
    }
}

TEST_F(RunTest, RequestsGoThroughTheProxyOnlyWhenTheSettingsSaySo)
{
    LocalHttpServer proxy;
    proxy.setProxyMode(true);
    proxy.setDefaultAnswer(Answer::status("HTTP/1.0 302 Found"));
    server.setDefaultAnswer(Answer::status("HTTP/1.0 302 Found"));
    writeEngines({serverEngine(server, "e1", "/add.cgi")});
    writeSession("S1", "http://my.site.example/");
    // Both passes write the same proxy data and differ only in KeyProxy, so a host, port and
    // password alone must not send a request through the proxy.
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind);
        fx.write(QStringLiteral("rkd.ini"),
                 "[Proxy]\r\nProxyHost=127.0.0.1\r\nProxyPort=" + QByteArray::number(proxy.port())
                     + "\r\nProxyUserName=u\r\nProxyPassword=pw\r\nKeyProxy=" + (behind ? "1" : "0") + "\r\n");
        open();
        queue({"S1"});
        run().SubStartClick();
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(proxy.requests().size(), behind ? 1 : 0);
        // This is the one request of the first pass. In the second the proxy answers by itself, so
        // the server's count stays at 1.
        EXPECT_EQ(server.requests().size(), 1);
    }
    // A proxy is sent the whole address, because a path alone would not tell it which host to ask.
    EXPECT_EQ(proxy.requests()[0].target, server.url("/add.cgi"));
    EXPECT_EQ(proxy.requests()[0].header("Proxy-Authorization"), "Basic " + QByteArray("u:pw").toBase64());
}

TEST_F(RunTest, ChoosingNoProxyTakesOnlyTheNextSubmissionsDirect)
{
    LocalHttpServer proxy;
    proxy.setProxyMode(true);
    server.setDefaultAnswer(Answer::status("HTTP/1.0 302 Found"));
    writeEngines({serverEngine(server, "e1", "/add.cgi")});
    writeSession("S1", "http://my.site.example/");
    fx.write(QStringLiteral("rkd.ini"),
             "[Proxy]\r\nProxyHost=127.0.0.1\r\nProxyPort=" + QByteArray::number(proxy.port()) + "\r\nKeyProxy=1\r\n");
    open();
    TProxySettings direct = ws->proxySetup.values();
    direct.behindProxy = false;
    ws->proxySetup.setValues(direct);
    queue({"S1"});
    run().SubStartClick();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(proxy.requests().isEmpty());
    EXPECT_EQ(server.requests().size(), 1);
    // The other clients keep the proxy of the start-up until the next start.
    EXPECT_EQ(ws->spider.client().proxyHost(), "127.0.0.1");
    // A client made after the change has the start-up proxy too, so that host is not something the
    // spider alone holds on to.
    EXPECT_EQ(THttpCli().proxyHost(), "127.0.0.1");
}

TEST_F(RunTest, StartRefusesAnEmptyQueueOrAnEmptyDatabase)
{
    writeSession("S1", "http://my.site.example/");
    writeEngines({});
    open();
    // Queue and database are both empty here, and the first warning is about the session: the
    // queue is checked first. The second click has a session and so gets as far as the database.
    run().SubStartClick();
    queue({"S1"});
    run().SubStartClick();
    EXPECT_EQ(dialogs.shown(),
              (QList<ScriptedDialogs::Shown>{{ScriptedDialogs::Kind::Warn, QStringLiteral("No Session"),
                                              QStringLiteral("You have no sessions to submit")},
                                             {ScriptedDialogs::Kind::Warn, QStringLiteral("Emtpy Database"),
                                              QStringLiteral("Current Database is empty. Please select another!")}}));
    EXPECT_TRUE(run().startEnabled());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(ws->runSelection.SubList().size(), 1);
}

TEST_F(RunTest, TheSpeedLimitsTheRequestsStartedAtOnce)
{
    // Requests that get no answer stay in flight, so they can be counted right after the start.
    server.setDefaultAnswer(Answer::of(Answer::Kind::Hang));
    // With 30 engines and speed 25, 30 - 25 = 5 start. Ten engines bring 25 down to 5, and 10 - 5
    // = 5 start. With 300 engines and speed 100 the difference is 200, but the speed caps it at
    // 100. A single engine at speed 1 still starts, though the difference is 0.
    const struct
    {
        int engines;
        int speed;
        int inFlight;
        QByteArray shown;
    } cases[] = {
        {30, 25, 5, "25"}, // starts only while more than the speed remain unstarted
        {10, 25, 5, "5"}, // stepped down before the first request
        {1, 1, 1, "1"},
        {300, 100, 100, "100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.engines);
        writeSameEngines(c.engines);
        writeSession("S1", "http://my.site.example/");
        open();
        setSpeed(c.speed);
        queue({"S1"});
        run().SubStartClick();
        EXPECT_EQ(run().state().InFlight.size(), c.inFlight);
        EXPECT_EQ(run().speedText(), c.shown);
        // The requests would hang on, so each case is stopped. Those in flight end as failed, and
        // the next case begins from an idle run.
        run().SubStopClick();
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(run().progress().counter(RunProgress::Failed), c.inFlight);
        server.closeHeld();
    }
}

TEST_F(RunTest, SlowerAndFasterStepToTheNeighbouringSpeed)
{
    writeSameEngines(1);
    open();
    // The count itself is left open and only its change is checked: going from 25 to 10 takes off
    // 15, and going back adds 15.
    const qsizetype start = run().state().StartCount;
    run().SlowerClick();
    EXPECT_EQ(run().speedText(), "10");
    EXPECT_EQ(run().state().StartCount, start - 15);
    run().FasterClick();
    EXPECT_EQ(run().speedText(), "25");
    EXPECT_EQ(run().state().StartCount, start);

    // At either end of the range a click must change neither the text nor the count, or the two
    // would no longer fit together.
    setSpeed(300);
    const qsizetype atTop = run().state().StartCount;
    run().FasterClick();
    EXPECT_EQ(run().speedText(), "300");
    EXPECT_EQ(run().state().StartCount, atTop);
    setSpeed(1);
    const qsizetype atBottom = run().state().StartCount;
    run().SlowerClick();
    EXPECT_EQ(run().speedText(), "1");
    EXPECT_EQ(run().state().StartCount, atBottom);
}

TEST_F(RunTest, ATimeOutEndsTheOldestStalledRequestOncePerTickAfter60Ticks)
{
    server.setDefaultAnswer(Answer::of(Answer::Kind::Hang));
    // Seven engines at speed 5 start 7 - 5 = 2 requests together, which gives two of the same age.
    writeSameEngines(7);
    writeSession("S1", "http://my.site.example/");
    open();
    setSpeed(5);
    queue({"S1"});
    run().SubStartClick();
    ASSERT_EQ(run().state().InFlight.size(), 2); // both started on tick 0
    EXPECT_TRUE(run().clockRunning());
    ASSERT_TRUE(waitForRequests(2));

    // The ticks are given by hand, so the test need not wait a minute's worth of them. After 60
    // both requests must still be alive.
    for (int tick = 0; tick < 60; ++tick)
        run().Timer1Timer();
    // Lets waiting events run, so that a time-out that came a tick early would be seen.
    settle();
    EXPECT_TRUE(linesContaining("Submission Finished").isEmpty());

    run().Timer1Timer(); // the 61st tick
    ASSERT_TRUE(waitUntil([&] { return !linesContaining("Submission Finished").isEmpty(); }));
    // Both requests are over the limit, but one tick ends just one of them. The second needs the
    // 62nd tick.
    EXPECT_EQ(linesContaining("Submission Finished"), QList<QByteArray>{finished(1, "Request_Timeout")});
    run().Timer1Timer();
    ASSERT_TRUE(waitUntil([&] { return linesContaining("Submission Finished").size() == 2; }));
    EXPECT_EQ(linesContaining("Submission Finished"),
              (QList<QByteArray>{finished(1, "Request_Timeout"), finished(2, "Request_Timeout")}));
    EXPECT_EQ(run().progress().counter(RunProgress::Failed), 2);

    run().SubStopClick();
    ASSERT_TRUE(runUntilIdle());
}

TEST_F(RunTest, PauseAbortsTheRequestsInFlightAndResumeGoesOnWithTheNextEngine)
{
    server.setDefaultAnswer(Answer::status("HTTP/1.0 302 Found"));
    server.setAnswer("/hang", Answer::of(Answer::Kind::Hang));
    writeEngines(
        {serverEngine(server, "a", "/hang"), serverEngine(server, "b", "/form"), serverEngine(server, "c", "/form")});
    writeSession("S1", "http://my.site.example/");
    open();
    // At speed 1 engine a is alone in flight, so the pause finds one request to abort and two
    // engines unstarted.
    setSpeed(1);
    queue({"S1"});
    run().SubStartClick();
    ASSERT_TRUE(waitForRequests(1));

    run().SubPauseClick();
    EXPECT_TRUE(run().startEnabled());
    EXPECT_FALSE(run().pauseEnabled());
    EXPECT_FALSE(run().stopEnabled());
    EXPECT_EQ(run().indicator(), Indicator::Yellow);
    EXPECT_FALSE(run().clockRunning());
    ASSERT_TRUE(waitUntil([&] { return !linesContaining("Submission Finished").isEmpty(); }));
    EXPECT_EQ(linesContaining("Submission Finished"), QList<QByteArray>{finished(1, "Submission Paused \"Aborted\"")});
    EXPECT_EQ(server.requests().size(), 1);
    // Engines b and c are still to come, so a pause is not the end of the run, and isIdle must
    // tell the two apart.
    EXPECT_FALSE(run().isIdle());

    run().SubStartClick();
    EXPECT_EQ(run().indicator(), Indicator::Green);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(server.requests().size(), 3); // the aborted engine is not tried again
    EXPECT_EQ(run().progress().counter(RunProgress::Successful), 2);
    EXPECT_EQ(run().progress().counter(RunProgress::Failed), 1);
    EXPECT_TRUE(ws->runSelection.SubList().isEmpty());
}

TEST_F(RunTest, APauseWithEveryEngineStartedEndsTheRunWithTheRestQueued)
{
    server.setDefaultAnswer(Answer::of(Answer::Kind::Hang));
    writeSameEngines(1);
    writeSession("S1", "http://one.example/");
    writeSession("S2", "http://two.example/");
    open();
    setSpeed(1); // the one engine counts as started
    queue({"S1", "S2"});
    run().SubStartClick();
    ASSERT_TRUE(waitForRequests(1));
    run().SubPauseClick();
    // No start click is needed: the aborted request was the session's last, so its end closes the
    // session and writes the report.
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(linesContaining("Submission Finished"), QList<QByteArray>{finished(1, "Submission Paused \"Aborted\"")});
    EXPECT_EQ(ws->runSelection.SubList().entries(), QList<QByteArray>{"S2"});
    EXPECT_TRUE(fx.exists(QStringLiteral("reports/S1.htm")));
    EXPECT_EQ(run().indicator(), Indicator::Red);
    EXPECT_TRUE(run().startEnabled());
}

TEST_F(RunTest, ResumingWithNothingLeftToStartEndsTheSessionAtOnce)
{
    server.setDefaultAnswer(Answer::status("HTTP/1.0 302 Found"));
    server.setAnswer("/form/e03", Answer::of(Answer::Kind::Hang));
    QList<QByteArray> engines;
    for (const QByteArray name : {"e01", "e02", "e03"})
        engines << serverEngine(server, name, "/form/" + name);
    writeEngines(engines);
    writeSession("S1", "http://one.example/");
    open();
    queue({"S1"});
    run().SubStartClick(); // the speed steps down to "1": one engine after the other
    ASSERT_TRUE(waitForRequests(3));
    run().SubPauseClick();
    // The abort has to be over before the resume, or a request would still be in flight and the
    // session could not end within the click.
    ASSERT_TRUE(waitUntil([&] { return run().state().InFlight.isEmpty(); }));
    EXPECT_FALSE(run().isIdle()); // paused, with the last engine aborted

    run().SubStartClick();
    // Checked straight after the click, without waiting: no request is left whose end could close
    // the session, so the start itself has to do it.
    EXPECT_TRUE(run().isIdle());
    EXPECT_EQ(log.last(), "All Submissions Finished");
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_TRUE(ws->runSelection.SubList().isEmpty());
}

TEST_F(RunTest, EverySessionEndsWithItsBarsFull)
{
    server.setDefaultAnswer(Answer::status("HTTP/1.0 302 Found"));
    writeSameEngines(5);
    writeSession("S1", "http://one.example/");
    writeSession("S2", "http://two.example/");
    open();
    ASSERT_EQ(ws->batch.engineCount(), 5);
    // e05 ignored after the count: 5 records, 4 submitted to, and an engine count of 5.
    ws->runSelection.SpeedButton1Click({4});
    ASSERT_EQ(ws->engines.EngineList().size(), 4);
    queue({"S1", "S2"});
    // The maximum and the posting and submitted bars as each session ends.
    QList<QList<qint64>> atEnd;
    // The bars are read at the moment a session's last line is added, because the next session
    // uses the same bars.
    QObject::connect(&run().progress(), &RunProgress::lineAdded, [&](const QByteArray &line) {
        if (line == "All Submissions Finished")
            atEnd << QList<qint64>{run().progress().barMaximum(), run().progress().bar(RunProgress::PostingBar),
                                   run().progress().bar(RunProgress::SubmittedBar)};
    });
    setSpeed(1);
    run().SubStartClick();
    ASSERT_TRUE(runUntilIdle());
    // A maximum taken from the count of 5 would leave the bars one short. 4 is the number of
    // engines left in the list.
    EXPECT_EQ(atEnd, (QList<QList<qint64>>{{4, 4, 4}, {4, 4, 4}}));
    // "Submitting:" is the position of the engine that ended last.
    EXPECT_EQ(run().progress().counter(RunProgress::Submitting), 3);
    EXPECT_EQ(run().progress().counter(RunProgress::Successful), 4);
}

TEST_F(RunTest, StopEndsTheSessionAndLeavesTheRestQueued)
{
    server.setDefaultAnswer(Answer::of(Answer::Kind::Hang));
    writeSameEngines(3);
    writeSession("S1", "http://one.example/");
    writeSession("S2", "http://two.example/");
    open();
    queue({"S1", "S2"});
    QString shown = QStringLiteral("none");
    QObject::connect(&run(), &RunController::runFinished, [&](const QString &path) { shown = path; });
    run().SubStartClick();
    // Three engines step the speed down to 1, so one request is out and 3 - 1 = 2 engines are
    // untried when the stop comes.
    ASSERT_TRUE(waitForRequests(1));

    run().SubStopClick();
    // The aborted request has not ended yet, so neither a new start nor a pause is offered until
    // the run is over.
    EXPECT_FALSE(run().startEnabled());
    EXPECT_FALSE(run().pauseEnabled());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(linesContaining("Submission Finished"), QList<QByteArray>{finished(1, "Submission stopped \"Aborted\"")});
    // The log and the report say that two engines were never tried.
    EXPECT_EQ(log.mid(log.size() - 2),
              (QList<QByteArray>{"All Submissions Finished", "Submission stopped: 2 engines were not tried"}));
    EXPECT_EQ(ws->runSelection.SubList().entries(), QList<QByteArray>{"S2"});
    EXPECT_TRUE(
        fx.read(QStringLiteral("reports/S1.htm"))
            .contains(
                "<b>The submission was stopped: 2 engines were not tried. Keep this report for your records.</b>"));
    EXPECT_EQ(run().indicator(), Indicator::Red);
    EXPECT_FALSE(run().clockRunning());
    EXPECT_EQ(shown, QStringLiteral("none")); // the run did not end with its queue emptied
}

TEST_F(RunTest, AReportHoldsTheHeaderTheHeadingOneLinePerRequestAndTheFooter)
{
    server.setAnswer("/found", Answer::status("HTTP/1.0 302 Found"));
    server.setAnswer("/missing", Answer::status("HTTP/1.0 404 Not Found"));
    server.setAnswer("/hang", Answer::of(Answer::Kind::Hang));
    writeEngines({serverEngine(server, "e1", "/found"), serverEngine(server, "e2", "/missing"),
                  serverEngine(server, "e3", "/hang")});
    writeSession("S1", "http://my.site.example/");
    open();
    queue({"S1"});
    QString shown;
    QObject::connect(&run(), &RunController::runFinished, [&](const QString &path) { shown = path; });
    run().SubStartClick(); // three engines: one at a time, in list order
    // e3 gets no answer, so it takes the time-out to end this run. The argument is true in the
    // runs that depend on one.
    ASSERT_TRUE(runUntilIdle(true));

    const QList<QByteArray> lines = reportLines(fx, QStringLiteral("S1.htm"));
    // Five lines up to the heading with the session, 3 for the requests and 2 at the foot make 10.
    // The requests therefore start at index 5.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.mid(0, 5),
              (QList<QByteArray>{"<title>Tamblin English</title>", "<body bgcolor=\"#ffffff\">",
                                 "<h3><Center><font color=\"blue\">Tamblin English</font></center></h3>",
                                 "<center><b>Submission Software</b></center>",
                                 "<center><b>Submission report for <font color=\"#0000FF\">S1: "
                                 "</b>http://my.site.example/</font></center>"}));
    const QByteArray ends[] = {": e1 Status: OK", ": e2 Status: Not Found", ": e3 Status: Request_Timeout"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lines[5 + i].startsWith("<br>")) << lines[5 + i].toStdString();
        EXPECT_TRUE(lines[5 + i].endsWith(ends[i])) << lines[5 + i].toStdString();
    }
    EXPECT_TRUE(lines[8].startsWith("<hr>Thank you for using Tamblin English<br><b>"));
    EXPECT_EQ(lines[9], "</body></html>");

    EXPECT_EQ(shown, fx.path(QStringLiteral("reports/S1.htm")));
    EXPECT_TRUE(ws->reports.names().contains(QStringLiteral("S1.htm")));
    // The ticks and the collected lines are cleared at the end, so nothing of this run is carried
    // into the next report.
    EXPECT_EQ(run().state().Ticks, 0);
    EXPECT_TRUE(run().report().ReportLines().isEmpty());
}

TEST_F(RunTest, EverySessionOfARunGetsItsOwnReport)
{
    server.setDefaultAnswer(Answer::status("HTTP/1.0 302 Found"));
    writeSameEngines(2);
    writeSession("S1", "http://one.example/");
    writeSession("S2", "http://two.example/");
    open();
    queue({"S1", "S2"});
    run().SubStartClick();
    ASSERT_TRUE(runUntilIdle());

    const QList<QByteArray> first = reportLines(fx, QStringLiteral("S1.htm"));
    const QList<QByteArray> second = reportLines(fx, QStringLiteral("S2.htm"));
    // 5 heading lines, 2 requests and 2 lines at the foot. Lines left over from S1 would make the
    // second report longer.
    ASSERT_EQ(second.size(), 9);
    EXPECT_EQ(first.mid(0, 4), second.mid(0, 4));
    EXPECT_TRUE(second[4].contains("S2: </b>http://two.example/"));
    EXPECT_TRUE(ws->runSelection.SubList().isEmpty());
    // The log of the last session starts afresh.
    EXPECT_TRUE(run().progress().statusLog().contains("Starting Submission for http://two.example/"));
    EXPECT_EQ(run().progress().counter(RunProgress::Successful), 2);
}

TEST_F(RunTest, WithoutReportsNoFileIsWrittenOrTouched)
{
    server.setDefaultAnswer(Answer::status("HTTP/1.0 302 Found"));
    writeSameEngines(2);
    writeSession("S1", "http://one.example/");
    // An older report under the very name this session would use, so that overwriting or deleting
    // it would show.
    fx.write(QStringLiteral("reports/S1.htm"), "older report");
    open();
    ws->runSelection.setGenerateReports(false);
    queue({"S1"});
    run().SubStartClick();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(fx.read(QStringLiteral("reports/S1.htm")), "older report");
    EXPECT_EQ(QDir(fx.path(QStringLiteral("reports"))).entryList(QDir::Files), QStringList{QStringLiteral("S1.htm")});
}

TEST_F(RunTest, AReportThatCannotBeWrittenIsReportedAndTheRunGoesOn)
{
    server.setDefaultAnswer(Answer::status("HTTP/1.0 302 Found"));
    writeSameEngines(1);
    writeSession("S1", "http://one.example/");
    writeSession("S2", "http://two.example/");
    open();
    // Folders where the files should go.
    QDir().mkpath(fx.path(QStringLiteral("reports/S1.htm")));
    QDir().mkpath(fx.path(QStringLiteral("reports/S2.htm")));
    queue({"S1", "S2"});
    QString announced = QStringLiteral("none");
    QObject::connect(&run(), &RunController::runFinished, [&](const QString &path) { announced = path; });
    run().SubStartClick();
    ASSERT_TRUE(runUntilIdle());
    // One error for each session: the failure of S1 does not keep S2 from running and trying to
    // write its own report.
    EXPECT_EQ(dialogs.errors(),
              (QStringList{QStringLiteral("Cannot create file %1").arg(fx.path(QStringLiteral("reports/S1.htm"))),
                           QStringLiteral("Cannot create file %1").arg(fx.path(QStringLiteral("reports/S2.htm")))}));
    EXPECT_TRUE(ws->runSelection.SubList().isEmpty());
    // The run ended, but announces no report of its own.
    EXPECT_EQ(announced, QString());
    EXPECT_TRUE(run().reportFailed());
}

TEST(ReportList, ListsEveryFileOfTheFolderHiddenOnesToo)
{
    ProgramDirFixture fx;
    fx.write(QStringLiteral("reports/.hidden.htm"), "x");
    fx.write(QStringLiteral("reports/a.htm"), "x");
    QDir().mkpath(fx.path(QStringLiteral("reports/folder")));
    TReportList list(fx.path(QStringLiteral("reports")));
    list.RefreshReportList();
    EXPECT_EQ(list.names(), (QStringList{QStringLiteral(".hidden.htm"), QStringLiteral("a.htm")}));
}

TEST_F(RunTest, AReasonPhraseIsShownAsOneLineOfAtMost200Bytes)
{
    // Phrases that try to end the line and fake one of the log's own lines, to send a
    // terminal control sequences, and to fill every place with 60 KB.
    const QByteArray fake = "2. Submission Finished  Result = OK";
    server.setAnswer("/cr", Answer::status("HTTP/1.0 403 No\r" + fake));
    server.setAnswer("/separator", Answer::status("HTTP/1.1 403 No\xe2\x80\xa8" + fake));
    server.setAnswer("/escape", Answer::status("HTTP/1.0 500 \x1b[2J\x1b]0;owned\x07 gone"));
    server.setAnswer("/long", Answer::status("HTTP/1.0 404 " + QByteArray(60 * 1024, 'x')));
    writeEngines({serverEngine(server, "e1", "/cr"), serverEngine(server, "e2", "/separator"),
                  serverEngine(server, "e3", "/escape"), serverEngine(server, "e4", "/long")});
    startOneSession();
    ASSERT_TRUE(runUntilIdle());

    // A control character becomes one blank, and so does the three-byte line separator. In the
    // third phrase the bell and the blank after it give two blanks before gone. The fourth is cut
    // from 61440 bytes to 200.
    const QByteArray results[] = {"No " + fake, "No " + fake, " [2J ]0;owned  gone", QByteArray(200, 'x')};
    // The faked line may stand inside a result but not start a line, or posting 2 would have two
    // lines with its prefix.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(linesStartingWith(QByteArray::number(i + 1) + ". Submission Finished "),
                  QList<QByteArray>{finished(i + 1, results[i])});
    EXPECT_EQ(run().progress().counter(RunProgress::Failed), 4);

    const QList<QByteArray> report = reportLines(fx, QStringLiteral("S1.htm"));
    // 5 + 4 + 2 lines: a phrase that broke its line would raise the count.
    ASSERT_EQ(report.size(), 11);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(report[5 + i].endsWith(": e" + QByteArray::number(i + 1) + " Status: " + results[i])) << i;
}

TEST_F(RunTest, AddressesWithBlanksHashesOrHighBytesAreSentAsStored)
{
    server.setDefaultAnswer(Answer::status("HTTP/1.0 302 Found"));
    // In the GET record the hidden text becomes part of the address, in the POST record part of
    // the body, so the same blank goes out in two ways.
    writeEngines({serverEngine(server, "get", "/search.cgi?", "GET", "&submit=Add URL#go"),
                  serverEngine(server, "post", "/add me/\xe9.cgi", "POST", "&submit=Add URL")});
    startOneSession();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(linesContaining("No DNS").isEmpty());
    EXPECT_EQ(run().progress().counter(RunProgress::Successful), 2);
    ASSERT_EQ(server.requests().size(), 2);
    for (const auto &r : server.requests()) {
        if (r.method == "GET") {
            EXPECT_TRUE(r.target.startsWith("/search.cgi?&title=My+Title&url=")) << r.target.toStdString();
            // In an address a blank must be encoded, and a bare # would cut off the rest as a
            // fragment, so it is sent as %23.
            EXPECT_TRUE(r.target.endsWith("&submit=Add%20URL%23go")) << r.target.toStdString();
        } else {
            // The byte E9 is encoded as it stands. Converted from Latin-1 to UTF-8 it would go out
            // as %C3%A9, which is another address.
            EXPECT_EQ(r.target, "/add%20me/%E9.cgi");
            EXPECT_TRUE(r.body.endsWith("&submit=Add URL"));
        }
    }
}

TEST_F(RunTest, ThroughAProxyHttpsEnginesAndBatchSitesCountOnlyByTheirOwnAnswer)
{
    // The proxy answers "200 OK" to everything, the CONNECT of every https tunnel included;
    // behind it nothing listens.
    LocalHttpServer proxy;
    proxy.setProxyMode(true);
    fx.write(QStringLiteral("rkd.ini"),
             "[Proxy]\r\nProxyHost=127.0.0.1\r\nProxyPort=" + QByteArray::number(proxy.port()) + "\r\nKeyProxy=1\r\n");
    // mid(4) drops the letters http and the rest is put behind https, which gives the closed port
    // an https address.
    const QByteArray closed = "https" + LocalHttpServer::closedPortUrl("/add.cgi").mid(4);
    writeEngines({serverEngine(server, "e1", closed)});
    // The batch site names the same closed address as the engine, so both kinds of submission meet
    // the tunnel's 200 OK.
    writeBatchFile("[batchsites]\r\nnet=\r\n[net]\r\nsite=https://net.example/\r\ncgiur=" + closed + "\r\n");
    fx.writeScrambled(QStringLiteral("data/net.vrk"), {"net-page"});
    writeSession("S1", "http://my.site.example/");
    open(true);
    queue({"S1"});
    run().SubStartClick();
    ASSERT_TRUE(runUntilIdle());
    // One tunnel for the engine and one for the batch site. Neither may count as a success,
    // because nothing behind the proxy answered.
    EXPECT_EQ(proxy.requests().size(), 2);
    EXPECT_EQ(run().progress().counter(RunProgress::Successful), 0);
    EXPECT_EQ(run().progress().counter(RunProgress::Failed), 2);
    EXPECT_EQ(linesContaining("pages failed.").size(), 1);
    EXPECT_EQ(linesContaining("Result = OK").size(), 0);
}

TEST_F(RunTest, AgainstAHostileServerEveryRequestEndsExactlyOnce)
{
    const QByteArray paths[] = {"/reset", "/hang", "/garbage", "/huge", "/close", "/found", "/missing", "/slow"};
    server.setAnswer("/reset", Answer::of(Answer::Kind::Reset));
    server.setAnswer("/hang", Answer::of(Answer::Kind::Hang));
    server.setAnswer("/garbage", Answer::rawBytes("HTTP/9 what\r\n\r\n"));
    // The 302 in the status line would count as a success by itself. The 200 KB header has to make
    // it a failure.
    server.setAnswer("/huge", Answer::rawBytes("HTTP/1.0 302 Found\r\nX: " + QByteArray(200 * 1024, 'y') + "\r\n\r\n"));
    server.setAnswer("/close", Answer::of(Answer::Kind::Close));
    server.setAnswer("/found", Answer::status("HTTP/1.0 302 Found"));
    server.setAnswer("/missing", Answer::status("HTTP/1.0 404 Not Found"));
    Answer slow = Answer::status("HTTP/1.0 200 OK", {"a", "b"});
    slow.chunkDelayMs = 20;
    server.setAnswer("/slow", slow);
    // 40 engines over 8 paths give each path 5, so the counts below divide evenly.
    const int n = 40;
    QList<QByteArray> engines;
    for (int i = 0; i < n; ++i)
        engines << serverEngine(server, "e" + QByteArray::number(i).rightJustified(2, '0'),
                                paths[i % std::size(paths)]);
    writeEngines(engines);
    writeSession("S1", "http://my.site.example/");
    open();
    queue({"S1"});
    run().SubStartClick();
    ASSERT_TRUE(runUntilIdle(true, 60000));

    for (int posting = 1; posting <= n; ++posting)
        EXPECT_EQ(linesStartingWith(QByteArray::number(posting) + ". Submission Finished ").size(), 1) << posting;
    const RunProgress &p = run().progress();
    // The sum catches a request that was counted twice or not at all.
    EXPECT_EQ(p.counter(RunProgress::Successful) + p.counter(RunProgress::Failed), n);
    // The 302 and the 200 OK succeed; a header too large to take fails like the rest.
    EXPECT_EQ(p.counter(RunProgress::Successful), 2 * n / 8);
    // /hang alone runs into the time-out, which makes 40 / 8 = 5, while /found and /slow gave the
    // 2 * 40 / 8 = 10 successes above.
    EXPECT_EQ(linesContaining("Result = Request_Timeout").size(), n / 8);
    int engineLines = 0;
    for (const QByteArray &line : reportLines(fx, QStringLiteral("S1.htm")))
        engineLines += line.contains(" Status: ");
    EXPECT_EQ(engineLines, n);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}
