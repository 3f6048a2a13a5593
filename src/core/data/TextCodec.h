#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Data is kept as bytes in the core. These two functions are the only road between
// bytes and the text of a widget, so that bytes shown and not edited are never rewritten.

// Text to show for stored bytes: UTF-8 when the bytes are valid UTF-8, else Latin-1
// (the single-byte code page older data files were written in).
QString shownText(QByteArrayView bytes);

// A tooltip that shows `text` as it stands: a tooltip that looks like markup is rendered
// as markup, and names and addresses from outside may hold "<b>" or "<img ...>".
QString plainToolTip(const QString &text);

// Bytes to store for text the user typed.
QByteArray typedBytes(const QString &text);
