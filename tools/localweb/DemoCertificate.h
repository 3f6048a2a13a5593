#pragma once

#include <QByteArray>

// A certificate of its own for the demo world's https: self-signed, for the names the demo
// world answers under (localhost, ffa.localhost, searx.localhost, altavista.localhost,
// indexnow.localhost and 127.0.0.1), with an EC P-256 key. Each program directory gets a
// fresh one, so that no key is shared between machines and none is kept in the sources.
namespace DemoCertificate {

struct Pem
{
    QByteArray certificate;
    QByteArray privateKey; // unencrypted: whoever may read it may serve as the demo world
};

// Valid from a day ago (a clock a little behind still takes it) for ten years. Throws
// UserError when OpenSSL cannot make it.
Pem make();

} // namespace DemoCertificate
