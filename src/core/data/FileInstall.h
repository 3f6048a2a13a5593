#pragma once

#include <QList>
#include <QString>

// One file to put into place: `source` is renamed to `target`.
struct FileMove
{
    QString source;
    QString target;
};

// Puts a set of files into place all or none. Each file that a new one replaces is first
// moved into `keepFolder`; if any new file cannot take its place, the new files already
// moved go back where they came from and every replaced file is put back, so the targets
// are as they were. Sources, targets and `keepFolder` lie on one file system, so that
// every step is one rename. A target that is a folder is not replaced.
//
// Throws UserError "Cannot create file <target>" for the first target that failed, after
// everything has been put back; should a step back fail too, the message says so, and
// what was replaced stays in `keepFolder` for the caller to keep.
void installAllOrNothing(const QList<FileMove> &moves, const QString &keepFolder);
