#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text that comes from outside (a server's reason phrase, a name or address from a
// downloaded or crawled database) is shown in logs, lists, reports and on terminals only
// through these, so that it can neither break a line, nor fake lines of its own, nor
// send a terminal control sequences, nor grow without bound.
namespace RemoteText {

// The longest reason phrase kept for showing and storing.
inline constexpr qsizetype MaxReasonPhrase = 200;
// The longest line of a log, a list or a terminal.
inline constexpr qsizetype MaxLine = 1024;

// Every control character becomes a blank: the bytes 0-31 and 127, and where the text
// is shown as UTF-8 the C1 controls and the line and paragraph separators (U+2028,
// U+2029), where it is shown as Latin-1 the bytes 128-159. Each character gives one blank.
QByteArray blanked(const QByteArray &text);

// At most `maxBytes` bytes, cut before a character of UTF-8 text rather than inside it.
QByteArray cut(const QByteArray &text, qsizetype maxBytes);

// A line fit to show: cut, then blanked.
inline QByteArray shown(const QByteArray &text, qsizetype maxBytes = MaxLine)
{
    return blanked(cut(text, maxBytes));
}

// The same line as the text of a widget or a status line: shown, then read as stored
// bytes are (UTF-8 when valid, else Latin-1).
QString shownLine(const QByteArray &text, qsizetype maxBytes = MaxLine);

} // namespace RemoteText
