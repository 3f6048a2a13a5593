#include "TextCompare.h"

#include <algorithm>
#include <vector>

namespace TextCompare {

int compareIgnoringCase(QByteArrayView a, QByteArrayView b) noexcept
{
    const auto *pa = reinterpret_cast<const unsigned char *>(a.data());
    const auto *pb = reinterpret_cast<const unsigned char *>(b.data());
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] == pb[i])
            continue;
        const unsigned char fa = fold(pa[i]);
        const unsigned char fb = fold(pb[i]);
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

QByteArray upper(QByteArrayView text)
{
    QByteArray result(text.size(), Qt::Uninitialized);
    char *out = result.data();
    for (const char c : text)
        *out++ = (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c;
    return result;
}

QByteArray folded(QByteArrayView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(fold(static_cast<unsigned char>(text[i])));
    return out;
}

namespace {
// The first eight bytes of a line, case folded, as one number that orders like the bytes.
// Comparing these first keeps the sort out of the lines' own memory for nearly every
// comparison; only lines that share their first eight bytes are compared in full.
quint64 foldedPrefix(const QByteArray &line)
{
    quint64 key = 0;
    const qsizetype n = std::min<qsizetype>(line.size(), 8);
    for (qsizetype i = 0; i < 8; ++i) {
        const unsigned char c = i < n ? fold(static_cast<unsigned char>(line[i])) : 0;
        key = (key << 8) | c;
    }
    return key;
}
} // namespace

void stableSortIgnoringCase(QList<QByteArray> &lines)
{
    struct Entry
    {
        quint64 prefix;
        qsizetype index;
    };
    std::vector<Entry> order(std::size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        order[std::size_t(i)] = {foldedPrefix(lines[i]), i};
    std::sort(order.begin(), order.end(), [&lines](const Entry &a, const Entry &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        const int c = compareIgnoringCase(lines[a.index], lines[b.index]);
        return c != 0 ? c < 0 : a.index < b.index;
    });
    QList<QByteArray> sorted;
    sorted.reserve(lines.size());
    for (const Entry &e : order)
        sorted.append(std::move(lines[e.index]));
    lines = std::move(sorted);
}

} // namespace TextCompare
