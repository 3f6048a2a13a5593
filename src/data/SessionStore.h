#pragma once

#include "IniFile.h"
#include "ProgramDir.h"

#include <QByteArray>
#include <QList>

// The stored sessions below "data/session/": the list file with the ordered session
// names, and one file per session.
class TSessionStore
{
public:
    explicit TSessionStore(const ProgramDir &dir);

    // The session names in list order; any failure gives an empty list.
    QList<QByteArray> LoadList() const;

private:
    TIniFile m_listFile;
};
