#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

// The dates and waits of HTTP answers (Last-Modified, Retry-After).
namespace HttpDate {

// An HTTP date, "Sun, 06 Nov 1994 08:49:37 GMT", in UTC; nothing for any other form.
std::optional<QDateTime> parse(const QByteArray &value);

// The seconds a Retry-After value asks for (a number of seconds or an HTTP date), at most
// `cap` and at least 0; nothing when it is neither.
std::optional<int> retryAfterSeconds(const QByteArray &value, const QDateTime &now, int cap);

} // namespace HttpDate
