#include "SessionStore.h"

#include "DataPaths.h"

TSessionStore::TSessionStore(const ProgramDir &dir)
    : m_listFile(dir.path(DataPaths::SessionList))
{
}

QList<QByteArray> TSessionStore::LoadList() const
{
    // The number of lines fixes the length; entry i is the value of key "i". A gap in the
    // keys (a file edited by hand) therefore gives an empty name and hides the highest key.
    const IniDocument doc = m_listFile.snapshot();
    const qsizetype n = doc.entries("List").size();
    QList<QByteArray> names;
    names.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        names.append(doc.value("List", QByteArray::number(i)).value_or(QByteArray()));
    return names;
}
