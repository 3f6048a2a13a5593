#include "Startup.h"

#include "Workspace.h"
#include "core/data/DataPaths.h"
#include "core/data/Dialogs.h"
#include "core/data/UserError.h"
#include "core/net/TrustedCertificates.h"

#include <functional>
#include <memory>

void Startup::run()
{
    loadTrustedCertificates();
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
    m_ws.crawler.setSearchKind(CrawlerSettings::searchKind(settings));
    m_ws.update.setUpdateHost(DatabaseUpdate::hostOf(settings));
    m_ws.customQueries.setInitial(QueryProfile::initial(CrawlerSettings::ignoredHosts(settings)));
    loadNextUseSettings(m_ws);
}

void Startup::loadTrustedCertificates()
{
    // A file that cannot be used is a warning, not a failure: what needs no certificate of
    // it works, and a service that needs one fails its certificate check.
    try {
        TrustedCertificates::loadInForce(m_ws.dir);
    } catch (const UserError &e) {
        m_ws.dialogs.warn(QStringLiteral("Trusted certificates"), e.message());
    }
}

namespace {

// Runs `load` now when `idle`, else once when `source` says it has stopped.
template<typename Source, typename Signal>
void whenStopped(Source *source, bool idle, Signal stopped, std::function<void()> load)
{
    if (idle) {
        load();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(source, stopped, source, [connection, load](bool going) {
        if (going)
            return;
        QObject::disconnect(*connection);
        load();
    });
}

} // namespace

void Startup::loadNextUseSettings(Workspace &ws, const std::optional<QStringList> &names)
{
    const QString settings = ws.dir.path(DataPaths::Settings);
    const auto wanted = [&](const char *name) { return !names || names->contains(QLatin1String(name)); };
    if (wanted("Submit.LiveForms"))
        whenStopped(&ws.run, ws.run.isIdle(), &RunController::selectionLocked,
                    [&ws, settings] { ws.run.setLiveForms(RunController::liveFormsOf(settings)); });
    if (wanted("Spider.PagesInFlight") || wanted("Spider.MaxPages") || wanted("Spider.ObeyRobots"))
        whenStopped(&ws.spider, !ws.spider.isRunning(), &Spider::runningChanged, [&ws, settings] {
            ws.spider.setPagesInFlight(Spider::pagesInFlightOf(settings));
            ws.spider.setMaxPages(Spider::maxPagesOf(settings));
            ws.spider.setObeyRobots(Spider::obeyRobotsOf(settings));
        });
}

void Startup::loadHelpPage()
{
    showingErrors(m_ws.dialogs, [&] { m_view.loadHelpPage(m_ws.dir.path(DataPaths::HelpStartPage)); });
}

void Startup::loadStartupDatabase()
{
    // Only the load is wrapped, so the three calls below run even after it fails. The editor is
    // cleared before the first engine is shown in it.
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
    // SesList2 is the list the run selection is built on, so it must be filled from SesList after
    // loadSessionList.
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
    // Wrapped one by one, so a picture that fails to load does not keep the icon from loading.
    showingErrors(m_ws.dialogs, [&] { m_view.loadAboutPicture(m_ws.dir.path(DataPaths::AboutPicture)); });
    showingErrors(m_ws.dialogs, [&] { m_view.loadIcon(m_ws.dir.path(DataPaths::Icon)); });
}

void Startup::applyIgnoreList()
{
    showingErrors(m_ws.dialogs, [&] { m_ws.engines.ReadIgnoreList(m_ws.dir.path(DataPaths::ExcludeFile)); });
    // The engine selected and shown at start-up stays selected when it is not ignored.
    m_ws.engines.ApplyIgnoreList(EngineDatabase::Selection::Kept);
}
