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
    return QStringLiteral("The page is larger than %1 MB: only its first %1 MB were read.")
        .arg(MaxPageBytes / (1024 * 1024));
}

// Seconds without data after which a read is ended, as a run ends a silent engine.
inline constexpr int NoDataSeconds = 61;

// Seconds after which a request of a walk or a post is ended however steadily it trickles:
// a server that sends a byte now and then must not hold the work for ever.
inline constexpr int MaxRequestSeconds = 120;

// The longest wait a server's Retry-After buys (a walk's page, an IndexNow post): a site
// may ask for a pause, not hold the work for an hour.
inline constexpr int MaxRetryAfterSeconds = 60;

// A page as it arrives, kept up to MaxPageBytes: the chunk that goes past it is cut
// there, and nothing after it is taken.
class CappedPage
{
public:
    // Takes what of the chunk fits; false when this chunk cut the page, whose request the
    // caller then ends.
    bool add(QByteArrayView chunk)
    {
        if (m_cut)
            return true; // the rest of what came with the end
        const qint64 room = MaxPageBytes - m_bytes.size();
        m_bytes.append(chunk.first(std::min<qint64>(room, chunk.size())));
        m_cut = chunk.size() > room;
        return !m_cut;
    }
    const QByteArray &bytes() const { return m_bytes; }
    bool cut() const { return m_cut; }

private:
    QByteArray m_bytes;
    bool m_cut = false;
};

} // namespace ReadLimits
