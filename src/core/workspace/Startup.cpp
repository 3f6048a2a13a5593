#include "Startup.h"

#include "Workspace.h"
#include "core/data/DataPaths.h"
#include "core/data/Dialogs.h"

void Startup::run()
{
    loadSettings();
    loadHelpPage();
    loadStartupDatabase();
    loadSessionList();
    copyEngineList();
    refreshReportList();
    copySessionList();
    openCategoryFile();
    refreshBatchList();
    loadPictures();
    applyIgnoreList();
}

void Startup::loadSettings()
{
    const QString settings = m_ws.dir.path(DataPaths::Settings);
    m_ws.proxySetup.LoadProxySettings();
    const FormAnalyser::HostAliasTable aliases = FormAnalyser::LoadHostAliasTable(settings);
    m_ws.extractor.setHostAliases(aliases);
    m_ws.crawler.setHostAliases(aliases);
    m_ws.run.setHostAliases(aliases);
    m_ws.crawler.setSearchService(CrawlerSettings::searchService(settings));
    m_ws.update.setUpdateHost(DatabaseUpdate::hostOf(settings));
    m_ws.customQueries.setInitial(QueryProfile::initial(CrawlerSettings::ignoredHosts(settings)));
    loadNextUseSettings(m_ws);
}

void Startup::loadNextUseSettings(Workspace &ws)
{
    const QString settings = ws.dir.path(DataPaths::Settings);
    ws.run.setLiveForms(RunController::liveFormsOf(settings));
    ws.spider.setPagesInFlight(Spider::pagesInFlightOf(settings));
    ws.spider.setMaxPages(Spider::maxPagesOf(settings));
    ws.spider.setObeyRobots(Spider::obeyRobotsOf(settings));
}

void Startup::loadHelpPage()
{
    showingErrors(m_ws.dialogs, [&] { m_view.loadHelpPage(m_ws.dir.path(DataPaths::HelpStartPage)); });
}

void Startup::loadStartupDatabase()
{
    showingErrors(m_ws.dialogs, [&] { m_ws.engines.loadFile(m_ws.dir.path(DataPaths::ClassifiedsDatabase), true); });
    m_ws.engines.listNamesOf(m_ws.engines.EngineRecords().lines(), false);
    m_ws.editor.ClearEngineEditor();
    m_ws.editor.showFirstEngine();
}

void Startup::loadSessionList()
{
    m_ws.SesList.assign(m_ws.sessions.LoadList());
}

void Startup::copyEngineList()
{
    m_ws.engines.copyKeyListToEngineList();
}

void Startup::refreshReportList()
{
    m_ws.reports.RefreshReportList();
}

void Startup::copySessionList()
{
    m_ws.SesList2.assign(m_ws.SesList.entries());
}

void Startup::openCategoryFile()
{
    m_ws.categories.open(m_ws.dir.path(DataPaths::CategoryFile));
    m_ws.editor.refillCatList();
    m_ws.editor.refillCatTypes();
}

void Startup::refreshBatchList()
{
    m_ws.batch.recount(m_ws.dialogs);
}

void Startup::loadPictures()
{
    showingErrors(m_ws.dialogs, [&] { m_view.loadAboutPicture(m_ws.dir.path(DataPaths::AboutPicture)); });
    showingErrors(m_ws.dialogs, [&] { m_view.loadIcon(m_ws.dir.path(DataPaths::Icon)); });
}

void Startup::applyIgnoreList()
{
    showingErrors(m_ws.dialogs, [&] { m_ws.engines.ReadIgnoreList(m_ws.dir.path(DataPaths::ExcludeFile)); });
    // The engine selected and shown at start-up stays selected when it is not ignored.
    m_ws.engines.ApplyIgnoreList(EngineDatabase::Selection::Kept);
}
