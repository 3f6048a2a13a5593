/*
 * Checks what the record list, the two name lists, the batch page count and the editor hold after
 * start-up and after each choice of database. Every fixture test writes small database, ignore,
 * category and batch files into a program directory, then runs start(), which builds a Workspace
 * over them and loads it. The test next makes a choice through databaseChoice and compares the
 * state of the same Workspace, so results carry over from one choice to the next. File dialogs are
 * answered by script: the answer has to be set before the choice that asks for it, and error
 * messages are collected for comparison.
 */
#include "core/workspace/Startup.h"
#include "core/workspace/Workspace.h"
#include "core/data/DataPaths.h"
#include "support/ProgramDirFixture.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using Lines = QList<QByteArray>;
using Choice = DatabaseChoice::Choice;

namespace {

// data.vrk: a, b, c   engines.vrk: x, b (other fields), y, c (other fields)
// ignore list: b and z (z is in no database)   batch file: 5 pages, two batch pages listed
class DatabaseChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Written in the order c, a, b, while the tests expect a, b, c, so they also show that
        // loading sorts the records.
        fx.writeScrambled(QStringLiteral("data/data.vrk"),
                          {engineLine("c", {"http://c/", "http://c/add", "", "", "", "", "", "Cat2"}),
                           engineLine("a", {"http://a/", "http://a/add", "t", "u"}), engineLine("b", {"http://b/"})});
        fx.writeScrambled(QStringLiteral("data/engines.vrk"),
                          {engineLine("x", {"http://x/"}), engineLine("b", {"http://b2/"}),
                           engineLine("y", {"http://y/"}), engineLine("c", {"http://c2/"})});
        // The name z matches no engine, so it can show that an ignore entry is kept even when
        // nothing is left out by it.
        fx.write(QStringLiteral("data/exclude.tmp"), "b\r\nz\r\n");
        fx.write(QStringLiteral("data/catagory.vrx"),
                 "[CatType]\r\nCat1=\r\nCat2=\r\n[Cat2]\r\nHealth=\r\nTravel=\r\n");
        // The count of 5 deliberately differs from the two pages listed, so a test can tell which
        // of them enters the engine count: three records give 3 + 5 = 8, not 3 + 2 = 5.
        fx.write(QStringLiteral("data/batch.vrx"),
                 "[count]\r\ncount=5\r\n[batchlist]\r\np1.example.net=\r\np2.example.net=\r\n");
    }

    // Files that start-up should read must be written before this call. A test may call it again:
    // ws is then replaced by a new Workspace that reads the files as they are at that moment.
    void start()
    {
        ws = std::make_unique<Workspace>(fx.dir(), dialogs);
        NoStartupView view;
        Startup(*ws, view).run();
    }

    Lines keyList() const { return ws->engines.KeyList().entries(); }
    Lines engineList() const { return ws->engines.EngineList().entries(); }
    // Takes the names from the record lines themselves, which still include ignored engines;
    // keyList() and engineList() have them left out.
    Lines recordNames() const
    {
        Lines names;
        for (const QByteArray &line : ws->engines.EngineRecords().lines())
            names << nameOfLine(line).toByteArray();
        return names;
    }
    QString path(QStringView relative) const { return fx.dir().path(relative); }

    // Members are destroyed in reverse order, so ws goes first, while the dialogs and the
    // directory it was built with still exist. Keep it declared last.
    ProgramDirFixture fx;
    ScriptedDialogs dialogs;
    std::unique_ptr<Workspace> ws;
};

} // namespace

TEST_F(DatabaseChoiceTest, StartUpLoadsClassifiedsAndLeavesIgnoredEnginesOut)
{
    start();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(recordNames(), (Lines{"a", "b", "c"}));
    EXPECT_EQ(keyList(), (Lines{"a", "c"}));
    EXPECT_EQ(engineList(), (Lines{"a", "c"}));
    EXPECT_EQ(ws->engines.ExcludeList().entries(), (Lines{"b", "z"}));
    EXPECT_EQ(ws->engines.loaded(), path(DataPaths::ClassifiedsDatabase));
    EXPECT_EQ(ws->editor.record().Site_Name, "a");
    EXPECT_EQ(ws->editor.record()[EngineField::Title_Name], "t");
    EXPECT_EQ(ws->engines.keyListIndex(), 0);
    EXPECT_EQ(ws->databaseChoice.current(), Choice::Classifieds);
    EXPECT_TRUE(ws->batch.includeBatch());
    EXPECT_EQ(ws->batch.batchList().entries(), (Lines{"p1.example.net", "p2.example.net"}));
    EXPECT_EQ(ws->batch.engineCount(), 3 + 5); // counted before the ignore list was applied
    EXPECT_EQ(ws->editor.catTypes(), (Lines{"Cat1", "Cat2"}));
}

TEST_F(DatabaseChoiceTest, SearchEngines)
{
    start();
    // The index counts in the key list, which is a, c without the ignored b. In the records, index
    // 1 would be b.
    ws->editor.KeyListClick(1); // c, category type Cat2
    ws->databaseChoice.chooseSearchEngines();
    EXPECT_EQ(ws->engines.loaded(), path(DataPaths::SearchEngineDatabase));
    EXPECT_EQ(recordNames(), (Lines{"b", "c", "x", "y"}));
    EXPECT_EQ(keyList(), (Lines{"c", "x", "y"}));
    EXPECT_EQ(engineList(), keyList());
    EXPECT_FALSE(ws->batch.includeBatch());
    // All four records of engines.vrk count, the ignored b included, and no batch pages are added
    // because batch is now unchecked.
    EXPECT_EQ(ws->batch.engineCount(), 4);
    // The editor and the category lists keep what they showed.
    EXPECT_EQ(ws->editor.record()[EngineField::Site_Url], "http://c/");
    EXPECT_EQ(ws->editor.catList(), (Lines{"Health", "Travel"}));
    // The search engine database lists a "c" of its own: the record in the editor is not
    // its record, so no entry is selected.
    EXPECT_EQ(ws->engines.keyListIndex(), -1);
}

TEST_F(DatabaseChoiceTest, ClassifiedsShowsTheFirstEngineAndChecksBatch)
{
    start();
    ws->databaseChoice.chooseSearchEngines();
    ws->databaseChoice.chooseClassifieds();
    EXPECT_EQ(ws->databaseChoice.current(), Choice::Classifieds);
    EXPECT_EQ(keyList(), (Lines{"a", "c"}));
    EXPECT_TRUE(ws->batch.includeBatch());
    EXPECT_EQ(ws->batch.engineCount(), 8);
    EXPECT_EQ(ws->editor.record().Site_Name, "a");
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(DatabaseChoiceTest, AllEnginesListsANameOfBothFilesTwice)
{
    start();
    // Choosing all engines reads two files, and the loaded path is expected to stay at what it was
    // before.
    const QString loadedBefore = ws->engines.loaded();
    ws->databaseChoice.chooseAllEngines();
    EXPECT_EQ(recordNames(), (Lines{"a", "b", "b", "c", "c", "x", "y"}));
    // Both b entries are ignored, not only the first.
    EXPECT_EQ(keyList(), (Lines{"a", "c", "c", "x", "y"}));
    EXPECT_EQ(engineList(), keyList());
    EXPECT_EQ(ws->engines.loaded(), loadedBefore);
    EXPECT_TRUE(ws->batch.includeBatch());
    // 3 records from data.vrk and 4 from engines.vrk make 7, ignored ones included, plus the 5
    // batch pages.
    EXPECT_EQ(ws->batch.engineCount(), 7 + 5);
}

TEST_F(DatabaseChoiceTest, AllEnginesAfterACustomDatabaseHoldsOnlyTheTwoFiles)
{
    start();
    fx.write(QStringLiteral("data/custom/mine.vrx"), engineLine("q") + "\r\n" + engineLine("r") + "\r\n");
    dialogs.chooseFile(fx.path(QStringLiteral("data/custom/mine.vrx")));
    ws->databaseChoice.chooseCustomDatabase();
    EXPECT_EQ(recordNames(), (Lines{"q", "r"}));
    ws->databaseChoice.chooseAllEngines();
    // The names q and r are gone: the choice replaces the earlier records and does not add to
    // them.
    EXPECT_EQ(recordNames(), (Lines{"a", "b", "b", "c", "c", "x", "y"}));
}

TEST_F(DatabaseChoiceTest, CustomDatabaseAsksInTheCustomFolderAndReadsPlainOrScrambled)
{
    start();
    // Zed and ZED differ only in case and count as equal, so one is dropped. Sorting ignores case
    // too: b comes before Zed, although a byte comparison would put the capital Z first.
    fx.write(QStringLiteral("data/custom/plain.vrx"),
             engineLine("Zed") + "\r\n" + engineLine("b") + "\r\n" + engineLine("ZED") + "\r\n");
    fx.writeScrambled(QStringLiteral("data/custom/packed.CVK"), {engineLine("m"), engineLine("n")});

    dialogs.chooseFile(fx.path(QStringLiteral("data/custom/plain.vrx")));
    ws->databaseChoice.chooseCustomDatabase();
    const FileDialogRequest &request = dialogs.lastFileRequest();
    EXPECT_EQ(request.folder, path(DataPaths::CustomDatabaseFolder));
    EXPECT_EQ(request.fileName, QStringLiteral("custom.vrx"));
    EXPECT_EQ(request.filterName, QStringLiteral("Database files "));
    EXPECT_EQ(request.patterns, (QStringList{QStringLiteral("*.VRX"), QStringLiteral("*.CVK")}));
    EXPECT_EQ(recordNames(), (Lines{"b", "Zed"})); // equal lines dropped
    EXPECT_EQ(keyList(), (Lines{"Zed"}));
    EXPECT_EQ(ws->engines.loaded(), fx.path(QStringLiteral("data/custom/plain.vrx")));
    EXPECT_FALSE(ws->batch.includeBatch());
    EXPECT_EQ(ws->editor.record().Site_Name, "b"); // the first listed before the ignore list

    // The upper-case ending still selects the scrambled reading; read as plain text, the file
    // would not give m and n.
    dialogs.chooseFile(fx.path(QStringLiteral("data/custom/packed.CVK")));
    ws->databaseChoice.chooseCustomDatabase();
    EXPECT_EQ(keyList(), (Lines{"m", "n"}));
    EXPECT_EQ(ws->databaseChoice.current(), Choice::CustomDatabase);
}

TEST_F(DatabaseChoiceTest, CustomDatabaseCancelledOnlyAppliesTheIgnoreList)
{
    start();
    // Adding to the ignore list after start-up makes the effect visible: with a and b both
    // ignored, only c is left once the cancelled choice has applied the list.
    ws->engines.ExcludeList().add("a");
    // An empty path is how the scripted dialog reports a cancel.
    dialogs.chooseFile(QString());
    ws->databaseChoice.chooseCustomDatabase();
    EXPECT_EQ(recordNames(), (Lines{"a", "b", "c"}));
    EXPECT_EQ(keyList(), (Lines{"c"}));
}

TEST(DatabaseChoicePaths, ScrambledOnlyWhenTheFirstCvkEndsThePath)
{
    // The first ".cvk" in the whole path decides, in any case. In "/d/custom.cvk.cvk" it ends at
    // position 13 of 17, and in "/d.cvk/custom.cvk" it sits in the folder name, so both count as
    // plain.
    const QList<std::pair<QString, bool>> cases{
        {QStringLiteral("/d/custom.cvk"), true},      {QStringLiteral("/d/custom.CvK"), true},
        {QStringLiteral("/d/custom.vrx"), false},     {QStringLiteral("/d/custom.cvk.vrx"), false},
        {QStringLiteral("/d/custom.cvk.cvk"), false}, {QStringLiteral("/d.cvk/custom.cvk"), false},
        {QStringLiteral("/d/custom"), false},
    };
    for (const auto &[path, scrambled] : cases)
        EXPECT_EQ(DatabaseChoice::isScrambledCustomPath(path), scrambled) << path.toStdString();
}

TEST_F(DatabaseChoiceTest, UnreadableDatabaseKeepsTheRecordsAndSkipsTheRest)
{
    start();
    // Removed only after start-up, so that the classifieds are loaded and there is a state to
    // keep.
    QFile::remove(path(DataPaths::SearchEngineDatabase));
    ws->databaseChoice.chooseSearchEngines();
    EXPECT_EQ(dialogs.errors(),
              QStringList{QStringLiteral("Cannot open file ") + path(DataPaths::SearchEngineDatabase)});
    EXPECT_EQ(recordNames(), (Lines{"a", "b", "c"}));
    EXPECT_EQ(keyList(), (Lines{"a", "c"}));
    EXPECT_EQ(ws->engines.loaded(), path(DataPaths::ClassifiedsDatabase));
    EXPECT_TRUE(ws->batch.includeBatch()); // step 3 was not reached

    // Clears the first message, so that the size of 1 below counts only the failure of the custom
    // file, which was never written.
    dialogs.clear();
    dialogs.chooseFile(fx.path(QStringLiteral("data/custom/none.vrx")));
    ws->databaseChoice.chooseCustomDatabase();
    EXPECT_EQ(dialogs.errors().size(), 1);
    EXPECT_EQ(recordNames(), (Lines{"a", "b", "c"}));
}

TEST_F(DatabaseChoiceTest, AllEnginesWithItsSecondFileMissingStillLeavesIgnoredEnginesOut)
{
    start();
    QFile::remove(path(DataPaths::ClassifiedsDatabase));
    ws->databaseChoice.chooseAllEngines();
    EXPECT_EQ(dialogs.errors(),
              QStringList{QStringLiteral("Cannot open file ") + path(DataPaths::ClassifiedsDatabase)});
    // The search engine file is read first and its records stay when the second file fails. The a
    // of the earlier classifieds is gone, so the old records were already replaced.
    EXPECT_EQ(recordNames(), (Lines{"b", "c", "x", "y"}));
    EXPECT_EQ(keyList(), (Lines{"c", "x", "y"}));
}

TEST_F(DatabaseChoiceTest, BadBatchCountIsReportedAndTheChoiceGoesOn)
{
    // Overwrites the fixture's batch file before start-up reads it; "many" cannot be converted to
    // a number.
    fx.write(QStringLiteral("data/batch.vrx"), "[count]\r\ncount=many\r\n[batchlist]\r\nq=\r\n");
    start();
    EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("'many' is not a valid integer value")});
    // The count is 0 and not 3: the failed conversion leaves no total at all, even for the records
    // that were loaded. The batch list is still read.
    EXPECT_EQ(ws->batch.engineCount(), 0);
    EXPECT_EQ(ws->batch.batchList().entries(), Lines{"q"});
    dialogs.clear();
    ws->databaseChoice.chooseSearchEngines(); // unchecks batch: the count is not read
    EXPECT_TRUE(dialogs.errors().isEmpty());
    EXPECT_EQ(keyList(), (Lines{"c", "x", "y"}));
    EXPECT_EQ(ws->batch.engineCount(), 4);
}

TEST_F(DatabaseChoiceTest, OddDatabasesAndIgnoreLists)
{
    // Only a line without "=": one empty engine name, showing an empty record.
    fx.writeScrambled(QStringLiteral("data/data.vrk"), {"just some text"});
    fx.write(QStringLiteral("data/exclude.tmp"), "");
    start();
    // One entry with an empty name, which is not the same as an empty list.
    EXPECT_EQ(keyList(), Lines{""});
    TEngineRecord shown;
    // The expected record is a default one except for Method, which is GET even when the line
    // supplies no fields.
    shown[EngineField::Method] = "GET";
    EXPECT_EQ(ws->editor.record(), shown);
    EXPECT_TRUE(ws->engines.ExcludeList().isEmpty());

    // Missing exclude file: reported, ignore list empty, every engine listed.
    QFile::remove(path(DataPaths::ExcludeFile));
    // Leaves only the messages of the second start-up to compare.
    dialogs.clear();
    start();
    EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("Cannot open file ") + path(DataPaths::ExcludeFile)});
    EXPECT_EQ(keyList(), Lines{""});
}
