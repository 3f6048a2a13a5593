/*
 * Splits bytes into lines with one splitter that takes its text in pieces: splitLines() feeds it
 * once, readTextLines() block by block. An unfinished line, or a CR whose LF may still follow, is
 * carried over in the splitter's members, so the lines do not depend on where a block ends. For
 * writing, joinLines() builds the whole text before the file is touched.
 */
#include "TextLines.h"

#include "FileIO.h"
#include "UserError.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Splits text that arrives in pieces into lines.
class LineSplitter
{
public:
    explicit LineSplitter(NulByte nul) : m_nulEndsText(nul == NulByte::EndsText) { }

    bool ended() const { return m_ended; }

    void feed(QByteArrayView text)
    {
        const char *p = text.data();
        const qsizetype n = text.size();
        qsizetype i = 0;
        // An empty piece must leave before p[0] is read, and it keeps a pending m_skipLineFeed for
        // the next piece.
        if (m_ended || n == 0)
            return;
        if (m_skipLineFeed) {
            m_skipLineFeed = false;
            if (p[0] == '\n')
                i = 1;
        }
        while (i < n) {
            qsizetype j = i;
            while (j < n && p[j] != '\r' && p[j] != '\n' && !(p[j] == '\0' && m_nulEndsText))
                ++j;
            if (j == n) {
                m_partial.append(p + i, j - i);
                return;
            }
            // A NUL gets here only when it ends the text; otherwise the scan above has passed over
            // it. What stood before it on its line becomes the last line in finish().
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
            // CR LF is one break, also when the CR ends one piece and the LF starts the next.
            if (p[j] == '\r') {
                if (j + 1 < n) {
                    if (p[j + 1] == '\n')
                        ++j;
                } else {
                    // For "ab\r" followed by "\ncd", the first piece gives "ab" and sets this
                    // flag; the second drops its LF and leaves "cd" in m_partial.
                    m_skipLineFeed = true;
                }
            }
            i = j + 1;
        }
    }

    // Moves the lines out, so it is called once, after the last piece. "a\r\n" gives one line,
    // "a\r\n\r\n" gives two, the second empty.
    QList<QByteArray> finish()
    {
        if (!m_partial.isEmpty())
            m_lines.append(std::move(m_partial));
        return std::move(m_lines);
    }

private:
    const bool m_nulEndsText;
    QList<QByteArray> m_lines;
    QByteArray m_partial;
    bool m_skipLineFeed = false;
    bool m_ended = false;
};

} // namespace

QList<QByteArray> splitLines(QByteArrayView text, NulByte nul)
{
    LineSplitter splitter(nul);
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

QList<QByteArray> readTextLines(const QString &path, const BlockDecoder &decode, bool *whole)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw UserError(PlatformMessages::cannotOpenFile(path));
    constexpr qsizetype BlockSize = 64 * 1024;
    QByteArray block(BlockSize, Qt::Uninitialized);
    LineSplitter splitter(NulByte::EndsText);
    qint64 total = 0;
    while (!splitter.ended()) {
        const qint64 got = file.read(block.data(), BlockSize);
        if (got < 0)
            throw UserError(PlatformMessages::cannotOpenFile(path));
        if (got == 0)
            break;
        // Counted as read, not as the file says: a device never ends.
        if ((total += got) > MaxFileBytes)
            throw UserError(PlatformMessages::fileTooLarge(path, MaxFileBytes));
        // Decoding comes before splitting, so breaks and NULs are recognised in the decoded bytes.
        // A read may return less than BlockSize, so the decoder cannot count on full blocks.
        if (decode)
            decode(reinterpret_cast<unsigned char *>(block.data()), got);
        splitter.feed(QByteArrayView(block.constData(), got));
    }
    // A NUL as the very last byte also makes this false.
    if (whole)
        *whole = !splitter.ended();
    return splitter.finish();
}

QList<QByteArray> readTextDocument(const QString &path)
{
    bool whole = true;
    QList<QByteArray> lines = readTextLines(path, {}, &whole);
    if (!whole)
        throw UserError(PlatformMessages::notATextDocument(path));
    return lines;
}

void writeTextLines(const QList<QByteArray> &lines, const QString &path)
{
    writeWholeFile(path, joinLines(lines));
}
