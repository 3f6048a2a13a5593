#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The database update's archive (RAR 4 or RAR 5), read with libarchive from an open file.
//
// It comes from the network, so it is usable only when every entry is a file or folder
// that stays inside the folder it is extracted into (no absolute path, no "..", no drive,
// no link), no entry unpacks to more than MaxEntryBytes, all of them together to no more
// than MaxTotalBytes, and every file's bytes match the checksum its header declares.
// libarchive checks the checksums of RAR 5 entries and of packed RAR 4 entries, but not
// those of stored RAR 4 entries: every RAR 4 entry is checked here against the CRC-32 of
// its file header.
class UpdateArchive
{
public:
    // The largest sane engine database is a few megabytes (100,000 engines make about
    // 25 MB); an entry may be a few times that, the whole archive twice as much.
    static constexpr qint64 MaxEntryBytes = 32 * 1024 * 1024;
    static constexpr qint64 MaxTotalBytes = 64 * 1024 * 1024;

    // `fd`: the archive file, open for reading; it stays open and is read from its start
    // for every operation.
    explicit UpdateArchive(int fd);

    // Reads every entry to its end: true when the archive is usable and holds an entry.
    bool test() const;

    // Extracts every entry below `folder`, reporting each file's progress; false when the
    // archive turns out unusable. Throws UserError when a file cannot be written.
    using Progress = std::function<void(qint64 done, qint64 size)>;
    bool extract(const QString &folder, const Progress &progress) const;

    // Whether a path taken relative to a folder stays inside it: not absolute, no "..",
    // no drive.
    static bool staysInside(const QString &path);

    // The CRC-32 that each file header of a RAR 4 archive declares, in archive order;
    // nothing when the file does not start as a RAR 4 archive.
    static std::optional<QList<std::uint32_t>> rar4Checksums(int fd);

private:
    // Reads every entry; with a folder, extracts it there. Only then does it throw:
    // UserError "Cannot create file <path>" when an extracted file cannot be written.
    bool read(const QString &folder, const Progress &progress) const;

    int m_fd;
    std::optional<QList<std::uint32_t>> m_rar4Checksums;
};
