#include "AddressSplit.h"

TAddress SplitAddress(QByteArrayView address)
{
    TAddress parts;
    QByteArrayView rest = address;
    const qsizetype schemeEnd = rest.indexOf("://");
    if (schemeEnd >= 0) {
        parts.scheme = rest.first(schemeEnd).toByteArray();
        rest = rest.sliced(schemeEnd + 3);
    }
    const qsizetype slash = rest.indexOf('/');
    QByteArrayView authority = slash < 0 ? rest : rest.first(slash);
    if (slash >= 0)
        parts.path = rest.sliced(slash).toByteArray();

    // The last "@" counts, so a password may contain one: "u:p@q@h" gives password "p@q" and host
    // "h".
    const qsizetype at = authority.lastIndexOf('@');
    if (at >= 0) {
        const QByteArrayView userInfo = authority.first(at);
        const qsizetype colon = userInfo.indexOf(':');
        parts.user = (colon < 0 ? userInfo : userInfo.first(colon)).toByteArray();
        if (colon >= 0)
            parts.password = userInfo.sliced(colon + 1).toByteArray();
        authority = authority.sliced(at + 1);
    }
    // A bracketed IPv6 host keeps its colons.
    const qsizetype bracket = authority.startsWith('[') ? authority.indexOf(']') : -1;
    // The search starts at the closing bracket: in "[::1]:80" that is index 4, so the colon at 5
    // splits off port "80".
    const qsizetype colon = authority.indexOf(':', bracket < 0 ? 0 : bracket);
    parts.host = (colon < 0 ? authority : authority.first(colon)).toByteArray();
    if (colon >= 0)
        parts.port = authority.sliced(colon + 1).toByteArray();
    return parts;
}

QByteArray hostWithPort(const TAddress &address)
{
    return address.port.isEmpty() ? address.host : address.host + ':' + address.port;
}

QByteArray originOf(const TAddress &address)
{
    return (address.scheme.isEmpty() ? QByteArrayLiteral("http") : address.scheme) + "://" + hostWithPort(address);
}

QByteArray hostBaseName(QByteArrayView address)
{
    QByteArray name = SplitAddress(address).host;
    if (name.contains("www."))
        name.remove(0, 4);
    const qsizetype dot = name.indexOf('.');
    return dot < 0 ? QByteArray() : name.first(dot);
}

QByteArray percentEncoded(const QByteArray &bytes, bool (*encode)(unsigned char))
{
    // Counting first lets unchanged input be returned as it is and the result be sized exactly: 10
    // bytes with 2 to encode need 14.
    qsizetype count = 0;
    for (const char c : bytes)
        count += encode(static_cast<unsigned char>(c));
    if (count == 0)
        return bytes;
    static constexpr char Hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() + 2 * count);
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (encode(u)) {
            out += '%';
            out += Hex[u >> 4];
            out += Hex[u & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray linkFromPage(QByteArrayView raw)
{
    QByteArray link = raw.toByteArray();
    // These three have to go before the encoding, which would otherwise turn a tab into "%09".
    link.removeIf([](char c) { return c == '\t' || c == '\r' || c == '\n'; });
    return percentEncoded(link, [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

QByteArray schemeOf(QByteArrayView link)
{
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (link.isEmpty() || !isLetter(link[0]))
        return {};
    // The first byte that cannot belong to a scheme ends the search, so the colon in "page?x=a:b"
    // is not mistaken for one.
    for (qsizetype i = 1; i < link.size(); ++i) {
        const char c = link[i];
        if (c == ':')
            return link.first(i).toByteArray().toLower();
        if (!isLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return {};
    }
    return {};
}

QByteArray withLowerCaseOrigin(QByteArray address)
{
    const qsizetype schemeEnd = address.indexOf("://");
    if (schemeEnd < 0)
        return address;
    const qsizetype hostStart = schemeEnd + 3;
    qsizetype authorityEnd = hostStart;
    while (authorityEnd < address.size() && !QByteArrayView("/?#").contains(address[authorityEnd]))
        ++authorityEnd;
    // The user name and password before an "@" keep their case.
    const qsizetype at = QByteArrayView(address).first(authorityEnd).lastIndexOf('@');
    const qsizetype host = at >= hostStart ? at + 1 : hostStart;
    const auto lower = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (address[i] >= 'A' && address[i] <= 'Z')
                address[i] = char(address[i] + ('a' - 'A'));
        }
    };
    lower(0, schemeEnd);
    lower(host, authorityEnd);
    return address;
}

QByteArray baseAddress(QByteArrayView address)
{
    while (address.endsWith('/'))
        address.chop(1);
    return address.toByteArray();
}
