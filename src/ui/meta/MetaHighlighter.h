#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours a META block and a document with it: comments teal, quoted text green, META
// tags purple, the owner link, the HTML start tag with its language and the words
// "<HEAD>", "</HEAD>", "<TITLE>" and "</TITLE>" navy, the rest black. A comment may run
// over several lines.
class MetaHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit MetaHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    enum State {
        Outside = 0,
        InComment = 1
    };
    void colourTags(const QString &text, QStringView start, const QTextCharFormat &format);

    QTextCharFormat m_comment;
    QTextCharFormat m_quoted;
    QTextCharFormat m_meta;
    QTextCharFormat m_navy;
};
