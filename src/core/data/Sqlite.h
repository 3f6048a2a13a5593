#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <memory>

// The few pieces of SQLite's C interface the stores share: handles that close themselves,
// and bytes in and out of a statement as they are.
namespace Sqlite {

struct CloseDatabase
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The database at `path`, waiting a little for another connection's lock; nothing when it
// cannot be opened.
Database open(const QString &path, int flags);
Statement prepare(sqlite3 *db, const char *sql);
bool exec(sqlite3 *db, const char *sql);
QByteArray columnBytes(sqlite3_stmt *statement, int column);
void bindBytes(sqlite3_stmt *statement, int index, const QByteArray &bytes);
// Whether the last failure of `db` says the file is of another kind (or damaged), rather
// than busy, locked or out of reach for now.
bool failedForGood(sqlite3 *db);

} // namespace Sqlite
