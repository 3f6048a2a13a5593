#pragma once

#include "IniFile.h"

#include <QByteArray>
#include <QByteArrayView>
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

    // The names in list order; any failure gives an empty list.
    QList<QByteArray> LoadList() const;
    // Rewrites section "List" with the names and "Count" with the last position. A list
    // without names erases "List" and leaves "Count" as it was. Throws UserError "Unable
    // to write to <list file>" when the list file cannot be replaced.
    void SaveList(const QList<QByteArray> &list);
    // The first position below `count` whose stored entry equals the name exactly.
    std::optional<qsizetype> FindStored(const QByteArray &name, qsizetype count) const;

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
    void makeFolder() const;

private:
    QString m_folder;
    TIniFile m_listFile;
    QString m_extension;
};
