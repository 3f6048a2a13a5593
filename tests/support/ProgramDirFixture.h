#pragma once

#include "core/data/EngineRecord.h"
#include "core/data/ProgramDir.h"

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

// A program directory in a temporary folder, filled with just the files a test needs.
class ProgramDirFixture
{
public:
    ProgramDirFixture();

    ProgramDir dir() const { return ProgramDir(m_temp.path()); }
    QString path(const QString &relative) const;

    // Writes a file below the program directory, creating its folders.
    void write(const QString &relative, const QByteArray &bytes) const;
    void writeScrambled(const QString &relative, const QList<QByteArray> &lines) const;
    QByteArray read(const QString &relative) const;
    bool exists(const QString &relative) const;

    // The installed template: both databases, category file, batch file, empty ignore
    // list, help page, pictures, reports folder.
    void copyTemplate() const;

private:
    QTemporaryDir m_temp;
};

// A record line with the given name and, for the first fields, the given texts.
QByteArray engineLine(const QByteArray &name, const QList<QByteArray> &fields = {});
