#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// Where a form sends its data, worked out as a browser works it out: relative to the
// page's base address (the first <base href>, else the address the page came from after
// redirects), by the rules of RFC 3986 as QUrl implements them.
namespace FormAnalyser {

// Page hosts whose forms post to another host: (page host, substitute). Host names have
// no case, so they are compared without it; a substitute may name a port ("host:8080").
using HostAliasTable = QList<std::pair<QByteArray, QByteArray>>;

// The section of the settings file that holds the table, one "page host=substitute" line
// per pair. A missing file or section gives an empty table.
inline constexpr QByteArrayView HostAliasSection = "HostAlias";
HostAliasTable LoadHostAliasTable(const QString &settingsFile);

// The href of the page's first <base> that has one, its character references decoded;
// nothing without one.
std::optional<QByteArray> baseHref(QByteArrayView page);

// Resolves the actions of one page's forms. Parsing the page's addresses once serves
// every form on it.
class FormActions
{
public:
    // `documentUrl`: the address the page came from, after redirects; `baseHref` as
    // baseHref() found it. An address without a scheme is http, as it is requested.
    FormActions(QByteArrayView documentUrl, const std::optional<QByteArray> &baseHref, const HostAliasTable *aliases);

    // The address a browser sends the form to, for the value of its action attribute
    // (nothing when the form has none), percent-encoded as a browser requests it and
    // without a fragment. A GET form's data replaces the action's query, so a GET action
    // is the address without its query and with a "?" after it, ready for the data to be
    // appended. Empty when the form sends nowhere a request can go: no http or https
    // address, or no address at all.
    QByteArray resolve(const std::optional<QByteArray> &action, bool get) const;

private:
    QUrl m_document;
    QUrl m_base;
};

} // namespace FormAnalyser
