#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The search API of a SearXNG instance: "/search?q=...&format=json&pageno=N" answers a
// JSON object whose "results" array holds one object a result, its address in "url".
namespace SearxAnswer {

// The address that asks the instance at `service` (scheme, host and port) for page `page`
// (from 1) of the results for `search`, a search string as the crawl builds it: "+" a
// blank and %XX a byte, as a form value is read.
QByteArray searchAddress(const QByteArray &service, QByteArrayView search, int page);

// The results' addresses fit to crawl, in the answer's order, encoded as a request sends
// them: http or https with a host, of at most ResultPageReader::MaxResultLinkLength bytes.
// A result without "url", or with another scheme, is left out. Nothing when the answer
// is no JSON object with a "results" array: an instance whose JSON format is off answers
// its HTML page, or refuses.
std::optional<QList<QByteArray>> resultLinks(const QByteArray &answer);
// Whether the answer is JSON at all, for telling what an answer without results was.
bool isJson(const QByteArray &answer);

} // namespace SearxAnswer
