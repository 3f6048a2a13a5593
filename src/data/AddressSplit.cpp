/*
 * Takes addresses apart and puts pieces of them together again. SplitAddress does the cutting and
 * checks nothing; the helpers build on its parts, so an odd address gives odd or empty parts and
 * no error.
 */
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
    // The authority is cut off first, so that an "@" or ":" in the path is not taken for a login
    // or a port.
    const qsizetype slash = rest.indexOf('/');
    QByteArrayView authority = slash < 0 ? rest : rest.first(slash);
    if (slash >= 0)
        parts.path = rest.sliced(slash).toByteArray();

    // The last "@" counts, so a password may hold one: "u:p@q@host" gives user "u", password "p@q"
    // and host "host".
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
    // The search starts at the "]": in "[::1]:8080" that is index 4, so the colon at 5 splits host
    // "[::1]" from port "8080".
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

// An address without a scheme counts as http.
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

bool isHttpAddress(QByteArrayView address)
{
    const TAddress parts = SplitAddress(address);
    const QByteArray scheme = parts.scheme.toLower();
    return (scheme == "http" || scheme == "https") && !parts.host.isEmpty();
}

QByteArray baseAddress(QByteArrayView address)
{
    while (address.endsWith('/'))
        address.chop(1);
    return address.toByteArray();
}
