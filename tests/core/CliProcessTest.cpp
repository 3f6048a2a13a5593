// orvane-cli as a process among others: one writer per program directory, Ctrl+C in the
// middle of a walk or a post, and a walk of a site without end.

#include "core/data/DataPaths.h"
#include "core/data/IniFile.h"
#include "core/data/SessionStore.h"
#include "core/indexing/Sitemap.h"
#include "core/workspace/WriterLock.h"
#include "localweb/LocalHttpServer.h"
#include "support/CliRun.h"
#include "support/ProgramDirFixture.h"
#include "support/Settle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

#include <signal.h>

namespace {

using Answer = LocalHttpServer::Answer;

// orvane-cli started in the fixture's program directory, left running while the test goes on.
std::unique_ptr<QProcess> startCli(const ProgramDirFixture &fx, const QStringList &args)
{
    auto cli = std::make_unique<QProcess>();
    cli->setWorkingDirectory(fx.path(QString()));
    cli->setStandardInputFile(QProcess::nullDevice());
    cli->start(QStringLiteral(ORVANE_CLI), args);
    EXPECT_TRUE(cli->waitForStarted());
    return cli;
}

bool ends(QProcess &cli)
{
    return waitUntil([&] { return cli.state() == QProcess::NotRunning; }, 20000);
}

// Page k of an endless site links to pages k + 1 and k + 2; from `hangFrom` on, pages
// never answer.
void serveEndlessSite(LocalHttpServer &server, int hangFrom = -1)
{
    server.setHandler("/day/", [hangFrom](const LocalHttpServer::Request &request) {
        const int k = request.path().mid(6).toInt();
        if (hangFrom >= 0 && k >= hangFrom)
            return Answer::of(Answer::Kind::Hang);
        return Answer::status("HTTP/1.0 200 OK",
                              {"<title>Day " + QByteArray::number(k) + "</title><a href=\"d" + QByteArray::number(k + 1)
                               + "\">next</a> <a href=\"d" + QByteArray::number(k + 2) + "\">after</a>"});
    });
}

class CliProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx.copyTemplate();
        fx.write(QStringLiteral("contact.txt"), "email=me@example.com\r\n");
    }
    QStringList spider(const QByteArray &url, const QStringList &more = {}) const
    {
        return QStringList{QStringLiteral("spider"),   QString::fromLatin1(url),    QStringLiteral("--category"),
                           QStringLiteral("Business"), QStringLiteral("--contact"), QStringLiteral("contact.txt")}
               + more;
    }
    // The session files of the folder, the list file left out.
    qsizetype sessionFiles() const
    {
        return QDir(fx.path(QStringLiteral("data/session"))).entryList({QStringLiteral("*.vrx")}, QDir::Files).size()
               - 1;
    }

    ProgramDirFixture fx;
    LocalHttpServer server;
};

} // namespace

// Two writers would each pick names from their own copy of the session list, and the last
// list written would hide the other's sessions: the second is refused, readers are not,
// and the lock of a process that was killed is taken over.
TEST_F(CliProcess, OnlyOneWriterWorksInAProgramDirectory)
{
    serveEndlessSite(server, 5);
    const std::unique_ptr<QProcess> first = startCli(fx, spider(server.url("/day/d0")));
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() >= 1 + 5; }));

    const QByteArray holder =
        "Another Orvane is working in this program directory (process " + QByteArray::number(first->processId()) + ")";
    for (const QStringList &args :
         {spider(server.url("/day/d0")), QStringList{QStringLiteral("submit"), QStringLiteral("x")}}) {
        const CliResult second = runCli(fx, args);
        EXPECT_EQ(second.exitCode, 1) << args.join(u' ').toStdString();
        EXPECT_TRUE(second.err.contains(holder)) << second.err.toStdString();
        EXPECT_TRUE(second.out.isEmpty()) << second.out.toStdString();
    }
    const CliResult reader = runCli(fx, {QStringLiteral("sessions")});
    EXPECT_EQ(reader.exitCode, 0) << reader.err.toStdString();
    // The first walk's robots.txt and pages; the first's in flight hang.
    EXPECT_EQ(server.requests().size(), 1 + 5 + 2);

    // Killed once its walk is saved: the lock file stays behind.
    ASSERT_TRUE(waitUntil([&] { return TSessionStore(fx.dir()).LoadList().size() == 5; }));
    first->kill();
    ASSERT_TRUE(ends(*first));
    server.closeHeld();
    // Every line went out as it was printed, into a pipe too.
    EXPECT_TRUE(first->readAllStandardOutput().startsWith("Contacting... Please wait\n"));
    EXPECT_TRUE(fx.exists(WriterLock::FileName.toString()));
    serveEndlessSite(server);
    const CliResult after =
        runCli(fx, spider(server.url("/day/d0"), {QStringLiteral("--max-pages"), QStringLiteral("3")}));
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
    // The sessions of both walks, none hidden.
    const QList<QByteArray> listed = TSessionStore(fx.dir()).LoadList();
    EXPECT_EQ(listed.size(), 5 + 3);
    EXPECT_EQ(listed.size(), sessionFiles());

    // A lock file that names no process of this computer is taken over once it has
    // settled and no process holds it.
    const QString lockFile = fx.path(WriterLock::FileName.toString());
    for (const QByteArray &written : {QByteArray(), QByteArray("4242\norvane-cli\nanother-computer\n")}) {
        fx.write(WriterLock::FileName.toString(), written);
        QFile lock(lockFile);
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        lock.close();
        const CliResult taken =
            runCli(fx, spider(server.url("/day/d0"), {QStringLiteral("--max-pages"), QStringLiteral("1")}));
        EXPECT_EQ(taken.exitCode, 0) << taken.err.toStdString();
    }
}

// Ctrl+C ends a walk as Abort does: every page walked is in the list, the sitemap is
// written, every line is out, and the exit code says it was interrupted.
TEST_F(CliProcess, CtrlCEndsAWalkAsAbortDoesAndSavesWhatWasWalked)
{
    serveEndlessSite(server, 60);
    const std::unique_ptr<QProcess> cli =
        startCli(fx, spider(server.url("/day/d0"), {QStringLiteral("--sitemap"), QStringLiteral("map.xml")}));
    // robots.txt, pages 0 to 59 walked and saved; 60 and 61 in flight, for ever.
    const TSessionStore store(fx.dir());
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1 + 62 && store.LoadList().size() == 60; }, 20000));
    ::kill(pid_t(cli->processId()), SIGINT);
    ASSERT_TRUE(ends(*cli));
    server.closeHeld();

    EXPECT_EQ(cli->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli->exitCode(), 130);
    const QByteArray out = cli->readAllStandardOutput();
    EXPECT_TRUE(out.contains("All Done...")) << out.right(300).toStdString();
    EXPECT_TRUE(
        out.endsWith("All Done...62 Urls Found and added to your Sessions\nSitemap written to map.xml: 60 pages\n"))
        << out.right(300).toStdString();
    // The 60 pages that answered, and the two in flight, each a listed session.
    const QList<QByteArray> listed = store.LoadList();
    EXPECT_EQ(listed.size(), 62);
    EXPECT_EQ(listed.size(), sessionFiles());
    EXPECT_EQ(Sitemap::read(fx.path(QStringLiteral("map.xml"))).size(), 60);
}

// A post in flight is ended by Ctrl+C, and the report still says what happened.
TEST_F(CliProcess, CtrlCEndsAnIndexNowPostAndItsReportIsWritten)
{
    const QByteArray key = "0123456789abcdef0123456789abcdef";
    TIniFile(fx.path(DataPaths::Settings.toString())).WriteString("IndexNow", "Key", key);
    server.setAnswer("/" + key + ".txt", Answer::status("HTTP/1.0 200 OK", {key}));
    server.setAnswer("/indexnow", Answer::of(Answer::Kind::Hang));
    const std::unique_ptr<QProcess> cli =
        startCli(fx, {QStringLiteral("indexnow"), QStringLiteral("--site"), QString::fromLatin1(server.url("/")),
                      QStringLiteral("--endpoint"), QString::fromLatin1(server.url("/indexnow")),
                      QString::fromLatin1(server.url("/a.htm"))});
    ASSERT_TRUE(server.waitForRequests(2));
    ::kill(pid_t(cli->processId()), SIGINT);
    ASSERT_TRUE(ends(*cli));
    server.closeHeld();
    EXPECT_EQ(cli->exitCode(), 130);
    const QByteArray out = cli->readAllStandardOutput();
    EXPECT_TRUE(out.contains("Aborted; nothing more is posted\n")) << out.toStdString();
    EXPECT_TRUE(fx.read(QStringLiteral("reports/indexnow-127.0.0.1-%1.htm").arg(server.port()))
                    .contains("Aborted by the user"));
}

// A site without end is walked up to --max-pages (or [Spider] MaxPages), and that is a
// walk done: its sessions and its sitemap are saved, and the exit code is 0.
TEST_F(CliProcess, AWalkOfAnEndlessSiteStopsAtItsLimit)
{
    serveEndlessSite(server);
    TIniFile(fx.path(DataPaths::Settings.toString())).WriteString("Spider", "MaxPages", "40");
    CliResult r = runCli(fx, spider(server.url("/day/d0"), {QStringLiteral("--sitemap"), QStringLiteral("map.xml")}));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Reached 40 pages, the most this walk fetches: no further page is asked for\n"))
        << r.out.toStdString();
    EXPECT_EQ(server.requests().size(), 1 + 40); // robots.txt, then the pages
    EXPECT_EQ(Sitemap::read(fx.path(QStringLiteral("map.xml"))).size(), 40);

    r = runCli(fx, spider(server.url("/day/d0"), {QStringLiteral("--max-pages"), QStringLiteral("7")}));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(server.requests().size(), 1 + 40 + 1 + 7);
    EXPECT_EQ(TSessionStore(fx.dir()).LoadList().size(), 47);
    r = runCli(fx, spider(server.url("/day/d0"), {QStringLiteral("--max-pages"), QStringLiteral("many")}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("--max-pages must be a whole number, 0 for no limit")) << r.err.toStdString();
}
