#pragma once

#include "crawler/Crawler.h"
#include "crawler/CrawlerDatabase.h"
#include "crawler/CustomQueries.h"
#include "data/CategoryFile.h"
#include "data/ProgramDir.h"
#include "data/SessionStore.h"
#include "data/TextListModel.h"
#include "engines/DatabaseChoice.h"
#include "engines/DatabaseUpdate.h"
#include "meta/MetaCreator.h"
#include "engines/EngineCommands.h"
#include "engines/EngineDatabase.h"
#include "engines/EngineEditor.h"
#include "engines/EngineExtractor.h"
#include "engines/PageSource.h"
#include "sessions/RunSelection.h"
#include "sessions/SessionEditor.h"
#include "sessions/Spider.h"
#include "settings/ProxySetup.h"
#include "reports/ReportList.h"
#include "net/THttpCli.h"
#include "submit/BatchList.h"
#include "submit/RunController.h"

class Dialogs;

// Everything the program works on while it runs, without any widget: the main window
// shows it, the command-line tool drives it, the tests inspect it.
class Workspace
{
public:
    Workspace(const ProgramDir &dir, Dialogs &dialogs);
    ~Workspace();

    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;

    const ProgramDir dir;
    Dialogs &dialogs;

    // The proxy values in force, which every client reads, and the proxy panel.
    const TProxySettings &proxy = ProxyInForce::values();
    ProxySetup proxySetup;
    EngineDatabase engines;
    CategoryFile categories;
    EngineEditor editor;
    BatchList batch;
    DatabaseChoice databaseChoice;
    EngineCommands engineCommands;
    EngineExtractor extractor;
    PageSource pageSource;
    DatabaseUpdate update;
    TSessionStore sessions;
    TextListModel SesList{TextListModel::Order::AsAdded};
    TextListModel SesList2{TextListModel::Order::AsAdded};
    SessionEditor sessionEditor;
    Spider spider;
    RunSelection runSelection;
    TReportList reports;
    // The client of the batch step.
    THttpCli batchClient;
    RunController run;
    // The FFA crawler: its database, the query profile in force and the crawl.
    CrawlerDatabase crawlerDatabase;
    CustomQueries customQueries;
    Crawler crawler;
    // The META tag creator.
    MetaCreator meta;
};
