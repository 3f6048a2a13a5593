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

// The name a site's pages are named after: the host without a "www." start (the first
// four characters go when "www." stands anywhere in it), cut before its first "."; empty
// when the host has no ".".
QByteArray hostBaseName(QByteArrayView address);
