// The batch step at the start of each session: one post per batch site, the pages of
// each site's network counted as submitted or failed, and the engines numbered after them.

#include "core/reports/SubmissionReport.h"
#include "support/RunFixture.h"

#include <QTimer>

namespace {

using Answer = LocalHttpServer::Answer;

class BatchStepTest : public RunFixture
{
protected:
    void SetUp() override
    {
        server.setAnswer("/b302", Answer::status("HTTP/1.0 302 Found"));
        server.setAnswer("/b200", Answer::status("HTTP/1.0 200 OK"));
        server.setAnswer("/b403", Answer::status("HTTP/1.0 403 Forbidden"));
        server.setAnswer("/b404", Answer::status("HTTP/1.0 404 Not Found"));
        server.setAnswer("/b500", Answer::status("HTTP/1.0 500 Server Error"));
        server.setAnswer("/engine", Answer::status("HTTP/1.0 302 Found"));
        writeEngines({serverEngine(server, "e1", "/engine")});
        writeSession("S1", "http://my.site.example/?a=1&b=2", "Fish & Chips",
                     {{SessionField::Email, "me@site.example"},
                      {SessionField::Description, "Good food"},
                      {SessionField::Catagory, "Business"}});
        fx.write(QStringLiteral("data/catagory.vrx"), "[SubCat1]\r\nBusiness=biz\r\n");
    }

    // A site section answering at `path`; with `names` its form has every variable.
    static QByteArray site(const QByteArray &section, const QByteArray &cgiur, bool names = false)
    {
        QByteArray text =
            "[" + section + "]\r\nsite=http://" + section + ".example/join.htm\r\ncgiur=" + cgiur + "\r\n";
        if (names)
            text += "title=t\r\nurl=u\r\ncatagory=c\r\ncattype=Cat1\r\nemail=em\r\ndescription=d\r\npagename=fixed+"
                    "page\r\n";
        return text;
    }
    void writePages(const QByteArray &section, int count)
    {
        QList<QByteArray> pages;
        for (int i = 1; i <= count; ++i)
            pages << section + "-page" + QByteArray::number(i);
        fx.writeScrambled(QStringLiteral("data/") + QString::fromLatin1(section) + QStringLiteral(".vrk"), pages);
    }
};

} // namespace

TEST_F(BatchStepTest, SitesThatTakeThePostCountTheirPagesAsSubmittedTheOthersAsFailed)
{
    writeBatchFile(
        "[count]\r\ncount=11\r\n[batchlist]\r\nnet-a=\r\nnet-b=\r\n[batchsites]\r\ns302=\r\ns200=\r\ns403=\r\n"
        "s404=\r\ns500=\r\ndown=\r\n"
        + site("s302", server.url("/b302"), true) + site("s200", server.url("/b200"))
        + site("s403", server.url("/b403")) + site("s404", server.url("/b404")) + site("s500", server.url("/b500"))
        + site("down", LocalHttpServer::closedPortUrl("/join")));
    writePages("s302", 2);
    writePages("s200", 3);
    writePages("s403", 1);
    writePages("s404", 2);
    writePages("s500", 1);
    writePages("down", 2);
    open(true);
    EXPECT_EQ(ws->batch.batchList().entries(), (QList<QByteArray>{"net-a", "net-b"}));
    EXPECT_EQ(ws->batch.engineCount(), 12);
    queue({"S1"});
    run().SubStartClick();
    ASSERT_TRUE(runUntilIdle());

    // One post per site that could be reached, in file order, without a referring page.
    ASSERT_EQ(server.requests().size(), 6);
    EXPECT_EQ(server.requests()[0].target, "/b302");
    EXPECT_EQ(server.requests()[0].body,
              "&t=Fish+%26+Chips&u=http%3A%2F%2Fmy.site.example%2F%3Fa%3D1%26b%3D2&c=biz&em=me%40site.example"
              "&d=Good+food&pagename=fixed+page");
    EXPECT_TRUE(server.requests()[0].header("Referer").isNull());
    EXPECT_TRUE(server.requests()[1].body.isEmpty()); // a site without variable names
    EXPECT_EQ(server.requests()[5].target, "/engine");

    EXPECT_EQ(linesContaining("Cant Find Host"), QList<QByteArray>{" Cant Find Host"});
    for (const QByteArray host : {"s302.example", "s200.example", "s403.example"})
        EXPECT_EQ(linesContaining("Submission to all " + host).size(), 1) << host.constData();
    EXPECT_EQ(linesContaining(" pages succeeded.").size(), 3);
    EXPECT_EQ(linesContaining(" pages failed.").size(), 3);
    EXPECT_EQ(linesContaining(" Server may be busy or down for maintenance.").size(), 3);
    EXPECT_EQ(linesContaining("There are currently 2 sites submitted in this batch").size(), 3);
    EXPECT_EQ(linesContaining("s200-page3").size(), 1);
    EXPECT_EQ(linesContaining("sites submitted to in all batches"),
              QList<QByteArray>{"There are currently 11 sites submitted to in all batches"});
    // The engines are numbered after the batch pages.
    EXPECT_EQ(linesContaining(" Contacting: "), QList<QByteArray>{"12 Contacting: e1"});
    EXPECT_EQ(linesContaining("Submission Finished"), QList<QByteArray>{"12. Submission Finished  Result = OK"});

    const RunProgress &p = run().progress();
    EXPECT_EQ(p.counter(RunProgress::Successful), 2 + 3 + 1 + 1);
    EXPECT_EQ(p.counter(RunProgress::Failed), 2 + 1 + 2);
    EXPECT_EQ(p.counter(RunProgress::PostingTo), 12);

    const QByteArray report = fx.read(QStringLiteral("reports/S1.htm"));
    for (const QByteArray &line :
         {SubmissionReport::batchStart(), SubmissionReport::batchContact("s302.example"),
          SubmissionReport::batchFetch("s302.example"), SubmissionReport::batchSucceeded("s302.example"),
          SubmissionReport::batchFailed("down.example"), SubmissionReport::batchBusy("down.example"),
          SubmissionReport::batchSiteCount(3), SubmissionReport::batchFinished(), SubmissionReport::batchTotal(11),
          SubmissionReport::batchEnd()})
        EXPECT_TRUE(report.contains(line + "\r\n")) << line.constData();
    EXPECT_LT(report.indexOf(SubmissionReport::batchEnd()), report.indexOf(" Status: OK"));
}

TEST_F(BatchStepTest, TheSecondSessionOfARunHasItsOwnBatchStep)
{
    writeBatchFile("[batchsites]\r\ns302=\r\n" + site("s302", server.url("/b302")));
    writePages("s302", 3);
    writeSession("S2", "http://two.example/");
    open(true);
    queue({"S1", "S2"});
    run().SubStartClick();
    ASSERT_TRUE(runUntilIdle());

    // Each session posts to the site, counts its pages from 0 and numbers its engine after them.
    ASSERT_EQ(server.requests().size(), 4);
    EXPECT_EQ(server.requests()[2].target, "/b302");
    EXPECT_TRUE(server.requests()[2].body.isEmpty());
    EXPECT_EQ(linesContaining("sites submitted to in all batches"),
              QList<QByteArray>(2, "There are currently 3 sites submitted to in all batches"));
    EXPECT_EQ(linesContaining(" Contacting: "), QList<QByteArray>(2, "4 Contacting: e1"));
    // The second session starts with its batch step.
    const qsizetype second = log.indexOf("Starting Submission for http://two.example/");
    ASSERT_GT(second, 0);
    EXPECT_EQ(log.value(second + 2), "Getting batch info.");
    const RunProgress &p = run().progress();
    EXPECT_EQ(p.counter(RunProgress::Successful), 4);
    EXPECT_EQ(p.counter(RunProgress::Submitting), 3); // the engine at position 0, after 3 pages
    EXPECT_TRUE(fx.read(QStringLiteral("reports/S2.htm")).contains(SubmissionReport::batchTotal(3)));
}

TEST_F(BatchStepTest, StopWithNothingInFlightEndsTheSessionAtOnce)
{
    // While the batch site keeps the post waiting, the user moves the only engine to the
    // ignore list: the session starts no request, and only Stop can end it.
    server.setAnswer("/bhang", Answer::of(Answer::Kind::Hang));
    writeBatchFile("[batchsites]\r\nslow=\r\n" + site("slow", server.url("/bhang")));
    writePages("slow", 1);
    open(true);
    queue({"S1"});
    QObject::connect(
        &server, &LocalHttpServer::requestArrived, &server,
        [&] {
            ws->runSelection.SpeedButton1Click({0});
            server.closeHeld();
        },
        Qt::QueuedConnection);
    run().SubStartClick();
    ASSERT_TRUE(run().state().InFlight.isEmpty());
    ASSERT_TRUE(run().stopEnabled());

    run().SubStopClick();
    EXPECT_TRUE(run().isIdle());
    EXPECT_EQ(log.last(), "All Submissions Finished");
    EXPECT_TRUE(ws->runSelection.SubList().isEmpty());
    EXPECT_TRUE(fx.exists(QStringLiteral("reports/S1.htm")));
}

TEST_F(BatchStepTest, AMissingPageListIsReportedAndCountsNoPages)
{
    writeBatchFile("[batchsites]\r\nnolist=\r\ns302=\r\n" + site("nolist", server.url("/b302"))
                   + site("s302", server.url("/b302")));
    writePages("s302", 2);
    open(true);
    queue({"S1"});
    run().SubStartClick();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(dialogs.errors(),
              QStringList{QStringLiteral("Cannot open file %1").arg(fx.path(QStringLiteral("data/nolist.vrk")))});
    EXPECT_EQ(linesContaining("There are currently 0 sites submitted in this batch").size(), 1);
    EXPECT_EQ(linesContaining(" Contacting: "), QList<QByteArray>{"3 Contacting: e1"});
}

TEST_F(BatchStepTest, WithoutBatchSubmissionsNoSiteIsContacted)
{
    writeBatchFile("[count]\r\ncount=11\r\n[batchsites]\r\ns302=\r\n" + site("s302", server.url("/b302")));
    writePages("s302", 2);
    open(false);
    EXPECT_EQ(ws->batch.engineCount(), 1);
    queue({"S1"});
    run().SubStartClick();
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/engine");
    EXPECT_TRUE(linesContaining("batch").isEmpty());
}
