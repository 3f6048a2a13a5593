#include "Workspace.h"

#include "core/data/DataPaths.h"

Workspace::Workspace(const ProgramDir &programDir, Dialogs &dialogsToUse)
    : dir(programDir),
      dialogs(dialogsToUse),
      proxySetup(dir.path(DataPaths::Settings), dialogs),
      editor(engines, categories),
      batch(dir.path(DataPaths::BatchFile), engines),
      databaseChoice(dir, engines, editor, batch, dialogs),
      engineCommands(dir, engines, editor, batch, databaseChoice, dialogs),
      extractor(engines, editor, engineCommands, batch, dialogs),
      pageSource(dialogs),
      update(dir, databaseChoice, dialogs),
      sessions(dir),
      sessionEditor(sessions, SesList, SesList2, dialogs),
      spider(sessionEditor, SesList, dialogs),
      indexNowLedger(dir.path(IndexNowLedger::File)),
      walkSitemap(spider, indexNowLedger, dialogs),
      indexNow(dir.path(DataPaths::ReportsFolder), indexNowLedger),
      runSelection(SesList2, engines, dir.path(DataPaths::ExcludeFile), dialogs),
      reports(dir.path(DataPaths::ReportsFolder)),
      run(RunController::Parts{dir, engines, categories, sessions, runSelection, batch, reports, batchClient, dialogs}),
      crawlerDatabase(dir, engines, dialogs),
      customQueries(dialogs),
      crawler(crawlerDatabase, customQueries, dialogs),
      meta(dir, dialogs)
{
    QObject::connect(&customQueries, &CustomQueries::saved, &crawler, &Crawler::setProfileCounters);
    // The engine page follows the run: it selects and shows the engine being submitted.
    QObject::connect(&run, &RunController::engineStarted, &editor,
                     [this](qsizetype index, const QByteArray &) { editor.showEngine(int(index)); });
    // The report of a submission to IndexNow joins the reports as soon as it is written.
    QObject::connect(&indexNow, &IndexNowSubmission::finished, &reports, &TReportList::RefreshReportList);
}
