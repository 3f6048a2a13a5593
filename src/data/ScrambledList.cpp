#include "ScrambledList.h"

#include "FileIO.h"
#include "UserError.h"

#include <QFile>
#include <QFileInfo>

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

namespace {

// Splits text that arrives in pieces into lines: a line ends at CR, LF or CR LF, a NUL
// ends the text, and a last line without a break counts while an empty one does not.
class LineSplitter
{
public:
    bool ended() const { return m_ended; }

    void feed(QByteArrayView text)
    {
        const char *p = text.data();
        const qsizetype n = text.size();
        qsizetype i = 0;
        if (m_ended || n == 0)
            return;
        if (m_skipLineFeed) {
            m_skipLineFeed = false;
            if (p[0] == '\n')
                i = 1;
        }
        while (i < n) {
            qsizetype j = i;
            while (j < n && p[j] != '\r' && p[j] != '\n' && p[j] != '\0')
                ++j;
            if (j == n) {
                m_partial.append(p + i, j - i);
                return;
            }
            if (p[j] == '\0') {
                m_partial.append(p + i, j - i);
                m_ended = true;
                return;
            }
            if (m_partial.isEmpty()) {
                m_lines.append(QByteArray(p + i, j - i));
            } else {
                m_partial.append(p + i, j - i);
                m_lines.append(std::move(m_partial));
                m_partial = QByteArray();
            }
            if (p[j] == '\r') {
                if (j + 1 < n) {
                    if (p[j + 1] == '\n')
                        ++j;
                } else {
                    m_skipLineFeed = true;
                }
            }
            i = j + 1;
        }
    }

    QList<QByteArray> finish()
    {
        if (!m_partial.isEmpty())
            m_lines.append(std::move(m_partial));
        return std::move(m_lines);
    }

private:
    QList<QByteArray> m_lines;
    QByteArray m_partial;
    bool m_skipLineFeed = false;
    bool m_ended = false;
};

// Reads a file block by block through one small buffer, so that a database of many
// megabytes costs the memory of its lines and not a second copy of the file.
template<typename Decode>
QList<QByteArray> readLines(const QString &path, Decode decode)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw UserError(PlatformMessages::cannotOpenFile(path));
    constexpr qsizetype BlockSize = 64 * 1024;
    QByteArray block(BlockSize, Qt::Uninitialized);
    LineSplitter splitter;
    while (!splitter.ended()) {
        const qint64 got = file.read(block.data(), BlockSize);
        if (got < 0)
            throw UserError(PlatformMessages::cannotOpenFile(path));
        if (got == 0)
            break;
        decode(reinterpret_cast<unsigned char *>(block.data()), got);
        splitter.feed(QByteArrayView(block.constData(), got));
    }
    return splitter.finish();
}

} // namespace

QList<QByteArray> splitLines(QByteArrayView text)
{
    LineSplitter splitter;
    splitter.feed(text);
    return splitter.finish();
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
    Scramble::Unscrambler unscrambler;
    return readLines(path, [&unscrambler](unsigned char *p, qsizetype n) { unscrambler.apply(p, n); });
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
    return readLines(path, [](unsigned char *, qsizetype) {});
}

void WriteTextLines(const QList<QByteArray> &lines, const QString &path)
{
    writeWholeFile(path, joinLines(lines));
}
