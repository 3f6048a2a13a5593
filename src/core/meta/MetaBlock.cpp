/*
 * Builds the lines of an HTML head from a tag set and puts them in place of the head of a
 * document. Two tables of member pointers drive the first part: one ties META name lines to their
 * flag and value, the other ties words to flags. A choice, parsed from words or set by hand, goes
 * to BuildMetaBlock; its lines then go to InjectMetaBlock, which must also be told whether they
 * begin with the HTML tag. The functions share no state and leave their arguments unchanged.
 */
#include "MetaBlock.h"

#include "core/data/TextCompare.h"

#include <array>
#include <utility>

namespace {

// The member pointer lets one loop test the flag of whichever tag a row describes. The prefix ends
// inside the open CONTENT quote, which BuildMetaBlock closes.
struct MetaLine
{
    bool TMetaTagChoice::*flag;
    const char *prefix;
    MetaField field;
};

// Lines 4 to 13 of the block: a META name and its content.
constexpr std::array<MetaLine, 10> NamedLines{{
    {&TMetaTagChoice::keywords, "<META NAME=\"Keywords\" CONTENT=\"", MetaField::Key1},
    {&TMetaTagChoice::description, "<META NAME=\"Description\" CONTENT=\"", MetaField::Description},
    {&TMetaTagChoice::author, "<META NAME=\"Author\" CONTENT=\"", MetaField::Author},
    {&TMetaTagChoice::copyright, "<META NAME=\"Copyright\" CONTENT=\"", MetaField::Copyright},
    {&TMetaTagChoice::creator, "<META NAME=\"Creator\" CONTENT=\"", MetaField::Creator},
    {&TMetaTagChoice::publisher, "<META NAME=\"Publisher\" CONTENT=\"", MetaField::Publisher},
    {&TMetaTagChoice::distribution, "<META NAME=\"Distribution\" CONTENT=\"", MetaField::Distribution},
    {&TMetaTagChoice::rating, "<META NAME=\"Rating\" CONTENT=\"", MetaField::Rating},
    {&TMetaTagChoice::robots, "<META NAME=\"Robots\" CONTENT=\"", MetaField::Robots},
    {&TMetaTagChoice::revisit, "<META NAME=\"Revisit-After\" CONTENT=\"", MetaField::Revisit},
}};

// The names must be in lower case, since fromNames lowers its input before comparing. A flag
// without an entry here cannot be chosen by name.
constexpr std::array<std::pair<const char *, bool TMetaTagChoice::*>, 14> FlagNames{{
    {"description", &TMetaTagChoice::description},
    {"keywords", &TMetaTagChoice::keywords},
    {"author", &TMetaTagChoice::author},
    {"creator", &TMetaTagChoice::creator},
    {"robots", &TMetaTagChoice::robots},
    {"copyright", &TMetaTagChoice::copyright},
    {"publisher", &TMetaTagChoice::publisher},
    {"distribution", &TMetaTagChoice::distribution},
    {"rating", &TMetaTagChoice::rating},
    {"charset", &TMetaTagChoice::charset},
    {"owner", &TMetaTagChoice::owner},
    {"language", &TMetaTagChoice::language},
    {"expires", &TMetaTagChoice::expires},
    {"revisit", &TMetaTagChoice::revisit},
}};

// Both tokens are in upper case because they are sought in upper-cased lines. This one has no
// closing bracket, so a tag with attributes matches too.
constexpr QByteArrayView StartToken = "<HTML";
constexpr QByteArrayView EndToken = "</HEAD>";

} // namespace

// "Keywords, owner,," sets keywords and owner: case, outer spaces and empty items do not matter.
// An empty list gives a choice with all flags off, not nothing.
std::optional<TMetaTagChoice> TMetaTagChoice::fromNames(const QByteArray &list)
{
    TMetaTagChoice choice;
    for (const QByteArray &item : list.split(',')) {
        const QByteArray name = item.trimmed().toLower();
        if (name.isEmpty())
            continue;
        bool known = false;
        for (const auto &[flagName, flag] : FlagNames) {
            if (name == flagName) {
                choice.*flag = true;
                known = true;
            }
        }
        if (!known)
            return std::nullopt;
    }
    return choice;
}

QList<QByteArray> BuildMetaBlock(const TMetaTagSet &set, const TMetaTagChoice &choice)
{
    QList<QByteArray> block;
    if (choice.language)
        block << "<HTML LANG=" + set[MetaField::Language] + '>';
    block << "<HEAD>";
    block << "<TITLE>" + set[MetaField::Title] + "</TITLE>";
    for (const MetaLine &line : NamedLines) {
        if (choice.*line.flag)
            block << line.prefix + set[line.field] + "\">";
    }
    // Day "Mon", Date "5", Month "Jan" and Year "2004" give "Mon, 5 Jan 2004 01:00:00 GMT"; the
    // time is fixed.
    if (choice.expires)
        block << "<META HTTP-EQUIV=\"Expires\" CONTENT=\"" + set[MetaField::Day] + ", " + set[MetaField::Date] + ' '
                     + set[MetaField::Month] + ' ' + set[MetaField::Year] + " 01:00:00 GMT\">";
    if (choice.charset)
        block << "<META HTTP-EQUIV=\"Content-type\" CONTENT=\"text/html; charset=" + set[MetaField::Charset] + "\">";
    if (choice.owner)
        block << "<LINK REV=made href=\"mailto:" + set[MetaField::Owner] + "\">";
    block << "</HEAD>";
    for (const QByteArray &comment : set.comments)
        block << "<!--" + comment + "-->";
    return block;
}

// With "a<html><head>", "x", "</head>b" and the block "<HEAD>", "</HEAD>" without a language, the
// result is "a<HTML>", "<HEAD>", "</HEAD>", "b".
std::optional<QList<QByteArray>> InjectMetaBlock(const QList<QByteArray> &document, const QList<QByteArray> &block,
                                                 bool languageInBlock)
{
    // The span starts at the first line holding the start token and ends at the first end
    // token after it, on that line after the start or on a later line. When none follows
    // the first start, none follows a later one either: the document has no head.
    qsizetype first = 0;
    qsizetype start = -1;
    for (; first < document.size() && start < 0; ++first)
        start = TextCompare::upper(document[first]).indexOf(StartToken);
    if (start < 0)
        return std::nullopt;
    // The loop steps once more after the line that matched, so this goes back to it.
    --first;
    for (qsizetype last = first; last < document.size(); ++last) {
        // On the start line the search begins behind the start token, so an end token before it is
        // passed over. The positions come from the upper-cased copy but cut the original, so
        // upper-casing must keep the length.
        const qsizetype from = last == first ? start + StartToken.size() : 0;
        const qsizetype end = TextCompare::upper(document[last]).indexOf(EndToken, from);
        if (end < 0)
            continue;
        QList<QByteArray> result = document.mid(0, first);
        QList<QByteArray> replacement;
        if (!languageInBlock)
            replacement << "<HTML>";
        replacement += block;
        // An empty block said to bring the language leaves no line at all; the text before the
        // span needs one to stand on.
        if (replacement.isEmpty())
            replacement << QByteArray();
        replacement[0].prepend(document[first].first(start));
        result += replacement;
        result << document[last].sliced(end + EndToken.size());
        result += document.mid(last + 1);
        return result;
    }
    return std::nullopt;
}
