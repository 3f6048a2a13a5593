#include "IndexNowLedger.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The version of the tables below, kept in the file's user_version.
constexpr int Version = 1;

constexpr const char *CreatePages = "CREATE TABLE IF NOT EXISTS page ("
                                    "address BLOB PRIMARY KEY NOT NULL, body BLOB NOT NULL, seen INTEGER NOT NULL"
                                    ") WITHOUT ROWID";
constexpr const char *CreateAccepted = "CREATE TABLE IF NOT EXISTS accepted ("
                                       "endpoint BLOB NOT NULL, address BLOB NOT NULL, at INTEGER NOT NULL, "
                                       "removed INTEGER NOT NULL, PRIMARY KEY (endpoint, address)) WITHOUT ROWID";

QDateTime timeOf(sqlite3_int64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

} // namespace

IndexNowLedger::IndexNowLedger(QString path)
    : m_path(std::move(path)),
      m_now([] { return QDateTime::currentDateTimeUtc(); })
{
}

IndexNowLedger::~IndexNowLedger()
{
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
    const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db.get())) : QString();
    m_problem =
        QStringLiteral("The IndexNow ledger %1 cannot be used: %2%3")
            .arg(QDir::toNativeSeparators(m_path), what, why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
    // What was not committed is dropped with the connection; the next use opens it anew.
    m_selectPage.reset();
    m_storePage.reset();
    m_db.reset();
    m_inTransaction = false;
    m_uncommitted = 0;
}

bool IndexNowLedger::createTables()
{
    int found = 0;
    {
        const Sqlite::Statement version = Sqlite::prepare(m_db.get(), "PRAGMA user_version");
        if (!version || sqlite3_step(version.get()) != SQLITE_ROW)
            return false;
        found = sqlite3_column_int(version.get(), 0);
    }
    if (found != 0 && found != Version) {
        m_refused = true;
        fail(QStringLiteral("it was written by another version of Orvane; move it away to start a new one"));
        return false;
    }
    // A commit writes the log alone and waits for no disk: a walk commits often, and what
    // a power cut takes back is posted once more, in a file that stays whole.
    return Sqlite::exec(m_db.get(), "PRAGMA journal_mode = WAL")
           && Sqlite::exec(m_db.get(), "PRAGMA synchronous = NORMAL") && Sqlite::exec(m_db.get(), CreatePages)
           && Sqlite::exec(m_db.get(), CreateAccepted) && Sqlite::exec(m_db.get(), "PRAGMA user_version = 1");
}

bool IndexNowLedger::ready()
{
    if (m_db)
        return true;
    if (m_refused)
        return false;
    QDir().mkpath(QFileInfo(m_path).path());
    m_db = Sqlite::open(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!m_db) {
        fail(QStringLiteral("it cannot be opened"));
        return false;
    }
    if (!createTables()) {
        if (!m_db)
            return false; // refused, and said why
        if (Sqlite::failedForGood(m_db.get())) {
            m_refused = true;
            fail(QStringLiteral("it is no ledger of Orvane's; move it away to start a new one"));
        } else {
            fail(QStringLiteral("it cannot be read"));
        }
        return false;
    }
    m_selectPage = Sqlite::prepare(m_db.get(), "SELECT body, seen FROM page WHERE address = ?");
    m_storePage = Sqlite::prepare(m_db.get(), "INSERT OR REPLACE INTO page (address, body, seen) VALUES (?, ?, ?)");
    if (!m_selectPage || !m_storePage) {
        fail(QStringLiteral("it cannot be read"));
        return false;
    }
    m_problem.clear();
    return true;
}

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
    if (!Sqlite::exec(m_db.get(), "COMMIT")) {
        fail(QStringLiteral("it cannot be written"));
        return;
    }
    m_inTransaction = false;
    m_uncommitted = 0;
}

std::optional<QDateTime> IndexNowLedger::firstSeen(const QByteArray &address, const QByteArray &bodyHash)
{
    if (!ready() || !begin())
        return std::nullopt;
    sqlite3_stmt *select = m_selectPage.get();
    sqlite3_reset(select);
    Sqlite::bindBytes(select, 1, address);
    const int rc = sqlite3_step(select);
    const bool same = rc == SQLITE_ROW && Sqlite::columnBytes(select, 0) == bodyHash;
    const sqlite3_int64 seenBefore = same ? sqlite3_column_int64(select, 1) : 0;
    sqlite3_reset(select);
    if (same)
        return timeOf(seenBefore);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        fail(QStringLiteral("it cannot be read"));
        return std::nullopt;
    }
    const QDateTime seen = now();
    sqlite3_stmt *store = m_storePage.get();
    sqlite3_reset(store);
    Sqlite::bindBytes(store, 1, address);
    Sqlite::bindBytes(store, 2, bodyHash);
    sqlite3_bind_int64(store, 3, seen.toSecsSinceEpoch());
    if (sqlite3_step(store) != SQLITE_DONE) {
        fail(QStringLiteral("it cannot be written"));
        return std::nullopt;
    }
    if (++m_uncommitted >= WritesPerCommit)
        commit();
    return seen;
}

std::optional<QHash<QByteArray, IndexNowLedger::Accepted>> IndexNowLedger::acceptedBy(const QByteArray &endpoint)
{
    if (!ready())
        return std::nullopt;
    const Sqlite::Statement select =
        Sqlite::prepare(m_db.get(), "SELECT address, at, removed FROM accepted WHERE endpoint = ?");
    if (!select) {
        fail(QStringLiteral("it cannot be read"));
        return std::nullopt;
    }
    Sqlite::bindBytes(select.get(), 1, endpoint);
    QHash<QByteArray, Accepted> accepted;
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW)
        accepted.insert(Sqlite::columnBytes(select.get(), 0),
                        {timeOf(sqlite3_column_int64(select.get(), 1)), sqlite3_column_int(select.get(), 2) != 0});
    if (rc != SQLITE_DONE) {
        fail(QStringLiteral("it cannot be read"));
        return std::nullopt;
    }
    return accepted;
}

bool IndexNowLedger::recordAccepted(const QByteArray &endpoint, const QList<QByteArray> &addresses,
                                    const QSet<QByteArray> &removed)
{
    if (!ready() || !begin())
        return false;
    const Sqlite::Statement store = Sqlite::prepare(
        m_db.get(), "INSERT OR REPLACE INTO accepted (endpoint, address, at, removed) VALUES (?, ?, ?, ?)");
    if (!store) {
        fail(QStringLiteral("it cannot be written"));
        return false;
    }
    const sqlite3_int64 at = now().toSecsSinceEpoch();
    for (const QByteArray &address : addresses) {
        sqlite3_reset(store.get());
        Sqlite::bindBytes(store.get(), 1, endpoint);
        Sqlite::bindBytes(store.get(), 2, address);
        sqlite3_bind_int64(store.get(), 3, at);
        sqlite3_bind_int(store.get(), 4, removed.contains(address) ? 1 : 0);
        if (sqlite3_step(store.get()) != SQLITE_DONE) {
            fail(QStringLiteral("it cannot be written"));
            return false;
        }
    }
    commit();
    return m_problem.isEmpty();
}
