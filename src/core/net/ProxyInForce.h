#pragma once

#include <QByteArray>

// Whether requests go through an HTTP proxy, and which: the values of the settings file's
// section "Proxy".
struct TProxySettings
{
    bool behindProxy = false;
    QByteArray host;
    QByteArray port;
    QByteArray userName;
    QByteArray password;

    bool operator==(const TProxySettings &) const = default;
};

// The one place that says which proxy the HTTP clients of the process go through; every
// client reads it when a request starts. The values are loaded once at start-up. Two rules read them:
// the clients of the program go through the proxy when the settings said so at start-up;
// the submission requests follow the behind-a-proxy choice of the moment, and so go
// direct as soon as the user chooses so, without waiting for the next start.
namespace ProxyInForce {

enum class Rule {
    AsAtStart, // the choice loaded at start-up
    AsChosenNow // the choice of the moment
};

// The start-up: the values and the choice they bring.
void load(const TProxySettings &settings);
// The user's choice of the moment; the values stay those of the start-up.
void choose(bool behindProxy);
// Back to no proxy at all, as before any start-up: for tests, which start many times in
// one process.
void reset();

// The values loaded at start-up, with the choice of the moment.
const TProxySettings &values();
// The proxy a request under `rule` goes through; an empty host means direct.
TProxySettings route(Rule rule);

} // namespace ProxyInForce
