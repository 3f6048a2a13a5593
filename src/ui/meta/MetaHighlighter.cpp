/*
 * Colours each line in passes that overwrite one another, so the order of the passes decides which
 * colour wins where they overlap. Tags and quoted text are matched within a single line. Comments
 * alone carry over, through the block state: a line that ends inside a comment hands InComment to
 * the next, and Qt highlights following lines again when that state changes.
 */
#include "MetaHighlighter.h"

namespace {

QTextCharFormat coloured(Qt::GlobalColor colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    return format;
}

} // namespace

MetaHighlighter::MetaHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document),
      m_comment(coloured(Qt::darkCyan)),
      m_quoted(coloured(Qt::darkGreen)),
      m_meta(coloured(Qt::darkMagenta)),
      m_navy(coloured(Qt::darkBlue))
{
}

// In "<META a> <META b" the first tag gets 8 characters from 0; the second starts at 9, has no ">"
// and is coloured for the 7 characters left.
void MetaHighlighter::colourTags(const QString &text, QStringView start, const QTextCharFormat &format)
{
    for (qsizetype at = text.indexOf(start); at >= 0;) {
        const qsizetype end = text.indexOf(u'>', at);
        if (end < 0) {
            setFormat(int(at), int(text.size() - at), format);
            return; // to the end of the line, whatever else starts there
        }
        setFormat(int(at), int(end + 1 - at), format);
        at = text.indexOf(start, end + 1);
    }
}

void MetaHighlighter::highlightBlock(const QString &text)
{
    // Tags first, quoted text over them, comments over everything.
    colourTags(text, u"<META", m_meta);
    colourTags(text, u"<meta", m_meta);
    colourTags(text, u"<LINK REV", m_navy);
    colourTags(text, u"<HTML LANG", m_navy);
    for (const QStringView word : {u"<HEAD>", u"</HEAD>", u"<TITLE>", u"</TITLE>"}) {
        for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1))
            setFormat(int(at), int(word.size()), m_navy);
    }
    // Quotes are taken in pairs from the left; a last one without a partner stays uncoloured.
    for (qsizetype open = text.indexOf(u'"'); open >= 0;) {
        const qsizetype close = text.indexOf(u'"', open + 1);
        if (close < 0)
            break;
        setFormat(int(open), int(close - open + 1), m_quoted);
        open = text.indexOf(u'"', close + 1);
    }
    // Set before any return, so a line whose comment was removed does not keep its old state. The
    // first line has -1 as its previous state and counts as outside.
    setCurrentBlockState(Outside);
    qsizetype from = 0;
    if (previousBlockState() == InComment) {
        const qsizetype end = text.indexOf(u"-->");
        if (end < 0) {
            setFormat(0, int(text.size()), m_comment);
            setCurrentBlockState(InComment);
            return;
        }
        setFormat(0, int(end + 3), m_comment);
        from = end + 3;
    }
    for (qsizetype at = text.indexOf(u"<!--", from); at >= 0; at = text.indexOf(u"<!--", from)) {
        // The search starts behind the four characters of "<!--", so in "<!-->" the opening dashes
        // are not taken for the end.
        const qsizetype end = text.indexOf(u"-->", at + 4);
        if (end < 0) {
            setFormat(int(at), int(text.size() - at), m_comment);
            setCurrentBlockState(InComment);
            return;
        }
        setFormat(int(at), int(end + 3 - at), m_comment);
        from = end + 3;
    }
}
