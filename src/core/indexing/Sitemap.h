#pragma once

#include "core/data/Dialogs.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Sitemaps of the sitemaps.org protocol 0.9: the pages of a site as the search engines
// read them from a file the site publishes.
namespace Sitemap {

inline constexpr const char *Namespace = "http://www.sitemaps.org/schemas/sitemap/0.9";
// The protocol's limit on one address.
inline constexpr qsizetype MaxAddressLength = 2048;

struct Page
{
    QByteArray address;
    std::optional<QDateTime> lastModified;
};

// How much one file may hold before the pages go into several and an index names them:
// the protocol's limits unless told otherwise.
struct Limits
{
    qsizetype maxAddresses = 50000;
    qint64 maxBytes = 50 * 1024 * 1024;
};

// The address as a sitemap holds it: absolute http or https, percent-encoded where it
// must be, its path's dot segments resolved, without user name, password or fragment, at
// most MaxAddressLength characters; nothing when it cannot be one.
std::optional<QByteArray> locOf(const QByteArray &address);
// A W3C date and time in UTC, "2026-12-17T07:03:30+00:00".
QByteArray w3cDate(const QDateTime &when);
// The time a W3C date ("2026", "2026-12-17", "2026-12-17T07:03+01:00" ...) names, in UTC;
// nothing when it is none.
std::optional<QDateTime> w3cDateOf(const QByteArray &text);

struct Written
{
    QStringList files; // the index last when there is one
    qsizetype addresses = 0;
    qsizetype leftOut = 0; // pages whose address cannot stand in a sitemap
    bool index = false;
};

// Writes the pages to `path`, each file replaced whole. When they do not fit in one file,
// they go into "<name>-1.xml", "<name>-2.xml" ... beside it, and `path` becomes their
// index, naming each file at `publishedAt` (the address of the folder the files are
// published in, ending in "/"). Throws UserError when a file cannot be written or there
// is no page to write.
Written write(const QString &path, const QList<Page> &pages, const QByteArray &publishedAt, const Limits &limits = {});

// The file dialog's choice of sitemap files, in `folder`.
FileDialogRequest fileDialogRequest(const QString &folder = {});

// What was written, in words: "Sitemap written to FILE: 6 pages".
QString summary(const Written &written);

// The addresses of the sitemap at `path`; of an index, those of every sitemap it names,
// read from the files of the same names beside it (a link among them only to a file of
// the same folder). Throws UserError when a file cannot be read, is no sitemap or declares
// a document type, whose entities no sitemap needs.
QList<QByteArray> read(const QString &path);
// The same, with the <lastmod> of each page where it has one that can be read.
QList<Page> readPages(const QString &path);
// A file that holds more than this is not read (counted as read, whatever its size says),
// nor sitemaps of an index larger than this in all, nor an index naming more sitemaps
// than the protocol allows.
inline constexpr qint64 MaxReadBytes = 64 * 1024 * 1024;
inline constexpr qint64 MaxIndexReadBytes = 4 * MaxReadBytes;
inline constexpr qsizetype MaxIndexedSitemaps = 50000;

} // namespace Sitemap
