/*
 * Lists the settings a user may change and reads, checks and writes their values in a settings
 * document, choosing by each setting's kind how to do so. The table in all() gives the section,
 * key, default, bounds and choices, and the other functions take one of its entries. Values pass
 * through normalized() before they are checked or written, so problemWith() judges the same text
 * that write() puts into the document. write() checks nothing itself: a value must have passed
 * problemWith() first. Word lists and host pairs take a whole section, one item a line, while the
 * other kinds are one key's value.
 */
#include "SettingsCatalog.h"

#include "core/crawler/QueryProfile.h"
#include "core/data/RemoteText.h"
#include "core/data/TextCompare.h"
#include "core/data/UserError.h"
#include "core/engines/DatabaseUpdate.h"
#include "core/indexing/IndexNowSettings.h"
#include "core/net/TrustedCertificates.h"
#include "core/net/WebAddress.h"
#include "core/sessions/Spider.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace SettingsCatalog {

namespace {

// The most pages a walk may be set to fetch, as the spider reads the number.
constexpr qint64 MostPages = std::numeric_limits<qint64>::max();

// For these kinds the value is the whole section and the table's key is empty, so the reading and
// writing of a single key must not be used on them.
bool isSection(const Setting &setting)
{
    return setting.kind == Kind::WordList || setting.kind == Kind::HostPairs;
}

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be negative
// there, count as less than a blank, and get a file name with an accent refused.
bool hasControl(QByteArrayView text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < ' ' || c == 0x7F; });
}

// For addresses and list items, where a blank would split one value into two. File names go
// through hasControl() alone, as they may hold blanks.
bool hasBlankOrControl(QByteArrayView text)
{
    return text.contains(' ') || hasControl(text);
}

// Read as the start-up reads it: a file that would not be used is refused now. What was
// found is kept while the file stays as it was, as the window checks every value at every
// key typed.
std::optional<QString> certificateFileProblem(const QString &path)
{
    // One remembered check: path, size and time of change tell whether it still holds, and
    // `problem` is its result, empty when the file was accepted.
    struct Checked
    {
        QString path;
        qint64 size = 0;
        QDateTime modified;
        std::optional<QString> problem;
    };
    // Only the latest file is remembered, so going back to an earlier path reads that file again.
    static std::optional<Checked> last;
    const QFileInfo file(path);
    // A path that is no file at the moment is never answered from memory but tried afresh.
    if (last && file.isFile() && last->path == path && last->size == file.size()
        && last->modified == file.lastModified())
        return last->problem;
    std::optional<QString> problem;
    // Only whether the reading throws counts here; the certificates read are dropped. A UserError
    // becomes the text shown, and any other exception goes on to the caller.
    try {
        TrustedCertificates::fromFile(path);
    } catch (const UserError &e) {
        problem = e.message();
    }
    // A refusal is remembered as well as a success, so a bad file is not read again at each key
    // typed either.
    last = Checked{path, file.size(), file.lastModified(), problem};
    return problem;
}

} // namespace

// Built at the first call and kept until the program ends, so pointers and references to its
// entries stay valid.
const std::vector<Setting> &all()
{
    // The values stand by position: after the default come the lowest and highest number, then the
    // choices, which is why a choice has to give two zeros first. Several defaults are the
    // constants of the code that uses the setting, so a change there reaches the table too.
    static const std::vector<Setting> settings{
        {"Crawler.SearchService", "Crawler", "SearchService", Kind::ServiceAddress, "Search service",
         "The search service the FFA crawler asks for pages: scheme, host and port, and the path an instance "
         "is served under if it has one",
         InForce::NextStart, CrawlerSettings::DefaultService.toByteArray()},
        {"Crawler.SearchKind",
         "Crawler",
         "SearchKind",
         Kind::Choice,
         "Search kind",
         "How the search service is asked: searxng, the JSON API of a SearXNG instance whose JSON format is on; "
         "or classic result pages, as the demo world's service gives them",
         InForce::NextStart,
         SearchKinds::nameOf(SearchKind::Classic),
         0,
         0,
         {SearchKinds::nameOf(SearchKind::Classic), SearchKinds::nameOf(SearchKind::Searxng)}},
        {"CrawlerIgnore",
         "CrawlerIgnore",
         "",
         Kind::WordList,
         "Ignored hosts",
         "Parts of host names whose pages a fresh query profile never crawls, one a line",
         InForce::NextStart,
         {}},
        {"HostAlias",
         "HostAlias",
         "",
         Kind::HostPairs,
         "Host aliases",
         "FFA page hosts whose forms are answered by another host",
         InForce::NextStart,
         {}},
        {"Spider.PagesInFlight", "Spider", "PagesInFlight", Kind::Number, "Pages in flight",
         "How many pages of the site the spider fetches at once", InForce::NextUse,
         QByteArray::number(Spider::DefaultPagesInFlight), 1, Spider::MaxPagesInFlight},
        {"Spider.MaxPages", "Spider", "MaxPages", Kind::Number, "Most pages a walk",
         "How many pages one walk fetches at most; 0 for no limit", InForce::NextUse,
         QByteArray::number(Spider::DefaultMaxPages), 0, MostPages},
        {"Spider.ObeyRobots", "Spider", "ObeyRobots", Kind::Switch, "Keep to robots.txt",
         "The spider keeps to the site's robots.txt; off for a site's owner walking a site closed to crawlers",
         InForce::NextUse, "1"},
        {"Submit.LiveForms", "Submit", "LiveForms", Kind::Switch, "Live forms",
         "A run reads each engine's form page first and sends the form from it, as a browser does", InForce::NextUse,
         "1"},
        {"Update.Host", "Update", "Host", Kind::Address, "Update host",
         "The host that serves the database update: scheme, host and port", InForce::NextStart,
         DatabaseUpdate::DefaultHost},
        {"IndexNow.Endpoints", IndexNowSettings::Section, IndexNowSettings::EndpointsName, Kind::AddressList,
         "Endpoints", "The IndexNow endpoints that take the site's addresses, one a line", InForce::NextUse,
         IndexNowSettings::DefaultEndpoint},
        {"IndexNow.Key",
         IndexNowSettings::Section,
         IndexNowSettings::KeyName,
         Kind::Key,
         "Key",
         "The key that proves the site is yours; without one, Orvane makes one at the next post",
         InForce::NextUse,
         {}},
        {"Net.TrustedCertificates",
         TrustedCertificates::Section,
         TrustedCertificates::Key,
         Kind::CertificateFile,
         "Trusted certificates",
         "A PEM file of certificates that Orvane trusts besides the system's, for a self-hosted service with a "
         "certificate of its own (such as a SearXNG instance on a home network); a relative path is in the "
         "program directory; empty for none",
         InForce::NextStart,
         {}},
    };
    return settings;
}

// Finds a setting by its full name in any case, so "spider.maxpages" gives Spider.MaxPages; null
// when the table has no such name. The pointer leads into the table and is not the caller's to
// free.
const Setting *find(QByteArrayView name)
{
    for (const Setting &setting : all()) {
        if (TextCompare::equalIgnoringCase(setting.name, name))
            return &setting;
    }
    return nullptr;
}

// Commas, line breaks and runs of blanks all part items: "a, b" and "a" above "b" both give a and
// b. An item can therefore never hold a comma or a blank. Duplicates and the order are kept.
QList<QByteArray> itemsOf(const QByteArray &value)
{
    QList<QByteArray> items;
    for (QByteArray item : QByteArray(value).replace(',', ' ').simplified().split(' ')) {
        // Splitting an empty text gives one empty item, which must not count as an item of the
        // list.
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

// Applying it twice changes nothing more, so a value already in this form may be passed in again.
QByteArray normalized(const Setting &setting, const QByteArray &value)
{
    switch (setting.kind) {
    case Kind::AddressList:
    case Kind::WordList:
    case Kind::HostPairs:
        return itemsOf(value).join(' ');
    // problemWith() compares a choice exactly, so the names in the table's choices have to be
    // lower case to be matched.
    case Kind::Choice:
        return value.trimmed().toLower();
    default:
        return value.trimmed();
    }
}

// A section without usable lines reads as empty, never as the setting's default.
QByteArray read(const IniDocument &file, const Setting &setting)
{
    if (isSection(setting)) {
        QList<QByteArray> items;
        for (const auto &[key, value] : file.entries(setting.section)) {
            if (value.isEmpty())
                continue;
            // A pair needs its key, the page host; in a word list the key is just the line's
            // number and is left out.
            items.append(setting.kind == Kind::HostPairs ? key + '=' + value : value);
        }
        return items.join(' ');
    }
    // An address or a choice left empty reads as the default, as the program reads it; one
    // that is none of its own stays, to be shown as the problem it is.
    const QByteArray value = normalized(setting, file.value(setting.section, setting.key).value_or(QByteArray()));
    // These kinds have no use for an empty value. For the others, empty and missing differ:
    // without a MaxPages line the result is "10000", but "MaxPages=" gives an empty text, which
    // problemWith() then refuses.
    const bool address = setting.kind == Kind::Address || setting.kind == Kind::ServiceAddress
                         || setting.kind == Kind::AddressList || setting.kind == Kind::Choice;
    return value.isEmpty() && (address || !file.value(setting.section, setting.key)) ? setting.defaultValue : value;
}

// Brings different writings of one value to the same text, so that they can be compared. A switch
// is judged by the settings reader's own rule, which decides for texts other than "0" and "1" too.
QByteArray meaning(const Setting &setting, const QByteArray &value)
{
    if (setting.kind == Kind::Switch)
        return TIniFile::switchIsOn(value) ? "1" : "0";
    return normalized(setting, value);
}

// Returns nothing when the value may be written, otherwise the first problem found, worded for the
// user. `dir` serves only to find a certificate file.
std::optional<QString> problemWith(const Setting &setting, const QByteArray &rawValue, const ProgramDir &dir)
{
    const QByteArray value = normalized(setting, rawValue);
    const QString shown = RemoteText::shownLine(value, 80);
    // The limit is for what goes into one line. An address list is such a line and is measured
    // whole; a section spreads its items over many lines.
    if (!isSection(setting) && value.size() > IniDocument::MaxValueLength)
        return QStringLiteral("%1 is longer than the %2 characters a setting holds")
            .arg(QLatin1String(setting.label))
            .arg(IniDocument::MaxValueLength);
    const auto addressProblem = [](const QByteArray &address) -> std::optional<QString> {
        if (!isWebAddress(address) || hasBlankOrControl(address))
            return QStringLiteral("'%1' is not an http or https address with a host")
                .arg(RemoteText::shownLine(address, 80));
        return std::nullopt;
    };
    // A list item is a line of its own in the file: nothing that would read as another.
    const auto badItem = [](const QByteArray &item) {
        return hasBlankOrControl(item) || item.contains('[') || item.startsWith(';');
    };
    switch (setting.kind) {
    case Kind::Address:
    case Kind::ServiceAddress: {
        if (std::optional<QString> problem = addressProblem(value))
            return problem;
        // The program adds its own path and query to it: of a host's address only a
        // service's may hold a path of its own.
        const QUrl url = QUrl::fromEncoded(value);
        const bool path = url.path() != QLatin1String("/") && !url.path().isEmpty();
        if (setting.kind == Kind::Address && (path || url.hasQuery() || url.hasFragment()))
            return QStringLiteral("%1 is a scheme, a host and a port, without a path: not '%2'")
                .arg(QLatin1String(setting.label), shown);
        if (url.hasQuery() || url.hasFragment())
            return QStringLiteral("%1 is a scheme, a host, a port and a path, without \"?\" or \"#\": not '%2'")
                .arg(QLatin1String(setting.label), shown);
        return std::nullopt;
    }
    case Kind::Number: {
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        // The digits are checked apart because toLongLong() also takes a sign: "+5" would
        // otherwise pass. An empty text or a number too large for 64 bits already leaves `ok`
        // false.
        if (!ok || number < setting.min || number > setting.max
            || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            // The highest 64-bit number stands for no upper bound and is not shown: MaxPages says
            // "0 or more", PagesInFlight "from 1 to 32".
            const QString range = setting.max == std::numeric_limits<qint64>::max()
                                      ? QStringLiteral("%1 or more").arg(setting.min)
                                      : QStringLiteral("from %1 to %2").arg(setting.min).arg(setting.max);
            return QStringLiteral("%1 must be a whole number %2, not '%3'")
                .arg(QLatin1String(setting.label), range, shown);
        }
        return std::nullopt;
    }
    case Kind::Switch:
        if (value != "0" && value != "1")
            return QStringLiteral("%1 is 1 (on) or 0 (off), not '%2'").arg(QLatin1String(setting.label), shown);
        return std::nullopt;
    case Kind::Choice:
        if (!setting.choices.contains(value))
            return QStringLiteral("%1 is %2, not '%3'")
                .arg(QLatin1String(setting.label), QString::fromLatin1(setting.choices.join(" or ")), shown);
        return std::nullopt;
    case Kind::Key:
        if (!value.isEmpty() && !IndexNowSettings::isValidKey(value))
            return QStringLiteral("The key must be 8 to 128 characters of a-z, A-Z, 0-9 and \"-\"");
        return std::nullopt;
    // An empty list has no item to refuse and passes; read() then gives the default endpoints for
    // it. Unlike the single addresses, these may have a path and a query.
    case Kind::AddressList:
        for (const QByteArray &item : itemsOf(value)) {
            if (std::optional<QString> problem = addressProblem(item))
                return problem;
        }
        return std::nullopt;
    case Kind::WordList:
        for (const QByteArray &item : itemsOf(value)) {
            if (item.contains('=') || badItem(item))
                return QStringLiteral("'%1' is no part of a host name").arg(RemoteText::shownLine(item, 80));
        }
        return std::nullopt;
    case Kind::HostPairs:
        for (const QByteArray &item : itemsOf(value)) {
            const qsizetype eq = item.indexOf('=');
            // Exactly one "=" with text on both sides: "a=b" passes, while "ab" (eq is -1), "=b"
            // (0), "a=" (the last character) and "a=b=c" do not. write() cuts the item at this
            // place and relies on it.
            if (eq <= 0 || eq == item.size() - 1 || item.indexOf('=', eq + 1) >= 0 || badItem(item))
                return QStringLiteral("'%1' is not \"page host=form host\"").arg(RemoteText::shownLine(item, 80));
        }
        return std::nullopt;
    case Kind::CertificateFile:
        // Empty means no file of one's own, so there is nothing to read.
        if (value.isEmpty())
            return std::nullopt;
        if (hasControl(value))
            return QStringLiteral("'%1' is not the name of a file").arg(shown);
        return certificateFileProblem(TrustedCertificates::pathOf(dir, value));
    }
    return std::nullopt;
}

// Changes the document passed in. For a section, lines whose items are no longer in the value are
// left out of the new entries.
void write(IniDocument &file, const Setting &setting, const QByteArray &rawValue)
{
    const QByteArray value = normalized(setting, rawValue);
    if (!isSection(setting)) {
        file.setValue(setting.section, setting.key, value);
        return;
    }
    // A word the list holds already keeps its line and number; a new one takes the next
    // number: the program reads the words, not their numbers.
    QList<std::pair<QByteArray, QByteArray>> held = file.entries(setting.section);
    QList<std::pair<QByteArray, QByteArray>> entries;
    // New words wait here until the loop is through, as `last` is not final before every kept line
    // has been seen.
    QList<QByteArray> added;
    // A new number is above every number of a line that stays (one without a value stays
    // too), so that no two lines share one.
    qint64 last = 0;
    for (const auto &entry : std::as_const(held)) {
        // A key that is no number converts to 0 and so leaves `last` as it is.
        if (entry.second.isEmpty())
            last = std::max(last, entry.first.toLongLong());
    }
    for (const QByteArray &item : itemsOf(value)) {
        if (setting.kind == Kind::HostPairs) {
            const qsizetype eq = item.indexOf('=');
            // The page host is itself the key, so pairs need no numbers and follow the order of
            // the value.
            entries.append({item.first(eq), item.sliced(eq + 1)});
            continue;
        }
        // With 1=a, 2=b and 5=c held, the value "c d a" keeps 5=c and 1=a, raises `last` to 5 and
        // puts d aside; d then becomes 6=d, after the kept lines, and b is gone.
        const auto same = std::find_if(held.begin(), held.end(), [&](const auto &e) { return e.second == item; });
        if (same != held.end()) {
            last = std::max(last, same->first.toLongLong());
            entries.append(*same);
            // Each held line serves one item: a word given twice takes a second line with that
            // word, or else a new number.
            held.erase(same);
        } else {
            added.append(item);
        }
    }
    for (const QByteArray &item : std::as_const(added))
        entries.append({QByteArray::number(++last), item});
    file.setEntries(setting.section, entries);
}

QString inForceText(InForce inForce)
{
    return inForce == InForce::NextStart ? QStringLiteral("at the next start")
                                         : QStringLiteral("at the next walk, run or post");
}

} // namespace SettingsCatalog
