#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours the markup of a submission form in an HTML source, so that its variable names
// stand out: form, input and select tags (and upper-case text area tags, and lower-case
// text areas with their content) in the form colour; option tags and the words "name=",
// "value=", "action=" and "method=" in blue. Tags and words count only when written all in
// upper case or all in lower case, so that a page in either case is coloured alike. A
// tag may run over several lines.
class SourceHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit SourceHighlighter(QTextDocument *document);

    static QColor formColour();
    static QColor wordColour();

protected:
    void highlightBlock(const QString &text) override;

private:
    // What the previous line left open.
    enum State {
        Outside = 0,
        InFormTag = 1,
        InOptionTag = 2,
        InTextArea = 3
    };

    // Colours from `from` up to the end (inclusive), or to the end of the line; returns
    // where the scan goes on, or -1 when the end is on a later line.
    qsizetype colourUpTo(const QString &text, qsizetype from, QStringView end, const QTextCharFormat &format);

    QTextCharFormat m_form;
    QTextCharFormat m_blue;
};
