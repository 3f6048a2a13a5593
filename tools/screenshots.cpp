// orvane-screenshots DIR
// Renders every notebook page and window of Orvane into DIR as PNG files, filled with
// the demo world's data: the demo server runs in this process (on port 48080 when it is
// free, so the addresses shown are those a newcomer sees), the program directory is a
// fresh demo one in a temporary folder, and the work shown (a spider walk, a run, a crawl,
// a META block, an update, an IndexNow submission) is really done against the world. Meant for the offscreen
// platform. Exits 1, after saying why, when a step fails or a picture cannot be written.

#include "ui/mainwindow/TTamblin.h"
#include "core/workspace/Workspace.h"
#include "ui/crawler/TCustomQ.h"
#include "ui/crawler/TFFA_Crawler.h"
#include "core/data/Dialogs.h"
#include "core/data/UserError.h"
#include "ui/engines/TSource.h"
#include "ui/engines/TUpdateBox.h"
#include "localweb/DemoProgramDir.h"
#include "localweb/DemoRunWatch.h"
#include "localweb/DemoWorld.h"
#include "core/indexing/IndexNowSettings.h"
#include "ui/indexing/IndexNowWindow.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/meta/TMeta_Creator.h"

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

// A step that went wrong; main says why, and the temporary program directory goes.
struct Failure
{
    QString why;
};

[[noreturn]] void fail(const QString &why)
{
    throw Failure{why};
}

// Answers as a newcomer following the tour would: yes to every question, the next
// prepared file to every file dialog. Any message is a step that went wrong; it is kept
// and reported at the next picture, since nothing may be thrown through Qt's handlers.
class TourDialogs : public Dialogs
{
public:
    QStringList files;
    QStringList messages;

    void warn(const QString &title, const QString &text) override { messages << title + QStringLiteral(": ") + text; }
    bool question(const QString &, const QString &) override { return true; }
    void information(const QString &title, const QString &text) override { warn(title, text); }
    void error(const QString &text) override { messages << text; }
    QString openFile(const FileDialogRequest &) override { return files.isEmpty() ? QString() : files.takeFirst(); }
    QString saveFile(const FileDialogRequest &request) override { return openFile(request); }
};

void copyTree(const QString &from, const QString &to)
{
    if (QDir(from).isEmpty())
        fail(QStringLiteral("the program directory template ") + from + QStringLiteral(" is missing or empty"));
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
    Camera(QString folder, const TourDialogs &dialogs) : m_folder(std::move(folder)), m_dialogs(dialogs) { }

    void shoot(QWidget *widget, const char *name)
    {
        widget->show();
        widget->raise();
        QCoreApplication::processEvents();
        save(widget->grab(), name);
    }
    void save(const QPixmap &picture, const char *name)
    {
        if (!m_dialogs.messages.isEmpty())
            fail(m_dialogs.messages.join(u'\n'));
        const QString path = m_folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
        if (!picture.save(path))
            fail(QStringLiteral("cannot write ") + path);
        std::printf("%s\n", qPrintable(path));
    }

private:
    QString m_folder;
    const TourDialogs &m_dialogs;
};

template<typename T> T *named(QWidget *window, const char *name)
{
    T *child = window->findChild<T *>(QString::fromLatin1(name));
    if (!child)
        fail(QStringLiteral("no control ") + QString::fromLatin1(name));
    return child;
}

} // namespace

// Walks the tour in `dir` against the world and takes the pictures into `out`.
void takePictures(const ProgramDir &dir, const DemoWorld &world, const QString &out)
{
    // Everything the window's handlers reach is made before it, so it outlives the window.
    TourDialogs dialogs;
    Camera camera(out, dialogs);
    bool sourceDone = false;
    QPixmap updatePicture;
    TTamblin window(dir, dialogs);
    window.resize(1000, 700);
    window.show();
    Workspace &ws = window.workspace();
    DemoRunWatch watch(ws.run);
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
    named<QAbstractButton>(&window, "IndexNowButton")->click();
    named<QAbstractButton>(window.indexNowWindow(), "IndexNowSubmit")->click();
    waitUntil([&] { return !ws.indexNow.isRunning(); }, "the IndexNow submission");
    camera.shoot(window.indexNowWindow(), "indexnow");
    window.indexNowWindow()->close();
    named<QAbstractButton>(&window, "SettingsButton")->click();
    camera.shoot(window.settingsWindow(), "settings");
    window.settingsWindow()->close();

    notebook->setCurrentIndex(TTamblin::Session);
    dialogs.files = {dir.path(QString::fromLatin1(DemoProgramDir::CustomDatabase))};
    named<QAbstractButton>(&window, "CustomDatabase")->click();
    ws.runSelection.SubList().add(DemoProgramDir::Sessions[0]);
    camera.shoot(&window, "sessions");

    // The run: every target but the one that never answers ends by itself; the picture is
    // taken while that one is still waiting, then the time-out clock is moved on.
    notebook->setCurrentIndex(TTamblin::Submit);
    const int targets = int(ws.engines.KeyList().entries().size());
    named<QAbstractButton>(&window, "SubStart")->click();
    waitUntil([&] { return watch.finished() >= targets - 1; }, "the run's answers");
    camera.shoot(&window, "submit");
    waitUntil(
        [&] {
            watch.step(targets);
            return ws.run.isIdle();
        },
        "the end of the run");
    notebook->setCurrentIndex(TTamblin::Results);
    camera.shoot(&window, "results");

    notebook->setCurrentIndex(TTamblin::EngineDatabase);
    ws.editor.ShowEngineRecord("Meadow Directory");
    camera.shoot(&window, "engine-database");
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
    dialogs.files = {dir.path(QStringLiteral("data/session/") + QString::fromLatin1(DemoProgramDir::Sessions[0])
                              + QStringLiteral(".vrx"))};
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
    auto *updateBox = named<TUpdateBox>(&window, "UpdateBox");
    QObject::connect(&ws.update, &DatabaseUpdate::statusChanged, &window, [&](const QString &status) {
        if (updatePicture.isNull() && status.startsWith(QStringLiteral("Status: Received")))
            updatePicture = updateBox->grab();
    });
    notebook->setCurrentIndex(TTamblin::EngineDatabase);
    window.runUpdate();
    if (updatePicture.isNull())
        fail(QStringLiteral("the update did not download"));
    camera.save(updatePicture, "update");
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TTamblin::setApplicationTitle();
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvane-screenshots DIR\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    try {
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
        DemoProgramDir::prepare(dir, world.port());
        world.setKeyFolder(dir.path(IndexNowSettings::Folder));
        takePictures(dir, world, out);
    } catch (const Failure &f) {
        std::fprintf(stderr, "orvane-screenshots: %s\n", qPrintable(f.why));
        return 1;
    } catch (const UserError &e) {
        std::fprintf(stderr, "orvane-screenshots: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
