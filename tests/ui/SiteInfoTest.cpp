/*
 * Drives the session page of the main window through its widgets, found by object name, and then
 * checks the result in three places: the lists and fields on screen, the records of the workspace,
 * and the files below data/session. Field values are derived from a short tag, so a later check
 * can work out what a field must hold without keeping a copy. Dialogs are scripted: an answer has
 * to be set before the press that asks for it, and the dialogs shown so far stay recorded until
 * they are cleared. Tests that count dialogs therefore clear the record after their preparation.
 */
#include "core/workspace/Workspace.h"
#include "core/data/DataPaths.h"
#include "core/data/IniFile.h"
#include "ui/sessions/SiteInfoPage.h"
#include "support/WindowFixture.h"

#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

namespace {

using Kind = ScriptedDialogs::Kind;

// Relative to the fixture's data root, so it goes through fx.path or fx.read. The file keeps the
// order of the session names, while the values of a session lie in a file of their own beside it,
// named after the session.
const QString ListFile = QStringLiteral("data/session/session.vrx");

class SiteInfoTest : public WindowFixture
{
protected:
    // The template is copied before the window opens, since the window takes its lists from the
    // files it finds at its start. The page is then brought to the front for the key presses and
    // clicks that follow.
    void SetUp() override
    {
        fx.copyTemplate();
        open();
        window->notebook()->setCurrentIndex(TTamblin::SiteInfo);
    }

    // Types a session into the form, every field given a value made from `tag`.
    void fillForm(const QString &name, const QString &tag)
    {
        tabs()->setCurrentIndex(0);
        // The session name is typed as given, without the tag. The field called "name" below is a
        // different one, part of the contact details.
        type("Session_Name", name);
        // With the tag "b", Address2 receives "b-Address2". The field's own name is part of the
        // value, so two fields stored in each other's place would show up.
        for (const char *field : {"name", "LastN", "email", "Company", "Address1", "Address2", "City", "State", "Phone",
                                  "Country", "Zip", "Fax"})
            type(field, tag + u'-' + QString::fromLatin1(field));
        tabs()->setCurrentIndex(1);
        // The address contains "=" and "&" because the record ends up in an INI file, where "="
        // also parts a key from its value. A reader that cut at the wrong "=" would lose the end
        // of it.
        type("urllist", QStringLiteral("http://www.example.com/") + tag + QStringLiteral("?a=1&b=2"));
        type("title", tag + QStringLiteral("-title"));
        type("Description", tag + QStringLiteral("-description"));
        // The category goes into the edit line of the combo box, so a text that is not among the
        // items, such as "b-category", can be entered too.
        typeInto(find<QComboBox>("catagory")->lineEdit(), tag + QStringLiteral("-category"));
        for (int n = 1; n <= 16; ++n)
            type(QByteArray("Key" + QByteArray::number(n)).constData(),
                 tag + QStringLiteral("-key") + QString::number(n));
    }
    // For a name that is already stored, the press brings up a question, so the caller has to
    // script the answer first. A new name needs none.
    void save(const QString &name, const QString &tag)
    {
        fillForm(name, tag);
        press("SiteAdd");
    }
    QTabWidget *tabs() const { return find<QTabWidget>("PageControl1"); }
    // Reads the record back from the session store and not from the form, so a value that is
    // merely still on screen does not pass for a saved one.
    TSessionRecord stored(const QByteArray &name) { return ws().sessions.ReadSession(name); }
    QByteArray listValue(const QByteArray &section, const QByteArray &key) const
    {
        return TIniFile(fx.path(ListFile)).ReadString(section, key, "<none>");
    }
    // Sorted by name so that it can be compared with a fixed list. Folders are left out, and a
    // data/session folder that does not exist gives an empty list as well.
    QStringList sessionFiles() const
    {
        return QDir(fx.path(QStringLiteral("data/session"))).entryList(QDir::Files, QDir::Name);
    }
};

TEST_F(SiteInfoTest, LayoutLimitsAndHints)
{
    QStringList captions;
    for (int i = 0; i < tabs()->count(); ++i)
        captions << tabs()->tabText(i);
    // The order of the captions fixes the tab numbers used in the other tests: 0 for the contact
    // fields, 1 for the description, 2 for the spider. The texts are compared exactly, double and
    // triple spaces included.
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Step1/1   Contact Info"), QStringLiteral("Step1/2  Site Description"),
                           QStringLiteral("(Option) Deep Promote Spider")}));
    const struct
    {
        const char *field;
        int limit;
    } limits[] = {{"name", 60},  {"email", 60},        {"Fax", 60},   {"urllist", 100},
                  {"title", 60}, {"Description", 150}, {"Key1", 150}, {"Key16", 150}};
    // The field name is streamed into the failure text, because one line checks every row of the
    // table.
    for (const auto &l : limits)
        EXPECT_EQ(find<QLineEdit>(l.field)->maxLength(), l.limit) << l.field;
    EXPECT_EQ(find<QAbstractButton>("SiteAdd")->toolTip(), QStringLiteral("Add/Modifiy Session database"));
    EXPECT_EQ(find<QLineEdit>("email")->toolTip(),
              QStringLiteral("Use a valid email address or some submissions will fail."));

    auto *category = find<QComboBox>("catagory");
    // The positions 0 and 17 hold the same text, so a search by text finds just the first of them.
    // With 31 items the last index is 30.
    EXPECT_EQ(category->count(), 31);
    EXPECT_EQ(category->itemText(0), QStringLiteral("Miscellaneous"));
    EXPECT_EQ(category->itemText(17), QStringLiteral("Miscellaneous"));
    EXPECT_EQ(category->itemText(30), QStringLiteral("Web_Stuff"));

    // The tab order runs down the left column, then down the right one.
    QStringList order;
    // Follows the focus chain from the session name and notes 13 line edits. The inner loop skips
    // labels, buttons and other widgets; it ends because the chain is a ring that contains at
    // least the line edit it began with.
    QWidget *w = find<QLineEdit>("Session_Name");
    for (int i = 0; i < 13; ++i, w = w->nextInFocusChain()) {
        while (!qobject_cast<QLineEdit *>(w))
            w = w->nextInFocusChain();
        order << w->objectName();
    }
    EXPECT_EQ(order.join(u' '), QStringLiteral("Session_Name name LastN email Company Address1 Address2 City State "
                                               "Phone Country Zip Fax"));
}

TEST_F(SiteInfoTest, RefusedNamesShowTheirMessageAndWriteNothing)
{
    // "session", "Session" and "LIST" together show that the reserved names are compared without
    // regard to case. The empty name and the two kinds of slash have messages of their own.
    const struct
    {
        QString name;
        QString title;
        QString text;
    } cases[] = {
        {QStringLiteral("session"), QStringLiteral("Invalid Session Name"),
         QStringLiteral("Sorry that name is being used by this program")},
        {QStringLiteral("LIST"), QStringLiteral("Invalid Session Name"),
         QStringLiteral("Sorry that name is being used by this program")},
        {QStringLiteral("Session"), QStringLiteral("Invalid Session Name"),
         QStringLiteral("Sorry that name is being used by this program")},
        {QString(), QStringLiteral("No Session Name"), QStringLiteral("You have no Session_Name to save.")},
        {QStringLiteral("a/b"), QStringLiteral("Char not allowd"), QStringLiteral("Sorry you can not use that char!")},
        {QStringLiteral("a\\b"), QStringLiteral("Char not allowd"), QStringLiteral("Sorry you can not use that char!")},
    };
    for (const auto &c : cases) {
        fillForm(c.name, QStringLiteral("x"));
        // Typing a name with a slash already brings up the warning, once per keystroke. Clearing
        // here leaves just the dialog that the press of the button causes.
        dialogs.clear();
        press("SiteAdd");
        EXPECT_EQ(dialogs.shown(), (QList<ScriptedDialogs::Shown>{{Kind::Warn, c.title, c.text}}))
            << c.name.toStdString();
    }
    // Not even the list file has been written: a refused name must stop the save before its first
    // write, or session.vrx would be found here.
    EXPECT_TRUE(sessionFiles().isEmpty());
    EXPECT_TRUE(rows("SesList").isEmpty());
}

TEST_F(SiteInfoTest, TheCategoryBoxStoresWhatItShowsNotWhatWasTyped)
{
    // The box completes in answer to real key events, and setFocus takes effect only in an active
    // window. Without this line the text could stay "Bus".
    activate();
    tabs()->setCurrentIndex(0);
    type("Session_Name", QStringLiteral("S"));
    tabs()->setCurrentIndex(1);
    QLineEdit *category = find<QComboBox>("catagory")->lineEdit();
    category->setFocus();
    QTest::keyClicks(category, QStringLiteral("Bus"));
    ASSERT_EQ(category->text(), QStringLiteral("Business")); // completed by the box
    press("SiteAdd");
    EXPECT_EQ(stored("S")[SessionField::Catagory], "Business");

    // Taking the completion away again stores what is left.
    QTest::keyClick(category, Qt::Key_Delete);
    // The five letters "iness" that the box added are still selected after the save, so a single
    // Delete takes them all away and leaves the three typed ones.
    ASSERT_EQ(category->text(), QStringLiteral("Bus"));
    dialogs.answer(true); // overwrite S
    press("SiteAdd");
    EXPECT_EQ(stored("S")[SessionField::Catagory], "Bus");
}

TEST_F(SiteInfoTest, ASlashInTheNameWarnsOnEveryKeystrokeUntilItIsGone)
{
    tabs()->setCurrentIndex(0);
    QLineEdit *name = find<QLineEdit>("Session_Name");
    QTest::keyClicks(name, QStringLiteral("ab/cd"));
    // The check looks at the whole text after each change and not at the key pressed: "a" and "ab"
    // pass, while "ab/", "ab/c" and "ab/cd" warn.
    EXPECT_EQ(dialogs.shown().size(), 3); // "/", "c", "d"
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClick(name, Qt::Key_Backspace);
    // The two backspaces leave "ab/c" and then "ab/". Both still hold the slash, so removing a
    // character warns just as adding one does: 3 + 2 = 5.
    EXPECT_EQ(dialogs.shown().size(), 5);
    QTest::keyClick(name, Qt::Key_Backspace); // the slash goes
    QTest::keyClicks(name, QStringLiteral("c"));
    EXPECT_EQ(dialogs.shown().size(), 5);
    EXPECT_EQ(dialogs.shown().first(), (ScriptedDialogs::Shown{Kind::Warn, QStringLiteral("Char not allowd"),
                                                               QStringLiteral("Sorry you can not use that char!")}));
    // The warning does not take the character back out of the field. The user has to remove it,
    // and what was typed around it stays.
    EXPECT_EQ(name->text(), QStringLiteral("abc"));
}

TEST_F(SiteInfoTest, NewSessionsAreAppendedToBothListsWithoutBeingSelected)
{
    save(QStringLiteral("A"), QStringLiteral("a"));
    save(QStringLiteral("B"), QStringLiteral("b"));
    // Selects A before C is saved, so that the check below can tell a selection that was kept from
    // one that moved to the new row.
    clickRow("SesList", 0);
    save(QStringLiteral("C"), QStringLiteral("c"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    EXPECT_EQ(rows("SesList"), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(rows("SesList2"), rows("SesList"));
    EXPECT_EQ(selected("SesList"), QList<int>{0});
    // Count holds the last index and not the number of names: three sessions, numbered 0 to 2,
    // give Count=2. Lines end in CR LF and an empty line parts the sections.
    EXPECT_EQ(fx.read(ListFile), "[Session]\r\nCount=2\r\n\r\n[List]\r\n0=A\r\n1=B\r\n2=C\r\n");
    // The list file shares the folder and the ending with the session files, so a session named
    // "session" would land on the path of the list itself.
    EXPECT_EQ(sessionFiles(), (QStringList{QStringLiteral("A.vrx"), QStringLiteral("B.vrx"), QStringLiteral("C.vrx"),
                                           QStringLiteral("session.vrx")}));

    // Picks the values most likely to suffer on the way: an address with "=" in it, a typed
    // category, a field with a digit in its name and the last of the sixteen keywords.
    const TSessionRecord b = stored("B");
    EXPECT_EQ(b[SessionField::Url], "http://www.example.com/b?a=1&b=2");
    EXPECT_EQ(b[SessionField::Catagory], "b-category");
    EXPECT_EQ(b[SessionField::Address2], "b-Address2");
    EXPECT_EQ(b[SessionField::Key16], "b-key16");
    EXPECT_TRUE(QFileInfo(fx.path(QStringLiteral("data/session/B.vrx"))).isFile());
    // The section inside the file bears the name of the session, like the file itself. Reading a
    // session back needs both to match.
    EXPECT_TRUE(TIniFile(fx.path(QStringLiteral("data/session/B.vrx"))).SectionExists("B"));

    // Another letter case is another session.
    save(QStringLiteral("a"), QStringLiteral("lower"));
    EXPECT_EQ(rows("SesList").last(), QStringLiteral("a"));
    // Had "a" replaced "A", the title would now read "lower-title".
    EXPECT_EQ(stored("A")[SessionField::Title], "a-title");
}

TEST_F(SiteInfoTest, SavingAStoredNameAsksAndReplacesEveryValueOnlyOnYes)
{
    save(QStringLiteral("A"), QStringLiteral("old"));
    save(QStringLiteral("B"), QStringLiteral("b"));
    // The raw bytes are kept, so that even a rewrite with the same values in another layout would
    // be noticed after the answer No.
    const QByteArray fileBefore = fx.read(QStringLiteral("data/session/A.vrx"));
    const QByteArray listBefore = fx.read(ListFile);

    clickRow("SesList", 0);
    press("SiteClear");
    fillForm(QStringLiteral("A"), QStringLiteral("new"));
    // Two fields are left empty on purpose. If saving skipped empty fields, "old-Address2" and
    // "old-key7" would survive in the file.
    type("Address2", QString());
    type("Key7", QString());

    dialogs.answer(false);
    press("SiteAdd");
    EXPECT_EQ(dialogs.shown().last(),
              (ScriptedDialogs::Shown{Kind::Question, QStringLiteral("Modify Session Name"),
                                      QStringLiteral("Session name already exists.\nDo you wish to modify it  ?")}));
    EXPECT_EQ(fx.read(QStringLiteral("data/session/A.vrx")), fileBefore);

    dialogs.answer(true);
    press("SiteAdd");
    const TSessionRecord a = stored("A");
    // Compares the whole record with the form at once; the lines after it spell out three values
    // in case form and file should agree on something wrong.
    EXPECT_EQ(a, ws().sessionEditor.form());
    EXPECT_EQ(a[SessionField::Name], "new-name");
    EXPECT_EQ(a[SessionField::Address2], "");
    EXPECT_EQ(a[SessionField::Key7], "");
    // The name already has its place in the list, so replacing the values must neither add a
    // second entry nor renumber the others.
    EXPECT_EQ(fx.read(ListFile), listBefore);
    EXPECT_EQ(rows("SesList"), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(SiteInfoTest, ClickingASessionShowsItOnTheDescriptionTab)
{
    save(QStringLiteral("A"), QStringLiteral("a"));
    // A session whose file went missing shows empty fields.
    save(QStringLiteral("Gone"), QStringLiteral("g"));
    QFile::remove(fx.path(QStringLiteral("data/session/Gone.vrx")));

    tabs()->setCurrentIndex(0);
    clickRow("SesList", 0);
    // The click came while tab 0 was in front, so the change to tab 1 is the work of the click.
    EXPECT_EQ(tabs()->currentIndex(), 1);
    EXPECT_EQ(text("Session_Name"), QStringLiteral("A"));
    EXPECT_EQ(text("urllist"), QStringLiteral("http://www.example.com/a?a=1&b=2"));
    EXPECT_EQ(find<QComboBox>("catagory")->currentText(), QStringLiteral("a-category"));
    EXPECT_EQ(text("Fax"), QStringLiteral("a-Fax"));

    clickRow("SesList", 1);
    EXPECT_EQ(text("Session_Name"), QStringLiteral("Gone"));
    // The form held the values of A until this click. Empty fields show that they were cleared and
    // not left standing under the name of another session.
    EXPECT_EQ(text("urllist"), QString());
    EXPECT_EQ(text("Fax"), QString());
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // A picked category is what is stored.
    auto *category = find<QComboBox>("catagory");
    category->setCurrentIndex(26);
    // setCurrentIndex from code does not send textActivated, which Qt keeps for a choice made by
    // the user. The signal is sent by hand so that the form hears of the choice.
    Q_EMIT category->textActivated(category->itemText(26));
    EXPECT_EQ(ws().sessionEditor.form()[SessionField::Catagory], "Sci-Tech");
}

TEST_F(SiteInfoTest, ClearKeepsTheNameAndSelectionAndPageModeKeepsContactAndCategory)
{
    save(QStringLiteral("A"), QStringLiteral("a"));
    clickRow("SesList", 0);
    // Calls the editor directly to reach the page mode. It empties the address and the keywords
    // but keeps the values that stay the same from one page of a site to the next.
    ws().sessionEditor.clearForm(SessionEditor::ClearMode::Page);
    EXPECT_EQ(text("urllist"), QString());
    EXPECT_EQ(text("Key16"), QString());
    EXPECT_EQ(text("email"), QStringLiteral("a-email"));
    EXPECT_EQ(find<QComboBox>("catagory")->currentText(), QStringLiteral("a-category"));

    // The button goes further than the page mode: contact fields and category are emptied too. The
    // name stays in the form, so a new save would go to the same session.
    press("SiteClear");
    for (const char *field : {"email", "name", "Zip", "Country", "title", "Description", "Key1"})
        EXPECT_EQ(text(field), QString()) << field;
    EXPECT_EQ(find<QComboBox>("catagory")->currentText(), QString());
    EXPECT_EQ(text("Session_Name"), QStringLiteral("A"));
    EXPECT_EQ(selected("SesList"), QList<int>{0});
}

TEST_F(SiteInfoTest, DeletingSelectsTheEntryThatTakesItsPlace)
{
    // The list is still empty here, so the press has nothing to act on and gives a warning.
    press("SiteDel");
    EXPECT_EQ(dialogs.shown().last(),
              (ScriptedDialogs::Shown{Kind::Warn, QStringLiteral("No Item"),
                                      QStringLiteral("You have not selected an item to Delete")}));
    for (const char *name : {"A", "B", "C"})
        save(QString::fromLatin1(name), QString::fromLatin1(name).toLower());
    dialogs.clear();

    // The middle one: C takes its place and is shown.
    clickRow("SesList", 1);
    press("SiteDel");
    EXPECT_TRUE(dialogs.shown().isEmpty()); // no question
    EXPECT_EQ(rows("SesList"), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(rows("SesList2"), rows("SesList"));
    // C moved up from row 2 to row 1, the row that B had. The selected number stays the same while
    // the form changes to the new session.
    EXPECT_EQ(selected("SesList"), QList<int>{1});
    EXPECT_EQ(text("Session_Name"), QStringLiteral("C"));
    EXPECT_EQ(text("title"), QStringLiteral("c-title"));
    EXPECT_FALSE(fx.exists(QStringLiteral("data/session/B.vrx")));
    EXPECT_EQ(listValue("List", "0"), "A");
    EXPECT_EQ(listValue("List", "1"), "C");
    // The names are numbered anew without a gap: C goes from key 2 to key 1, and the old key 2
    // must go, or C would stand in the list twice.
    EXPECT_EQ(listValue("List", "2"), "<none>");
    EXPECT_EQ(listValue("Session", "Count"), "1");

    // The last one: the one before it is selected.
    press("SiteDel");
    EXPECT_EQ(rows("SesList"), QStringList{QStringLiteral("A")});
    EXPECT_EQ(selected("SesList"), QList<int>{0});
    EXPECT_EQ(text("Session_Name"), QStringLiteral("A"));

    // The only one: the form is cleared but keeps the name, which saves a new session.
    press("SiteDel");
    EXPECT_TRUE(rows("SesList").isEmpty());
    EXPECT_TRUE(rows("SesList2").isEmpty());
    EXPECT_EQ(text("Session_Name"), QStringLiteral("A"));
    EXPECT_EQ(text("title"), QString());
    EXPECT_FALSE(TIniFile(fx.path(ListFile)).SectionExists("List"));
    EXPECT_EQ(listValue("Session", "Count"), "0"); // as the last rewrite left it
    // A is no longer stored, so this save asks no question, although the name is one that was used
    // before. The form was cleared, hence the empty title below.
    press("SiteAdd");
    EXPECT_EQ(rows("SesList"), QStringList{QStringLiteral("A")});
    EXPECT_EQ(stored("A")[SessionField::Title], "");
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(SiteInfoTest, DeleteFollowsTheListShowingNoSelection)
{
    for (const char *name : {"A", "B"})
        save(QString::fromLatin1(name), QString::fromLatin1(name).toLower());
    clickRow("SesList", 1);
    clickRow("SesList", 1, Qt::ControlModifier); // the selection goes again
    // A Ctrl click on a selected row takes the selection away. Deleting has to go by the selection
    // shown and not by the row clicked last, or B would be lost.
    ASSERT_TRUE(selected("SesList").isEmpty());
    dialogs.clear();
    press("SiteDel");
    EXPECT_EQ(dialogs.shown(),
              (QList<ScriptedDialogs::Shown>{
                  {Kind::Warn, QStringLiteral("No Item"), QStringLiteral("You have not selected an item to Delete")}}));
    EXPECT_EQ(rows("SesList"), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(SiteInfoTest, RefusedWritesAreShownAndChangeNothing)
{
    save(QStringLiteral("A"), QStringLiteral("a"));
    save(QStringLiteral("B"), QStringLiteral("b"));
    const QByteArray listBefore = fx.read(ListFile);

    // Saving: the new name does not stay in the list when its files could not be written,
    // so saving again later adds it once.
    QDir().mkpath(fx.path(QStringLiteral("data/session/C.vrx")));
    // A folder now stands at the path the file would need. That makes the write fail whatever
    // rights the user has, which a read-only file would not do for an administrator.
    save(QStringLiteral("C"), QStringLiteral("c"));
    EXPECT_EQ(dialogs.errors(),
              QStringList{QStringLiteral("Unable to write to ") + fx.path(QStringLiteral("data/session/C.vrx"))});
    EXPECT_EQ(rows("SesList"), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(rows("SesList2"), rows("SesList"));
    // The list file must be untouched or put back as well. Otherwise C would appear after the next
    // start without any values behind it.
    EXPECT_EQ(fx.read(ListFile), listBefore);
    QDir().rmdir(fx.path(QStringLiteral("data/session/C.vrx")));
    // The form still holds C after the failed save, so with the folder gone a second press is
    // enough.
    press("SiteAdd");
    EXPECT_EQ(rows("SesList"), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    // Deleting: when the list file cannot be written, the session and its file stay.
    dialogs.clear();
    QFile::remove(fx.path(ListFile));
    // The same trick for the list file: the old file is removed first, since a folder cannot be
    // made where a file stands.
    QDir().mkpath(fx.path(ListFile));
    clickRow("SesList", 1);
    press("SiteDel");
    EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("Unable to write to ") + fx.path(ListFile)});
    EXPECT_EQ(rows("SesList"), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // The file of a session may go only once the list without its name has been written. In the
    // other order a failure would leave B in the list with its values lost.
    EXPECT_TRUE(fx.exists(QStringLiteral("data/session/B.vrx")));
}

TEST_F(SiteInfoTest, SavedSessionsComeBackAfterARestartAndHelpShowsThisStep)
{
    save(QStringLiteral("A"), QStringLiteral("a"));
    save(QStringLiteral("B b"), QStringLiteral("b"));
    // Opens again without copying the template, so the second start works on the files that the
    // first one wrote.
    open();
    EXPECT_EQ(rows("SesList"), (QStringList{QStringLiteral("A"), QStringLiteral("B b")}));
    EXPECT_EQ(rows("SesList2"), rows("SesList"));
    EXPECT_TRUE(selected("SesList").isEmpty());
    clickRow("SesList", 1);
    EXPECT_EQ(text("Key3"), QStringLiteral("b-key3"));

    press("SiteHelp");
    EXPECT_EQ(window->notebook()->currentIndex(), int(TTamblin::Help));
    // Looks for a phrase of the help text that belongs to this page, since the notebook index
    // alone would not tell which part of the help came up.
    EXPECT_TRUE(find<QTextBrowser>("Help1")->toPlainText().contains(QStringLiteral("Saving a session")));
}

} // namespace
