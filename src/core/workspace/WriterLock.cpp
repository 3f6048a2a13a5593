#include "WriterLock.h"

#include <QDir>
#include <QFileInfo>

WriterLock::WriterLock(const ProgramDir &dir)
    : m_folder(QFileInfo(dir.path(FileName)).path()),
      m_lock(dir.path(FileName))
{
    // Held for as long as the program runs, however long that is: only a process that has
    // ended leaves a stale lock.
    m_lock.setStaleLockTime(0);
}

std::optional<QString> WriterLock::take()
{
    if (m_lock.isLocked())
        return std::nullopt;
    QDir().mkpath(m_folder);
    if (m_lock.tryLock(0) || m_lock.error() != QLockFile::LockFailedError)
        return std::nullopt;
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock.getLockInfo(&pid, &host, &application) && pid > 0)
        return QStringLiteral("Another Orvane is working in this program directory (process %1)").arg(pid);
    return QStringLiteral("Another Orvane is working in this program directory");
}
