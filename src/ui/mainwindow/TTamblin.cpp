#include "TTamblin.h"

#include "AboutPage.h"
#include "core/workspace/Workspace.h"
#include "core/data/DataPaths.h"
#include "core/data/Dialogs.h"
#include "core/data/RemoteText.h"
#include "core/data/TextCodec.h"
#include "core/data/UserError.h"
#include "ui/engines/EngineDatabasePage.h"
#include "ui/crawler/TCustomQ.h"
#include "ui/crawler/TFFA_Crawler.h"
#include "ui/engines/TSource.h"
#include "ui/engines/TUpdateBox.h"
#include "ui/indexing/IndexNowWindow.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/meta/TMeta_Creator.h"
#include "ui/sessions/RunSelectionPage.h"
#include "ui/sessions/SiteInfoPage.h"
#include "ui/help/HelpPage.h"
#include "ui/reports/ResultsPage.h"
#include "ui/submit/SubmitPage.h"
#include "ui/widgets/WindowPlacement.h"

#include <QApplication>
#include <QMouseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Most edit boxes and lists of the window are black with green text.
const char *const StyleSheet = R"(
QLineEdit, QListView, QListWidget, QPlainTextEdit, QComboBox, QTreeWidget {
    background-color: black; color: #00ff00;
}
QLabel#Website, QLabel#Clock {
    background-color: black; color: #00ff00; padding: 2px 6px;
}
)";

} // namespace

TTamblin::TTamblin(const ProgramDir &dir, Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent),
      m_workspace(std::make_unique<Workspace>(dir, dialogs))
{
    setObjectName(QStringLiteral("TTamblin"));
    setWindowTitle(QStringLiteral("Tamblin English"));
    setStyleSheet(QString::fromLatin1(StyleSheet));
    resize(1000, 680);

    Workspace &ws = *m_workspace;
    m_notebook = new QTabWidget(this);
    m_notebook->setObjectName(QStringLiteral("TabbedNotebook1"));
    m_about = new AboutPage;
    m_help = new HelpPage(dir.root(), dialogs);
    m_notebook->addTab(m_about, QStringLiteral("About"));
    auto *siteInfo = new SiteInfoPage(ws.sessionEditor, ws.SesList, ws.spider, ws.walkSitemap, ws.proxySetup);
    auto *runSelection = new RunSelectionPage(ws.databaseChoice, ws.runSelection, ws.SesList2, ws.engines, ws.batch);
    connect(siteInfo, &SiteInfoPage::helpRequested, this, &TTamblin::ShowHelpPage);
    connect(runSelection, &RunSelectionPage::helpRequested, this, &TTamblin::ShowHelpPage);
    m_notebook->addTab(siteInfo, QStringLiteral("Step1 Site Info"));
    m_notebook->addTab(runSelection, QStringLiteral("Step2 Session"));
    auto *submit = new SubmitPage(ws.run);
    m_results = new ResultsPage(ws.reports, dialogs);
    connect(submit, &SubmitPage::helpRequested, this, &TTamblin::ShowHelpPage);
    connect(m_results, &ResultsPage::helpRequested, this, &TTamblin::ShowHelpPage);
    connect(&ws.run, &RunController::selectionLocked, runSelection, &RunSelectionPage::setRunLocked);
    connect(&ws.run, &RunController::runFinished, m_results, [this](const QString &report) {
        if (!report.isEmpty())
            m_results->ShowReport(report);
    });
    m_notebook->addTab(submit, QStringLiteral("Step3 Submit"));
    m_notebook->addTab(m_results, QStringLiteral("Submit Results"));
    auto *engineDatabase = new EngineDatabasePage(ws.engines, ws.editor, ws.engineCommands, ws.extractor);
    m_updateBox = new TUpdateBox(ws.update, this);
    connect(m_updateBox, &TUpdateBox::helpRequested, this, &TTamblin::ShowHelpPage);
    m_source = new TSource(ws.pageSource, ws.editor, this);
    connect(engineDatabase, &EngineDatabasePage::updateRequested, this, &TTamblin::runUpdate);
    connect(&ws.update, &DatabaseUpdate::runningChanged, engineDatabase, &EngineDatabasePage::setUpdating);
    // A paused run changes nothing: the page is drawn as it changes again.
    connect(&ws.run, &RunController::buttonsChanged, engineDatabase, [this, engineDatabase] {
        const RunController &run = m_workspace->run;
        engineDatabase->setFollowingRun(!run.isIdle() && !run.state().Paused);
    });
    connect(engineDatabase, &EngineDatabasePage::helpRequested, this, &TTamblin::ShowHelpPage);
    connect(engineDatabase, &EngineDatabasePage::sourceRequested, this,
            [&ws] { ws.pageSource.Source(ws.editor.record().Site_Name, ws.editor.record()[EngineField::Site_Url]); });
    m_notebook->addTab(engineDatabase, QStringLiteral("Engine Database"));
    m_notebook->addTab(m_help, QStringLiteral("Help"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildTopStrip());
    layout->addWidget(m_notebook, 1);
    setCentralWidget(central);

    // Created after the notebook, whose controls share some of their names (KeyList,
    // ListView1), so that a search by name from the main window finds the notebook's.
    m_crawler = new TFFA_Crawler(ws.crawlerDatabase, ws.crawler, this);
    m_queries = new TCustomQ(ws.customQueries, this);
    m_meta = new TMeta_Creator(ws.meta, dir.root(), dialogs, this);
    connect(siteInfo, &SiteInfoPage::metaRequested, this, &TTamblin::openMetaCreator);
    m_indexNow = new IndexNowWindow(ws.indexNow, ws.walkSitemap, ws.dir, dialogs, this);
    connect(siteInfo, &SiteInfoPage::indexNowRequested, m_indexNow, &IndexNowWindow::open);
    connect(m_indexNow, &IndexNowWindow::helpRequested, this, &TTamblin::ShowHelpPage);
    m_settings = new SettingsWindow(ws.dir, dialogs, this);
    connect(siteInfo, &SiteInfoPage::settingsRequested, m_settings, &SettingsWindow::open);
    connect(m_settings, &SettingsWindow::helpRequested, this, &TTamblin::ShowHelpPage);
    connect(m_settings, &SettingsWindow::applied, this, [this](const QStringList &names) {
        Startup::loadNextUseSettings(*m_workspace, names);
        // An IndexNow window already open posts with what was applied; a closed one reads
        // the settings when it opens.
        if (m_indexNow->isVisible())
            m_indexNow->showSettings();
    });
    connect(engineDatabase, &EngineDatabasePage::crawlerRequested, this, &TTamblin::openCrawler);
    connect(m_crawler, &TFFA_Crawler::helpRequested, this, &TTamblin::ShowHelpPage);
    connect(m_queries, &TCustomQ::helpRequested, this, &TTamblin::ShowHelpPage);
    connect(m_crawler, &TFFA_Crawler::customizeRequested, this, [this] { showOver(m_queries, m_crawler); });

    qApp->installEventFilter(this);
    m_paintLater.setSingleShot(true);
    connect(&m_paintLater, &QTimer::timeout, this,
            [this] { QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority); });
    Startup(ws, *this).run();
    m_notebook->setCurrentIndex(About);
}

// Defined here, where Workspace is a complete type, as unique_ptr needs it to delete the object.
// The workspace goes before the child widgets, which the QWidget base deletes afterwards, so a
// page's destructor must not use its references into it.
TTamblin::~TTamblin() = default;

// A walk or a run changes the window hundreds of times a second, and each change would
// have the window drawn again: while one goes, a drawing asked for within a tenth of a
// second of the last one waits for its end, with everything changed meanwhile. Counts
// that move ten times a second are easy to follow, and the walk keeps the time it would
// spend drawing more of them. What the user does is drawn at once.
bool TTamblin::event(QEvent *event)
{
    if (event->type() == QEvent::UpdateRequest && m_workspace) {
        const Workspace &ws = *m_workspace;
        const bool busy = ws.spider.isRunning() || (!ws.run.isIdle() && !ws.run.state().Paused);
        if (busy && !m_inputSincePaint && m_sincePaint.isValid() && m_sincePaint.elapsed() < BusyDrawMs) {
            if (!m_paintLater.isActive())
                m_paintLater.start(int(BusyDrawMs - m_sincePaint.elapsed()));
            return true;
        }
        m_paintLater.stop();
        m_sincePaint.start();
        m_inputSincePaint = false;
    }
    return QMainWindow::event(event);
}

// The drawing held back is the one the input's change waits for: the window asks for
// one drawing at a time, so it is drawn now.
void TTamblin::acceptInput()
{
    m_inputSincePaint = true;
    if (m_paintLater.isActive())
        m_paintLater.start(0);
}

bool TTamblin::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        acceptInput();
        break;
    case QEvent::MouseMove: // a drag
        if (static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
            acceptInput();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TTamblin::setVisible(bool visible)
{
    // Designed for a common screen; on a smaller one it opens within it all the same.
    if (visible && !m_shownBefore)
        keepOnScreen(this);
    m_shownBefore = m_shownBefore || visible;
    QMainWindow::setVisible(visible);
}

// Static, so that it can run before a window exists. The application name is also the caption of
// the box that QtDialogs::error shows.
void TTamblin::setApplicationTitle()
{
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane"));
}

QWidget *TTamblin::buildTopStrip()
{
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Submitting Url:"), strip));
    m_website = new QLabel(strip);
    m_website->setTextFormat(Qt::PlainText); // a name or address is never markup
    m_website->setObjectName(QStringLiteral("Website"));
    row->addWidget(m_website, 1);
    m_clock = new QLabel(strip);
    m_clock->setObjectName(QStringLiteral("Clock"));
    row->addWidget(m_clock);

    m_clockTimer = new QTimer(this);
    connect(m_clockTimer, &QTimer::timeout, this, &TTamblin::updateClock);
    connect(&m_workspace->run, &RunController::websiteChanged, m_website,
            [this](const QByteArray &url) { m_website->setText(shownText(url)); });
    // While the spider takes links from a page, the strip shows the site it walks.
    connect(&m_workspace->spider, &Spider::siteRootShown, m_website,
            [this](const QByteArray &root) { m_website->setText(RemoteText::shownLine(root)); });
    m_clockTimer->start(1000);
    updateClock();
    return strip;
}

// The long time format includes the seconds, which is why the label is renewed each second.
void TTamblin::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    m_clock->setText(locale.toString(now.date(), QLocale::ShortFormat) + u' '
                     + locale.toString(now.time(), QLocale::LongFormat));
}

void TTamblin::openCrawler()
{
    // Profile edits not yet saved are kept: the store is read again only when none are open.
    if (!m_workspace->customQueries.isEditing())
        m_workspace->customQueries.OpenStore(m_workspace->dir.path(DataPaths::QueryProfiles));
    showOver(m_crawler, this);
}

void TTamblin::runUpdate()
{
    if (m_workspace->update.isRunning())
        return;
    showOver(m_updateBox, this);
    m_workspace->update.UpdateButtonClick(m_workspace->update.updateAddress());
    m_updateBox->hide();
}

void TTamblin::openMetaCreator()
{
    m_workspace->meta.Open();
    // Without its help page the window still opens; the missing page is reported.
    showingErrors(m_workspace->dialogs,
                  [&] { m_meta->helpPage()->load(m_workspace->dir.path(DataPaths::MetaHelpPage)); });
    showOver(m_meta, this);
}

// Takes a file name within the help folder, not a full path.
void TTamblin::ShowHelpPage(const QString &file)
{
    // Called from another window too: the main window comes to the front first.
    if (isMinimized())
        showNormal();
    // raise() changes the stacking order alone; activateWindow() also asks for the keyboard focus.
    raise();
    activateWindow();
    // The page is switched before loading, so the user is on Help even when the file cannot be
    // loaded.
    m_notebook->setCurrentIndex(Help);
    showingErrors(m_workspace->dialogs,
                  [&] { m_help->load(m_workspace->dir.path(DataPaths::HelpFolder) + u'/' + file); });
}

// Unlike ShowHelpPage, this takes a full path and lets the error through to the start-up step that
// called it.
void TTamblin::loadHelpPage(const QString &path)
{
    m_help->load(path);
}

void TTamblin::loadAboutPicture(const QString &path)
{
    m_about->loadPicture(path);
}

void TTamblin::loadIcon(const QString &path)
{
    // QIcon gives no error for a file it cannot read, so the reader tests the file first and the
    // old icon stays when the test fails.
    QImageReader reader(path);
    if (!reader.canRead())
        throw UserError(PlatformMessages::cannotOpenFile(path));
    setWindowIcon(QIcon(path));
    // The casts give the pointers one common type, which the braced list needs. windowIcon()
    // returns the icon set just above.
    for (QWidget *window :
         {static_cast<QWidget *>(m_updateBox), static_cast<QWidget *>(m_source), static_cast<QWidget *>(m_crawler),
          static_cast<QWidget *>(m_queries), static_cast<QWidget *>(m_meta)})
        window->setWindowIcon(windowIcon());
}
