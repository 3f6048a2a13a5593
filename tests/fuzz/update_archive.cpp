// An update archive as the update server sends it, installed as the update installs it
// into a temporary program directory: tested, extracted into a staging folder of the data
// folder, its listed files scrambled, and all of it moved into the data folder or none.
// Nothing is written outside the data folder, no link is made, what is written keeps
// within the caps, and an archive the test refuses installs nothing.

#include "FuzzCheck.h"
#include "core/data/FileIO.h"
#include "core/data/UserError.h"
#include "core/engines/DatabaseUpdate.h"
#include "core/engines/UpdateArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr QByteArrayView Kept = "a file beside the data folder";

// Every entry below `root`, and the bytes of its files.
qint64 entriesBelow(const QString &root, QStringList &paths)
{
    qint64 bytes = 0;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        paths << it.filePath();
        FUZZ_CHECK(!it.fileInfo().isSymLink());
        if (it.fileInfo().isFile())
            bytes += it.fileInfo().size();
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QTemporaryDir programDir;
    const QString archive = programDir.path() + QStringLiteral("/update.rar");
    const QString beside = programDir.path() + QStringLiteral("/rkd.ini");
    const QString dataFolder = programDir.path() + QStringLiteral("/data");
    writeWholeFile(archive, fuzz::bytes(data, size));
    writeWholeFile(beside, Kept);
    QDir().mkpath(dataFolder + QStringLiteral("/session"));
    writeWholeFile(dataFolder + QStringLiteral("/engines.vrk"), "old=|");
    const QString staging = dataFolder + QStringLiteral("/update-1");
    const QString extracted = staging + QStringLiteral("/files");

    const int fd = ::open(QFile::encodeName(archive).constData(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    bool installed = false;
    {
        const UpdateArchive update(fd);
        const bool usable = update.test();
        try {
            installed = update.extract(extracted, [](qint64, qint64) {}) && DatabaseUpdate::scrambleListed(extracted)
                        && DatabaseUpdate::moveInto(extracted, dataFolder, staging + QStringLiteral("/replaced"));
        } catch (const UserError &) {
        }
        FUZZ_CHECK(!installed || usable);
    }
    ::close(fd);

    QStringList all;
    entriesBelow(programDir.path(), all);
    for (const QString &path : std::as_const(all))
        FUZZ_CHECK(path == archive || path == beside || path == dataFolder || path.startsWith(dataFolder + u'/'));
    FUZZ_CHECK(readWholeFile(beside) == Kept);
    QStringList unpacked;
    // The archive's files, moved or not, and the one file they may have replaced.
    FUZZ_CHECK(entriesBelow(dataFolder, unpacked) <= UpdateArchive::MaxTotalBytes + 5);
    return 0;
}
