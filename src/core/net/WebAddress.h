#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QUrl>

// Whether a scheme is one Orvane's clients speak: http or https, in any case.
inline bool isWebScheme(QByteArrayView scheme)
{
    return scheme.compare("http", Qt::CaseInsensitive) == 0 || scheme.compare("https", Qt::CaseInsensitive) == 0;
}

// Whether an address is one Orvane's clients ask for: http or https, with a host.
inline bool isWebAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() && isWebScheme(url.scheme().toLatin1());
}
// The same for an address as written: a setting, an option, a link.
bool isWebAddress(QByteArrayView address);

// A link of this many characters or more is neither walked by the spider nor queued by
// the crawler's link extractor: both take links of at most 99 characters.
inline constexpr qsizetype LinkLengthLimit = 100;

// The port an address of a web scheme (lower case) means when it names none.
inline int defaultPortOf(QByteArrayView scheme)
{
    return scheme == "https" ? 443 : 80;
}

// The port of an address, the scheme's own when it names none.
inline int portOf(const QUrl &url)
{
    return url.port(defaultPortOf(url.scheme().toLatin1()));
}

// Whether two addresses are of one site as the web counts it: scheme, host and port, a
// port left out being the scheme's own.
bool isSameSite(const QUrl &a, const QUrl &b);

// A percent-encoded path with its "." and ".." segments resolved as a browser resolves
// them, and so as a server reads the path: "%2e" counts as ".", and ".." never climbs
// above the root. "/ok/../secret.htm" is "/secret.htm"; "/a/b/.." is "/a/".
QByteArray withoutDotSegments(QByteArrayView path);
