/*
 * Checks whether an address is one to ask for, whether two belong to one site, and tidies a path.
 * The address check and the site check look at parts already split, while withoutDotSegments works
 * on the raw bytes in one pass, with isDot and isDoubleDot telling it which segments to drop.
 * Nothing here keeps state between calls.
 */
#include "WebAddress.h"

#include "core/data/AddressSplit.h"

#include <QList>

bool isWebAddress(QByteArrayView address)
{
    // Read as the request will split it: an address the check lets through may still be
    // refused when it is asked for, with the reason.
    const TAddress parts = SplitAddress(address);
    return isWebScheme(parts.scheme) && !parts.host.isEmpty();
}

bool isSameSite(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && portOf(a) == portOf(b);
}

namespace {

bool isDot(QByteArrayView segment)
{
    return segment == "." || segment.compare("%2e", Qt::CaseInsensitive) == 0;
}

bool isDoubleDot(QByteArrayView segment)
{
    if (segment == "..")
        return true;
    // Four bytes can only be the mixed spellings ".%2e" and "%2e."; six are "%2e%2e".
    if (segment.size() == 4)
        return (segment.first(1) == "." && isDot(segment.sliced(1)))
               || (isDot(segment.first(3)) && segment.back() == '.');
    return segment.size() == 6 && isDot(segment.first(3)) && isDot(segment.sliced(3));
}

} // namespace

QByteArray withoutDotSegments(QByteArrayView path)
{
    if (!path.startsWith('/'))
        return path.toByteArray();
    // The URL standard's path parser, as it treats each segment.
    QList<QByteArrayView> kept;
    qsizetype from = 1;
    for (;;) {
        const qsizetype slash = path.indexOf('/', from);
        const bool last = slash < 0;
        const QByteArrayView segment = path.sliced(from, (last ? path.size() : slash) - from);
        if (isDoubleDot(segment)) {
            // With nothing left to remove the segment just vanishes: "/../x" gives "/x".
            if (!kept.isEmpty())
                kept.removeLast();
            if (last)
                kept.append(QByteArrayView());
        } else if (isDot(segment)) {
            // An empty last segment keeps the closing slash: "/a/." gives "/a/".
            if (last)
                kept.append(QByteArrayView());
        } else {
            kept.append(segment);
        }
        if (last)
            break;
        from = slash + 1;
    }
    QByteArray resolved;
    resolved.reserve(path.size());
    for (const QByteArrayView segment : kept) {
        resolved += '/';
        resolved += segment;
    }
    return resolved.isEmpty() ? QByteArray("/") : resolved;
}
