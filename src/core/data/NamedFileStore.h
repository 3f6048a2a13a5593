#pragma once

#include "IniFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// A folder of files, one per name ("<name><extension>"), and a list file that keeps the
// names in order: section "List" with the keys 0, 1, ... holding the names, and "Count"
// of section "Session" holding the last position written. Sessions and META tag sets are
// kept this way.
//
// Names become file names: a name that could leave the folder, or that no file name can
// hold, never becomes a path. Writes throw UserError "Unable to write to <path>"; reads
// never fail and give empty values for whatever is missing.
class NamedFileStore
{
public:
    NamedFileStore(QString folder, const QString &listFile, QString extension);
    // A group still open is committed; there is no one left to tell of a failure.
    ~NamedFileStore();
    NamedFileStore(const NamedFileStore &) = delete;
    NamedFileStore &operator=(const NamedFileStore &) = delete;

    // The names in list order; any failure gives an empty list.
    QList<QByteArray> LoadList() const;
    // How the list passed to SaveList differs from the one saved before.
    enum class ListChange {
        Any,
        AppendedOne, // one name was appended to the end
    };
    // Rewrites section "List" with the names and "Count" with the last position. A list
    // without names erases "List" and leaves "Count" as it was. Throws UserError "Unable
    // to write to <list file>" when the list file cannot be replaced.
    void SaveList(const QList<QByteArray> &list, ListChange change = ListChange::Any);
    // The first position below `count` whose stored entry equals the name exactly; in a
    // group, the list as it will be stored counts.
    std::optional<qsizetype> FindStored(const QByteArray &name, qsizetype count) const;

    // Saves grouped for durability, for a long series of saves such as the pages of a
    // walk. While a group is open, files are replaced whole as always but reach the disk
    // only when the group is committed, and the list file is rewritten only then, once: a
    // crash loses at most the saves of the group, never leaves a file half written, and
    // the list file names only sessions whose files are on the disk. A save in a group
    // costs the same however long the list is.
    void openGroup();
    bool isGroupOpen() const { return m_group.has_value(); }
    // Puts the group's files on the disk, then rewrites the list when it changed; the
    // group stays open. Throws UserError "Unable to write to <path>"; what was not
    // written is tried again with the next commit.
    void commitGroup();
    // Commits and ends the group. Throws UserError "Unable to write to <path>" when the
    // commit fails; the group then stays open with all it holds, for the next commit.
    void closeGroup();

    static bool IsReservedName(QByteArrayView name);
    // "/" and "\" are refused, and so is every control byte (a line break would not
    // survive the list file, a NUL no file name can hold) and a name that is not UTF-8,
    // since only UTF-8 names can become file names byte for byte.
    static bool HasForbiddenChar(QByteArrayView name);
    // The part of a file name that a name gives, byte for byte, so that two names that
    // differ in their bytes never share a file; nothing for a name with a forbidden char.
    static std::optional<QString> fileNamePart(QByteArrayView name);

    // What saving under a name would do, given the working list (the steps before
    // anything is written).
    enum class SaveOutcome {
        ReservedName,
        NoName,
        ForbiddenChar,
        Exists,
        Added
    };
    SaveOutcome checkSave(const QByteArray &name, qsizetype workingListLength) const;

    const QString &folder() const { return m_folder; }
    const QString &listFileName() const { return m_listFile.fileName(); }
    // The file of a name; nothing for a name that could leave the folder.
    std::optional<QString> fileName(QByteArrayView name) const;
    // Removes the file of a name; nothing happens when it is missing or cannot go.
    void deleteFile(QByteArrayView name);
    // The path a refused name is reported with.
    QString shownFileName(QByteArrayView name) const;

protected:
    // Makes the folder when it is missing (once in a group).
    void makeFolder();
    // How a file of a name is written now: synced at once, or with the group.
    Durability writeDurability();

private:
    void writeList(const QList<QByteArray> &list);

    QString m_folder;
    TIniFile m_listFile;
    QString m_extension;

    struct Group
    {
        bool unsynced = false; // files were written since the last commit
        bool folderMade = false;
        std::optional<QList<QByteArray>> list; // the list as the group saved it last
        QHash<QByteArray, qsizetype> firstPosition; // of every name in `list`
        bool listChanged = false; // since the last commit
    };
    std::optional<Group> m_group;

    // The list file as this store wrote it last: while the file is still that one, a list
    // that only adds names to it is written from it, without reading and parsing the
    // whole list again.
    struct WrittenList
    {
        IniDocument document;
        QList<QByteArray> names;
        std::optional<FileStamp> stamp;
    };
    std::optional<WrittenList> m_written;
};
