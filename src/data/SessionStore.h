#pragma once

#include "IniFile.h"
#include "ProgramDir.h"
#include "SessionRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The stored sessions below "data/session/": the list file with the ordered session
// names, and one file "<name>.vrx" per session whose only section is the name.
// Writes throw UserError "Unable to write to <path>" and replace a file whole or not at
// all; reads never fail and give empty values for whatever is missing.
class TSessionStore
{
public:
    explicit TSessionStore(const ProgramDir &dir);

    // The session names in list order; any failure gives an empty list.
    QList<QByteArray> LoadList() const;
    // Rewrites section "List" with the names and "Count" with the last position. A list
    // without names erases "List" and leaves "Count" as it was.
    void SaveList(const QList<QByteArray> &list);
    // The first position below `count` whose stored entry equals the name exactly.
    std::optional<qsizetype> FindStored(const QByteArray &name, qsizetype count) const;

    void WriteSession(const TSessionRecord &record);
    TSessionRecord ReadSession(const QByteArray &name) const;
    // Removes the session file; nothing happens when it is missing or cannot go.
    void DeleteSessionFile(const QByteArray &name);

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
    enum class SaveOutcome { ReservedName, NoName, ForbiddenChar, Exists, Added };
    SaveOutcome checkSave(const QByteArray &name, qsizetype workingListLength) const;

    const QString &listFileName() const { return m_listFile.fileName(); }
    // The session file of a name; nothing for a name that could leave the session folder.
    std::optional<QString> sessionFileName(QByteArrayView name) const;

private:
    void makeFolder() const;

    QString m_folder;
    TIniFile m_listFile;
};
