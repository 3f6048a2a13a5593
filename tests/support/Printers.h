#pragma once

#include <QByteArray>

#include <ostream>

// Failure messages show bytes as text rather than as lists of characters.
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.toStdString() << '"';
}

#include <QString>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

#include <QRect>

// A rectangle as x,y width x height.
inline std::ostream &operator<<(std::ostream &os, const QRect &r)
{
    return os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r;
}
