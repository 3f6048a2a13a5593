#pragma once

#include "core/workspace/Startup.h"
#include "core/data/ProgramDir.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

#include <memory>

class AboutPage;
class Dialogs;
class HelpPage;
class ResultsPage;
class TCustomQ;
class TMeta_Creator;
class IndexNowWindow;
class SettingsWindow;
class TFFA_Crawler;
class TSource;
class TUpdateBox;
class QLabel;
class QTabWidget;
class QTimer;
class Workspace;

// The main window: the top strip with the URL being worked on and the clock, and the
// notebook whose pages lead through the work. Creating it runs the start-up steps.
class TTamblin : public QMainWindow, private StartupView
{
    Q_OBJECT
public:
    TTamblin(const ProgramDir &dir, Dialogs &dialogs, QWidget *parent = nullptr);
    ~TTamblin() override;

    // Gives the application its title "Orvane", the name the task bar and the window
    // system show beside the window's own caption; done before the window is created.
    static void setApplicationTitle();

    Workspace &workspace() { return *m_workspace; }

    // The notebook pages, in tab order.
    enum Page {
        About,
        SiteInfo,
        Session,
        Submit,
        Results,
        EngineDatabase,
        Help
    };
    QTabWidget *notebook() const { return m_notebook; }
    ResultsPage *resultsPage() const { return m_results; }
    TSource *sourceWindow() const { return m_source; }
    TFFA_Crawler *crawlerWindow() const { return m_crawler; }
    TCustomQ *queryWindow() const { return m_queries; }
    TMeta_Creator *metaWindow() const { return m_meta; }
    IndexNowWindow *indexNowWindow() const { return m_indexNow; }
    SettingsWindow *settingsWindow() const { return m_settings; }

    // "Crawler": shows the FFA crawler with the stored query profiles, "default" first.
    void openCrawler();
    // "MetaTags": shows the META tag creator with the stored tag sets.
    void openMetaCreator();
    // "DB Update": runs a database update in the update window.
    void runUpdate();

    // Brings the page "Help" to the front with a file of the help folder.
    void ShowHelpPage(const QString &file);

    // The first time it opens, centred on its screen and fitted to it.
    void setVisible(bool visible) override;
    // While a walk or a run goes, the window is drawn ten times a second at most, and at
    // once after the user presses a key or a button.
    bool event(QEvent *event) override;
    static constexpr int BusyDrawMs = 100;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTopStrip();
    void acceptInput();
    void updateClock();

    // The start-up steps that fill widgets from files. Throw UserError "Can't locate file:
    // <path>" for a missing help page and "Cannot open file <path>" for a picture or icon
    // that cannot be read.
    void loadHelpPage(const QString &path) override;
    void loadAboutPicture(const QString &path) override;
    void loadIcon(const QString &path) override;

    std::unique_ptr<Workspace> m_workspace;
    QTabWidget *m_notebook = nullptr;
    AboutPage *m_about = nullptr;
    HelpPage *m_help = nullptr;
    ResultsPage *m_results = nullptr;
    TSource *m_source = nullptr;
    TFFA_Crawler *m_crawler = nullptr;
    TCustomQ *m_queries = nullptr;
    TMeta_Creator *m_meta = nullptr;
    IndexNowWindow *m_indexNow = nullptr;
    SettingsWindow *m_settings = nullptr;
    TUpdateBox *m_updateBox = nullptr;
    QLabel *m_website = nullptr;
    QLabel *m_clock = nullptr;
    QTimer *m_clockTimer = nullptr;
    bool m_shownBefore = false;
    QElapsedTimer m_sincePaint;
    QTimer m_paintLater;
    bool m_inputSincePaint = false;
};
