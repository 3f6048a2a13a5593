// Random bytes fed to the readers of outside data: record lines, INI files, scrambled
// files, the pages the form analyser reads and pages read as they arrive. Run under the sanitizers, this catches reads out of bounds and overflows;
// the invariants catch readers that lose or invent data.

#include "core/forms/FormAnalyser.h"
#include "core/forms/HtmlTags.h"
#include "core/data/EngineRecord.h"
#include "core/data/IniFile.h"
#include "core/data/ScrambledList.h"
#include "core/data/TextLines.h"
#include "core/data/SortedTextList.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Bytes biased towards the characters the formats care about.
QByteArray randomBytes(QRandomGenerator &rng, int maxLength)
{
    static const QByteArray special = QByteArray("=|[]\r\n;\"' \0aZ", 14);
    QByteArray bytes;
    const int length = rng.bounded(maxLength + 1);
    bytes.reserve(length);
    for (int i = 0; i < length; ++i) {
        if (rng.bounded(3) == 0)
            bytes += char(rng.bounded(256));
        else
            bytes += special[rng.bounded(special.size())];
    }
    return bytes;
}

// A page made of pieces of forms as strangers write them: unclosed tags and quotes,
// nested forms, NUL bytes, very long attributes, and random bytes between them.
QByteArray randomPage(QRandomGenerator &rng, int fragments)
{
    static const QList<QByteArray> pieces{
        "<form method=post action=",
        "<FORM METHOD=\"GET\" ACTION=\"",
        "</form>",
        "</FOR",
        "<form",
        "<input name=url>",
        "<INPUT NAME=\"URL",
        "<input type=hidden name=",
        " value=",
        "ALUE=",
        "NAME=",
        "<textarea name=description>",
        "</TEXTAREA",
        "<select name=section>",
        "<SELECT NAME=\"",
        "</select>",
        "<option>",
        "<OPTION SELECTED>",
        "<option value=",
        "Business",
        "Web_Stuff",
        "&nbsp;",
        "\"",
        "'",
        "<",
        ">",
        "/",
        "./",
        "../",
        "http",
        QByteArray("\0", 1),
        "\r\n",
        " ",
        "name=newurl",
        "TYPE=SUBMIT",
    };
    QByteArray page;
    for (int i = 0; i < fragments; ++i) {
        switch (rng.bounded(4)) {
        case 0:
            page += randomBytes(rng, 12);
            break;
        case 1:
            page += QByteArray(rng.bounded(1, 3000), "ax\"<"[rng.bounded(4)]);
            break;
        default:
            page += pieces[rng.bounded(pieces.size())];
        }
    }
    return page;
}

} // namespace

TEST(RandomInput, RecordLines)
{
    QRandomGenerator rng(1001);
    for (int i = 0; i < 5000; ++i) {
        const QByteArray line = randomBytes(rng, 120);
        const TEngineRecord record = ParseEngineRecord(line);
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) {
            ASSERT_EQ(record, TEngineRecord());
            continue;
        }
        ASSERT_EQ(record.Site_Name, line.first(eq));
        // Rebuilding gives the line up to its 37th "|" (or with the missing bars added).
        const QByteArray rebuilt = BuildEngineRecordLine(record);
        ASSERT_EQ(rebuilt.count('|') - record.Site_Name.count('|'), EngineFieldCount);
        ASSERT_EQ(ParseEngineRecord(rebuilt), record);
        if (line.sliced(eq + 1).count('|') >= EngineFieldCount) {
            ASSERT_TRUE(line.startsWith(rebuilt));
        }
    }
}

TEST(RandomInput, IniFiles)
{
    QRandomGenerator rng(2002);
    for (int i = 0; i < 3000; ++i) {
        const QByteArray text = randomBytes(rng, 300);
        IniDocument doc = IniDocument::parse(text);
        // Writing back what was read loses nothing a reader sees.
        const IniDocument again = IniDocument::parse(doc.serialize());
        ASSERT_EQ(again.serialize(), doc.serialize());
        for (const QByteArray &section : {QByteArray("a"), QByteArray(""), QByteArray("Z")}) {
            ASSERT_EQ(again.keys(section), doc.keys(section));
            for (const QByteArray &key : doc.keys(section)) {
                const auto value = doc.value(section, key);
                ASSERT_EQ(again.value(section, key), value);
                if (value) {
                    ASSERT_LE(value->size(), IniDocument::MaxValueLength);
                }
            }
        }
        // A write followed by a read gives the single-line value back as it was.
        const QByteArray key = randomBytes(rng, 6).replace('=', 'k').trimmed();
        const QByteArray value = randomBytes(rng, 20);
        doc.setValue("Sec", key, value);
        if (!key.isEmpty() && !key.contains('\r') && !key.contains('\n') && !key.startsWith('[') && !key.startsWith(';')
            && !value.contains('\r') && !value.contains('\n')) {
            ASSERT_EQ(IniDocument::parse(doc.serialize()).value("Sec", key).value_or("<none>"), value);
        }
    }
}

TEST(RandomInput, ScrambledFiles)
{
    QRandomGenerator rng(3003);
    for (int i = 0; i < 3000; ++i) {
        const QByteArray stored = randomBytes(rng, 400);
        const QByteArray plain = Scramble::unscrambleBytes(stored);
        ASSERT_EQ(Scramble::scrambleBytes(plain), stored);
        const QList<QByteArray> lines = splitLines(plain);
        for (const QByteArray &line : lines)
            ASSERT_TRUE(!line.contains('\r') && !line.contains('\n') && !line.contains('\0'));
        SortedTextList sorted;
        sorted.assign(lines);
        ASSERT_LE(sorted.size(), lines.size());
    }
}

TEST(RandomInput, FormPages)
{
    QRandomGenerator rng(1004);
    const QList<QByteArray> known{"example", "example1", "ffa", ""};
    const FormAnalyser::HostAliasTable aliases{{"www.example.com", "links.example.net"}};
    for (int i = 0; i < 1500; ++i) {
        const QByteArray page = randomPage(rng, 60);
        const QList<QByteArrayView> pieces = FormAnalyser::SplitFormPieces(page);
        for (const FormAnalyser::Variant variant :
             {FormAnalyser::Variant::MainWindow, FormAnalyser::Variant::Crawler}) {
            FormAnalyser::Input input;
            input.variant = variant;
            input.pageUrl = rng.bounded(2) ? "http://www.example.com:81/a/b.htm" : "x";
            input.knownNames = &known;
            input.aliases = &aliases;
            input.catTypes = {"Cat1"};
            input.showKnown = [](qsizetype) { return QByteArray("http://www.example.com/"); };
            TEngineRecord fields;
            for (const QByteArrayView piece : pieces) {
                ASSERT_GE(piece.data(), page.data());
                ASSERT_LE(piece.data() + piece.size(), page.data() + page.size());
                const FormAnalyser::Outcome outcome = FormAnalyser::AnalyseFormPiece(piece, input, fields);
                // What is stored is one record line: no line break, every field closed.
                if (outcome.storedLine) {
                    ASSERT_FALSE(outcome.storedLine->contains('\n'));
                    ASSERT_TRUE(outcome.storedLine->endsWith('|'));
                }
                ASSERT_TRUE(outcome.categoryType >= 0 && outcome.categoryType <= 3);
            }
        }
    }
}

// Pages of tags, quotes, comments and scripts cut at random places: a stream reads the tags
// that a reader of the whole page reads, whatever the cuts.
TEST(RandomInput, PagesInPieces)
{
    static const QList<QByteArray> pieces{
        "<a",          "<A ",      " href=",   "=",         "\"",      "'",         ">",
        "/",           " ",        "\n",       "x",         "<b>",     "</",        "</a>",
        "<!--",        "-->",      "--",       "--!>",      "!",       "<!",        "<?",
        "<!-->",       "<script>", "</script", "</SCRIPT>", "<title>", "</title >", "<textarea x=1>",
        "</textarea>", "<",        "a=b",      "'>'",       "\">\"",
    };
    // Short pages of the few bytes that move a tokenizer, so that every order of them comes up.
    static const QByteArray moving = "<a/=\"'> !-";
    QRandomGenerator rng(1034);
    for (int i = 0; i < 40000; ++i) {
        QByteArray page;
        if (i % 2 == 0) {
            for (int n = rng.bounded(1, 80); n > 0; --n)
                page += rng.bounded(10) == 0 ? QByteArray(rng.bounded(1, 200), "a> \"<"[rng.bounded(5)])
                                             : pieces[rng.bounded(pieces.size())];
        } else {
            for (int n = rng.bounded(1, 40); n > 0; --n)
                page += moving[rng.bounded(moving.size())];
        }
        QList<QByteArray> whole;
        HtmlTags::TagReader reader(page);
        HtmlTags::Tag tag;
        while (reader.next(tag))
            whole << tag.name.toByteArray() + (tag.isEnd ? "/" : "") + QByteArray::number(tag.attributes.size());
        QList<QByteArray> streamed;
        HtmlTags::TagStream stream;
        for (qsizetype from = 0; from < page.size();) {
            const qsizetype length = std::min<qsizetype>(page.size() - from, rng.bounded(1, 40));
            stream.append(QByteArrayView(page).sliced(from, length));
            from += length;
            while (stream.next(tag))
                streamed << tag.name.toByteArray() + (tag.isEnd ? "/" : "") + QByteArray::number(tag.attributes.size());
        }
        ASSERT_EQ(streamed, whole) << page.constData();
    }
}
