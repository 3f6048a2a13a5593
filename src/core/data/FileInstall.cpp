/*
 * Renames a list of files into place and, at the first failure, walks a journal of finished steps
 * backwards before throwing. For each move, missing parent folders are made, then an existing
 * target is set aside, then the source takes its name. Each step is journaled only once it has
 * succeeded, so undoing never touches what was not done.
 */
#include "FileInstall.h"

#include "UserError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

bool renamed(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The steps taken so far, to be undone in reverse order.
class Journal
{
public:
    void madeFolder(const QString &folder) { m_steps.append({Step::Folder, folder, {}}); }
    void moved(const QString &from, const QString &to) { m_steps.append({Step::Move, from, to}); }

    // False when a file could not be moved back.
    bool undo()
    {
        bool undone = true;
        for (auto it = m_steps.crbegin(); it != m_steps.crend(); ++it) {
            // The rename comes before "&& undone", so one failed step back does not stop the
            // remaining ones.
            if (it->kind == Step::Move)
                undone = renamed(it->to, it->from) && undone;
            else
                QDir().rmdir(it->from);
        }
        m_steps.clear();
        return undone;
    }

private:
    struct Step
    {
        enum Kind {
            Folder,
            Move
        } kind;
        QString from;
        QString to;
    };
    QList<Step> m_steps;
};

// Makes the folders of `path` that are missing, each noted in the journal.
bool makeFoldersOf(const QString &path, Journal &journal)
{
    // Prepending puts parents first: for /a/b/c/f with only /a present, the list is /a/b, /a/b/c.
    QStringList missing;
    for (QString folder = QFileInfo(path).path(); !QFileInfo::exists(folder); folder = QFileInfo(folder).path())
        missing.prepend(folder);
    for (const QString &folder : missing) {
        if (!QDir().mkdir(folder))
            return false;
        journal.madeFolder(folder);
    }
    // The walk stops at anything that exists, which may be a plain file.
    return QFileInfo(QFileInfo(path).path()).isDir();
}

} // namespace

void installAllOrNothing(const QList<FileMove> &moves, const QString &keepFolder)
{
    Journal journal;
    for (qsizetype i = 0; i < moves.size(); ++i) {
        const FileMove &move = moves[i];
        const QFileInfo target(move.target);
        bool placed = !target.isDir() && makeFoldersOf(move.target, journal);
        // exists() follows links, so a dangling link needs isSymLink() to be set aside too.
        if (placed && (target.exists() || target.isSymLink())) {
            // Numbering by position keeps targets of equal file name in different folders apart.
            const QString kept = keepFolder + QStringLiteral("/%1").arg(i);
            placed = renamed(move.target, kept);
            if (placed)
                journal.moved(move.target, kept);
        }
        if (placed) {
            placed = renamed(move.source, move.target);
            if (placed)
                journal.moved(move.source, move.target);
        }
        if (!placed) {
            QString message = PlatformMessages::cannotCreateFile(move.target);
            if (!journal.undo())
                message += QStringLiteral("; not every file could be put back, and the files replaced are kept in %1")
                               .arg(keepFolder);
            throw UserError(message);
        }
    }
}
