/*
 * Reads the proxy values from the settings file and hands them to an HTTP client.
 */
#include "ProxySettings.h"

#include "data/IniFile.h"
#include "net/THttpCli.h"

TProxySettings LoadProxySettings(const QString &settingsFile)
{
    const IniDocument doc = TIniFile(settingsFile).snapshot();
    TProxySettings settings;
    // A missing key becomes an empty value.
    settings.host = doc.value("Proxy", "ProxyHost").value_or(QByteArray());
    settings.port = doc.value("Proxy", "ProxyPort").value_or(QByteArray());
    settings.password = doc.value("Proxy", "ProxyPassword").value_or(QByteArray());
    settings.userName = doc.value("Proxy", "ProxyUserName").value_or(QByteArray());
    bool ok = false;
    const int keyProxy = doc.value("Proxy", "KeyProxy").value_or(QByteArray()).toInt(&ok);
    // A non-zero integer such as 1 or -1 counts as on; a missing key, or text that is not a
    // number, means no proxy.
    settings.behindProxy = ok && keyProxy != 0;
    return settings;
}

void ApplyProxySettings(THttpCli &client, const TProxySettings &settings)
{
    client.setProxy(settings.host, settings.port, settings.userName, settings.password);
}
