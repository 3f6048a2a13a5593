#pragma once

#include <QByteArray>
#include <QByteArrayView>

// A form value encoded as a browser encodes a form field for
// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a space becomes
// "+", every other byte becomes %XX.
QByteArray formEncode(QByteArrayView value);
void appendFormEncoded(QByteArray &out, QByteArrayView value);

// A value as a form sends it: a browser reads every line break of the page as one line
// feed and sends each as CR LF.
QByteArray withCrLf(const QByteArray &value);

// A form-encoded name or value as the server reads it: "+" a space, %XX the byte.
QByteArray formDecode(QByteArrayView encoded);
