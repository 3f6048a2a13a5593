#include "RemoteText.h"

#include "TextCodec.h"

namespace RemoteText {

namespace {

bool isPlainAscii(QByteArrayView text)
{
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7f)
            return false;
    }
    return true;
}

// The length of the UTF-8 sequence that starts with `lead` (valid text assumed).
qsizetype sequenceLength(unsigned char lead)
{
    return lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
}

bool isControlOrSeparator(QByteArrayView sequence)
{
    const auto b0 = static_cast<unsigned char>(sequence[0]);
    const auto b1 = static_cast<unsigned char>(sequence[1]);
    if (sequence.size() == 2) // U+0080..U+009F
        return b0 == 0xc2 && b1 < 0xa0;
    // U+2028 and U+2029
    return sequence.size() == 3 && b0 == 0xe2 && b1 == 0x80
           && (static_cast<unsigned char>(sequence[2]) == 0xa8 || static_cast<unsigned char>(sequence[2]) == 0xa9);
}

} // namespace

QByteArray blanked(const QByteArray &text)
{
    if (isPlainAscii(text))
        return text;
    // Shown as UTF-8 when it is valid UTF-8, else as Latin-1: clean what the view would show.
    const bool utf8 = text.isValidUtf8();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7f || (!utf8 && b >= 0x80 && b < 0xa0)) {
            out += ' ';
            ++i;
        } else if (utf8 && b >= 0x80) {
            const QByteArrayView sequence = QByteArrayView(text).sliced(i, sequenceLength(b));
            if (isControlOrSeparator(sequence))
                out += ' ';
            else
                out += sequence;
            i += sequence.size();
        } else {
            out += char(b);
            ++i;
        }
    }
    return out;
}

QByteArray cut(const QByteArray &text, qsizetype maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    qsizetype end = maxBytes;
    if (text.isValidUtf8()) {
        // Back to the start of the character the cut falls into.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
            --end;
    }
    return text.first(end);
}

QString shownLine(const QByteArray &text, qsizetype maxBytes)
{
    return shownText(shown(text, maxBytes));
}

} // namespace RemoteText
