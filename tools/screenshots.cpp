// orvane-screenshots DIR
// Renders every notebook page and window of Orvane into DIR as PNG files, filled with
// the demo world's data: the demo server runs in this process (on port 48080 when it is
// free, so the addresses shown are those a newcomer sees), the program directory is a
// fresh demo one in a temporary folder, and the work shown (a spider walk, a run, a crawl,
// a META block, an update) is really done against the world. Meant for the offscreen
// platform. Exits 1, after saying why, when a step fails or a picture cannot be written.

#include "app/TTamblin.h"
#include "app/Workspace.h"
#include "crawler/TCustomQ.h"
#include "crawler/TFFA_Crawler.h"
#include "data/Dialogs.h"
#include "data/UserError.h"
#include "engines/TSource.h"
#include "engines/TUpdateBox.h"
#include "localweb/DemoProgramDir.h"
#include "localweb/DemoWorld.h"
#include "meta/TMeta_Creator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr quint16 PreferredPort = 48080;

[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "orvane-screenshots: %s\n", qPrintable(why));
    std::exit(1);
}

// Answers as a newcomer following the tour would: yes to every question, the next
// prepared file to every file dialog; any message is a step that went wrong.
class TourDialogs : public Dialogs
{
public:
    QStringList files;

    void warn(const QString &title, const QString &text) override { fail(title + QStringLiteral(": ") + text); }
    bool question(const QString &, const QString &) override { return true; }
    void information(const QString &title, const QString &text) override { fail(title + QStringLiteral(": ") + text); }
    void error(const QString &text) override { fail(text); }
    QString openFile(const FileDialogRequest &) override { return files.isEmpty() ? QString() : files.takeFirst(); }
    QString saveFile(const FileDialogRequest &request) override { return openFile(request); }
};

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(source);
        const bool ok = it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(source, target);
        if (!ok)
            fail(QStringLiteral("cannot copy ") + source + QStringLiteral(" to ") + target);
    }
}

void waitUntil(const std::function<bool()> &done, const char *what, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            fail(QStringLiteral("gave up waiting for ") + QString::fromLatin1(what));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

class Camera
{
public:
    explicit Camera(QString folder) : m_folder(std::move(folder)) {}

    void shoot(QWidget *widget, const char *name)
    {
        widget->show();
        widget->raise();
        QCoreApplication::processEvents();
        const QString path = m_folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
        if (!widget->grab().save(path))
            fail(QStringLiteral("cannot write ") + path);
        std::printf("%s\n", qPrintable(path));
    }

private:
    QString m_folder;
};

template<typename T>
T *named(QWidget *window, const char *name)
{
    T *child = window->findChild<T *>(QString::fromLatin1(name));
    if (!child)
        fail(QStringLiteral("no control ") + QString::fromLatin1(name));
    return child;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TTamblin::setApplicationTitle();
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvane-screenshots DIR\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(out))
        fail(QStringLiteral("cannot create ") + out);

    DemoWorld world;
    if (!world.listen(PreferredPort) && !world.listen(0))
        fail(QStringLiteral("cannot listen on 127.0.0.1: ") + world.errorString());
    QTemporaryDir programDir;
    if (!programDir.isValid())
        fail(QStringLiteral("cannot make a temporary folder"));
    copyTree(QStringLiteral(ORVANE_TEMPLATE_DIR), programDir.path());
    const ProgramDir dir(programDir.path());
    try {
        DemoProgramDir::prepare(dir, world.port());
    } catch (const UserError &e) {
        fail(e.message());
    }

    TourDialogs dialogs;
    TTamblin window(dir, dialogs);
    window.resize(1000, 700);
    window.show();
    Workspace &ws = window.workspace();
    Camera camera(out);
    QTabWidget *notebook = window.notebook();
    const QByteArray origin = world.origin();

    notebook->setCurrentIndex(TTamblin::About);
    camera.shoot(&window, "about");

    notebook->setCurrentIndex(TTamblin::SiteInfo);
    ws.sessionEditor.SesListClick(0);
    camera.shoot(&window, "site-info");
    named<QTabWidget>(&window, "PageControl1")->setCurrentIndex(2);
    named<QLineEdit>(&window, "SiteUrl")->setText(QString::fromLatin1(origin + DemoWorld::SpiderStart));
    named<QAbstractButton>(&window, "MapButton")->click();
    waitUntil([&] { return !ws.spider.isRunning(); }, "the spider");
    camera.shoot(&window, "spider");

    notebook->setCurrentIndex(TTamblin::Session);
    dialogs.files = {dir.path(QString::fromLatin1(DemoProgramDir::CustomDatabase))};
    named<QAbstractButton>(&window, "CustomDatabase")->click();
    ws.runSelection.SubList().add(DemoProgramDir::Sessions[0]);
    camera.shoot(&window, "sessions");

    // The run: every target but the one that never answers ends by itself; the picture is
    // taken while that one is still waiting, then the time-out clock is moved on.
    notebook->setCurrentIndex(TTamblin::Submit);
    int finished = 0;
    QObject::connect(&ws.run.progress(), &RunProgress::lineAdded, &window, [&](const QByteArray &line) {
        if (line.contains(". Submission Finished "))
            ++finished;
    });
    const int targets = int(ws.engines.KeyList().entries().size());
    named<QAbstractButton>(&window, "SubStart")->click();
    waitUntil([&] { return finished >= targets - 1; }, "the run's answers");
    camera.shoot(&window, "submit");
    waitUntil([&] {
        if (ws.run.clockRunning())
            ws.run.Timer1Timer();
        return ws.run.isIdle();
    }, "the end of the run");
    notebook->setCurrentIndex(TTamblin::Results);
    camera.shoot(&window, "results");

    notebook->setCurrentIndex(TTamblin::EngineDatabase);
    ws.editor.ShowEngineRecord("Meadow Directory");
    camera.shoot(&window, "engine-database");
    bool sourceDone = false;
    QObject::connect(&ws.pageSource, &PageSource::finished, &window, [&] { sourceDone = true; });
    ws.pageSource.Source("Meadow Directory", origin + "/targets/meadow/add.htm");
    waitUntil([&] { return sourceDone; }, "the page source");
    camera.shoot(window.sourceWindow(), "page-source");
    window.sourceWindow()->close();

    notebook->setCurrentIndex(TTamblin::Help);
    camera.shoot(&window, "help");

    dialogs.files = {dir.path(QStringLiteral("data/custom/found.vrx"))};
    window.openCrawler();
    ws.crawlerDatabase.FileNewClick();
    ws.crawler.SubStartClick();
    waitUntil([&] { return !ws.crawler.isRunning() && !ws.crawler.isBusy(); }, "the crawl");
    camera.shoot(window.crawlerWindow(), "ffa-crawler");
    camera.shoot(window.queryWindow(), "query-profiles");
    window.queryWindow()->close();
    window.crawlerWindow()->close();

    window.openMetaCreator();
    TMeta_Creator *meta = window.metaWindow();
    dialogs.files = {dir.path(QStringLiteral("data/session/") + QString::fromLatin1(DemoProgramDir::Sessions[0]) + QStringLiteral(".vrx"))};
    named<QAbstractButton>(meta, "SiteOpen")->click();
    named<QAbstractButton>(meta, "SelectDoc")->click();
    named<QAbstractButton>(meta, "OnlineDoc")->click();
    // The imported session brings its page's address, which is the document to update.
    for (const char *tag : {"DescriptionCk", "KeywordsCk", "AuthorCk", "CopyrightCk", "OwnerCk"})
        named<QAbstractButton>(meta, tag)->click();
    camera.shoot(meta, "meta-creator");
    named<QAbstractButton>(meta, "BuildTags")->click();
    waitUntil([&] { return !ws.meta.isDownloading(); }, "the document download");
    camera.shoot(meta, "meta-viewer");
    meta->close();

    // The update window is open only while an update runs: it is taken as the download ends.
    bool updateShot = false;
    QObject::connect(&ws.update, &DatabaseUpdate::statusChanged, &window, [&](const QString &status) {
        if (!updateShot && status.startsWith(QStringLiteral("Status: Received"))) {
            updateShot = true;
            camera.shoot(window.findChild<TUpdateBox *>(), "update");
        }
    });
    notebook->setCurrentIndex(TTamblin::EngineDatabase);
    window.runUpdate();
    if (!updateShot)
        fail(QStringLiteral("the update did not download"));
    return 0;
}
