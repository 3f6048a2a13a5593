#include "HtmlTags.h"

#include "core/data/TextCompare.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace HtmlTags {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// What a numeric reference stands for: the code points a page may not name become the
// replacement character, and 0x80 to 0x9F are read as windows-1252, as browsers do.
char32_t referencedCharacter(char32_t code)
{
    static constexpr std::array<char16_t, 32> Windows1252{
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    if (code >= 0x80 && code <= 0x9F)
        return Windows1252[code - 0x80];
    return code;
}

// A numeric reference at `at` (the "&"): its character and where the text goes on, or
// nothing when no digit follows.
std::optional<std::pair<char32_t, qsizetype>> numericReference(QByteArrayView text, qsizetype at)
{
    qsizetype i = at + 2;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex)
        ++i;
    const qsizetype digitsBegin = i;
    char32_t code = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (isDigit(c))
            digit = c - '0';
        else if (hex && lower(c) >= 'a' && lower(c) <= 'f')
            digit = lower(c) - 'a' + 10;
        if (digit < 0)
            break;
        // Past the last code point the value no longer matters, only that it is too large.
        if (code <= 0x10FFFF)
            code = code * (hex ? 16 : 10) + char32_t(digit);
    }
    if (i == digitsBegin)
        return std::nullopt;
    if (i < text.size() && text[i] == ';')
        ++i;
    return std::pair{referencedCharacter(code), i};
}

struct NamedReference
{
    std::string_view name;
    char32_t character;
    bool withoutSemicolon; // one of the old names a browser still reads without ";"
};

// The names pages of the web use for what they cannot type: every old Latin-1 name,
// which browsers also read without ";", and a few typographic ones.
constexpr NamedReference UnsortedReferences[] = {
    {"amp", 0x0026, true},     {"AMP", 0x0026, true},    {"lt", 0x003C, true},     {"LT", 0x003C, true},
    {"gt", 0x003E, true},      {"GT", 0x003E, true},     {"quot", 0x0022, true},   {"QUOT", 0x0022, true},
    {"COPY", 0x00A9, true},    {"REG", 0x00AE, true},    {"nbsp", 0x00A0, true},   {"iexcl", 0x00A1, true},
    {"cent", 0x00A2, true},    {"pound", 0x00A3, true},  {"curren", 0x00A4, true}, {"yen", 0x00A5, true},
    {"brvbar", 0x00A6, true},  {"sect", 0x00A7, true},   {"uml", 0x00A8, true},    {"copy", 0x00A9, true},
    {"ordf", 0x00AA, true},    {"laquo", 0x00AB, true},  {"not", 0x00AC, true},    {"shy", 0x00AD, true},
    {"reg", 0x00AE, true},     {"macr", 0x00AF, true},   {"deg", 0x00B0, true},    {"plusmn", 0x00B1, true},
    {"sup2", 0x00B2, true},    {"sup3", 0x00B3, true},   {"acute", 0x00B4, true},  {"micro", 0x00B5, true},
    {"para", 0x00B6, true},    {"middot", 0x00B7, true}, {"cedil", 0x00B8, true},  {"sup1", 0x00B9, true},
    {"ordm", 0x00BA, true},    {"raquo", 0x00BB, true},  {"frac14", 0x00BC, true}, {"frac12", 0x00BD, true},
    {"frac34", 0x00BE, true},  {"iquest", 0x00BF, true}, {"Agrave", 0x00C0, true}, {"Aacute", 0x00C1, true},
    {"Acirc", 0x00C2, true},   {"Atilde", 0x00C3, true}, {"Auml", 0x00C4, true},   {"Aring", 0x00C5, true},
    {"AElig", 0x00C6, true},   {"Ccedil", 0x00C7, true}, {"Egrave", 0x00C8, true}, {"Eacute", 0x00C9, true},
    {"Ecirc", 0x00CA, true},   {"Euml", 0x00CB, true},   {"Igrave", 0x00CC, true}, {"Iacute", 0x00CD, true},
    {"Icirc", 0x00CE, true},   {"Iuml", 0x00CF, true},   {"ETH", 0x00D0, true},    {"Ntilde", 0x00D1, true},
    {"Ograve", 0x00D2, true},  {"Oacute", 0x00D3, true}, {"Ocirc", 0x00D4, true},  {"Otilde", 0x00D5, true},
    {"Ouml", 0x00D6, true},    {"times", 0x00D7, true},  {"Oslash", 0x00D8, true}, {"Ugrave", 0x00D9, true},
    {"Uacute", 0x00DA, true},  {"Ucirc", 0x00DB, true},  {"Uuml", 0x00DC, true},   {"Yacute", 0x00DD, true},
    {"THORN", 0x00DE, true},   {"szlig", 0x00DF, true},  {"agrave", 0x00E0, true}, {"aacute", 0x00E1, true},
    {"acirc", 0x00E2, true},   {"atilde", 0x00E3, true}, {"auml", 0x00E4, true},   {"aring", 0x00E5, true},
    {"aelig", 0x00E6, true},   {"ccedil", 0x00E7, true}, {"egrave", 0x00E8, true}, {"eacute", 0x00E9, true},
    {"ecirc", 0x00EA, true},   {"euml", 0x00EB, true},   {"igrave", 0x00EC, true}, {"iacute", 0x00ED, true},
    {"icirc", 0x00EE, true},   {"iuml", 0x00EF, true},   {"eth", 0x00F0, true},    {"ntilde", 0x00F1, true},
    {"ograve", 0x00F2, true},  {"oacute", 0x00F3, true}, {"ocirc", 0x00F4, true},  {"otilde", 0x00F5, true},
    {"ouml", 0x00F6, true},    {"divide", 0x00F7, true}, {"oslash", 0x00F8, true}, {"ugrave", 0x00F9, true},
    {"uacute", 0x00FA, true},  {"ucirc", 0x00FB, true},  {"uuml", 0x00FC, true},   {"yacute", 0x00FD, true},
    {"thorn", 0x00FE, true},   {"yuml", 0x00FF, true},   {"apos", 0x0027, false},  {"euro", 0x20AC, false},
    {"hellip", 0x2026, false}, {"ndash", 0x2013, false}, {"mdash", 0x2014, false}, {"lsquo", 0x2018, false},
    {"rsquo", 0x2019, false},  {"ldquo", 0x201C, false}, {"rdquo", 0x201D, false}, {"bull", 0x2022, false},
    {"trade", 0x2122, false},
};

// Looked up by halving: a page may hold millions of "&".
constexpr auto NamedReferences = [] {
    std::array<NamedReference, std::size(UnsortedReferences)> sorted{};
    std::copy(std::begin(UnsortedReferences), std::end(UnsortedReferences), sorted.begin());
    std::sort(sorted.begin(), sorted.end(),
              [](const NamedReference &a, const NamedReference &b) { return a.name < b.name; });
    return sorted;
}();

const NamedReference *namedReferenceCalled(QByteArrayView written)
{
    const std::string_view name(written.data(), std::size_t(written.size()));
    const auto it = std::lower_bound(NamedReferences.begin(), NamedReferences.end(), name,
                                     [](const NamedReference &ref, std::string_view n) { return ref.name < n; });
    return it != NamedReferences.end() && it->name == name ? &*it : nullptr;
}

// Elements whose content a browser reads as text up to their end tag, never as tags.
constexpr std::array<QByteArrayView, 9> TextElements{"script", "style",   "textarea", "title",   "xmp",
                                                     "iframe", "noembed", "noframes", "noscript"};

// The longest name of the table that the letters and digits after "&" begin with, as a
// browser matches them.
std::optional<std::pair<char32_t, qsizetype>> namedReference(QByteArrayView text, qsizetype at)
{
    constexpr qsizetype LongestName = 6;
    qsizetype run = 0;
    while (run < LongestName && at + 1 + run < text.size()
           && (isAlpha(text[at + 1 + run]) || isDigit(text[at + 1 + run])))
        ++run;
    for (qsizetype length = run; length > 0; --length) {
        const NamedReference *ref = namedReferenceCalled(text.sliced(at + 1, length));
        if (!ref)
            continue;
        const qsizetype end = at + 1 + length;
        if (end < text.size() && text[end] == ';')
            return std::pair{ref->character, end + 1};
        if (!ref->withoutSemicolon)
            return std::nullopt;
        // In an attribute, "&amp=" or "&ampx" is most likely part of an address.
        if (end < text.size() && (isAlpha(text[end]) || isDigit(text[end]) || text[end] == '='))
            return std::nullopt;
        return std::pair{ref->character, end};
    }
    return std::nullopt;
}

} // namespace

bool Tag::is(QByteArrayView lowerName) const
{
    return TextCompare::equalIgnoringCase(name, lowerName);
}

const Attribute *Tag::find(QByteArrayView lowerName) const
{
    for (const Attribute &a : attributes) {
        if (TextCompare::equalIgnoringCase(a.name, lowerName))
            return &a;
    }
    return nullptr;
}

bool Tag::attributeIs(QByteArrayView lowerName, QByteArrayView lowerValue) const
{
    const Attribute *a = find(lowerName);
    return a && withDecodedValue(a->value, [&](QByteArrayView value) {
               return TextCompare::equalIgnoringCase(value, lowerValue);
           });
}

std::optional<QByteArray> Tag::attribute(QByteArrayView lowerName) const
{
    if (const Attribute *a = find(lowerName))
        return decodedAttributeValue(a->value);
    return std::nullopt;
}

QByteArray decodedAttributeValue(QByteArrayView value)
{
    qsizetype amp = value.indexOf('&');
    if (amp < 0)
        return value.toByteArray();
    QByteArray out;
    out.reserve(value.size());
    qsizetype copied = 0;
    while (amp >= 0) {
        out.append(value.sliced(copied, amp - copied));
        std::optional<std::pair<char32_t, qsizetype>> ref;
        if (amp + 1 < value.size() && value[amp + 1] == '#')
            ref = numericReference(value, amp);
        else
            ref = namedReference(value, amp);
        if (ref) {
            appendUtf8(out, ref->first);
            copied = ref->second;
        } else {
            out += '&';
            copied = amp + 1;
        }
        amp = value.indexOf('&', copied);
    }
    out.append(value.sliced(copied));
    return out;
}

bool TagReader::next(Tag &tag)
{
    const char *data = m_text.data();
    while (m_pos < m_text.size()) {
        const void *hit = std::memchr(data + m_pos, '<', std::size_t(m_text.size() - m_pos));
        if (!hit) {
            m_pos = m_text.size();
            return false;
        }
        const qsizetype lt = static_cast<const char *>(hit) - data;
        const char c = lt + 1 < m_text.size() ? m_text[lt + 1] : '\0';
        if (isAlpha(c)) {
            if (!readTag(lt, false, tag))
                continue;
            if (const char first = lower(c);
                first == 's' || first == 't' || first == 'x' || first == 'i' || first == 'n') {
                for (const QByteArrayView element : TextElements) {
                    if (element.front() == first && tag.is(element)) {
                        m_pos = textElementEnd(element);
                        break;
                    }
                }
            }
            return true;
        }
        if (c == '/' && lt + 2 < m_text.size() && isAlpha(m_text[lt + 2])) {
            if (readTag(lt, true, tag))
                return true;
            continue;
        }
        if (c == '!' || c == '?' || c == '/') {
            m_pos = declarationEnd(lt);
            continue;
        }
        m_pos = lt + 1; // a "<" that starts no tag is text
    }
    return false;
}

// Where the text of a text element that begins at the reader's position ends: at its end
// tag ("</script" and a blank, "/" or ">"), or at the end of the text.
qsizetype TagReader::textElementEnd(QByteArrayView lowerName) const
{
    const char *data = m_text.data();
    for (qsizetype at = m_pos; at < m_text.size();) {
        const void *hit = std::memchr(data + at, '<', std::size_t(m_text.size() - at));
        if (!hit)
            break;
        at = static_cast<const char *>(hit) - data;
        const qsizetype nameEnd = at + 2 + lowerName.size();
        if (nameEnd < m_text.size() && m_text[at + 1] == '/'
            && TextCompare::equalIgnoringCase(m_text.sliced(at + 2, lowerName.size()), lowerName)
            && (isSpace(m_text[nameEnd]) || m_text[nameEnd] == '/' || m_text[nameEnd] == '>'))
            return at;
        ++at;
    }
    return m_text.size();
}

qsizetype TagReader::declarationEnd(qsizetype lt) const
{
    const QByteArrayView rest = m_text.sliced(lt);
    if (rest.startsWith("<!--")) {
        // "<!-->" and "<!--->" are whole comments.
        if (rest.sliced(4).startsWith(">"))
            return lt + 5;
        if (rest.sliced(4).startsWith("->"))
            return lt + 6;
        // "-->" ends a comment, and so does "--!>".
        for (qsizetype dashes = m_text.indexOf("--", lt + 4); dashes >= 0; dashes = m_text.indexOf("--", dashes + 1)) {
            const QByteArrayView after = m_text.sliced(dashes + 2);
            if (after.startsWith('>'))
                return dashes + 3;
            if (after.startsWith("!>"))
                return dashes + 4;
        }
        return m_text.size();
    }
    const qsizetype gt = m_text.indexOf('>', lt + 1);
    return gt < 0 ? m_text.size() : gt + 1;
}

// The states of a browser's tokenizer inside a tag, without the ones that only report
// parse errors.
bool TagReader::readTag(qsizetype lt, bool isEnd, Tag &tag)
{
    tag.isEnd = isEnd;
    tag.begin = lt;
    tag.attributes.clear();
    const qsizetype size = m_text.size();
    const char *data = m_text.data();
    qsizetype i = lt + (isEnd ? 2 : 1);
    const qsizetype nameBegin = i;
    while (i < size && !isSpace(data[i]) && data[i] != '/' && data[i] != '>')
        ++i;
    tag.name = m_text.sliced(nameBegin, i - nameBegin);

    while (i < size) {
        // Before an attribute name.
        while (i < size && (isSpace(data[i]) || data[i] == '/'))
            ++i;
        if (i >= size)
            break;
        if (data[i] == '>') {
            tag.end = i + 1;
            m_pos = tag.end;
            return true;
        }
        // The name; a leading "=" belongs to it.
        const qsizetype attrBegin = i++;
        while (i < size && !isSpace(data[i]) && data[i] != '/' && data[i] != '>' && data[i] != '=')
            ++i;
        Attribute attr{m_text.sliced(attrBegin, i - attrBegin), {}};
        while (i < size && isSpace(data[i]))
            ++i;
        if (i < size && data[i] == '=') {
            ++i;
            while (i < size && isSpace(data[i]))
                ++i;
            if (i < size && (data[i] == '"' || data[i] == '\'')) {
                const char quote = data[i];
                const void *close = std::memchr(data + i + 1, quote, std::size_t(size - i - 1));
                if (!close)
                    break;
                const qsizetype closeAt = static_cast<const char *>(close) - data;
                attr.value = m_text.sliced(i + 1, closeAt - i - 1);
                i = closeAt + 1;
            } else {
                const qsizetype valueBegin = i;
                while (i < size && !isSpace(data[i]) && data[i] != '>')
                    ++i;
                attr.value = m_text.sliced(valueBegin, i - valueBegin);
            }
        }
        // A tag of a hostile page may hold millions of attributes: the ones past any that a
        // page really writes are read to find the tag's end, and not kept.
        if (tag.attributes.size() < Tag::MaxAttributes)
            tag.attributes.append(attr);
    }
    // The text ended inside the tag.
    m_pos = size;
    return false;
}

void TagStream::append(QByteArrayView piece)
{
    m_text.remove(0, m_pos);
    m_text.append(piece);
    m_pos = 0;
}

qsizetype TagStream::commentEnd()
{
    // "-->" ends a comment, and so does "--!>".
    for (qsizetype dashes = m_text.indexOf("--", m_pos); dashes >= 0; dashes = m_text.indexOf("--", dashes + 1)) {
        const QByteArrayView after = QByteArrayView(m_text).sliced(dashes + 2);
        if (after.startsWith('>'))
            return dashes + 3;
        if (after.startsWith("!>"))
            return dashes + 4;
        // Its end may be in the next piece.
        if (after.isEmpty() || after == "!") {
            m_pos = dashes;
            return -1;
        }
    }
    // A "-" at the end may begin "--".
    m_pos = std::max(m_pos, m_text.size() - 1);
    return -1;
}

qsizetype TagStream::tagEnd(qsizetype limit)
{
    // The transitions of TagReader::readTag, byte by byte; only where the tag ends counts.
    const char *data = m_text.constData();
    qsizetype i = m_pos + m_tagScanned;
    for (; i < limit; ++i) {
        const char c = data[i];
        // Outside a quoted value, the first ">" ends the tag.
        if (c == '>' && m_inTag != InTag::QuotedValue)
            return i + 1;
        switch (m_inTag) {
        case InTag::None:
        case InTag::Name:
            if (isSpace(c) || c == '/')
                m_inTag = InTag::BeforeAttribute;
            break;
        case InTag::UnquotedValue: // a "/" belongs to the value
            if (isSpace(c))
                m_inTag = InTag::BeforeAttribute;
            break;
        case InTag::BeforeAttribute:
            if (!isSpace(c) && c != '/')
                m_inTag = InTag::AttributeName; // its first byte, whatever it is
            break;
        case InTag::AttributeName:
            if (isSpace(c))
                m_inTag = InTag::AfterAttributeName;
            else if (c == '/')
                m_inTag = InTag::BeforeAttribute;
            else if (c == '=')
                m_inTag = InTag::BeforeValue;
            break;
        case InTag::AfterAttributeName:
            if (c == '=')
                m_inTag = InTag::BeforeValue;
            else if (c == '/')
                m_inTag = InTag::BeforeAttribute;
            else if (!isSpace(c))
                m_inTag = InTag::AttributeName;
            break;
        case InTag::BeforeValue:
            if (c == '"' || c == '\'') {
                m_quote = c;
                m_inTag = InTag::QuotedValue;
            } else if (!isSpace(c)) {
                m_inTag = InTag::UnquotedValue;
            }
            break;
        case InTag::QuotedValue: {
            const void *close = std::memchr(data + i, m_quote, std::size_t(limit - i));
            if (!close) {
                i = limit - 1;
                break;
            }
            i = static_cast<const char *>(close) - data;
            m_inTag = InTag::BeforeAttribute;
            break;
        }
        }
    }
    m_tagScanned = i - m_pos;
    return -1;
}

bool TagStream::next(Tag &tag)
{
    const qsizetype size = m_text.size();
    while (m_pos < size) {
        switch (m_inside) {
        case Inside::TextElement: {
            TagReader reader(m_text, m_pos);
            const qsizetype end = reader.textElementEnd(m_element);
            // The end tag is "</", the name and one more byte: as much may stand at the end
            // unfinished.
            if (end >= size) {
                m_pos = std::max(m_pos, size - (m_element.size() + 2));
                return false;
            }
            m_pos = end;
            m_inside = Inside::Text;
            continue;
        }
        case Inside::Comment: {
            const qsizetype end = commentEnd();
            if (end < 0)
                return false;
            m_pos = end;
            m_inside = Inside::Text;
            continue;
        }
        case Inside::Declaration: {
            const qsizetype gt = m_text.indexOf('>', m_pos);
            if (gt < 0) {
                m_pos = size;
                return false;
            }
            m_pos = gt + 1;
            m_inside = Inside::Text;
            continue;
        }
        case Inside::Text:
            break;
        }
        const void *hit = std::memchr(m_text.constData() + m_pos, '<', std::size_t(size - m_pos));
        if (!hit) {
            m_pos = size;
            return false;
        }
        const qsizetype lt = static_cast<const char *>(hit) - m_text.constData();
        const QByteArrayView rest = QByteArrayView(m_text).sliced(lt);
        // What follows the "<" decides what it begins; it may not have arrived yet.
        if (rest.size() < 2 || (rest.size() < 3 && rest[1] == '/') || (rest.size() < 6 && rest[1] == '!')) {
            m_pos = lt;
            return false;
        }
        const char c = rest[1];
        if (isAlpha(c) || (c == '/' && isAlpha(rest[2]))) {
            if (m_inTag == InTag::None || lt != m_pos) {
                m_inTag = InTag::Name;
                m_tagScanned = c == '/' ? 3 : 2; // "<" or "</", and the name's first letter
            }
            const qsizetype window = std::min(size, lt + MaxTagBytes);
            m_pos = lt;
            const qsizetype end = tagEnd(window);
            if (end < 0) {
                if (size - lt < MaxTagBytes)
                    return false; // its end may still come
                // Longer than a tag may be: the whole stretch is text, so that no "<" in
                // it is read again.
                m_inTag = InTag::None;
                m_pos = window;
                continue;
            }
            m_inTag = InTag::None;
            // Its end is known: the tag is read once, as a whole text would read it.
            TagReader reader(QByteArrayView(m_text).first(end), lt);
            if (!reader.next(tag) || tag.begin != lt) {
                m_pos = end;
                continue;
            }
            m_pos = tag.end;
            if (!tag.isEnd) {
                for (const QByteArrayView element : TextElements) {
                    if (tag.is(element)) {
                        m_inside = Inside::TextElement;
                        m_element = element.toByteArray();
                        break;
                    }
                }
            }
            return true;
        }
        if (rest.startsWith("<!--")) {
            // "<!-->" and "<!--->" are whole comments.
            if (rest.sliced(4).startsWith(">"))
                m_pos = lt + 5;
            else if (rest.sliced(4).startsWith("->"))
                m_pos = lt + 6;
            else {
                m_pos = lt + 4;
                m_inside = Inside::Comment;
            }
            continue;
        }
        if (c == '!' || c == '?' || c == '/') {
            m_pos = lt + 1;
            m_inside = Inside::Declaration;
            continue;
        }
        m_pos = lt + 1; // a "<" that starts no tag is text
    }
    return false;
}

} // namespace HtmlTags
