#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <algorithm>

// How much of a document from outside is read, and how long a read waits for more: a
// server that streams without end or falls silent must not hold memory or the user for
// ever.
namespace ReadLimits {

// A page (for the spider, the Auto Extractor, the source viewer) is read up to this
// size; what arrived is kept and the page ends there, as cut.
inline constexpr qint64 MaxPageBytes = 16 * 1024 * 1024;

// What the user is told of a page that was cut.
inline QString cutPageText()
{
    return QStringLiteral("The page is larger than %1 MB: only its first %1 MB were read.").arg(MaxPageBytes / (1024 * 1024));
}

// Seconds without data after which a read is ended, as a run ends a silent engine.
inline constexpr int NoDataSeconds = 61;

// Appends as much of `chunk` as keeps `document` within `maxBytes`; false when the chunk
// did not fit whole, and the document is then cut.
inline bool appendWithin(QByteArray &document, QByteArrayView chunk, qint64 maxBytes)
{
    const qint64 room = std::max<qint64>(0, maxBytes - document.size());
    document.append(chunk.first(std::min<qint64>(room, chunk.size())));
    return chunk.size() <= room;
}

} // namespace ReadLimits
