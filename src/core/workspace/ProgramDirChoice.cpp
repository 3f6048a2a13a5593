#include "ProgramDirChoice.h"

#include "core/data/DataPaths.h"
#include "core/data/UserError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

bool isProgramDir(const QString &folder)
{
    return QFileInfo(ProgramDir(folder).path(DataPaths::Settings)).isFile();
}

// Copies the template's files and folders; the copies are the user's, writable by them.
void copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        throw UserError(PlatformMessages::cannotCreateFile(to));
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(source);
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                throw UserError(PlatformMessages::cannotCreateFile(target));
        } else if (!QFile::copy(source, target)
                   || !QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner)) {
            throw UserError(PlatformMessages::cannotCreateFile(target));
        }
    }
}

} // namespace

QString installedTemplateOf(const QString &executableFolder)
{
    const QString folder = QDir::cleanPath(executableFolder + QStringLiteral("/../share/orvane"));
    return isProgramDir(folder) ? folder : QString();
}

ProgramDirChoice chooseProgramDir(const QString &currentFolder, const QString &installedTemplate,
                                  const QString &homeFolder, const QString &orvaneDir)
{
    if (installedTemplate.isEmpty() || isProgramDir(currentFolder))
        return {ProgramDir(currentFolder), false};
    const ProgramDir own(orvaneDir.isEmpty() ? homeFolder + QStringLiteral("/Orvane") : orvaneDir);
    if (isProgramDir(own.root()))
        return {own, false};
    if (QFileInfo::exists(own.root()) && !QDir(own.root()).isEmpty())
        throw UserError(QStringLiteral("%1 is not empty and holds no Orvane settings (%2): Orvane does not make its "
                                       "program directory over it. Move it away, or set ORVANE_DIR to another folder.")
                            .arg(own.root(), DataPaths::Settings.toString()));
    // Made aside, in a folder of its own beside the target, and moved in whole: a copy that
    // fails leaves nothing behind, and nothing but that folder is ever removed.
    QDir().mkpath(QFileInfo(own.root()).path());
    QTemporaryDir part(QFileInfo(own.root()).path() + QStringLiteral("/.orvane-XXXXXX"));
    if (!part.isValid())
        throw UserError(PlatformMessages::cannotCreateFile(own.root()));
    copyTree(installedTemplate, part.path());
    QDir().rmdir(own.root()); // an empty folder of that name gives way
    if (!QDir().rename(part.path(), own.root())) {
        // Another start of the program may have made it meanwhile.
        if (isProgramDir(own.root()))
            return {own, false};
        throw UserError(
            QStringLiteral("%1 cannot be made: a folder or file of that name stands in the way").arg(own.root()));
    }
    part.setAutoRemove(false);
    return {own, true};
}
