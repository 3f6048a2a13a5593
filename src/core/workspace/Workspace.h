#pragma once

#include "core/crawler/Crawler.h"
#include "core/crawler/CrawlerDatabase.h"
#include "core/crawler/CustomQueries.h"
#include "core/data/CategoryFile.h"
#include "core/data/ProgramDir.h"
#include "core/data/SessionStore.h"
#include "core/data/TextListModel.h"
#include "core/engines/DatabaseChoice.h"
#include "core/engines/DatabaseUpdate.h"
#include "core/meta/MetaCreator.h"
#include "core/engines/EngineCommands.h"
#include "core/engines/EngineDatabase.h"
#include "core/engines/EngineEditor.h"
#include "core/engines/EngineExtractor.h"
#include "core/engines/PageSource.h"
#include "core/indexing/IndexNowLedger.h"
#include "core/indexing/IndexNowSubmission.h"
#include "core/indexing/WalkSitemap.h"
#include "core/sessions/RunSelection.h"
#include "core/sessions/SessionEditor.h"
#include "core/sessions/Spider.h"
#include "core/settings/ProxySetup.h"
#include "core/reports/ReportList.h"
#include "core/net/THttpCli.h"
#include "core/engines/BatchList.h"
#include "core/submit/RunController.h"

class Dialogs;

// Everything the program works on while it runs, without any widget: the main window
// shows it, the command-line tool drives it, the tests inspect it.
class Workspace
{
public:
    Workspace(const ProgramDir &dir, Dialogs &dialogs);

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
    // What the walks saw of each page and what each IndexNow endpoint accepted.
    IndexNowLedger indexNowLedger;
    // The sitemap of the last walk.
    WalkSitemap walkSitemap;
    // Addresses of the site posted to the IndexNow endpoints.
    IndexNowSubmission indexNow;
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
