#include "core/data/DataPaths.h"
#include "core/data/IniFile.h"
#include "core/data/SessionStore.h"
#include "core/data/UserError.h"
#include "support/ProgramDirFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString ListFile = QStringLiteral("data/session/session.vrx");

TSessionRecord sampleRecord(const QByteArray &name)
{
    TSessionRecord record;
    record.name = name;
    for (int f = 0; f < SessionFieldCount; ++f)
        record.values[std::size_t(f)] = name + '-' + sessionKey(SessionField(f)).toByteArray();
    return record;
}

} // namespace

TEST(SessionStore, ListFileLayoutFromScratchAndWhenEmptied)
{
    ProgramDirFixture fx;
    TSessionStore store(fx.dir());
    // What saving A, B and C one after the other leaves.
    store.SaveList({"A"});
    store.SaveList({"A", "B"});
    store.SaveList({"A", "B", "C"});
    EXPECT_EQ(fx.read(ListFile), "[Session]\r\nCount=2\r\n\r\n[List]\r\n0=A\r\n1=B\r\n2=C\r\n");
    EXPECT_EQ(store.LoadList(), (QList<QByteArray>{"A", "B", "C"}));

    // Emptied: no "List" section, and "Count" keeps its last value.
    store.SaveList({});
    const TIniFile file(fx.path(ListFile));
    EXPECT_FALSE(file.SectionExists("List"));
    EXPECT_EQ(file.ReadString("Session", "Count"), "2");
    EXPECT_TRUE(store.LoadList().isEmpty());
}

TEST(SessionStore, LoadListMapsLinesToPositions)
{
    ProgramDirFixture fx;
    TSessionStore store(fx.dir());
    EXPECT_TRUE(store.LoadList().isEmpty()); // no file, no message

    // A gap in a hand-edited file: two lines give positions 0 and 1, so "2" is not shown.
    fx.write(ListFile, "[List]\r\n0=A\r\n2=C\r\n[Session]\r\nCount=2\r\n");
    EXPECT_EQ(store.LoadList(), (QList<QByteArray>{"A", ""}));
    // Keys in another order are found by name.
    fx.write(ListFile, "[list]\r\n1=B\r\n0=A\r\n");
    EXPECT_EQ(store.LoadList(), (QList<QByteArray>{"A", "B"}));
}

TEST(SessionStore, FindStoredComparesExactlyWithinTheWorkingLength)
{
    ProgramDirFixture fx;
    TSessionStore store(fx.dir());
    store.SaveList({"Site", "Other", "Last"});
    EXPECT_EQ(store.FindStored("Other", 3), 1);
    EXPECT_FALSE(store.FindStored("site", 3)); // letter case counts
    EXPECT_FALSE(store.FindStored("Last", 2)); // only the first `count` entries
    EXPECT_EQ(store.checkSave("Site", 3), TSessionStore::SaveOutcome::Exists);
    EXPECT_EQ(store.checkSave("site", 3), TSessionStore::SaveOutcome::Added);
    EXPECT_EQ(store.checkSave("Site", 0), TSessionStore::SaveOutcome::Added); // empty working list
}

TEST(SessionStore, NameRules)
{
    using Outcome = TSessionStore::SaveOutcome;
    const struct
    {
        QByteArray name;
        Outcome outcome;
    } cases[] = {
        {"list", Outcome::ReservedName},
        {"LIST", Outcome::ReservedName},
        {"session", Outcome::ReservedName},
        {"Session", Outcome::ReservedName},
        {"", Outcome::NoName},
        {"a/b", Outcome::ForbiddenChar},
        {"..\\x", Outcome::ForbiddenChar},
        {QByteArray("a\0b", 3), Outcome::ForbiddenChar},
        // A line break would not survive the list file; every control byte is refused.
        {"pasted\nname", Outcome::ForbiddenChar},
        {"a\rb", Outcome::ForbiddenChar},
        {"a\x01", Outcome::ForbiddenChar},
        {"a\x7f", Outcome::ForbiddenChar},
        // Only UTF-8 becomes a file name byte for byte.
        {"Caf\xe9", Outcome::ForbiddenChar},
        {"Caf\xc3\xa9", Outcome::Added},
        {"../../rkd", Outcome::ForbiddenChar},
        {"lists", Outcome::Added},
        {"my site", Outcome::Added},
        {"..", Outcome::Added},
    };
    ProgramDirFixture fx;
    TSessionStore store(fx.dir());
    for (const auto &c : cases) {
        EXPECT_EQ(store.checkSave(c.name, 0), c.outcome) << c.name.toStdString();
        // No path is ever built from a name that could leave the session folder.
        if (const auto path = store.sessionFileName(c.name))
            EXPECT_EQ(QFileInfo(*path).absolutePath(), QDir(fx.path(QStringLiteral("data/session"))).absolutePath());
        else
            EXPECT_EQ(c.outcome, Outcome::ForbiddenChar);
    }
}

TEST(SessionStore, TheFileNameIsTheNamesBytes)
{
    ProgramDirFixture fx;
    TSessionStore store(fx.dir());
    TSessionRecord record = sampleRecord("Caf\xc3\xa9 ~ \xe2\x82\xac");
    store.WriteSession(record);
    const QStringList files = QDir(fx.path(QStringLiteral("data/session"))).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFile::encodeName(files[0]), "Caf\xc3\xa9 ~ \xe2\x82\xac.vrx");
    EXPECT_EQ(store.ReadSession(record.name), record);
    // The same letters in another encoding are another name, with no file of its own.
    EXPECT_FALSE(store.sessionFileName("Caf\xe9 ~ \x80"));
    EXPECT_EQ(store.ReadSession("Caf\xe9 ~ \x80")[SessionField::Url], "");
}

TEST(SessionStore, SessionFileRoundTripAndKeyOrder)
{
    ProgramDirFixture fx;
    TSessionStore store(fx.dir());
    TSessionRecord record = sampleRecord("my site ");
    // Values that a plain key=value line would not give back.
    record[SessionField::Url] = "http://www.example.com/cgi?a=1&b=2";
    record[SessionField::Title] = "  \"Quoted title\"";
    record[SessionField::Description] = "'both'";
    record[SessionField::Key16] = "";
    store.WriteSession(record);

    EXPECT_EQ(store.ReadSession("my site "), record);
    const TIniFile file(fx.path(QStringLiteral("data/session/my site .vrx")));
    QList<QByteArray> keys;
    for (int f = 0; f < SessionFieldCount; ++f)
        keys << sessionKey(SessionField(f)).toByteArray();
    EXPECT_EQ(file.ReadSection("my site"), keys);
    EXPECT_EQ(keys[4], "catagory");

    // Writing again overwrites every key in place, empty values included.
    TSessionRecord emptied;
    emptied.name = "my site ";
    store.WriteSession(emptied);
    EXPECT_EQ(store.ReadSession("my site "), emptied);
    EXPECT_EQ(file.ReadSection("my site").size(), SessionFieldCount);
}

TEST(SessionStore, HandWrittenAndMissingSessionFilesReadWithoutComplaint)
{
    ProgramDirFixture fx;
    TSessionStore store(fx.dir());
    fx.write(QStringLiteral("data/session/S.vrx"),
             "[S]\r\nkey16=last\r\nCATAGORY=News\r\nurl=http://x.example.com/?q=1\r\n");
    const TSessionRecord record = store.ReadSession("S");
    EXPECT_EQ(record[SessionField::Key16], "last");
    EXPECT_EQ(record[SessionField::Catagory], "News");
    EXPECT_EQ(record[SessionField::Url], "http://x.example.com/?q=1");
    EXPECT_EQ(record[SessionField::Title], "");

    TSessionRecord none;
    none.name = "missing";
    EXPECT_EQ(store.ReadSession("missing"), none);
    fx.write(QStringLiteral("rkd.vrx"), "[../rkd]\r\nurl=outside\r\n");
    EXPECT_EQ(store.ReadSession("../rkd")[SessionField::Url], "");
}

TEST(SessionStore, RefusedWritesSayWhere)
{
    ProgramDirFixture fx;
    TSessionStore store(fx.dir());
    // A folder standing where the file should be refuses every write, also for root.
    QDir().mkpath(fx.path(QStringLiteral("data/session/B.vrx")));
    try {
        store.WriteSession(sampleRecord("B"));
        ADD_FAILURE() << "no error";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + fx.path(QStringLiteral("data/session/B.vrx")));
    }
    EXPECT_THROW(store.WriteSession(sampleRecord("a/b")), UserError);

    QDir().mkpath(fx.path(ListFile));
    try {
        store.SaveList({"A"});
        ADD_FAILURE() << "no error";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + fx.path(ListFile));
    }
}

TEST(SessionStore, SavesInAGroupReachTheListFileAtTheCommit)
{
    ProgramDirFixture fx;
    TSessionStore store(fx.dir());
    store.WriteSession(sampleRecord("Before"));
    store.openGroup();
    for (const char *name : {"A", "B"})
        store.WriteSession(sampleRecord(name));
    store.SaveList({"A"}, TSessionStore::ListChange::AppendedOne);
    store.SaveList({"A", "B"}, TSessionStore::ListChange::AppendedOne);
    // The files are there and whole at once, made like any other; the list waits, and the
    // names it will hold are found.
    EXPECT_EQ(store.ReadSession("B").values, sampleRecord("B").values);
    EXPECT_EQ(QFile::permissions(fx.path(QStringLiteral("data/session/A.vrx"))),
              QFile::permissions(fx.path(QStringLiteral("data/session/Before.vrx"))));
    EXPECT_FALSE(fx.exists(ListFile));
    EXPECT_EQ(store.FindStored("B", 2), 1);
    EXPECT_EQ(store.FindStored("B", 1), std::nullopt);

    // A list that changed otherwise is taken whole, and appends go on from it.
    store.SaveList({"B"});
    store.SaveList({"B", "B", "C"}, TSessionStore::ListChange::AppendedOne); // not one more: taken whole
    store.SaveList({"B", "B", "C", "B"}, TSessionStore::ListChange::AppendedOne);
    EXPECT_EQ(store.FindStored("B", 4), 0);
    EXPECT_EQ(store.FindStored("C", 4), 2);

    // A commit the file system refuses keeps the list for the next one.
    QDir().mkpath(fx.path(ListFile));
    EXPECT_THROW(store.commitGroup(), UserError);
    QDir().rmdir(fx.path(ListFile));
    store.commitGroup();
    EXPECT_EQ(fx.read(ListFile), "[Session]\r\nCount=3\r\n\r\n[List]\r\n0=B\r\n1=B\r\n2=C\r\n3=B\r\n");

    // A close that fails keeps the group and what it holds; once closed, every save
    // writes the list at once.
    store.SaveList({"B", "B", "C", "B", "D"}, TSessionStore::ListChange::AppendedOne);
    QFile::remove(fx.path(ListFile));
    QDir().mkpath(fx.path(ListFile));
    EXPECT_THROW(store.closeGroup(), UserError);
    EXPECT_TRUE(store.isGroupOpen());
    EXPECT_EQ(store.FindStored("D", 5), 4);
    QDir().rmdir(fx.path(ListFile));
    store.closeGroup();
    EXPECT_EQ(store.LoadList(), (QList<QByteArray>{"B", "B", "C", "B", "D"}));
    EXPECT_FALSE(store.isGroupOpen());
    store.SaveList({"Z"});
    EXPECT_EQ(store.LoadList(), (QList<QByteArray>{"Z"}));
}
