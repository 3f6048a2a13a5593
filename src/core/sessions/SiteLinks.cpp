#include "SiteLinks.h"

#include "core/data/AddressSplit.h"
#include "core/data/TextCompare.h"
#include "core/net/WebAddress.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>

namespace SiteLinks {

namespace {

// Links the walk never takes: scripts, mail, anchors, queries, programs and archives.
constexpr std::array<QByteArrayView, 20> Filtered{"JAVASCRIPT:", "#",   ">",    "<",    "MAILTO:", "@",    "=",
                                                  ".CGI",        ".PL", ".GIF", ".JPG", ".EXE",    ".TAR", ".ZIP",
                                                  ".RAR",        "?",   "FTP:", ";",    ".VRX",    ".QMF"};

} // namespace

QByteArray siteRootOf(const QByteArray &address)
{
    const TAddress parts = SplitAddress(address);
    // Links are compared with their host in lower case, and so is the root.
    const QByteArray host = hostWithPort(parts).toLower();
    // The start page's folder; a start page typed as "host/" keeps its "/".
    return host + (parts.path == "/" ? QByteArray("/") : rootPathOf(parts.path));
}

QByteArray absoluteLink(QByteArray link, const QByteArray &pageAddress)
{
    const qsizetype blank = link.indexOf(' ');
    if (blank >= 0)
        link.truncate(blank);
    if (link == "/")
        link.clear();
    if (link.size() > 1) {
        qsizetype dots = 0;
        while (dots < link.size() && link[dots] == '.')
            ++dots;
        link.remove(0, dots);
    }

    // A link of another scheme (file:, gopher:, telnet: ...) is no page of the site: it
    // stays as written, and only http and https links are walked.
    const QByteArray scheme = schemeOf(link);
    if (!scheme.isEmpty() && !isWebScheme(scheme))
        return link;

    const TAddress page = SplitAddress(pageAddress);
    // The page's own scheme: an https site's links stay https.
    const QByteArray origin = originOf(page);
    if (link.startsWith('/')) {
        link = origin + link;
    } else if (link.contains("://")) {
        // absolute already
    } else if (link.size() >= 2) {
        const QByteArray &p = page.path;
        const qsizetype last = p.lastIndexOf('/');
        const QByteArray directory = last > 0 ? p.mid(1, last - 1) : p.mid(1);
        link = directory.isEmpty() || directory.contains('.') ? origin + '/' + link
                                                              : origin + '/' + directory + '/' + link;
    }

    if (link.size() > 1) {
        link = withLowerCaseOrigin(std::move(link));
        if (link.endsWith('/'))
            link.chop(1);
        for (const char *cut : {"/index.", "/default."}) {
            const qsizetype at = link.indexOf(cut);
            if (at >= 0)
                link.truncate(at);
        }
    }
    return link;
}

bool acceptedLink(const QByteArray &link, const QByteArray &startAddress)
{
    if (link.size() >= LinkLengthLimit)
        return false;
    if (!link.startsWith("http://") && !link.startsWith("https://"))
        return false;
    const QByteArray upperLink = TextCompare::upper(link);
    if (std::any_of(Filtered.begin(), Filtered.end(), [&](QByteArrayView word) { return upperLink.contains(word); }))
        return false;
    // The site is the start page's scheme, host and port, and the folders below the start
    // page's: compared part by part, so that no other host whose address merely holds the
    // root's text is walked.
    const TAddress start = SplitAddress(startAddress);
    const TAddress parts = SplitAddress(link);
    const auto scheme = [](const TAddress &a) { return a.scheme.isEmpty() ? QByteArray("http") : a.scheme.toLower(); };
    const auto port = [&](const TAddress &a) {
        return a.port.isEmpty() ? QByteArray::number(defaultPortOf(scheme(a))) : a.port;
    };
    if (scheme(parts) != scheme(start) || parts.host.toLower() != start.host.toLower() || port(parts) != port(start))
        return false;
    // The path as the server reads it: "/dir/../x.htm" is not in "/dir".
    const qsizetype query = parts.path.indexOf('?');
    const QByteArray path = withoutDotSegments(query < 0 ? parts.path : parts.path.first(query));
    const QByteArray root = rootPathOf(start.path);
    return root.isEmpty() || path == root || path.startsWith(root + '/');
}

QByteArray rootPathOf(const QByteArray &startPath)
{
    const qsizetype last = startPath.lastIndexOf('/');
    if (last > 0)
        return startPath.first(last);
    // "/" or a name at the root: the root itself, unless the name is a folder's.
    return startPath.contains('.') || startPath.size() <= 1 ? QByteArray() : startPath;
}

} // namespace SiteLinks
