#pragma once

#include "UserError.h"

#include <QString>
#include <QList>
#include <QStringList>

#include <utility>

// What a file dialog is opened with.
struct FileDialogRequest
{
    QString filterName; // e.g. "Database files "
    QStringList patterns; // e.g. {"*.VRX", "*.CVK"}
    QString folder; // initial folder
    QString fileName; // proposed file name
    QString defaultSuffix; // added when the user types none (save only)
    // Further choices of the dialog's filter list, each a name with its patterns.
    QList<std::pair<QString, QStringList>> moreFilters;
};

// Every question and message a controller puts to the user goes through this interface:
// the program shows message boxes and file dialogs, the tests answer from a script, the
// command-line tool answers from its arguments.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // A refusal or warning with an OK button.
    virtual void warn(const QString &title, const QString &text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool question(const QString &title, const QString &text) = 0;
    virtual void information(const QString &title, const QString &text) = 0;
    // The application's standard error box, showing the text of a failure.
    virtual void error(const QString &text) = 0;
    // The chosen path, or empty when the user cancelled.
    virtual QString openFile(const FileDialogRequest &request) = 0;
    // The chosen path, or empty when the user cancelled; asks before overwriting.
    virtual QString saveFile(const FileDialogRequest &request) = 0;
};

// Runs one step of an operation the user started. A failure it reports is shown in the
// standard error box; false tells the caller that the step did not complete.
template<typename Step> bool showingErrors(Dialogs &dialogs, Step &&step)
{
    try {
        step();
        return true;
    } catch (const UserError &e) {
        dialogs.error(e.message());
        return false;
    }
}

// A list that was read only up to a NUL byte is about to be written over its file: the
// user decides whether the rest of the file may go. True for Yes.
inline bool confirmSaveOverPartlyRead(Dialogs &dialogs, const QString &path)
{
    return dialogs.question(QStringLiteral("File read in part"),
                            QStringLiteral("%1 could be read only up to a NUL byte in it. Saving replaces the whole "
                                           "file with what was read, and the rest of it is lost.\n"
                                           "Do you want to save anyway?")
                                .arg(path));
}
