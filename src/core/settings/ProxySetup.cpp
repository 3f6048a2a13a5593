/*
 * Keeps one copy of the proxy values and moves it between the settings file, the panel's signals
 * and ProxyInForce; failures end in a dialog.
 */
#include "ProxySetup.h"

#include "core/data/Dialogs.h"
#include "core/settings/ProxySettings.h"

ProxySetup::ProxySetup(QString settingsFile, Dialogs &dialogs, QObject *parent)
    : QObject(parent),
      m_settingsFile(std::move(settingsFile)),
      m_dialogs(dialogs)
{
}

void ProxySetup::setValues(const TProxySettings &values)
{
    m_values = values;
    ProxyInForce::choose(values.behindProxy);
    Q_EMIT valuesChanged();
}

void ProxySetup::LoadProxySettings()
{
    QString passwordProblem;
    m_values = LoadProxyInForce(m_settingsFile, &passwordProblem);
    Q_EMIT valuesChanged();
    if (!passwordProblem.isEmpty())
        m_dialogs.information(QStringLiteral("Proxy Setup"), passwordProblem);
}

void ProxySetup::SaveProxySettings()
{
    // The leading :: reaches the free function; without it the call would name this member.
    // `saved` goes out only when the write raised no error.
    if (showingErrors(m_dialogs, [&] { ::SaveProxySettings(m_settingsFile, m_values); }))
        Q_EMIT saved(QStringLiteral("Saved the proxy settings to %1").arg(m_settingsFile));
}
