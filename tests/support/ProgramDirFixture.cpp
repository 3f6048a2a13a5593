/*
 * Builds and inspects a program directory inside a temporary folder that is removed with the
 * fixture. Relative paths are resolved by path(), and both writers create missing parent folders
 * first. A test that wants the template copies it before writing its own files, since copying
 * overwrites files of the same name.
 */
#include "ProgramDirFixture.h"

#include "core/data/FileIO.h"
#include "core/data/ScrambledList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

ProgramDirFixture::ProgramDirFixture()
{
    EXPECT_TRUE(m_temp.isValid());
}

QString ProgramDirFixture::path(const QString &relative) const
{
    return m_temp.filePath(relative);
}

void ProgramDirFixture::write(const QString &relative, const QByteArray &bytes) const
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    // A failed ASSERT leaves this function only; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << full.toStdString();
    file.write(bytes);
}

void ProgramDirFixture::writeScrambled(const QString &relative, const QList<QByteArray> &lines) const
{
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    WriteScrambledList(lines, path(relative));
}

QByteArray ProgramDirFixture::read(const QString &relative) const
{
    // A file that cannot be read gives the same empty result as an empty one; exists() tells a
    // missing file apart.
    return loadWholeFile(path(relative)).value_or(QByteArray());
}

bool ProgramDirFixture::exists(const QString &relative) const
{
    return QFileInfo::exists(path(relative));
}

void ProgramDirFixture::copyTemplate() const
{
    const QString source = QStringLiteral(ORVANE_TEMPLATE_DIR);
    // Folders are listed along with files so that empty ones are created too.
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = QDir(source).relativeFilePath(from);
        if (it.fileInfo().isDir())
            QDir().mkpath(path(relative));
        else
            write(relative, loadWholeFile(from).value_or(QByteArray()));
    }
}

QByteArray engineLine(const QByteArray &name, const QList<QByteArray> &fields)
{
    TEngineRecord record;
    record.Site_Name = name;
    // Texts beyond EngineFieldCount are dropped, and fields without a text keep their default.
    for (qsizetype i = 0; i < fields.size() && i < EngineFieldCount; ++i)
        record.fields[std::size_t(i)] = fields[i];
    return BuildEngineRecordLine(record);
}
