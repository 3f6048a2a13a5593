#include "NamedFileStore.h"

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

NamedFileStore::NamedFileStore(QString folder, const QString &listFile, QString extension)
    : m_folder(std::move(folder)),
      m_listFile(listFile),
      m_extension(std::move(extension))
{
}

QList<QByteArray> NamedFileStore::LoadList() const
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

void NamedFileStore::SaveList(const QList<QByteArray> &list, ListChange change)
{
    if (m_group) {
        m_group->listChanged = true;
        std::optional<QList<QByteArray>> &pending = m_group->list;
        if (change == ListChange::AppendedOne && pending && pending->size() + 1 == list.size()) {
            if (!m_group->firstPosition.contains(list.last())) // a repeated name keeps its first place
                m_group->firstPosition.insert(list.last(), pending->size());
            pending->append(list.last());
            return;
        }
        pending = list;
        m_group->firstPosition.clear();
        for (qsizetype i = pending->size() - 1; i >= 0; --i)
            m_group->firstPosition.insert((*pending)[i], i);
        return;
    }
    writeList(list);
}

void NamedFileStore::writeList(const QList<QByteArray> &list)
{
    // The file that erasing "List" and then writing "Count" and key i for every position
    // gives. "Count" ends at the last position wherever it is written; written before the
    // first key of "List", it keeps its place in the file. A list that only grew since this
    // store wrote the file gets the new keys at the end of "List", which is the file's last
    // section then, and so the same bytes.
    makeFolder();
    const QString &path = m_listFile.fileName();
    const bool grewFromWritten = m_written && !list.isEmpty() && list.size() >= m_written->names.size()
                                 && std::equal(m_written->names.cbegin(), m_written->names.cend(), list.cbegin())
                                 && m_written->stamp == fileStamp(path);
    IniDocument document;
    qsizetype from = 0;
    if (grewFromWritten) {
        document = std::move(m_written->document);
        from = m_written->names.size();
    } else {
        document = m_listFile.snapshot();
        document.eraseSection(ListSection);
    }
    m_written.reset();
    if (!list.isEmpty())
        document.setValue(CountSection, CountKey, QByteArray::number(list.size() - 1));
    if (grewFromWritten) {
        for (qsizetype i = from; i < list.size(); ++i)
            document.setValue(ListSection, QByteArray::number(i), list[i]);
    } else {
        QList<std::pair<QByteArray, QByteArray>> entries;
        entries.reserve(list.size());
        for (qsizetype i = 0; i < list.size(); ++i)
            entries.append({QByteArray::number(i), list[i]});
        document.replaceSection(ListSection, entries);
    }
    if (!document.isChanged())
        return;
    if (!saveWholeFile(path, document.serialize()))
        throw UserError(PlatformMessages::unableToWriteTo(path));
    m_written = WrittenList{std::move(document), list, fileStamp(path)};
}

std::optional<qsizetype> NamedFileStore::FindStored(const QByteArray &name, qsizetype count) const
{
    if (m_group && m_group->list) {
        const auto at = m_group->firstPosition.constFind(name);
        if (at == m_group->firstPosition.cend() || *at >= count)
            return std::nullopt;
        return *at;
    }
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

void NamedFileStore::openGroup()
{
    // Assigned rather than emplaced: clang 14 does not take a nested struct with member
    // initializers as default-constructible inside its enclosing class.
    if (!m_group)
        m_group = Group();
}

void NamedFileStore::commitGroup()
{
    if (!m_group)
        return;
    // The files first: the list never names a session whose file is not on the disk.
    if (m_group->unsynced) {
        if (!syncFileSystem(m_folder))
            throw UserError(PlatformMessages::unableToWriteTo(m_folder));
        m_group->unsynced = false;
    }
    // The list and its positions stay for the next saves of the group: a walk of
    // thousands of pages appends to them and does not build them again per commit.
    if (m_group->list && m_group->listChanged) {
        writeList(*m_group->list);
        m_group->listChanged = false;
    }
}

void NamedFileStore::closeGroup()
{
    commitGroup();
    m_group.reset();
}

NamedFileStore::~NamedFileStore()
{
    try {
        commitGroup();
    } catch (const UserError &) {
    }
}

Durability NamedFileStore::writeDurability()
{
    if (!m_group)
        return Durability::Synced;
    m_group->unsynced = true;
    return Durability::Deferred;
}

std::optional<QString> NamedFileStore::fileNamePart(QByteArrayView name)
{
    if (HasForbiddenChar(name))
        return std::nullopt;
    // Valid UTF-8, which file names are made of: the file system receives these bytes.
    return QString::fromUtf8(name);
}

void NamedFileStore::makeFolder()
{
    // A program directory without the folder (removed by hand) saves all the same; when
    // it cannot be made, the write that follows reports the failure.
    if (m_group && m_group->folderMade)
        return;
    QDir().mkpath(m_folder);
    if (m_group)
        m_group->folderMade = true;
}

std::optional<QString> NamedFileStore::fileName(QByteArrayView name) const
{
    const std::optional<QString> part = fileNamePart(name);
    if (!part)
        return std::nullopt;
    return m_folder + u'/' + *part + m_extension;
}

void NamedFileStore::deleteFile(QByteArrayView name)
{
    if (const std::optional<QString> path = fileName(name))
        QFile::remove(*path);
}

bool NamedFileStore::IsReservedName(QByteArrayView name)
{
    const QByteArray upper = name.toByteArray().toUpper();
    return upper == "LIST" || upper == "SESSION";
}

bool NamedFileStore::HasForbiddenChar(QByteArrayView name)
{
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || b < 0x20 || b == 0x7f)
            return true;
    }
    return !name.isValidUtf8();
}

NamedFileStore::SaveOutcome NamedFileStore::checkSave(const QByteArray &name, qsizetype workingListLength) const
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

QString NamedFileStore::shownFileName(QByteArrayView name) const
{
    return m_folder + u'/' + shownText(name) + m_extension;
}
