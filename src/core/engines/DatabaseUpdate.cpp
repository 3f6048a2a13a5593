#include "DatabaseUpdate.h"

#include "core/data/AddressSplit.h"
#include "core/net/WebAddress.h"
#include "core/data/DataPaths.h"
#include "core/data/FileIO.h"
#include "core/data/FileInstall.h"
#include "core/data/IniFile.h"
#include "core/data/Dialogs.h"
#include "core/data/RemoteText.h"
#include "core/data/ScrambledList.h"
#include "core/data/TextCodec.h"
#include "core/data/TextLines.h"
#include "core/data/UserError.h"
#include "core/engines/DatabaseChoice.h"
#include "core/engines/UpdateArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr QStringView DownloadFile = u"data/tamblin.vrk";
constexpr QStringView ListFile = u"un.pac";

} // namespace

QByteArray DatabaseUpdate::hostOf(const QString &settingsFile)
{
    const QByteArray host = baseAddress(TIniFile(settingsFile).ReadString(Section, HostKey).trimmed());
    return isWebAddress(host) ? host : QByteArray(DefaultHost);
}

DatabaseUpdate::DatabaseUpdate(const ProgramDir &dir, DatabaseChoice &choice, Dialogs &dialogs, QObject *parent)
    : QObject(parent),
      m_dir(dir),
      m_choice(choice),
      m_dialogs(dialogs)
{
}

void DatabaseUpdate::setRunning(bool running)
{
    // The flag is stored before the signal goes out, so a slot that asks isRunning() gets the new
    // state.
    m_running = running;
    Q_EMIT runningChanged(running);
}

void DatabaseUpdate::setStatus(const QString &status)
{
    Q_EMIT statusChanged(status);
}

void DatabaseUpdate::UpdateAbortClick()
{
    // The flag is down again once the transfer ends, so extraction and installation cannot be
    // cancelled from here.
    if (m_running)
        m_client.Abort();
}

void DatabaseUpdate::tick()
{
    if (m_running)
        m_guard.tick();
}

bool DatabaseUpdate::UpdateButtonClick(const QByteArray &address)
{
    // One client, one guard and one size flag serve the transfer, so a call that arrives during a
    // download is refused.
    if (m_running)
        return false;
    // The file is made before the request, so a data folder that cannot be written to ends the
    // update without a download. Having no name, it can be read again only through its open
    // handle, so it has to outlive install().
    std::unique_ptr<QFile> file;
    if (!showingErrors(m_dialogs, [&] { file = createNamelessFile(m_dir.path(u"data"), m_dir.path(DownloadFile)); }))
        return false;
    bool installed = false;
    if (download(address, *file)) {
        setStatus(QStringLiteral("Status: Extracting"));
        Q_EMIT progressShown(true);
        installed = install(file->handle());
        if (installed
            && m_dialogs.question(QStringLiteral("Update Complete"),
                                  QStringLiteral("Update Complete.\n Do you wish to Load the updated database  ?"))
            && m_choice.current() != DatabaseChoice::Choice::AllEngines)
            m_choice.chooseAllEngines(); // a choice that does not change loads nothing again
        Q_EMIT progressShown(false);
    }
    return installed;
}

bool DatabaseUpdate::download(const QByteArray &address, QFile &file)
{
    setRunning(true);
    setStatus(QStringLiteral("Status: Loading"));
    m_guard.reset();
    m_tooLarge = false;
    bool writeFailed = false;
    const QMetaObject::Connection data =
        connect(&m_client, &THttpCli::documentData, this, [&](const QByteArray &chunk) {
            if (m_client.RcvdCount() > UpdateArchive::MaxTotalBytes) {
                m_tooLarge = true;
                m_client.Abort();
            } else if (file.write(chunk) != chunk.size() && !writeFailed) {
                writeFailed = true;
                m_client.Abort();
            }
            setStatus(QStringLiteral("Status: ") + QString::number(m_client.RcvdCount()));
        });
    m_client.setURL(address);
    const THttpCli::Failure failure = m_client.Get();
    disconnect(data);
    if (!file.flush())
        writeFailed = true;
    if (writeFailed)
        m_dialogs.error(PlatformMessages::cannotCreateFile(m_dir.path(DownloadFile)));
    if (failure == THttpCli::Failure::None) {
        setStatus(QStringLiteral("Status: Received %1 bytes").arg(file.size()));
    } else {
        const QString reason =
            !m_guard.endedText().isEmpty() ? QStringLiteral("Request_Timeout")
            : m_tooLarge
                ? QStringLiteral("The update is larger than %1 MB").arg(UpdateArchive::MaxTotalBytes / (1024 * 1024))
            : m_client.ReasonPhrase().isEmpty()
                ? m_client.errorText()
                : RemoteText::shownLine(m_client.ReasonPhrase(), RemoteText::MaxReasonPhrase);
        setStatus(QStringLiteral("Status: Failed : %1 %2").arg(m_client.StatusCode()).arg(reason));
    }
    setRunning(false);
    const bool whole = failure == THttpCli::Failure::None && m_client.StatusCode() == 200 && !writeFailed;
    if (!whole && !writeFailed)
        m_dialogs.warn(QStringLiteral("No Update"),
                       QStringLiteral("No Update Available at this time... Please try again later."));
    return whole;
}

bool DatabaseUpdate::install(int archiveFile)
{
    const UpdateArchive archive(archiveFile);
    if (!archive.test()) {
        m_dialogs.information(QStringLiteral("UpdateBox"), QStringLiteral("Archive is corrupted"));
        return false;
    }
    const QString dataFolder = m_dir.path(u"data");
    // The folder gets a unique name and is deleted with its contents when this object goes, which
    // cleans up after every return below unless automatic removal is switched off.
    QTemporaryDir staging(dataFolder + QStringLiteral("/update-XXXXXX"));
    if (!staging.isValid()) {
        m_dialogs.error(PlatformMessages::cannotCreateFile(dataFolder + QStringLiteral("/update-XXXXXX")));
        return false;
    }
    // Two outcomes are kept apart: a thrown UserError makes showingErrors return false, while an
    // unusable archive sets this flag and gets its own message.
    bool corrupted = false;
    // The replaced files lie beside "files", not in it, so moveInto does not list them among the
    // files to install.
    const QString kept = staging.filePath(QStringLiteral("replaced"));
    const bool done = showingErrors(m_dialogs, [&] {
        const QString extracted = staging.filePath(QStringLiteral("files"));
        const auto progress = [this](qint64 done, qint64 size) { Q_EMIT this->progress(done, size); };
        if (!archive.extract(extracted, progress)) {
            corrupted = true;
            return;
        }
        // Scrambling comes first because the files must be in their final form when they are
        // moved. If it fails, moveInto is not called.
        corrupted = !scrambleListed(extracted) || !moveInto(extracted, dataFolder, kept);
    });
    // Databases that a failed install could not put back must not go with the staging folder.
    if (!done && !QDir(kept).isEmpty())
        staging.setAutoRemove(false);
    if (corrupted)
        m_dialogs.information(QStringLiteral("UpdateBox"), QStringLiteral("Archive is corrupted"));
    return done && !corrupted;
}

bool DatabaseUpdate::scrambleListed(const QString &staging)
{
    // Only files that came with the archive, each once: a line naming another file of the
    // data folder, or one that leaves it, is passed over.
    const QString list = staging + u'/' + ListFile.toString();
    // An archive without the list is accepted; its files are installed as they came.
    if (!QFileInfo::exists(list))
        return true;
    // A list cut at a NUL would leave the files after it unscrambled, unreadable as databases.
    bool whole = true;
    const QList<QByteArray> lines = readTextLines(list, {}, &whole);
    if (!whole)
        return false;
    QSet<QString> done;
    for (const QByteArray &line : lines) {
        // Separators are made uniform before the checks, so "en\a.vrk" and "en/a.vrk" count as the
        // same name.
        const QString name = QString::fromUtf8(line).trimmed().replace(u'\\', u'/');
        if (name.isEmpty() || !UpdateArchive::staysInside(name) || done.contains(name))
            continue;
        const QString file = staging + u'/' + name;
        const QFileInfo info(file);
        // isFile() follows links, so a link to a file has to be ruled out separately; otherwise a
        // file outside the staging folder could be rewritten.
        if (!info.isFile() || info.isSymLink())
            continue;
        // Files are scrambled in place, so a second pass for a repeated name would scramble the
        // scrambled text.
        done.insert(name);
        ScrambleFile(file, file);
    }
    // The list has done its work; left here, it would be moved into the data folder with the rest.
    QFile::remove(list);
    return true;
}

bool DatabaseUpdate::moveInto(const QString &staging, const QString &dataFolder, const QString &kept)
{
    // Every file must be able to take its place before any does: a file where the data
    // folder has a folder, or the other way round, refuses the whole archive.
    const QDir from(staging);
    QStringList relatives;
    // Hidden files are included, or they would be dropped without notice. Folders count only
    // through the files in them, so an empty one is not carried over.
    QDirIterator files(staging, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        relatives << from.relativeFilePath(files.next());
    QList<FileMove> moves;
    for (const QString &relative : relatives) {
        QString path = dataFolder;
        const QStringList parts = relative.split(u'/');
        // Each level of the path is checked from the top. For "en/a.vrk", "en" must be a folder or
        // not exist, and "en/a.vrk" must not be a folder.
        for (qsizetype i = 0; i < parts.size(); ++i) {
            path += u'/' + parts[i];
            const QFileInfo target(path);
            const bool last = i == parts.size() - 1;
            // The link test stands on its own because exists() is false for a link whose target is
            // gone.
            if (target.isSymLink() || (target.exists() && (last ? target.isDir() : !target.isDir())))
                return false;
        }
        moves.append({staging + u'/' + relative, path});
    }
    // What the files replace is kept beside them until all are in place.
    if (!QDir().mkpath(kept))
        throw UserError(PlatformMessages::cannotCreateFile(kept));
    installAllOrNothing(moves, kept);
    return true;
}
