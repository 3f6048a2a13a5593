#pragma once

#include "core/data/NameNumbers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <optional>
#include <vector>

// How an engine found on a page is named: after the page's host ("www.example.com" gives
// "example"), numbered when the name is taken. The form analyser, the Auto Extractor and
// the crawler name engines alike.
//
// The names already in use, seen from one page: the page's base name, which of base,
// base1, base2, ... are taken (see NameNumbers), and which names equal a candidate
// without regard to case. Preparing costs one pass over all names, so it is done once
// per page; it must be prepared again when the names change.
class EngineNames
{
public:
    EngineNames(QByteArrayView pageUrl, const QList<QByteArray> &names);

    const QByteArray &base() const { return m_numbers.base(); }
    QByteArray candidate(qint64 n) const { return m_numbers.candidate(n); }
    bool occurs(qint64 n) const { return m_numbers.taken(n); }
    // The position of the first name equal to the candidate, or -1.
    qsizetype listedAt(qint64 n) const;
    // The first candidate that does not occur: the name a new engine gets.
    QByteArray uniqueName() const { return candidate(firstFree()); }
    qint64 firstFree() const { return m_numbers.firstFree(0); }
    // The number n for which `name` equals candidate n without regard to case, or -1.
    qint64 numberOf(QByteArrayView name) const;

    // A name added to the list at `index`, after those it was prepared with.
    void add(const QByteArray &name, qsizetype index);

    // The crawler's name for a form of the page `pageUrl`: the number of the candidate it
    // gets, or nothing when the page was saved before. Each taken candidate is looked at in
    // turn, and `showKnown` (the crawler shows that record) gives the Site_Url of the known
    // name at an index; the page is saved before when one equals `pageUrl` without regard
    // to case. With `samePage` (the indexes of the known names whose Site_Url is the page),
    // only the entry that matches is shown; the outcome is the same.
    std::optional<qint64> crawlerNumber(QByteArrayView pageUrl, const QList<QByteArray> *knownNames,
                                        const QList<qsizetype> *samePage,
                                        const std::function<QByteArray(qsizetype)> &showKnown) const;

private:
    struct Listed
    {
        QByteArray digits;
        qsizetype index;
    };
    NameNumbers m_numbers;
    std::vector<Listed> m_listed; // sorted by digits; the first of equal names first
};
