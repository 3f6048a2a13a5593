#pragma once

#include "core/net/ProxyInForce.h"

#include <QString>

// Reads section "Proxy" of the settings file. A missing file or section means no proxy
// and empty values; "KeyProxy" is a whole number, any value but 0 meaning behind a proxy.
// The password is read from its protected form (or as it stands, when it was written in
// plain text); one that cannot be opened reads as empty, and `passwordProblem` receives
// what the user is to be told (it stays empty when the password was read).
TProxySettings LoadProxySettings(const QString &settingsFile, QString *passwordProblem = nullptr);
// The same, and puts the values in force for every HTTP client (ProxyInForce): the
// program's start-up.
TProxySettings LoadProxyInForce(const QString &settingsFile, QString *passwordProblem = nullptr);

// Writes the section "Proxy": "ProxyHost", "ProxyPassword" (protected), "ProxyPort",
// "ProxyUserName" and "KeyProxy" ("1" or "0"), in this order; other sections stay.
// Throws UserError "Unable to write to <path>", and the UserError of ProxyPassword::protect
// when the password cannot be protected (the key cannot be made, or others may read it).
void SaveProxySettings(const QString &settingsFile, const TProxySettings &settings);
