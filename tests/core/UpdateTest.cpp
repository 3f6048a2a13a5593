// The database update: a RAR archive served on 127.0.0.1 is downloaded, tested,
// extracted into the data folder and scrambled; broken, hostile and cancelled updates
// leave the databases as they were.

#include "core/workspace/Workspace.h"
#include "core/data/ScrambledList.h"
#include "core/data/FileInstall.h"
#include "core/data/RemoteText.h"
#include "core/data/UserError.h"
#include "core/engines/DatabaseUpdate.h"
#include "core/engines/UpdateArchive.h"
#include "core/net/ReadLimits.h"
#include "support/CliRun.h"
#include "support/Printers.h"
#include "support/ProgramDirFixture.h"
#include "localweb/RarWriter.h"
#include "support/ScriptedDialogs.h"
#include "localweb/LocalHttpServer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using Answer = LocalHttpServer::Answer;
using RarWriter::Entry;

// Gives each test its own program directory, a workspace over it, and a local server to download
// from. The workspace is built from fx and dialogs, so both are declared before it and outlive it.
// Status lines collect in statuses in the order they are emitted, and a test that runs two updates
// clears them when leftovers from the first could satisfy a later check.
class Update : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The template must be in place before the snapshot is taken: read() gives empty bytes for
        // a missing file, and expectUnchanged would then compare against nothing. The workspace
        // already exists at this point, because members are built before SetUp runs.
        fx.copyTemplate();
        before = fx.read(QStringLiteral("data/engines.vrk"));
        QObject::connect(&ws.update, &DatabaseUpdate::statusChanged, [this](const QString &s) { statuses << s; });
    }
    void serve(const QByteArray &body, int delayMs = 0)
    {
        // The body goes out as two chunks, split at the middle, so that a download can be caught
        // between them. A body of 5 bytes becomes chunks of 2 and 3.
        Answer answer = Answer::status("HTTP/1.0 200 OK", {body.left(body.size() / 2), body.mid(body.size() / 2)});
        answer.chunkDelayMs = delayMs;
        server.setAnswer(DatabaseUpdate::Path, answer);
    }
    // Returns when the update has ended, true if it was installed. Slots connected to
    // statusChanged run while this call is still on the stack, and tests use that to look at or
    // cancel a download in progress.
    bool run() { return ws.update.UpdateButtonClick(server.url(DatabaseUpdate::Path)); }
    // Nothing of the update is left behind, and the databases are as they were.
    void expectUnchanged() const
    {
        // Compares the raw bytes on disk, still scrambled, so even a rewrite that holds the same
        // engines in another form would count as a change.
        EXPECT_EQ(fx.read(QStringLiteral("data/engines.vrk")), before);
        EXPECT_FALSE(fx.exists(QStringLiteral("data/tamblin.vrk")));
        EXPECT_FALSE(fx.exists(QStringLiteral("data/un.pac")));
        EXPECT_TRUE(QDir(fx.path(QStringLiteral("data"))).entryList({QStringLiteral("update-*")}).isEmpty());
    }

    ProgramDirFixture fx;
    ScriptedDialogs dialogs;
    Workspace ws{fx.dir(), dialogs};
    LocalHttpServer server;
    QByteArray before;
    QStringList statuses;
};

TEST_F(Update, AServedArchiveIsInstalledAndScrambled)
{
    // un.pac lists the files to scramble. Here it names engines.vrk twice, a path outside the data
    // folder, and a file that the archive does not contain; none of these may spoil the update.
    serve(RarWriter::archive({{"engines.vrk", "one=http://one.example/|\r\ntwo=http://two.example/|\r\n"},
                              {"extra", {}, Entry::Kind::Folder},
                              {"extra/notes.txt", "kept as it is"},
                              {"un.pac", "engines.vrk\r\nengines.vrk\r\n../../outside.txt\r\ncatagory.vrx\r\n"}}));
    const QByteArray categories = fx.read(QStringLiteral("data/catagory.vrx"));
    // Queued before the run because the question is asked inside it, and a question that finds no
    // queued answer fails the test.
    dialogs.answer(true);
    EXPECT_TRUE(run());
    // Scrambled once; a file the archive did not bring is left alone.
    EXPECT_EQ(fx.read(QStringLiteral("data/catagory.vrx")), categories);
    // Yes loads "All Engines", the new file among them.
    EXPECT_EQ(ws.databaseChoice.current(), DatabaseChoice::Choice::AllEngines);
    EXPECT_TRUE(ws.engines.KeyList().entries().contains("one"));
    // Unscrambling yields the two lines as they were sent, without their line ends.
    EXPECT_EQ(ReadScrambledList(fx.path(QStringLiteral("data/engines.vrk"))),
              (QList<QByteArray>{"one=http://one.example/|", "two=http://two.example/|"}));
    EXPECT_EQ(fx.read(QStringLiteral("data/extra/notes.txt")), "kept as it is");
    EXPECT_FALSE(fx.exists(QStringLiteral("data/un.pac")));
    EXPECT_FALSE(fx.exists(QStringLiteral("data/tamblin.vrk")));
    // An ASSERT, since last() must not be called on an empty list.
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("Update Complete"));
    EXPECT_EQ(dialogs.shown().last().text,
              QStringLiteral("Update Complete.\n Do you wish to Load the updated database  ?"));
    EXPECT_EQ(statuses.first(), QStringLiteral("Status: Loading"));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Status: Extracting")));
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const QString &s) {
        return s.startsWith(u"Status: Received ") && s.endsWith(u" bytes");
    }));
}

namespace {

// A sub-block after the archive header whose data size, 2^64 less its own header, would
// lead the reader back to the block itself.
QByteArray withHeaderLoop(QByteArray archive)
{
    // The length is passed explicitly because the literal starts with zero bytes, where a plain C
    // string would end. The pieces add up to the declared header size: 7 + 4 + 21 + 4 + 4 = 40.
    QByteArray block("\0\0\x7A\x00\x81\x28\x00", 7); // CRC, type, flags (long, large sizes), size 40
    // With the high half below, the data size is 0xFFFFFFFFFFFFFFD8, which is 2^64 - 40. Adding
    // the 40 header bytes in 64-bit arithmetic wraps to 0, so the next block would start where
    // this one does.
    block += QByteArray("\xD8\xFF\xFF\xFF", 4); // packed size, low half
    block += QByteArray(21, '\0');
    block += QByteArray("\xFF\xFF\xFF\xFF", 4); // packed size, high half
    block += QByteArray(4, '\0');
    // The block goes in at offset 20, behind the 7-byte signature and the 13-byte archive header,
    // so the reader meets it before the first file entry.
    return archive.insert(7 + 13, block);
}

} // namespace

TEST_F(Update, BrokenAndHostileArchivesChangeNothing)
{
    // A real, writable folder outside the program directory, so that an absolute path which was
    // followed would leave a file that can be found.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path();
    // In the path cases a good engines.vrk comes before the offending entry, so an update that
    // installed entries one by one would already have replaced the database and fail
    // expectUnchanged. The size cases declare sizes far above the few bytes they carry: 1 GiB for
    // the single entry, and 3 x 30 = 90 MiB for the three together.
    const struct
    {
        const char *what;
        QByteArray body;
    } cases[] = {
        {"not an archive", "<html>No updates here</html>"},
        {"a parent folder", RarWriter::archive({{"engines.vrk", "x=|"}, {"../escape.txt", "out"}})},
        {"an absolute path",
         RarWriter::archive({{"engines.vrk", "x=|"}, {QFile::encodeName(outside) + "/abs.txt", "out"}})},
        {"a link", RarWriter::archive({{"engines.vrk", "x=|"}, {"link", "/etc/passwd", Entry::Kind::Link}})},
        {"a parent folder behind backslashes",
         RarWriter::archive({{"engines.vrk", "x=|"}, {"a\\..\\..\\escape.txt", "out"}})},
        {"a parent folder behind a dot", RarWriter::archive({{"engines.vrk", "x=|"}, {"./../escape.txt", "out"}})},
        {"a drive", RarWriter::archive({{"engines.vrk", "x=|"}, {"C:/escape.txt", "out"}})},
        {"a file where data has a folder", RarWriter::archive({{"engines.vrk", "x=|"}, {"session", "not a folder"}})},
        // A stored entry that declares a gigabyte, as a packed bomb would.
        {"an entry beyond its cap", RarWriter::archive({{"engines.vrk", "x=|", Entry::Kind::File, 1u << 30}})},
        {"entries beyond the archive's cap", RarWriter::archive({{"engines.vrk", "x=|", Entry::Kind::File, 30u << 20},
                                                                 {"data.vrk", "y=|", Entry::Kind::File, 30u << 20},
                                                                 {"more.vrk", "z=|", Entry::Kind::File, 30u << 20}})},
        {"a stored entry whose bytes fail its CRC",
         RarWriter::archive(
             {{"un.pac", "engines.vrk\r\n"}, {"engines.vrk", "x=|", Entry::Kind::File, {}, 0x12345678}})},
        {"a header whose sizes lead back to itself", withHeaderLoop(RarWriter::archive({{"engines.vrk", "x=|"}}))},
        {"a list to scramble that holds a NUL",
         RarWriter::archive({{"engines.vrk", "x=|"},
                             {"un.pac", QByteArray("data.vrk\r\n\0engines.vrk\r\n", 23)},
                             {"data.vrk", "y=|"}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the messages of the previous case, so that the count below covers this one
        // alone. Queued answers are not touched, and none are queued here: a question would fail
        // the test.
        dialogs.clear();
        serve(c.body);
        EXPECT_FALSE(run());
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Archive is corrupted"));
        // All cases share one directory and one snapshot, so a change made by one case would also
        // show in the cases after it. The trace names the case that was running.
        expectUnchanged();
        // Seen from the data folder, both ../escape.txt and a/../../escape.txt lead here, to the
        // program directory itself.
        EXPECT_FALSE(fx.exists(QStringLiteral("escape.txt")));
        EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/abs.txt")));
    }
}

TEST_F(Update, AFailedOrCancelledDownloadIsNoUpdate)
{
    server.setAnswer(DatabaseUpdate::Path, Answer::status("HTTP/1.0 404 Not Found"));
    EXPECT_FALSE(run());
    EXPECT_TRUE(statuses.contains(QStringLiteral("Status: Failed : 404 Not Found")))
        << statuses.join(u'|').toStdString();
    // Stops the test unless there is exactly one message, which the two index accesses below rely
    // on.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("No Update"));
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("No Update Available at this time... Please try again later."));
    expectUnchanged();

    // Cancel once the first half has arrived.
    serve(RarWriter::archive({{"engines.vrk", QByteArray(20000, 'x')}}), 1000);
    // "Status: " is 8 characters long, so the character at index 8 is the first of the message,
    // and a digit there marks a progress line. The abort is called from inside that signal, and
    // the second of delay between the chunks leaves time for it before the rest of the body
    // arrives.
    QObject::connect(&ws.update, &DatabaseUpdate::statusChanged, [this](const QString &s) {
        if (s.startsWith(u"Status: ") && s.mid(8, 1).front().isDigit())
            ws.update.UpdateAbortClick();
    });
    // The 404 run above left a "Status: Failed : " line and a "No Update" message, which would
    // satisfy the checks below even if the cancel did nothing.
    statuses.clear();
    dialogs.clear();
    EXPECT_FALSE(run());
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const QString &s) {
        return s.startsWith(u"Status: Failed : ");
    })) << statuses.join(u'|').toStdString();
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("No Update"));
    expectUnchanged();
    server.closeHeld();
}

TEST_F(Update, EndlessOrSilentDownloadsAreEndedAndLeaveNothing)
{
    // A full listing, hidden entries included, catches leftovers of whatever name, where
    // expectUnchanged looks for particular ones.
    const QStringList dataBefore = QDir(fx.path(QStringLiteral("data"))).entryList(QDir::AllEntries | QDir::Hidden);
    const auto dataUnchanged = [&] {
        EXPECT_EQ(QDir(fx.path(QStringLiteral("data"))).entryList(QDir::AllEntries | QDir::Hidden), dataBefore);
    };
    // While the download runs, the data folder shows no file of it, so a killed update
    // can leave none behind.
    bool checkedDuringDownload = false;
    QObject::connect(&ws.update, &DatabaseUpdate::statusChanged, [&](const QString &s) {
        if (!checkedDuringDownload && s.mid(8, 1).front().isDigit()) {
            checkedDuringDownload = true;
            dataUnchanged();
        }
    });
    // A body that goes on past what an update may hold.
    const QByteArray megabyte(1024 * 1024, 'x');
    // Sends 8 chunks more than the limit holds: with the 64 MB named in the status below, 64 + 8 =
    // 72 chunks of 1 MiB. The list entries share one buffer, so the body does not take up that
    // much memory here.
    server.setAnswer(DatabaseUpdate::Path,
                     Answer::status("HTTP/1.0 200 OK",
                                    QList<QByteArray>(UpdateArchive::MaxTotalBytes / megabyte.size() + 8, megabyte)));
    EXPECT_FALSE(run());
    EXPECT_TRUE(checkedDuringDownload);
    // The server answered 200, so the 404 in this status does not come from it: a download ended
    // on this side is reported under that number too, as is the time-out below.
    EXPECT_TRUE(statuses.contains(QStringLiteral("Status: Failed : 404 The update is larger than 64 MB")))
        << statuses.last().toStdString();
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("No Update"));
    expectUnchanged();
    dataUnchanged();

    // A server that sends the header and then nothing is left after the clock's ticks.
    server.setAnswer(DatabaseUpdate::Path, Answer::of(Answer::Kind::Hang));
    // The ticks are supplied by hand, so the test need not wait NoDataSeconds real seconds. The
    // zero timer puts them off until the code that emitted commandSent has returned to the event
    // loop; otherwise the time-out would strike in the middle of sending.
    QObject::connect(&ws.update.client(), &THttpCli::commandSent, [this] {
        QTimer::singleShot(0, [this] {
            for (int i = 0; i < ReadLimits::NoDataSeconds; ++i)
                ws.update.tick();
        });
    });
    statuses.clear();
    // With the server as its context, the timer is dropped when the fixture is destroyed, so it
    // cannot fire into a later test.
    QTimer::singleShot(20000, &server, [this] { server.closeHeld(); }); // a hang fails the test, not the suite
    EXPECT_FALSE(run());
    EXPECT_TRUE(statuses.contains(QStringLiteral("Status: Failed : 404 Request_Timeout")))
        << statuses.last().toStdString();
    expectUnchanged();
    dataUnchanged();
    server.closeHeld();
}

TEST_F(Update, AReasonPhraseIsCutLikeEveryOther)
{
    server.setAnswer(DatabaseUpdate::Path, Answer::status("HTTP/1.0 503 " + QByteArray(300, 'r')));
    EXPECT_FALSE(run());
    // contains() on a string list compares whole entries, so the phrase must be cut to exactly
    // MaxReasonPhrase characters; one more or one fewer would not match.
    EXPECT_TRUE(statuses.contains(QStringLiteral("Status: Failed : 503 ") + QString(RemoteText::MaxReasonPhrase, u'r')))
        << statuses.last().toStdString();
}

// Uses the fixture as a bare temporary folder, without the template. The failing move comes last,
// after three that can succeed, so the exception has to undo replaced files, a newly made folder
// and moved sources.
TEST(FileInstall, AFileThatCannotTakeItsPlacePutsEverythingBack)
{
    ProgramDirFixture fx;
    fx.write(QStringLiteral("data/engines.vrk"), "old engines");
    fx.write(QStringLiteral("data/data.vrk"), "old data");
    fx.write(QStringLiteral("data/blocker"), "a file where a folder is wanted");
    QDir().mkpath(fx.path(QStringLiteral("data/folder")));
    QDir().mkpath(fx.path(QStringLiteral("keep")));
    const struct
    {
        const char *what;
        QString failing;
    } cases[] = {
        {"a folder in the way", QStringLiteral("data/blocker/x.vrk")},
        {"a target that is a folder", QStringLiteral("data/folder")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each source holds its own path as its content, so a later read shows which file ended up
        // where.
        for (const char *name : {"new/engines.vrk", "new/data.vrk", "new/sub.vrk", "new/last"})
            fx.write(QString::fromLatin1(name), name);
        const QList<FileMove> moves{
            {fx.path(QStringLiteral("new/engines.vrk")), fx.path(QStringLiteral("data/engines.vrk"))},
            {fx.path(QStringLiteral("new/sub.vrk")), fx.path(QStringLiteral("data/made/sub.vrk"))},
            {fx.path(QStringLiteral("new/data.vrk")), fx.path(QStringLiteral("data/data.vrk"))},
            {fx.path(QStringLiteral("new/last")), fx.path(c.failing)}};
        EXPECT_THROW(installAllOrNothing(moves, fx.path(QStringLiteral("keep"))), UserError);
        EXPECT_EQ(fx.read(QStringLiteral("data/engines.vrk")), "old engines");
        EXPECT_EQ(fx.read(QStringLiteral("data/data.vrk")), "old data");
        // The folder made for sub.vrk has to go as well, not just the file in it.
        EXPECT_FALSE(fx.exists(QStringLiteral("data/made")));
        EXPECT_EQ(fx.read(QStringLiteral("new/engines.vrk")), "new/engines.vrk");
        EXPECT_TRUE(QDir(fx.path(QStringLiteral("keep"))).isEmpty());
    }
    // With every target free, all take their places.
    const QList<FileMove> moves{
        {fx.path(QStringLiteral("new/engines.vrk")), fx.path(QStringLiteral("data/engines.vrk"))},
        {fx.path(QStringLiteral("new/sub.vrk")), fx.path(QStringLiteral("data/made/sub.vrk"))}};
    // The sources are not written again here: this call works with those that the failed attempt
    // above put back.
    installAllOrNothing(moves, fx.path(QStringLiteral("keep")));
    EXPECT_EQ(fx.read(QStringLiteral("data/engines.vrk")), "new/engines.vrk");
    EXPECT_EQ(fx.read(QStringLiteral("data/made/sub.vrk")), "new/sub.vrk");
}

TEST(CliUpdate, ExitsZeroOnlyWhenInstalled)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    LocalHttpServer server;
    server.setAnswer(
        DatabaseUpdate::Path,
        Answer::status("HTTP/1.0 200 OK", {RarWriter::archive({{"data.vrk", "a=|\r\n"}, {"un.pac", "data.vrk\r\n"}})}));
    // Points the program at the test server through its settings file, so the first run finds the
    // archive without an address on the command line.
    fx.write(QStringLiteral("rkd.ini"),
             "[Update]\r\nHost=http://127.0.0.1:" + QByteArray::number(server.port()) + "\r\n");
    // Passes on the exit code and standard output; arguments are added after the "update" command.
    const auto run = [&](const QStringList &args) {
        const CliResult r = runCli(fx, QStringList{QStringLiteral("update")} + args);
        return std::pair{r.exitCode, r.out};
    };
    const auto installed = run({});
    EXPECT_EQ(installed.first, 0);
    EXPECT_TRUE(installed.second.contains("Status: Extracting"));
    EXPECT_EQ(ReadScrambledList(fx.path(QStringLiteral("data/data.vrk"))), QList<QByteArray>{"a=|"});
    // No answer was set for this path, so the download brings no archive and the exit code is 1.
    // An address with an ftp scheme gives 2 instead, which lets a caller tell the two failures
    // apart.
    EXPECT_EQ(run({QStringLiteral("--url"), QString::fromLatin1(server.url("/nothing"))}).first, 1);
    EXPECT_EQ(run({QStringLiteral("--url"), QStringLiteral("ftp://x")}).first, 2);
}
