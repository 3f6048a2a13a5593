/*
 * Turns header text into a UTC time or a capped wait; a wait that is not all digits is tried as a
 * date.
 */
#include "HttpDate.h"

#include <algorithm>

std::optional<QDateTime> HttpDate::parse(const QByteArray &value)
{
    // An HTTP date is an RFC 2822 date whose zone is named.
    QString date = QString::fromLatin1(value).trimmed();
    if (!date.endsWith(QLatin1String(" GMT")))
        return std::nullopt;
    date.replace(date.size() - 3, 3, QStringLiteral("+0000"));
    const QDateTime at = QDateTime::fromString(date, Qt::RFC2822Date);
    if (!at.isValid())
        return std::nullopt;
    return at.toUTC();
}

std::optional<int> HttpDate::retryAfterSeconds(const QByteArray &value, const QDateTime &now, int cap)
{
    if (value.isEmpty())
        return std::nullopt;
    // Nine digits fit an int; longer runs could overflow toInt and give the cap.
    if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return value.size() > 9 ? cap : std::min(value.toInt(), cap);
    const std::optional<QDateTime> at = parse(value);
    if (!at)
        return std::nullopt;
    // A past date gives 0; clamping before the cast keeps a distant one from overflowing int.
    return int(std::clamp<qint64>(now.secsTo(*at), 0, cap));
}
