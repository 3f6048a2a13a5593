#pragma once

#include <QUrl>

// Whether an address is one Orvane's clients ask for: http or https, with a host.
inline bool isWebAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == u"http" || url.scheme() == u"https");
}
