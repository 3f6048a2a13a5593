/*
 * Turns bytes into display text, with Latin-1 as fallback, and back.
 */
#include "TextCodec.h"

QString shownText(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return QString::fromLatin1(bytes);
}

QByteArray typedBytes(const QString &text)
{
    return text.toUtf8();
}
