#include "ui/mainwindow/TTamblin.h"
#include "core/workspace/Workspace.h"
#include "core/data/DataPaths.h"
#include "core/workspace/WriterLock.h"
#include "core/net/TrustedCertificates.h"
#include "localweb/DemoCertificate.h"
#include "support/CliRun.h"
#include "support/ProgramDirFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/Settle.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QTabWidget>
#include <QTextBrowser>

#include <gtest/gtest.h>

TEST(Startup, InstalledProgramDirectoryComesUpOnAboutWithoutAMessage)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    ScriptedDialogs dialogs;
    TTamblin window(fx.dir(), dialogs);
    window.show();

    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tamblin English"));
    QTabWidget *notebook = window.findChild<QTabWidget *>(QStringLiteral("TabbedNotebook1"));
    // ASSERT rather than EXPECT, since the lines below dereference the pointer.
    ASSERT_TRUE(notebook);
    QStringList captions;
    for (int i = 0; i < notebook->count(); ++i)
        captions << notebook->tabText(i);
    // The order counts as well as the wording: pages are addressed by index, so the index 0
    // checked next means "About".
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("About"), QStringLiteral("Step1 Site Info"), QStringLiteral("Step2 Session"),
                           QStringLiteral("Step3 Submit"), QStringLiteral("Submit Results"),
                           QStringLiteral("Engine Database"), QStringLiteral("Help")}));
    EXPECT_EQ(notebook->currentIndex(), 0);
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_FALSE(window.findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().isNull());
    EXPECT_TRUE(window.findChild<QLabel *>(QStringLiteral("Website"))->text().isEmpty());
    EXPECT_FALSE(window.findChild<QLabel *>(QStringLiteral("Clock"))->text().isEmpty());
    EXPECT_TRUE(
        window.findChild<QTextBrowser *>(QStringLiteral("Help1"))->toPlainText().contains(QStringLiteral("Orvane")));

    // The hidden field-name table of the form analyser.
    auto *names = window.findChild<QListWidget *>(QStringLiteral("NameList"));
    // The two lists are parallel: row n of one belongs with row n of the other, as row 7 pairs
    // CONTACT_EMAIL with email. Adding or removing a row in one alone would shift the pairs after
    // it.
    auto *values = window.findChild<QListWidget *>(QStringLiteral("ValueList"));
    ASSERT_TRUE(names && values);
    EXPECT_FALSE(names->isVisible());
    EXPECT_EQ(names->count(), 32);
    EXPECT_EQ(values->count(), 32);
    EXPECT_EQ(names->item(7)->text(), QStringLiteral("CONTACT_EMAIL"));
    EXPECT_EQ(values->item(7)->text(), QStringLiteral("email"));

    // The engine database page: every engine of the classifieds database, the first shown.
    Workspace &ws = window.workspace();
    auto *keyList = window.findChild<QListView *>(QStringLiteral("KeyList"));
    ASSERT_TRUE(keyList);
    // Compared with the loaded records instead of a fixed number, so the template database may
    // grow. The check for more than zero keeps two empty lists from passing as equal.
    EXPECT_EQ(keyList->model()->rowCount(), ws.engines.EngineRecords().size());
    EXPECT_GT(keyList->model()->rowCount(), 0);
    EXPECT_EQ(keyList->currentIndex().row(), 0);
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("Site_Name"))->text(),
              keyList->model()->index(0, 0).data().toString());
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Loaded"))->text(),
              fx.dir().path(DataPaths::ClassifiedsDatabase));
}

// Every file that start-up may miss: the ones that give a message do so in start-up
// order, and the window comes up all the same.
TEST(Startup, MissingFilesAreReportedInOrderAndStartUpGoesOn)
{
    // No copyTemplate() here, so the window starts on an empty directory.
    ProgramDirFixture fx;
    ScriptedDialogs dialogs;
    TTamblin window(fx.dir(), dialogs);
    const ProgramDir dir = fx.dir();
    // The window is not shown in this test: all five messages come out of the constructor.
    EXPECT_EQ(dialogs.errors(),
              (QStringList{QStringLiteral("Can't locate file: ") + dir.path(DataPaths::HelpStartPage),
                           QStringLiteral("Cannot open file ") + dir.path(DataPaths::ClassifiedsDatabase),
                           QStringLiteral("Cannot open file ") + dir.path(DataPaths::AboutPicture),
                           QStringLiteral("Cannot open file ") + dir.path(DataPaths::Icon),
                           QStringLiteral("Cannot open file ") + dir.path(DataPaths::ExcludeFile)}));
    // errors() holds one kind of dialog and shown() every kind, so five in both means that no
    // warning or question came in between.
    EXPECT_EQ(dialogs.shown().size(), 5);
    Workspace &ws = window.workspace();
    // A missing file leaves its collection empty. Sessions, category types, batches and reports do
    // so without a message, which is why they are absent from the list above.
    EXPECT_TRUE(ws.engines.KeyList().isEmpty());
    EXPECT_TRUE(ws.engines.EngineList().isEmpty());
    EXPECT_TRUE(ws.SesList.isEmpty());
    EXPECT_TRUE(ws.editor.catTypes().isEmpty());
    EXPECT_TRUE(ws.batch.batchList().isEmpty());
    EXPECT_TRUE(ws.reports.names().isEmpty());
    EXPECT_TRUE(window.findChild<QLabel *>(QStringLiteral("Loaded"))->text().isEmpty());
    // Reading changed nothing on disk.
    EXPECT_TRUE(QDir(fx.path(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(Startup, OneEngineIsListedSelectedAndShown)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    // Written after copyTemplate(), so that this one-engine database is what the window finds.
    fx.writeScrambled(QStringLiteral("data/data.vrk"), {engineLine("solo", {"http://solo.example.net/"})});
    fx.write(QStringLiteral("data/exclude.tmp"), "ghost\r\n");
    // Count says 1 while [List] holds two entries. Both are expected in SesList below, so the
    // entries decide and not the count.
    fx.write(QStringLiteral("data/session/session.vrx"), "[Session]\r\nCount=1\r\n[List]\r\n0=First\r\n1=Second\r\n");
    fx.write(QStringLiteral("reports/b.htm"), "");
    fx.write(QStringLiteral("reports/A.htm"), "");
    ScriptedDialogs dialogs;
    TTamblin window(fx.dir(), dialogs);
    EXPECT_TRUE(dialogs.shown().isEmpty());

    auto *keyList = window.findChild<QListView *>(QStringLiteral("KeyList"));
    ASSERT_EQ(keyList->model()->rowCount(), 1);
    EXPECT_EQ(keyList->currentIndex().row(), 0);
    // In Qt the current index and the selection are separate states; a row can be current without
    // being selected, so both are checked.
    EXPECT_TRUE(keyList->selectionModel()->isSelected(keyList->model()->index(0, 0)));
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("Site_Url"))->text(),
              QStringLiteral("http://solo.example.net/"));

    Workspace &ws = window.workspace();
    EXPECT_EQ(ws.engines.ExcludeList().entries(), QList<QByteArray>{"ghost"});
    EXPECT_EQ(ws.SesList.entries(), (QList<QByteArray>{"First", "Second"}));
    EXPECT_EQ(ws.SesList2.entries(), ws.SesList.entries());
    EXPECT_EQ(ws.reports.names(), (QStringList{QStringLiteral("A.htm"), QStringLiteral("b.htm")}));
}

TEST(Startup, ProxySettingsAreRead)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    // The host carries a port of its own to show that the value is kept whole: host stays
    // "proxy1:3128" and port is "8080" from its own key. KeyProxy=2 switches the proxy on,
    // KeyProxy=no below leaves it off.
    fx.write(QStringLiteral("rkd.ini"), "[Proxy]\r\nProxyHost=proxy1:3128\r\nProxyPort=8080\r\n"
                                        "ProxyUserName=u\r\nProxyPassword=p\r\nKeyProxy=2\r\n");
    ScriptedDialogs dialogs;
    TTamblin window(fx.dir(), dialogs);
    const TProxySettings &proxy = window.workspace().proxy;
    EXPECT_TRUE(proxy.behindProxy);
    EXPECT_EQ(proxy.host, "proxy1:3128");
    EXPECT_EQ(proxy.port, "8080");
    EXPECT_EQ(proxy.userName, "u");
    EXPECT_EQ(proxy.password, "p");

    fx.write(QStringLiteral("rkd.ini"), "[Proxy]\r\nKeyProxy=no\r\n");
    // Settings are read while a window is built, so the rewritten file needs a second window.
    TTamblin second(fx.dir(), dialogs);
    EXPECT_FALSE(second.workspace().proxy.behindProxy);
}

// The certificates the settings trust are read once, at the start; a file that cannot be
// used is warned of, and none is trusted then.
TEST(Startup, TheTrustedCertificatesFileIsReadOrItsProblemShown)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    fx.write(QStringLiteral("own.pem"), DemoCertificate::make().certificate);
    fx.write(QStringLiteral("rkd.ini"), "[Net]\r\nTrustedCertificates=own.pem\r\n");
    ScriptedDialogs dialogs;
    {
        TTamblin window(fx.dir(), dialogs);
        EXPECT_TRUE(dialogs.shown().isEmpty());
        ASSERT_TRUE(TrustedCertificates::inForce());
        EXPECT_EQ(TrustedCertificates::inForce()->count(), 1);
    }
    fx.write(QStringLiteral("rkd.ini"), "[Net]\r\nTrustedCertificates=gone.pem\r\n");
    TTamblin second(fx.dir(), dialogs);
    const ScriptedDialogs::Shown warning{ScriptedDialogs::Kind::Warn, QStringLiteral("Trusted certificates"),
                                         QStringLiteral("The certificates that the settings trust ([Net] "
                                                        "TrustedCertificates) are not used: Cannot open file ")
                                             + fx.path(QStringLiteral("gone.pem"))};
    EXPECT_EQ(dialogs.shown(), QList<ScriptedDialogs::Shown>{warning});
    EXPECT_FALSE(TrustedCertificates::inForce());
}

// The program holds its program directory while it runs: orvane-cli is not let in to
// write there meanwhile, and is once the program has ended.
TEST(Startup, TheProgramIsTheOnlyWriterOfItsProgramDirectory)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    QProcess program;
    program.setWorkingDirectory(fx.path(QString()));
    program.start(QStringLiteral(ORVANE_PROGRAM), QStringList{});
    ASSERT_TRUE(program.waitForStarted());
    // waitForStarted() tells only that the process exists. The lock file appears some time later,
    // and running the tool before that would let it in.
    ASSERT_TRUE(waitUntil([&] { return fx.exists(WriterLock::FileName.toString()); }));

    CliResult r = runCli(fx, {QStringLiteral("update")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Another Orvane is working in this program directory (process "
                               + QByteArray::number(program.processId()) + ")"))
        << r.err.toStdString();
    program.terminate();
    // The lock is held until the process ends, so the tool must not run before this wait is over.
    ASSERT_TRUE(program.waitForFinished());
    r = runCli(fx, {QStringLiteral("profile"), QStringLiteral("import"), QStringLiteral("mine"),
                    QStringLiteral("missing.txt")});
    // The exit code is left out on purpose: this test writes no missing.txt, so the import can
    // fail for that reason. What counts is that the lock is not the reason.
    EXPECT_FALSE(r.err.contains("Another Orvane")) << r.err.toStdString();
}
