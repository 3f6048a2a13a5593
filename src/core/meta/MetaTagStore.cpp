/*
 * Moves one tag set between memory and its own INI file, in a section named after the set. Writing
 * gathers the keys in one batch and commits it at the end; reading takes all values from one
 * snapshot. Both build their keys with metaKey and commentKey, so the two sides must change
 * together.
 */
#include "MetaTagStore.h"

#include "core/data/DataPaths.h"
#include "core/data/UserError.h"

namespace {
constexpr QByteArrayView CommentCountKey = "comcount";

QByteArray commentKey(qsizetype line)
{
    return "comment" + QByteArray::number(line);
}
} // namespace

TMetaTagStore::TMetaTagStore(const ProgramDir &dir)
    : NamedFileStore(dir.path(DataPaths::MetaFolder), dir.path(DataPaths::MetaList), QStringLiteral(".tag"))
{
}

void TMetaTagStore::WriteTagSet(const TMetaTagSet &set)
{
    const std::optional<QString> path = fileName(set.name);
    // Checked before makeFolder, so a name that cannot be stored leaves no folder behind.
    if (!path)
        throw UserError(PlatformMessages::unableToWriteTo(shownFileName(set.name)));
    makeFolder();
    const TIniFile file(*path);
    TIniFile::Batch batch(file);
    for (int f = 0; f < MetaFieldCount; ++f)
        batch.WriteString(set.name, metaKey(MetaField(f)), set.values[std::size_t(f)]);
    for (qsizetype line = 0; line < set.comments.size(); ++line)
        batch.WriteString(set.name, commentKey(line), set.comments[line]);
    // Three lines store 2 and an empty list stores -1, which ReadTagSet takes as no lines.
    batch.WriteString(set.name, CommentCountKey, QByteArray::number(set.comments.size() - 1));
    batch.commit();
}

TMetaTagSet TMetaTagStore::ReadTagSet(const QByteArray &name) const
{
    TMetaTagSet set;
    set.name = name;
    const std::optional<QString> path = fileName(name);
    if (!path)
        return set;
    const IniDocument doc = TIniFile(*path).snapshot();
    for (int f = 0; f < MetaFieldCount; ++f)
        set.values[std::size_t(f)] = doc.value(name, metaKey(MetaField(f))).value_or(QByteArray());
    bool ok = false;
    const qint64 last = doc.value(name, CommentCountKey).value_or("0").trimmed().toLongLong(&ok);
    // In a section of 22 entries a count of 1000000 makes 23 lines, so a damaged file cannot
    // exhaust memory.
    if (ok && last >= 0) {
        // Lines that the file does not hold are empty; a count beyond them adds no more.
        const qint64 lines = std::min<qint64>(last, doc.entries(name).size()) + 1;
        for (qint64 line = 0; line < lines; ++line)
            set.comments << doc.value(name, commentKey(line)).value_or(QByteArray());
    }
    return set;
}
