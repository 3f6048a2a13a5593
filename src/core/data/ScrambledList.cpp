#include "ScrambledList.h"

#include "FileIO.h"
#include "TextLines.h"

namespace Scramble {

namespace {

// The running key of the reader. It is kept in 32 bits and advanced as
// key*M + (c*M + A): the low 16 bits are those of the 16-bit arithmetic, and only one
// multiply-add stands between one key and the next, which is what bounds the speed.
class Unscrambler
{
public:
    void apply(unsigned char *p, qsizetype n)
    {
        std::uint32_t key = m_key;
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned char c = p[i];
            p[i] = static_cast<unsigned char>(c ^ (key >> 8));
            key = key * Multiplier + (std::uint32_t(c) * Multiplier + Addend);
        }
        m_key = key;
    }

private:
    std::uint32_t m_key = StartKey;
};

} // namespace

QByteArray scrambleBytes(QByteArrayView plain)
{
    QByteArray out(plain.size(), Qt::Uninitialized);
    const auto *in = reinterpret_cast<const unsigned char *>(plain.data());
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    std::uint32_t key = StartKey;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i] ^ (key >> 8));
        dst[i] = c;
        key = key * Multiplier + (std::uint32_t(c) * Multiplier + Addend);
    }
    return out;
}

QByteArray unscrambleBytes(QByteArrayView stored)
{
    QByteArray out = stored.toByteArray();
    Unscrambler().apply(reinterpret_cast<unsigned char *>(out.data()), out.size());
    return out;
}

} // namespace Scramble

QList<QByteArray> ReadScrambledList(const QString &path, bool *whole)
{
    Scramble::Unscrambler unscrambler;
    return readTextLines(
        path, [&unscrambler](unsigned char *p, qsizetype n) { unscrambler.apply(p, n); }, whole);
}

void WriteScrambledList(const QList<QByteArray> &lines, const QString &path)
{
    writeWholeFile(path, Scramble::scrambleBytes(joinLines(lines)));
}

QList<QByteArray> readDatabaseLines(const QString &path, bool scrambled, bool *whole)
{
    return scrambled ? ReadScrambledList(path, whole) : readTextLines(path, {}, whole);
}

void writeDatabaseLines(const QList<QByteArray> &lines, const QString &path, bool scrambled)
{
    if (scrambled)
        WriteScrambledList(lines, path);
    else
        writeTextLines(lines, path);
}

void ScrambleFile(const QString &source, const QString &target)
{
    writeWholeFile(target, Scramble::scrambleBytes(readWholeFile(source)));
}
