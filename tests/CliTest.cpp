#include "data/ScrambledList.h"
#include "support/ProgramDirFixture.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct Result
{
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs orvane-cli with the fixture's program directory as its current directory.
Result runCli(const ProgramDirFixture &fx, const QStringList &args)
{
    QProcess process;
    process.setWorkingDirectory(fx.path(QString()));
    process.start(QStringLiteral(ORVANE_CLI), args);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

TEST(Cli, HelpListsTheVerbsAndBadUseFails)
{
    ProgramDirFixture fx;
    const Result help = runCli(fx, {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char *verb : {"scramble", "unscramble", "engines", "sessions", "session NAME"})
        EXPECT_TRUE(help.out.contains(verb)) << verb;

    const Result unknown = runCli(fx, {QStringLiteral("frobnicate")});
    EXPECT_NE(unknown.exitCode, 0);
    EXPECT_TRUE(unknown.err.contains("unknown verb"));
    EXPECT_NE(runCli(fx, {}).exitCode, 0);
    EXPECT_NE(runCli(fx, {QStringLiteral("scramble"), QStringLiteral("only-one")}).exitCode, 0);
}

TEST(Cli, ScrambleAndUnscramble)
{
    ProgramDirFixture fx;
    fx.write(QStringLiteral("plain.txt"), "one=|\r\n\r\nthree\r\n");
    const Result scrambled = runCli(fx, {QStringLiteral("scramble"), QStringLiteral("plain.txt"), QStringLiteral("out.vrk")});
    EXPECT_EQ(scrambled.exitCode, 0) << scrambled.err.toStdString();
    EXPECT_EQ(ReadScrambledList(fx.path(QStringLiteral("out.vrk"))), (QList<QByteArray>{"one=|", "", "three"}));

    const Result lines = runCli(fx, {QStringLiteral("unscramble"), QStringLiteral("out.vrk")});
    EXPECT_EQ(lines.exitCode, 0);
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
    fx.write(QStringLiteral("data/exclude.tmp"), "c\r\n");
    fx.writeScrambled(QStringLiteral("data/custom/mine.cvk"), {engineLine("z"), engineLine("c"), engineLine("y")});
    fx.write(QStringLiteral("data/custom/mine.vrx"), engineLine("plain") + "\r\n");

    const Result startup = runCli(fx, {QStringLiteral("engines")});
    EXPECT_EQ(startup.exitCode, 0) << startup.err.toStdString();
    EXPECT_EQ(startup.out, "A\nb\n");

    const Result scrambled = runCli(fx, {QStringLiteral("engines"), QStringLiteral("data/custom/mine.cvk")});
    EXPECT_EQ(scrambled.exitCode, 0) << scrambled.err.toStdString();
    EXPECT_EQ(scrambled.out, "y\nz\n");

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
    fx.write(QStringLiteral("data/session/session.vrx"), "[Session]\r\nCount=1\r\n[List]\r\n0=zeta\r\n1=my site\r\n");
    fx.write(QStringLiteral("data/session/my site.vrx"), "[my site]\r\nkey16=k16\r\nurl=http://x.example.com/?a=1\r\n");

    const Result list = runCli(fx, {QStringLiteral("sessions")});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.out, "zeta\nmy site\n");

    const Result one = runCli(fx, {QStringLiteral("session"), QStringLiteral("my site")});
    EXPECT_EQ(one.exitCode, 0) << one.err.toStdString();
    const QList<QByteArray> lines = one.out.split('\n');
    ASSERT_EQ(lines.size(), 33); // 32 lines and the end of the last
    EXPECT_EQ(lines[0], "url=http://x.example.com/?a=1");
    EXPECT_EQ(lines[4], "catagory=");
    EXPECT_EQ(lines[31], "key16=k16");

    for (const char *name : {"zeta", "../session/session", "LIST"}) {
        const Result none = runCli(fx, {QStringLiteral("session"), QString::fromLatin1(name)});
        EXPECT_NE(none.exitCode, 0) << name;
        EXPECT_TRUE(none.err.contains("no session named")) << name;
    }
}
