#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVarLengthArray>

#include <optional>

// Tags read from HTML the way a browser's tokenizer reads them, for everything that
// takes names and addresses from pages: tag and attribute names without regard to case;
// values in double quotes, in single quotes or unquoted; blanks, tabs and line breaks
// around "=" and between attributes; a ">" inside a quoted value belongs to the value;
// comments, doctypes and processing instructions are passed over, and so is the content
// of a script, style, textarea, title and the like, which a browser reads as text. A tag
// that has not ended when the text ends is not read, as a browser drops it.
//
// Pages come from strangers: every tag is read in one pass over its bytes, and the
// reader never goes back, so reading a text costs time linear in its length.
namespace HtmlTags {

struct Attribute
{
    QByteArrayView name; // as written
    QByteArrayView value; // as written, without its quotes; empty when there is no "="
};

struct Tag
{
    // The attributes kept of one tag; the rest are read over.
    static constexpr qsizetype MaxAttributes = 256;

    QByteArrayView name; // as written
    bool isEnd = false;
    qsizetype begin = 0; // the "<"
    qsizetype end = 0; // just past the ">"
    QVarLengthArray<Attribute, 8> attributes;

    // Whether the tag is named `lowerName` (given in lower case), without regard to case.
    bool is(QByteArrayView lowerName) const;
    // The first attribute named `lowerName` (given in lower case), or none. Later
    // attributes of the same name are ignored, as a browser ignores them.
    const Attribute *find(QByteArrayView lowerName) const;
    // The value of the attribute find() finds, with its character references decoded;
    // nothing when the tag has no such attribute.
    std::optional<QByteArray> attribute(QByteArrayView lowerName) const;
    // Whether that attribute is there and its value is `lowerValue` without regard to case.
    bool attributeIs(QByteArrayView lowerName, QByteArrayView lowerValue) const;
};

class TagStream;

class TagReader
{
public:
    explicit TagReader(QByteArrayView text, qsizetype from = 0) : m_text(text), m_pos(from) { }

    // The next start or end tag; false when the text holds no further complete tag.
    bool next(Tag &tag);

private:
    friend class TagStream;
    bool readTag(qsizetype lt, bool isEnd, Tag &tag);
    // Where a comment or another markup declaration that starts at `lt` ends.
    qsizetype declarationEnd(qsizetype lt) const;
    qsizetype textElementEnd(QByteArrayView lowerName) const;

    QByteArrayView m_text;
    qsizetype m_pos;
};

// The tags of a text that arrives in pieces, such as a page as it is received: each tag
// is read once it is whole, as a TagReader reads it from the whole text, however the text
// was split. What has not ended when a piece ends (a tag, a comment, a script) is held
// for the next piece; only an unfinished tag is held whole, and one longer than
// MaxTagBytes is read as text, with the MaxTagBytes after its "<" (no page links from
// such a tag), so that nothing a page sends makes the held part grow without end or be
// read again and again.
class TagStream
{
public:
    static constexpr qsizetype MaxTagBytes = 64 * 1024;

    // Adds the next piece: the tags read so far no longer hold.
    void append(QByteArrayView piece);
    // The next whole tag of what has arrived; false when more text is needed.
    bool next(Tag &tag);

private:
    enum class Inside {
        Text,
        TextElement, // its end tag is looked for
        Comment,
        Declaration, // "<!DOCTYPE", "<?xml" and the like, up to ">"
    };
    // Where a comment ends, from m_pos: just past it, or -1 while its end has not arrived.
    qsizetype commentEnd();
    // Where the tag at m_pos ends, just past its ">", looked for up to `limit` from where
    // the last look stopped; -1 while its end has not arrived.
    qsizetype tagEnd(qsizetype limit);

    QByteArray m_text; // what is not yet read, from its first byte that may still matter
    qsizetype m_pos = 0;
    Inside m_inside = Inside::Text;
    QByteArray m_element; // the text element whose end tag is looked for

    // How far the look for the end of the tag at m_pos has come, in the states of a
    // browser's tokenizer, so that a tag held for the next piece is not read again.
    enum class InTag {
        None, // no tag is being looked at
        Name,
        BeforeAttribute,
        AttributeName,
        AfterAttributeName,
        BeforeValue,
        QuotedValue,
        UnquotedValue,
    };
    InTag m_inTag = InTag::None;
    char m_quote = 0;
    qsizetype m_tagScanned = 0; // bytes of the tag looked at, from its "<"
};

// An attribute value with its character references decoded as a browser decodes them in
// attributes, as UTF-8: numeric ones ("&#233;", "&#xE9;"), and named ones: amp, lt, gt,
// quot, apos, the Latin-1 names (nbsp, eacute, copy, ...) and a few typographic ones
// (euro, mdash, rsquo, ...); other names stay as written. An old name without ";" is
// decoded unless a letter, a digit or "=" follows it ("?a=1&ampb=2" stays as written).
QByteArray decodedAttributeValue(QByteArrayView value);

// `use` called with the decoded value; most values hold no reference and are passed where
// they stand, without a copy.
template<typename Use> auto withDecodedValue(QByteArrayView value, Use use)
{
    if (!value.contains('&'))
        return use(value);
    const QByteArray decoded = decodedAttributeValue(value);
    return use(QByteArrayView(decoded));
}

} // namespace HtmlTags
