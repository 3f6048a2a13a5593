#include "FormAction.h"

#include "HtmlTags.h"
#include "core/data/AddressSplit.h"
#include "core/data/IniFile.h"
#include "core/data/TextCompare.h"
#include "core/net/WebAddress.h"

#include <QStringDecoder>

#include <cstring>

namespace FormAnalyser {

namespace {

// Page text as characters: UTF-8 when it is, else the Western single-byte charset that
// browsers assume for a page that names none.
QString pageText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

bool isC0OrSpace(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

// An address attribute as the URL parser takes it: without the control bytes and blanks
// around it, without tabs and line breaks inside it, and on a web address "\" is "/"
// before the query.
QByteArray addressText(QByteArrayView written)
{
    while (!written.isEmpty() && isC0OrSpace(written.front()))
        written = written.sliced(1);
    while (!written.isEmpty() && isC0OrSpace(written.back()))
        written.chop(1);
    QByteArray text;
    text.reserve(written.size());
    bool beforeQuery = true;
    for (const char c : written) {
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == '?' || c == '#')
            beforeQuery = false;
        text += (c == '\\' && beforeQuery) ? '/' : c;
    }
    return text;
}

// The page's own address as it is requested: one that does not begin with a scheme and
// "://" is http.
QUrl pageUrl(QByteArrayView address)
{
    QByteArray text = addressText(address);
    const QByteArray scheme = schemeOf(text);
    if (scheme.isEmpty() || !text.sliced(scheme.size() + 1).startsWith("//"))
        text.prepend("http://");
    // As a browser holds the page's address once it has parsed it: with its dot segments
    // resolved, so that a form without an action goes where one naming the page goes.
    const QUrl url(pageText(text), QUrl::TolerantMode);
    return url.resolved(url);
}

// The substitute may name a port ("host:8080"), which then replaces the page's.
void substituteHost(QUrl &url, const HostAliasTable *aliases)
{
    if (!aliases)
        return;
    const QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    for (const auto &[from, to] : *aliases) {
        if (!TextCompare::equalIgnoringCase(host, from))
            continue;
        const QUrl substitute(QStringLiteral("http://") + QString::fromUtf8(to));
        url.setHost(substitute.host());
        if (substitute.port() >= 0)
            url.setPort(substitute.port());
        return;
    }
}

// Whether a "<base" that may start a tag occurs at all: most pages have none, and then
// the page is not read tag by tag for it.
bool mayHoldBase(QByteArrayView page)
{
    const char *data = page.data();
    for (qsizetype at = 0; at + 5 < page.size();) {
        const void *hit = std::memchr(data + at, '<', std::size_t(page.size() - at));
        if (!hit)
            return false;
        at = static_cast<const char *>(hit) - data + 1;
        if (at + 4 < page.size() && TextCompare::equalIgnoringCase(page.sliced(at, 4), "base"))
            return true;
    }
    return false;
}

} // namespace

HostAliasTable LoadHostAliasTable(const QString &settingsFile)
{
    HostAliasTable table;
    for (auto &[host, substitute] : TIniFile(settingsFile).snapshot().entries(HostAliasSection)) {
        if (!host.isEmpty() && !substitute.isEmpty())
            table.append({host, substitute});
    }
    return table;
}

std::optional<QByteArray> baseHref(QByteArrayView page)
{
    if (!mayHoldBase(page))
        return std::nullopt;
    // The first base with an href counts, also when another base comes before it.
    HtmlTags::TagReader reader(page);
    HtmlTags::Tag tag;
    while (reader.next(tag)) {
        if (tag.isEnd || !tag.is("base"))
            continue;
        if (auto href = tag.attribute("href"))
            return href;
    }
    return std::nullopt;
}

FormActions::FormActions(QByteArrayView documentUrl, const std::optional<QByteArray> &baseHref,
                         const HostAliasTable *aliases)
    : m_document(pageUrl(documentUrl))
{
    m_base = m_document;
    if (baseHref) {
        const QUrl base = m_document.resolved(QUrl(pageText(addressText(*baseHref)), QUrl::TolerantMode));
        if (base.isValid() && isWebAddress(base))
            m_base = base;
    }
    substituteHost(m_document, aliases);
    substituteHost(m_base, aliases);
}

QByteArray FormActions::resolve(const std::optional<QByteArray> &action, bool get) const
{
    QUrl url;
    const QByteArray text = action ? addressText(*action) : QByteArray();
    if (text.isEmpty()) {
        // No action, or one of blanks only, sends the form to the page itself, whatever
        // the base.
        url = m_document;
    } else {
        QUrl relative(pageText(text), QUrl::TolerantMode);
        if (!relative.isValid())
            return {};
        // "http:add.cgi" on an http page is a relative address to a browser.
        if (!relative.scheme().isEmpty() && relative.scheme() == m_base.scheme()
            && !text.sliced(text.indexOf(':') + 1).startsWith("//"))
            relative.setScheme(QString());
        url = m_base.resolved(relative);
    }
    if (!url.isValid() || !isWebAddress(url))
        return {};
    url = url.adjusted(get ? QUrl::RemoveFragment | QUrl::RemoveQuery : QUrl::RemoveFragment);
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    QByteArray address = url.toEncoded();
    if (get)
        address += '?';
    return address;
}

} // namespace FormAnalyser
