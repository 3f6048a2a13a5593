// An answer of a SearXNG instance's JSON API: every address taken is one the crawl can
// request (http or https with a host, within the length a result link may have, with no
// blank or control byte, as it goes on the request line), whose host every reader of it
// finds alike, and that reads the same when an instance gives it back: the addresses
// taken, written into an answer, are taken again unchanged.

#include "FuzzCheck.h"
#include "core/crawler/ResultPageReader.h"
#include "core/crawler/SearxAnswer.h"
#include "core/data/AddressSplit.h"
#include "core/data/TextCompare.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray answer(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QList<QByteArray>> links = SearxAnswer::resultLinks(answer);
    if (!links)
        return 0;
    QJsonArray results;
    for (const QByteArray &link : *links) {
        FUZZ_CHECK(ResultPageReader::isResultLink(link));
        for (const char c : link)
            FUZZ_CHECK(c > ' ' && c < 0x7F);
        // The host the crawl names the page after is the one the request goes to.
        QByteArray host = SplitAddress(link).host;
        if (host.startsWith('[') && host.endsWith(']'))
            host = host.mid(1, host.size() - 2);
        FUZZ_CHECK(TextCompare::equalIgnoringCase(host, QUrl::fromEncoded(link).host(QUrl::FullyEncoded).toLatin1()));
        results.append(QJsonObject{{QStringLiteral("url"), QString::fromLatin1(link)}});
    }
    const QByteArray again = QJsonDocument(QJsonObject{{QStringLiteral("results"), results}}).toJson();
    FUZZ_CHECK(SearxAnswer::resultLinks(again) == links);
    return 0;
}
