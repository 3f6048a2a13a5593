// The FFA crawler's parts without windows: search strings and profiles, the profile
// store, the crawler database, the substring index of its duplicate tests, and crawls
// of FFA and plain pages served on 127.0.0.1 with a local search service.

#include "core/crawler/Crawler.h"
#include "core/crawler/CrawlerDatabase.h"
#include "core/crawler/CustomQueries.h"
#include "core/crawler/QueryProfileStore.h"
#include "core/crawler/SearxAnswer.h"
#include "core/data/ScrambledList.h"
#include "core/data/SubstringIndex.h"
#include "core/data/UserError.h"
#include "core/engines/EngineDatabase.h"
#include "support/Printers.h"
#include "support/ProgramDirFixture.h"
#include "support/ScriptedDialogs.h"
#include "localweb/LocalHttpServer.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using Answer = LocalHttpServer::Answer;

namespace {

// Starts from the fresh profile and replaces just the four term lists, so time-out, page limit,
// first string and the accept and ignore lists keep their start values and a test states only what
// it is about.
QueryProfile withTerms(QList<QByteArray> t1, QList<QByteArray> t2, QList<QByteArray> b1, QList<QByteArray> b2)
{
    QueryProfile p = QueryProfile::initial({});
    p.terms1 = std::move(t1);
    p.terms2 = std::move(t2);
    p.bonus1 = std::move(b1);
    p.bonus2 = std::move(b2);
    return p;
}

} // namespace

TEST(QueryProfile, SearchStringsRunTheListsInNestedOrder)
{
    const QueryProfile p = withTerms({"a1", "a2"}, {"b1"}, {"c1"}, {"d1", "d2"});
    // The count is the product of the four list lengths, here 2 * 1 * 1 * 2 = 4. The last list
    // changes fastest, so string 2 differs from string 1 in d and string 3 is the first to use a2.
    EXPECT_EQ(p.stringCount(), 4);
    const QList<QByteArray> expected{"(a1)+and+(b1)+and+(c1)+and+(d1)", "(a1)+and+(b1)+and+(c1)+and+(d2)",
                                     "(a2)+and+(b1)+and+(c1)+and+(d1)", "(a2)+and+(b1)+and+(c1)+and+(d2)"};
    for (qint64 k = 1; k <= 4; ++k)
        EXPECT_EQ(p.BuildSearchString(k), expected[k - 1]);
    // Strings are numbered from 1 to the count. A number on either side of that range gives an
    // empty string, not an error.
    EXPECT_EQ(p.BuildSearchString(0), "");
    EXPECT_EQ(p.BuildSearchString(5), "");

    EXPECT_EQ(withTerms({"1", "2", "3"}, {"1", "2"}, {"1"}, {"1", "2", "3", "4"}).stringCount(), 24);
    // One empty list makes the product 3 * 0 * 1 * 4 = 0: without a term from each list there is
    // no string to send.
    EXPECT_EQ(withTerms({"1", "2", "3"}, {}, {"1"}, {"1", "2", "3", "4"}).stringCount(), 0);
}

TEST(QueryProfile, FreshProfilesAndTheirText)
{
    const QueryProfile fresh = QueryProfile::initial({"ring.example.net"});
    EXPECT_EQ(fresh.load, "200");
    EXPECT_EQ(fresh.timeout, "30");
    EXPECT_EQ(fresh.string, "1");
    EXPECT_EQ(fresh.accept.first(), "links.shtm");
    // The start list holds ">" twice and must keep both; it is a list in which repeats count. The
    // address handed to initial goes behind the built-in entries.
    EXPECT_EQ(fresh.ignore.count(">"), 2);
    EXPECT_EQ(fresh.ignore.last(), "ring.example.net");

    // The text has to tell a list with no entries from a list with one empty entry, as bonus1 and
    // bonus2 are here, and has to split "x=y" at the equals sign that ends the key, not at the one
    // in the term.
    QueryProfile p = withTerms({"a b", "x=y"}, {"b"}, {}, {""});
    p.timeout = "abc"; // kept as typed
    const QueryProfile back = parseProfileText(profileText(p), QueryProfile());
    EXPECT_EQ(back, p);

    // Keys the text lacks keep the base; a list named replaces the whole list.
    const QueryProfile partial = parseProfileText("terms1=one\r\nload=50\n\nterms1=two\n", fresh);
    // The two terms1 lines stand apart, with load and a blank line between them and mixed line
    // ends, and still gather into one list in the order of the text.
    EXPECT_EQ(partial.terms1, (QList<QByteArray>{"one", "two"}));
    EXPECT_EQ(partial.load, "50");
    EXPECT_EQ(partial.accept, fresh.accept);
    // A key that is not known and a line without an equals sign are errors, so a mistyped profile
    // is not taken over in part.
    EXPECT_THROW(parseProfileText("colour=red\n", fresh), UserError);
    EXPECT_THROW(parseProfileText("no equals sign\n", fresh), UserError);
}

TEST(SubstringIndex, FindsPartsOfLinesOldAndNew)
{
    SubstringIndex index;
    // Asked before the first add, the index must simply answer no.
    EXPECT_FALSE(index.contains("a"));
    index.add("http://one.example/ffa/links.htm");
    // Enough lines that the first ones are merged into the sorted part.
    for (int i = 0; i < 3000; ++i)
        index.add("http://host" + QByteArray::number(i) + ".example/page" + QByteArray::number(i * 7) + ".htm");
    // Added last, so this line is one of the newest at the time of the lookups, as the one before
    // the loop is the oldest.
    index.add("http://last.example/x.htm");
    // The loop gives host i the page i * 7, so host2999 has page 2999 * 7 = 20993 and host17 has
    // page 119. The misses probe the edges: one character more than a stored line, text that runs
    // over a line end, the empty text, and host3000, one past the last.
    const struct
    {
        QByteArray text;
        bool found;
    } cases[] = {
        {"http://one.example/ffa/links.htm", true},
        {"one.example/ffa", true}, // part of a longer address
        {"http://one.example/ffa/links.html", false},
        {"http://host2999.example/page20993.htm", true},
        {"host17.example/page119", true},
        {"http://last.example/x.htm", true},
        {"x.htm\nhttp://", false}, // never across two lines
        {".htm\nhttp", false},
        {"", false},
        {"http://host3000.example", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(index.contains(c.text), c.found) << c.text.constData();
    // The 3000 lines of the loop and the two added around it. The count must not change as lines
    // are merged.
    EXPECT_EQ(index.lineCount(), 3002);
}

TEST(QueryProfileStore, KeepsProfilesAndRefusesOtherFiles)
{
    ProgramDirFixture fx;
    const QString path = fx.path(QStringLiteral("setting.set"));
    QueryProfileStore store;
    store.open(path); // no file yet: an empty store
    EXPECT_TRUE(store.isEmpty());
    // The empty term is there to see that it survives the file.
    const QueryProfile p = withTerms({"a", ""}, {"b"}, {"c"}, {"d"});
    store.put("zeta", p);
    store.put("alpha", QueryProfile::initial({}));
    store.write();

    QueryProfileStore again;
    again.open(path);
    // zeta was put in first, yet alpha leads: the keys come back sorted by name.
    EXPECT_EQ(again.keys(), (QList<QByteArray>{"alpha", "zeta"}));
    EXPECT_EQ(again.find("zeta"), p);
    again.remove("alpha");
    again.write();
    // Opening again replaces what the store held with what is in the file, so this checks the
    // removal as written and not the copy in memory.
    again.open(path);
    EXPECT_EQ(again.keys(), QList<QByteArray>{"zeta"});

    // A file of another kind is refused, stays as it was, and is never written to.
    fx.write(QStringLiteral("other.set"), "[Proxy]\r\nKeyProxy=0\r\n");
    QueryProfileStore other;
    // Caught by hand because the message matters as well as the throw. ADD_FAILURE marks the case
    // in which open returns normally.
    try {
        other.open(fx.path(QStringLiteral("other.set")));
        ADD_FAILURE() << "not refused";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("File doesn't match panel"));
    }
    other.put("x", p);
    // After a refused open, put still works in memory, but write must throw, or the settings in
    // that other file would be replaced by profiles.
    EXPECT_THROW(other.write(), UserError);
    EXPECT_EQ(fx.read(QStringLiteral("other.set")), "[Proxy]\r\nKeyProxy=0\r\n");
}

TEST(CustomQueries, OpensOnDefaultOrTheFirstAndEditsInMemoryUntilSave)
{
    ProgramDirFixture fx;
    ScriptedDialogs dialogs;
    const QString path = fx.path(QStringLiteral("setting.set"));
    CustomQueries queries(dialogs);
    const QueryProfile fresh = QueryProfile::initial({});
    queries.setInitial(fresh);
    queries.OpenStore(path); // no file: the fresh values stay
    EXPECT_EQ(queries.shown(), fresh);
    // With no stored profile there is nothing to select, which is told by -1.
    EXPECT_EQ(queries.keyIndex(), -1);

    QueryProfileStore store;
    store.open(path);
    store.put("beta", withTerms({"b"}, {"b"}, {"b"}, {"b"}));
    store.put("alpha", withTerms({"a"}, {"a"}, {"a"}, {"a"}));
    store.write();
    queries.OpenStore(path); // no "default": the first
    // beta was stored first, but the store sorts its keys, so "the first" is alpha.
    EXPECT_EQ(queries.nameText(), "alpha");
    EXPECT_EQ(queries.shown().terms1, QList<QByteArray>{"a"});

    // Edit and save under another name renames the profile.
    queries.Button3Click();
    // Copied from what is shown, so the changed profile keeps alpha's terms and differs in the
    // time-out alone.
    QueryProfile changed = queries.shown();
    changed.timeout = "9";
    queries.setShown(changed);
    queries.setNameText("gamma");
    ASSERT_TRUE(queries.Button2Click());
    store.open(path);
    // alpha is gone and gamma has taken its place: saving under a new name does not leave a copy
    // under the old one.
    EXPECT_EQ(store.keys(), (QList<QByteArray>{"beta", "gamma"}));
    EXPECT_EQ(store.find("gamma").timeout, "9");

    // Cancel shows the saved values again; Delete reaches the file with the next Save.
    queries.Button3Click();
    changed.timeout = "1";
    queries.setShown(changed);
    queries.Button6Click();
    // The 1 typed after the save is dropped and the 9 from that save returns, so cancelling goes
    // back to the last save and not to the first values.
    EXPECT_EQ(queries.shown().timeout, "9");
    // Deletes the selected gamma from the list in memory, and the selection moves to the profile
    // that is left.
    queries.Button5Click();
    EXPECT_EQ(queries.CkeyList().entries(), QList<QByteArray>{"beta"});
    EXPECT_EQ(queries.nameText(), "beta");
    store.open(path);
    // Reading the file directly shows both profiles still on disk, until the Save below writes the
    // shorter list.
    EXPECT_EQ(store.keys().size(), 2);
    ASSERT_TRUE(queries.Button2Click());
    store.open(path);
    EXPECT_EQ(store.keys(), QList<QByteArray>{"beta"});
    // None of the steps above may put up a question or an error, the deletion included.
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// --- Crawler database -------------------------------------------------------------------

class CrawlerDatabaseTest : public ::testing::Test
{
protected:
    ProgramDirFixture fx;
    ScriptedDialogs dialogs;
    EngineDatabase mainDatabase;
    // Built from the three members above it, so it has to stay declared after them: members are
    // constructed in the order of declaration and destroyed in reverse.
    CrawlerDatabase db{fx.dir(), mainDatabase, dialogs};
    QStringList names() const
    {
        QStringList list;
        for (const QByteArray &name : db.KeyList().entries())
            list << QString::fromLatin1(name);
        return list;
    }
};

TEST_F(CrawlerDatabaseTest, NewMakesAnEmptyScrambledFile)
{
    // An existing file of the final name is there beforehand, to show that New empties it.
    fx.write(QStringLiteral("data/custom/test.cvk"), "old content");
    // The user picks a .vrx name, but crawler databases made here are scrambled, so the suffix is
    // changed and test.cvk is the file that gets written.
    dialogs.chooseFile(fx.path(QStringLiteral("data/custom/test.vrx")));
    db.FileNewClick();
    EXPECT_EQ(dialogs.lastFileRequest().defaultSuffix, QStringLiteral("cvk"));
    EXPECT_EQ(dialogs.lastFileRequest().folder, fx.path(QStringLiteral("data/custom")));
    EXPECT_EQ(db.loaded(), fx.path(QStringLiteral("data/custom/test.cvk")));
    EXPECT_EQ(fx.read(QStringLiteral("data/custom/test.cvk")), "");
    EXPECT_FALSE(fx.exists(QStringLiteral("data/custom/test.vrx")));
    EXPECT_TRUE(db.FfaRecords().isEmpty());

    // An empty file name stands for a cancelled dialog.
    dialogs.chooseFile(QString()); // cancelled: nothing changes
    db.FileNewClick();
    EXPECT_EQ(db.loaded(), fx.path(QStringLiteral("data/custom/test.cvk")));
}

TEST_F(CrawlerDatabaseTest, OpenSortsDropsRepeatsAndShowsTheFirstRecord)
{
    // B repeats b apart from case, so one of them goes, and the spelling that came first is kept.
    // A moves to the front by sorting.
    fx.write(QStringLiteral("data/custom/plain.vrx"), "b=http://b/|\r\nA=http://a/|act|\r\nB=http://b/|\r\n");
    dialogs.chooseFile(fx.path(QStringLiteral("data/custom/plain.vrx")));
    db.OpenProClick();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("A"), QStringLiteral("b")}));
    EXPECT_EQ(db.keyListIndex(), 0);
    // Row 0 is the name from before the equals sign, and the rows after it are the fields between
    // the bars in their order.
    const auto rows = db.formRows();
    EXPECT_EQ(rows[0], "A");
    EXPECT_EQ(rows[1], "http://a/");
    EXPECT_EQ(rows[2], "act");
    EXPECT_EQ(rows[3], ""); // a short record leaves the later rows empty
    EXPECT_EQ(rows[37], "");

    // Save and open again: the same records, scrambled on disk.
    const QString scrambled = fx.path(QStringLiteral("data/custom/copy.cvk"));
    db.createDatabase(scrambled);
    db.addRecord("z=http://z/|", "z");
    db.addRecord("m=http://m/|", "m");
    EXPECT_EQ(names(), (QStringList{QStringLiteral("z"), QStringLiteral("m")})); // found names come last
    db.FileSaveClick();
    // On disk the records are sorted, though the list on screen still had z before m. That is why
    // opening the file again shows m first.
    EXPECT_EQ(ReadScrambledList(scrambled), (QList<QByteArray>{"m=http://m/|", "z=http://z/|"}));
    dialogs.chooseFile(scrambled);
    db.OpenProClick();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("m"), QStringLiteral("z")}));
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

TEST_F(CrawlerDatabaseTest, TheMainWindowsDatabaseAndUnreadableFilesAreRefused)
{
    const QString inUse = fx.path(QStringLiteral("data/custom/used.vrx"));
    fx.write(QStringLiteral("data/custom/used.vrx"), "x=|\r\n");
    mainDatabase.setLoaded(inUse);
    dialogs.chooseFile(inUse);
    db.OpenProClick();
    ASSERT_EQ(dialogs.shown().size(), 2); // the file dialog, then the message
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("Database in use"));
    EXPECT_EQ(dialogs.shown().last().text, QStringLiteral("The database you have selected is in use by the Hadrel."));
    // The refusal has to leave the crawler without a database, rather than with one half opened
    // that a later save could write.
    EXPECT_FALSE(db.isLoaded());

    dialogs.chooseFile(fx.path(QStringLiteral("data/custom/none.vrx")));
    db.OpenProClick();
    // The count is 1 after both attempts, so the message about the database in use was not
    // recorded as an error, while the file that does not exist was.
    EXPECT_EQ(dialogs.errors().size(), 1);
    EXPECT_FALSE(db.isLoaded());
}

TEST_F(CrawlerDatabaseTest, AFileReadOnlyInPartIsSavedOverOnlyWhenTheUserSaysSo)
{
    const QString path = fx.path(QStringLiteral("data/custom/cut.cvk"));
    // The NUL sits inside the second record, so reading stops there: a is whole, b loses its end
    // and c is not seen at all.
    const QByteArray before =
        Scramble::scrambleBytes(QByteArray("a=http://a/|\r\nb=http://b\0/|\r\nc=http://c/|\r\n", 42));
    fx.write(QStringLiteral("data/custom/cut.cvk"), before);
    dialogs.chooseFile(path);
    db.OpenProClick();
    // Opening does succeed, with the records that could be read. loadedWhole is what remembers
    // that the file holds more than the list shows.
    EXPECT_FALSE(db.loadedWhole());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // Answers are set before the click, since the question is asked and answered while
    // FileSaveClick runs.
    dialogs.answer(false);
    db.FileSaveClick();
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("File read in part"));
    EXPECT_TRUE(dialogs.shown().last().text.startsWith(path + QStringLiteral(" could be read only up to a NUL byte")));
    // Answering No must leave the file as it was to the last byte, with record c still in it.
    EXPECT_EQ(fx.read(QStringLiteral("data/custom/cut.cvk")), before);

    dialogs.answer(true);
    db.FileSaveClick();
    // Yes makes the file equal to what was read: c is lost for good and b stays cut. List and file
    // now agree, so the mark is cleared and the next save asks nothing.
    EXPECT_EQ(ReadScrambledList(path), (QList<QByteArray>{"a=http://a/|", "b=http://b"}));
    EXPECT_TRUE(db.loadedWhole());
    dialogs.clear();
    db.FileSaveClick(); // whole now: no question
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// --- Crawls -------------------------------------------------------------------------

namespace {

// An FFA page whose form the crawler stores: an action, a URL field and a section choice.
const QByteArray FfaForm = "<form method=post action=add.cgi><input name=url><input name=title>"
                           "<select name=section><option value=Business>Business<option value=Other>Other</select>"
                           "</form>";

// Builds the page a search service would send. Results and links to further result pages are
// written in different markup because the crawler treats them differently: results are queued as
// pages to crawl, while a [Next] link is asked for as another search query.
QByteArray resultPage(const QList<QByteArray> &links, const QList<QByteArray> &nextPages = {})
{
    QByteArray page = "<html><body>\n";
    for (const QByteArray &link : links)
        page += "<B>1.</B><A HREF=\"" + link + "\">a result</A><br>\n";
    for (const QByteArray &next : nextPages)
        page += "<a href=\"" + next + "\">[Next]</a>\n";
    return page + "</body></html>";
}

} // namespace

class Crawl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Whatever a test does not serve gets a page without links or forms, so a search with no
        // answer of its own yields nothing to queue and the crawl can end.
        server.setDefaultAnswer(Answer::status("HTTP/1.0 200 OK", {"<html>nothing here</html>"}));
        crawler.setSearchService(service());
        setProfile(withTerms({"a1"}, {"b1"}, {"c1"}, {"d1"}));
        // A new empty database is opened up front, so that the crawler has somewhere to store what
        // it finds.
        db.createDatabase(fx.path(QStringLiteral("found.cvk")));
    }

    void setProfile(const QueryProfile &p)
    {
        queries.setShown(p);
        crawler.refreshCounters();
    }
    QByteArray service() const { return "http://altavista.localhost:" + QByteArray::number(server.port()); }
    QByteArray page(const QByteArray &path) const
    {
        return "http://ffa.localhost:" + QByteArray::number(server.port()) + path;
    }
    // An https page of a host that refuses the connection: crawled, and failed at once.
    QByteArray secure(const QByteArray &path) const { return "https" + closed.mid(4) + path; }
    QByteArray query(const QByteArray &search) const
    {
        return "/cgi-bin/query?pg=aq&text=yes&q=" + search + "&r=ffa&stq=0";
    }
    void serveResults(const QByteArray &search, const QList<QByteArray> &links, const QList<QByteArray> &next = {})
    {
        server.setAnswer(query(search), Answer::status("HTTP/1.0 200 OK", {resultPage(links, next)}));
    }
    QList<QByteArray> requestedPaths() const
    {
        QList<QByteArray> paths;
        for (const auto &r : server.requests())
            paths << r.path();
        return paths;
    }
    // Runs the event loop until the crawl has ended and nothing is in flight. The queue
    // poll is fired at once whenever it is on, as the clock would after five seconds.
    bool runToEnd(int timeoutMs = 15000)
    {
        QEventLoop loop;
        QTimer step;
        QObject::connect(&step, &QTimer::timeout, &loop, [&] {
            if (crawler.pollTimerOn())
                crawler.Timer2Timer();
            if (!crawler.isRunning() && !crawler.isBusy())
                loop.quit();
        });
        step.start(10);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        return !crawler.isRunning() && !crawler.isBusy();
    }

    ProgramDirFixture fx;
    ScriptedDialogs dialogs;
    EngineDatabase mainDatabase;
    CrawlerDatabase db{fx.dir(), mainDatabase, dialogs};
    CustomQueries queries{dialogs};
    Crawler crawler{db, queries, dialogs};
    LocalHttpServer server;
    const QByteArray closed = LocalHttpServer::closedPortUrl("");
};

TEST_F(Crawl, SendsTheSearchStringsFromTheCurrentOneAndFinishes)
{
    setProfile(withTerms({"a1", "a2"}, {"b1"}, {"c1"}, {"d1", "d2"}));
    EXPECT_EQ(crawler.counters().stringCount, 4);
    // Starts at string 3 of 4. With d changing fastest, strings 3 and 4 are a2 with d1 and a2 with
    // d2, the two requests expected below.
    crawler.setProfileCounters("3", 4);
    crawler.SubStartClick();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(requestedPaths(),
              (QList<QByteArray>{query("(a2)+and+(b1)+and+(c1)+and+(d1)"), query("(a2)+and+(b1)+and+(c1)+and+(d2)")}));
    EXPECT_EQ(crawler.urlAddr(), "All Done crawling please try another custom search");
    EXPECT_EQ(crawler.counters().engineQueries, 2);
    // The position stays on the last string sent and does not run on to 5.
    EXPECT_EQ(crawler.counters().currentString, "4");
    EXPECT_TRUE(crawler.controls().start);
    EXPECT_TRUE(crawler.controls().save);
    EXPECT_FALSE(crawler.controls().stop);

    // No strings at all: only the queue is crawled, and there is nothing in it.
    setProfile(withTerms({}, {"b"}, {"c"}, {"d"}));
    EXPECT_EQ(crawler.counters().stringCount, 0);
    crawler.SubStartClick();
    ASSERT_TRUE(runToEnd());
    // Still the two requests of the first crawl: with a count of 0 the start sends no search.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

TEST_F(Crawl, ResultLinksAndNextPagesAreFiltered)
{
    const QByteArray next = "/cgi-bin/query?pg=aq&stype=stext&Translate=on&text=yes&q=(a1)&stq=10";
    serveResults("(a1)+and+(b1)+and+(c1)+and+(d1)",
                 {page("/one/links.htm"), "http://www.altavista.com/x.htm", "ffa.localhost/rel.htm", page("/x.gif"),
                  page("/two.htm"), page("/two.htm"), secure("/three.htm"), "ftp://ffa.localhost/four.htm",
                  "/go?to=" + page("/five.htm"), page("/" + QByteArray(ResultPageReader::MaxResultLinkLength, 'l'))},
                 {next, next});
    server.setAnswer(next.left(next.indexOf("&stq")),
                     Answer::status("HTTP/1.0 200 OK", {resultPage({page("/one/links.htm")})}));
    crawler.SubStartClick();
    ASSERT_TRUE(runToEnd());
    // The first result page, its http and https links, the next result page (asked for
    // once), and its link again: a result link is only compared with what was crawled.
    // A result link queued twice is crawled twice; one of another scheme, one that only
    // holds an address, and one longer than an address can be are not queued.
    const QList<QByteArray> paths = requestedPaths();
    ASSERT_EQ(paths.size(), 5) << paths.join(' ').constData();
    EXPECT_EQ(paths[1], "/one/links.htm");
    EXPECT_EQ(paths[2], "/two.htm");
    EXPECT_EQ(paths[3], "/two.htm");
    EXPECT_EQ(paths[4], next);
    EXPECT_EQ(crawler.crawled(),
              (QList<QByteArray>{page("/one/links.htm"), page("/two.htm"), page("/two.htm"), secure("/three.htm")}));
    EXPECT_EQ(crawler.counters().engineQueries, 2);
    EXPECT_EQ(crawler.counters().rejected, 4);
}

TEST_F(Crawl, TheExtractorTakesAcceptedAbsoluteLinksOnly)
{
    const QByteArray longPath = "/ffa/links.htm?"; // filled up to the length below
    auto ofLength = [&](qsizetype length) {
        QByteArray link = page("/l/links.htm#");
        link.insert(link.indexOf("/l/") + 3, QByteArray(length - link.size(), 'x'));
        return link;
    };
    const QByteArray link99 = ofLength(99).replace('#', 'a');
    const QByteArray link100 = ofLength(100).replace('#', 'b');
    ASSERT_EQ(link99.size(), 99);
    QByteArray start;
    // Attributes written any way a browser reads them.
    start += "<A\n title='x' HREF = '" + page("/ffa/Links.HTM") + "'>x</a> ";
    for (const QByteArray &href :
         {page("/ffa/Links.HTM?x=1"), page("/dir/"), QByteArray("links.htm"), page("/other.htm"), link99, link100,
          secure("/s/ffa.htm"), QByteArray("ftp://ffa.localhost/f/ffa.htm")})
        start += "<a href=\"" + href + "\">x</a> ";
    start += "<a href=" + page("/ffa/Links.HTM") + " >x</a>";
    server.setAnswer("/start/links.htm", Answer::status("HTTP/1.0 200 OK", {start}));
    serveResults("(a1)+and+(b1)+and+(c1)+and+(d1)", {page("/start/links.htm")});
    crawler.SubStartClick();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(crawler.crawled(),
              (QList<QByteArray>{page("/start/links.htm"), page("/ffa/Links.HTM"), link99, secure("/s/ffa.htm")}));
}

TEST_F(Crawl, StoresAFormOnceAndCountsTheRest)
{
    // The second form of the page is the page saved already.
    server.setAnswer("/ffa/links.htm",
                     Answer::status("HTTP/1.0 200 OK", {"<html><h1>Add a link</h1>" + FfaForm + FfaForm}));
    serveResults("(a1)+and+(b1)+and+(c1)+and+(d1)", {page("/ffa/links.htm"), page("/plain.htm")});
    crawler.SubStartClick();
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(db.FfaRecords().size(), 1);
    // The name is the first part of the host ffa.localhost, and the relative add.cgi has been
    // joined to the folder of the page.
    EXPECT_TRUE(db.FfaRecords().at(0).startsWith("ffa=" + page("/ffa/links.htm") + "|" + page("/ffa/add.cgi") + "|"))
        << db.FfaRecords().at(0).constData();
    EXPECT_EQ(db.KeyList().entries(), QList<QByteArray>{"ffa"});
    EXPECT_EQ(crawler.counters().linksSaved, 1);
    // This is /plain.htm, which has no form. The repeated form on the other page adds nothing
    // here, since that page did give a record.
    EXPECT_EQ(crawler.counters().rejected, 1);
    EXPECT_EQ(crawler.counters().crawled, 2);
    db.saveDatabase();

    // Another program run with the saved database: the same page stores nothing.
    CrawlerDatabase reopened{fx.dir(), mainDatabase, dialogs};
    // Shares the profile and the dialogs but has a database and counters of its own, so what it
    // knows of earlier finds can come only from the saved file.
    Crawler second{reopened, queries, dialogs};
    second.setSearchService(service());
    reopened.openDatabase(fx.path(QStringLiteral("found.cvk")));
    second.SubStartClick();
    // runToEnd watches the fixture's crawler, so the second one needs a loop of its own.
    QEventLoop loop;
    // The queued connection runs the check after the code that sent the signal has returned, when
    // both states have settled.
    QObject::connect(
        &second, &Crawler::controlsChanged, &loop,
        [&] {
            if (!second.isRunning() && !second.isBusy())
                loop.quit();
        },
        Qt::QueuedConnection);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &second, &Crawler::Timer2Timer);
    poll.start(10);
    loop.exec();
    EXPECT_EQ(second.counters().crawled, 2);
    EXPECT_EQ(reopened.FfaRecords().size(), 1);
    // Both pages count as rejected now: the plain one as before, and the FFA page because the
    // opened database already holds it.
    EXPECT_EQ(second.counters().rejected, 2);
}

TEST_F(Crawl, NulBytesOfAPageNeverReachTheSavedDatabase)
{
    // A saved database is sorted, so the new record "ffa" lands between beta and gamma. If a NUL
    // got into it, reading would stop there and gamma would be lost, which the last checks would
    // show.
    for (const char *name : {"alpha", "beta", "gamma"})
        db.addRecord(engineLine(name, {"http://" + QByteArray(name) + ".example/"}), name);
    // A link and a form that hold NUL bytes; "%" is not ignored, so the link is crawled.
    QueryProfile p = queries.shown();
    p.ignore.removeAll("%");
    setProfile(p);
    // The length, 6 for the folder part with its NUL and 9 for links.htm, is given because a plain
    // C string would end at the NUL.
    const QByteArray nulLink = page(QByteArray("/f\0fa/links.htm", 15));
    server.setAnswer("/start/links.htm", Answer::status("HTTP/1.0 200 OK", {"<a href=\"" + nulLink + "\">x</a>"}));
    // An array and not a pointer, so that sizeof further down gives the full length. The 1 taken
    // off there is the closing NUL, while those inside the form stay.
    const char form[] = "<form method=post action=a\0dd.cgi><input name=url><input type=hidden name=k\0ey value=v\0al>"
                        "<select name=section><option>Business<option>Computers<option>Education"
                        "<option>Entertainment<option>Government<option>Personal<option>Miscellaneous</select></form>";
    server.setAnswer("/f%00fa/links.htm", Answer::status("HTTP/1.0 200 OK", {QByteArray(form, sizeof form - 1)}));
    serveResults("(a1)+and+(b1)+and+(c1)+and+(d1)", {page("/start/links.htm")});
    crawler.SubStartClick();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(crawler.crawled().last(), page("/f%00fa/links.htm"));
    ASSERT_EQ(db.FfaRecords().size(), 4);
    const TEngineRecord found = ParseEngineRecord(db.FfaRecords().at(db.FfaRecords().indexOfName("ffa")));
    // Each NUL is stored as %00, in the address taken from the page and in the action joined to
    // it, and the hidden field below is treated the same way in its name and its value.
    EXPECT_EQ(found[EngineField::cgi_url], page("/f%00fa/a%00dd.cgi"));
    EXPECT_EQ(found[EngineField::Hidden], "&k%00ey=v%00al");

    // Saved and read back, every record is there.
    db.saveDatabase();
    CrawlerDatabase reopened{fx.dir(), mainDatabase, dialogs};
    reopened.openDatabase(fx.path(QStringLiteral("found.cvk")));
    EXPECT_TRUE(reopened.loadedWhole());
    EXPECT_EQ(reopened.FfaRecords().lines(), db.FfaRecords().lines());
}

TEST_F(Crawl, PagesAreCutAtTheLimitOrTheFirstFormEnd)
{
    // Without the extractor, a page is read only up to the block with its first form end.
    crawler.setExOn_Off(false);
    // The first block already holds a complete form, so the blocks that follow, 300 ms apart,
    // should not be waited for.
    Answer slow = Answer::status("HTTP/1.0 200 OK", {"<html>" + FfaForm, "<a href=never>", QByteArray(5000, 'x')});
    slow.chunkDelayMs = 300;
    server.setAnswer("/ffa/links.htm", slow);
    // 800 + 800 + 10 = 1610 bytes in three blocks. The limit of 1000 set below is passed within
    // the second one.
    Answer large = Answer::status("HTTP/1.0 200 OK", {QByteArray(800, 'x'), QByteArray(800, 'y'), "<p>end</p>"});
    large.chunkDelayMs = 100;
    server.setAnswer("/big.htm", large);
    serveResults("(a1)+and+(b1)+and+(c1)+and+(d1)", {page("/ffa/links.htm"), page("/big.htm")});
    QueryProfile p = queries.shown();
    p.load = "1"; // 1000 bytes
    setProfile(p);
    QStringList statuses;
    QObject::connect(&crawler, &Crawler::crawlerStatusChanged, [&](const QString &s) { statuses << s; });
    crawler.SubStartClick();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(db.FfaRecords().size(), 1) << statuses.join(u'|').toStdString(); // the cut page was still analysed
    // However the blocks arrive, the page is given up once past 1000 bytes.
    const QStringList cut = statuses.filter(QStringLiteral("To long have to move on: "));
    // One page was cut for its length. The FFA page ended at its form and must not show up here.
    ASSERT_EQ(cut.size(), 1) << statuses.join(u'|').toStdString();
    // The text before the number is 25 characters long. The number depends on how the blocks
    // arrive, so it is only required to lie above the limit.
    EXPECT_GT(cut[0].mid(25).toInt(), 1000);
    // 1610 would mean that the big page had been read to its end.
    EXPECT_FALSE(statuses.contains(QStringLiteral("Loading: 1610")));
}

TEST_F(Crawl, TheHangGuardEndsAPageAndStopKeepsTheQueue)
{
    server.setAnswer("/hang.htm", Answer::of(Answer::Kind::Hang));
    serveResults("(a1)+and+(b1)+and+(c1)+and+(d1)", {page("/hang.htm"), page("/ffa/links.htm")});
    server.setAnswer("/ffa/links.htm", Answer::status("HTTP/1.0 200 OK", {FfaForm}));
    crawler.SubStartClick();
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_TRUE(crawler.hangTimerOn());
    EXPECT_EQ(crawler.hangInterval(), 30000);
    // Stop in the middle of the page: it ends and is analysed, nothing new is started.
    crawler.SubStopClick();
    EXPECT_TRUE(crawler.isBusy());
    // The guard counts the clock's seconds: the page ends once all 30 have passed.
    for (int tick = 0; tick < 30; ++tick)
        crawler.tick();
    EXPECT_TRUE(crawler.hangTimerOn());
    crawler.tick();
    EXPECT_FALSE(crawler.hangTimerOn());
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(crawler.counters().rejected, 1);
    EXPECT_EQ(crawler.FoundUrls().entries(), QList<QByteArray>{page("/ffa/links.htm")});
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(crawler.controls().start);

    // A later start goes on with the queue.
    crawler.SubStartClick();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(crawler.crawled().last(), page("/ffa/links.htm"));
    EXPECT_EQ(db.FfaRecords().size(), 1);
    server.closeHeld();
}

TEST_F(Crawl, StopNowEndsWhatIsInFlightAndReadsWhatArrived)
{
    server.setAnswer("/hang.htm", Answer::of(Answer::Kind::Hang));
    serveResults("(a1)+and+(b1)+and+(c1)+and+(d1)", {page("/hang.htm"), page("/ffa/links.htm")});
    QSignalSpy resultPages(&crawler, &Crawler::resultPageBegan);
    crawler.SubStartClick();
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(resultPages.size(), 1);
    crawler.StopNow();
    // Unlike the plain stop, this one needs no hang guard to end the page: running is off and the
    // guard stopped as soon as the call returns. The end of the page is still reported through the
    // event loop, hence runToEnd.
    EXPECT_FALSE(crawler.isRunning());
    EXPECT_FALSE(crawler.hangTimerOn());
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(crawler.counters().rejected, 1);
    EXPECT_EQ(crawler.FoundUrls().entries(), QList<QByteArray>{page("/ffa/links.htm")});
    EXPECT_EQ(server.requests().size(), 2);
    server.closeHeld();
}

TEST_F(Crawl, APageIsReadInSlicesWithTheEventLoopBetween)
{
    // A slice of no time: events run after every form.
    crawler.setSliceMs(0);
    // Five forms with a URL field but no section choice. They take part in the reading but are not
    // stored, so the one record must come from FfaForm.
    QByteArray forms;
    for (int i = 0; i < 5; ++i)
        forms += "<form method=post action=add" + QByteArray::number(i) + ".cgi><input name=url></form>";
    server.setAnswer("/ffa/links.htm", Answer::status("HTTP/1.0 200 OK", {FfaForm + forms}));
    serveResults("(a1)+and+(b1)+and+(c1)+and+(d1)", {page("/ffa/links.htm")});
    int turnsWhileReading = 0;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        // Busy with neither connection busy means that the page has arrived and is being analysed,
        // so the count covers the pauses in the reading and not the time of the transfer.
        if (crawler.isBusy() && !crawler.Http1().isBusy() && !crawler.Http2().isBusy()) {
            ++turnsWhileReading;
            // Nothing may start in between.
            EXPECT_FALSE(crawler.controls().start);
        }
    });
    // A timer of 0 ms fires whenever the event loop gets a turn, so it sees the gaps between
    // slices.
    turn.start(0);
    crawler.SubStartClick();
    ASSERT_TRUE(runToEnd());
    // The page has six forms, which leaves five gaps between them at the least.
    EXPECT_GE(turnsWhileReading, 5);
    EXPECT_EQ(crawler.counters().crawled, 1);
    ASSERT_EQ(db.FfaRecords().size(), 1);
    EXPECT_EQ(ParseEngineRecord(db.FfaRecords().at(0))[EngineField::cgi_url], page("/ffa/add.cgi"));
}

TEST_F(Crawl, ADatabaseOpenedWhileAPageIsReadEndsTheReading)
{
    crawler.setSliceMs(0);
    QByteArray forms;
    for (int i = 0; i < 5; ++i)
        forms += "<form method=post action=add" + QByteArray::number(i) + ".cgi><input name=url></form>";
    // The form worth storing comes last, so it is reached after the database has been changed
    // during the forms before it.
    server.setAnswer("/ffa/links.htm", Answer::status("HTTP/1.0 200 OK", {forms + FfaForm}));
    serveResults("(a1)+and+(b1)+and+(c1)+and+(d1)", {page("/ffa/links.htm")});
    bool opened = false;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        // The flag lets the change happen once, at the first pause in the reading.
        if (!opened && crawler.isBusy() && !crawler.Http1().isBusy() && !crawler.Http2().isBusy()) {
            opened = true;
            db.createDatabase(fx.path(QStringLiteral("other.cvk")));
        }
    });
    turn.start(0);
    crawler.SubStartClick();
    ASSERT_TRUE(runToEnd());
    // Without this the check below could pass for the wrong reason, with a database that had not
    // been changed at all.
    EXPECT_TRUE(opened);
    // The page's last form, read after the change, is not stored into the other database.
    EXPECT_TRUE(db.FfaRecords().isEmpty());
}

TEST_F(Crawl, NothingStartsBetweenAnAbortAndItsEnd)
{
    server.setAnswer("/hang.htm", Answer::of(Answer::Kind::Hang));
    server.setAnswer("/ffa/links.htm", Answer::status("HTTP/1.0 200 OK", {FfaForm}));
    serveResults("(a1)+and+(b1)+and+(c1)+and+(d1)", {page("/hang.htm"), page("/ffa/links.htm")});
    crawler.SubStartClick();
    ASSERT_TRUE(server.waitForRequests(2));
    // The hang guard ends the page; the poll comes before the end has been reported.
    crawler.Timer1Timer();
    crawler.Timer2Timer();
    // Had the poll started the next page while the abort was still pending, there would be two
    // entries here.
    EXPECT_EQ(crawler.crawled().size(), 1);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(crawler.crawled(), (QList<QByteArray>{page("/hang.htm"), page("/ffa/links.htm")}));
    EXPECT_EQ(requestedPaths().last(), "/ffa/links.htm");
    ASSERT_EQ(db.FfaRecords().size(), 1);
    // The record must name the page it was read from. A page begun too early could have its form
    // booked under the address of the aborted one.
    EXPECT_EQ(ParseEngineRecord(db.FfaRecords().at(0))[EngineField::Site_Url], page("/ffa/links.htm"));
    server.closeHeld();
}

TEST_F(Crawl, AServiceThatNeverAnswersIsLeftAfterTheTimeOut)
{
    // Registered without a query string, so it holds whichever search the crawler sends.
    server.setAnswer("/cgi-bin/query", Answer::of(Answer::Kind::Hang));
    crawler.SubStartClick();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(crawler.engineGuardOn());
    // Calls the time-out directly instead of waiting for it. The profile has one string, so giving
    // it up leaves nothing to do and the crawl ends as if it were done.
    crawler.EngineTimeout();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(crawler.urlAddr(), "All Done crawling please try another custom search");
    EXPECT_FALSE(crawler.engineGuardOn());
    server.closeHeld();
}

TEST_F(Crawl, NumbersThatAreNoneStopTheStart)
{
    QueryProfile p = queries.shown();
    // The profile takes any text for its numbers, so the start is where a wrong one has to be
    // caught.
    p.timeout = "soon";
    setProfile(p);
    crawler.SubStartClick();
    EXPECT_FALSE(crawler.isRunning());
    EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("'soon' is not a valid integer value")});
    // The check comes before the first search is sent, so a refused start leaves no trace on the
    // server.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(SearxAnswer, TakesTheHttpAddressesOfARealShapedAnswer)
{
    EXPECT_EQ(SearxAnswer::searchAddress("http://searx.example:8888", "(free+for+all)+and+(add%20url)", 2),
              "http://searx.example:8888/search?q=%28free+for+all%29+and+%28add+url%29&format=json&pageno=2");

    // As an instance answers: the metadata around the results, and results of every shape.
    const QByteArray answer = R"json({"query": "ffa", "number_of_results": 0, "results": [
        {"url": "https://one.example/ffa/links.htm", "title": "One", "content": "Add your link",
         "engine": "duckduckgo", "parsed_url": ["https", "one.example", "/ffa/links.htm", "", "", ""],
         "engines": ["duckduckgo", "brave"], "positions": [1, 3], "score": 2.5, "category": "general"},
        {"title": "A result without an address"},
        {"url": "ftp://files.example/links.htm"}, {"url": "javascript:alert(1)"}, {"url": "mailto:me@x.example"},
        {"url": "//no-scheme.example/links.htm"}, {"url": 17}, "not an object", null,
        {"url": "  HTTP://Two.Example/caf\u00e9 links.htm#top  "}, {"url": "http://good.example?@evil.example/x"}],
        "answers": [], "corrections": [], "infoboxes": [], "suggestions": ["ffa links"],
        "unresponsive_engines": [["google", "timeout"]]})json";
    const std::optional<QList<QByteArray>> links = SearxAnswer::resultLinks(answer);
    ASSERT_TRUE(links);
    // The host is the one every reader of the address finds, also before a "?".
    EXPECT_EQ(*links,
              (QList<QByteArray>{"https://one.example/ffa/links.htm", "http://two.example/caf%C3%A9%20links.htm#top",
                                 "http://good.example/?@evil.example/x"}));

    const std::pair<const char *, bool> cases[] = {
        {R"json({"query": "x", "number_of_results": 0, "results": []})json", true}, // nothing found
        {"<!DOCTYPE html><html><body>Forbidden</body></html>", false}, // the JSON format is off
        {R"json([{"url": "http://a.example/"}])json", false},
        {R"json({"error": "rate limited"})json", false},
        {R"json({"results": {"url": "http://a.example/"}})json", false},
        {R"json({"results": [{"url": "http://a.example/"})json", false}, // cut off
        {"", false},
    };
    for (const auto &[text, json] : cases) {
        const std::optional<QList<QByteArray>> read = SearxAnswer::resultLinks(text);
        EXPECT_EQ(read.has_value(), json) << text;
        if (read) {
            EXPECT_TRUE(read->isEmpty());
        }
    }
    // An address longer than any a server takes is left out.
    const QByteArray longUrl = "http://a.example/" + QByteArray(ResultPageReader::MaxResultLinkLength, 'x');
    EXPECT_EQ(SearxAnswer::resultLinks(R"json({"results": [{"url": ")json" + longUrl + R"json("}]})json"),
              QList<QByteArray>{});
}

class SearxCrawl : public Crawl
{
protected:
    void SetUp() override
    {
        Crawl::SetUp();
        crawler.setSearchKind(SearchKind::Searxng);
        crawler.setSearchService("http://" + server.hostPort());
    }
    QByteArray search(const QByteArray &string, int page) const
    {
        return "/search?q=" + string + "&format=json&pageno=" + QByteArray::number(page);
    }
    void serveJson(const QByteArray &path, const QList<QByteArray> &urls)
    {
        QByteArray results;
        for (const QByteArray &url : urls)
            results += QByteArray(results.isEmpty() ? "" : ",") + R"({"url": ")" + url + R"(", "title": "t"})";
        server.setAnswer(path, Answer::status("HTTP/1.0 200 OK", {R"({"query": "q", "results": [)" + results + "]}"}));
    }
    static constexpr const char *First = "%28a1%29+and+%28b1%29+and+%28c1%29+and+%28d1%29";
};

TEST_F(SearxCrawl, AsksPageAfterPageWhileNewResultsComeAndQueuesHttpsResults)
{
    setProfile(withTerms({"a1"}, {"b1"}, {"c1"}, {"d1", "d2"}));
    serveJson(search(First, 1), {page("/one/links.htm"), secure("/two/links.htm"), "ftp://ffa.localhost/x.htm"});
    // The second page repeats a result and brings one new one, which is the service's own
    // page; the third brings only what came before.
    serveJson(search(First, 2), {page("/one/links.htm"), server.url("/about.htm")});
    serveJson(search(First, 3), {secure("/two/links.htm")});
    const QByteArray second = "%28a1%29+and+%28b1%29+and+%28c1%29+and+%28d2%29";
    serveJson(search(second, 1), {});
    crawler.SubStartClick();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(requestedPaths(), (QList<QByteArray>{search(First, 1), "/one/links.htm", search(First, 2),
                                                   search(First, 3), search(second, 1)}));
    EXPECT_EQ(crawler.crawled(), (QList<QByteArray>{page("/one/links.htm"), secure("/two/links.htm")}));
    EXPECT_EQ(crawler.counters().engineQueries, 4);
    EXPECT_EQ(crawler.urlAddr(), "All Done crawling please try another custom search");
    EXPECT_FALSE(crawler.engineStopped());
}

TEST_F(SearxCrawl, AnAnswerThatIsNoJsonStopsTheSearchesAndSaysHowToMendIt)
{
    const struct
    {
        Answer answer;
        const char *said;
        bool stops;
    } cases[] = {
        {Answer::status("HTTP/1.0 403 Forbidden", {"<html>Forbidden</html>"}), "answered 403 Forbidden, where the JSON",
         true},
        {Answer::status("HTTP/1.0 200 OK", {"<!DOCTYPE html>\n<html><body>results</body></html>"}),
         "answered an HTML page, where the JSON", true},
        {Answer::status("HTTP/1.0 200 OK", {R"json({"error": "no"})json"}), "answered JSON without a list of results",
         true},
        {Answer::status("HTTP/1.0 429 Too Many Requests"), "server.limiter: false", true},
        // A service that fails for a moment fails that page only.
        {Answer::status("HTTP/1.0 503 Service Unavailable"), "answered 503 Service Unavailable: this page", false},
    };
    for (const auto &c : cases) {
        setProfile(withTerms({"a1", "a2"}, {"b1"}, {"c1"}, {"d1"}));
        crawler.setProfileCounters("1", 2);
        server.setAnswer("/search", c.answer);
        const qsizetype before = server.requests().size();
        crawler.SubStartClick();
        ASSERT_TRUE(runToEnd());
        // A service that stops the searches is not asked the second string.
        EXPECT_EQ(server.requests().size() - before, c.stops ? 1 : 2) << c.said;
        EXPECT_EQ(crawler.engineStopped(), c.stops) << c.said;
        EXPECT_TRUE(crawler.engineStatus().contains(QLatin1String(c.said))) << crawler.engineStatus().toStdString();
        EXPECT_EQ(crawler.counters().queriesLeft, 0);
    }
    EXPECT_TRUE(crawler.engineStatus().startsWith(QLatin1String("The search service answered 503")));
}

// Stop, and the pages of a string still to be asked: a page ended by the user is asked
// again when the crawl goes on, and the string is not sent again after its pages.
TEST_F(SearxCrawl, AStoppedCrawlGoesOnWithThePagesOfItsString)
{
    setProfile(withTerms({"a1", "a2"}, {"b1"}, {"c1"}, {"d1"}));
    const QByteArray second = "%28a2%29+and+%28b1%29+and+%28c1%29+and+%28d1%29";
    serveJson(search(First, 1), {page("/one/links.htm")});
    server.setAnswer(search(First, 2), Answer::of(Answer::Kind::Hang));
    serveJson(search(second, 1), {});
    crawler.SubStartClick();
    ASSERT_TRUE(server.waitForRequests(3));
    crawler.StopNow();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(crawler.counters().queriesLeft, 1);
    serveJson(search(First, 2), {});
    crawler.SubStartClick();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(requestedPaths(), (QList<QByteArray>{search(First, 1), "/one/links.htm", search(First, 2),
                                                   search(First, 2), search(second, 1)}));

    // Stopped with the first page of a string read: its next page, then the next string.
    const QByteArray third = "%28a3%29+and+%28b1%29+and+%28c1%29+and+%28d1%29";
    setProfile(withTerms({"a3", "a4"}, {"b1"}, {"c1"}, {"d1"}));
    crawler.setProfileCounters("1", 2);
    serveJson(search(third, 1), {page("/three/links.htm")});
    serveJson(search(third, 2), {});
    serveJson(search("%28a4%29+and+%28b1%29+and+%28c1%29+and+%28d1%29", 1), {});
    QObject::connect(&crawler, &Crawler::linkQueued, &crawler, &Crawler::SubStopClick);
    crawler.SubStartClick();
    ASSERT_TRUE(runToEnd());
    QObject::disconnect(&crawler, &Crawler::linkQueued, &crawler, &Crawler::SubStopClick);
    const qsizetype before = server.requests().size();
    crawler.SubStartClick();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(requestedPaths().mid(before),
              (QList<QByteArray>{"/three/links.htm", search(third, 2),
                                 search("%28a4%29+and+%28b1%29+and+%28c1%29+and+%28d1%29", 1)}));
}

TEST_F(SearxCrawl, AnAnswerAboveThePageLimitIsLeftAndTheNextStringAsked)
{
    QueryProfile p = withTerms({"a1", "a2"}, {"b1"}, {"c1"}, {"d1"});
    p.load = "1"; // 1000 bytes
    setProfile(p);
    QList<QByteArray> many;
    for (int i = 0; i < 40; ++i)
        many << page("/p" + QByteArray::number(i) + "/links.htm");
    serveJson(search(First, 1), many);
    const QByteArray second = "%28a2%29+and+%28b1%29+and+%28c1%29+and+%28d1%29";
    serveJson(search(second, 1), {page("/one/links.htm")});
    serveJson(search(second, 2), {});
    crawler.SubStartClick();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(requestedPaths(),
              (QList<QByteArray>{search(First, 1), search(second, 1), "/one/links.htm", search(second, 2)}));
    EXPECT_FALSE(crawler.engineStopped());
}
