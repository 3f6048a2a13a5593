#include "UpdateArchive.h"

#include "core/data/Crc32.h"
#include "core/data/UserError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FreeArchive
{
    void operator()(archive *a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<archive, FreeArchive>;

Archive openArchive(int fd)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return nullptr;
    Archive a(archive_read_new());
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    if (archive_read_open_fd(a.get(), fd, 64 * 1024) != ARCHIVE_OK)
        return nullptr;
    return a;
}

QString entryPath(archive_entry *entry)
{
    const char *name = archive_entry_pathname_utf8(entry);
    return name ? QString::fromUtf8(name) : QString();
}

std::uint32_t little16(const unsigned char *bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8;
}

std::uint32_t little32(const unsigned char *bytes)
{
    return little16(bytes) | little16(bytes + 2) << 16;
}

// The archive file mapped for reading, so that its headers are read without a system
// call for each.
class MappedFile
{
public:
    explicit MappedFile(int fd)
    {
        struct stat info;
        if (::fstat(fd, &info) != 0 || info.st_size <= 0)
            return;
        void *mapped = ::mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED)
            return;
        m_bytes = static_cast<const unsigned char *>(mapped);
        m_size = std::uint64_t(info.st_size);
    }
    ~MappedFile()
    {
        if (m_bytes)
            ::munmap(const_cast<unsigned char *>(m_bytes), std::size_t(m_size));
    }
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    const unsigned char *bytes() const { return m_bytes; }
    std::uint64_t size() const { return m_size; }

private:
    const unsigned char *m_bytes = nullptr;
    std::uint64_t m_size = 0;
};

// RAR 4 blocks: the header's CRC (2 bytes), type (1), flags (2) and size (2); a long
// block has the size of the data after it at byte 7, and a file header its CRC-32 at 16
// and, with large sizes, the high half of the data size at 32.
constexpr std::uint64_t BlockHead = 7;
constexpr std::uint32_t FirstBlockType = 0x72;
constexpr std::uint32_t FileBlock = 0x74;
constexpr std::uint32_t SubBlock = 0x7A;
constexpr std::uint32_t EndBlock = 0x7B;
constexpr std::uint32_t LongBlock = 0x8000;
constexpr std::uint32_t LargeSizes = 0x0100;
constexpr std::uint64_t FileHeadSize = 32;

} // namespace

std::optional<QList<std::uint32_t>> UpdateArchive::rar4Checksums(int fd)
{
    const MappedFile file(fd);
    const unsigned char *bytes = file.bytes();
    const std::uint64_t size = file.size();
    if (size < 7 || std::memcmp(bytes, "Rar!\x1A\x07\x00", 7) != 0)
        return std::nullopt;
    // The headers come from the network: every size is checked against what is left of
    // the file before it is used, and every step moves forward. A list cut short does not
    // match the entries, which refuses the archive.
    QList<std::uint32_t> checksums;
    for (std::uint64_t at = 7; size - at >= BlockHead;) {
        const unsigned char *head = bytes + at;
        const std::uint32_t type = head[2];
        const std::uint32_t flags = little16(head + 3);
        const std::uint64_t headSize = little16(head + 5);
        if (type == EndBlock || type < FirstBlockType || type > EndBlock || headSize < BlockHead
            || headSize > size - at)
            break;
        std::uint64_t dataSize = 0;
        const bool file = type == FileBlock || type == SubBlock;
        if (file || (flags & LongBlock)) {
            if (headSize < (file ? FileHeadSize : BlockHead + 4))
                break;
            dataSize = little32(head + 7);
            if (file && (flags & LargeSizes)) {
                if (headSize < FileHeadSize + 8)
                    break;
                dataSize |= std::uint64_t(little32(head + FileHeadSize)) << 32;
            }
            if (type == FileBlock)
                checksums.append(little32(head + 16));
        }
        if (dataSize > size - at - headSize)
            break;
        at += headSize + dataSize;
    }
    return checksums;
}

bool UpdateArchive::staysInside(const QString &path)
{
    if (path.isEmpty() || path.startsWith(u'/') || path.startsWith(u'\\') || path.contains(u':'))
        return false;
    const QStringList parts = QString(path).replace(u'\\', u'/').split(u'/');
    return !parts.contains(QStringLiteral(".."));
}

UpdateArchive::UpdateArchive(int fd) : m_fd(fd), m_rar4Checksums(rar4Checksums(fd))
{
}

bool UpdateArchive::test() const
{
    return read(QString(), {});
}

bool UpdateArchive::extract(const QString &folder, const Progress &progress) const
{
    return read(folder, progress);
}

bool UpdateArchive::read(const QString &folder, const Progress &progress) const
{
    const Archive a = openArchive(m_fd);
    if (!a)
        return false;
    archive_entry *entry = nullptr;
    char buffer[64 * 1024];
    qint64 declared = 0; // the sizes the headers give
    qint64 total = 0; // the bytes that came out
    qsizetype entries = 0;
    int rc;
    while ((rc = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        const qsizetype index = entries++;
        // A RAR 4 archive whose headers could not be listed cannot be checked.
        if (archive_format(a.get()) == ARCHIVE_FORMAT_RAR && !m_rar4Checksums)
            return false;
        const QString relative = entryPath(entry).replace(u'\\', u'/');
        const mode_t type = archive_entry_filetype(entry);
        if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry) || archive_entry_symlink(entry)
            || !staysInside(relative))
            return false;
        const QString target = folder + u'/' + relative;
        if (type == AE_IFDIR) {
            if (!folder.isEmpty())
                QDir().mkpath(target);
            continue;
        }
        const qint64 size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        if (size < 0 || size > MaxEntryBytes || size > MaxTotalBytes - declared)
            return false;
        declared += size;
        QFile file(target);
        if (!folder.isEmpty()) {
            QDir().mkpath(QFileInfo(target).path());
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw UserError(PlatformMessages::cannotCreateFile(target));
        }
        if (progress)
            progress(0, size);
        std::uint32_t crc = Crc32::Start;
        qint64 done = 0;
        la_ssize_t got;
        while ((got = archive_read_data(a.get(), buffer, sizeof buffer)) > 0) {
            // The sizes a header declares may lie: the bytes themselves are counted.
            done += got;
            total += got;
            if (done > MaxEntryBytes || total > MaxTotalBytes)
                return false;
            crc = Crc32::update(crc, QByteArrayView(buffer, got));
            if (file.isOpen() && file.write(buffer, got) != got)
                throw UserError(PlatformMessages::cannotCreateFile(target));
            if (progress)
                progress(done, size);
        }
        if (got < 0)
            return false;
        if (m_rar4Checksums && (index >= m_rar4Checksums->size() || Crc32::finish(crc) != m_rar4Checksums->at(index)))
            return false;
        // A full disk shows only when the last buffered bytes go out.
        if (file.isOpen() && !file.flush())
            throw UserError(PlatformMessages::cannotCreateFile(target));
    }
    if (m_rar4Checksums && entries != m_rar4Checksums->size())
        return false;
    return rc == ARCHIVE_EOF && entries > 0;
}
