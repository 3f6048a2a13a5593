#include "FileIO.h"

#include "UserError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PlatformMessages {
QString cannotOpenFile(const QString &path)
{
    return QStringLiteral("Cannot open file %1").arg(path);
}
QString cannotCreateFile(const QString &path)
{
    return QStringLiteral("Cannot create file %1").arg(path);
}
QString unableToWriteTo(const QString &path)
{
    return QStringLiteral("Unable to write to %1").arg(path);
}
QString notAValidInteger(const QByteArray &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(text));
}
QString notATextDocument(const QString &path)
{
    return QStringLiteral("%1 is not a text document: it holds a NUL byte").arg(path);
}
QString fileTooLarge(const QString &path, qint64 maxBytes)
{
    return QStringLiteral("%1 is larger than %2 MB: it is not read").arg(path).arg(maxBytes / (1024 * 1024));
}
} // namespace PlatformMessages

namespace {

enum class Loaded {
    Whole,
    CannotOpen,
    TooLarge
};

Loaded load(const QString &path, qint64 maxBytes, QByteArray &bytes)
{
    // Plain system calls: a walk looks for thousands of session files that are not
    // there, and QFile builds a message for every file it cannot open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Loaded::CannotOpen;
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return Loaded::CannotOpen;
    }
    // The size a file states is only a hint: what counts is what is read.
    bytes.reserve(qsizetype(std::clamp<qint64>(info.st_size, 0, maxBytes)) + 1);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return Loaded::CannotOpen;
        }
        if (got == 0)
            break;
        if (got > maxBytes - bytes.size()) {
            ::close(fd);
            bytes.clear();
            return Loaded::TooLarge;
        }
        bytes.append(buffer, got);
    }
    ::close(fd);
    return Loaded::Whole;
}

} // namespace

std::optional<QByteArray> loadWholeFile(const QString &path, qint64 maxBytes)
{
    QByteArray bytes;
    if (load(path, maxBytes, bytes) != Loaded::Whole)
        return std::nullopt;
    return bytes;
}

QByteArray readWholeFile(const QString &path, qint64 maxBytes)
{
    QByteArray bytes;
    switch (load(path, maxBytes, bytes)) {
    case Loaded::Whole:
        break;
    case Loaded::CannotOpen:
        throw UserError(PlatformMessages::cannotOpenFile(path));
    case Loaded::TooLarge:
        throw UserError(PlatformMessages::fileTooLarge(path, maxBytes));
    }
    return bytes;
}

namespace {

bool writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

// A new file made whole before it gets its name: written without one, then linked to the
// target's name, which fails when the name was taken meanwhile. One change of the folder
// instead of the three of a named temporary file renamed over the target.
bool createWhole(const QByteArray &target, QByteArrayView bytes)
{
    // A system that cannot do it (a file system without unnamed files, no /proc) is not
    // asked again, so that no file is written twice.
    static std::atomic<bool> possible = true;
    if (!possible)
        return false;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.first(slash);
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            possible = false;
        return false;
    }
    const QByteArray unnamed = "/proc/self/fd/" + QByteArray::number(fd);
    bool made = writeAll(fd, bytes);
    if (made && ::linkat(AT_FDCWD, unnamed.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == ENOENT || errno == EPERM || errno == EOPNOTSUPP)
            possible = false;
        made = false;
    }
    ::close(fd);
    return made;
}

// A temporary file beside the target, renamed over it once complete, without waiting for
// the disk. A new file gets the mode a new file gets (0666 less the umask), a replaced one
// keeps its own.
bool replaceUnsynced(const QString &path, QByteArrayView bytes)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat existing;
    const bool exists = ::lstat(target.constData(), &existing) == 0;
    // A link is written through, as QSaveFile writes through it.
    if (exists && S_ISLNK(existing.st_mode))
        return saveWholeFile(path, bytes, Durability::Synced);
    if (!exists && createWhole(target, bytes))
        return true;
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, bytes) && (!exists || ::fchmod(fd, existing.st_mode & 07777) == 0);
    if (::close(fd) != 0 || !written || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

} // namespace

bool saveWholeFile(const QString &path, QByteArrayView bytes, Durability durability)
{
    if (durability == Durability::Deferred)
        return replaceUnsynced(path, bytes);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<FileStamp> fileStamp(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp{quint64(info.st_ino), qint64(info.st_size),
                     qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec)};
}

bool syncFileSystem(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

void writeWholeFile(const QString &path, QByteArrayView bytes)
{
    if (!saveWholeFile(path, bytes))
        throw UserError(PlatformMessages::cannotCreateFile(path));
}

namespace {

// The folder (with its links resolved) and the name a write to `path` reaches.
QString writtenPath(const QString &path)
{
    QFileInfo info(path);
    if (info.isSymLink())
        info = QFileInfo(info.symLinkTarget());
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

} // namespace

bool namesSameFile(const QString &a, const QString &b)
{
    if (writtenPath(a) == writtenPath(b))
        return true;
    struct stat first;
    struct stat second;
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
           && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

std::unique_ptr<QFile> createNamelessFile(const QString &folder, const QString &shownPath)
{
    const QByteArray folderName = QFile::encodeName(folder);
    int fd = ::open(folderName.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A file system without unnamed files: a named one, unlinked at once.
        QByteArray name = folderName + "/.orvane-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.constData());
    }
    auto file = std::make_unique<QFile>();
    if (fd < 0 || !file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        throw UserError(PlatformMessages::cannotCreateFile(shownPath));
    }
    return file;
}
