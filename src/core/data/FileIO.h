#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

class QFile;

// Whole-file reads and writes. Files are read or written in one piece and closed
// within one call; writes go to a temporary file that replaces the target only when
// complete, so a crash or a full disk never leaves a half-written file behind.

// No file is read past this many bytes, whatever its size says: a device, or a file of
// /proc that calls itself empty, would otherwise be read until memory runs out.
inline constexpr qint64 MaxFileBytes = 256 * 1024 * 1024;

// The bytes of the file, or nothing when it does not exist, cannot be read or holds more
// than `maxBytes`.
std::optional<QByteArray> loadWholeFile(const QString &path, qint64 maxBytes = MaxFileBytes);

// The bytes of the file; throws UserError "Cannot open file <path>" when it cannot be
// read, and "<path> is larger than N MB" when it holds more than `maxBytes`.
QByteArray readWholeFile(const QString &path, qint64 maxBytes = MaxFileBytes);

// When a replaced file is sure to be on the disk: before the write returns, or only after
// the next syncFileSystem() of its folder, so that many files written in a row wait for
// the disk once. Either way the file is replaced whole or not at all.
enum class Durability {
    Synced,
    Deferred
};

// Replaces the file with the bytes; false when the file system refuses.
[[nodiscard]] bool saveWholeFile(const QString &path, QByteArrayView bytes, Durability durability = Durability::Synced);

// What tells one version of a file from another: a file replaced or written anew gets
// another stamp.
struct FileStamp
{
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileStamp &) const = default;
};
// The stamp of the file; nothing when it does not exist.
std::optional<FileStamp> fileStamp(const QString &path);

// Waits until everything written to the file system that holds `folder` is on its disk;
// false when that fails.
[[nodiscard]] bool syncFileSystem(const QString &folder);

// Replaces the file with the bytes; throws UserError "Cannot create file <path>" on failure.
void writeWholeFile(const QString &path, QByteArrayView bytes);

// Whether writing to `a` would write to the file `b` names, also where neither exists
// yet: one folder and name once a symbolic link is followed, or one file reached by two
// links.
bool namesSameFile(const QString &a, const QString &b);

// A new file in `folder` that has no name, open for reading and writing: it lives only as
// long as it is open, so nothing of it is left behind, however the program ends.
// Throws UserError "Cannot create file <shownPath>" when the folder refuses it.
std::unique_ptr<QFile> createNamelessFile(const QString &folder, const QString &shownPath);
