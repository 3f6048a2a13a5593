#include "SessionStore.h"

#include "DataPaths.h"
#include "TextCodec.h"
#include "UserError.h"

#include <QDir>
#include <QFile>

namespace {
constexpr QByteArrayView ListSection = "List";
constexpr QByteArrayView CountSection = "Session";
constexpr QByteArrayView CountKey = "Count";
} // namespace

TSessionStore::TSessionStore(const ProgramDir &dir)
    : m_folder(dir.path(DataPaths::SessionFolder)), m_listFile(dir.path(DataPaths::SessionList))
{
}

QList<QByteArray> TSessionStore::LoadList() const
{
    // The number of lines fixes the length; entry i is the value of key "i". A gap in the
    // keys (a file edited by hand) therefore gives an empty name and hides the highest key.
    const IniDocument doc = m_listFile.snapshot();
    const qsizetype n = doc.entries(ListSection).size();
    QList<QByteArray> names;
    names.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        names.append(doc.value(ListSection, QByteArray::number(i)).value_or(QByteArray()));
    return names;
}

void TSessionStore::SaveList(const QList<QByteArray> &list)
{
    // The same file as erasing "List" and then writing "Count" and key i for every
    // position, but read once and written once: the spider saves thousands of sessions,
    // and each save rewrites the whole list.
    makeFolder();
    TIniFile::Batch batch(m_listFile);
    batch.EraseSection(ListSection);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QByteArray position = QByteArray::number(i);
        batch.WriteString(CountSection, CountKey, position);
        batch.WriteString(ListSection, position, list[i]);
    }
    batch.commit();
}

std::optional<qsizetype> TSessionStore::FindStored(const QByteArray &name, qsizetype count) const
{
    const IniDocument doc = m_listFile.snapshot();
    for (qsizetype i = 0; i < count; ++i) {
        const std::optional<QByteArray> stored = doc.value(ListSection, QByteArray::number(i));
        if (stored && *stored == name)
            return i;
    }
    return std::nullopt;
}

QString TSessionStore::pathOf(QByteArrayView name) const
{
    return m_folder + u'/' + shownText(name) + QStringLiteral(".vrx");
}

void TSessionStore::makeFolder() const
{
    // A program directory without the folder (removed by hand) saves all the same; when
    // it cannot be made, the write that follows reports the failure.
    QDir().mkpath(m_folder);
}

std::optional<QString> TSessionStore::sessionFileName(QByteArrayView name) const
{
    if (HasForbiddenChar(name))
        return std::nullopt;
    return pathOf(name);
}

void TSessionStore::WriteSession(const TSessionRecord &record)
{
    const std::optional<QString> path = sessionFileName(record.name);
    if (!path)
        throw UserError(PlatformMessages::unableToWriteTo(pathOf(record.name)));
    makeFolder();
    const TIniFile file(*path);
    TIniFile::Batch batch(file);
    for (int f = 0; f < SessionFieldCount; ++f)
        batch.WriteString(record.name, sessionKey(SessionField(f)), record.values[std::size_t(f)]);
    batch.commit();
}

TSessionRecord TSessionStore::ReadSession(const QByteArray &name) const
{
    TSessionRecord record;
    record.name = name;
    const std::optional<QString> path = sessionFileName(name);
    if (!path)
        return record;
    const IniDocument doc = TIniFile(*path).snapshot();
    for (int f = 0; f < SessionFieldCount; ++f)
        record.values[std::size_t(f)] = doc.value(name, sessionKey(SessionField(f))).value_or(QByteArray());
    return record;
}

void TSessionStore::DeleteSessionFile(const QByteArray &name)
{
    if (const std::optional<QString> path = sessionFileName(name))
        QFile::remove(*path);
}

bool TSessionStore::IsReservedName(QByteArrayView name)
{
    const QByteArray upper = name.toByteArray().toUpper();
    return upper == "LIST" || upper == "SESSION";
}

bool TSessionStore::HasForbiddenChar(QByteArrayView name)
{
    return name.contains('/') || name.contains('\\') || name.contains('\0');
}

TSessionStore::SaveOutcome TSessionStore::checkSave(const QByteArray &name, qsizetype workingListLength) const
{
    if (IsReservedName(name))
        return SaveOutcome::ReservedName;
    if (name.isEmpty())
        return SaveOutcome::NoName;
    if (HasForbiddenChar(name))
        return SaveOutcome::ForbiddenChar;
    if (workingListLength > 0 && FindStored(name, workingListLength))
        return SaveOutcome::Exists;
    return SaveOutcome::Added;
}
