/*
 * Fixes the root as an absolute path, then joins relative paths to it.
 */
#include "ProgramDir.h"

#include <QDir>

ProgramDir::ProgramDir(const QString &root) : m_root(QDir::cleanPath(QDir(root).absolutePath()))
{
}

ProgramDir ProgramDir::current()
{
    return ProgramDir(QDir::currentPath());
}

QString ProgramDir::path(QStringView relative) const
{
    QString result = m_root;
    // After cleanPath only a root such as "/" still ends with a slash.
    if (!result.endsWith(u'/'))
        result += u'/';
    result += relative;
    return result;
}
