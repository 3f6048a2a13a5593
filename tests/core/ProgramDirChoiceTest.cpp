// Where the program works: the current directory as always, and for the installed program
// started elsewhere a folder of its own made from the installed template.

#include "core/data/UserError.h"
#include "core/workspace/ProgramDirChoice.h"
#include "support/CliRun.h"
#include "support/ProgramDirFixture.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(ProgramDirChoice, TheInstalledProgramMakesItsOwnFolderFromTheTemplateOnce)
{
    ProgramDirFixture installed; // <prefix>: bin/ and share/orvane/
    installed.write(QStringLiteral("share/orvane/rkd.ini"), "[Spider]\r\nPagesInFlight=4\r\n");
    installed.write(QStringLiteral("share/orvane/help/help.htm"), "<html></html>");
    QDir().mkpath(installed.path(QStringLiteral("share/orvane/reports")));
    QDir().mkpath(installed.path(QStringLiteral("bin")));
    const QString templ = installedTemplateOf(installed.path(QStringLiteral("bin")));
    EXPECT_EQ(templ, installed.path(QStringLiteral("share/orvane")));
    ProgramDirFixture home;
    ProgramDirFixture elsewhere;

    // From a build folder nothing changes: the current directory, whatever it holds.
    EXPECT_TRUE(installedTemplateOf(elsewhere.path(QStringLiteral("build"))).isEmpty());
    EXPECT_EQ(chooseProgramDir(elsewhere.dir().root(), {}, home.dir().root(), {}).dir.root(), elsewhere.dir().root());

    // Installed and started in a folder that is no program directory: ~/Orvane, made once.
    ProgramDirChoice first = chooseProgramDir(elsewhere.dir().root(), templ, home.dir().root(), {});
    EXPECT_TRUE(first.made);
    EXPECT_EQ(first.dir.root(), home.path(QStringLiteral("Orvane")));
    EXPECT_EQ(home.read(QStringLiteral("Orvane/rkd.ini")), "[Spider]\r\nPagesInFlight=4\r\n");
    EXPECT_TRUE(home.exists(QStringLiteral("Orvane/help/help.htm")));
    EXPECT_TRUE(QFileInfo(home.path(QStringLiteral("Orvane/reports"))).isDir());
    EXPECT_TRUE(QFileInfo(home.path(QStringLiteral("Orvane/rkd.ini"))).isWritable());
    EXPECT_EQ(QDir(home.dir().root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Orvane")});
    home.write(QStringLiteral("Orvane/data/session/session.vrx"), "mine\r\n");
    const ProgramDirChoice second = chooseProgramDir(elsewhere.dir().root(), templ, home.dir().root(), {});
    EXPECT_FALSE(second.made);
    EXPECT_EQ(home.read(QStringLiteral("Orvane/data/session/session.vrx")), "mine\r\n");

    // A program directory it is started in stays the one; ORVANE_DIR names another.
    EXPECT_EQ(chooseProgramDir(home.path(QStringLiteral("Orvane")), templ, elsewhere.dir().root(), {}).dir.root(),
              home.path(QStringLiteral("Orvane")));
    EXPECT_EQ(chooseProgramDir(elsewhere.dir().root(), templ, home.dir().root(), home.path(QStringLiteral("Sites")))
                  .dir.root(),
              home.path(QStringLiteral("Sites")));
    // A folder of the user's own that is no program directory is never filled.
    home.write(QStringLiteral("Taken/notes.txt"), "x");
    EXPECT_THROW(chooseProgramDir(elsewhere.dir().root(), templ, home.dir().root(), home.path(QStringLiteral("Taken"))),
                 UserError);
}

TEST(ProgramDirChoice, OrvaneCliTellsItsVersion)
{
    ProgramDirFixture fx;
    const CliResult cli = runCli(fx, {QStringLiteral("--version")});
    EXPECT_EQ(cli.exitCode, 0);
    EXPECT_TRUE(cli.out.startsWith("orvane-cli ")) << cli.out.toStdString();
}
