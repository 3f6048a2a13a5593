#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QUrl>

// Whether an address is one Orvane's clients ask for: http or https, with a host.
inline bool isWebAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == u"http" || url.scheme() == u"https");
}

// The port of an address, the scheme's own when it names none.
inline int portOf(const QUrl &url)
{
    return url.port(url.scheme() == u"https" ? 443 : 80);
}

// Whether two addresses are of one site as the web counts it: scheme, host and port, a
// port left out being the scheme's own.
bool isSameSite(const QUrl &a, const QUrl &b);

// A percent-encoded path with its "." and ".." segments resolved as a browser resolves
// them, and so as a server reads the path: "%2e" counts as ".", and ".." never climbs
// above the root. "/ok/../secret.htm" is "/secret.htm"; "/a/b/.." is "/a/".
QByteArray withoutDotSegments(QByteArrayView path);
