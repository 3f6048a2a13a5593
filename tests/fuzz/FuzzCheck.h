#pragma once

// What the fuzz targets share: the input as bytes, and a check that aborts when what a
// reader gave breaks a rule it keeps (the fuzzer then keeps the input as a finding).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace fuzz {

// The input, not copied.
inline QByteArrayView bytes(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The page as the network might bring it: in chunks of `chunk` bytes, the last one shorter.
inline QList<QByteArray> chunks(const QByteArray &page, qsizetype chunk)
{
    QList<QByteArray> pieces;
    for (qsizetype from = 0; from < page.size(); from += chunk)
        pieces << page.sliced(from, std::min(chunk, page.size() - from));
    return pieces;
}

// Takes inputs apart: a few leading bytes choose how the rest is read (where it is cut,
// which variant), so one input stands for a page and the choices made about it.
class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_rest(bytes(data, size)) { }

    // One byte, 0 once the input is used up.
    quint8 byte()
    {
        if (m_rest.isEmpty())
            return 0;
        const quint8 b = quint8(m_rest.front());
        m_rest = m_rest.sliced(1);
        return b;
    }
    // The bytes up to the next NUL (without it), or all that is left.
    QByteArray part()
    {
        const qsizetype end = m_rest.indexOf('\0');
        const QByteArrayView taken = end < 0 ? m_rest : m_rest.first(end);
        m_rest = end < 0 ? QByteArrayView() : m_rest.sliced(end + 1);
        return taken.toByteArray();
    }
    QByteArrayView rest() const { return m_rest; }

private:
    QByteArrayView m_rest;
};

} // namespace fuzz
