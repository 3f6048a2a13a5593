#include "QueryProfileStore.h"

#include "core/data/Sqlite.h"
#include "core/data/TextLines.h"
#include "core/data/UserError.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

// The values of a profile row after its name, in the order of the statements below; a
// list is kept as its lines, each followed by CR LF.
struct Column
{
    // Exactly one of value and list is set in each entry below; storedValue() and restoreValue()
    // choose by value alone.
    const char *name;
    QByteArray QueryProfile::*value;
    QList<QByteArray> QueryProfile::*list;
};

// The order has to match SelectRows and InsertRow, where these columns follow name. Entry 0, load,
// is therefore result column 1 when reading and parameter 2 when writing.
constexpr std::array<Column, 9> Columns{{
    {"load", &QueryProfile::load, nullptr},
    {"timeout", &QueryProfile::timeout, nullptr},
    {"accept", nullptr, &QueryProfile::accept},
    {"ignore", nullptr, &QueryProfile::ignore},
    {"string", &QueryProfile::string, nullptr},
    {"terms1", nullptr, &QueryProfile::terms1},
    {"terms2", nullptr, &QueryProfile::terms2},
    {"bonus1", nullptr, &QueryProfile::bonus1},
    {"bonus2", nullptr, &QueryProfile::bonus2},
}};

QByteArray storedValue(const QueryProfile &profile, const Column &column)
{
    return column.value ? profile.*column.value : joinLines(profile.*column.list);
}

void restoreValue(QueryProfile &profile, const Column &column, const QByteArray &bytes)
{
    if (column.value)
        profile.*column.value = bytes;
    else
        profile.*column.list = splitLines(bytes, NulByte::IsText);
}

constexpr const char *CreateTable = "CREATE TABLE IF NOT EXISTS profile ("
                                    "name BLOB PRIMARY KEY NOT NULL, load BLOB NOT NULL, timeout BLOB NOT NULL, "
                                    "accept BLOB NOT NULL, ignore BLOB NOT NULL, string BLOB NOT NULL, "
                                    "terms1 BLOB NOT NULL, terms2 BLOB NOT NULL, bonus1 BLOB NOT NULL, "
                                    "bonus2 BLOB NOT NULL)";
constexpr const char *SelectRows = "SELECT name, load, timeout, accept, ignore, string, terms1, terms2, bonus1, "
                                   "bonus2 FROM profile";
constexpr const char *InsertRow = "INSERT INTO profile (name, load, timeout, accept, ignore, string, terms1, "
                                  "terms2, bonus1, bonus2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

using Sqlite::columnBytes;
using Sqlite::prepare;
using Sqlite::Statement;

// Whether the file holds the profile table with every value column.
bool hasProfileTable(sqlite3 *db)
{
    const Statement info = prepare(db, "PRAGMA table_info(profile)");
    if (!info)
        return false;
    QList<QByteArray> columns;
    int rc;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW)
        columns.append(columnBytes(info.get(), 1));
    if (rc != SQLITE_DONE)
        return false;
    if (columns.isEmpty())
        return false;
    if (!columns.contains("name"))
        return false;
    for (const Column &column : Columns) {
        if (!columns.contains(column.name))
            return false;
    }
    return true;
}

// Whether the file holds no table at all: a file of no bytes, or a database created
// empty. Such a file becomes a store at the first write.
bool isEmptyDatabase(sqlite3 *db)
{
    const Statement count = prepare(db, "SELECT count(*) FROM sqlite_master");
    return count && sqlite3_step(count.get()) == SQLITE_ROW && sqlite3_column_int64(count.get(), 0) == 0;
}

} // namespace

void QueryProfileStore::open(const QString &path)
{
    m_path = path;
    m_refused = false;
    m_records.clear();
    if (!QFileInfo::exists(path))
        return;
    const auto refuse = [this] {
        m_records.clear();
        m_refused = true;
        throw UserError(mismatchMessage());
    };
    // Opened for writing so that SQLite can finish a write that a crash interrupted; a
    // file that is no database is not written by opening or reading it.
    const Sqlite::Database db = Sqlite::open(path, SQLITE_OPEN_READWRITE);
    if (!db)
        throw UserError(QStringLiteral("Cannot open file %1").arg(path));
    // Only a file of another kind is refused for good; a busy or unreadable one is not.
    const auto failed = [&] {
        if (Sqlite::failedForGood(db.get()))
            refuse();
        m_records.clear();
        throw UserError(QStringLiteral("Cannot open file %1").arg(path));
    };
    const Statement tables = prepare(db.get(), "SELECT count(*) FROM sqlite_master");
    if (!tables || sqlite3_step(tables.get()) != SQLITE_ROW)
        failed();
    if (!hasProfileTable(db.get())) {
        if (isEmptyDatabase(db.get()))
            return;
        refuse();
    }
    const Statement select = prepare(db.get(), SelectRows);
    if (!select)
        failed();
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        QueryProfile profile;
        for (int i = 0; i < int(Columns.size()); ++i) {
            if (sqlite3_column_type(select.get(), i + 1) == SQLITE_NULL)
                refuse();
            restoreValue(profile, Columns[std::size_t(i)], columnBytes(select.get(), i + 1));
        }
        m_records[columnBytes(select.get(), 0)] = profile;
    }
    if (rc != SQLITE_DONE)
        failed();
}

QList<QByteArray> QueryProfileStore::keys() const
{
    QList<QByteArray> keys;
    keys.reserve(qsizetype(m_records.size()));
    for (const auto &record : m_records)
        keys.append(record.first);
    return keys;
}

QueryProfile QueryProfileStore::find(const QByteArray &key) const
{
    const auto it = m_records.find(key);
    return it == m_records.end() ? QueryProfile() : it->second;
}

void QueryProfileStore::write() const
{
    if (m_refused)
        throw UserError(mismatchMessage());
    const UserError failed(QStringLiteral("Cannot create file %1").arg(m_path));
    const Sqlite::Database db = Sqlite::open(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!db)
        throw failed;
    const auto exec = [&](const char *sql) { return Sqlite::exec(db.get(), sql); };
    if (!exec("BEGIN IMMEDIATE"))
        throw failed;
    const auto rollback = [&] {
        exec("ROLLBACK");
        throw failed;
    };
    // A file that became something else since it was opened is left alone.
    if (!hasProfileTable(db.get()) && !isEmptyDatabase(db.get()))
        rollback();
    if (!exec(CreateTable) || !exec("DELETE FROM profile"))
        rollback();
    const Statement insert = prepare(db.get(), InsertRow);
    if (!insert)
        rollback();
    for (const auto &[key, profile] : m_records) {
        sqlite3_reset(insert.get());
        QList<QByteArray> bound{key};
        for (const Column &column : Columns)
            bound.append(storedValue(profile, column));
        for (int i = 0; i < bound.size(); ++i)
            Sqlite::bindBytes(insert.get(), i + 1, bound[i]);
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            rollback();
    }
    if (!exec("COMMIT"))
        rollback();
}
