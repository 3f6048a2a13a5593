// Tags and attribute values read as a browser's tokenizer reads them.

#include "core/forms/HtmlTags.h"

#include <QList>

#include <gtest/gtest.h>

using namespace HtmlTags;

namespace {

// Each tag of the text as "name" or "/name", with its attributes as name=value.
QByteArray shownTag(const Tag &tag)
{
    QByteArray shown = (tag.isEnd ? "/" : "") + tag.name.toByteArray();
    for (const Attribute &a : tag.attributes)
        shown += ' ' + a.name.toByteArray() + '=' + a.value.toByteArray();
    return shown;
}

QList<QByteArray> tagsOf(QByteArrayView text)
{
    QList<QByteArray> tags;
    TagReader reader(text);
    Tag tag;
    while (reader.next(tag))
        tags << shownTag(tag);
    return tags;
}

// The tags a stream reads from the text given in pieces that end at `cuts`.
QList<QByteArray> streamedTagsOf(QByteArrayView text, const QList<qsizetype> &cuts)
{
    QList<QByteArray> tags;
    TagStream stream;
    Tag tag;
    qsizetype from = 0;
    for (const qsizetype cut : cuts + QList<qsizetype>{text.size()}) {
        stream.append(text.sliced(from, cut - from));
        from = cut;
        while (stream.next(tag))
            tags << shownTag(tag);
    }
    return tags;
}

struct ReadingCase
{
    QByteArray text;
    QList<QByteArray> tags;
};

const QList<ReadingCase> &readingCases()
{
    static const QList<ReadingCase> cases{
        {"<a href=x>t</a>", {"a href=x", "/a"}},
        {"<A HREF = 'x y' Title=\"a>b\" disabled>", {"A HREF=x y Title=a>b disabled="}},
        {"<input\n\ttype=text\r\nname=url/>", {"input type=text name=url/"}},
        {"<br/><img src=a.gif / >", {"br", "img src=a.gif"}},
        {"<p =x a=\"1\"b='2'>", {"p =x= a=1 b=2"}},
        // Text, comments, doctypes and unfinished tags hold no tag.
        {"a < b <3 <!-- <a href=x> --> <!DOCTYPE html><?xml x?></ ><b>", {"b"}},
        {"<!--> <i> <!---> <u> <!-- a -- b --!> <s>", {"i", "u", "s"}},
        // What a browser reads as text: the content of scripts, styles, text areas, titles.
        {"<script>s = \"<!--\"; t = '<a href=x>';</SCRIPT ><b>", {"script", "/SCRIPT", "b"}},
        {"<textarea name=d><input name=url></textarea><title>a<b>c</title/>",
         {"textarea name=d", "/textarea", "title", "/title"}},
        {"<style>p{}</styles><i></style>", {"style", "/style"}},
        {"<!-- never closed <a href=x>", {}},
        {"<a href=\"never closed>", {}},
        {"<a href=x", {}},
        {"<!---- <i> ---><u><!-- - -! --!--> <s><!doctype <b> <a href=y>", {"u", "s", "a href=y"}},
        {"<SCRIPT>a</scrip></scriptx></script\t><p></textarea><xmp></XMP/>",
         {"SCRIPT", "/script", "p", "/textarea", "xmp", "/XMP"}},
        // "</" and "<!" before anything but a letter begin a bogus comment, up to ">".
        {"a<<b>></</b>< a><!<c><i><!-", {"b", "i"}},
    };
    return cases;
}

} // namespace

TEST(HtmlTags, TagsAndAttributesAsABrowserReadsThem)
{
    for (const ReadingCase &c : readingCases())
        EXPECT_EQ(tagsOf(c.text), c.tags) << c.text.constData();
}

// A page read as it arrives gives the tags of the whole page, wherever the network cut it:
// in two pieces at every place, and in pieces of one, two and five bytes.
TEST(HtmlTags, AStreamReadsTheTagsOfTheWholeTextHoweverItIsCut)
{
    for (const ReadingCase &c : readingCases()) {
        for (qsizetype cut = 0; cut <= c.text.size(); ++cut)
            EXPECT_EQ(streamedTagsOf(c.text, {cut}), c.tags) << c.text.constData() << " cut at " << cut;
        for (const qsizetype piece : {1, 2, 5}) {
            QList<qsizetype> cuts;
            for (qsizetype at = piece; at < c.text.size(); at += piece)
                cuts << at;
            EXPECT_EQ(streamedTagsOf(c.text, cuts), c.tags) << c.text.constData() << " in pieces of " << piece;
        }
    }
    // A tag longer than any page writes is text after its "<", however it arrives, and is
    // never held whole.
    const QByteArray huge = "<a href=\"" + QByteArray(TagStream::MaxTagBytes, 'x') + "\">t</a><b>";
    EXPECT_EQ(streamedTagsOf(huge, {}), (QList<QByteArray>{"/a", "b"}));
    QList<qsizetype> cuts;
    for (qsizetype at = 4096; at < huge.size(); at += 4096)
        cuts << at;
    EXPECT_EQ(streamedTagsOf(huge, cuts), (QList<QByteArray>{"/a", "b"}));
    // Nor is the text after such a "<" read again for every "<" in it.
    QByteArray opened;
    for (int n = 0; n < 200000; ++n)
        opened += "<a";
    opened += "><i>";
    EXPECT_EQ(streamedTagsOf(opened, cuts), streamedTagsOf(opened, {}));
    EXPECT_EQ(streamedTagsOf(opened, {}).last(), "i");
}

TEST(HtmlTags, TheFirstAttributeOfANameCountsAndItsReferencesAreDecoded)
{
    TagReader reader("<FORM Action='a.cgi?x=1&amp;y=2' ACTION=b.cgi>");
    Tag tag;
    ASSERT_TRUE(reader.next(tag));
    EXPECT_TRUE(tag.is("form"));
    EXPECT_EQ(tag.attribute("action"), QByteArray("a.cgi?x=1&y=2"));
    EXPECT_EQ(tag.attribute("method"), std::nullopt);

    // A tag of countless attributes keeps a few hundred and still ends where it ends.
    QByteArray many = "<input";
    for (int i = 0; i < 10000; ++i)
        many += " a" + QByteArray::number(i);
    many += " name=url><b>";
    TagReader manyReader(many);
    ASSERT_TRUE(manyReader.next(tag));
    EXPECT_EQ(tag.attributes.size(), Tag::MaxAttributes);
    ASSERT_TRUE(manyReader.next(tag));
    EXPECT_TRUE(tag.is("b"));

    const struct
    {
        QByteArray written;
        QByteArray decoded;
    } cases[] = {
        {"&lt;&gt;&quot;&apos;&amp;", "<>\"'&"},
        {"&#233;&#xE9;&#XE9;&#233", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"&#0;&#x110000;&#xD800;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"&#x80;&#150;", "\xE2\x82\xAC\xE2\x80\x93"},
        {"&nbsp;&eacute &copy;&euro;", "\xC2\xA0\xC3\xA9 \xC2\xA9\xE2\x82\xAC"},
        // An old name without ";" before a letter, a digit or "=" belongs to an address.
        {"?a=1&ampb=2&amp=3&copy2&not;", "?a=1&ampb=2&amp=3&copy2\xC2\xAC"},
        {"&euro &bogus; &#; &#x; & &", "&euro &bogus; &#; &#x; & &"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodedAttributeValue(c.written), c.decoded) << c.written.constData();
}
