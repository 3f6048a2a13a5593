/*
 * Maps a session record to one section of the session's own file and back, with the keys taken
 * from the SessionField enumeration in its order. WriteSession() puts all 32 values into one
 * batch, so they reach the file in a single commit; ReadSession() takes one snapshot and looks
 * every value up in it.
 */
#include "SessionStore.h"

#include "DataPaths.h"
#include "UserError.h"

TSessionStore::TSessionStore(const ProgramDir &dir)
    : NamedFileStore(dir.path(DataPaths::SessionFolder), dir.path(DataPaths::SessionList), QStringLiteral(".vrx"))
{
}

void TSessionStore::WriteSession(const TSessionRecord &record)
{
    const std::optional<QString> path = sessionFileName(record.name);
    if (!path)
        throw UserError(PlatformMessages::unableToWriteTo(shownFileName(record.name)));
    makeFolder();
    const TIniFile file(*path);
    TIniFile::Batch batch(file);
    if (batch.document().hasSection(record.name)) {
        for (int f = 0; f < SessionFieldCount; ++f)
            batch.WriteString(record.name, sessionKey(SessionField(f)), record.values[std::size_t(f)]);
    } else {
        // A new session (every page of a walk): the section is made in one go.
        QList<std::pair<QByteArray, QByteArray>> entries;
        entries.reserve(SessionFieldCount);
        for (int f = 0; f < SessionFieldCount; ++f)
            entries.append({sessionKey(SessionField(f)).toByteArray(), record.values[std::size_t(f)]});
        batch.ReplaceSection(record.name, entries);
    }
    batch.commit(writeDurability());
}

TSessionRecord TSessionStore::ReadSession(const QByteArray &name) const
{
    TSessionRecord record;
    record.name = name;
    const std::optional<QString> path = sessionFileName(name);
    // A name that gives no file name yields a record with that name and 32 empty values, where
    // WriteSession() throws for the same name.
    if (!path)
        return record;
    const IniDocument doc = TIniFile(*path).snapshot();
    for (int f = 0; f < SessionFieldCount; ++f)
        record.values[std::size_t(f)] = doc.value(name, sessionKey(SessionField(f))).value_or(QByteArray());
    return record;
}
