#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>

// Text files are lines of bytes ended by CR LF. On reading, a line ends at CR, LF or
// CR LF; a last line without a break counts, a break at the very end adds no empty line.

enum class NulByte {
    EndsText, // lists: nothing after a NUL byte is read
    IsText, // INI files: a NUL is kept like any other byte, so rewriting loses nothing
};

QList<QByteArray> splitLines(QByteArrayView text, NulByte nul = NulByte::EndsText);

// Every line followed by CR LF.
QByteArray joinLines(const QList<QByteArray> &lines);

// The lines of a file, read block by block through one small buffer, so that a file of
// many megabytes costs the memory of its lines and not a second copy of the file. Each
// block passes through `decode` (in place) before it is split; a NUL ends the text.
// `whole`, when given, tells whether the text ran to the end of the file: a list that
// stopped at a NUL is not the whole file, and writing it back would lose the rest.
// Throws UserError "Cannot open file <path>".
using BlockDecoder = std::function<void(unsigned char *bytes, qsizetype size)>;
QList<QByteArray> readTextLines(const QString &path, const BlockDecoder &decode = {}, bool *whole = nullptr);

// The lines of a document that must be text: a NUL byte in it refuses it, with the
// UserError "<path> is not a text document: it holds a NUL byte", rather than cutting it.
// Throws UserError "Cannot open file <path>" when the file cannot be read.
QList<QByteArray> readTextDocument(const QString &path);

// Writes the lines, each followed by CR LF, replacing the file whole.
// Throws UserError "Cannot create file <path>".
void writeTextLines(const QList<QByteArray> &lines, const QString &path);
