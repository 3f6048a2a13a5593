#pragma once

#include "core/data/ProgramDir.h"

#include <QLockFile>
#include <QString>

#include <optional>

// One writer per program directory. Every program that writes below it (the window, and
// each verb of orvane-cli that saves sessions, databases, reports, profiles or keys)
// holds this lock while it runs: two writers would each keep their own copy of the
// session list and pick the same new names, and the last list written would hide the
// other's sessions. Programs that only read need no lock.
//
// The lock is a file in data/ that names the process holding it; one left by a process
// that has ended is taken over, and so is one that names no process of this computer
// while none holds it.
class WriterLock
{
public:
    explicit WriterLock(const ProgramDir &dir);

    // Takes the lock. Nothing when it is held now, or when the program directory cannot
    // hold a lock file at all (a folder the user may not write to, where nothing can be
    // saved either); otherwise the words that say who holds it:
    // "Another Orvane is working in this program directory (process N)".
    std::optional<QString> take();

    static constexpr QStringView FileName = u"data/orvane.lock";

private:
    // Who holds the lock, when the lock file names a process of this computer.
    std::optional<QString> heldHere() const;

    QString m_path;
    QLockFile m_lock;
};
