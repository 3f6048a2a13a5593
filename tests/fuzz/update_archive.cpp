// An update archive as the update server sends it: tested, then extracted into a folder of
// a temporary program directory. Nothing is written outside that folder, what is written
// keeps within the caps, and an archive the test refuses extracts nothing usable.

#include "FuzzCheck.h"
#include "core/data/FileIO.h"
#include "core/data/UserError.h"
#include "core/engines/UpdateArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Every file and folder below `root`, with the bytes of the files.
qint64 listed(const QString &root, QStringList &paths)
{
    qint64 bytes = 0;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        paths << it.filePath();
        if (it.fileInfo().isFile() && !it.fileInfo().isSymLink())
            bytes += it.fileInfo().size();
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QTemporaryDir programDir;
    const QString archive = programDir.path() + QStringLiteral("/update.rar");
    const QString folder = programDir.path() + QStringLiteral("/unpacked");
    writeWholeFile(archive, fuzz::bytes(data, size));
    QDir().mkpath(folder);
    const int fd = ::open(QFile::encodeName(archive).constData(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    {
        const UpdateArchive update(fd);
        const bool usable = update.test();
        bool extracted = false;
        try {
            extracted = update.extract(folder, [](qint64, qint64) {});
        } catch (const UserError &) {
        }
        FUZZ_CHECK(!extracted || usable);
        QStringList all;
        listed(programDir.path(), all);
        for (const QString &path : std::as_const(all)) {
            const QFileInfo info(path);
            FUZZ_CHECK(path == archive || path == folder || path.startsWith(folder + u'/'));
            FUZZ_CHECK(!info.isSymLink());
        }
        QStringList inside;
        FUZZ_CHECK(listed(folder, inside) <= UpdateArchive::MaxTotalBytes);
    }
    ::close(fd);
    return 0;
}
