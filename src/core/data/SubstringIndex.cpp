/*
 * Finds a text inside lines by keeping the start offsets of their suffixes sorted: a text that
 * occurs in a line is the beginning of one of that line's suffixes. add() appends to the joined
 * text and lets mergeTail() index the tail once it is full, while contains() asks the tail and
 * both sorted arrays. The arrays hold offsets into m_text, so clear() has to empty them together.
 */
#include "SubstringIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The rest of the line from `start`, without its "\n".
QByteArrayView lineRest(const QByteArray &text, std::uint32_t start)
{
    const char *begin = text.constData() + start;
    // The break is always found, because add() ends the text with one and no suffix starts at a
    // break.
    const char *end = static_cast<const char *>(std::memchr(begin, '\n', std::size_t(text.size() - start)));
    return QByteArrayView(begin, end - begin);
}

bool lessRest(QByteArrayView a, QByteArrayView b)
{
    const int c = std::memcmp(a.data(), b.data(), std::size_t(std::min(a.size(), b.size())));
    return c != 0 ? c < 0 : a.size() < b.size();
}

} // namespace

void SubstringIndex::add(QByteArrayView line)
{
    // A line break inside a line ends a line here, as it would in the joined text.
    for (const char c : line)
        m_text += c == '\r' ? '\n' : c;
    m_text += '\n';
    ++m_lines;
    // Tested only after a whole line, so m_tailStart stands at the start of a line and no match
    // can straddle the tail and the sorted part.
    if (m_text.size() - m_tailStart >= TailBytes)
        mergeTail();
}

void SubstringIndex::clear()
{
    m_text.clear();
    m_large.clear();
    m_medium.clear();
    m_tailStart = 0;
    m_lines = 0;
}

bool SubstringIndex::lineLess(std::uint32_t a, std::uint32_t b) const
{
    return lessRest(lineRest(m_text, a), lineRest(m_text, b));
}

void SubstringIndex::merge(Suffixes &into, const Suffixes &from) const
{
    Suffixes merged(into.size() + from.size());
    std::merge(into.begin(), into.end(), from.begin(), from.end(), merged.begin(),
               [this](std::uint32_t a, std::uint32_t b) { return lineLess(a, b); });
    into.swap(merged);
}

void SubstringIndex::mergeTail()
{
    Suffixes tail;
    tail.reserve(std::size_t(m_text.size() - m_tailStart));
    for (qsizetype i = m_tailStart; i < m_text.size(); ++i) {
        if (m_text[i] != '\n')
            tail.push_back(std::uint32_t(i));
    }
    std::sort(tail.begin(), tail.end(), [this](std::uint32_t a, std::uint32_t b) { return lineLess(a, b); });
    merge(m_medium, tail);
    m_tailStart = m_text.size();
    // With 819200 offsets in the large array the limit is sqrt(819200 * 8192) = 81920. While the
    // large array is small or empty, TailBytes is the lower bound.
    const double limit = std::sqrt(double(m_large.size()) * double(TailBytes));
    if (double(m_medium.size()) > std::max(limit, double(TailBytes))) {
        merge(m_large, m_medium);
        m_medium.clear();
    }
}

bool SubstringIndex::contains(QByteArrayView text) const
{
    if (text.contains('\n') || text.contains('\r'))
        return false;
    if (text.isEmpty())
        return false; // as a search for nothing finds nothing
    const QByteArrayView tail = QByteArrayView(m_text).sliced(m_tailStart);
    return tail.indexOf(text) >= 0 || sortedContains(m_medium, text) || sortedContains(m_large, text);
}

bool SubstringIndex::sortedContains(const Suffixes &sorted, QByteArrayView text) const
{
    // The first suffix not below the text; the text is part of a line when it starts it.
    const auto it = std::partition_point(sorted.begin(), sorted.end(),
                                         [&](std::uint32_t start) { return lessRest(lineRest(m_text, start), text); });
    return it != sorted.end() && lineRest(m_text, *it).startsWith(text);
}
