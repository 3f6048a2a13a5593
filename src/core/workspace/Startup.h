#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Workspace;

// The start-up steps that put files into widgets. Each throws UserError when its file
// cannot be loaded.
class StartupView
{
public:
    virtual ~StartupView() = default;
    virtual void loadHelpPage(const QString &path) = 0;
    virtual void loadAboutPicture(const QString &path) = 0;
    virtual void loadIcon(const QString &path) = 0;
};

// Start-up without a window (the command-line tool): no picture, icon or help viewer.
class NoStartupView : public StartupView
{
public:
    void loadHelpPage(const QString &) override { }
    void loadAboutPicture(const QString &) override { }
    void loadIcon(const QString &) override { }
};

// What the program reads when it comes up, in this order. A step that fails shows its
// error and the next step runs; files that a step may miss without a word (the session
// list, the category file, the batch file) read as empty.
class Startup
{
public:
    Startup(Workspace &workspace, StartupView &view) : m_ws(workspace), m_view(view) { }

    void run();

    // The steps, also used one by one by the command-line tool.
    void loadSettings(); // the proxy and the host alias table
    // The certificates the settings trust besides the system's; a file that cannot be used
    // is warned of, and none is trusted then.
    void loadTrustedCertificates();
    // The settings of the walk and the run (pages in flight, the most pages a walk,
    // robots.txt, live forms) read again, those of `names` only when it is given: a walk
    // or a run going on takes them when it has ended, for the next one.
    static void loadNextUseSettings(Workspace &workspace, const std::optional<QStringList> &names = std::nullopt);
    void loadHelpPage();
    void loadStartupDatabase(); // the database, the engine list and the first record
    void loadSessionList();
    void copyEngineList();
    void refreshReportList();
    void copySessionList();
    void openCategoryFile();
    void refreshBatchList();
    void loadPictures();
    void applyIgnoreList(); // reads the exclude file, then applies it

private:
    Workspace &m_ws;
    StartupView &m_view;
};
