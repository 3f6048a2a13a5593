#include "WriterLock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace {

// A lock file is written just after it is made: younger than this, an empty one may be a
// lock being taken.
constexpr qint64 SettledMs = 2000;

} // namespace

WriterLock::WriterLock(const ProgramDir &dir) : m_path(dir.path(FileName)), m_lock(m_path)
{
    // Held for as long as the program runs, however long that is: only a process that has
    // ended leaves a stale lock.
    m_lock.setStaleLockTime(0);
}

std::optional<QString> WriterLock::take()
{
    if (m_lock.isLocked())
        return std::nullopt;
    QDir().mkpath(QFileInfo(m_path).path());
    if (m_lock.tryLock(0) || m_lock.error() != QLockFile::LockFailedError)
        return std::nullopt;
    if (std::optional<QString> holder = heldHere())
        return holder;
    // A file that names no process, or one of another computer (a renamed machine, a disk
    // moved over): taken over when no process here holds it, which the system's own lock
    // on the file tells. One being written just now is waited for; two programs taking
    // one over take turns on the lock that the system's own takeover takes too.
    if (m_lock.tryLock(SettledMs))
        return std::nullopt;
    QLockFile takeover(m_path + QStringLiteral(".rmlock"));
    takeover.setStaleLockTime(0);
    if (!heldHere() && takeover.tryLock(0)) {
        const QDateTime written = QFileInfo(m_path).lastModified();
        const bool settled = written.isValid() && written.msecsTo(QDateTime::currentDateTime()) > SettledMs;
        if (settled && m_lock.removeStaleLockFile() && m_lock.tryLock(0))
            return std::nullopt;
    }
    if (std::optional<QString> holder = heldHere())
        return holder;
    return QStringLiteral("Another Orvane is working in this program directory, or was on another computer (%1): "
                          "if none is, delete that file")
        .arg(m_path);
}

std::optional<QString> WriterLock::heldHere() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock.getLockInfo(&pid, &host, &application) && pid > 0
        && (host.isEmpty() || host == QSysInfo::machineHostName()))
        return QStringLiteral("Another Orvane is working in this program directory (process %1)").arg(pid);
    return std::nullopt;
}
