// The engine database page's tool bar: Add, Clear, Delete and Save, driven through the
// real window, with the database in memory and the saved files checked line by line.

#include "ui/mainwindow/TTamblin.h"
#include "core/workspace/Workspace.h"
#include "core/data/DataPaths.h"
#include "core/data/ScrambledList.h"
#include "core/data/TextLines.h"
#include "support/Settle.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using Kind = ScriptedDialogs::Kind;

// The three engine lines are members with initialisers, so they exist before SetUp writes them
// into the database. The same objects then serve as the expected lines, which lets a test compare
// what is in memory byte for byte.
class EngineEditorTest : public WindowFixture
{
protected:
    // Prepares the files but leaves the window closed, so a test can still add its own files, such
    // as an ignore list or a custom database, before openOnPage.
    void SetUp() override
    {
        fx.copyTemplate();
        fx.writeScrambled(QStringLiteral("data/data.vrk"), {Alpha, Beta, Charlie});
        // The count of 2 goes into the engine total that the Delete test checks, although the
        // batch list names one host. That host is the one Add refuses.
        fx.write(QStringLiteral("data/batch.vrx"),
                 "[count]\r\ncount=2\r\n[batchlist]\r\nlinks.example.org\r\n[batchsites]\r\n");
    }

    void openOnPage()
    {
        open();
        window->notebook()->setCurrentIndex(TTamblin::EngineDatabase);
    }

    // The whole database in file order, ignored engines included. submitList leaves those out, so
    // the two differ once data/exclude.tmp names an engine.
    QList<QByteArray> records() const { return ws().engines.EngineRecords().lines(); }
    QList<QByteArray> submitList() const { return ws().engines.EngineList().entries(); }
    Workspace &ws() const { return window->workspace(); }

    const QByteArray Alpha = engineLine("alpha", {"http://a.example.net/", "http://a.example.net/add", "t", "u"});
    // GET is the twentieth value after the name. The extractor list puts the name in row 0, so the
    // method is expected in row 20. The empty values in between hold that position.
    const QByteArray Beta = engineLine("beta", {"http://b.example.net/",
                                                "http://b.example.net/go",
                                                "",
                                                "url",
                                                "",
                                                "",
                                                "",
                                                "",
                                                "",
                                                "",
                                                "",
                                                "",
                                                "",
                                                "",
                                                "",
                                                "",
                                                "",
                                                "",
                                                "",
                                                "GET"});
    const QByteArray Charlie = engineLine("charlie", {"http://c.example.net/", "http://c.example.net/add"});
};

QStringList names(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// Builds a whole expected entry, so that comparing it with dialogs.shown() checks kind, title and
// text at once, and also that no further dialog came up.
ScriptedDialogs::Shown warning(const char *title, const char *text)
{
    return {Kind::Warn, QString::fromUtf8(title), QString::fromUtf8(text)};
}

} // namespace

// The expected order ignores case: "Bravo" belongs between "beta" and "charlie", where plain byte
// order would put the capital first. The list, the submit list and the records must agree on that
// place.
TEST_F(EngineEditorTest, AddPutsANewEngineAtItsSortedPlaceInMemoryOnly)
{
    openOnPage();
    const QByteArray fileBefore = fx.read(QStringLiteral("data/data.vrk"));
    press("BaseClear");
    type("Site_Name", QStringLiteral("Bravo"));
    type("cgi_url", QStringLiteral("http://bravo.example.net/add.cgi"));
    type("Url_Name", QStringLiteral("link"));
    // Clear has switched the method to Post, so Get has to be chosen again for the record to end
    // in GET.
    find<QRadioButton>("Get")->click();
    press("BaseAdd");

    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(rows("KeyList"), (names({"alpha", "beta", "Bravo", "charlie"})));
    EXPECT_EQ(selected("KeyList"), QList<int>{2});
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas between the braces.
    EXPECT_EQ(submitList(), (QList<QByteArray>{"alpha", "beta", "Bravo", "charlie"}));
    // Fields not set here stay empty, which also checks that nothing of the engine shown before
    // Clear gets into the new record.
    TEngineRecord added;
    added.Site_Name = "Bravo";
    added[EngineField::cgi_url] = "http://bravo.example.net/add.cgi";
    added[EngineField::Url_Name] = "link";
    added[EngineField::Method] = "GET";
    EXPECT_EQ(records(), (QList<QByteArray>{Alpha, Beta, BuildEngineRecordLine(added), Charlie}));
    EXPECT_EQ(fx.read(QStringLiteral("data/data.vrk")), fileBefore);

    // A new engine that takes the row of the one shown before is highlighted too, and
    // Delete removes the engine the user sees highlighted.
    clickRow("KeyList", 1);
    // Row 1 is "beta" before Add and "ant" after it, so the row number alone can't show that the
    // highlight moved to the new engine. The Delete below does: it must take "ant" and leave
    // "beta".
    type("Site_Name", QStringLiteral("ant"));
    press("BaseAdd");
    EXPECT_EQ(rows("KeyList"), (names({"alpha", "ant", "beta", "Bravo", "charlie"})));
    EXPECT_EQ(selected("KeyList"), QList<int>{1});
    press("BaseDelete");
    EXPECT_EQ(rows("KeyList"), (names({"alpha", "beta", "Bravo", "charlie"})));
}

TEST_F(EngineEditorTest, AddRefusesAnEmptyNameAndABatchPage)
{
    openOnPage();
    press("BaseClear");
    press("BaseAdd");
    type("Site_Name", QStringLiteral("new"));
    // The batch list holds just the host links.example.org, so the refusal rests on the host
    // within the address and not on the full address of a known page.
    type("cgi_url", QStringLiteral("http://links.example.org/cgi-bin/add.cgi"));
    press("BaseAdd");
    EXPECT_EQ(dialogs.shown(),
              (QList<ScriptedDialogs::Shown>{
                  warning("No Session Name", "You have no Site_Name to save."),
                  warning("Already Exists", "This page is already included in the batch submissions.")}));
    // Neither refusal may have added a record before its warning: the three engines from SetUp
    // remain.
    EXPECT_EQ(records().size(), 3);
}

// "ALPHA" counts as the same name as "alpha", so names are matched without regard to case. No
// leaves the records as they were. Yes replaces the line where it stands and takes over the new
// spelling.
TEST_F(EngineEditorTest, AddOverAnEngineOfTheSameNameAsksFirst)
{
    openOnPage();
    clickRow("KeyList", 0);
    type("Site_Name", QStringLiteral("ALPHA"));
    type("Url_Name", QStringLiteral("newurl"));
    // The answer is queued ahead because the question comes up while press is still running.
    dialogs.answer(false);
    press("BaseAdd");
    EXPECT_EQ(records(), (QList<QByteArray>{Alpha, Beta, Charlie}));

    dialogs.answer(true);
    press("BaseAdd");
    const ScriptedDialogs::Shown question{Kind::Question, QStringLiteral("Duplicate Name"),
                                          QStringLiteral("This Name already exists.\nDo you wish to modify it  ?")};
    // The list was not cleared between the two presses, so it holds the refused question and the
    // accepted one.
    EXPECT_EQ(dialogs.shown(), (QList<ScriptedDialogs::Shown>{question, question}));
    // Starting from the parsed old line keeps the fields that were not edited. Alpha's line ends
    // before the method, yet the replaced record is expected to hold GET.
    TEngineRecord replaced = ParseEngineRecord(Alpha);
    replaced.Site_Name = "ALPHA";
    replaced[EngineField::Url_Name] = "newurl";
    replaced[EngineField::Method] = "GET";
    EXPECT_EQ(records(), (QList<QByteArray>{BuildEngineRecordLine(replaced), Beta, Charlie}));
    EXPECT_EQ(rows("KeyList").size(), 3);
    EXPECT_EQ(selected("KeyList"), QList<int>{0});
}

// Ignoring "beta" makes list rows and database lines run apart: "charlie" is row 1 in the list but
// the third line of the records. Using the row as a line index would overwrite or delete Beta.
TEST_F(EngineEditorTest, AnIgnoredEngineKeepsItsLineWhenAnotherIsReplacedOrDeleted)
{
    fx.write(QStringLiteral("data/exclude.tmp"), "beta\r\n");
    openOnPage();
    // The rows used below only make sense if the ignore file was read, hence the assertion that
    // stops the test.
    ASSERT_EQ(rows("KeyList"), (names({"alpha", "charlie"})));
    clickRow("KeyList", 1);
    type("Title_Name", QStringLiteral("headline"));
    dialogs.answer(true);
    press("BaseAdd");
    TEngineRecord charlie = ParseEngineRecord(Charlie);
    charlie[EngineField::Title_Name] = "headline";
    charlie[EngineField::Method] = "GET";
    EXPECT_EQ(records(), (QList<QByteArray>{Alpha, Beta, BuildEngineRecordLine(charlie)}));

    // The replaced engine is still the selected one, so Delete removes "charlie" without another
    // click.
    press("BaseDelete");
    EXPECT_EQ(records(), (QList<QByteArray>{Alpha, Beta}));
    EXPECT_EQ(rows("KeyList"), names({"alpha"}));
    // "beta" is still in the records but not in the submit list, so an ignored engine is not
    // brought back by the rebuild after a deletion.
    EXPECT_EQ(submitList(), QList<QByteArray>{"alpha"});
    EXPECT_EQ(selected("KeyList"), QList<int>{0});
    EXPECT_EQ(text("Site_Name"), QStringLiteral("alpha"));
}

TEST_F(EngineEditorTest, DeleteSelectsTheNeighbourAndRecountsTheEngines)
{
    openOnPage();
    // The extractor list shows the fields of the current engine, so it must follow the selection
    // that Delete makes, just as the edit fields do.
    auto *extractor = find<QTreeWidget>("ListView1");
    clickRow("KeyList", 2);
    press("BaseDelete"); // the last: the new last is selected
    EXPECT_EQ(rows("KeyList"), (names({"alpha", "beta"})));
    EXPECT_EQ(selected("KeyList"), QList<int>{1});
    EXPECT_EQ(text("Site_Name"), QStringLiteral("beta"));
    EXPECT_TRUE(find<QRadioButton>("Get")->isChecked());
    EXPECT_EQ(extractor->topLevelItem(0)->text(1), QStringLiteral("beta"));
    EXPECT_EQ(extractor->topLevelItem(20)->text(1), QStringLiteral("GET"));
    // Two engines left plus the 2 from the batch file's count. After the last deletion the same
    // sum is 0 + 2.
    EXPECT_EQ(ws().batch.engineCount(), 2 + 2);

    clickRow("KeyList", 0);
    press("BaseDelete"); // the first: the new first is selected
    EXPECT_EQ(rows("KeyList"), names({"beta"}));
    EXPECT_EQ(selected("KeyList"), QList<int>{0});

    press("BaseDelete");
    EXPECT_TRUE(rows("KeyList").isEmpty());
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(text("Site_Name"), QStringLiteral("beta")); // the fields keep their content
    EXPECT_EQ(ws().batch.engineCount(), 0 + 2);
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // With the list empty nothing is selected, and Delete warns. No dialog was shown up to here,
    // so the warning must be the sole entry.
    press("BaseDelete");
    EXPECT_EQ(dialogs.shown(),
              QList<ScriptedDialogs::Shown>{warning("No Item", "You have not selected an item to Delete")});
}

TEST_F(EngineEditorTest, ClearEmptiesTheFieldsAndSelectsPost)
{
    openOnPage();
    // Beta is chosen because its line stores GET; the switch to Post is then a visible change.
    clickRow("KeyList", 1);
    ASSERT_TRUE(find<QRadioButton>("Get")->isChecked());
    press("BaseClear");
    EXPECT_TRUE(find<QRadioButton>("Post")->isChecked());
    for (const char *field : {"Site_Name", "Site_Url", "cgi_url", "Url_Name", "Hidden", "Key16_Name", "Country_Name"})
        EXPECT_TRUE(text(field).isEmpty()) << field;
    // Clear touches the fields but not the selection, so the highlighted engine can be one whose
    // data is no longer in the fields.
    EXPECT_EQ(selected("KeyList"), QList<int>{1});
}

// Each case loads a database, adds an engine, saves over the loaded file and loads it again. The
// scrambled files must come back scrambled and the plain one as plain lines.
TEST_F(EngineEditorTest, SaveInPlaceWritesTheFileInTheFormItIsReadIn)
{
    const QList<QByteArray> custom{engineLine("omega", {"http://o.example.net/"}), engineLine("psi")};
    fx.writeScrambled(QStringLiteral("data/custom/mine.cvk"), custom);
    fx.write(QStringLiteral("data/custom/plain.vrx"), joinLines(custom));
    openOnPage();

    struct Case
    {
        QString file;
        bool scrambled;
    };
    for (const Case &c :
         {Case{QStringLiteral("data/custom/mine.cvk"), true}, Case{QStringLiteral("data/custom/plain.vrx"), false},
          Case{DataPaths::ClassifiedsDatabase.toString(), true}}) {
        const QString path = fx.path(c.file);
        // Loads the file of the current case through the same calls as the user's choice. A custom
        // database needs its path queued for the file dialog first; the classifieds database has a
        // choice of its own.
        const auto load = [&] {
            if (c.file == DataPaths::ClassifiedsDatabase) {
                ws().databaseChoice.chooseClassifieds();
            } else {
                dialogs.chooseFile(path);
                ws().databaseChoice.chooseCustomDatabase();
            }
        };
        load();
        ASSERT_EQ(find<QLabel>("Loaded")->text(), path);
        press("BaseClear");
        type("Site_Name", QStringLiteral("added"));
        press("BaseAdd");
        // No to the question about a custom database makes Save write to the file that is loaded.
        dialogs.answer(false);
        press("BitBtn4");
        const QList<QByteArray> expected = records();
        // Each custom file starts with two engines, so the added one makes three.
        ASSERT_EQ(expected.size(), c.file.endsWith(u"data.vrk") ? 4 : 3);
        // The scrambled file is compared by its decoded lines, the plain one by its exact bytes,
        // line ends included.
        if (c.scrambled)
            EXPECT_EQ(ReadScrambledList(path), expected) << c.file.toStdString();
        else
            EXPECT_EQ(fx.read(c.file), joinLines(expected)) << c.file.toStdString();
        // Loaded again, it gives the same engines.
        ws().databaseChoice.chooseSearchEngines();
        // Another database was chosen in between, so the records compared next come from the file
        // and not from what was still in memory.
        load();
        EXPECT_EQ(records(), expected);
    }
    EXPECT_EQ(dialogs.errors(), QStringList());
}

TEST_F(EngineEditorTest, SaveOverAFileReadOnlyInPartAsksFirst)
{
    // The zero byte after Beta is where reading stops, so Charlie is in the file but not in
    // memory. The explicit length of 1 is needed, as "\0" alone would give an empty array.
    const QByteArray before = Alpha + "\r\n" + Beta + QByteArray("\0", 1) + "\r\n" + Charlie + "\r\n";
    fx.write(QStringLiteral("data/custom/cut.vrx"), before);
    openOnPage();
    const QString path = fx.path(QStringLiteral("data/custom/cut.vrx"));
    dialogs.chooseFile(path);
    ws().databaseChoice.chooseCustomDatabase();
    ASSERT_EQ(records(), (QList<QByteArray>{Alpha, Beta}));

    // Drops what loading may have shown, so that the count and the index below refer to the
    // questions from Save.
    dialogs.clear();
    dialogs.answer(false); // not as a custom database
    dialogs.answer(false); // and not over the file either
    press("BitBtn4");
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[1].title, QStringLiteral("File read in part"));
    EXPECT_EQ(fx.read(QStringLiteral("data/custom/cut.vrx")), before);

    dialogs.answer(false);
    dialogs.answer(true);
    press("BitBtn4");
    // Yes writes what is in memory, so Charlie and the zero byte are gone from the file. The next
    // save therefore has no reason to ask about a partial read.
    EXPECT_EQ(fx.read(QStringLiteral("data/custom/cut.vrx")), joinLines({Alpha, Beta}));
    dialogs.clear();
    dialogs.answer(false); // whole now: only the custom database question
    press("BitBtn4");
    EXPECT_EQ(dialogs.shown().size(), 1);
}

TEST_F(EngineEditorTest, SaveAsWritesAScrambledCustomDatabase)
{
    openOnPage();
    const QString loaded = find<QLabel>("Loaded")->text();
    dialogs.answer(true);
    // The name is chosen with .vrx, but the file must be written as List.cvk: the extension is
    // replaced to suit the scrambled form.
    dialogs.chooseFile(fx.path(QStringLiteral("data/custom/List.vrx")));
    press("BitBtn4");
    EXPECT_EQ(dialogs.shown().at(0),
              (ScriptedDialogs::Shown{Kind::Question, QStringLiteral("Save As"),
                                      QStringLiteral("Do you want to save this file as a custom database?")}));
    const FileDialogRequest &request = dialogs.lastFileRequest();
    EXPECT_EQ(request.folder, fx.path(QStringLiteral("data/custom")));
    EXPECT_EQ(request.fileName, QStringLiteral("Custom"));
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("cvk"));
    EXPECT_EQ(request.patterns, (names({"*.VRX", "*.CVK"})));
    EXPECT_FALSE(fx.exists(QStringLiteral("data/custom/List.vrx")));
    EXPECT_EQ(ReadScrambledList(fx.path(QStringLiteral("data/custom/List.cvk"))), records());
    // Saving a copy does not switch databases: the label still shows the file loaded before.
    EXPECT_EQ(find<QLabel>("Loaded")->text(), loaded);

    // Cancelled, nothing is written.
    dialogs.answer(true);
    dialogs.chooseFile(QString());
    press("BitBtn4");
    // The two names are the whole content of the folder, so a cancelled dialog left no file
    // behind. Ignoring case puts "custom.vrx" before "List.cvk"; byte order would turn them round.
    EXPECT_EQ(QDir(fx.path(QStringLiteral("data/custom"))).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase),
              (names({"custom.vrx", "List.cvk"})));
}

TEST_F(EngineEditorTest, SaveIsRefusedForAllEnginesAndAFailedWriteKeepsTheDatabase)
{
    openOnPage();
    ws().databaseChoice.chooseAllEngines();
    press("BitBtn4"); // no question is put
    EXPECT_EQ(dialogs.shown(), QList<ScriptedDialogs::Shown>{warning(
                                   "Overwrite not allowed", "Sorry you can not Save while All Engines are selected")});

    fx.write(QStringLiteral("data/custom/gone/x.vrx"), Alpha + "\r\n");
    const QString path = fx.path(QStringLiteral("data/custom/gone/x.vrx"));
    dialogs.chooseFile(path);
    ws().databaseChoice.chooseCustomDatabase();
    // The folder goes after loading, so the engine is in memory while Save has nowhere to create
    // its file.
    ASSERT_TRUE(QDir(fx.path(QStringLiteral("data/custom/gone"))).removeRecursively());
    dialogs.clear();
    dialogs.answer(false);
    press("BitBtn4");
    EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("Cannot create file %1").arg(path)});
    // A failed write must leave the engine in memory, so the user can still save it elsewhere.
    EXPECT_EQ(records(), QList<QByteArray>{Alpha});
}

// However the highlight of the engine list moves (keys, a drag of the mouse, Delete), the
// fields, the "Catagory List" and the Auto Extractor's table show the engine highlighted.
TEST_F(EngineEditorTest, TheEditorFollowsTheHighlightHoweverItMoves)
{
    fx.write(QStringLiteral("data/catagory.vrx"), "[CatType]\r\nA=\r\nB=\r\n[A]\r\na1=\r\n[B]\r\nb1=\r\n");
    const auto typed = [](const QByteArray &name, const QByteArray &type) {
        return engineLine(name, {"http://" + name + ".example/", "", "", "", "", "", "", type});
    };
    fx.writeScrambled(QStringLiteral("data/data.vrk"), {typed("one", "A"), typed("three", "B"), typed("two", "A")});
    openOnPage();
    auto *list = find<QListView>("KeyList");
    auto *extractor = find<QTreeWidget>("ListView1");
    const auto expectShown = [&](const char *name, const char *category) {
        SCOPED_TRACE(name);
        ASSERT_EQ(list->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(list->selectionModel()->selectedRows().constFirst().data().toString(), QString::fromLatin1(name));
        EXPECT_EQ(text("Site_Name"), QString::fromLatin1(name));
        EXPECT_EQ(extractor->topLevelItem(0)->text(1), QString::fromLatin1(name));
        EXPECT_EQ(find<QPlainTextEdit>("Cat_List")->toPlainText(), QString::fromLatin1(category));
    };
    clickRow("KeyList", 0);
    expectShown("one", "a1");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    expectShown("three", "b1");
    QTest::keyClick(list, Qt::Key_End);
    expectShown("two", "a1");

    // Pressed on one entry, released on another.
    const auto centre = [&](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centre(0));
    QTest::mouseMove(list->viewport(), centre(1));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centre(1));
    settle(0);
    expectShown("three", "b1");

    clickRow("KeyList", 0);
    press("BaseDelete");
    expectShown("three", "b1");
}
