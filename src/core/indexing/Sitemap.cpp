#include "Sitemap.h"

#include "core/data/AddressSplit.h"
#include "core/data/FileIO.h"
#include "core/data/RemoteText.h"
#include "core/data/TextCodec.h"
#include "core/data/UserError.h"
#include "core/net/WebAddress.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// One <url> of a urlset, or one <sitemap> of an index, with the line break after it.
QByteArray entry(const char *element, const QByteArray &loc, const std::optional<QDateTime> &lastModified)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartElement(QLatin1String(element));
    xml.writeTextElement(QStringLiteral("loc"), QString::fromLatin1(loc));
    if (lastModified)
        xml.writeTextElement(QStringLiteral("lastmod"), QString::fromLatin1(Sitemap::w3cDate(*lastModified)));
    xml.writeEndElement();
    xml.writeCharacters(QStringLiteral("\n"));
    return bytes;
}

// A whole file of entries: the XML declaration, the root element in the protocol's
// namespace, and the entries as they were written.
QByteArray document(const char *root, const QList<QByteArray> &entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter xml(&buffer);
    xml.writeStartDocument();
    xml.writeCharacters(QStringLiteral("\n"));
    xml.writeStartElement(QLatin1String(root));
    xml.writeDefaultNamespace(QLatin1String(Sitemap::Namespace));
    xml.writeCharacters(QStringLiteral("\n"));
    // The entries are whole elements of their own writer, so they are measured before a
    // file is cut; they join the document as the writer made them, between its own writes.
    for (const QByteArray &e : entries)
        buffer.write(e);
    xml.writeEndElement();
    xml.writeCharacters(QStringLiteral("\n"));
    return bytes;
}

QString partPath(const QString &path, int n)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("xml") : info.suffix();
    return info.path() + u'/' + info.completeBaseName() + u'-' + QString::number(n) + u'.' + suffix;
}

QString shownName(const QString &text)
{
    return RemoteText::shownLine(text.toUtf8(), 200);
}

// The <loc> and <lastmod> of every <url> of a sitemap, or of every <sitemap> of an index;
// the bytes it read are added to `bytesRead`.
QList<Sitemap::Page> readEntries(const QString &path, bool &isIndex, qint64 &bytesRead)
{
    const QFileInfo info(path);
    // Only a file of its own: a pipe or a device is no sitemap and might never end.
    if (info.exists() && !info.isFile())
        throw UserError(QStringLiteral("%1 is no sitemap file").arg(shownName(path)));
    // Read up to the limit whatever size the file states: one of /proc says 0 and never ends.
    const QByteArray bytes = readWholeFile(path, Sitemap::MaxReadBytes);
    bytesRead += bytes.size();
    QXmlStreamReader xml(bytes);
    const QLatin1String ns(Sitemap::Namespace);
    // No sitemap needs a document type, and its entities are how a small file expands into
    // gigabytes: a file with one is not read further.
    while (!xml.atEnd() && !xml.isStartElement()) {
        xml.readNext();
        if (xml.isDTD())
            throw UserError(QStringLiteral("%1 holds a document type declaration (<!DOCTYPE>), which no sitemap has: "
                                           "it is not read")
                                .arg(shownName(path)));
    }
    if (!xml.isStartElement() || (xml.name() != QLatin1String("urlset") && xml.name() != QLatin1String("sitemapindex"))
        || xml.namespaceUri() != ns)
        throw UserError(
            QStringLiteral("%1 is no sitemap: it has no <urlset> or <sitemapindex> of %2").arg(shownName(path), ns));
    isIndex = xml.name() == QLatin1String("sitemapindex");
    const QLatin1String entry(isIndex ? "sitemap" : "url");
    // Only the protocol's own <loc> of an entry: an extension's (an image's <image:loc>)
    // names no page.
    // Each <loc> is a page, with the entry's <lastmod>, wherever it stands in the entry.
    QList<Sitemap::Page> entries;
    qsizetype entryStart = 0;
    std::optional<QDateTime> lastModified;
    int depth = 1;
    bool inEntry = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 2) {
                inEntry = xml.name() == entry && xml.namespaceUri() == ns;
                entryStart = entries.size();
                lastModified.reset();
            } else if (depth == 3 && inEntry && xml.namespaceUri() == ns
                       && (xml.name() == QLatin1String("loc") || xml.name() == QLatin1String("lastmod"))) {
                const bool loc = xml.name() == QLatin1String("loc");
                const QByteArray text = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toUtf8();
                if (loc)
                    entries.append({text, std::nullopt});
                else
                    lastModified = Sitemap::w3cDateOf(text);
                --depth;
            }
        } else if (xml.isEndElement()) {
            if (depth == 2 && inEntry) {
                for (qsizetype i = entryStart; i < entries.size(); ++i)
                    entries[i].lastModified = lastModified;
            }
            --depth;
        }
    }
    if (xml.hasError())
        throw UserError(QStringLiteral("%1 is no well-formed sitemap: %2 at line %3")
                            .arg(shownName(path), shownName(xml.errorString()), QString::number(xml.lineNumber())));
    return entries;
}

// A sitemap an index names is read only from a plain file name beside it.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
               || c == u'-' || c == u'_';
    });
}

} // namespace

std::optional<QByteArray> Sitemap::locOf(const QByteArray &address)
{
    // Bytes that cannot stand in an address are percent-encoded as they are, before the
    // address is read: a page's address is bytes, not necessarily UTF-8.
    const QByteArray encoded = percentEncoded(address, [](unsigned char c) { return c <= 0x20 || c >= 0x7f; });
    // A user name or password is no part of a page's public address.
    const QUrl url =
        QUrl::fromEncoded(encoded, QUrl::TolerantMode).adjusted(QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    if (!isWebAddress(url))
        return std::nullopt;
    // The path as the server reads it: its dot segments resolved, and "[" and "]", which
    // only a host may hold, encoded.
    const QByteArray path = percentEncoded(withoutDotSegments(url.path(QUrl::FullyEncoded).toLatin1()),
                                           [](unsigned char c) { return c == '[' || c == ']'; });
    QByteArray loc = url.toEncoded(QUrl::RemovePath | QUrl::RemoveQuery) + path;
    if (url.hasQuery())
        loc += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    if (loc.size() > MaxAddressLength)
        return std::nullopt;
    return loc;
}

QByteArray Sitemap::w3cDate(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss+00:00")).toLatin1();
}

std::optional<QDateTime> Sitemap::w3cDateOf(const QByteArray &text)
{
    // A year, a month or a day stands for its first moment; a time names its zone, and
    // one that does not is read as UTC, as the file's other times are.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}(-\\d{2}(-\\d{2}(T\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?(Z|[+-]\\d{2}:\\d{2})?)?)?)?$"));
    const QString string = QString::fromLatin1(text);
    if (!form.match(string).hasMatch())
        return std::nullopt;
    QDateTime when;
    if (string.size() <= 10) {
        const QDate day = QDate::fromString(string + QStringLiteral("-01-01").right(10 - string.size()), Qt::ISODate);
        when = QDateTime(day, QTime(0, 0), Qt::UTC);
    } else {
        // Read in UTC from the start: as local time, an hour a clock change skips is lost.
        const bool zoned =
            string.endsWith(u'Z') || string.at(string.size() - 6) == u'+' || string.at(string.size() - 6) == u'-';
        when = QDateTime::fromString(zoned ? string : string + u'Z', Qt::ISODateWithMs);
    }
    if (!when.isValid())
        return std::nullopt;
    return when.toUTC();
}

Sitemap::Written Sitemap::write(const QString &path, const QList<Page> &pages, const QByteArray &publishedAt,
                                const Limits &limits)
{
    Written written;
    QList<QByteArray> entries;
    for (const Page &page : pages) {
        if (const std::optional<QByteArray> loc = locOf(page.address))
            entries.append(entry("url", *loc, page.lastModified));
        else
            ++written.leftOut;
    }
    written.addresses = entries.size();
    if (entries.isEmpty())
        throw UserError(QStringLiteral("There are no pages for a sitemap: walk a site first"));

    // The files as the limits cut them, each as full as it may be.
    const qint64 frame = document("urlset", {}).size();
    QList<QList<QByteArray>> files(1);
    qint64 bytes = frame;
    for (QByteArray &e : entries) {
        if (!files.back().isEmpty()
            && (files.back().size() >= limits.maxAddresses || bytes + e.size() > limits.maxBytes)) {
            files.emplaceBack();
            bytes = frame;
        }
        bytes += e.size();
        files.back().append(std::move(e));
    }

    if (files.size() == 1) {
        writeWholeFile(path, document("urlset", files.front()));
        written.files = {path};
        return written;
    }
    // The parts first, the index that names them last: an index never names a part that
    // is not written.
    QList<QByteArray> index;
    const QUrl folder(QString::fromUtf8(publishedAt));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int n = 1; n <= files.size(); ++n) {
        const QString part = partPath(path, n);
        writeWholeFile(part, document("urlset", files[n - 1]));
        written.files.append(part);
        const QUrl at = folder.resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(part).fileName()))));
        index.append(entry("sitemap", at.toEncoded(), now));
    }
    writeWholeFile(path, document("sitemapindex", index));
    written.files.append(path);
    written.index = true;
    return written;
}

FileDialogRequest Sitemap::fileDialogRequest(const QString &folder)
{
    FileDialogRequest request;
    request.filterName = QStringLiteral("Sitemaps ");
    request.patterns = {QStringLiteral("*.xml")};
    request.folder = folder;
    request.defaultSuffix = QStringLiteral("xml");
    return request;
}

QString Sitemap::summary(const Written &written)
{
    const auto pages = [](qsizetype n) {
        return n == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(n);
    };
    QString text =
        written.index
            ? QStringLiteral("Sitemap index written to %1: %2 in %3 sitemaps beside it")
                  .arg(written.files.back(), pages(written.addresses), QString::number(written.files.size() - 1))
            : QStringLiteral("Sitemap written to %1: %2").arg(written.files.back(), pages(written.addresses));
    if (written.leftOut > 0)
        text += QStringLiteral(" (%1 left out: no address a sitemap can hold)").arg(pages(written.leftOut));
    return text;
}

QList<QByteArray> Sitemap::read(const QString &path)
{
    QList<QByteArray> addresses;
    for (const Page &page : readPages(path))
        addresses.append(page.address);
    return addresses;
}

QList<Sitemap::Page> Sitemap::readPages(const QString &path)
{
    bool isIndex = false;
    qint64 bytesRead = 0;
    const QList<Page> entries = readEntries(path, isIndex, bytesRead);
    if (!isIndex)
        return entries;
    QList<QByteArray> locs;
    for (const Page &entry : entries)
        locs.append(entry.address);
    if (locs.size() > MaxIndexedSitemaps)
        throw UserError(
            QStringLiteral("%1 names more than %2 sitemaps").arg(shownName(path), QString::number(MaxIndexedSitemaps)));
    QList<Page> pages;
    QSet<QString> names;
    const QString folder = QFileInfo(path).path();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    for (const QByteArray &loc : locs) {
        // Only a file beside the index, by the last part of its address: an index from
        // elsewhere leads nowhere else on the disk.
        const QString name =
            QUrl::fromPercentEncoding(QUrl::fromEncoded(loc).path(QUrl::FullyEncoded).section(u'/', -1).toUtf8());
        if (!isPlainFileName(name))
            throw UserError(QStringLiteral("%1 names a sitemap that is not a file beside it: %2")
                                .arg(shownName(path), RemoteText::shownLine(loc, 200)));
        if (names.contains(name))
            continue;
        names.insert(name);
        // A link beside the index is followed only to a file of the same folder.
        const QString file = folder + u'/' + name;
        const QString resolved = QFileInfo(file).canonicalFilePath();
        if (!resolved.isEmpty() && QFileInfo(resolved).path() != canonicalFolder)
            throw UserError(QStringLiteral("%1 names %2, which leads out of its folder").arg(shownName(path), name));
        bool nested = false;
        pages += readEntries(file, nested, bytesRead);
        if (nested)
            throw UserError(QStringLiteral("%1 names another index, %2").arg(shownName(path), name));
        if (bytesRead > MaxIndexReadBytes)
            throw UserError(QStringLiteral("The sitemaps %1 names are larger than %2 MB in all")
                                .arg(shownName(path), QString::number(MaxIndexReadBytes / (1024 * 1024))));
    }
    return pages;
}
