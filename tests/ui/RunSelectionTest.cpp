/*
 * Drives the session and engine lists of the run selection page through a real window over a
 * temporary data folder, then checks the lists, the dialogs and the files. Each test writes its
 * own data before open(), because the window loads the lists at start-up. Answers to questions are
 * scripted before the press that raises them, and the dialogs recorded so far pile up until
 * dialogs.clear(), so counts of questions depend on where that call stands.
 */
#include "core/workspace/Workspace.h"
#include "core/data/DataPaths.h"
#include "core/data/TextCodec.h"
#include "support/WindowFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QRadioButton>
#include <QSplitter>
#include <QTextBrowser>

namespace {

using Kind = ScriptedDialogs::Kind;

// Compared as a whole with the text shown, so line breaks, double spaces and spelling must match
// the window's exactly; the same holds for SpamText.
const QString DuplicateText = QStringLiteral("Session name already exists.\n Do you wish to add the same url  ?\n\" "
                                             "Tip  Duplicate submissions\n will often get rejected.\"");
const QString SpamText = QStringLiteral("Warning!!.\n Submitting large batches can be concidered spaming\n\"Tip: Try "
                                        "spacing out your submission in smaller "
                                        "batches.\"\n Do you wish to continue adding sessions  ?");
// Shared by the buttons that take rows out of the queue, move engines to the ignore list and bring
// them back, when pressed with nothing selected.
const ScriptedDialogs::Shown NoItemToRemove{Kind::Warn, QStringLiteral("No Item"),
                                            QStringLiteral("You have not selected an item to Remove")};

QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result << QString::fromLatin1(name);
    return result;
}

class RunSelectionTest : public WindowFixture
{
protected:
    // The two databases share one engine in different case, "Beta" and "beta", so ignoring it in
    // the first shows whether the filter on the second disregards case.
    void SetUp() override
    {
        fx.copyTemplate();
        fx.writeScrambled(QStringLiteral("data/data.vrk"),
                          {engineLine("alpha"), engineLine("Beta"), engineLine("gamma")});
        fx.writeScrambled(QStringLiteral("data/engines.vrk"), {engineLine("beta"), engineLine("delta")});
    }

    // Saved sessions S0 .. S<count-1>, as the list file holds them.
    void writeSessions(int count)
    {
        QByteArray list = "[List]\r\n";
        for (int i = 0; i < count; ++i)
            list += QByteArray::number(i) + "=S" + QByteArray::number(i) + "\r\n";
        fx.write(QStringLiteral("data/session/session.vrx"), list);
    }
    // Both ends are included: sessions(3, 6) gives S3, S4, S5 and S6.
    QStringList sessions(int first, int last) const
    {
        QStringList result;
        for (int i = first; i <= last; ++i)
            result << QStringLiteral("S%1").arg(i);
        return result;
    }
    // Takes row numbers of the saved list, which equal the numbers in the names as long as no
    // session has been deleted.
    void queue(const QList<int> &saved)
    {
        selectRows("SesList2", saved);
        press("SpeedButton3");
    }
    // Leaves out warnings and errors, so a test can count questions even after a "No Item"
    // warning.
    QList<ScriptedDialogs::Shown> questions() const
    {
        QList<ScriptedDialogs::Shown> result;
        for (const auto &shown : dialogs.shown()) {
            if (shown.kind == Kind::Question)
                result << shown;
        }
        return result;
    }
};

TEST_F(RunSelectionTest, PageStartsWithReportsOnAndBatchHiddenAndChecked)
{
    open();
    EXPECT_TRUE(find<QCheckBox>("GenerateReports")->isChecked());
    auto *batch = find<QCheckBox>("IncludeBatch");
    EXPECT_TRUE(batch->isChecked());
    // isVisibleTo asks whether the box itself is hidden; isVisible would also be false merely
    // because its page is not the current one.
    EXPECT_FALSE(batch->isVisibleTo(window.get()));
    EXPECT_TRUE(rows("SubList").isEmpty());
    EXPECT_EQ(find<QLabel>("Bcount")->text(), QStringLiteral("3"));
    EXPECT_EQ(find<QAbstractButton>("SpeedButton3")->toolTip(),
              QStringLiteral("Move selected session to sessions to submit box."));

    find<QCheckBox>("GenerateReports")->click();
    EXPECT_FALSE(ws().runSelection.generateReports());

    window->notebook()->setCurrentIndex(TTamblin::Session);
    press("SessionHelp");
    EXPECT_EQ(window->notebook()->currentIndex(), int(TTamblin::Help));
    EXPECT_TRUE(find<QTextBrowser>("Help1")->toPlainText().contains(QStringLiteral("Session Selection")));
}

TEST_F(RunSelectionTest, TheBatchListShowsWholeAddressesInColumnsTheUserSizes)
{
    // 146 characters, too long for a narrow column, so the tool tip has to carry the whole
    // address.
    const QByteArray longPage = "links." + QByteArray(120, 'x') + ".example.org/add.htm";
    fx.write(QStringLiteral("data/batch.vrx"),
             "[count]\r\ncount=1\r\n[batchlist]\r\n" + longPage + "\r\n[batchsites]\r\n");
    open();
    auto *batch = find<QListView>("ListBox3");
    EXPECT_EQ(batch->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
              plainToolTip(QString::fromLatin1(longPage)));
    auto *columns = find<QSplitter>("EngineColumns");
    // Both lists must sit under the same splitter, or dragging its handle could not trade width
    // between them.
    EXPECT_TRUE(columns->isAncestorOf(batch));
    EXPECT_TRUE(columns->isAncestorOf(find<QListView>("EngineList")));
}

TEST_F(RunSelectionTest, QueueingKeepsListOrderAndAsksAboutDuplicates)
{
    writeSessions(8);
    open();
    press("SpeedButton3");
    EXPECT_EQ(dialogs.shown().last(),
              (ScriptedDialogs::Shown{Kind::Warn, QStringLiteral("No Item"),
                                      QStringLiteral("You have not selected an item to Transfer")}));

    // Selected from the bottom up, queued in list order; the selection stays.
    queue({6, 5, 4, 3});
    EXPECT_EQ(rows("SubList"), sessions(3, 6));
    EXPECT_EQ(selected("SesList2"), (QList<int>{3, 4, 5, 6}));
    EXPECT_TRUE(questions().isEmpty());

    // The entry clicked last is asked about; No adds nothing.
    dialogs.answer(false);
    queue({1, 4});
    // One question for the pair: S1 is not queued yet and S4 is. The No drops S1 as well, not just
    // the duplicate.
    EXPECT_EQ(questions(), (QList<ScriptedDialogs::Shown>{
                               {Kind::Question, QStringLiteral("Duplicate Session Name"), DuplicateText}}));
    EXPECT_EQ(rows("SubList"), sessions(3, 6));

    dialogs.answer(true);
    queue({4});
    EXPECT_EQ(rows("SubList"), sessions(3, 6) << QStringLiteral("S4"));
    // Standing twice now, it is asked about twice.
    dialogs.clear();
    dialogs.answer(true);
    dialogs.answer(true);
    queue({4});
    EXPECT_EQ(questions().size(), 2);
    // Two questions, yet one copy added: S4 goes from two to three.
    EXPECT_EQ(rows("SubList").count(QStringLiteral("S4")), 3);

    // Taking sessions out of the queue asks nothing.
    find<QListView>("SubList")->selectionModel()->clearSelection();
    press("SpeedButton4");
    EXPECT_EQ(dialogs.shown().last(), NoItemToRemove);
    // The queue is S3, S4, S5, S6, S4, S4 here. Removal goes by row and not by name, so the first
    // four rows leave and the two later copies of S4 stay.
    selectRows("SubList", {0, 1, 2, 3});
    press("SpeedButton4");
    EXPECT_EQ(rows("SubList"), (names({"S4", "S4"})));
}

TEST_F(RunSelectionTest, MoreThanFiftyQueuedOrSelectedAsksAboutSpam)
{
    // Sixty, so that rows 50, 51 and 59 exist beyond the first fifty.
    writeSessions(60);
    open();
    QList<int> first50;
    for (int i = 0; i < 50; ++i)
        first50 << i;
    queue(first50);
    EXPECT_TRUE(questions().isEmpty());
    queue({50}); // 50 queued: no question
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_EQ(rows("SubList").size(), 51);

    dialogs.answer(false); // 51 queued: asked
    queue({51});
    EXPECT_EQ(questions(),
              (QList<ScriptedDialogs::Shown>{{Kind::Question, QStringLiteral("Spam Warning!"), SpamText}}));
    EXPECT_EQ(rows("SubList").size(), 51);
    dialogs.answer(true);
    queue({51});
    EXPECT_EQ(rows("SubList").size(), 52);

    // 51 selected at once, with an empty queue.
    selectRows("SubList", QList<int>(first50) << 50 << 51);
    press("SpeedButton4");
    EXPECT_TRUE(rows("SubList").isEmpty());
    // Forgets the two earlier spam questions, so the count below covers this press alone.
    dialogs.clear();
    dialogs.answer(false);
    queue(QList<int>(first50) << 59);
    // The queue is empty, so no name can be a duplicate and the single question comes from the 51
    // selected rows.
    EXPECT_EQ(questions().size(), 1);
    EXPECT_TRUE(rows("SubList").isEmpty());
}

TEST_F(RunSelectionTest, DeletingASavedSessionLeavesItQueued)
{
    writeSessions(2);
    open();
    // Queued before the deletion: the queue keeps its own entry, while the list offering saved
    // sessions follows the change.
    queue({1});
    window->notebook()->setCurrentIndex(TTamblin::SiteInfo);
    clickRow("SesList", 1);
    press("SiteDel");
    EXPECT_EQ(rows("SesList2"), names({"S0"}));
    EXPECT_EQ(rows("SubList"), names({"S1"}));
}

TEST_F(RunSelectionTest, IgnoredEnginesStayOutAcrossRestartsAndDatabases)
{
    fx.write(QStringLiteral("data/exclude.tmp"), "zeta\r\n");
    open();
    EXPECT_EQ(rows("EngineList"), (names({"alpha", "Beta", "gamma"})));
    EXPECT_EQ(rows("ExcludeList"), names({"zeta"}));

    press("SpeedButton1");
    EXPECT_EQ(dialogs.shown().last(), NoItemToRemove);
    dialogs.clear();

    // Beta, then alpha: the ignore list and its file are sorted.
    selectRows("EngineList", {1, 0});
    press("SpeedButton1");
    EXPECT_EQ(rows("EngineList"), names({"gamma"}));
    EXPECT_EQ(rows("KeyList"), names({"gamma"}));
    // Sorted without regard to case; by byte value "Beta" would come before "alpha".
    EXPECT_EQ(rows("ExcludeList"), (names({"alpha", "Beta", "zeta"})));
    EXPECT_EQ(fx.read(QStringLiteral("data/exclude.tmp")), "alpha\r\nBeta\r\nzeta\r\n");

    // Back again: alpha returns; zeta, which the database lacks, only leaves the ignore list.
    selectRows("ExcludeList", {2, 0});
    // Rows 2 and 0 are zeta and alpha.
    press("SpeedButton2");
    EXPECT_EQ(rows("EngineList"), (names({"alpha", "gamma"})));
    EXPECT_EQ(rows("KeyList"), (names({"alpha", "gamma"})));
    EXPECT_EQ(rows("ExcludeList"), names({"Beta"}));
    EXPECT_EQ(fx.read(QStringLiteral("data/exclude.tmp")), "Beta\r\n");
    press("SpeedButton2");
    EXPECT_EQ(dialogs.shown().last(), NoItemToRemove);
    // The one dialog is the warning just above, so the moves before it raised none.
    EXPECT_EQ(dialogs.shown().size(), 1);

    // A restart reads the ignore list back, and another database is filtered too.
    open();
    EXPECT_EQ(rows("ExcludeList"), names({"Beta"}));
    EXPECT_EQ(rows("EngineList"), (names({"alpha", "gamma"})));
    EXPECT_EQ(rows("KeyList"), (names({"alpha", "gamma"})));
    find<QRadioButton>("SearchEngines")->click();
    // "beta" is held back by the ignored "Beta".
    EXPECT_EQ(rows("EngineList"), names({"delta"}));
    EXPECT_EQ(rows("KeyList"), names({"delta"}));
}

TEST_F(RunSelectionTest, AnExcludeFileThatCannotBeWrittenIsReportedAndTheListsKeepTheMove)
{
    open();
    QFile::remove(fx.path(QStringLiteral("data/exclude.tmp")));
    // A folder under the file's name makes writing fail whatever the user's rights. The file has
    // to go first, since mkpath cannot replace it.
    QDir().mkpath(fx.path(QStringLiteral("data/exclude.tmp")));
    selectRows("EngineList", {0});
    press("SpeedButton1");
    EXPECT_EQ(dialogs.errors(),
              QStringList{QStringLiteral("Cannot create file ") + fx.path(QStringLiteral("data/exclude.tmp"))});
    EXPECT_EQ(rows("ExcludeList"), names({"alpha"}));
    EXPECT_EQ(rows("EngineList"), (names({"Beta", "gamma"})));
}

TEST_F(RunSelectionTest, AnExcludeFileReadOnlyInPartIsWrittenOverOnlyWhenTheUserSaysSo)
{
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    const QByteArray before("zeta\r\n\0omega\r\n", 13);
    fx.write(QStringLiteral("data/exclude.tmp"), before);
    open();
    // Reading stops at the zero byte, so omega is not listed.
    EXPECT_EQ(rows("ExcludeList"), names({"zeta"}));
    dialogs.answer(false);
    selectRows("EngineList", {0});
    press("SpeedButton1");
    ASSERT_EQ(questions().size(), 1);
    EXPECT_EQ(questions()[0].title, QStringLiteral("File read in part"));
    EXPECT_EQ(fx.read(QStringLiteral("data/exclude.tmp")), before);
    EXPECT_EQ(rows("ExcludeList"), (names({"alpha", "zeta"}))); // the move stands

    dialogs.answer(true);
    // Row 0 is Beta now, as alpha has already moved.
    selectRows("EngineList", {0});
    press("SpeedButton1");
    // The Yes writes the list as shown, and what followed the zero byte is lost.
    EXPECT_EQ(fx.read(QStringLiteral("data/exclude.tmp")), "alpha\r\nBeta\r\nzeta\r\n");
    selectRows("ExcludeList", {0});
    press("SpeedButton2"); // whole now: no question
    EXPECT_EQ(questions().size(), 2);
}

} // namespace
