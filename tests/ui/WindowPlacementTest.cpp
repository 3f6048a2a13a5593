// Where windows open: every tool window over the window it comes from and within the
// screen, on the wide test screen and on the small one beside it (tests/support/screens.json);
// the rule that keeps a frame within a screen on its own.

#include "core/engines/DatabaseUpdate.h"
#include "core/workspace/Workspace.h"
#include "ui/crawler/TCustomQ.h"
#include "ui/crawler/TFFA_Crawler.h"
#include "ui/engines/TSource.h"
#include "ui/indexing/IndexNowWindow.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/meta/TMeta_Creator.h"
#include "ui/widgets/WindowPlacement.h"
#include "localweb/LocalHttpServer.h"
#include "support/Printers.h"
#include "support/Settle.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QScreen *screenNamed(const char *name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String(name))
            return screen;
    }
    return nullptr;
}

class WindowPlacement : public WindowFixture
{
protected:
    void SetUp() override
    {
        fx.copyTemplate();
        wide = screenNamed("wide");
        small = screenNamed("small");
        if (!wide || !small)
            GTEST_SKIP() << "needs the offscreen screens of tests/support/screens.json";
    }
    // The main window, opened on `screen`.
    void openOn(QScreen *screen)
    {
        window = std::make_unique<TTamblin>(fx.dir(), dialogs);
        window->move(screen->geometry().topLeft());
        window->show();
        QApplication::processEvents();
    }
    static bool within(const QWidget *w, const QScreen *screen)
    {
        return screen->availableGeometry().contains(w->frameGeometry());
    }
    // The centres of two frames a few pixels apart at most.
    static bool centredOver(const QWidget *w, const QWidget *owner)
    {
        return (w->frameGeometry().center() - owner->frameGeometry().center()).manhattanLength() <= 4;
    }

    QScreen *wide = nullptr;
    QScreen *small = nullptr;
};

} // namespace

TEST(WindowPlacementRule, AFrameIsMovedAndShrunkIntoTheScreen)
{
    const QRect screen(100, 0, 800, 500);
    const struct
    {
        QRect frame;
        QSize minimum;
        QRect kept;
    } cases[] = {
        {{200, 50, 300, 200}, {}, {200, 50, 300, 200}}, // within: stays
        {{840, 50, 300, 200}, {}, {600, 50, 300, 200}}, // off the right: moved left
        {{-500, 450, 300, 200}, {}, {100, 300, 300, 200}}, // off the left and the bottom
        {{150, -40, 980, 640}, {}, {100, 0, 800, 500}}, // larger: shrunk to the screen
        {{300, 100, 980, 640}, {850, 300}, {100, 0, 850, 500}}, // no smaller than its minimum
    };
    for (const auto &c : cases)
        EXPECT_EQ(keptWithin(c.frame, screen, c.minimum), c.kept) << c.frame;
}

TEST_F(WindowPlacement, EveryToolWindowOpensOverTheMainWindow)
{
    LocalHttpServer server;
    server.setAnswer("/page.htm", LocalHttpServer::Answer::status("HTTP/1.0 200 OK", {"<html></html>"}));
    openOn(wide);
    EXPECT_TRUE(within(window.get(), wide));

    press("Meta");
    press("BitBtn2");
    press("IndexNowButton");
    press("SettingsButton");
    ws().editor.setField(EngineField::Site_Url, server.url("/page.htm"));
    press("VSource");
    for (QWidget *tool :
         std::initializer_list<QWidget *>{window->metaWindow(), window->crawlerWindow(), window->indexNowWindow(),
                                          window->sourceWindow(), window->settingsWindow()}) {
        SCOPED_TRACE(tool->objectName().toStdString());
        EXPECT_TRUE(tool->isVisible());
        EXPECT_TRUE(within(tool, wide));
        EXPECT_TRUE(centredOver(tool, window.get())) << tool->frameGeometry() << " " << window->frameGeometry();
    }
    // The query profiles open over the crawler, which they belong to.
    QTest::mouseClick(findIn<QAbstractButton>("FFA_Crawler", "Customize"), Qt::LeftButton);
    EXPECT_TRUE(window->queryWindow()->isVisible());
    EXPECT_TRUE(centredOver(window->queryWindow(), window->crawlerWindow()))
        << window->queryWindow()->frameGeometry() << " " << window->crawlerWindow()->frameGeometry();

    // The update box, while the update runs (an update host that refuses at once).
    ws().update.setUpdateHost(LocalHttpServer::closedPortUrl(""));
    QRect updateBox;
    bool updateBoxShown = false;
    QObject::connect(&ws().update, &DatabaseUpdate::runningChanged, window.get(), [&](bool running) {
        auto *box = window->findChild<QWidget *>(QStringLiteral("UpdateBox"));
        if (running && box) {
            updateBox = box->frameGeometry();
            updateBoxShown = box->isVisible();
        }
    });
    dialogs.answer(true);
    press("UpdateButton");
    EXPECT_TRUE(updateBoxShown) << dialogs.shown().size();
    EXPECT_TRUE(wide->availableGeometry().contains(updateBox)) << updateBox;
    EXPECT_LE((updateBox.center() - window->frameGeometry().center()).manhattanLength(), 4) << updateBox;
}

// On a screen smaller than the windows were designed for, each opens within it, made to
// fit; a place the user left partly off the screen is moved onto it at the next opening.
TEST_F(WindowPlacement, OnASmallScreenEveryWindowOpensWithinIt)
{
    openOn(small);
    EXPECT_EQ(window->screen(), small);
    EXPECT_TRUE(within(window.get(), small)) << window->frameGeometry();

    press("Meta");
    press("BitBtn2");
    for (QWidget *tool : std::initializer_list<QWidget *>{window->metaWindow(), window->crawlerWindow()}) {
        SCOPED_TRACE(tool->objectName().toStdString());
        EXPECT_TRUE(within(tool, small)) << tool->frameGeometry();
    }

    QWidget *crawler = window->crawlerWindow();
    crawler->close();
    crawler->move(small->geometry().right() - 100, small->geometry().bottom() - 50);
    press("BitBtn2");
    EXPECT_TRUE(within(crawler, small)) << crawler->frameGeometry();
}
