// The Settings window: opened beside Proxy Setup, every value checked as it is typed, and
// Apply writing what changed, asking before it writes over a value edited in the file
// meanwhile.

#include "core/data/DataPaths.h"
#include "localweb/DemoCertificate.h"
#include "localweb/LocalHttpServer.h"
#include "support/Settle.h"
#include "core/workspace/Workspace.h"
#include "support/WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

class SettingsWindowTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        fx.copyTemplate();
        open();
        window->notebook()->setCurrentIndex(TTamblin::SiteInfo);
        press("SettingsButton");
    }
    template<typename T> T *field(const char *name) const { return findIn<T>("SettingsWindow", name); }
    QAbstractButton *apply() const { return field<QAbstractButton>("SettingsApply"); }
    QString problem() const { return field<QLabel>("SettingsProblem")->text(); }
    QByteArray settings() const { return fx.read(DataPaths::Settings.toString()); }
};

TEST_F(SettingsWindowTest, AWrongValueIsMarkedAndAppliedValuesAreInForceAtTheNextWalk)
{
    EXPECT_TRUE(find<QWidget>("SettingsWindow")->isVisible());
    EXPECT_EQ(field<QLineEdit>("SettingCrawlerSearchService")->text(), QStringLiteral("http://www.altavista.com"));
    EXPECT_EQ(field<QPlainTextEdit>("SettingCrawlerIgnore")->toPlainText().count(u'\n'), 8);
    EXPECT_EQ(field<QTableWidget>("SettingHostAlias")->rowCount(), 2);
    EXPECT_TRUE(field<QCheckBox>("SettingSpiderObeyRobots")->isChecked());
    EXPECT_FALSE(apply()->isEnabled()); // nothing changed yet

    // Wrong values: each marked, the first one's reason under Apply, Apply disabled.
    QLineEdit *pages = field<QLineEdit>("SettingSpiderPagesInFlight");
    typeInto(pages, QStringLiteral("99"));
    typeInto(field<QLineEdit>("SettingUpdateHost"), QStringLiteral("ftp://update.example"));
    EXPECT_FALSE(apply()->isEnabled());
    EXPECT_EQ(problem(),
              QStringLiteral("Pages in flight: Pages in flight must be a whole number from 1 to 32, not '99'"));
    EXPECT_FALSE(pages->toolTip().isEmpty());
    typeInto(pages, QStringLiteral("8"));
    EXPECT_TRUE(problem().startsWith(QStringLiteral("Update host: 'ftp://update.example' is not an http or https")))
        << problem().toStdString();
    EXPECT_TRUE(pages->toolTip().isEmpty());
    typeInto(field<QLineEdit>("SettingUpdateHost"), QStringLiteral("https://updates.example"));
    field<QCheckBox>("SettingSubmitLiveForms")->click();
    EXPECT_TRUE(problem().isEmpty());
    ASSERT_TRUE(apply()->isEnabled());

    const QByteArray before = settings();
    apply()->click();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    const QByteArray after = settings();
    EXPECT_TRUE(after.contains("\nPagesInFlight=8\n") && after.contains("\nLiveForms=0\n")
                && after.contains("\nHost=https://updates.example\n"))
        << after.constData();
    // Everything else, comments included, as it was.
    EXPECT_EQ(QByteArray(after)
                  .replace("PagesInFlight=8", "PagesInFlight=4")
                  .replace("LiveForms=0", "LiveForms=1")
                  .replace("Host=https://updates.example", "Host=http://update.orvane.example"),
              before);
    EXPECT_EQ(ws().spider.pagesInFlight(), 8);
    EXPECT_FALSE(ws().run.liveForms());
    const QString status = field<QLabel>("SettingsStatus")->text();
    EXPECT_TRUE(status.contains(QStringLiteral("Pages in flight, Live forms: in force at the next walk, run or post")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("Update host: in force at the next start"))) << status.toStdString();
    EXPECT_FALSE(apply()->isEnabled());

    // A choice of a list.
    auto *kind = field<QComboBox>("SettingCrawlerSearchKind");
    EXPECT_EQ(kind->currentText(), QStringLiteral("classic"));
    kind->setCurrentText(QStringLiteral("searxng"));
    ASSERT_TRUE(apply()->isEnabled());
    apply()->click();
    EXPECT_TRUE(settings().contains("\nSearchKind=searxng\n")) << settings().constData();
}

TEST_F(SettingsWindowTest, AValueEditedInTheFileMeanwhileIsWrittenOverOnlyWhenTheUserSaysSo)
{
    typeInto(field<QLineEdit>("SettingSpiderMaxPages"), QStringLiteral("500"));
    QTableWidget *aliases = field<QTableWidget>("SettingHostAlias");
    field<QAbstractButton>("SettingHostAliasAdd")->click();
    aliases->setItem(2, 0, new QTableWidgetItem(QStringLiteral("page.example")));
    aliases->setItem(2, 1, new QTableWidgetItem(QStringLiteral("form.example")));
    // Meanwhile, by hand: the same key, and another one.
    fx.write(DataPaths::Settings.toString(),
             settings()
                 .replace("MaxPages=10000", "MaxPages=7")
                 .replace("Endpoints=https://api.indexnow.org/indexnow", "Endpoints=https://mine.example/indexnow"));
    dialogs.answer(false);
    apply()->click();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("Most pages a walk was changed in ")))
        << dialogs.shown()[0].text.toStdString();
    const QByteArray file = settings();
    EXPECT_TRUE(file.contains("\nMaxPages=7\n")) << file.constData();
    EXPECT_TRUE(file.contains("\nEndpoints=https://mine.example/indexnow\n"));
    EXPECT_TRUE(file.contains("www.ffa.example.net=www.links.example.net\npage.example=form.example\n"))
        << file.constData();
    EXPECT_EQ(field<QLineEdit>("SettingSpiderMaxPages")->text(), QStringLiteral("7"));
    EXPECT_EQ(field<QPlainTextEdit>("SettingIndexNowEndpoints")->toPlainText(),
              QStringLiteral("https://mine.example/indexnow"));

    // A new key is written with its file, for the user to upload.
    field<QAbstractButton>("SettingsMakeKey")->click();
    const QString key = field<QLineEdit>("SettingIndexNowKey")->text();
    EXPECT_EQ(key.size(), 32);
    apply()->click();
    EXPECT_TRUE(settings().contains("\nKey=" + key.toLatin1() + "\n"));
    EXPECT_EQ(fx.read(QStringLiteral("data/indexnow/") + key + QStringLiteral(".txt")), key.toLatin1());
}

// The file of trusted certificates is looked for in the program directory, and one that
// holds no certificate is refused as it is typed, as the start would refuse it.
TEST_F(SettingsWindowTest, TheTrustedCertificatesFileIsCheckedInTheProgramDirectory)
{
    fx.write(QStringLiteral("own.pem"), DemoCertificate::make().certificate);
    fx.write(QStringLiteral("notes.txt"), "no certificate here");
    QLineEdit *file = field<QLineEdit>("SettingNetTrustedCertificates");
    typeInto(file, QStringLiteral("notes.txt"));
    EXPECT_FALSE(apply()->isEnabled());
    EXPECT_TRUE(problem().startsWith(
        QStringLiteral("Trusted certificates: %1 holds no certificate").arg(fx.path(QStringLiteral("notes.txt")))))
        << problem().toStdString();
    typeInto(file, QStringLiteral("own.pem"));
    EXPECT_TRUE(problem().isEmpty());
    apply()->click();
    EXPECT_TRUE(settings().contains("TrustedCertificates=own.pem")) << settings().constData();
}

// A walk going on keeps the settings it started with; the next one takes what was applied.
// A value applied alone leaves the others as the window's user set them.
TEST_F(SettingsWindowTest, AWalkGoingOnKeepsItsSettingsAndTheNextTakesTheApplied)
{
    LocalHttpServer server;
    server.setAnswer("/robots.txt", LocalHttpServer::Answer::of(LocalHttpServer::Answer::Kind::Hang));
    // "Missing Field", for the contact details and for the category: walk all the same.
    dialogs.answer(true);
    dialogs.answer(true);
    ws().spider.MapButtonClick(server.url("/index.htm"));
    ASSERT_TRUE(ws().spider.isRunning());
    ws().run.setLiveForms(false); // as the Submit page's box sets it for this session
    typeInto(field<QLineEdit>("SettingSpiderPagesInFlight"), QStringLiteral("8"));
    apply()->click();
    EXPECT_TRUE(settings().contains("\nPagesInFlight=8\n"));
    EXPECT_EQ(ws().spider.pagesInFlight(), 4);
    ws().spider.MapAbortClick();
    ASSERT_TRUE(waitUntil([&] { return !ws().spider.isRunning(); }));
    EXPECT_EQ(ws().spider.pagesInFlight(), 8);
    EXPECT_FALSE(ws().run.liveForms());
}
