// Help pages: every "Help" button shows its page in the main window's viewer, the links
// of a page are followed by the program, and a page that is missing is reported.

#include "app/Workspace.h"
#include "crawler/TCustomQ.h"
#include "crawler/TFFA_Crawler.h"
#include "meta/TMeta_Creator.h"
#include "settings/HelpPage.h"
#include "support/WindowFixture.h"

#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

class Help : public WindowFixture
{
protected:
    void SetUp() override
    {
        fx.copyTemplate();
        open();
    }
    QString shown() const { return find<QTextBrowser>("Help1")->source().fileName(); }
    HelpPage *helpPage() const { return qobject_cast<HelpPage *>(find<QTextBrowser>("Help1")->parent()); }
};

TEST_F(Help, EveryButtonShowsItsPage)
{
    const struct
    {
        const char *button;
        const char *tip;
        const char *page;
    } mainButtons[] = {
        {"SiteHelp", "Jump to help.", "siteinfo.htm"}, {"SessionHelp", "Jump to help", "session.htm"},
        {"SubHelp", "Jump to help", "submit.htm"},     {"ResHelp", "Jump to help", "results.htm"},
        {"BaseHelp", "", "manual.htm"},
    };
    for (const auto &b : mainButtons) {
        window->notebook()->setCurrentIndex(TTamblin::About);
        auto *button = find<QAbstractButton>(b.button);
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(b.tip)) << b.button;
        button->click();
        EXPECT_EQ(window->notebook()->currentIndex(), TTamblin::Help) << b.button;
        EXPECT_EQ(shown(), QString::fromLatin1(b.page)) << b.button;
    }
    window->crawlerWindow()->findChild<QAbstractButton *>(QStringLiteral("SiteHelp"))->click();
    EXPECT_EQ(shown(), QStringLiteral("crawler.htm"));
    window->queryWindow()->findChild<QAbstractButton *>(QStringLiteral("Button4"))->click();
    EXPECT_EQ(shown(), QStringLiteral("settings.htm"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // The META window's own viewer, loaded at every opening.
    press("Meta");
    QTextBrowser *metaHelp = window->metaWindow()->helpPage()->viewer();
    EXPECT_EQ(metaHelp->source().fileName(), QStringLiteral("meta.htm"));
}

TEST_F(Help, LinksAreFollowedByKind)
{
    window->ShowHelpPage(QStringLiteral("help.htm"));
    HelpPage *page = helpPage();
    page->followLink(QUrl(QStringLiteral("#files")));
    EXPECT_EQ(shown(), QStringLiteral("help.htm"));
    page->followLink(QUrl(QStringLiteral("manual.htm#start")));
    EXPECT_EQ(shown(), QStringLiteral("manual.htm"));
    page->followLink(QUrl(QStringLiteral("/help/submit.htm")));
    EXPECT_EQ(shown(), QStringLiteral("submit.htm"));
    page->followLink(QUrl(QStringLiteral("../hmplogo.bmp")));
    EXPECT_EQ(shown(), QStringLiteral("hmplogo.bmp"));
    window->ShowHelpPage(QStringLiteral("help.htm"));
    for (const char *ignored : {"notes.txt", "archive.zip", "http://www.example.com/page.htm", "mailto:me@example.com"}) {
        page->followLink(QUrl(QString::fromLatin1(ignored)));
        EXPECT_EQ(shown(), QStringLiteral("help.htm")) << ignored;
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());

    page->followLink(QUrl(QStringLiteral("nothere.htm")));
    EXPECT_EQ(shown(), QStringLiteral("help.htm"));
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors()[0].startsWith(QStringLiteral("Can't locate file: "))) << dialogs.errors()[0].toStdString();
    EXPECT_TRUE(dialogs.errors()[0].endsWith(QStringLiteral("help/nothere.htm")));
}
