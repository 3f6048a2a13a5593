/*
 * Reads and writes the "Proxy" section of the settings file as a TProxySettings. The password
 * passes through ProxyPassword both ways, protected on saving and opened on loading. A password
 * that cannot be opened does not fail a load: the other values still arrive, with a text saying
 * why.
 */
#include "ProxySettings.h"

#include "core/data/IniFile.h"
#include "core/data/UserError.h"
#include "core/settings/ProxyPassword.h"

TProxySettings LoadProxySettings(const QString &settingsFile, QString *passwordProblem)
{
    const IniDocument doc = TIniFile(settingsFile).snapshot();
    TProxySettings settings;
    settings.host = doc.value("Proxy", "ProxyHost").value_or(QByteArray());
    settings.port = doc.value("Proxy", "ProxyPort").value_or(QByteArray());
    QString problem;
    try {
        const std::optional<QByteArray> password =
            ProxyPassword::open(doc.value("Proxy", "ProxyPassword").value_or(QByteArray()));
        // A missing or plain-text entry comes back as it stands, so only a protected value that
        // cannot be opened gives nothing here.
        settings.password = password.value_or(QByteArray());
        if (!password)
            problem = QStringLiteral("The proxy password kept in the settings cannot be opened with this account's "
                                     "key (%1 is missing or has changed). Type the password again on the proxy "
                                     "panel and press Apply.")
                          .arg(ProxyPassword::keyPath());
    } catch (const UserError &e) {
        problem = e.message();
    }
    // Written on success too, so an empty text means no problem.
    if (passwordProblem)
        *passwordProblem = problem;
    settings.userName = doc.value("Proxy", "ProxyUserName").value_or(QByteArray());
    bool ok = false;
    const int keyProxy = doc.value("Proxy", "KeyProxy").value_or(QByteArray()).toInt(&ok);
    // Missing or non-numeric text counts as off; any number but 0 is on.
    settings.behindProxy = ok && keyProxy != 0;
    return settings;
}

TProxySettings LoadProxyInForce(const QString &settingsFile, QString *passwordProblem)
{
    const TProxySettings settings = LoadProxySettings(settingsFile, passwordProblem);
    ProxyInForce::load(settings);
    return settings;
}

void SaveProxySettings(const QString &settingsFile, const TProxySettings &settings)
{
    const TIniFile file(settingsFile);
    TIniFile::Batch batch(file);
    batch.WriteString("Proxy", "ProxyHost", settings.host);
    // protect() may throw UserError, and commit() is then not reached.
    batch.WriteString("Proxy", "ProxyPassword", ProxyPassword::protect(settings.password));
    batch.WriteString("Proxy", "ProxyPort", settings.port);
    batch.WriteString("Proxy", "ProxyUserName", settings.userName);
    batch.WriteString("Proxy", "KeyProxy", settings.behindProxy ? "1" : "0");
    batch.commit();
}
