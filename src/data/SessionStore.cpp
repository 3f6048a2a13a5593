#include "SessionStore.h"

#include "DataPaths.h"
#include "FileIO.h"
#include "TextCodec.h"
#include "UserError.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <vector>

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
    // The file that erasing "List" and then writing "Count" and key i for every position
    // gives, made with one read and one write: the spider saves thousands of sessions,
    // each save rewrites the whole list, and a rewrite must cost no more than its length.
    // "Count" ends at the last position wherever it is written; written before the
    // first key of "List", it keeps its place in the file.
    makeFolder();
    TIniFile::Batch batch(m_listFile);
    batch.EraseSection(ListSection);
    if (!list.isEmpty())
        batch.WriteString(CountSection, CountKey, QByteArray::number(list.size() - 1));
    QList<std::pair<QByteArray, QByteArray>> entries;
    entries.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        entries.append({QByteArray::number(i), list[i]});
    batch.ReplaceSection(ListSection, entries);
    batch.commit();
}

std::optional<qsizetype> TSessionStore::FindStored(const QByteArray &name, qsizetype count) const
{
    // A name the file does not hold anywhere is not stored: a new name (every page the
    // spider saves) is told so without reading the whole list.
    const std::optional<QByteArray> bytes = loadWholeFile(m_listFile.fileName());
    if (!bytes || !bytes->contains(name))
        return std::nullopt;
    // One pass over the section instead of a lookup per position. Entry i is the first
    // line whose key is exactly the decimal i, as a lookup of key "i" would find it.
    const QList<std::pair<QByteArray, QByteArray>> entries = IniDocument::parse(*bytes).entries(ListSection);
    std::vector<bool> seen(std::size_t(std::max<qsizetype>(count, 0)), false);
    std::optional<qsizetype> found;
    for (const auto &[key, value] : entries) {
        bool ok = false;
        const qsizetype i = key.toLongLong(&ok);
        if (!ok || i < 0 || i >= count || QByteArray::number(i) != key || seen[std::size_t(i)])
            continue;
        seen[std::size_t(i)] = true;
        if (value == name && (!found || i < *found))
            found = i;
    }
    return found;
}

std::optional<QString> TSessionStore::fileNamePart(QByteArrayView name)
{
    if (HasForbiddenChar(name))
        return std::nullopt;
    // Valid UTF-8, which file names are made of: the file system receives these bytes.
    return QString::fromUtf8(name);
}

void TSessionStore::makeFolder() const
{
    // A program directory without the folder (removed by hand) saves all the same; when
    // it cannot be made, the write that follows reports the failure.
    QDir().mkpath(m_folder);
}

std::optional<QString> TSessionStore::sessionFileName(QByteArrayView name) const
{
    const std::optional<QString> part = fileNamePart(name);
    if (!part)
        return std::nullopt;
    return m_folder + u'/' + *part + QStringLiteral(".vrx");
}

void TSessionStore::WriteSession(const TSessionRecord &record)
{
    const std::optional<QString> path = sessionFileName(record.name);
    if (!path)
        throw UserError(PlatformMessages::unableToWriteTo(m_folder + u'/' + shownText(record.name) + QStringLiteral(".vrx")));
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
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || b < 0x20 || b == 0x7f)
            return true;
    }
    return !name.isValidUtf8();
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
