// Proxy settings: the panel on the site information page, the settings file with its
// protected password, and the values every client takes at start-up. A port the client
// cannot use is tested with the HTTP client, in tests/core/HttpClientTest.cpp.

#include "core/workspace/Workspace.h"
#include "core/net/THttpCli.h"
#include "core/settings/ProxyPassword.h"
#include "support/Printers.h"
#include "support/WindowFixture.h"

#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

class ProxyWindow : public WindowFixture
{
protected:
    void SetUp() override
    {
        fx.copyTemplate();
        QFile::remove(fx.path(QStringLiteral("rkd.ini")));
    }
    QByteArray settings() const { return fx.read(QStringLiteral("rkd.ini")); }
    // The radio buttons, whose names the database choice uses too.
    QRadioButton *radio(const char *name) const
    {
        return find<QWidget>("ProxyPanel")->findChild<QRadioButton *>(QString::fromLatin1(name));
    }
    // A click on the button's text, as QTest's click at the middle of a wide row misses it.
    void choose(const char *name) { radio(name)->click(); }
};

TEST_F(ProxyWindow, ApplyStoresThePanelAndTheNextStartUsesIt)
{
    open();
    EXPECT_TRUE(radio("RadioButton3")->isChecked());
    EXPECT_TRUE(text("HttpProxy").isEmpty());
    EXPECT_TRUE(ws().crawler.Http1().proxyHost().isEmpty());

    window->notebook()->setCurrentIndex(TTamblin::SiteInfo);
    press("ProxySet");
    EXPECT_TRUE(find<QWidget>("ProxyPanel")->isVisible());
    EXPECT_FALSE(find<QTabWidget>("PageControl1")->isVisible());
    type("HttpProxy", QStringLiteral("proxy1"));
    type("HttpPort", QStringLiteral("8080"));
    type("HttpUsername", QStringLiteral("u"));
    type("HttpPass", QStringLiteral("secret"));
    choose("RadioButton2");
    press("ProxyApply");
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(find<QLabel>("ProxyStatus")->text().startsWith(QStringLiteral("Saved the proxy settings to ")));
    const QByteArray file = settings();
    EXPECT_TRUE(file.contains("[Proxy]\r\nProxyHost=proxy1\r\nProxyPassword=sodium:")) << file.constData();
    EXPECT_TRUE(file.contains("\r\nProxyPort=8080\r\nProxyUserName=u\r\nKeyProxy=1\r\n")) << file.constData();
    EXPECT_FALSE(file.contains("secret"));
    // The running program keeps the values it started with.
    EXPECT_TRUE(ws().spider.client().proxyHost().isEmpty());
    press("ProxyClose");
    EXPECT_FALSE(find<QWidget>("ProxyPanel")->isVisible());
    EXPECT_TRUE(find<QTabWidget>("PageControl1")->isVisible());

    open(); // the next start
    window->notebook()->setCurrentIndex(TTamblin::SiteInfo);
    press("ProxySet");
    EXPECT_TRUE(radio("RadioButton2")->isChecked());
    EXPECT_EQ(ws().proxy.password, "secret");
    EXPECT_EQ(text("HttpPass"), QStringLiteral("secret"));
    for (THttpCli *client : {&ws().batchClient, &ws().spider.client(), &ws().extractor.client(), &ws().crawler.Http1(),
                             &ws().crawler.Http2(), &ws().meta.Httpget(), &ws().update.client()})
        EXPECT_EQ(client->proxyHost(), "proxy1");

    // Not behind a proxy: the submission requests go direct at once, the clients of the
    // start-up keep their proxy.
    choose("RadioButton3");
    EXPECT_FALSE(ws().proxy.behindProxy);
    EXPECT_EQ(ws().proxy.host, "proxy1");
    EXPECT_EQ(ws().spider.client().proxyHost(), "proxy1");
}

TEST_F(ProxyWindow, APlainPasswordIsReadAndProtectedAtTheNextApply)
{
    fx.write(QStringLiteral("rkd.ini"),
             "[Other]\r\nkept=1\r\n[Proxy]\r\nKeyProxy=2\r\nProxyHost=p\r\nProxyPassword=plain\r\n");
    open();
    window->notebook()->setCurrentIndex(TTamblin::SiteInfo);
    press("ProxySet");
    EXPECT_TRUE(radio("RadioButton2")->isChecked());
    EXPECT_EQ(ws().proxy.password, "plain");
    press("ProxyApply");
    EXPECT_FALSE(settings().contains("=plain"));
    EXPECT_TRUE(settings().startsWith("[Other]\r\nkept=1\r\n"));
    EXPECT_EQ(ProxyPassword::open(settings().mid(settings().indexOf("sodium:")).split('\r').first()), "plain");

    // A key that is gone leaves an empty password and says so, once.
    ASSERT_TRUE(QFile::remove(ProxyPassword::keyPath()));
    open();
    EXPECT_EQ(ws().proxy.password, "");
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Proxy Setup"));
    EXPECT_TRUE(ProxyPassword::open("sodium:AAAA") == std::nullopt);
}

TEST_F(ProxyWindow, AKeyOthersMayReadIsRefusedWithTheWayToMendIt)
{
    fx.write(QStringLiteral("rkd.ini"), "[Proxy]\r\nKeyProxy=1\r\nProxyHost=p\r\nProxyPassword=secret\r\n");
    open();
    window->notebook()->setCurrentIndex(TTamblin::SiteInfo);
    press("ProxySet");
    press("ProxyApply"); // the key is made, for the user alone
    const QString key = ProxyPassword::keyPath();
    ASSERT_TRUE(QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                               | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                               | QFileDevice::WriteOther));
    const QString refusal =
        QStringLiteral("Permissions 0666 for '%1' are too open: the key of the proxy password must "
                       "be readable by you alone, and is not used. Run chmod 600 '%1' and try again.")
            .arg(key);
    // At start-up the password is not opened with it, and the user is told how to mend it.
    dialogs.clear();
    open();
    EXPECT_EQ(ws().proxy.password, "");
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].text, refusal);
    // Nothing is sealed with it either.
    const QByteArray before = settings();
    window->notebook()->setCurrentIndex(TTamblin::SiteInfo);
    press("ProxySet");
    type("HttpPass", QStringLiteral("typed again"));
    press("ProxyApply");
    EXPECT_EQ(dialogs.errors(), QStringList{refusal});
    EXPECT_EQ(settings(), before);
    QFile::remove(key); // the next test makes its own
}
