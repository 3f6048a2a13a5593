#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The parts of an address such as "http://user:pw@host:8080/path?q". The path is
// everything from the first "/" after the host, that "/" included, and is empty when
// there is none; parts that are absent are empty.
struct TAddress
{
    QByteArray scheme;
    QByteArray user;
    QByteArray password;
    QByteArray host;
    QByteArray port;
    QByteArray path;
};

TAddress SplitAddress(QByteArrayView address);

// The host as an address rebuilt from a page names it: with the port the page address
// was written with, so that a site on another port is asked on that port.
QByteArray hostWithPort(const TAddress &address);

// Scheme, "://" and hostWithPort: the start of an address rebuilt from a page. An
// address without a scheme is requested as http, so that is the scheme it gets.
QByteArray originOf(const TAddress &address);

// The name a site's pages are named after: the host without a "www." start (the first
// four characters go when "www." stands anywhere in it), cut before its first "."; empty
// when the host has no ".".
QByteArray hostBaseName(QByteArrayView address);

// The bytes for which `encode` holds written as "%" and two hex digits, the others as
// they stand.
QByteArray percentEncoded(const QByteArray &bytes, bool (*encode)(unsigned char));

// A link as a browser takes it from a page: tabs and line breaks written inside it are
// dropped, and the other control bytes (NUL and DEL among them) are percent-encoded, so
// that no list the link is kept in is cut or broken by it.
QByteArray linkFromPage(QByteArrayView raw);

// The scheme a link begins with, lower-cased, as the URL standard reads one (a letter,
// then letters, digits, "+", "-" or ".", then ":"); empty when the link has none and is
// relative.
QByteArray schemeOf(QByteArrayView link);

// The address with its scheme and host in lower case: both are compared without regard to
// case, so two spellings of one site become one address. The rest stays as written.
QByteArray withLowerCaseOrigin(QByteArray address);

// A service's base address (scheme, host, port) as written in the settings or on a
// command line, without the trailing "/" that the paths added to it begin with.
QByteArray baseAddress(QByteArrayView address);
