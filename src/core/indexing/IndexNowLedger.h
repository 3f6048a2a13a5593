#pragma once

#include "core/data/Sqlite.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// What the walks saw of a site's pages and what each IndexNow endpoint accepted, kept
// per program directory in an SQLite file. A page's body is known by its hash and the
// time it was first seen, so a sitemap's lastmod stays put while the page does not
// change; a post then carries only what changed since the endpoint last took it.
//
// The file is opened at its first use. One that cannot be used leaves the ledger empty:
// problem() says why, and the walk and the posts go on without it. A file of another kind
// is never written; after a failure that may pass (a full disk, a lock held elsewhere),
// the ledger rests until resume().
class IndexNowLedger
{
public:
    static constexpr QStringView File = u"data/indexnow/ledger.sqlite";
    // The walk's records reach the disk at least this often.
    static constexpr int WritesPerCommit = 100;

    explicit IndexNowLedger(QString path);
    ~IndexNowLedger();
    IndexNowLedger(const IndexNowLedger &) = delete;
    IndexNowLedger &operator=(const IndexNowLedger &) = delete;

    // The clock of every time the ledger records; the current time unless set.
    void setClock(std::function<QDateTime()> now);
    QDateTime now() const;

    // When the page at `address` first had the body whose hash is `bodyHash`: now, and
    // recorded, when its body was another or the page is new. Nothing when the ledger
    // cannot be used.
    std::optional<QDateTime> firstSeen(const QByteArray &address, const QByteArray &bodyHash);

    struct Accepted
    {
        QDateTime at;
        std::optional<QDateTime> lastModified; // the lastmod the address was posted with
        bool removed = false; // posted as gone from the site
    };
    // What `endpoint` accepted last of the addresses that begin with `prefix`, by address;
    // nothing when the ledger cannot be used.
    std::optional<QHash<QByteArray, Accepted>> acceptedBy(const QByteArray &endpoint, const QByteArray &prefix);
    struct Posted
    {
        QByteArray address;
        std::optional<QDateTime> lastModified;
        bool removed = false;
    };
    // Records that `endpoint` accepted `posted` now; at once on the disk. False when the
    // ledger cannot be used.
    bool recordAccepted(const QByteArray &endpoint, const QList<Posted> &posted);
    // Forgets that `endpoint` accepted `addresses`: posted again when they are listed again.
    bool forget(const QByteArray &endpoint, const QList<QByteArray> &addresses);

    // Writes what was recorded to the disk.
    void commit();
    // Tries the file again after a failure that may have passed.
    void resume() { m_resting = false; }
    // Why the ledger cannot be used, in words; empty while it can.
    const QString &problem() const { return m_problem; }

private:
    bool ready();
    bool begin();
    bool createTables();
    void refuse(const QString &why);
    void fail(const QString &what);

    QString m_path;
    std::function<QDateTime()> m_now;
    Sqlite::Database m_db;
    Sqlite::Statement m_selectPage;
    Sqlite::Statement m_storePage;
    bool m_refused = false; // the file is of another kind: it is not tried again
    bool m_resting = false; // it failed, and is not tried again before resume()
    bool m_inTransaction = false;
    int m_uncommitted = 0;
    QString m_problem;
};
