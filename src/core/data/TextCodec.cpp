/*
 * Turns stored bytes into widget text and back, and wraps tooltip text as escaped markup that
 * keeps spaces and line breaks.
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

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
