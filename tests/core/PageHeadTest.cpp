/*
 * Feeds one page to a head reader, whole and in pieces, and expects the same title, description
 * and keywords each time, then splits keyword texts into a fixed 16 fields.
 */
#include "core/sessions/PageHead.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// The values a head gives for a page read in pieces of `piece` bytes, by tag.
QMap<int, QByteArray> valuesOf(const QByteArray &page, qsizetype piece)
{
    PageHead head;
    QMap<int, QByteArray> values;
    for (qsizetype at = 0; at < page.size() && !head.ended(); at += piece) {
        for (const PageHead::Finding &f : head.read(page.mid(at, piece))) {
            if (f.value)
                values[int(f.tag)] = *f.value;
        }
    }
    // Values still open when the page or the head ends come from unended(). They are read without
    // a check, so each of these findings must hold a value.
    for (const PageHead::Finding &f : head.unended())
        values[int(f.tag)] = *f.value;
    return values;
}

} // namespace

TEST(PageHead, ValuesDoNotDependOnHowTheNetworkCutThePage)
{
    const QByteArray page =
        "<html><head><TITLE>Fresh\r\n bread</TITLE><meta name=\"description\" content=\"Baked daily\">"
        "<META NAME=\"KEYWORDS\" CONTENT=\"bread, cakes,  pies,x\"></head><body><a href=\"x.htm\">";
    const QMap<int, QByteArray> whole = valuesOf(page, page.size());
    EXPECT_EQ(whole.value(int(PageHead::Tag::Title)), "Fresh bread");
    EXPECT_EQ(whole.value(int(PageHead::Tag::Description)), "Baked daily");
    EXPECT_EQ(whole.value(int(PageHead::Tag::Keywords)), "bread, cakes,  pies,x");
    // Pieces of one byte split every tag name and also the CR LF in the title, which together with
    // the blank after it still has to become one blank.
    for (const qsizetype piece : {1, 2, 3, 7, 16, 50})
        EXPECT_EQ(valuesOf(page, piece), whole) << piece;
}

TEST(PageHead, KeywordsBecomeSixteenFields)
{
    const struct
    {
        QByteArray content;
        QList<QByteArray> parts;
    } cases[] = {
        {"bread, cakes,  pies,x", {"bread", "cakes", " pies", "x"}},
        // The blank goes only when more than two characters follow the comma.
        {"a, b", {"a", " b"}},
        {"a,", {"a", ""}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"}},
    };
    for (const auto &c : cases) {
        const std::array<QByteArray, 16> parts = PageHead::keywordParts(c.content);
        // value(n) gives an empty text past the end of the list, so unused fields must be empty.
        // Of 17 keywords the last is dropped.
        for (qsizetype n = 0; n < 16; ++n)
            EXPECT_EQ(parts[std::size_t(n)], c.parts.value(n)) << c.content.constData() << " field " << n + 1;
    }
}
