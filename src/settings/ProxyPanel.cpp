/*
 * Keeps the panel's values beside the values in force. Loading replaces both sets, editing changes
 * the panel's set and only the behindProxy flag in force, and saving writes the panel's set to the
 * settings file.
 */
#include "ProxyPanel.h"

#include "data/Dialogs.h"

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
    QString passwordProblem;
    m_values = ::LoadProxySettings(m_settingsFile, &passwordProblem);
    m_inForce = m_values;
    Q_EMIT valuesChanged();
    // A password problem is only reported; the values have been taken and announced by then.
    if (!passwordProblem.isEmpty())
        m_dialogs.information(QStringLiteral("Proxy Setup"), passwordProblem);
}

void ProxyPanel::SaveProxySettings()
{
    if (showingErrors(m_dialogs, [&] { ::SaveProxySettings(m_settingsFile, m_values); }))
        Q_EMIT saved(QStringLiteral("Saved the proxy settings to %1").arg(m_settingsFile));
}
