// The newcomer's tour through the demo world, in the real windows offscreen: the demo
// server runs on a free port of 127.0.0.1 and the program directory is prepared for it as
// ./scripts/run prepares it.

#include "ui/mainwindow/TTamblin.h"
#include "core/workspace/Workspace.h"
#include "ui/crawler/TFFA_Crawler.h"
#include "core/data/DataPaths.h"
#include "core/data/IniFile.h"
#include "core/data/ScrambledList.h"
#include "core/indexing/IndexNowSettings.h"
#include "core/indexing/Sitemap.h"
#include "localweb/DemoProgramDir.h"
#include "localweb/DemoRunWatch.h"
#include "localweb/DemoWorld.h"
#include "ui/meta/TMeta_Creator.h"
#include "support/Settle.h"
#include "support/WindowFixture.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

using Reply = DemoWorld::Reply;

// What a run shows as the result of a target's answer.
QString resultOf(Reply reply)
{
    switch (reply) {
    case Reply::Found:
    case Reply::Ok:
    case Reply::Slow:
    case Reply::SeeOther:
    case Reply::TemporaryRedirect:
        return QStringLiteral("OK");
    case Reply::NeedsPerson:
        return QStringLiteral("Needs a person: the form asks for a captcha");
    case Reply::DocumentFollows:
        return QStringLiteral("Document follows");
    case Reply::NotFound:
        return QStringLiteral("Not Found");
    case Reply::ServerError:
        return QStringLiteral("Internal Server Error");
    case Reply::NeverAnswers:
        return QStringLiteral("Request_Timeout");
    }
    return {};
}

class DemoTour : public WindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.listen(0));
        fx.copyTemplate();
        DemoProgramDir::prepare(fx.dir(), world.port());
        ASSERT_TRUE(DemoProgramDir::serveTls(world, fx.dir()));
        open();
        watch = std::make_unique<DemoRunWatch>(ws().run);
    }

    QByteArray origin() const { return world.origin(); }
    // Counts the submissions recorded under exactly this target name, over the whole life of the
    // server and not since the last step.
    int submissionsTo(const QByteArray &target) const
    {
        return int(std::count_if(world.submissions().begin(), world.submissions().end(),
                                 [&](const DemoWorld::Submission &s) { return s.target == target; }));
    }

    // Starts the run and waits for its end; the watch stands in for the minute that the
    // target that never answers takes.
    void runQueued(int enginesPerSession)
    {
        press("SubStart");
        // A run that hangs ends the loop after 60 seconds and then fails the assertion below,
        // instead of blocking the suite.
        QDeadlineTimer deadline(60000);
        while (!ws().run.isIdle() && !deadline.hasExpired()) {
            settle(10);
            // The watch has to be stepped in each round, as it is what moves the run past a target
            // that stays silent. It needs the number of engines that make up one session.
            watch->step(enginesPerSession);
        }
        ASSERT_TRUE(ws().run.isIdle());
    }

    // Puts the sessions in these rows on the submission list. The notebook page is brought forward
    // here because selectRows() works on the selection model and does not do so itself.
    void queue(const QList<int> &rowsOfSessions)
    {
        window->notebook()->setCurrentIndex(TTamblin::Session);
        selectRows("SesList2", rowsOfSessions);
        press("SpeedButton3");
    }

    void chooseDatabase(const QString &relative)
    {
        window->notebook()->setCurrentIndex(TTamblin::Session);
        // The file is set before the click, since the radio button asks for it while the click is
        // being handled.
        dialogs.chooseFile(fx.path(relative));
        find<QRadioButton>("CustomDatabase")->click();
    }

    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    void spiderTheSite();
    void runTwoSessionsWithReports();
    void addAnEngineFromAFormPage();
    void crawlFfaPagesAndSubmitToThem();
    void injectAMetaBlockIntoADownloadedPage();
    void installTheUpdate();
    void saveTheSitemapAndSubmitItToIndexNow();

    DemoWorld world;
    std::unique_ptr<DemoRunWatch> watch;
};

void DemoTour::spiderTheSite()
{
    window->notebook()->setCurrentIndex(TTamblin::SiteInfo);
    // The demo session brings the contact details and the category the spider needs.
    clickRow("SesList", 0);
    // The controls of the site walk, such as SiteUrl and MapButton, are on the third page of this
    // inner notebook.
    window->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
    type("SiteUrl", QString::fromLatin1(origin() + DemoWorld::SpiderStart));
    // The spy is attached before the button is pressed, so that a quick start or end of the walk
    // is not missed.
    QSignalSpy running(&ws().spider, &Spider::runningChanged);
    press("MapButton");
    // Each change of state ends one wait and the loop then looks again. A wait of 20 seconds
    // without a change fails the step.
    while (ws().spider.isRunning())
        ASSERT_TRUE(running.wait(20000));

    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(find<QPlainTextEdit>("MapStat")->toPlainText(),
              QStringLiteral("All Done...6 Urls Found and added to your Sessions"));
    EXPECT_EQ(ws().SesList.entries(),
              (QList<QByteArray>{"bakery", "bakery-cakes", "1271", "1272", "1273", "1274", "1275", "1276"}));
    // The first page found is the start page. Its record takes the address from the walk and the
    // contact details from the session clicked above.
    const TSessionRecord home = ws().sessions.ReadSession("1271");
    EXPECT_EQ(home[SessionField::Url], origin() + DemoWorld::SpiderStart);
    EXPECT_EQ(home[SessionField::Title], "Harbour Bakery - bread baked by the sea");
    EXPECT_EQ(home[SessionField::Key1], "bakery");
    EXPECT_EQ(home[SessionField::Email], "ada@harbour-bakery.example");
}

void DemoTour::runTwoSessionsWithReports()
{
    chooseDatabase(QString::fromLatin1(DemoProgramDir::CustomDatabase));
    const int targets =
        int(DemoWorld::recordLines({DemoWorld::Listing::SearchEngine, DemoWorld::Listing::Classified}, world.port())
                .size());
    EXPECT_EQ(find<QLabel>("Bcount")->text(), QString::number(targets));
    queue({2, 3});
    EXPECT_EQ(rows("SubList"), (QStringList{QStringLiteral("1271"), QStringLiteral("1272")}));
    window->notebook()->setCurrentIndex(TTamblin::Submit);
    runQueued(targets);

    // Every target of the database was reached twice and answered as it does; a form that
    // asks for a captcha was left for a person, and no form was refused.
    qsizetype needPerson = 0;
    for (const DemoWorld::Target &t : DemoWorld::targets())
        needPerson += t.listing != DemoWorld::Listing::Update && t.reply == Reply::NeedsPerson;
    EXPECT_EQ(world.submissions().size(), 2 * (targets - needPerson));
    EXPECT_EQ(rows("reports"), (QStringList{QStringLiteral("1271.htm"), QStringLiteral("1272.htm")}));
    const QString report = find<QTextBrowser>("Lite1")->toPlainText();
    EXPECT_TRUE(report.contains(QStringLiteral("Submission report for 1272"))) << report.toStdString();
    for (const DemoWorld::Target &t : DemoWorld::targets()) {
        if (t.listing == DemoWorld::Listing::Update)
            continue;
        EXPECT_TRUE(report.contains(QString::fromLatin1(t.name) + QStringLiteral(" Status: ") + resultOf(t.reply)))
            << t.name;
        EXPECT_EQ(submissionsTo(t.name), t.reply == Reply::NeedsPerson ? 0 : 2) << t.name;
    }
}

void DemoTour::addAnEngineFromAFormPage()
{
    window->notebook()->setCurrentIndex(TTamblin::EngineDatabase);
    dialogs.clear();
    // The question is answered Yes in advance. Clearing the dialogs first lets the count of 1
    // below refer to this step alone.
    dialogs.answer(true);
    type("Edit1", QString::fromLatin1(origin() + DemoWorld::NewFormPage));
    press("Startda");
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Add to database"));
    // The record is named 127 after the first part of the host address, as the spider's sessions
    // are, but without a number because the name is still free among the engines.
    const TEngineRecord added = ws().engines.FindEngineRecord("127");
    // The form's action is stored as a full address, so that the engine can be used without the
    // page it came from.
    EXPECT_EQ(added[EngineField::cgi_url], origin() + "/newdir/add.cgi");
    EXPECT_EQ(added[EngineField::Url_Name], "url");
    EXPECT_EQ(added[EngineField::Cat_Type], "Cat1");
    EXPECT_TRUE(rows("KeyList").contains(QStringLiteral("127")));
}

void DemoTour::crawlFfaPagesAndSubmitToThem()
{
    press("BitBtn2");
    // The buttons are looked up inside the crawler window, since other windows have controls of
    // the same names.
    const auto crawler = [this](const char *name) { return findIn<QAbstractButton>("FFA_Crawler", name); };
    dialogs.chooseFile(fx.path(QStringLiteral("data/custom/found.vrx")));
    click(crawler("FileNew"));
    click(crawler("SubStart"));
    QDeadlineTimer deadline(30000);
    // The crawler may still be busy when it is no longer running, so the wait covers both states
    // before the results are read.
    while ((ws().crawler.isRunning() || ws().crawler.isBusy()) && !deadline.hasExpired())
        QTest::qWait(20);
    ASSERT_FALSE(ws().crawler.isRunning());
    // Pages on the same host would share the name ffa. The first keeps it and the others get a
    // number, which gives six keys from ffa to ffa5.
    const QList<QByteArray> stored{"ffa", "ffa1", "ffa2", "ffa3", "ffa4", "ffa5"};
    EXPECT_EQ(ws().crawlerDatabase.KeyList().entries(), stored);
    QLabel *rejected = findIn<QLabel>("FFA_Crawler", "Rejected");
    EXPECT_EQ(rejected->text(), QStringLiteral("1")); // the bakery's page among the results has no form
    click(crawler("FileSave"));
    ASSERT_EQ(ReadScrambledList(fx.path(QStringLiteral("data/custom/found.cvk"))).size(), 6);

    // The crawler's file now becomes the database to submit to, so it must have been saved before
    // this.
    chooseDatabase(QStringLiteral("data/custom/found.cvk"));
    EXPECT_EQ(rows("KeyList").size(), 6);
    // Row 0 is the bakery session, whose name the report below must carry.
    queue({0});
    window->notebook()->setCurrentIndex(TTamblin::Submit);
    runQueued(6);
    // One queued session means one submission per page. A count of 2 would mean that a page was
    // stored under two names.
    for (int n = 1; n <= DemoWorld::FfaPageCount; ++n)
        EXPECT_EQ(submissionsTo("FFA page " + QByteArray::number(n)), 1) << n;
    EXPECT_TRUE(find<QTextBrowser>("Lite1")->toPlainText().contains(QStringLiteral("Submission report for bakery")));
}

void DemoTour::injectAMetaBlockIntoADownloadedPage()
{
    window->notebook()->setCurrentIndex(TTamblin::SiteInfo);
    press("Meta");
    const auto button = [this](const char *name) { return findIn<QAbstractButton>("Meta_Creator", name); };
    // The session file is chosen ahead for the SiteOpen button. It supplies the title that the
    // block is checked for further down.
    dialogs.chooseFile(fx.path(QStringLiteral("data/session/bakery.vrx")));
    click(button("SiteOpen"));
    click(button("SelectDoc"));
    click(button("OnlineDoc"));
    typeInto(findIn<QLineEdit>("Meta_Creator", "urllist"), QString::fromLatin1(origin() + "/site/cakes.htm"));
    click(button("BuildTags"));
    QDeadlineTimer deadline(10000);
    // The page is fetched while the event loop runs, so the texts can be read only after the
    // download has ended.
    while (ws().meta.isDownloading() && !deadline.hasExpired())
        QTest::qWait(20);
    ASSERT_FALSE(ws().meta.isDownloading());

    const QString block = findIn<QPlainTextEdit>("Meta_Creator", "Memo2")->toPlainText();
    const QString page = findIn<QPlainTextEdit>("Meta_Creator", "SourceBox")->toPlainText();
    EXPECT_TRUE(block.contains(QStringLiteral("<TITLE>Harbour Bakery - bread baked by the sea</TITLE>")))
        << block.toStdString();
    // The page's own head gives way to the block; its body stays.
    EXPECT_TRUE(page.contains(block)) << page.toStdString();
    // The comparison respects case: the page's own tag is written in small letters and the block's
    // in capitals, so this finds only a title left over from the page.
    EXPECT_FALSE(page.contains(QStringLiteral("<title>Cakes and pastries")));
    EXPECT_TRUE(page.contains(QStringLiteral("Lemon tarts")));
    find<TMeta_Creator>("Meta_Creator")->close();
}

void DemoTour::installTheUpdate()
{
    window->notebook()->setCurrentIndex(TTamblin::EngineDatabase);
    dialogs.clear();
    dialogs.answer(true);
    // The answer prepared above is used for the question asked during this press, and the last
    // dialog then reports the result.
    press("UpdateButton");
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("Update Complete"));
    const QList<QByteArray> names = ws().engines.KeyList().entries();
    EXPECT_TRUE(names.contains("Gale Search"));
    EXPECT_TRUE(names.contains("Harbor Directory"));
    EXPECT_TRUE(names.contains("Willow Classifieds"));
    // The file must equal the search engine and update records exactly, in content and order, so a
    // lost, doubled or misplaced record fails here.
    EXPECT_EQ(ReadScrambledList(fx.path(QStringLiteral("data/engines.vrk"))),
              DemoWorld::recordLines({DemoWorld::Listing::SearchEngine, DemoWorld::Listing::Update}, world.port()));
}

void DemoTour::saveTheSitemapAndSubmitItToIndexNow()
{
    window->notebook()->setCurrentIndex(TTamblin::SiteInfo);
    window->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
    dialogs.clear();
    dialogs.chooseFile(fx.path(QStringLiteral("sitemap.xml")));
    press("SaveSitemap");
    ASSERT_EQ(Sitemap::read(fx.path(QStringLiteral("sitemap.xml"))).size(), 6);
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("Sitemap"));

    // The window comes with the walk's site and pages, and a key made for the site.
    press("IndexNowButton");
    const auto box = [this](const char *name) { return findIn<QPlainTextEdit>("IndexNowWindow", name); };
    EXPECT_EQ(findIn<QLineEdit>("IndexNowWindow", "IndexNowSite")->text(), QString::fromLatin1(origin() + '/'));
    EXPECT_EQ(box("IndexNowUrls")->toPlainText().count(u'\n'), 6);
    EXPECT_EQ(box("IndexNowEndpoints")->toPlainText().trimmed(),
              QString::fromLatin1(DemoWorld::indexNowEndpointOf(world.port())));
    const QByteArray key = TIniFile(fx.path(DataPaths::Settings.toString())).ReadString("IndexNow", "Key");
    EXPECT_TRUE(findIn<QLabel>("IndexNowWindow", "IndexNowKey")->text().startsWith(QString::fromLatin1(key)));

    const auto submit = [&] {
        click(findIn<QAbstractButton>("IndexNowWindow", "IndexNowSubmit"));
        QDeadlineTimer deadline(10000);
        while (ws().indexNow.isRunning() && !deadline.hasExpired())
            settle(10);
        ASSERT_FALSE(ws().indexNow.isRunning());
    };
    // Until the site publishes the key, nothing is posted and the log says what to upload.
    submit();
    EXPECT_TRUE(box("IndexNowLog")->toPlainText().contains(QStringLiteral("nothing was posted")));
    EXPECT_EQ(submissionsTo("IndexNow"), 0);
    world.setKeyFolder(fx.path(IndexNowSettings::Folder.toString()));
    submit();
    EXPECT_TRUE(box("IndexNowLog")->toPlainText().contains(QStringLiteral("200 OK: the addresses were received")))
        << box("IndexNowLog")->toPlainText().toStdString();
    EXPECT_EQ(submissionsTo("IndexNow"), 1);
    EXPECT_TRUE(rows("reports").contains(QStringLiteral("indexnow-127.0.0.1-%1.htm").arg(world.port())));

    // The walk's pages went: again, they are unchanged, and a typed address still goes.
    submit();
    EXPECT_TRUE(box("IndexNowLog")->toPlainText().endsWith(QStringLiteral("Nothing changed since the last submission")))
        << box("IndexNowLog")->toPlainText().toStdString();
    EXPECT_EQ(submissionsTo("IndexNow"), 1);
    box("IndexNowUrls")->appendPlainText(QString::fromLatin1(origin()) + QStringLiteral("/new.htm"));
    submit();
    ASSERT_EQ(submissionsTo("IndexNow"), 2);
    EXPECT_TRUE(world.submissions().last().data.startsWith("127.0.0.1: 1 addresses, first " + origin() + "/new.htm"))
        << world.submissions().last().data.constData();
    click(findIn<QAbstractButton>("IndexNowWindow", "IndexNowAll"));
    submit();
    ASSERT_EQ(submissionsTo("IndexNow"), 3);
    EXPECT_TRUE(world.submissions().last().data.startsWith("127.0.0.1: 7 addresses"));
    findIn<QWidget>("IndexNowWindow", "IndexNowSite")->window()->close();
}

} // namespace

// Runs the steps in one window, in the order a newcomer would take them. The order matters: the
// spider's sessions feed the run and the sitemap, and the row numbers used later rely on the
// session list it leaves. Each step has its own block, so a failure is traced to that step and no
// other.
TEST_F(DemoTour, TheNewcomersTourThroughTheDemoWorld)
{
    // At start-up the databases, the batch network and the sessions are the world's.
    EXPECT_EQ(ws().SesList.entries(), (QList<QByteArray>{"bakery", "bakery-cakes"}));
    EXPECT_TRUE(rows("KeyList").contains(QStringLiteral("Willow Classifieds")));
    EXPECT_EQ(rows("ListBox3").size(), DemoWorld::BatchPageCount);

    {
        SCOPED_TRACE("spider");
        spiderTheSite();
    }
    {
        SCOPED_TRACE("run");
        runTwoSessionsWithReports();
    }
    {
        SCOPED_TRACE("add an engine");
        addAnEngineFromAFormPage();
    }
    {
        SCOPED_TRACE("crawl");
        crawlFfaPagesAndSubmitToThem();
    }
    {
        SCOPED_TRACE("META");
        injectAMetaBlockIntoADownloadedPage();
    }
    {
        SCOPED_TRACE("update");
        installTheUpdate();
    }
    {
        SCOPED_TRACE("sitemap and IndexNow");
        saveTheSitemapAndSubmitItToIndexNow();
    }
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(u'\n').toStdString();
}

// The same crawl through the SearXNG-style service, as the crawler asks it when the
// settings name it with the kind searxng: the even pages come by https.
TEST_F(DemoTour, TheCrawlThroughTheSearxServiceFindsTheFfaPagesByHttpsToo)
{
    ws().crawler.setSearchService(DemoWorld::searxServiceOf(world.port()));
    ws().crawler.setSearchKind(SearchKind::Searxng);
    crawlFfaPagesAndSubmitToThem();
    // Both search strings of the profile: three pages of results each, and one without.
    EXPECT_EQ(ws().crawler.counters().engineQueries, 8);
    const QList<QByteArray> crawled = ws().crawler.crawled();
    EXPECT_TRUE(crawled.contains(DemoWorld::ffaSecurePageOf(world.port(), 2))) << crawled.join(' ').constData();
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(u'\n').toStdString();
}

TEST_F(DemoTour, TheBatchNetworkTakesTheSessionAndCountsItsPages)
{
    // "Classifieds/FFA's" is the start-up choice and includes the batch network.
    queue({1});
    window->notebook()->setCurrentIndex(TTamblin::Submit);
    const int engines = int(rows("KeyList").size());
    runQueued(engines);
    EXPECT_EQ(submissionsTo(DemoWorld::BatchNetwork), 1);
    // Every engine but those whose form asks for a captcha.
    const auto needPerson =
        std::count_if(DemoWorld::targets().cbegin(), DemoWorld::targets().cend(), [](const auto &t) {
            return t.listing == DemoWorld::Listing::Classified && t.reply == Reply::NeedsPerson;
        });
    EXPECT_EQ(world.submissions().size(), 1 + engines - needPerson);
    EXPECT_TRUE(world.submissions().first().data.contains("&pagename=demo"));
    const QString report = find<QTextBrowser>("Lite1")->toPlainText();
    EXPECT_TRUE(report.contains(QStringLiteral("Submission to all 127.0.0.1 pages succeeded.")));
    EXPECT_TRUE(report.contains(QStringLiteral("There are currently 6 sites submitted to in all batches")));
}
