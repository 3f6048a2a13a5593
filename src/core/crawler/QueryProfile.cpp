#include "QueryProfile.h"

#include "core/data/AddressSplit.h"
#include "core/data/IniFile.h"
#include "core/data/RemoteText.h"
#include "core/data/TextLines.h"
#include "core/data/UserError.h"

#include <array>
#include <limits>

namespace {

const QList<QByteArray> &defaultAccept()
{
    static const QList<QByteArray> lines{"links.shtm", "link.shtm", "links.htm", "link.htm", "ffa.htm", "ffa.shtm"};
    return lines;
}

const QList<QByteArray> &defaultIgnore()
{
    // ">" stands twice, as it always has; a repeated line does no harm.
    static const QList<QByteArray> lines{">",    "?",    "=",    "&",    ">",    "%",    "#",   "+",    ".exe",
                                         ".gif", ".jpg", ".zip", ".rar", ".asp", ".cgi", ".pl", ".mid", "mailto:"};
    return lines;
}

// The pointer to member names a list without naming a profile, so one loop can reach that list in
// whichever profile it is given, as profile.*list.
struct ListKey
{
    const char *key;
    QList<QByteArray> QueryProfile::*list;
};

// The order here is the order in which the lists are written out. The parser's error message
// spells the keys out separately and has to be kept in step.
constexpr std::array<ListKey, 6> ListKeys{{
    {"accept", &QueryProfile::accept},
    {"ignore", &QueryProfile::ignore},
    {"terms1", &QueryProfile::terms1},
    {"terms2", &QueryProfile::terms2},
    {"bonus1", &QueryProfile::bonus1},
    {"bonus2", &QueryProfile::bonus2},
}};

struct ValueKey
{
    const char *key;
    QByteArray QueryProfile::*value;
};

constexpr std::array<ValueKey, 3> ValueKeys{{
    {"load", &QueryProfile::load},
    {"timeout", &QueryProfile::timeout},
    {"string", &QueryProfile::string},
}};

} // namespace

QueryProfile QueryProfile::initial(const QList<QByteArray> &ignoredHosts)
{
    QueryProfile profile;
    profile.accept = defaultAccept();
    profile.ignore = defaultIgnore() + ignoredHosts;
    return profile;
}

qint64 searchStringCount(qsizetype c1, qsizetype c2, qsizetype c3, qsizetype c4)
{
    qint64 product = 1;
    for (const qsizetype c : {c1, c2, c3, c4}) {
        // An empty list gives 0 even when the product of the lists before it has already reached
        // the limit.
        if (c == 0)
            return 0;
        // The built-in returns true on overflow and leaves a wrapped product, which is replaced by
        // the largest number. A later factor of 1 keeps that number, and a larger one overflows
        // and is held again.
        if (__builtin_mul_overflow(product, qint64(c), &product))
            product = std::numeric_limits<qint64>::max();
    }
    return product;
}

qint64 QueryProfile::stringCount() const
{
    return searchStringCount(terms1.size(), terms2.size(), bonus1.size(), bonus2.size());
}

QByteArray QueryProfile::BuildSearchString(qint64 k) const
{
    // This check also keeps the divisions below from dividing by zero: with an empty list the
    // count is 0, so no k gets past it.
    if (k < 1 || k > stringCount())
        return {};
    qint64 rest = k - 1;
    const std::array<const QList<QByteArray> *, 4> lists{&terms1, &terms2, &bonus1, &bonus2};
    std::array<qsizetype, 4> at{};
    for (int i = 3; i >= 0; --i) {
        at[i] = qsizetype(rest % lists[i]->size());
        rest /= lists[i]->size();
    }
    QByteArray text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            text += "+and+";
        text += '(' + lists[i]->at(at[i]) + ')';
    }
    return text;
}

QByteArray profileText(const QueryProfile &profile)
{
    // A stored value may hold anything; each stays on its own line, without control
    // characters, whatever prints or reads the text.
    QByteArray text;
    for (const ValueKey &v : ValueKeys)
        text += QByteArray(v.key) + '=' + RemoteText::blanked(profile.*v.value) + '\n';
    // An empty list writes no line at all, so a reader of the text takes that list from its base
    // profile.
    for (const ListKey &l : ListKeys) {
        for (const QByteArray &line : profile.*l.list)
            text += QByteArray(l.key) + '=' + RemoteText::blanked(line) + '\n';
    }
    return text;
}

QueryProfile parseProfileText(QByteArrayView text, const QueryProfile &base)
{
    QueryProfile profile = base;
    QList<QList<QByteArray> QueryProfile::*> named;
    qsizetype number = 0;
    for (const QByteArray &line : splitLines(text, NulByte::IsText)) {
        // Blank lines are counted too, so the number in the error message is the line's place in
        // the text.
        ++number;
        if (line.trimmed().isEmpty())
            continue;
        // The first "=" divides the line, and only the key is trimmed: " terms1 = a=b" gives the
        // key "terms1" and the value " a=b". A line without "=" gets an empty key, which matches
        // no table entry and ends in the error below.
        const qsizetype eq = line.indexOf('=');
        const QByteArray key = eq < 0 ? QByteArray() : line.first(eq).trimmed();
        const QByteArray value = eq < 0 ? QByteArray() : line.sliced(eq + 1);
        bool known = false;
        for (const ValueKey &v : ValueKeys) {
            if (key == v.key) {
                profile.*v.value = value;
                known = true;
            }
        }
        for (const ListKey &l : ListKeys) {
            if (key == l.key) {
                // The first line for a list drops what came from the base, and later ones add to
                // it. If the base accepts x and y, the lines accept=a and accept=b leave a, b.
                if (!named.contains(l.list)) {
                    named.append(l.list);
                    (profile.*l.list).clear();
                }
                (profile.*l.list).append(value);
                known = true;
            }
        }
        if (!known)
            throw UserError(QStringLiteral("Line %1 is not a profile key=value line (keys: load, timeout, string, "
                                           "accept, ignore, terms1, terms2, bonus1, bonus2)")
                                .arg(number));
    }
    return profile;
}

namespace CrawlerSettings {

QByteArray searchService(const QString &settingsFile)
{
    // An entry that baseAddress() turns into an empty text counts as no setting.
    const QByteArray service = baseAddress(TIniFile(settingsFile).ReadString(Section, ServiceKey).trimmed());
    return service.isEmpty() ? DefaultService.toByteArray() : service;
}

SearchKind searchKind(const QString &settingsFile)
{
    return SearchKinds::named(TIniFile(settingsFile).ReadString(Section, KindKey)).value_or(SearchKind::Classic);
}

QList<QByteArray> ignoredHosts(const QString &settingsFile)
{
    QList<QByteArray> hosts;
    // Only the values of the section are used; an entry without one adds no line to the ignore
    // list.
    for (const auto &[key, value] : TIniFile(settingsFile).snapshot().entries(IgnoreSection)) {
        if (!value.isEmpty())
            hosts.append(value);
    }
    return hosts;
}

} // namespace CrawlerSettings
