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
// Lines are kept in one text. The older part is indexed by suffix arrays ordered by the
// rest of each suffix's line: a large one and a medium one. The newest lines wait in a
// tail that is searched directly until it is large enough to be sorted and merged into
// the medium array, which is merged into the large one once it has grown to the square
// root of the large one's size times the tail's; a byte is thus merged about
// sqrt(size / tail) times, not once per tail. Because the order of a suffix depends on
// its own line only, a merge is a single linear pass, and a test costs two binary
// searches plus a scan of the bounded tail however many lines there are. Lines are meant
// to be addresses; the sort of a line costs the square of its length.
class SubstringIndex
{
public:
    void add(QByteArrayView line);
    bool contains(QByteArrayView text) const;
    qsizetype lineCount() const { return m_lines; }
    void clear();

    // The tail is merged into the sorted part once it holds this many bytes.
    static constexpr qsizetype TailBytes = 8 * 1024;

private:
    using Suffixes = std::vector<std::uint32_t>;
    void mergeTail();
    void merge(Suffixes &into, const Suffixes &from) const;
    bool lineLess(std::uint32_t a, std::uint32_t b) const;
    bool sortedContains(const Suffixes &sorted, QByteArrayView text) const;

    QByteArray m_text; // every line followed by "\n"
    // The starts of the suffixes below m_tailStart, ordered: the older ones in m_large.
    Suffixes m_large;
    Suffixes m_medium;
    qsizetype m_tailStart = 0;
    qsizetype m_lines = 0;
};
