/*
 * Compares and folds byte strings one byte at a time, without decoding them.
 */
#include "TextCompare.h"

#include <algorithm>

namespace TextCompare {

int compareIgnoringCase(QByteArrayView a, QByteArrayView b) noexcept
{
    // Read as unsigned, so that bytes from 0x80 up do not turn negative and sort first.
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
    // With the common length equal, the shorter text sorts first: "ab" against "ABC" gives -1.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

QByteArray folded(QByteArrayView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(fold(static_cast<unsigned char>(text[i])));
    return out;
}

} // namespace TextCompare
