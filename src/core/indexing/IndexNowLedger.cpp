/*
 * Keeps two tables in an SQLite file: page, with the hash and first-seen time of each address, and
 * accepted, with what each endpoint took. Calls that read or write them pass through ready(),
 * which opens the file on first use, and writers then through begin(). Page records share one open
 * transaction until enough have gathered; recordAccepted and forget commit before they return, and
 * carry the waiting page records along. A failed read or write ends in fail(), which closes the
 * connection, so later calls give nothing until resume().
 */
#include "IndexNowLedger.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The version of the tables below, kept in the file's user_version.
constexpr int Version = 1;

// One row for each address: a changed body replaces the row, and the earlier hash is gone.
constexpr const char *CreatePages = "CREATE TABLE page ("
                                    "address BLOB PRIMARY KEY NOT NULL, body BLOB NOT NULL, seen INTEGER NOT NULL"
                                    ") WITHOUT ROWID";
// The endpoint leads the key, so the rows acceptedBy reads for one endpoint and prefix lie side by
// side. lastmod is NULL for an address posted without one.
constexpr const char *CreateAccepted = "CREATE TABLE accepted ("
                                       "endpoint BLOB NOT NULL, address BLOB NOT NULL, at INTEGER NOT NULL, "
                                       "lastmod INTEGER, removed INTEGER NOT NULL, PRIMARY KEY (endpoint, address)"
                                       ") WITHOUT ROWID";

// The tables hold times as whole seconds since 1970 in UTC: 86400 reads back as 2 January 1970,
// 00:00.
QDateTime timeOf(sqlite3_int64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// The first column of the first row. A failure gives nothing and not 0, because createTables takes
// 0 as a real answer: a new file.
std::optional<sqlite3_int64> intOf(sqlite3 *db, const char *sql)
{
    const Sqlite::Statement statement = Sqlite::prepare(db, sql);
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(statement.get(), 0);
}

// Whether the last failure says the file is no database, or a damaged one: never a
// passing state of the disk.
bool isDamaged(sqlite3 *db)
{
    // The low byte is the primary code; an extended code adds detail above it. 267, for one, is 11
    // + 256, and the mask leaves 11, SQLITE_CORRUPT.
    const int code = sqlite3_errcode(db) & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

} // namespace

IndexNowLedger::IndexNowLedger(QString path)
    : m_path(std::move(path)),
      m_now([] { return QDateTime::currentDateTimeUtc(); })
{
}

IndexNowLedger::~IndexNowLedger()
{
    // Without this, page records short of a full WritesPerCommit would be rolled back as the
    // connection closes.
    commit();
}

void IndexNowLedger::setClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
}

QDateTime IndexNowLedger::now() const
{
    // Whole seconds, as the file keeps them: a time read back compares equal.
    return timeOf(m_now().toSecsSinceEpoch());
}

void IndexNowLedger::fail(const QString &what)
{
    // Read first, since the message belongs to the connection closed below.
    const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db.get())) : QString();
    m_problem =
        QStringLiteral("The IndexNow ledger %1 cannot be used: %2%3")
            .arg(QDir::toNativeSeparators(m_path), what, why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
    // What was not committed is dropped with the connection; the ledger rests, so that a
    // walk does not try the file again at every page.
    m_selectPage.reset();
    m_storePage.reset();
    // The prepared statements go before the connection they belong to.
    m_db.reset();
    m_inTransaction = false;
    m_uncommitted = 0;
    m_resting = true;
}

void IndexNowLedger::refuse(const QString &why)
{
    // resume() clears m_resting alone, so a refused file stays closed for the life of this object.
    m_refused = true;
    fail(why + QStringLiteral("; move it away to start a new one"));
}

// The tables, made in a new file; a file that holds anything else is left as it is.
bool IndexNowLedger::createTables()
{
    // SQLite gives a new file user_version 0, so 0 with no objects means new, 0 with objects means
    // a stranger's file, and Version means the tables are there already. A file that is no
    // database may open without complaint and fail only at these first queries.
    const std::optional<sqlite3_int64> version = intOf(m_db.get(), "PRAGMA user_version");
    const std::optional<sqlite3_int64> objects = intOf(m_db.get(), "SELECT count(*) FROM sqlite_master");
    if (!version || !objects) {
        if (isDamaged(m_db.get()))
            refuse(QStringLiteral("it is no ledger of Orvane's"));
        else
            fail(QStringLiteral("it cannot be read"));
        return false;
    }
    if (*version == 0 && *objects > 0) {
        refuse(QStringLiteral("it is a database of another program"));
        return false;
    }
    if (*version != 0 && *version != Version) {
        refuse(QStringLiteral("it was written by another version of Orvane"));
        return false;
    }
    if (*version == 0) {
        const auto exec = [this](const char *sql) { return Sqlite::exec(m_db.get(), sql); };
        // Tables and version are written in one transaction. Were the tables left behind with
        // version 0, the next opening would refuse the file as another program's. The 1 written
        // here must change together with Version, or the file just made is refused next time.
        if (!exec("BEGIN IMMEDIATE") || !exec(CreatePages) || !exec(CreateAccepted) || !exec("PRAGMA user_version = 1")
            || !exec("COMMIT")) {
            fail(QStringLiteral("it cannot be written"));
            return false;
        }
    }
    // A commit writes the log alone and waits for no disk: a walk commits often, and what
    // a power cut takes back is posted once more, in a file that stays whole. Without the
    // log (a file system that cannot share its memory), every commit waits for the disk.
    const Sqlite::Statement mode = Sqlite::prepare(m_db.get(), "PRAGMA journal_mode = WAL");
    const bool logged = mode && sqlite3_step(mode.get()) == SQLITE_ROW
                        && Sqlite::columnBytes(mode.get(), 0).compare("wal", Qt::CaseInsensitive) == 0;
    if (logged)
        Sqlite::exec(m_db.get(), "PRAGMA synchronous = NORMAL");
    return true;
}

bool IndexNowLedger::ready()
{
    // An open connection means the tables and both page statements are in place, as each failure
    // below closes it again.
    if (m_db)
        return true;
    if (m_refused || m_resting)
        return false;
    QDir().mkpath(QFileInfo(m_path).path());
    m_db = Sqlite::open(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!m_db) {
        fail(QStringLiteral("it cannot be opened"));
        return false;
    }
    // createTables has already called fail() or refuse(), so the reason is set.
    if (!createTables())
        return false;
    m_selectPage = Sqlite::prepare(m_db.get(), "SELECT body, seen FROM page WHERE address = ?");
    m_storePage = Sqlite::prepare(m_db.get(), "INSERT OR REPLACE INTO page (address, body, seen) VALUES (?, ?, ?)");
    if (!m_selectPage || !m_storePage) {
        fail(QStringLiteral("it cannot be read"));
        return false;
    }
    // Only a complete opening clears the reason; until then problem() keeps the last failure.
    m_problem.clear();
    return true;
}

// Needs an open connection, so ready() comes first. A transaction firstSeen left open is joined,
// as SQLite does not nest BEGIN. IMMEDIATE takes the write lock here, so a lock held elsewhere
// shows before any row is written.
bool IndexNowLedger::begin()
{
    if (m_inTransaction)
        return true;
    if (!Sqlite::exec(m_db.get(), "BEGIN IMMEDIATE")) {
        fail(QStringLiteral("it cannot be written"));
        return false;
    }
    m_inTransaction = true;
    return true;
}

void IndexNowLedger::commit()
{
    if (!m_db || !m_inTransaction)
        return;
    // Returns nothing to the caller: a failed COMMIT shows as a closed m_db, which recordAccepted
    // and forget look at.
    if (!Sqlite::exec(m_db.get(), "COMMIT")) {
        fail(QStringLiteral("it cannot be written"));
        return;
    }
    m_inTransaction = false;
    m_uncommitted = 0;
}

// Only the latest body is remembered. Hash A seen at 1000 gives 1000 at every later visit; hash B
// at 5000 replaces it and gives 5000; A again at 9000 counts as new and gives 9000.
std::optional<QDateTime> IndexNowLedger::firstSeen(const QByteArray &address, const QByteArray &bodyHash)
{
    if (!ready())
        return std::nullopt;
    sqlite3_stmt *select = m_selectPage.get();
    sqlite3_reset(select);
    Sqlite::bindBytes(select, 1, address);
    const int rc = sqlite3_step(select);
    const bool same = rc == SQLITE_ROW && Sqlite::columnBytes(select, 0) == bodyHash;
    const sqlite3_int64 seenBefore = same ? sqlite3_column_int64(select, 1) : 0;
    // The columns are read out by now. The reset ends the read, which would otherwise stay open on
    // this row during the write below.
    sqlite3_reset(select);
    if (same)
        return timeOf(seenBefore);
    // SQLITE_DONE means the address has no row yet; it goes on to the write just as a changed body
    // does.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        fail(QStringLiteral("it cannot be read"));
        return std::nullopt;
    }
    // Only a write takes the file's write lock, and it is let go every few pages.
    if (!begin())
        return std::nullopt;
    const QDateTime seen = now();
    sqlite3_stmt *store = m_storePage.get();
    sqlite3_reset(store);
    Sqlite::bindBytes(store, 1, address);
    Sqlite::bindBytes(store, 2, bodyHash);
    sqlite3_bind_int64(store, 3, seen.toSecsSinceEpoch());
    const int stored = sqlite3_step(store);
    sqlite3_reset(store);
    if (stored != SQLITE_DONE) {
        fail(QStringLiteral("it cannot be written"));
        return std::nullopt;
    }
    // Pages that did not change are not counted. With 100, writes 1 to 99 leave the transaction
    // and its lock open, and the next one ends both.
    if (++m_uncommitted >= WritesPerCommit)
        commit();
    return seen;
}

std::optional<QHash<QByteArray, IndexNowLedger::Accepted>> IndexNowLedger::acceptedBy(const QByteArray &endpoint,
                                                                                      const QByteArray &prefix)
{
    if (!ready())
        return std::nullopt;
    // The addresses of the prefix, by the key's order: no byte of an address is 0xFF.
    const Sqlite::Statement select = Sqlite::prepare(m_db.get(), "SELECT address, at, lastmod, removed FROM accepted "
                                                                 "WHERE endpoint = ? AND address >= ? AND address < ?");
    if (!select) {
        fail(QStringLiteral("it cannot be read"));
        return std::nullopt;
    }
    Sqlite::bindBytes(select.get(), 1, endpoint);
    Sqlite::bindBytes(select.get(), 2, prefix);
    // The prefix "/a/" takes "/a/" itself and "/a/b", and stops before "/b".
    Sqlite::bindBytes(select.get(), 3, prefix + '\xff');
    QHash<QByteArray, Accepted> accepted;
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        Accepted a{timeOf(sqlite3_column_int64(select.get(), 1)), std::nullopt,
                   sqlite3_column_int(select.get(), 3) != 0};
        // A NULL read as an integer gives 0, which would pass for a lastmod in 1970.
        if (sqlite3_column_type(select.get(), 2) != SQLITE_NULL)
            a.lastModified = timeOf(sqlite3_column_int64(select.get(), 2));
        accepted.insert(Sqlite::columnBytes(select.get(), 0), a);
    }
    // A read broken off halfway gives nothing rather than a part, in which the missing addresses
    // would look as if they had never been accepted.
    if (rc != SQLITE_DONE) {
        fail(QStringLiteral("it cannot be read"));
        return std::nullopt;
    }
    return accepted;
}

bool IndexNowLedger::recordAccepted(const QByteArray &endpoint, const QList<Posted> &posted)
{
    if (!ready() || !begin())
        return false;
    const Sqlite::Statement store = Sqlite::prepare(
        m_db.get(), "INSERT OR REPLACE INTO accepted (endpoint, address, at, lastmod, removed) VALUES (?, ?, ?, ?, ?)");
    if (!store) {
        fail(QStringLiteral("it cannot be written"));
        return false;
    }
    // One time for the whole batch.
    const sqlite3_int64 at = now().toSecsSinceEpoch();
    for (const Posted &p : posted) {
        sqlite3_reset(store.get());
        Sqlite::bindBytes(store.get(), 1, endpoint);
        Sqlite::bindBytes(store.get(), 2, p.address);
        sqlite3_bind_int64(store.get(), 3, at);
        // A reset keeps the bound values, so without the explicit NULL an address with no lastmod
        // would take over that of the one before it.
        if (p.lastModified)
            sqlite3_bind_int64(store.get(), 4, p.lastModified->toSecsSinceEpoch());
        else
            sqlite3_bind_null(store.get(), 4);
        sqlite3_bind_int(store.get(), 5, p.removed ? 1 : 0);
        // A failure here drops the whole transaction: the rows of this batch already stored, and
        // page records not yet committed.
        if (sqlite3_step(store.get()) != SQLITE_DONE) {
            fail(QStringLiteral("it cannot be written"));
            return false;
        }
    }
    commit();
    return m_db != nullptr;
}

bool IndexNowLedger::forget(const QByteArray &endpoint, const QList<QByteArray> &addresses)
{
    // Having nothing to forget succeeds even while the ledger cannot be used, and leaves the file
    // unopened.
    if (addresses.isEmpty())
        return true;
    if (!ready() || !begin())
        return false;
    const Sqlite::Statement remove =
        Sqlite::prepare(m_db.get(), "DELETE FROM accepted WHERE endpoint = ? AND address = ?");
    if (!remove) {
        fail(QStringLiteral("it cannot be written"));
        return false;
    }
    for (const QByteArray &address : addresses) {
        sqlite3_reset(remove.get());
        Sqlite::bindBytes(remove.get(), 1, endpoint);
        Sqlite::bindBytes(remove.get(), 2, address);
        // An address without a row also ends in SQLITE_DONE, so forgetting it twice does no harm.
        if (sqlite3_step(remove.get()) != SQLITE_DONE) {
            fail(QStringLiteral("it cannot be written"));
            return false;
        }
    }
    commit();
    return m_db != nullptr;
}
