#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>

// Engine databases, custom databases and batch page lists are lists of lines kept on
// disk scrambled by a byte-wise running key, so that they are not read or edited with a
// text editor. It is no protection: there is no user key and no integrity check.
//
// File layout: exactly the scrambled bytes of the list's text (every line followed by
// CR LF), nothing else. The key starts at StartKey; after each byte
//     key = ((key + scrambled byte) * Multiplier + Addend) mod 65536
// and a plain byte is the stored byte XOR the high byte of the key.
namespace Scramble {
inline constexpr std::uint16_t StartKey = 0x3A7D;
inline constexpr std::uint16_t Multiplier = 0x9E35;
inline constexpr std::uint16_t Addend = 0x2F61;

QByteArray scrambleBytes(QByteArrayView plain);
QByteArray unscrambleBytes(QByteArrayView stored);
} // namespace Scramble

// The lines of a scrambled file; `whole` as readTextLines gives it. Throws UserError
// "Cannot open file <path>"; the caller's list is only replaced after a successful read.
QList<QByteArray> ReadScrambledList(const QString &path, bool *whole = nullptr);

// Writes the lines scrambled, replacing the file whole.
// Throws UserError "Cannot create file <path>".
void WriteScrambledList(const QList<QByteArray> &lines, const QString &path);

// The lines of a database file, kept scrambled or as plain text (which of the two, the
// file's name says, by a rule of the caller's); `whole` as readTextLines gives it.
// Reading throws UserError "Cannot open file <path>", writing "Cannot create file <path>".
QList<QByteArray> readDatabaseLines(const QString &path, bool scrambled, bool *whole = nullptr);
void writeDatabaseLines(const QList<QByteArray> &lines, const QString &path, bool scrambled);

// Scrambles the bytes of source as they are (no line handling) into target, which may
// be the same file. Throws UserError on a failed read or write.
void ScrambleFile(const QString &source, const QString &target);
