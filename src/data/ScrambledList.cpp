#include "ScrambledList.h"

#include "FileIO.h"

namespace Scramble {

namespace {
inline std::uint16_t nextKey(std::uint16_t key, unsigned char scrambled)
{
    return static_cast<std::uint16_t>((key + scrambled) * Multiplier + Addend);
}
} // namespace

QByteArray scrambleBytes(QByteArrayView plain)
{
    QByteArray out(plain.size(), Qt::Uninitialized);
    const auto *in = reinterpret_cast<const unsigned char *>(plain.data());
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    std::uint16_t key = StartKey;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i] ^ (key >> 8));
        dst[i] = c;
        key = nextKey(key, c);
    }
    return out;
}

QByteArray unscrambleBytes(QByteArrayView stored)
{
    QByteArray out(stored.size(), Qt::Uninitialized);
    const auto *in = reinterpret_cast<const unsigned char *>(stored.data());
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    std::uint16_t key = StartKey;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const unsigned char c = in[i];
        dst[i] = static_cast<unsigned char>(c ^ (key >> 8));
        key = nextKey(key, c);
    }
    return out;
}

} // namespace Scramble

QList<QByteArray> splitLines(QByteArrayView text)
{
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text = text.first(nul);

    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.append(text.sliced(start, end - start).toByteArray());
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

QByteArray joinLines(const QList<QByteArray> &lines)
{
    qsizetype total = 0;
    for (const QByteArray &line : lines)
        total += line.size() + 2;
    QByteArray text;
    text.reserve(total);
    for (const QByteArray &line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

QList<QByteArray> ReadScrambledList(const QString &path)
{
    return splitLines(Scramble::unscrambleBytes(readWholeFile(path)));
}

void WriteScrambledList(const QList<QByteArray> &lines, const QString &path)
{
    writeWholeFile(path, Scramble::scrambleBytes(joinLines(lines)));
}

void ScrambleFile(const QString &source, const QString &target)
{
    writeWholeFile(target, Scramble::scrambleBytes(readWholeFile(source)));
}

QList<QByteArray> ReadTextLines(const QString &path)
{
    return splitLines(readWholeFile(path));
}

void WriteTextLines(const QList<QByteArray> &lines, const QString &path)
{
    writeWholeFile(path, joinLines(lines));
}
