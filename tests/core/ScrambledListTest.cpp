/*
 * Pins down how a list of byte lines is stored as a scrambled file and read back. Round trips
 * alone would pass if writer and reader shared a mistake, so one test fixes the exact stored bytes
 * and others compare the file functions with scrambleBytes, joinLines and splitLines working in
 * memory. The plain-text readers run on the same content, so both kinds of file must split into
 * lines and stop at a NUL alike. Failures must arrive as UserError with the path in the message.
 * Each test that touches files creates its own fixture.
 */
#include "core/data/ScrambledList.h"
#include "core/data/TextLines.h"
#include "core/data/SortedTextList.h"
#include "core/data/UserError.h"
#include "support/ProgramDirFixture.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using Lines = QList<QByteArray>;

TEST(ScrambledList, WritesAndReadsBackTheSameLinesIncludingEmptyAndHighBytes)
{
    ProgramDirFixture fx;
    // The list holds what a text reader might lose: empty lines, outer spaces, bytes above 7F and
    // a line that ends with the separator.
    const Lines lines{"first", "", "  spaced  ", QByteArray("\xe9t\xe9\xff", 4), "", "last=a|b|"};
    WriteScrambledList(lines, fx.path(QStringLiteral("list.vrk")));
    EXPECT_EQ(ReadScrambledList(fx.path(QStringLiteral("list.vrk"))), lines);
    // No header or length: the file is as long as the text with CR LF after every line.
    EXPECT_EQ(fx.read(QStringLiteral("list.vrk")).size(), joinLines(lines).size());
}

TEST(ScrambledList, EmptyListAndZeroByteFile)
{
    ProgramDirFixture fx;
    WriteScrambledList({}, fx.path(QStringLiteral("empty.vrk")));
    // Checked on its own so that the empty read below comes from a real file of zero bytes: an
    // empty list is still written.
    EXPECT_TRUE(fx.exists(QStringLiteral("empty.vrk")));
    EXPECT_TRUE(fx.read(QStringLiteral("empty.vrk")).isEmpty());
    EXPECT_TRUE(ReadScrambledList(fx.path(QStringLiteral("empty.vrk"))).isEmpty());
}

TEST(ScrambledList, ScrambleFileMatchesTheWriterForCrLfText)
{
    ProgramDirFixture fx;
    // joinLines ends every line with CR LF, the empty last one too, so the plain file is 8+2 + 7+2
    // + 0+2 = 21 bytes. Other line breaks are not compared here.
    const Lines lines{"alpha=1|", "beta=2|", ""};
    fx.write(QStringLiteral("plain.txt"), joinLines(lines));
    ScrambleFile(fx.path(QStringLiteral("plain.txt")), fx.path(QStringLiteral("scrambled.vrk")));
    WriteScrambledList(lines, fx.path(QStringLiteral("written.vrk")));
    EXPECT_EQ(fx.read(QStringLiteral("scrambled.vrk")), fx.read(QStringLiteral("written.vrk")));

    // In place: source and target the same file.
    ScrambleFile(fx.path(QStringLiteral("plain.txt")), fx.path(QStringLiteral("plain.txt")));
    // plain.txt now holds its own scrambled form, so written.vrk serves as the reference.
    EXPECT_EQ(fx.read(QStringLiteral("plain.txt")), fx.read(QStringLiteral("written.vrk")));
}

// Each key is cut to its low 16 bits, and its high byte is XORed with the text byte. The stored
// byte, not the plain one, goes into the next key.
TEST(ScrambledList, KnownBytesWorkedOutFromTheFormula)
{
    // key 3A7D: 'A' 41 ^ 3A = 7B; key (3A7D + 7B) * 9E35 + 2F61 = 74B9
    // key 74B9: 'B' 42 ^ 74 = 36; key (74B9 + 36) * 9E35 + 2F61 = E6DC
    // key E6DC: CR 0D ^ E6 = EB; key (E6DC + EB) * 9E35 + 2F61 = FD94
    // key FD94: LF 0A ^ FD = F7
    const QByteArray stored = "\x7b\x36\xeb\xf7";
    ProgramDirFixture fx;
    WriteScrambledList({"AB"}, fx.path(QStringLiteral("ab.vrk")));
    EXPECT_EQ(fx.read(QStringLiteral("ab.vrk")), stored);
    fx.write(QStringLiteral("known.vrk"), stored);
    EXPECT_EQ(ReadScrambledList(fx.path(QStringLiteral("known.vrk"))), QList<QByteArray>{"AB"});
}

TEST(ScrambledList, FirstByteAndKeyChaining)
{
    const QByteArray plain = "Hello, engines\r\n";
    const QByteArray stored = Scramble::scrambleBytes(plain);
    ASSERT_EQ(stored.size(), plain.size());
    // Only the first byte depends on the start key alone: 'H' 48 ^ 3A = 72.
    EXPECT_EQ(static_cast<unsigned char>(stored[0]), static_cast<unsigned char>(plain[0]) ^ (Scramble::StartKey >> 8));
    EXPECT_EQ(Scramble::unscrambleBytes(stored), plain);

    // The stored byte feeds the key: changing one changes the plain byte at that place
    // and the bytes after it.
    QByteArray damaged = stored;
    // The flip passes straight through the XOR, so 'l' 6C decodes as 6C ^ 5A = 36, which is '6'.
    // Earlier bytes stay intact because their keys were made before it.
    damaged[3] = char(damaged[3] ^ 0x5a);
    const QByteArray decoded = Scramble::unscrambleBytes(damaged);
    EXPECT_EQ(decoded.first(3), plain.first(3));
    EXPECT_NE(decoded[3], plain[3]);
    // The tail is compared as a whole, since a single byte can still match when two different keys
    // share a high byte.
    EXPECT_NE(decoded.sliced(4), plain.sliced(4));
}

TEST(ScrambledList, LineSplittingRules)
{
    struct Case
    {
        QByteArray text;
        Lines lines;
    };
    // CR, LF and CR LF each count as one break, but LF CR counts as two. A break at the end adds
    // no empty line, while text without a final break still counts as a line. The cases with a NUL
    // give their length because a plain literal would end there.
    const QList<Case> cases{
        {"", {}},
        {"x", {"x"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"\r\n", {""}},
        {"a\n\n", {"a", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {QByteArray("a\r\nb\0c\r\nd", 9), {"a", "b"}},
        {QByteArray("\0abc", 4), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitLines(c.text), c.lines) << c.text.toStdString();
}

// Files are read in blocks of 64 KiB: a break split between two blocks is still one break.
TEST(ScrambledList, LargeFilesSplitTheSameAcrossReadBlocks)
{
    ProgramDirFixture fx;
    // CR lands at offset 65535, the last byte of the first block, and its LF opens the second. The
    // padding then puts a lone CR at offset 131071, the end of the second block, where the reader
    // must see 'z' before it knows that no LF follows.
    QByteArray text(65535, 'x');
    text += "\r\nafter the boundary\r";
    text += QByteArray(65536 * 2 - text.size() - 1, 'y');
    text += "\rz";
    // A fixed seed keeps a failure repeatable.
    QRandomGenerator rng(99);
    while (text.size() < 400000) {
        text += QByteArray(rng.bounded(300), char('a' + rng.bounded(26)));
        // Runs may have length 0, so a CR and an LF picked in turn can merge into one break. The
        // expected lines therefore come from splitLines, not from counting the picks.
        text += QList<QByteArray>{"\r", "\n", "\r\n"}[rng.bounded(3)];
    }
    fx.write(QStringLiteral("plain.vrx"), text);
    fx.write(QStringLiteral("scrambled.vrk"), Scramble::scrambleBytes(text));
    const Lines expected = splitLines(text);
    EXPECT_EQ(expected[1], "after the boundary");
    EXPECT_EQ(readTextLines(fx.path(QStringLiteral("plain.vrx"))), expected);
    EXPECT_EQ(ReadScrambledList(fx.path(QStringLiteral("scrambled.vrk"))), expected);
}

TEST(ScrambledList, FileWithNulReadsUpToItAndSaysSo)
{
    ProgramDirFixture fx;
    const QByteArray text("one\r\ntw\0o\r\nthree\r\n", 19);
    fx.write(QStringLiteral("nul.vrk"), Scramble::scrambleBytes(text));
    fx.write(QStringLiteral("nul.vrx"), text);
    fx.write(QStringLiteral("whole.vrx"), "one\r\ntwo");
    // Preset to the opposite of the expected result, so the check fails if the reader leaves the
    // flag untouched.
    bool whole = true;
    EXPECT_EQ(ReadScrambledList(fx.path(QStringLiteral("nul.vrk")), &whole), (Lines{"one", "tw"}));
    EXPECT_FALSE(whole);
    whole = true;
    EXPECT_EQ(readTextLines(fx.path(QStringLiteral("nul.vrx")), {}, &whole), (Lines{"one", "tw"}));
    EXPECT_FALSE(whole);
    // The flag is still false from the read before, so this shows that a complete read sets it to
    // true.
    EXPECT_EQ(readTextLines(fx.path(QStringLiteral("whole.vrx")), {}, &whole), (Lines{"one", "two"}));
    EXPECT_TRUE(whole);

    // A document that must be text is refused rather than cut.
    EXPECT_EQ(readTextDocument(fx.path(QStringLiteral("whole.vrx"))), (Lines{"one", "two"}));
    try {
        readTextDocument(fx.path(QStringLiteral("nul.vrx")));
        // Reached only if nothing was thrown; an exception of another type is not caught here and
        // fails the test too.
        FAIL() << "no error";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(),
                  fx.path(QStringLiteral("nul.vrx")) + QStringLiteral(" is not a text document: it holds a NUL byte"));
    }
}

TEST(ScrambledList, SortedTargetKeepsOneOfLinesDifferingOnlyInCase)
{
    ProgramDirFixture fx;
    // The file keeps all four lines; duplicates go only in assign. In both pairs the spelling that
    // comes first survives: "beta=2|" over "BETA=2|", "Alpha=1|" over "alpha=1|".
    WriteScrambledList({"beta=2|", "Alpha=1|", "BETA=2|", "alpha=1|"}, fx.path(QStringLiteral("d.vrk")));
    SortedTextList sorted;
    sorted.assign(ReadScrambledList(fx.path(QStringLiteral("d.vrk"))));
    EXPECT_EQ(sorted.lines(), (Lines{"Alpha=1|", "beta=2|"}));
}

TEST(ScrambledList, ReadFailureNamesThePath)
{
    ProgramDirFixture fx;
    const QString missing = fx.path(QStringLiteral("missing.vrk"));
    try {
        ReadScrambledList(missing);
        FAIL() << "no error";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + missing);
    }
    // A folder is not a file either.
    EXPECT_THROW(ReadScrambledList(fx.path(QString())), UserError);
}

TEST(ScrambledList, FailedWriteLeavesTheOldFileAndNamesThePath)
{
    ProgramDirFixture fx;
    fx.write(QStringLiteral("blocker"), "a file, not a folder");
    // A regular file stands where the path needs a folder, so the target cannot be created.
    const QString impossible = fx.path(QStringLiteral("blocker/list.vrk"));
    try {
        WriteScrambledList({"x"}, impossible);
        FAIL() << "no error";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot create file ") + impossible);
    }
    EXPECT_EQ(fx.read(QStringLiteral("blocker")), QByteArray("a file, not a folder"));
}
