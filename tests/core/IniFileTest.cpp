/*
 * Pins down how INI text is read and rewritten on disk, and how category lookups behave on top of
 * it. All but the last test make a scratch folder through the fixture, put raw bytes in it, work
 * on them through the class under test, and compare returned values or the exact file bytes.
 * Comparing bytes is what holds line endings, blank lines and comments in place. Reads and writes
 * alternate on one object, so a write must show at once in the file and in the next read. The last
 * test reads the shipped category file instead.
 */
#include "core/data/CategoryFile.h"
#include "core/data/IniFile.h"
#include "core/data/UserError.h"
#include "support/ProgramDirFixture.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using Lines = QList<QByteArray>;

TEST(IniFile, ReadsAsPrivateProfileFilesDo)
{
    ProgramDirFixture fx;
    // One text holds the awkward shapes together: words before a section, a header ended by a lone
    // line feed, blanks around a key, and a second section whose name differs only in case.
    fx.write(QStringLiteral("a.ini"), "junk before any section\r\n"
                                      "[Proxy]\n"
                                      "  ProxyHost =  proxy1  \r\n"
                                      "; a comment = not a key\r\n"
                                      "Quoted=\"  kept inside  \"\r\n"
                                      "Single='x'\r\n"
                                      "Half=\"open\r\n"
                                      "Query=http://h/p?a=1&b=2\r\n"
                                      "NoValue\r\n"
                                      "\r\n"
                                      "[proxy]\r\n"
                                      "ProxyHost=second section of the same name is not read\r\n"
                                      "[Long]\r\n"
                                      "v=" + QByteArray(2000, 'x')
                                          + "\r\n");
    const TIniFile ini(fx.path(QStringLiteral("a.ini")));
    // Section and key match without regard to case, and the first section of a name wins over a
    // later one.
    EXPECT_EQ(ini.ReadString("PROXY", "proxyhost"), "proxy1");
    // A matching pair of quotes, single or double, comes off and the blanks inside it stay. A
    // quote without a partner belongs to the value.
    EXPECT_EQ(ini.ReadString("Proxy", "Quoted"), "  kept inside  ");
    EXPECT_EQ(ini.ReadString("Proxy", "Single"), "x");
    EXPECT_EQ(ini.ReadString("Proxy", "Half"), "\"open");
    EXPECT_EQ(ini.ReadString("Proxy", "Query"), "http://h/p?a=1&b=2");
    // A comment line holds no key, even when it is asked for by its exact text.
    EXPECT_EQ(ini.ReadString("Proxy", "; a comment", "def"), "def");
    EXPECT_EQ(ini.ReadString("Proxy", "missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("Nowhere", "ProxyHost", "def"), "def");
    // Keys come back in file order and in their stored spelling. NoValue counts as a key although
    // its line has no "=".
    EXPECT_EQ(ini.ReadSection("proxy"), (Lines{"ProxyHost", "Quoted", "Single", "Half", "Query", "NoValue"}));
    // The stored value has 2000 bytes; a read returns the first 1023.
    EXPECT_EQ(ini.ReadString("Long", "v").size(), 1023);
    EXPECT_TRUE(ini.SectionExists("LONG"));

    // A file that does not exist reads as an empty one, and reading must not create it.
    const TIniFile missing(fx.path(QStringLiteral("none.ini")));
    EXPECT_EQ(missing.ReadString("a", "b", "def"), "def");
    EXPECT_TRUE(missing.ReadSection("a").isEmpty());
    EXPECT_FALSE(fx.exists(QStringLiteral("none.ini")));
}

TEST(IniFile, AByteOrderMarkIsSkippedAndKept)
{
    ProgramDirFixture fx;
    // If the three leading bytes were taken as text, the first line would not start with "[" and
    // the section would be lost.
    fx.write(QStringLiteral("cat.vrx"), "\xEF\xBB\xBF[CatType]\r\nCat1=\r\nCat2=\r\n");
    TIniFile ini(fx.path(QStringLiteral("cat.vrx")));
    EXPECT_EQ(ini.ReadSection("CatType"), (Lines{"Cat1", "Cat2"}));
    ini.WriteString("CatType", "Cat3", "");
    EXPECT_EQ(fx.read(QStringLiteral("cat.vrx")), "\xEF\xBB\xBF[CatType]\r\nCat1=\r\nCat2=\r\nCat3=\r\n");
}

TEST(IniFile, KeyListStopsAt8192BytesOfNames)
{
    ProgramDirFixture fx;
    QByteArray text = "[S]\r\n";
    for (int i = 0; i < 1000; ++i)
        text += QByteArray::number(100000000 + i) + "=\r\n"; // 9 characters + terminator each
    fx.write(QStringLiteral("k.ini"), text);
    const Lines keys = TIniFile(fx.path(QStringLiteral("k.ini"))).ReadSection("S");
    // One byte of the 8192 is set aside, so 8191 / 10 = 819 whole names fit and the remaining 181
    // of the 1000 are dropped.
    EXPECT_EQ(keys.size(), (8192 - 1) / 10);
    EXPECT_EQ(keys.first(), "100000000");
}

TEST(IniFile, WritesInPlaceAndCreatesWhatIsMissing)
{
    ProgramDirFixture fx;
    TIniFile ini(fx.path(QStringLiteral("w.ini")));
    ini.WriteString("Session", "Count", "0");
    ini.WriteString("List", "0", "A");
    ini.WriteBool("List", "flag", true);
    // An empty line is put before a section that is added after another one, and a bool is stored
    // as 1 or 0.
    EXPECT_EQ(fx.read(QStringLiteral("w.ini")), "[Session]\r\nCount=0\r\n\r\n[List]\r\n0=A\r\nflag=1\r\n");

    ini.WriteString("session", "COUNT", "2");
    ini.WriteString("Session", "New", "n");
    ini.WriteBool("List", "flag", false);
    // Updating keeps the spelling already in the file, Count rather than COUNT. A new key goes
    // before the empty line that closes its section.
    EXPECT_EQ(fx.read(QStringLiteral("w.ini")), "[Session]\r\nCount=2\r\nNew=n\r\n\r\n[List]\r\n0=A\r\nflag=0\r\n");

    ini.EraseSection("LIST");
    // The empty line in front of the erased header belongs to the section before it, so it stays.
    EXPECT_EQ(fx.read(QStringLiteral("w.ini")), "[Session]\r\nCount=2\r\nNew=n\r\n\r\n");
    EXPECT_FALSE(ini.SectionExists("List"));

    // A line break in a value cannot start lines (or sections) of its own.
    ini.WriteString("Session", "Evil", "x\r\n[List]\r\n0=injected");
    EXPECT_FALSE(ini.SectionExists("List"));
    // CR and LF each turn into one blank, which is why every former line break shows as two.
    EXPECT_EQ(ini.ReadString("Session", "Evil"), "x  [List]  0=injected");
}

TEST(IniFile, KeepsCommentsAndUnknownLinesWhenWriting)
{
    ProgramDirFixture fx;
    const QByteArray original = "; header comment\r\n[A]\r\nk=1\r\n; note\r\n\r\n[B]\r\nx=2\r\n";
    fx.write(QStringLiteral("c.ini"), original);
    TIniFile ini(fx.path(QStringLiteral("c.ini")));
    ini.WriteString("A", "k2", "v");
    EXPECT_EQ(fx.read(QStringLiteral("c.ini")),
              "; header comment\r\n[A]\r\nk=1\r\n; note\r\nk2=v\r\n\r\n[B]\r\nx=2\r\n");
}

TEST(IniFile, RefusedWriteNamesThePathAndKeepsTheFile)
{
    ProgramDirFixture fx;
    fx.write(QStringLiteral("blocker"), "file");
    // A plain file stands where the folder would have to be, so the write fails whatever rights
    // the test runs with.
    TIniFile ini(fx.path(QStringLiteral("blocker/x.ini")));
    try {
        ini.WriteString("S", "k", "v");
        FAIL() << "no error";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + fx.path(QStringLiteral("blocker/x.ini")));
    }
    EXPECT_EQ(fx.read(QStringLiteral("blocker")), "file");
}

// The batch form must give the very file that the same operations give one by one.
TEST(IniFile, BatchGivesTheSameFileAsSingleOperations)
{
    // The fixed seed repeats the same operations on each run, so a failing round can be
    // reproduced.
    QRandomGenerator rng(7);
    for (int round = 0; round < 100; ++round) {
        ProgramDirFixture fx;
        fx.write(QStringLiteral("one.ini"), "; start\r\n[List]\r\n0=x\r\n\r\n[Other]\r\nk=v\r\n");
        fx.write(QStringLiteral("batch.ini"), fx.read(QStringLiteral("one.ini")));
        TIniFile one(fx.path(QStringLiteral("one.ini")));
        TIniFile::Batch batch(TIniFile(fx.path(QStringLiteral("batch.ini"))));
        const int ops = rng.bounded(1, 40);
        for (int i = 0; i < ops; ++i) {
            // Two of the four sections do not exist at the start, and there are only five keys, so
            // the operations mix creating, overwriting and erasing.
            const QByteArray section = QList<QByteArray>{"List", "session", "Other", "New"}[rng.bounded(4)];
            const QByteArray key = QByteArray::number(rng.bounded(5));
            if (rng.bounded(6) == 0) {
                one.EraseSection(section);
                batch.EraseSection(section);
            } else {
                const QByteArray value = "v" + QByteArray::number(rng.bounded(100));
                one.WriteString(section, key, value);
                batch.WriteString(section, key, value);
            }
        }
        batch.commit();
        ASSERT_EQ(fx.read(QStringLiteral("batch.ini")), fx.read(QStringLiteral("one.ini")));
    }
}

TEST(CategoryFile, TypesCategoriesAndMapping)
{
    ProgramDirFixture fx;
    fx.write(QStringLiteral("cat.vrx"), "[CatType]\r\nCat1=\r\nCat2=\r\n[Cat1]\r\nBusiness=\r\nOther=\r\n"
                                        "[SubCat1]\r\nBusiness=Business\r\nWeb_Stuff=Other\r\n");
    CategoryFile cats;
    EXPECT_TRUE(cats.categoryTypes().isEmpty()); // not opened yet
    cats.open(fx.path(QStringLiteral("cat.vrx")));
    EXPECT_EQ(cats.categoryTypes(), (Lines{"Cat1", "Cat2"}));
    EXPECT_EQ(cats.categories("cat1"), (Lines{"Business", "Other"}));
    EXPECT_TRUE(cats.categories("Cat2").isEmpty());
    EXPECT_EQ(cats.MapCategory("Cat1", "web_stuff"), "Other");
    // A type without a mapping section and a category without an entry both give an empty text,
    // not an error.
    EXPECT_EQ(cats.MapCategory("Cat2", "Business"), "");
    EXPECT_EQ(cats.MapCategory("Cat1", "Travel"), "");

    // Every lookup sees the file as it is now: changed to a text of the same length,
    // removed, and back.
    fx.write(QStringLiteral("cat.vrx"), "[SubCat1]\r\nWeb_Stuff=Webby\r\n");
    // Webby and Other have five letters each, so the file size cannot reveal the change.
    EXPECT_EQ(cats.MapCategory("Cat1", "Web_Stuff"), "Webby");
    fx.write(QStringLiteral("cat.vrx"), "[SubCat1]\r\nWeb_Stuff=Other\r\n");
    EXPECT_EQ(cats.MapCategory("Cat1", "Web_Stuff"), "Other");
    QFile::remove(fx.path(QStringLiteral("cat.vrx")));
    EXPECT_EQ(cats.MapCategory("Cat1", "Web_Stuff"), "");
    EXPECT_TRUE(cats.categoryTypes().isEmpty());
}

TEST(CategoryFile, ShippedFileListsTheThreeTypesFirstAndMapsEverySessionCategory)
{
    CategoryFile cats;
    cats.open(QStringLiteral(ORVANE_TEMPLATE_DIR "/data/catagory.vrx"));
    const Lines types = cats.categoryTypes();
    ASSERT_GE(types.size(), 3);
    EXPECT_EQ(types.mid(0, 3), (Lines{"Cat1", "Cat2", "Cat3"}));
    const Lines sessionCategories{"Miscellaneous", "Automotive", "Business",       "Communications", "Community",
                                  "Computers",     "Consumer",   "Education",      "Employment",     "Entertainment",
                                  "Finance",       "Government", "Health",         "Internet",       "Manufacturing",
                                  "Media",         "Medical",    "News",           "Opportunities",  "Personal",
                                  "Politics",      "Publishing", "Recreation",     "Reference",      "Religion",
                                  "Sci-Tech",      "Services",   "Transportation", "Travel",         "Web_Stuff"};
    for (const QByteArray &type : types) {
        const Lines offered = cats.categories(type);
        for (const QByteArray &category : sessionCategories) {
            const QByteArray mapped = cats.MapCategory(type, category);
            // An unmapped category comes back empty and fails here unless the type offers an empty
            // name, so this also catches gaps in the mapping.
            EXPECT_TRUE(offered.contains(mapped)) << type.toStdString() << " " << category.toStdString();
        }
    }
}
