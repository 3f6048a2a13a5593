/*
 * Qt hands highlightBlock one line at a time, and the code walks that line from '<' to '<',
 * colouring each known tag up to its end. What does not end on its line is noted in the block
 * state, and the next line reads that state first to carry the colour on. A last pass paints the
 * attribute words over the tag colours, so the order of the two passes matters.
 */
#include "SourceHighlighter.h"

#include <array>

namespace {

// Tag openings coloured in each colour, each in its upper- and lower-case spelling.
constexpr std::array<QStringView, 12> FormTags{u"<FORM",    u"<form",    u"</FORM", u"</form", u"<SELECT", u"<select",
                                               u"</SELECT", u"</select", u"<INPUT", u"<input", u"<HIDDEN", u"<hidden"};
constexpr std::array<QStringView, 2> UpperTextAreaTags{u"<TEXTAREA", u"</TEXTAREA"};
constexpr std::array<QStringView, 4> OptionTags{u"<OPTION", u"<option", u"</OPTION", u"</option"};
constexpr std::array<QStringView, 8> Words{u"name=",   u"NAME=",   u"value=",  u"VALUE=",
                                           u"action=", u"ACTION=", u"method=", u"METHOD="};
constexpr QStringView TextAreaStart = u"<textarea>";
constexpr QStringView TextAreaEnd = u"</textarea>";

// The comparison is case-sensitive, which is why the tables list both spellings; a mixed form such
// as "<Form" matches none of them.
template<std::size_t N> bool startsWithAny(QStringView text, const std::array<QStringView, N> &prefixes)
{
    for (QStringView prefix : prefixes) {
        if (text.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

SourceHighlighter::SourceHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    m_form.setForeground(formColour());
    m_blue.setForeground(wordColour());
}

QColor SourceHighlighter::formColour()
{
    return QColor(0xc0, 0x00, 0x00);
}

QColor SourceHighlighter::wordColour()
{
    return QColor(0x00, 0x00, 0xff);
}

// In "<form a>x" with end ">", the end is found at 7, so characters 0 to 7 are coloured and 8 is
// returned. On an empty line inside an open tag nothing is coloured, and the -1 keeps the tag open
// for the line after.
qsizetype SourceHighlighter::colourUpTo(const QString &text, qsizetype from, QStringView end,
                                        const QTextCharFormat &format)
{
    const qsizetype at = text.indexOf(end, from);
    const qsizetype stop = at < 0 ? text.size() : at + end.size();
    setFormat(int(from), int(stop - from), format);
    return at < 0 ? -1 : stop;
}

void SourceHighlighter::highlightBlock(const QString &text)
{
    // Outside is the starting assumption, replaced only when an end is missing. The first line of
    // a document has the previous state -1, which falls to the default case and starts the scan at
    // 0.
    setCurrentBlockState(Outside);
    qsizetype pos = 0;
    // A tag or text area left open by the line before goes on here.
    switch (previousBlockState()) {
    case InFormTag:
        pos = colourUpTo(text, 0, u">", m_form);
        if (pos < 0)
            setCurrentBlockState(InFormTag);
        break;
    case InOptionTag:
        pos = colourUpTo(text, 0, u">", m_blue);
        if (pos < 0)
            setCurrentBlockState(InOptionTag);
        break;
    case InTextArea:
        pos = colourUpTo(text, 0, TextAreaEnd, m_form);
        if (pos < 0)
            setCurrentBlockState(InTextArea);
        break;
    default:
        break;
    }
    while (pos >= 0) {
        pos = text.indexOf(u'<', pos);
        if (pos < 0)
            break;
        const QStringView rest = QStringView(text).sliced(pos);
        State open = Outside;
        if (rest.startsWith(TextAreaStart)) {
            pos = colourUpTo(text, pos, TextAreaEnd, m_form);
            open = InTextArea;
        } else if (startsWithAny(rest, FormTags) || startsWithAny(rest, UpperTextAreaTags)) {
            pos = colourUpTo(text, pos, u">", m_form);
            open = InFormTag;
        } else if (startsWithAny(rest, OptionTags)) {
            pos = colourUpTo(text, pos, u">", m_blue);
            open = InOptionTag;
        } else {
            // Stepping past this '<' lets the search find the next one; without it the loop would
            // stay here for ever.
            ++pos;
            continue;
        }
        if (pos < 0)
            setCurrentBlockState(open);
    }
    // The words stand out in blue wherever they are, inside coloured tags too.
    for (QStringView word : Words) {
        // setFormat replaces the format of these characters, so this has to run after the tags are
        // coloured.
        for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size()))
            setFormat(int(at), int(word.size()), m_blue);
    }
}
