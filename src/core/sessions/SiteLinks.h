#pragma once

#include <QByteArray>

// The spider's rules on addresses: how a link of a page is written as the walk stores it,
// and which links belong to the walked site. Pure functions of their text.
namespace SiteLinks {

// Host (with the port written in the address) and the start page's directory, as the main
// window's top panel shows it.
QByteArray siteRootOf(const QByteArray &address);
// A link of the page `pageAddress` made absolute and cut as the walk stores it.
QByteArray absoluteLink(QByteArray link, const QByteArray &pageAddress);
// Whether a link may be queued as far as its text goes: of the start page's scheme,
// host and port, in the start page's folder or below it, not filtered, short enough.
// The walk also takes the links of the site the start page's answer came from.
bool acceptedLink(const QByteArray &link, const QByteArray &startAddress);
// The folder of the site's pages, from the start page's path: "/dir/sub" for
// "/dir/sub/page.htm", "/dir" for "/dir", empty for the root.
QByteArray rootPathOf(const QByteArray &startPath);

} // namespace SiteLinks
