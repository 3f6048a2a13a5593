#pragma once

#include <QString>
#include <QStringView>

// The program directory: the directory that was current when the program started.
// Every file the program keeps lives below it; paths are built from a relative path
// with "/" separators (see DataPaths.h for the fixed ones).
class ProgramDir
{
public:
    ProgramDir() = default;
    explicit ProgramDir(const QString &root);

    // The current directory, taken once at start-up.
    static ProgramDir current();

    const QString &root() const { return m_root; }

    // root + "/" + relative.
    QString path(QStringView relative) const;

private:
    QString m_root;
};
