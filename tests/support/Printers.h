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
