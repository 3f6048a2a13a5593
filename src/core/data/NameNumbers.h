#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSet>

// Which of the names base, base1, base2, ... are taken by a list of names, where a name
// is taken when its upper-cased form stands anywhere in the upper-cased names joined by
// line breaks (a substring test: "example" is taken by "myexample"). A candidate never
// holds a line break, so it is taken exactly when one name holds it.
//
// base + N is taken exactly when N's digits begin a digit run that follows an occurrence
// of the base in some name, so the digit runs are collected once per name and every
// numbered candidate is a set lookup: adding names as they are saved keeps the cost per
// name, however many candidates are tried.
class NameNumbers
{
public:
    explicit NameNumbers(QByteArray base = {});

    const QByteArray &base() const { return m_base; }
    // base (n = 0) or base followed by n in decimal.
    QByteArray candidate(qint64 n) const;

    void add(QByteArrayView name);
    void addAll(const QList<QByteArray> &names);

    // Whether the candidate is taken. An empty base itself is never taken; its numbered
    // candidates are plain numbers, taken when their digits stand anywhere in a name.
    bool taken(qint64 n) const;
    // The first candidate from `first` on that is not taken.
    qint64 firstFree(qint64 first) const;

private:
    static constexpr qsizetype MaxDigits = 18;
    QByteArray m_base;
    QByteArray m_baseUpper;
    bool m_baseTaken = false;
    QSet<QByteArray> m_numbers;
};
