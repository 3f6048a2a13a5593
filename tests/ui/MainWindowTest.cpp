#include "ui/mainwindow/QtDialogs.h"
#include "ui/mainwindow/TTamblin.h"
#include "core/workspace/Workspace.h"
#include "ui/crawler/TFFA_Crawler.h"
#include "core/data/DataPaths.h"
#include "support/Settle.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Opens the window on databases whose contents are fully known, so that tests can name rows by
// number: with the classifieds loaded, row 0 is alpha and row 1 is beta.
class MainWindowTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        // The databases are written after the template is copied, so that they are what ends up at
        // these paths, and before open(), because start-up already loads the first engine.
        fx.copyTemplate();
        // Values are positional and empty strings hold the places between them. The fourth value
        // of beta, "url", arrives in Url_Name, and its last one, "country", in Country_Name. The
        // two records differ in category type, method and filled fields, so that a value left over
        // from the other engine shows up.
        fx.writeScrambled(QStringLiteral("data/data.vrk"), {engineLine("alpha", {"http://a.example.net/",
                                                                                 "http://a.example.net/add",
                                                                                 "t",
                                                                                 "u",
                                                                                 "e",
                                                                                 "",
                                                                                 "section",
                                                                                 "Cat1",
                                                                                 "",
                                                                                 "&h=1",
                                                                                 "",
                                                                                 "",
                                                                                 "",
                                                                                 "",
                                                                                 "",
                                                                                 "",
                                                                                 "",
                                                                                 "",
                                                                                 "",
                                                                                 "POST",
                                                                                 "kw1"}),
                                                            engineLine("beta", {"http://b.example.net/",
                                                                                "http://b.example.net/go?",
                                                                                "",
                                                                                "url",
                                                                                "",
                                                                                "",
                                                                                "cat",
                                                                                "Cat3",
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
                                                                                "GET",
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
                                                                                "",
                                                                                "country"})});
        // Names are enough here, since these two engines are just listed. They stand in reverse
        // alphabetical order on purpose of the sorting check in DatabaseChoiceButtons.
        fx.writeScrambled(QStringLiteral("data/engines.vrk"), {engineLine("gamma"), engineLine("delta")});
        open();
        keyList = window->findChild<QListView *>(QStringLiteral("KeyList"));
        // A fatal failure in SetUp() keeps the test body from running, so tests can use keyList
        // without checking it.
        ASSERT_TRUE(keyList);
    }

    QStringList listed() const { return rows("KeyList"); }
    void clickEngine(int row) { clickRow("KeyList", row); }

    // Owned by the window as one of its child widgets; kept for the steps that send keys to the
    // list.
    QListView *keyList = nullptr;
};

} // namespace

TEST_F(MainWindowTest, ClickingAnEngineShowsItsRecordCategoriesAndExtractorRows)
{
    // Nothing has been clicked yet: opening the window puts the first engine into the editor by
    // itself.
    EXPECT_EQ(text("Site_Name"), QStringLiteral("alpha"));
    EXPECT_TRUE(find<QRadioButton>("Post")->isChecked());
    auto *extractor = find<QTreeWidget>("ListView1");
    // topLevelItem() returns null beyond the last row, and rows up to 22 are dereferenced below,
    // so a wrong count has to stop the test.
    ASSERT_EQ(extractor->topLevelItemCount(), 38);
    EXPECT_TRUE(extractor->topLevelItem(0)->text(1).isEmpty()); // start-up does not fill it

    clickEngine(1);
    EXPECT_EQ(text("Site_Name"), QStringLiteral("beta"));
    EXPECT_EQ(text("cgi_url"), QStringLiteral("http://b.example.net/go?"));
    EXPECT_EQ(text("Url_Name"), QStringLiteral("url"));
    EXPECT_EQ(text("Country_Name"), QStringLiteral("country"));
    // alpha has "&h=1" in this field and beta has nothing, so an empty record value must clear the
    // widget and not leave the earlier text standing.
    EXPECT_TRUE(text("Hidden").isEmpty());
    EXPECT_TRUE(find<QRadioButton>("Get")->isChecked());
    EXPECT_EQ(find<QComboBox>("Cat_Type")->currentText(), QStringLiteral("Cat3"));
    // The first two lines tell the lists apart: Cat3 begins with Automotive and Business, Cat1
    // with Business and Computers.
    EXPECT_TRUE(find<QPlainTextEdit>("Cat_List")->toPlainText().startsWith(QStringLiteral("Automotive\nBusiness\n")));

    // Column 0 holds the field's name and column 1 its value. Rows follow the table's own order
    // and not that of the database line: "url" is the fourth value of beta but sits in row 15, and
    // "country", the last one, sits in row 9.
    EXPECT_EQ(extractor->topLevelItem(0)->text(0), QStringLiteral("Site_Name"));
    EXPECT_EQ(extractor->topLevelItem(0)->text(1), QStringLiteral("beta"));
    EXPECT_EQ(extractor->topLevelItem(2)->text(1), QStringLiteral("http://b.example.net/go?"));
    EXPECT_EQ(extractor->topLevelItem(9)->text(1), QStringLiteral("country"));
    EXPECT_EQ(extractor->topLevelItem(15)->text(1), QStringLiteral("url"));
    EXPECT_EQ(extractor->topLevelItem(18)->text(1), QStringLiteral("cat"));
    EXPECT_EQ(extractor->topLevelItem(20)->text(1), QStringLiteral("GET"));

    // A click on the engine already shown shows it again, over what was typed.
    find<QLineEdit>("Url_Name")->clear();
    // Key events make the line edit emit textEdited as a user's typing does; setText() would not.
    QTest::keyClicks(find<QLineEdit>("Url_Name"), QStringLiteral("typed"));
    // Row 1 is selected already, so no selection change comes from this click. The record has to
    // be reloaded by the click itself, which replaces "typed" with the stored "url".
    clickEngine(1);
    EXPECT_EQ(text("Url_Name"), QStringLiteral("url"));

    // The keyboard moves the selection the same way.
    keyList->setFocus();
    // Moves from row 1 to row 0 without a mouse click, so here the editor has to follow the list's
    // selection.
    QTest::keyClick(keyList, Qt::Key_Up);
    EXPECT_EQ(text("Site_Name"), QStringLiteral("alpha"));
    clickEngine(0);
    // beta left Hidden and Key1_Name empty, so the values seen now can come from alpha alone.
    EXPECT_EQ(text("Hidden"), QStringLiteral("&h=1"));
    EXPECT_EQ(text("Key1_Name"), QStringLiteral("kw1"));
    EXPECT_EQ(extractor->topLevelItem(20)->text(1), QStringLiteral("POST"));
    EXPECT_EQ(extractor->topLevelItem(22)->text(1), QStringLiteral("kw1"));
    EXPECT_TRUE(find<QPlainTextEdit>("Cat_List")->toPlainText().startsWith(QStringLiteral("Business\nComputers\n")));
}

TEST_F(MainWindowTest, ChoosingACategoryTypeRefillsTheCategoryList)
{
    auto *catType = find<QComboBox>("Cat_Type");
    ASSERT_EQ(catType->count(), 3);
    EXPECT_EQ(catType->itemText(0), QStringLiteral("Cat1"));
    // Changing the index from code does not emit activated(), which Qt keeps for a choice made by
    // the user. The test therefore emits it by hand after moving the box to Cat2.
    catType->setCurrentIndex(1);
    Q_EMIT catType->activated(1);
    EXPECT_EQ(catType->currentText(), QStringLiteral("Cat2"));
    // The start-up engine alpha has Cat1, so Cat2 in the record proves that the choice was written
    // back as well as shown.
    EXPECT_EQ(window->workspace().editor.record()[EngineField::Cat_Type], "Cat2");
    EXPECT_TRUE(find<QPlainTextEdit>("Cat_List")->toPlainText().contains(QStringLiteral("Web Stuff")));
}

TEST_F(MainWindowTest, ACategoryTypeCompletedByTheBoxIsStoredAndRefillsTheCategoryList)
{
    // The box has to be on the visible tab, and the window active, before its line edit can take
    // the keyboard focus.
    window->notebook()->setCurrentIndex(TTamblin::EngineDatabase);
    clickEngine(1); // beta, type Cat3, whose categories begin with Automotive
    activate();
    // lineEdit() gives null for a box that is not editable, so this depends on Cat_Type accepting
    // typed text.
    QLineEdit *catType = find<QComboBox>("Cat_Type")->lineEdit();
    catType->setFocus();
    typeInto(catType, QStringLiteral("Ca"));
    // Two characters are typed and the box supplies "t1", the first match among Cat1, Cat2 and
    // Cat3. Storing just the typed part would leave "Ca" in the record, a type without categories.
    ASSERT_EQ(catType->text(), QStringLiteral("Cat1")); // completed by the box
    EXPECT_EQ(window->workspace().editor.record()[EngineField::Cat_Type], "Cat1");
    EXPECT_TRUE(find<QPlainTextEdit>("Cat_List")->toPlainText().startsWith(QStringLiteral("Business\nComputers\n")));
}

TEST_F(MainWindowTest, TakingTheSelectionAwayLeavesNoEngineSelected)
{
    window->notebook()->setCurrentIndex(TTamblin::EngineDatabase);
    clickEngine(1);
    EXPECT_EQ(window->workspace().engines.keyListIndex(), 1);
    // Control-click on a selected row takes it out of the selection. Qt tracks the current row
    // apart from the selection, so the -1 expected below means that the workspace index follows
    // the selection.
    clickRow("KeyList", 1, Qt::ControlModifier);
    EXPECT_TRUE(selected("KeyList").isEmpty());
    EXPECT_EQ(window->workspace().engines.keyListIndex(), -1);
}

// Runs without the fixture, as the title is set by a static function and needs no window.
TEST(MainWindow, TheApplicationIsTitledOrvane)
{
    TTamblin::setApplicationTitle();
    // Qt falls back to the application name when no display name was set, so the two values are
    // read separately.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Orvane"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Orvane"));
}

TEST_F(MainWindowTest, TypingIntoTheEditorReachesTheRecord)
{
    window->notebook()->setCurrentIndex(TTamblin::EngineDatabase);
    QLineEdit *title = find<QLineEdit>("Title_Name");
    title->clear();
    QTest::keyClicks(title, QStringLiteral("sitetitle"));
    // The engine loaded at start-up is alpha with POST, so GET in the record can come from this
    // click alone.
    find<QRadioButton>("Get")->click();
    const TEngineRecord &record = window->workspace().editor.record();
    EXPECT_EQ(record[EngineField::Title_Name], "sitetitle");
    EXPECT_EQ(record[EngineField::Method], "GET");
    // A line edit takes 32767 characters by default, so 150 shows that the window sets its own
    // limit on this field.
    EXPECT_EQ(find<QLineEdit>("Key16_Name")->maxLength(), 150);
}

TEST_F(MainWindowTest, DatabaseChoiceButtons)
{
    window->notebook()->setCurrentIndex(TTamblin::Session);
    auto *classifieds = find<QRadioButton>("Classifieds");
    // The classifieds are the database chosen at start-up, which is why alpha and beta are listed
    // before a button is pressed.
    EXPECT_TRUE(classifieds->isChecked());
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));

    find<QRadioButton>("SearchEngines")->click();
    // The file has gamma first, yet delta is listed first: the list is ordered by name.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("delta"), QStringLiteral("gamma")}));
    EXPECT_EQ(find<QLabel>("Loaded")->text(), fx.dir().path(DataPaths::SearchEngineDatabase));

    find<QRadioButton>("AllEngines")->click();
    // Two classifieds and two search engines together.
    EXPECT_EQ(listed().size(), 4);

    // Unlike the two databases of the fixture, a custom one is written as plain text. It is
    // created after the window has opened, so it has to be read at the moment it is chosen.
    fx.write(QStringLiteral("data/custom/one.vrx"), engineLine("omega") + "\r\n");
    // The answer is set before the click because the click asks for the file at once.
    dialogs.chooseFile(fx.path(QStringLiteral("data/custom/one.vrx")));
    find<QRadioButton>("CustomDatabase")->click();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("omega")});
    // Clicking it again opens another file.
    dialogs.chooseFile(fx.path(QStringLiteral("data/custom/custom.vrx")));
    // The radio button is checked already and does not toggle, so opening another file has to hang
    // on the click and not on a change of state. The two engines listed come from the template's
    // custom.vrx.
    find<QRadioButton>("CustomDatabase")->click();
    EXPECT_EQ(listed().size(), 2);

    // Leaving the custom database brings the two classifieds back in full, with nothing left over
    // from the custom file.
    classifieds->click();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

// A dialog is shown over the window the user works in, so that a tool window's dialog does
// not bring the main window in front of it.
TEST_F(MainWindowTest, ADialogBelongsToTheWindowItComesFrom)
{
    open();
    const QtDialogs qtDialogs(window.get());
    activate();
    EXPECT_EQ(qtDialogs.owner(), window.get());
    QWidget *crawler = window->crawlerWindow()->window();
    crawler->show();
    crawler->activateWindow(); // as the window system does when the user clicks it
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == crawler; }));
    EXPECT_EQ(qtDialogs.owner(), crawler);
    EXPECT_NE(crawler, window.get());
    // A file dialog over the crawler has closed, and the window system has not yet made
    // the crawler active again: the message that follows still belongs to the crawler.
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(qtDialogs.owner(), crawler);
    // Back in the main window, then in another program: the main window is where the
    // user worked last.
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(qtDialogs.owner(), window.get());
    crawler->close();
    EXPECT_EQ(qtDialogs.owner(), window.get());
}
