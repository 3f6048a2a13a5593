// The pieces of an HTTP answer Orvane reads: the status line and its reason phrase, a
// Retry-After value or an HTTP date, and an IndexNow endpoint's answer in words. A status
// is three digits or none; a date read is written back the same; a wait is within its cap;
// what is shown of the answer is one line, within its length, without a control character.

#include "FuzzCheck.h"
#include "core/data/RemoteText.h"
#include "core/indexing/IndexNowSubmission.h"
#include "core/net/HttpDate.h"
#include "core/net/THttpCli.h"

#include <QLocale>
#include <QTimeZone>

namespace {

void checkShown(const QString &line, qsizetype maxBytes)
{
    FUZZ_CHECK(line.toUtf8().size() <= maxBytes || line.toLatin1().size() <= maxBytes);
    for (const QChar c : line)
        FUZZ_CHECK(c.unicode() >= 0x20 && !(c.unicode() >= 0x7F && c.unicode() <= 0x9F) && c.unicode() != 0x2028
                   && c.unicode() != 0x2029);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const QByteArray statusLine = input.part();
    const QByteArray value = input.part();
    const QByteArray text = input.rest().toByteArray();

    const auto [status, reason] = THttpCli::parseStatusLine(statusLine);
    FUZZ_CHECK(status >= 0 && status <= 999);
    if (!statusLine.startsWith("HTTP/"))
        FUZZ_CHECK(status == 0 && reason.isEmpty());
    FUZZ_CHECK(statusLine.endsWith(reason));
    checkShown(RemoteText::shownLine(reason, RemoteText::MaxReasonPhrase), RemoteText::MaxReasonPhrase);
    checkShown(IndexNowSubmission::answerText(status, reason), 200);
    checkShown(RemoteText::shownLine(text), RemoteText::MaxLine);
    const QByteArray shown = RemoteText::shown(text);
    FUZZ_CHECK(shown.size() <= RemoteText::MaxLine);
    for (const char c : shown)
        FUZZ_CHECK(quint8(c) >= 0x20 && quint8(c) != 0x7F);

    if (const std::optional<QDateTime> date = HttpDate::parse(value)) {
        FUZZ_CHECK(date->timeSpec() == Qt::UTC);
        const QByteArray written =
            QLocale::c().toString(*date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
        FUZZ_CHECK(HttpDate::parse(written) == date);
    }
    static const QDateTime now = QDateTime(QDate(2027, 1, 3), QTime(12, 0), QTimeZone::utc());
    for (const int cap : {0, 60, 3600}) {
        if (const std::optional<int> wait = HttpDate::retryAfterSeconds(value, now, cap))
            FUZZ_CHECK(*wait >= 0 && *wait <= cap);
    }
    return 0;
}
