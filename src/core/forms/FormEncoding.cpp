#include "FormEncoding.h"

#include <array>

namespace {

// The bytes a form field keeps as they are: letters, digits and "*-._".
constexpr std::array<bool, 256> KeptBytes = [] {
    std::array<bool, 256> kept{};
    for (int c = 0; c < 256; ++c)
        kept[std::size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*'
                               || c == '-' || c == '.' || c == '_';
    return kept;
}();

} // namespace

// Every request builds one of these; it is written into place rather than byte by byte.
void appendFormEncoded(QByteArray &out, QByteArrayView value)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    const qsizetype start = out.size();
    out.resize(start + 3 * value.size());
    char *d = out.data() + start;
    for (const char c : value) {
        const auto b = static_cast<unsigned char>(c);
        if (KeptBytes[b]) {
            *d++ = c;
        } else if (b == ' ') {
            *d++ = '+';
        } else {
            *d++ = '%';
            *d++ = Hex[b >> 4];
            *d++ = Hex[b & 15];
        }
    }
    out.truncate(d - out.constData());
}

QByteArray formEncode(QByteArrayView value)
{
    QByteArray out;
    appendFormEncoded(out, value);
    return out;
}

QByteArray withCrLf(const QByteArray &value)
{
    if (!value.contains('\r') && !value.contains('\n'))
        return value;
    QByteArray lines;
    lines.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r' || c == '\n') {
            lines += "\r\n";
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
        } else {
            lines += c;
        }
    }
    return lines;
}

QByteArray formDecode(QByteArrayView encoded)
{
    QByteArray text = encoded.toByteArray();
    text.replace('+', ' ');
    return QByteArray::fromPercentEncoding(text);
}
