#pragma once

#include <QByteArray>

#include <ostream>

// Failure messages show bytes as text rather than as lists of characters.
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.toStdString() << '"';
}
