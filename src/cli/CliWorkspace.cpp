/*
 * Brings a workspace to the state a verb needs, by running the start-up steps without a window.
 * Failures surface either through the dialogs' flag or as a printed message with a false result,
 * and the verb is expected to stop then.
 */
#include "CliWorkspace.h"

#include "CliDialogs.h"
#include "CliOutput.h"
#include "core/data/DataPaths.h"
#include "core/workspace/Startup.h"
#include "core/workspace/Workspace.h"
#include "core/workspace/WriterLock.h"

#include <QFileInfo>

void loadSettings(Workspace &ws)
{
    NoStartupView noWindow;
    Startup(ws, noWindow).loadSettings();
}

void loadDatabase(Workspace &ws, CliDialogs &dialogs, const QString &file)
{
    NoStartupView noWindow;
    Startup startup(ws, noWindow);
    startup.loadSettings();
    // A named file replaces the start-up database, but the lists below are loaded either way.
    if (file.isEmpty())
        startup.loadStartupDatabase();
    startup.copyEngineList();
    startup.openCategoryFile();
    startup.refreshBatchList();
    startup.applyIgnoreList();
    if (file.isEmpty())
        return;
    const QString path = QFileInfo(file).absoluteFilePath();
    const auto sameFile = [&](QStringView installed) { return QFileInfo(path) == QFileInfo(ws.dir.path(installed)); };
    if (sameFile(DataPaths::SearchEngineDatabase)) {
        ws.databaseChoice.chooseSearchEngines();
    } else if (sameFile(DataPaths::ClassifiedsDatabase)) {
        ws.databaseChoice.chooseClassifieds();
    } else {
        // The answer must be in place before the custom choice, which has no other way to learn
        // the path.
        dialogs.setFileAnswer(path);
        ws.databaseChoice.chooseCustomDatabase();
    }
}

bool openProfiles(Workspace &ws, CliDialogs &dialogs)
{
    ws.customQueries.OpenStore(ws.dir.path(DataPaths::QueryProfiles));
    // The flag also keeps failures from before this call.
    return !dialogs.failed();
}

bool takeWriterLock(WriterLock &lock)
{
    if (const std::optional<QString> holder = lock.take()) {
        failure(*holder);
        return false;
    }
    return true;
}
