#pragma once

#include "core/data/ProgramDir.h"
#include "core/net/RequestGuard.h"
#include "core/net/THttpCli.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class DatabaseChoice;
class QFile;
class Dialogs;

// "DB Update": downloads the packed update (a RAR archive), tests it, extracts it into
// the data folder, scrambles the files that its "un.pac" names, removes the temporary
// files and offers to load the updated databases.
//
// The archive comes from the network. The download goes into a file without a name in
// the data folder, so that nothing of it is left behind however the update ends; it is
// ended past UpdateArchive::MaxTotalBytes, after ReadLimits::NoDataSeconds ticks of the
// owner's clock without data, and when its answer has not begun after
// ReadLimits::MaxRequestSeconds ticks. An archive that UpdateArchive finds unusable fails the
// test, and nothing is extracted. The archive is extracted into a folder of its own
// inside "data" first; its files replace those of "data" all or none, once every one of
// them has come out, so a broken or cancelled update, or one whose files cannot all take
// their places, leaves the databases as they were.
class DatabaseUpdate : public QObject
{
    Q_OBJECT
public:
    DatabaseUpdate(const ProgramDir &dir, DatabaseChoice &choice, Dialogs &dialogs, QObject *parent = nullptr);

    // The settings' section and key of the update host (scheme, host and port).
    static constexpr const char *Section = "Update";
    static constexpr const char *HostKey = "Host";
    static constexpr const char *DefaultHost = "http://update.orvane.example";
    // The host of the settings file, when it is an http or https address; else the default.
    static QByteArray hostOf(const QString &settingsFile);

    // The update address: the update host of the settings and the fixed path.
    void setUpdateHost(const QByteArray &host) { m_host = host; }
    QByteArray updateAddress() const { return m_host + Path; }
    static constexpr const char *Path = "/orvane/en-tamblin.vrk";

    // Runs a whole update from `address`; returns when it has ended. True when the
    // update was installed.
    bool UpdateButtonClick(const QByteArray &address);
    // "Cancel": ends the download.
    void UpdateAbortClick();
    // One second of the owner's clock while an update runs.
    void tick();

    bool isRunning() const { return m_running; }
    THttpCli &client() { return m_client; }

    // The steps of an install after the archive is extracted into `staging`, each a function
    // of its folders alone. Scrambles the files "un.pac" names; false when the list itself
    // is damaged. Throws UserError "Cannot open file <path>" when the list or a listed file
    // cannot be read, "Cannot create file <path>" when a scrambled file cannot be written.
    static bool scrambleListed(const QString &staging);
    // Moves the extracted files into the data folder, all or none, keeping what they
    // replace in `kept` meanwhile; false when one cannot take its place beside what the
    // data folder holds. Throws UserError "Cannot create file <path>" when `kept` cannot be
    // made or a file cannot be put into place (as installAllOrNothing).
    static bool moveInto(const QString &staging, const QString &dataFolder, const QString &kept);

Q_SIGNALS:
    void runningChanged(bool running);
    void statusChanged(const QString &status);
    void progressShown(bool shown);
    void progress(qint64 position, qint64 maximum);

private:
    // Downloads into `download`; true when the whole archive arrived.
    bool download(const QByteArray &address, QFile &download);
    bool install(int archive);
    void setRunning(bool running);
    void setStatus(const QString &status);

    const ProgramDir m_dir;
    DatabaseChoice &m_choice;
    Dialogs &m_dialogs;
    THttpCli m_client;
    RequestGuard m_guard{m_client};
    QByteArray m_host;
    bool m_running = false;
    bool m_tooLarge = false; // the download was ended past the size an update may have
};
