#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// A list of lines kept sorted without regard to case, in which a line equal (without
// regard to case) to one already present is never added. Lines of the form name=value
// can be looked up by their name, the text before the first "="; the lookup returns the
// first match in list order.
//
// Loading is done in bulk (a stable sort and one pass to drop repeats), which gives the
// same list as adding the lines one by one, at n log n cost instead of n².
class SortedTextList
{
public:
    const QList<QByteArray> &lines() const { return m_lines; }
    qsizetype size() const { return m_lines.size(); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    const QByteArray &at(qsizetype i) const { return m_lines.at(i); }

    void clear() { m_lines.clear(); }

    // As if the list were emptied and every line added in order.
    void assign(QList<QByteArray> lines);

    // As if every line were added in order.
    void addAll(QList<QByteArray> lines);

    // Adds the line at its sorted place; false when an equal line is present.
    bool add(const QByteArray &line);

    // Position of the first line whose name equals name without regard to case, or -1.
    qsizetype indexOfName(QByteArrayView name) const;

    // Replaces the line at i and moves it to its sorted place.
    void replaceAt(qsizetype i, const QByteArray &line);

    void removeAt(qsizetype i) { m_lines.removeAt(i); }

private:
    QList<QByteArray> m_lines;
};

// The name of a line: the text before its first "="; empty when it has none.
QByteArrayView nameOfLine(QByteArrayView line);
