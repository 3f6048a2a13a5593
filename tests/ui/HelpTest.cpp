// Help pages: every "Help" button shows its page in the main window's viewer, the links
// of a page are followed by the program, and a page that is missing is reported.

#include "core/workspace/Workspace.h"
#include "ui/crawler/TCustomQ.h"
#include "ui/crawler/TFFA_Crawler.h"
#include "ui/meta/TMeta_Creator.h"
#include "ui/help/HelpPage.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

// Works on the program's real help pages, watched through the main window's viewer, Help1.
// Navigation goes in through buttons, ShowHelpPage() or followLink(), and the outcome is read back
// with shown() and the scripted dialogs.
class Help : public WindowFixture
{
protected:
    void SetUp() override
    {
        // The template brings the help folder, so it has to be in place before a test asks the
        // window for a page.
        fx.copyTemplate();
        open();
    }
    // Path and fragment are dropped, so "manual.htm#start" reads as "manual.htm". A jump inside a
    // page therefore leaves this value as it was.
    QString shown() const { return find<QTextBrowser>("Help1")->source().fileName(); }
    // Relies on Help1 being a direct child of the HelpPage; with another widget in between the
    // cast gives null.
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
        {"SiteHelp", "Jump to help.", "siteinfo.htm"},
        {"SessionHelp", "Jump to help", "session.htm"},
        {"SubHelp", "Jump to help", "submit.htm"},
        {"ResHelp", "Jump to help", "results.htm"},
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
    // The tools inside and beside the steps.
    for (const auto &[button, page] : {std::pair{"SpiderHelp", "spider.htm"}, std::pair{"ProxyHelp", "proxy.htm"},
                                       std::pair{"UpdateHelp", "update.htm"}, std::pair{"IndexNowHelp", "indexnow.htm"},
                                       std::pair{"SettingsHelp", "options.htm"}}) {
        window->notebook()->setCurrentIndex(TTamblin::About);
        find<QAbstractButton>(button)->click();
        EXPECT_EQ(window->notebook()->currentIndex(), TTamblin::Help) << button;
        EXPECT_EQ(shown(), QString::fromLatin1(page)) << button;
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
    // Taken relative to the page on show: from help.htm this leads to manual.htm in the same
    // folder.
    page->followLink(QUrl(QStringLiteral("manual.htm#start")));
    EXPECT_EQ(shown(), QStringLiteral("manual.htm"));
    page->followLink(QUrl(QStringLiteral("/help/submit.htm")));
    EXPECT_EQ(shown(), QStringLiteral("submit.htm"));
    // A link may climb out of the help folder, and a picture is shown in the viewer just as a page
    // is.
    page->followLink(QUrl(QStringLiteral("../hmplogo.bmp")));
    EXPECT_EQ(shown(), QStringLiteral("hmplogo.bmp"));
    // Puts a known page back after the picture, so that each ignored link below can be checked for
    // leaving help.htm in place.
    window->ShowHelpPage(QStringLiteral("help.htm"));
    for (const char *ignored :
         {"notes.txt", "archive.zip", "http://www.example.com/page.htm", "mailto:me@example.com"}) {
        page->followLink(QUrl(QString::fromLatin1(ignored)));
        EXPECT_EQ(shown(), QStringLiteral("help.htm")) << ignored;
    }
    // Ignoring a link is silent; the error further down belongs to a link of a kind that is
    // followed but has no file.
    EXPECT_TRUE(dialogs.shown().isEmpty());

    page->followLink(QUrl(QStringLiteral("nothere.htm")));
    EXPECT_EQ(shown(), QStringLiteral("help.htm"));
    // Fatal on failure, because the next checks index the first error.
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors()[0].startsWith(QStringLiteral("Can't locate file: ")))
        << dialogs.errors()[0].toStdString();
    // The middle of the message depends on the fixture's directory, so just its start and its end
    // are compared.
    EXPECT_TRUE(dialogs.errors()[0].endsWith(QStringLiteral("help/nothere.htm")));
}

TEST_F(Help, BackAndForwardStepThroughThePagesShown)
{
    window->ShowHelpPage(QStringLiteral("help.htm"));
    auto *back = find<QAbstractButton>("HelpBack");
    auto *forward = find<QAbstractButton>("HelpForward");
    helpPage()->followLink(QUrl(QStringLiteral("manual.htm#start")));
    helpPage()->followLink(QUrl(QStringLiteral("spider.htm")));
    // The history is now help, manual, spider with the last one on show, so there is nothing to go
    // forward to. Two steps back reach help.htm, and one step forward reaches manual.htm, which
    // has a neighbour on either side.
    EXPECT_FALSE(forward->isEnabled());
    back->click();
    back->click();
    EXPECT_EQ(shown(), QStringLiteral("help.htm"));
    forward->click();
    EXPECT_EQ(shown(), QStringLiteral("manual.htm"));
    EXPECT_TRUE(back->isEnabled());
    EXPECT_TRUE(forward->isEnabled());
}

// Every link of every help page finds its target, every page leads back to the contents,
// and folders are named as this system writes them ("data/custom", not "data\custom").
TEST_F(Help, EveryLinkOfEveryPageFindsItsTarget)
{
    const QDir help(fx.path(QStringLiteral("help")));
    const QStringList pages = help.entryList({QStringLiteral("*.htm")}, QDir::Files);
    ASSERT_GE(pages.size(), 12);
    const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
    const auto anchorsOf = [&](const QString &page) {
        QStringList anchors;
        const QRegularExpression name(QStringLiteral("name=\"([^\"]*)\""));
        for (const auto &m : name.globalMatch(QString::fromUtf8(fx.read(QStringLiteral("help/") + page))))
            anchors << m.captured(1);
        return anchors;
    };
    for (const QString &page : pages) {
        const QString text = QString::fromUtf8(fx.read(QStringLiteral("help/") + page));
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\w\\\\\\w")))) << page.toStdString();
        QStringList targets;
        for (const auto &m : link.globalMatch(text))
            targets << m.captured(1);
        if (page != u"help.htm") {
            EXPECT_TRUE(targets.contains(QStringLiteral("help.htm"))) << page.toStdString() << " leads nowhere back";
        }
        for (const QString &target : targets) {
            SCOPED_TRACE((page + u' ' + target).toStdString());
            const QString file = target.section(u'#', 0, 0);
            const QString anchor = target.section(u'#', 1);
            EXPECT_TRUE(file.isEmpty() || QFileInfo(help.filePath(file)).isFile());
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(anchorsOf(file.isEmpty() ? page : file).contains(anchor));
            }
        }
    }
}
