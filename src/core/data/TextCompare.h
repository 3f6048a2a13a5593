#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Comparison "without regard to case" as every list of the program uses it: bytes are
// compared unsigned after folding the ASCII capitals A-Z onto a-z. Bytes above 127 are
// compared as they are, because the files do not say which code page they were written in.

namespace TextCompare {

inline unsigned char fold(unsigned char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

int compareIgnoringCase(QByteArrayView a, QByteArrayView b) noexcept;

inline bool equalIgnoringCase(QByteArrayView a, QByteArrayView b) noexcept
{
    return a.size() == b.size() && compareIgnoringCase(a, b) == 0;
}

QByteArray folded(QByteArrayView text);

// The text with the ASCII letters a-z upper-cased: what pages and names are searched in
// when the rules say "upper-cased".
QByteArray upper(QByteArrayView text);

// Sorts without regard to case; lines that compare equal keep their order.
void stableSortIgnoringCase(QList<QByteArray> &lines);

struct LessIgnoringCase
{
    bool operator()(QByteArrayView a, QByteArrayView b) const noexcept { return compareIgnoringCase(a, b) < 0; }
};

} // namespace TextCompare
