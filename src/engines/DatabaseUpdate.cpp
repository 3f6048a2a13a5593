/*
 * Downloads a database archive, unpacks it and puts its files into the data folder.
 * UpdateButtonClick drives the run: it writes the received chunks to a download file, hands that
 * file to install and removes it at the end. install reads the whole archive once as a test,
 * unpacks it into a temporary folder, scrambles the files that the archive's own list names, and
 * then renames everything into place. The installed files stay untouched until the steps before
 * the renaming have succeeded.
 */
#include "DatabaseUpdate.h"

#include "data/AddressSplit.h"
#include "data/DataPaths.h"
#include "data/IniFile.h"
#include "data/Dialogs.h"
#include "data/RemoteText.h"
#include "data/ScrambledList.h"
#include "data/TextCodec.h"
#include "data/TextLines.h"
#include "data/UserError.h"
#include "engines/DatabaseChoice.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include <cstdio>

namespace {

constexpr QStringView DownloadFile = u"data/tamblin.vrk";
constexpr QStringView ListFile = u"un.pac";

// Ties the archive handle to its scope, so that the early returns of testArchive and extract free
// it too.
struct FreeArchive
{
    void operator()(archive *a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<archive, FreeArchive>;

// Just the two RAR formats are enabled, so a file of another kind is not read as an archive. Null
// means that the file could not be opened.
Archive openArchive(const QString &path)
{
    Archive a(archive_read_new());
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK)
        return nullptr;
    return a;
}

// A path inside the folder it is taken relative to: not absolute, no "..", no drive.
bool staysInside(const QString &path)
{
    if (path.isEmpty() || path.startsWith(u'/') || path.startsWith(u'\\') || path.contains(u':'))
        return false;
    // Whole path parts are compared, so "a/../b" is refused while a name such as "a..b" passes.
    const QStringList parts = QString(path).replace(u'\\', u'/').split(u'/');
    return !parts.contains(QStringLiteral(".."));
}

QString entryPath(archive_entry *entry)
{
    // A name that cannot be given as UTF-8 comes back as null; the empty path made of it is then
    // refused by staysInside.
    const char *name = archive_entry_pathname_utf8(entry);
    return name ? QString::fromUtf8(name) : QString();
}

} // namespace

QByteArray DatabaseUpdate::hostOf(const QString &settingsFile)
{
    const QByteArray host = baseAddress(TIniFile(settingsFile).ReadString(Section, HostKey).trimmed());
    return isHttpAddress(host) ? host : QByteArray(DefaultHost);
}

DatabaseUpdate::DatabaseUpdate(const ProgramDir &dir, DatabaseChoice &choice, Dialogs &dialogs, QObject *parent)
    : QObject(parent), m_dir(dir), m_choice(choice), m_dialogs(dialogs)
{
}

void DatabaseUpdate::setRunning(bool running)
{
    m_running = running;
    Q_EMIT runningChanged(running);
}

void DatabaseUpdate::setStatus(const QString &status)
{
    Q_EMIT statusChanged(status);
}

void DatabaseUpdate::UpdateAbortClick()
{
    if (m_running)
        m_client.Abort();
}

bool DatabaseUpdate::UpdateButtonClick(const QByteArray &address)
{
    // Checked before the download file is opened, since opening truncates the file that a running
    // download is writing.
    if (m_running)
        return false;
    const QString downloadPath = m_dir.path(DownloadFile);
    QFile download(downloadPath);
    if (!download.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_dialogs.error(PlatformMessages::cannotCreateFile(downloadPath));
        return false;
    }
    setRunning(true);
    setStatus(QStringLiteral("Status: Loading"));
    bool writeFailed = false;
    // The handler holds references to locals of this call while m_client lives on, so it is
    // disconnected as soon as Get returns.
    const QMetaObject::Connection data = connect(&m_client, &THttpCli::documentData, this, [&](const QByteArray &chunk) {
        // A short write aborts the transfer; the flag keeps chunks that still arrive from aborting
        // it again.
        if (download.write(chunk) != chunk.size() && !writeFailed) {
            writeFailed = true;
            m_client.Abort();
        }
        setStatus(QStringLiteral("Status: ") + QString::number(m_client.RcvdCount()));
    });
    m_client.setURL(address);
    const THttpCli::Failure failure = m_client.Get();
    disconnect(data);
    // Bytes still buffered can fail here even though each write succeeded. The file must be
    // flushed and closed before its size is read and the archive is opened.
    if (!download.flush())
        writeFailed = true;
    download.close();
    if (writeFailed)
        m_dialogs.error(PlatformMessages::cannotCreateFile(downloadPath));
    if (failure == THttpCli::Failure::None)
        setStatus(QStringLiteral("Status: Received %1 bytes").arg(QFileInfo(downloadPath).size()));
    else
        setStatus(QStringLiteral("Status: Failed : %1 %2")
                      .arg(m_client.StatusCode())
                      .arg(m_client.ReasonPhrase().isEmpty() ? m_client.errorText()
                                                             : shownText(RemoteText::shown(m_client.ReasonPhrase()))));
    // From here on UpdateAbortClick does nothing: it can stop the download, not the unpacking.
    setRunning(false);

    bool installed = false;
    // A transfer can complete and still bring an error page, so the status must be 200 as well
    // before the file is treated as an archive.
    if (failure == THttpCli::Failure::None && m_client.StatusCode() == 200 && !writeFailed) {
        setStatus(QStringLiteral("Status: Extracting"));
        Q_EMIT progressShown(true);
        installed = install(downloadPath);
        if (installed && m_dialogs.question(QStringLiteral("Update Complete"),
                                            QStringLiteral("Update Complete.\n Do you wish to Load the updated database  ?"))
            && m_choice.current() != DatabaseChoice::Choice::AllEngines)
            m_choice.chooseAllEngines(); // a choice that does not change loads nothing again
        Q_EMIT progressShown(false);
    } else if (!writeFailed) {
        m_dialogs.warn(QStringLiteral("No Update"), QStringLiteral("No Update Available at this time... Please try again later."));
    }
    QFile::remove(downloadPath);
    return installed;
}

// The order matters: the test comes before anything is unpacked, and scrambling before the move,
// so that listed files reach the data folder already scrambled.
bool DatabaseUpdate::install(const QString &archivePath)
{
    if (!testArchive(archivePath)) {
        m_dialogs.information(QStringLiteral("UpdateBox"), QStringLiteral("Archive is corrupted"));
        return false;
    }
    const QString dataFolder = m_dir.path(u"data");
    // The staging folder lies below the data folder because rename cannot cross file systems.
    // QTemporaryDir deletes it, with whatever is left in it, when this method returns.
    QTemporaryDir staging(dataFolder + QStringLiteral("/update-XXXXXX"));
    if (!staging.isValid()) {
        m_dialogs.error(PlatformMessages::cannotCreateFile(dataFolder + QStringLiteral("/update-XXXXXX")));
        return false;
    }
    // Kept apart from the result of showingErrors, so that a refused archive gets its own message.
    bool corrupted = false;
    const bool done = showingErrors(m_dialogs, [&] {
        if (!extract(archivePath, staging.path())) {
            corrupted = true;
            return;
        }
        scrambleListed(staging.path());
        corrupted = !moveInto(staging.path(), dataFolder);
    });
    if (corrupted)
        m_dialogs.information(QStringLiteral("UpdateBox"), QStringLiteral("Archive is corrupted"));
    return done && !corrupted;
}

void DatabaseUpdate::scrambleListed(const QString &staging)
{
    // Only files that came with the archive, each once: a line naming another file of the
    // data folder, or one that leaves it, is passed over.
    const QString list = staging + u'/' + ListFile.toString();
    // The list is optional; without it the files are installed as they came.
    if (!QFileInfo::exists(list))
        return;
    QSet<QString> done;
    for (const QByteArray &line : readTextLines(list)) {
        const QString name = QString::fromUtf8(line).trimmed().replace(u'\\', u'/');
        if (name.isEmpty() || !staysInside(name) || done.contains(name))
            continue;
        const QString file = staging + u'/' + name;
        const QFileInfo info(file);
        if (!info.isFile() || info.isSymLink())
            continue;
        // A name listed twice must not be scrambled twice, as the second pass would work on bytes
        // already scrambled.
        done.insert(name);
        // Source and target may be the same file, because ScrambleFile reads the source whole
        // before it writes.
        ScrambleFile(file, file);
    }
    // Removed so that moveInto does not carry the list into the data folder.
    QFile::remove(list);
}

bool DatabaseUpdate::moveInto(const QString &staging, const QString &dataFolder)
{
    // Every file must be able to take its place before any does: a file where the data
    // folder has a folder, or the other way round, refuses the whole archive.
    const QDir from(staging);
    // The names are collected first, since the renames below take files out of the folder being
    // walked.
    QStringList relatives;
    QDirIterator files(staging, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        relatives << from.relativeFilePath(files.next());
    for (const QString &relative : relatives) {
        QString path = dataFolder;
        const QStringList parts = relative.split(u'/');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            path += u'/' + parts[i];
            const QFileInfo target(path);
            const bool last = i == parts.size() - 1;
            // For "db/x.dat", "db" must be missing or a folder, and "db/x.dat" must be missing or
            // not a folder. A symbolic link at either level refuses the archive, as it could lead
            // the file elsewhere.
            if (target.isSymLink() || (target.exists() && (last ? target.isDir() : !target.isDir())))
                return false;
        }
    }
    // Each file replaces its namesake in one step.
    for (const QString &relative : relatives) {
        const QString target = dataFolder + u'/' + relative;
        QDir().mkpath(QFileInfo(target).path());
        // The system's rename replaces an existing target, which QFile::rename refuses to do.
        if (::rename(QFile::encodeName(staging + u'/' + relative).constData(), QFile::encodeName(target).constData()) != 0)
            throw UserError(PlatformMessages::cannotCreateFile(target));
    }
    return true;
}

// Walks the archive to its end without writing anything, so that damage in a late entry is found
// before the first file is unpacked.
bool DatabaseUpdate::testArchive(const QString &archivePath)
{
    const Archive a = openArchive(archivePath);
    if (!a)
        return false;
    archive_entry *entry = nullptr;
    int entries = 0;
    int rc;
    char buffer[64 * 1024];
    while ((rc = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        const mode_t type = archive_entry_filetype(entry);
        // Links are asked for separately from the type, since a hard link can be listed as a
        // regular file.
        if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry) || archive_entry_symlink(entry)
            || !staysInside(entryPath(entry)))
            return false;
        // Reading every byte checks it against the archive's checksum.
        la_ssize_t got;
        while ((got = archive_read_data(a.get(), buffer, sizeof buffer)) > 0) {
        }
        if (got < 0)
            return false;
        ++entries;
    }
    // The loop also ends on a read error, so just a proper end of the archive counts, and one
    // without entries fails.
    return rc == ARCHIVE_EOF && entries > 0;
}

bool DatabaseUpdate::extract(const QString &archivePath, const QString &folder)
{
    const Archive a = openArchive(archivePath);
    if (!a)
        return false;
    archive_entry *entry = nullptr;
    char buffer[64 * 1024];
    int rc;
    while ((rc = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        // Backslashes become "/" so that a path written with them makes real subfolders here.
        const QString relative = entryPath(entry).replace(u'\\', u'/');
        if (!staysInside(relative))
            return false;
        const QString target = folder + u'/' + relative;
        if (archive_entry_filetype(entry) == AE_IFDIR) {
            QDir().mkpath(target);
            continue;
        }
        if (archive_entry_filetype(entry) != AE_IFREG)
            return false;
        // An archive may list a file before its folder, or leave the folder out.
        QDir().mkpath(QFileInfo(target).path());
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw UserError(PlatformMessages::cannotCreateFile(target));
        const qint64 size = archive_entry_size(entry);
        // Progress starts again at 0 for each file and counts unpacked bytes.
        Q_EMIT progress(0, size);
        qint64 done = 0;
        la_ssize_t got;
        while ((got = archive_read_data(a.get(), buffer, sizeof buffer)) > 0) {
            if (file.write(buffer, got) != got)
                throw UserError(PlatformMessages::cannotCreateFile(target));
            done += got;
            Q_EMIT progress(done, size);
        }
        if (got < 0)
            return false;
        // A full disk shows only when the last buffered bytes go out.
        if (!file.flush())
            throw UserError(PlatformMessages::cannotCreateFile(target));
    }
    // Files unpacked before a false return or an exception need no clean-up here: they lie in the
    // staging folder, which install drops.
    return rc == ARCHIVE_EOF;
}
