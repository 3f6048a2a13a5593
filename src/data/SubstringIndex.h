#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

// Answers "is this text part of one of the lines added so far?" for a list of lines that
// only grows, such as every address a crawl has fetched. A text that holds no line break
// is part of the lines joined with line breaks exactly when it is part of one line, so
// that is the question answered; a text with a line break is never part of them (the
// lines given here never hold one).
//
// Lines are kept in one text. The older part is indexed by a suffix array ordered by
// the rest of each suffix's line; the newest lines wait in a tail that is searched
// directly until it is large enough to be sorted and merged in. Because the order of a
// suffix depends on its own line only, merging is a single linear pass, and a test costs
// one binary search plus a scan of the bounded tail however many lines there are.
class SubstringIndex
{
public:
    void add(QByteArrayView line);
    bool contains(QByteArrayView text) const;
    qsizetype lineCount() const { return m_lines; }
    void clear();

    // The tail is merged into the sorted part once it holds this many bytes.
    static constexpr qsizetype TailBytes = 32 * 1024;

private:
    void mergeTail();
    bool sortedContains(QByteArrayView text) const;

    QByteArray m_text;                // every line followed by "\n"
    std::vector<std::uint32_t> m_sorted; // suffix starts below m_tailStart, ordered
    qsizetype m_tailStart = 0;
    qsizetype m_lines = 0;
};
