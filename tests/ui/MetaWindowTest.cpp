// The META tag creator's window, driven as a user drives it, offscreen: a block built,
// stored and injected into a file. The creator's parts without the window are tested with
// the core, in tests/core/MetaTest.cpp.

#include "core/workspace/Workspace.h"
#include "core/meta/MetaCreator.h"
#include "ui/meta/TMeta_Creator.h"
#include "support/Printers.h"
#include "support/WindowFixture.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

// Drives the META tag creator with simulated clicks and keys and checks the outcome in its
// widgets, in the workspace's tag store and in the files under the fixture's directory. Data files
// are written before open(), so that the window starts with them, and a file dialog's answer is
// queued before the click that asks for it. The first test is one long chain: the set typed in is
// stored, built into a block and put into a loaded page, so its steps cannot be reordered. The
// second takes its keywords from a session file instead.
class MetaWindow : public WindowFixture
{
protected:
    // The main window has controls named SesList and Session_Name too, so the search is kept
    // inside Meta_Creator.
    template<typename T> T *control(const char *name) const { return findIn<T>("Meta_Creator", name); }
    void click(const char *name) { QTest::mouseClick(control<QAbstractButton>(name), Qt::LeftButton); }
    // This name hides the base's typeInto, so the call must be qualified: unqualified, it would
    // find only this overload, which takes a name and not a widget.
    void typeInto(const char *name, const QString &text) { WindowFixture::typeInto(control<QLineEdit>(name), text); }
};

TEST_F(MetaWindow, ABlockIsBuiltStoredAndInjectedIntoAFile)
{
    fx.copyTemplate();
    // One stored name and no old.tag yet: the list shows one row, and "old" stays row 0 when
    // "home" is added after it.
    fx.write(QStringLiteral("data/meta/meta.vrx"), "[List]\r\n0=old\r\n");
    fx.write(QStringLiteral("data/html/page.htm"),
             "<html>\r\n<head><title>Old</title></head>\r\n<body>Hi</body>\r\n</html>\r\n");
    open();
    press("Meta");
    auto *meta = find<TMeta_Creator>("Meta_Creator");
    ASSERT_TRUE(meta->isVisible());
    EXPECT_EQ(control<QListView>("SesList")->model()->rowCount(), 1);
    EXPECT_EQ(control<QLineEdit>("urllist")->text(), QStringLiteral("http://"));
    EXPECT_FALSE(control<QLineEdit>("urllist")->isEnabled());
    EXPECT_FALSE(control<QAbstractButton>("OnlineDoc")->isEnabled());

    typeInto("Session_Name", QStringLiteral("home"));
    typeInto("title", QStringLiteral("My home"));
    control<QComboBox>("Robots")->setCurrentIndex(1);
    click("SiteAdd");
    EXPECT_EQ(ws().meta.store().ReadTagSet("home")[MetaField::Robots], "All");
    EXPECT_EQ(ws().meta.SesList().entries(), (QList<QByteArray>{"old", "home"}));

    // This click brings the Robots line into the block built below; the title is there without a
    // click on a box.
    click("RobotsCk");
    click("SelectDoc");
    EXPECT_TRUE(control<QAbstractButton>("LoadDoc")->isEnabled());
    click("LoadDoc");
    EXPECT_TRUE(control<QAbstractButton>("FileDoc")->isEnabled());
    dialogs.chooseFile(fx.path(QStringLiteral("data/html/page.htm")));
    click("FileDoc");
    click("BuildTags");
    EXPECT_EQ(meta->notebook()->currentIndex(), 1);
    // The widget gives its line breaks as \n; the file saved from it below has \r\n.
    EXPECT_EQ(control<QPlainTextEdit>("Memo2")->toPlainText(),
              QStringLiteral("<HEAD>\n<TITLE>My home</TITLE>\n<META NAME=\"Robots\" CONTENT=\"All\">\n</HEAD>"));
    EXPECT_TRUE(control<QPlainTextEdit>("SourceBox")->toPlainText().startsWith(QStringLiteral("<HTML>\n<HEAD>\n")));

    // A file with a NUL byte is refused; the document stays.
    const QString shownDocument = control<QPlainTextEdit>("SourceBox")->toPlainText();
    // The length 14 is 6 + 1 + 7 bytes. Without it the array would end at the NUL and the file
    // would hold a harmless "<html>".
    fx.write(QStringLiteral("data/html/binary.htm"), QByteArray("<html>\0</html>", 14));
    dialogs.chooseFile(fx.path(QStringLiteral("data/html/binary.htm")));
    click("FileDoc");
    EXPECT_EQ(dialogs.errors(), QStringList{fx.path(QStringLiteral("data/html/binary.htm"))
                                            + QStringLiteral(" is not a text document: it holds a NUL byte")});
    EXPECT_EQ(control<QPlainTextEdit>("SourceBox")->toPlainText(), shownDocument);

    dialogs.chooseFile(fx.path(QStringLiteral("data/html/new.htm")));
    click("SaveAs");
    EXPECT_EQ(ws().meta.status(), QStringLiteral("Saved ") + fx.path(QStringLiteral("data/html/new.htm")));
    // What was shown and not edited is stored as it was: an empty comment line stays.
    fx.write(QStringLiteral("data/meta/old.tag"), "[old]\r\ntitle=caf\xe9\r\ncomment0=\r\ncomcount=0\r\n");
    QListView *saved = control<QListView>("SesList");
    // An item view takes its mouse events through its viewport, and visualRect() is in the
    // viewport's coordinates.
    QTest::mouseClick(saved->viewport(), Qt::LeftButton, {}, saved->visualRect(saved->model()->index(0, 0)).center());
    EXPECT_EQ(ws().meta.set()[MetaField::Title], "caf\xe9");
    EXPECT_EQ(ws().meta.set().comments, QList<QByteArray>{QByteArray()});
    dialogs.answer(true);
    click("SiteAdd");
    // The byte e9 has to come back as it was; text re-encoded as UTF-8 on the way would give c3
    // a9.
    EXPECT_TRUE(fx.read(QStringLiteral("data/meta/old.tag")).contains("title=caf\xe9\r\n"));
    EXPECT_TRUE(fx.read(QStringLiteral("data/meta/old.tag")).contains("comcount=0\r\n"));
    EXPECT_EQ(fx.read(QStringLiteral("data/html/new.htm")),
              "<HTML>\r\n<HEAD>\r\n<TITLE>My home</TITLE>\r\n<META NAME=\"Robots\" CONTENT=\"All\">\r\n</HEAD>\r\n\r\n"
              "<body>Hi</body>\r\n</html>\r\n");
    EXPECT_EQ(dialogs.lastFileRequest().defaultSuffix, QStringLiteral("htm"));
}

TEST_F(MetaWindow, ASessionImportedGivesOnlyItsKeywords)
{
    fx.copyTemplate();
    // key6 and key16 are there but empty, and must add nothing to the joined keywords.
    fx.write(QStringLiteral("data/session/bakery.vrx"),
             "[bakery]\r\nurl=http://bakery.example/\r\nkey1=bakery\r\nkey2=bread\r\nkey3=cakes\r\nkey4=pastries\r\n"
             "key5=harbour\r\nkey6=\r\nkey16=\r\n");
    open();
    press("Meta");
    dialogs.chooseFile(fx.path(QStringLiteral("data/session/bakery.vrx")));
    click("SiteOpen");
    EXPECT_EQ(control<QLineEdit>("Key1")->text(), QStringLiteral("bakery, bread, cakes, pastries, harbour"));
    click("KeywordsCk");
    click("BuildTags");
    // The closing quote right after "harbour" pins the end of the list: an empty key joined in
    // would leave a comma before it.
    EXPECT_TRUE(control<QPlainTextEdit>("Memo2")->toPlainText().contains(
        QStringLiteral("CONTENT=\"bakery, bread, cakes, pastries, harbour\">")))
        << control<QPlainTextEdit>("Memo2")->toPlainText().toStdString();
}
