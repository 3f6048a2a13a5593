#pragma once

#include "core/crawler/SearchKind.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// What steers a crawl: the four keyword lists the search strings are built from, the
// number of the string to start with, the size limit and time-out of a crawled page, and
// the address filters of the link extractor. Every value is kept as typed: a number that
// is not one fails only when the crawl uses it.
struct QueryProfile
{
    QByteArray load = "200"; // "Load Max Size: Kb"
    QByteArray timeout = "30"; // "Time out: sec"
    QList<QByteArray> accept; // "Extract Urls Containing"
    QList<QByteArray> ignore; // "Ignore Urls Containing"
    QByteArray string = "1"; // "String #:"
    QList<QByteArray> terms1; // "Boolean Keywords Main"
    QList<QByteArray> terms2; // "And 1 Keywords"
    QList<QByteArray> bonus1; // "And 2 Keywords"
    QList<QByteArray> bonus2; // "And 3 Keywords"

    bool operator==(const QueryProfile &) const = default;

    // The content of a fresh profile window; `ignoredHosts` are the networks and hosts of
    // the settings that end the ignore list.
    static QueryProfile initial(const QList<QByteArray> &ignoredHosts);

    // The product of the line counts of the four keyword lists (0 when one is empty).
    qint64 stringCount() const;
    // Search string number `k` (from 1): one line of each list, the first list outermost,
    // as "(a)+and+(b)+and+(c)+and+(d)", lines inserted as written. Empty when out of range.
    QByteArray BuildSearchString(qint64 k) const;
};

// The product of four line counts, held at the largest number when it would overflow.
qint64 searchStringCount(qsizetype c1, qsizetype c2, qsizetype c3, qsizetype c4);

// A profile as "key=value" lines: load, timeout and string once, then one "key=line" for
// every line of accept, ignore, terms1, terms2, bonus1 and bonus2, in order. Control
// characters in a value become blanks.
QByteArray profileText(const QueryProfile &profile);
// The profile of such lines. A value the text lacks is taken from `base`; a list named
// at least once holds exactly the lines given. Throws UserError for a line that is not
// "key=value" with one of the keys.
QueryProfile parseProfileText(QByteArrayView text, const QueryProfile &base);

// The settings of the crawler in the settings file: the search service (scheme, host,
// port and a path if it has one) the crawl asks for result pages and the kind of service
// it is, and the networks and hosts that end every fresh ignore list.
namespace CrawlerSettings {
inline constexpr QByteArrayView Section = "Crawler";
inline constexpr QByteArrayView ServiceKey = "SearchService";
inline constexpr QByteArrayView KindKey = "SearchKind";
inline constexpr QByteArrayView IgnoreSection = "CrawlerIgnore";
inline constexpr QByteArrayView DefaultService = "http://www.altavista.com";

// Without a trailing "/"; the default service when the settings name none.
QByteArray searchService(const QString &settingsFile);
// The classic kind when the settings name none, or one Orvane does not know.
SearchKind searchKind(const QString &settingsFile);
QList<QByteArray> ignoredHosts(const QString &settingsFile);
} // namespace CrawlerSettings
