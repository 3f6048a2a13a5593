#pragma once

#include "NamedFileStore.h"
#include "ProgramDir.h"
#include "SessionRecord.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The stored sessions below "data/session/": the list file with the ordered session
// names, and one file "<name>.vrx" per session whose only section is the name.
// Writes throw UserError "Unable to write to <path>" and replace a file whole or not at
// all; reads never fail and give empty values for whatever is missing.
class TSessionStore : public NamedFileStore
{
public:
    explicit TSessionStore(const ProgramDir &dir);

    // Throws UserError "Unable to write to <path>" when the session file cannot be
    // replaced, or when the name is one no file name can hold.
    void WriteSession(const TSessionRecord &record);
    TSessionRecord ReadSession(const QByteArray &name) const;
    // Removes the session file; nothing happens when it is missing or cannot go.
    void DeleteSessionFile(const QByteArray &name) { deleteFile(name); }

    // The session file of a name; nothing for a name that could leave the session folder.
    std::optional<QString> sessionFileName(QByteArrayView name) const { return fileName(name); }
};
