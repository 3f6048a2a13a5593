#include "SearxAnswer.h"

#include "core/crawler/ResultPageReader.h"
#include "core/forms/FormEncoding.h"
#include "core/net/WebAddress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>

namespace SearxAnswer {

QByteArray searchAddress(const QByteArray &service, QByteArrayView search, int page)
{
    return service + "/search?q=" + formEncode(formDecode(search)) + "&format=json&pageno=" + QByteArray::number(page);
}

std::optional<QList<QByteArray>> resultLinks(const QByteArray &answer)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue results = document.object().value(QLatin1String("results"));
    if (!results.isArray())
        return std::nullopt;
    QList<QByteArray> links;
    for (const QJsonValue &result : results.toArray()) {
        const QJsonValue url = result.toObject().value(QLatin1String("url"));
        if (!url.isString())
            continue;
        // As a browser reads an address it is given: a host in any script becomes its
        // ASCII form, and a blank or a byte above ASCII in the path is percent-encoded.
        QUrl address(url.toString().trimmed());
        if (!isWebAddress(address))
            continue;
        // A browser asks for "/" of an address without a path; with it written, the host
        // ends where every reader of the address ends it, also before a "?" or "#".
        if (address.path().isEmpty())
            address.setPath(QStringLiteral("/"));
        const QByteArray link = address.toEncoded();
        if (ResultPageReader::isResultLink(link))
            links.append(link);
    }
    return links;
}

bool isJson(const QByteArray &answer)
{
    QJsonParseError error;
    QJsonDocument::fromJson(answer, &error);
    return error.error == QJsonParseError::NoError;
}

} // namespace SearxAnswer
