#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QGroupBox;
class QPlainTextEdit;
class QWidget;

// Multi-line boxes that hold a list of lines: their control name, their lines as the
// user typed them, and lines shown by the program, which never come back as typing.

// A memo without word wrap, with the control name that tests and style sheets use.
QPlainTextEdit *namedMemo(const char *objectName, QWidget *parent);

// The lines the user typed (UTF-8); a line break at the very end adds no line.
QList<QByteArray> memoLines(const QPlainTextEdit *memo);

// Shows the lines. A memo that holds them already is left alone, so that a line break
// just typed at its end is not undone; what is shown sends no change signal, so shown
// bytes that no one touched are never re-encoded.
void showLines(QPlainTextEdit *memo, const QList<QByteArray> &lines);

// A memo in a group box of that title.
QGroupBox *memoGroup(const QString &title, QPlainTextEdit *memo, QWidget *parent);
