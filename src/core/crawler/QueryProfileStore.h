#pragma once

#include "QueryProfile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>

// The named query profiles, kept in one SQLite file ("setting.set"), one row per profile.
// The records are read whole when the store is opened and held in memory; changes reach
// the file only through write(), which replaces every row in one transaction, so the file
// holds either the old set of profiles or the new one.
//
// A file that is not such a store is refused and never written to.
class QueryProfileStore
{
public:
    // The message a refused file gives.
    static QString mismatchMessage() { return QStringLiteral("File doesn't match panel"); }

    // Reads every profile of the file; a file that does not exist yet is an empty store
    // (created by the first write). Throws UserError "File doesn't match panel" when the
    // file is not a profile store, or one of its records lacks a value; the store is then
    // empty and refuses to write. A store that cannot be read now (locked, unreadable)
    // throws "Cannot open file <path>" and is not refused for good.
    void open(const QString &path);
    const QString &path() const { return m_path; }

    // Profile names in the store's order (byte order).
    QList<QByteArray> keys() const;
    bool isEmpty() const { return m_records.empty(); }
    bool contains(const QByteArray &key) const { return m_records.count(key) > 0; }
    // The profile of that name; the empty profile when there is none.
    QueryProfile find(const QByteArray &key) const;

    void put(const QByteArray &key, const QueryProfile &profile) { m_records[key] = profile; }
    void remove(const QByteArray &key) { m_records.erase(key); }

    // Replaces the file's profiles with those in memory. Throws UserError "Cannot create
    // file <path>" when the file cannot be written (and "File doesn't match panel" for a
    // refused file); the file is then unchanged.
    void write() const;

private:
    QString m_path;
    bool m_refused = false;
    std::map<QByteArray, QueryProfile> m_records;
};
