#include "CliWorkspace.h"

#include "CliDialogs.h"
#include "CliOutput.h"
#include "core/data/DataPaths.h"
#include "core/data/RemoteText.h"
#include "core/data/UserError.h"
#include "core/net/TrustedCertificates.h"
#include "core/workspace/Startup.h"
#include "core/workspace/Workspace.h"
#include "core/workspace/WriterLock.h"

#include <QFileInfo>

#include <cstdio>

void loadTrustedCertificates(const ProgramDir &dir)
{
    try {
        TrustedCertificates::loadInForce(dir);
    } catch (const UserError &e) {
        std::fprintf(stderr, "orvane-cli: warning: %s\n", RemoteText::blanked(e.message().toLocal8Bit()).constData());
    }
}

void loadSettings(Workspace &ws)
{
    loadTrustedCertificates(ws.dir);
    NoStartupView noWindow;
    Startup(ws, noWindow).loadSettings();
}

void loadDatabase(Workspace &ws, CliDialogs &dialogs, const QString &file)
{
    NoStartupView noWindow;
    Startup startup(ws, noWindow);
    loadTrustedCertificates(ws.dir);
    startup.loadSettings();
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
