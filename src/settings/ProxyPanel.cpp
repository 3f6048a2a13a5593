#include "ProxyPanel.h"

#include "data/Dialogs.h"
#include "settings/ProxyPassword.h"

ProxyPanel::ProxyPanel(QString settingsFile, TProxySettings &inForce, Dialogs &dialogs, QObject *parent)
    : QObject(parent), m_settingsFile(std::move(settingsFile)), m_inForce(inForce), m_dialogs(dialogs)
{
}

void ProxyPanel::setValues(const TProxySettings &values)
{
    m_values = values;
    // The submission requests that follow go through the proxy of the start-up, or direct.
    m_inForce.behindProxy = values.behindProxy;
    Q_EMIT valuesChanged();
}

void ProxyPanel::LoadProxySettings()
{
    bool passwordLost = false;
    m_values = ::LoadProxySettings(m_settingsFile, &passwordLost);
    m_inForce = m_values;
    Q_EMIT valuesChanged();
    if (passwordLost)
        m_dialogs.information(QStringLiteral("Proxy Setup"),
                              QStringLiteral("The proxy password kept in the settings cannot be opened with this "
                                             "account's key (%1 is missing or has changed). Type the password again "
                                             "on the proxy panel and press Apply.")
                                  .arg(ProxyPassword::keyPath()));
}

void ProxyPanel::SaveProxySettings()
{
    showingErrors(m_dialogs, [&] { ::SaveProxySettings(m_settingsFile, m_values); });
}
