// The FFA crawler and query profile windows driven as a user drives them, offscreen, with
// a search service and FFA pages served on 127.0.0.1. The crawl and profile verbs of
// orvane-cli, which crawl the same world, are tested with the core, in
// tests/core/CrawlCliTest.cpp.

#include "core/workspace/Workspace.h"
#include "core/crawler/QueryProfileStore.h"
#include "ui/crawler/TCustomQ.h"
#include "ui/crawler/TFFA_Crawler.h"
#include "core/data/ScrambledList.h"
#include "core/data/TextCodec.h"
#include "support/FfaWorld.h"
#include "support/Printers.h"
#include "localweb/LocalHttpServer.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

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

// The window keeps the size it was given, whatever the status texts say, and every button
// of its tool bar is there at its first size.
TEST_F(CrawlerWindow, KeepsItsSizeAndShowsEveryButton)
{
    openCrawler();
    auto *crawler = find<TFFA_Crawler>("FFA_Crawler");
    QApplication::processEvents();
    EXPECT_TRUE(crawlerControl<QAbstractButton>("SiteHelp")->isVisible());
    const QSize size = crawler->size();
    const QString longStatus = QStringLiteral("Connecting: http://") + QString(400, u'x') + QStringLiteral(".example/");
    auto *status = crawlerControl<QLabel>("StatusBar1Text");
    Q_EMIT window->workspace().crawler.crawlerStatusChanged(longStatus);
    QApplication::processEvents();
    EXPECT_EQ(crawler->size(), size);
    EXPECT_EQ(status->text(), longStatus);
    EXPECT_EQ(status->toolTip(), plainToolTip(longStatus));
    // A status that looks like markup is shown as it stands, in the label and its tooltip.
    Q_EMIT window->workspace().crawler.crawlerStatusChanged(QStringLiteral("<img src=x.png>"));
    EXPECT_EQ(status->toolTip(), QStringLiteral("<p style='white-space:pre'>&lt;img src=x.png&gt;</p>"));
    EXPECT_LE(status->width(), crawler->width());

    // A database of a long name: the label cuts it, the window keeps its width, also when
    // it is closed and opened again (which lays it out anew).
    QDir().mkpath(fx.path(QStringLiteral("data/custom/") + QString(120, u'a')));
    const QString database = fx.path(QStringLiteral("data/custom/") + QString(120, u'a') + u'/' + QString(120, u'b')
                                     + QStringLiteral(".cvk"));
    dialogs.chooseFile(database);
    click(crawlerControl<QAbstractButton>("FileNew"));
    QApplication::processEvents();
    auto *loaded = crawlerControl<QLabel>("Loaded");
    EXPECT_EQ(loaded->text(), database);
    EXPECT_EQ(loaded->toolTip(), plainToolTip(database));
    crawler->close();
    press("BitBtn2");
    QApplication::processEvents();
    EXPECT_EQ(crawler->size(), size);
    EXPECT_LE(crawler->minimumSizeHint().width(), size.width());
    EXPECT_TRUE(crawlerControl<QAbstractButton>("SiteHelp")->isVisible());
}
