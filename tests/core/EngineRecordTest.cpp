/*
 * Checks the text form of an engine record and the sorted list that holds such lines. A line is a
 * name, "=", and 37 fields each closed by "|"; parsing it and building it again must give the same
 * bytes. The list keeps its lines in an order that ignores case, refuses a line it already holds
 * in other case, and finds a line by the text before its first "=". The last test compares bulk
 * loading and name lookup with slow, simple versions of the same work on random lines.
 */
#include "core/data/EngineRecord.h"
#include "core/data/SortedTextList.h"
#include "core/data/TextCompare.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using Lines = QList<QByteArray>;

namespace {
// Each field holds its own place in the line, counted from 1, so a value read from the wrong place
// gives itself away: the 10th field is "t10". The 20th holds the method instead.
QByteArray alphaLine(const QByteArray &method)
{
    QByteArray line = "Alpha=";
    for (int i = 1; i <= EngineFieldCount; ++i)
        line += (i == 20 ? method : "t" + QByteArray::number(i)) + '|';
    return line;
}
} // namespace

TEST(EngineRecord, ParsesEveryFieldInLineOrderAndBuildsTheSameLine)
{
    const QByteArray line = alphaLine("POST");
    const TEngineRecord r = ParseEngineRecord(line);
    EXPECT_EQ(r.Site_Name, "Alpha");
    EXPECT_EQ(r[EngineField::Site_Url], "t1");
    EXPECT_EQ(r[EngineField::cgi_url], "t2");
    EXPECT_EQ(r[EngineField::Title_Name], "t3");
    EXPECT_EQ(r[EngineField::Hidden], "t10");
    EXPECT_EQ(r[EngineField::Fax_Name], "t19");
    EXPECT_EQ(r[EngineField::Method], "POST");
    EXPECT_EQ(r[EngineField::Key1_Name], "t21");
    EXPECT_EQ(r[EngineField::Key16_Name], "t36");
    EXPECT_EQ(r[EngineField::Country_Name], "t37");
    EXPECT_TRUE(r.isPost());
    EXPECT_EQ(BuildEngineRecordLine(r), line);
}

TEST(EngineRecord, MethodIsPostOnlyWhenExactlyPOST)
{
    // The comparison is exact, so lower-case "post" does not count, and neither does an empty
    // method.
    EXPECT_FALSE(ParseEngineRecord(alphaLine("post")).isPost());
    EXPECT_FALSE(ParseEngineRecord(alphaLine("")).isPost());
    EXPECT_FALSE(ParseEngineRecord(alphaLine("GET")).isPost());
}

TEST(EngineRecord, ShortAndMalformedLines)
{
    const TEngineRecord beta = ParseEngineRecord("Beta=text|");
    EXPECT_EQ(beta.Site_Name, "Beta");
    EXPECT_EQ(beta[EngineField::Site_Url], "text");
    // Starts at 1 because field 0 holds "text"; the fields the line does not reach must be empty.
    for (int f = 1; f < EngineFieldCount; ++f)
        EXPECT_TRUE(beta.fields[std::size_t(f)].isEmpty()) << f;

    // Without its closing "|" the last field is lost.
    const TEngineRecord unclosed = ParseEngineRecord("Beta=text");
    EXPECT_EQ(unclosed.Site_Name, "Beta");
    EXPECT_EQ(unclosed, (TEngineRecord{"Beta", {}}));

    // Text after the 37th "|" is ignored; "=" and "&" belong to fields.
    QByteArray full = alphaLine("GET");
    // The name ends at the first "=", the one after "Alpha", so the later ones in "&a=1&b=2" stay
    // inside their field.
    full.replace("t10|", "&a=1&b=2|");
    const TEngineRecord withHidden = ParseEngineRecord(full + "extra|more");
    EXPECT_EQ(withHidden[EngineField::Hidden], "&a=1&b=2");
    EXPECT_EQ(BuildEngineRecordLine(withHidden), full);

    // No "=": no name and no fields.
    EXPECT_EQ(ParseEngineRecord("no equals|at|all|"), TEngineRecord());
    EXPECT_EQ(BuildEngineRecordLine(TEngineRecord{"Empty", {}}), "Empty=" + QByteArray(37, '|'));
}

TEST(EngineRecord, ExtractorRowsCoverEveryRowOnce)
{
    // Row 0 belongs to no field and is put in by hand. After sorting, value i must stand at index
    // i; two fields sharing a row would push a later value out of step.
    QList<int> rows{0};
    for (int f = 0; f < EngineFieldCount; ++f)
        rows << engineFieldInfo(EngineField(f)).extractorRow;
    std::sort(rows.begin(), rows.end());
    for (int i = 0; i < ExtractorRowCount; ++i)
        EXPECT_EQ(rows[i], i);
    EXPECT_STREQ(extractorRowCaption(20), "Method");
    // Rows do not follow the line order: Country is the 37th field of a line but has row 9, and
    // Keyword16 is the 36th field but has row 37.
    EXPECT_STREQ(extractorRowCaption(9), "Country");
    EXPECT_STREQ(extractorRowCaption(37), "Keyword16");
}

TEST(SortedTextList, FindsByNameWithoutRegardToCaseFirstMatchInListOrder)
{
    SortedTextList list;
    // Two lines bear the name "alpha" in different case; "Alpha=1|" sorts before "ALPHA=2|b" and
    // must be the one found. "alpha-x" and "alphabet" are near misses that share its beginning.
    list.assign({"alpha-x=3|", "Alpha=1|", "ALPHA=2|b", "alphabet=4|", "=empty|", "no equals"});
    const qsizetype i = list.indexOfName("alpha");
    ASSERT_GE(i, 0);
    EXPECT_EQ(list.at(i), "Alpha=1|");
    EXPECT_EQ(list.indexOfName("ALPHABET"), list.lines().indexOf("alphabet=4|"));
    EXPECT_EQ(list.at(list.indexOfName("")), "=empty|");
    EXPECT_EQ(list.indexOfName("no equals"), -1);
    EXPECT_EQ(list.indexOfName("alph"), -1);
    EXPECT_EQ(list.indexOfName("alpha=1|"), -1);
}

TEST(SortedTextList, AddingALineEqualExceptForCaseChangesNothing)
{
    SortedTextList list;
    list.assign({"Gamma=1|", "beta=2|"});
    const Lines before = list.lines();
    EXPECT_FALSE(list.add("BETA=2|"));
    EXPECT_EQ(list.lines(), before);
    EXPECT_TRUE(list.add("alpha=0|"));
    // "beta" stands before "Gamma", although a plain byte comparison would put the capital first.
    EXPECT_EQ(list.lines(), (Lines{"alpha=0|", "beta=2|", "Gamma=1|"}));
}

TEST(SortedTextList, ReplaceRestoresTheOrder)
{
    SortedTextList list;
    list.assign({"a=1|", "m=2|", "z=3|"});
    list.replaceAt(list.indexOfName("a"), "q=9|");
    EXPECT_EQ(list.lines(), (Lines{"m=2|", "q=9|", "z=3|"}));
}

// Bulk loading must give exactly the list that adding the lines one by one gives, and
// the binary search by name must find what a walk from the top finds.
TEST(SortedTextList, BulkLoadAndLookupAgreeWithOneByOne)
{
    // The fixed seed makes a failing round come back on the next run.
    QRandomGenerator rng(20261216);
    // So few characters, two of them in both cases, make equal lines and equal names frequent; "-"
    // and "_" test how the order treats characters next to "=".
    const QByteArray alphabet = "aAbB=-_|";
    for (int round = 0; round < 300; ++round) {
        Lines lines;
        const int n = rng.bounded(30);
        for (int i = 0; i < n; ++i) {
            QByteArray line;
            const int len = rng.bounded(6);
            for (int j = 0; j < len; ++j)
                line += alphabet[rng.bounded(alphabet.size())];
            lines << line;
        }
        SortedTextList bulk;
        // The first half goes into an empty list and the rest is merged into a filled one: 7 lines
        // split into 3 and 4. Empty halves occur too, as n may be 0.
        bulk.assign(lines.mid(0, n / 2));
        bulk.addAll(lines.mid(n / 2));
        SortedTextList single;
        for (const QByteArray &line : lines)
            single.add(line);
        ASSERT_EQ(bulk.lines(), single.lines());

        for (const QByteArray &probe : {QByteArray("a"), QByteArray("AB"), QByteArray(""), QByteArray("b-")}) {
            // The slow walk serves as the reference: it stops at the first line whose text before
            // "=" equals the probe, and stays at -1 if there is none.
            qsizetype expected = -1;
            for (qsizetype i = 0; i < single.size(); ++i) {
                const qsizetype eq = single.at(i).indexOf('=');
                if (eq >= 0 && TextCompare::equalIgnoringCase(single.at(i).first(eq), probe)) {
                    expected = i;
                    break;
                }
            }
            ASSERT_EQ(bulk.indexOfName(probe), expected) << probe.toStdString();
        }
    }
}
