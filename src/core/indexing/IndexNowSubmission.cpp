#include "IndexNowSubmission.h"

#include "IndexNowLedger.h"
#include "IndexNowSettings.h"
#include "Sitemap.h"
#include "core/data/RemoteText.h"
#include "core/data/TextCodec.h"
#include "core/data/UserError.h"
#include "core/net/HttpDate.h"
#include "core/net/ReadLimits.h"
#include "core/net/WebAddress.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

QUrl urlOf(const QByteArray &address)
{
    // Strict mode gives an invalid, empty URL for a malformed address instead of repairing it, so
    // the checks below refuse it.
    return QUrl::fromEncoded(address.trimmed(), QUrl::StrictMode);
}

// The folder of a key location: the protocol takes, with a key published below the root,
// only addresses below the key's folder.
QString keyFolderOf(const QUrl &keyLocation)
{
    const QString path = keyLocation.path(QUrl::FullyEncoded);
    // The last slash is kept: "/keys/abcd1234.txt" gives "/keys/", which "/keys-old/a" does not
    // start with. A key at the root gives "/", which admits every path of the host.
    return path.left(path.lastIndexOf(u'/') + 1);
}

// Whether a page is not, as it is now, what the endpoint accepted: new to it, posted as
// gone, or with a lastmod other than the one it was posted with. Without a lastmod then,
// one later than the post counts; without one now, nothing says it changed.
bool changedSince(const Sitemap::Page &page, const IndexNowLedger::Accepted *before)
{
    if (!before || before->removed)
        return true;
    if (!page.lastModified)
        return false;
    return before->lastModified ? *page.lastModified != *before->lastModified : *page.lastModified > before->at;
}

} // namespace

IndexNowSubmission::IndexNowSubmission(QString reportsFolder, IndexNowLedger &ledger, QObject *parent)
    : QObject(parent),
      m_reportsFolder(std::move(reportsFolder)),
      m_ledger(ledger),
      m_report(m_reportsFolder)
{
    // A key file is a few bytes, and an endpoint's answer says all in its status: neither
    // is read far.
    connect(&m_client, &THttpCli::documentData, this, [this] {
        if (m_client.RcvdCount() > (m_step == Step::CheckingKey ? MaxKeyFileBytes : MaxAnswerBytes)) {
            m_answerCut = true;
            m_client.Abort();
        }
    });
    // A post sent on elsewhere would be asked for again without its body: it ends there.
    // The answer's status as it came: a request ended early reports another.
    connect(&m_client, &THttpCli::headerEnd, this, [this](int status, const QByteArray &reason) {
        m_status = status;
        m_reason = reason;
        // Whether an address is gone is what its own answer says: a redirect leaves it
        // standing, and a body is not needed.
        if (m_step == Step::CheckingRemoved) {
            if (status < 400)
                m_client.Abort();
            return;
        }
        if (status < 300 || status >= 400)
            return;
        if (m_step == Step::Posting) {
            m_movedTo = m_client.responseHeader("Location");
            if (m_movedTo.isNull())
                m_movedTo = "";
            m_client.Abort();
        } else if (m_step == Step::CheckingKey) {
            // A key vouches for its own site only: a key file sent on to another site is
            // not followed there.
            const QByteArray location = m_client.responseHeader("Location");
            const QUrl to = QUrl::fromEncoded(m_client.documentUrl()).resolved(QUrl::fromEncoded(location));
            if (!location.isEmpty() && !isSameSite(to, QUrl::fromEncoded(m_keyLocation))) {
                m_movedTo = to.toEncoded();
                m_client.Abort();
            }
        }
    });
    connect(&m_client, &THttpCli::requestDone, this, [this](THttpCli::Failure failure) {
        if (m_startWhenIdle) {
            // The request of an aborted submission has ended: the new one can begin, once
            // the client has reported its end.
            m_startWhenIdle = false;
            QMetaObject::invokeMethod(
                this,
                [this, generation = m_generation] {
                    // A submission aborted and started again since then has asked anew.
                    if (!m_running || generation != m_generation)
                        return;
                    if (m_step == Step::CheckingRemoved)
                        checkRemoved();
                    else if (m_step == Step::CheckingKey)
                        checkKey();
                },
                Qt::QueuedConnection);
        } else if (m_step == Step::CheckingRemoved) {
            removedChecked();
        } else if (m_step == Step::CheckingKey) {
            keyChecked(failure);
        } else if (m_step == Step::Posting) {
            posted(failure);
        }
    });
}

IndexNowSubmission::~IndexNowSubmission() = default;

std::optional<QString> IndexNowSubmission::problemWithAddresses(const Request &request)
{
    const QUrl site = urlOf(request.site);
    if (!isWebAddress(site))
        return QStringLiteral("The site must be an http or https address, not '%1'")
            .arg(RemoteText::shownLine(request.site));
    if (!request.keyLocation.isEmpty()) {
        // The engines take a key only from the site it stands for.
        const QUrl location = urlOf(request.keyLocation);
        if (!isWebAddress(location) || location.host() != site.host() || !location.userInfo().isEmpty())
            return QStringLiteral("The key location must be an http or https address on %1, not '%2'")
                .arg(site.host(), RemoteText::shownLine(request.keyLocation));
    }
    if (request.endpoints.isEmpty())
        return QStringLiteral("There is no IndexNow endpoint to post to");
    for (const QByteArray &endpoint : request.endpoints) {
        // A password in an endpoint's address would stand in the log and the report.
        const QUrl url = urlOf(endpoint);
        if (!isWebAddress(url) || !url.userInfo().isEmpty())
            return QStringLiteral("An endpoint must be an http or https address without a user name, not '%1'")
                .arg(RemoteText::shownLine(endpoint));
    }
    return std::nullopt;
}

std::optional<QString> IndexNowSubmission::problemWith(const Request &request)
{
    if (std::optional<QString> problem = problemWithAddresses(request))
        return problem;
    if (!IndexNowSettings::isValidKey(request.key))
        return QStringLiteral("The IndexNow key must be 8 to 128 characters of a-z, A-Z, 0-9 and \"-\"");
    if (request.addresses.isEmpty() && request.pages.isEmpty())
        return QStringLiteral("There are no addresses to submit");
    return std::nullopt;
}

void IndexNowSubmission::start(const Request &request)
{
    if (m_running)
        return;
    m_request = request;
    m_succeeded = false;
    m_anyFailed = false;
    m_leftOut = 0;
    m_endpoint = 0;
    m_batch = 0;
    m_tries = 0;
    m_waitTicks = 0;
    m_reportPath.clear();
    m_typed.clear();
    m_pages.clear();
    m_toPost.clear();
    m_unchanged.clear();
    m_unlisted.clear();
    m_toCheck.clear();
    m_checked = 0;
    m_notAnswered = 0;
    m_removed.clear();
    m_stillThere.clear();
    m_lastModified.clear();
    m_ledgerProblemLogged = false;
    m_ledger.resume();
    ++m_generation;
    m_running = true;
    Q_EMIT runningChanged(true);
    if (const std::optional<QString> problem = problemWith(request)) {
        log(*problem);
        finish(false);
        return;
    }
    // A user name and password of the site's address go nowhere: not to an endpoint, not
    // into the report.
    m_site = urlOf(request.site).adjusted(QUrl::RemoveUserInfo);
    m_host = m_site.host(QUrl::FullyEncoded).toLatin1();
    // The key's folder is compared with the addresses as the server reads both, dot
    // segments resolved.
    m_keyLocation = request.keyLocation.isEmpty()
                        ? IndexNowSettings::defaultKeyLocation(m_site.toEncoded(), request.key)
                        : Sitemap::locOf(request.keyLocation.trimmed()).value_or(QByteArray());
    m_report.BeginReport();
    m_report.AddReportLine(SubmissionReport::heading("IndexNow", m_site.toEncoded()));
    m_keyFolder = keyFolderOf(QUrl::fromEncoded(m_keyLocation));
    takeAddresses();
    if (m_typed.isEmpty() && m_pages.isEmpty()) {
        log(QStringLiteral("No address is left to submit; nothing was posted"));
        finish(false);
        return;
    }
    chooseAddresses();
    // The key is checked before anything is asked of the site or posted: without it, the
    // submission ends there.
    if (nothingToPost() && m_toCheck.isEmpty()) {
        log(QLatin1String(NothingChanged));
        finish(true, false);
        return;
    }
    checkKey();
}

bool IndexNowSubmission::takes(const QUrl &url) const
{
    return url.host() == m_site.host() && url.path(QUrl::FullyEncoded).startsWith(m_keyFolder);
}

// The protocol takes addresses of the key's host, below the key's folder, only; the
// others are left out and counted, and an address given twice is posted once (typed, it
// is posted whatever the ledger says).
void IndexNowSubmission::takeAddresses()
{
    qsizetype otherHost = 0;
    qsizetype outsideFolder = 0;
    QSet<QByteArray> seen;
    const auto take = [&](const QByteArray &address) -> std::optional<QByteArray> {
        // Written as a sitemap writes it: a typed address may hold blanks or UTF-8.
        const std::optional<QByteArray> loc = Sitemap::locOf(address.trimmed());
        const QUrl url = QUrl::fromEncoded(loc.value_or(QByteArray()));
        if (!loc || url.host() != m_site.host()) {
            ++otherHost;
        } else if (!takes(url)) {
            ++outsideFolder;
        } else if (!seen.contains(*loc)) {
            seen.insert(*loc);
            return loc;
        }
        return std::nullopt;
    };
    for (const QByteArray &address : std::as_const(m_request.addresses)) {
        if (const std::optional<QByteArray> loc = take(address))
            m_typed.append(*loc);
    }
    for (const Sitemap::Page &page : std::as_const(m_request.pages)) {
        if (const std::optional<QByteArray> loc = take(page.address))
            m_pages.append({*loc, page.lastModified});
    }
    const QString host = m_site.host();
    reportCount(otherHost, QStringLiteral("1 address is not an http or https address on %1 and is left out").arg(host),
                QStringLiteral("%1 addresses are not http or https addresses on ") + host
                    + QStringLiteral(" and are left out"));
    reportCount(outsideFolder,
                QStringLiteral("1 address is not below %1, the folder of the key, and is left out").arg(m_keyFolder),
                QStringLiteral("%1 addresses are not below ") + m_keyFolder
                    + QStringLiteral(", the folder of the key, and are left out"));
    m_leftOut = otherHost + outsideFolder;
}

// A count, in words for one and for many ("%1"), to the log and the report; nothing for 0.
void IndexNowSubmission::reportCount(qsizetype count, const QString &one, const QString &many)
{
    if (count == 0)
        return;
    const QString line = count == 1 ? one : many.arg(count);
    log(line);
    m_report.AddReportLine("<br>" + SubmissionReport::escaped(line.toUtf8()));
}

void IndexNowSubmission::logLedgerProblem(const QString &consequence)
{
    if (m_ledgerProblemLogged)
        return;
    m_ledgerProblemLogged = true;
    log(m_ledger.problem() + consequence);
}

// What each endpoint is to be sent: the typed addresses, and the pages it has not accepted
// as they are now. The addresses it accepted before that are no longer listed are asked
// whether they are gone, once the key is known to be in place.
void IndexNowSubmission::chooseAddresses()
{
    QSet<QByteArray> listed(m_typed.cbegin(), m_typed.cend());
    for (const Sitemap::Page &page : std::as_const(m_pages)) {
        listed.insert(page.address);
        m_lastModified.insert(page.address, page.lastModified);
    }
    // The ledger is asked for the addresses below the key's folder of this site alone.
    const QByteArray prefix =
        Sitemap::locOf(m_site.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toEncoded()
                       + m_keyFolder.toLatin1())
            .value_or(QByteArray());
    QSet<QByteArray> toCheck;
    const bool changedOnly = !m_request.all && !m_pages.isEmpty() && !prefix.isEmpty();
    for (const QByteArray &endpoint : std::as_const(m_request.endpoints)) {
        QList<QByteArray> chosen = m_typed;
        qsizetype unchanged = 0;
        QList<QByteArray> unlisted;
        std::optional<QHash<QByteArray, IndexNowLedger::Accepted>> accepted;
        if (changedOnly) {
            accepted = m_ledger.acceptedBy(endpoint.trimmed(), prefix);
            if (!accepted)
                logLedgerProblem(QStringLiteral("; every address is posted"));
        }
        for (const Sitemap::Page &page : std::as_const(m_pages)) {
            const IndexNowLedger::Accepted *before = nullptr;
            if (accepted) {
                if (const auto it = accepted->constFind(page.address); it != accepted->cend())
                    before = &*it;
            }
            if (!accepted || changedSince(page, before))
                chosen.append(page.address);
            else
                ++unchanged;
        }
        if (accepted) {
            for (auto it = accepted->cbegin(); it != accepted->cend(); ++it) {
                const QUrl url = QUrl::fromEncoded(it.key());
                if (!it->removed && !listed.contains(it.key()) && isSameSite(url, m_site) && takes(url))
                    unlisted.append(it.key());
            }
            std::sort(unlisted.begin(), unlisted.end());
            toCheck.unite(QSet<QByteArray>(unlisted.cbegin(), unlisted.cend()));
        }
        m_toPost.push_back(chosen);
        m_unchanged.push_back(unchanged);
        m_unlisted.push_back(unlisted);
    }
    const bool several = m_request.endpoints.size() > 1;
    for (std::size_t i = 0; i < m_unchanged.size(); ++i) {
        const QString since =
            several
                ? QStringLiteral("their last post to %1").arg(RemoteText::shownLine(m_request.endpoints[qsizetype(i)]))
                : QStringLiteral("the last submission");
        reportCount(m_unchanged[i], QStringLiteral("1 address is unchanged since %1 and is left out").arg(since),
                    QStringLiteral("%1 addresses are unchanged since ") + since + QStringLiteral(" and are left out"));
    }
    m_toCheck = toCheck.values();
    std::sort(m_toCheck.begin(), m_toCheck.end());
    // A site that lost many pages at once is asked about them over several submissions.
    if (m_toCheck.size() > MaxRemovedChecks) {
        log(QStringLiteral("%1 addresses posted before are no longer listed; %2 of them are asked for now, the others "
                           "the next time")
                .arg(m_toCheck.size())
                .arg(MaxRemovedChecks));
        m_toCheck.resize(MaxRemovedChecks);
    }
}

bool IndexNowSubmission::nothingToPost() const
{
    return std::all_of(m_toPost.cbegin(), m_toPost.cend(),
                       [](const QList<QByteArray> &list) { return list.isEmpty(); });
}

void IndexNowSubmission::checkRemoved()
{
    m_step = Step::CheckingRemoved;
    if (m_client.isBusy()) {
        m_startWhenIdle = true;
        return;
    }
    if (m_checked == 0)
        log(m_toCheck.size() == 1
                ? QStringLiteral("Asking whether 1 address posted before and no longer listed is gone from the site")
                : QStringLiteral("Asking whether %1 addresses posted before and no longer listed are gone from the "
                                 "site")
                      .arg(m_toCheck.size()));
    startRequest();
    m_client.setExtraHeaders({});
    m_client.setKeepDocument(false);
    m_client.setURL(m_toCheck[m_checked]);
    m_client.GetASync();
}

void IndexNowSubmission::removedChecked()
{
    m_step = Step::Idle;
    if (!m_running)
        return;
    // Only the site's own answer says whether an address is gone: a time-out, or a host
    // that cannot be reached, says nothing, and the address is asked for the next time.
    // One still there is forgotten by the endpoints: posted again when it is listed again.
    const QByteArray &address = m_toCheck[m_checked];
    if (!m_guard.endedText().isEmpty() || m_status == 0)
        ++m_notAnswered;
    else if (m_status == 404 || m_status == 410)
        m_removed.insert(address);
    else
        m_stillThere.insert(address);
    if (++m_checked < m_toCheck.size()) {
        checkRemoved();
        return;
    }
    reportCount(qsizetype(m_removed.size()), QStringLiteral("1 of them answers 404 or 410 and is posted as removed"),
                QStringLiteral("%1 of them answer 404 or 410 and are posted as removed"));
    reportCount(m_notAnswered, QStringLiteral("1 of them could not be asked and is asked again the next time"),
                QStringLiteral("%1 of them could not be asked and are asked again the next time"));
    for (std::size_t i = 0; i < m_toPost.size(); ++i) {
        QList<QByteArray> forgotten;
        for (const QByteArray &unlisted : std::as_const(m_unlisted[i])) {
            if (m_removed.contains(unlisted))
                m_toPost[i].append(unlisted);
            else if (m_stillThere.contains(unlisted))
                forgotten.append(unlisted);
        }
        if (!m_ledger.forget(m_request.endpoints[qsizetype(i)].trimmed(), forgotten))
            logLedgerProblem(QStringLiteral("; the addresses still there are asked for again the next time"));
    }
    startPosting();
}

// Posts what was chosen; a submission with nothing to post has succeeded, and leaves the
// report of the last one that posted.
void IndexNowSubmission::startPosting()
{
    if (nothingToPost()) {
        log(QLatin1String(NothingChanged));
        finish(true, false);
        return;
    }
    m_endpoint = 0;
    skipEndpointsWithNothing();
    post();
}

void IndexNowSubmission::skipEndpointsWithNothing()
{
    while (m_endpoint < m_request.endpoints.size() && m_toPost[std::size_t(m_endpoint)].isEmpty()) {
        log(QStringLiteral("%1: nothing changed since the last submission")
                .arg(RemoteText::shownLine(m_request.endpoints[m_endpoint])));
        ++m_endpoint;
    }
}

QList<QByteArray> IndexNowSubmission::currentBatch() const
{
    return m_toPost[std::size_t(m_endpoint)].mid(m_batch, MaxAddressesPerPost);
}

void IndexNowSubmission::checkKey()
{
    m_step = Step::CheckingKey;
    if (m_client.isBusy()) {
        m_startWhenIdle = true;
        return;
    }
    log(QStringLiteral("Checking the key at %1").arg(RemoteText::shownLine(m_keyLocation)));
    startRequest();
    m_client.setExtraHeaders({});
    m_client.setKeepDocument(true);
    m_client.setURL(m_keyLocation);
    m_client.GetASync();
}

void IndexNowSubmission::startRequest()
{
    m_status = 0;
    m_reason.clear();
    m_answerCut = false;
    // Null and not "": an empty value would read as a redirect without an address.
    m_movedTo = QByteArray();
    m_guard.reset();
}

void IndexNowSubmission::keyChecked(THttpCli::Failure failure)
{
    m_step = Step::Idle;
    if (!m_running)
        return;
    const QString upload =
        QStringLiteral("Upload %1 to the site so that %2 serves it; nothing was posted.")
            .arg(m_request.keyFile.isEmpty() ? QStringLiteral("a file holding the key alone") : m_request.keyFile,
                 RemoteText::shownLine(m_keyLocation));
    QString problem;
    if (!m_movedTo.isNull() || !isSameSite(QUrl::fromEncoded(m_client.documentUrl()), QUrl::fromEncoded(m_keyLocation)))
        problem = QStringLiteral("%1 sends the key file on to %2, another site, where it vouches for nothing")
                      .arg(RemoteText::shownLine(m_keyLocation),
                           RemoteText::shownLine(m_movedTo.isNull() ? m_client.documentUrl() : m_movedTo, 200));
    else if (const QString early = m_guard.endedText(); !early.isEmpty())
        problem = QStringLiteral("Cannot fetch %1: %2").arg(RemoteText::shownLine(m_keyLocation), early);
    else if (failure == THttpCli::Failure::Http)
        problem = QStringLiteral("The key file is not at %1 (%2 %3)")
                      .arg(RemoteText::shownLine(m_keyLocation), QString::number(m_client.StatusCode()),
                           RemoteText::shownLine(m_client.ReasonPhrase(), 80));
    else if (m_answerCut)
        problem = QStringLiteral("%1 is larger than a key file").arg(RemoteText::shownLine(m_keyLocation));
    else if (failure != THttpCli::Failure::None)
        problem = m_client.cannotFetchText();
    else {
        QByteArray text = m_client.document().trimmed();
        if (text.startsWith("\xEF\xBB\xBF"))
            text.remove(0, 3);
        if (text != m_request.key)
            problem = QStringLiteral("%1 does not hold the key %2")
                          .arg(RemoteText::shownLine(m_keyLocation), QString::fromLatin1(m_request.key));
    }
    if (!problem.isEmpty()) {
        log(problem + QStringLiteral(". ") + upload);
        m_report.AddReportLine(SubmissionReport::engine(m_report.now(), m_keyLocation,
                                                        (problem + QStringLiteral(": nothing was posted")).toUtf8()));
        finish(false);
        return;
    }
    log(QStringLiteral("The key file at %1 holds the key").arg(RemoteText::shownLine(m_keyLocation)));
    if (m_toCheck.isEmpty())
        startPosting();
    else
        checkRemoved();
}

QByteArray IndexNowSubmission::body(const QByteArray &host, const QByteArray &key, const QByteArray &keyLocation,
                                    const QList<QByteArray> &addresses)
{
    // The addresses come from takeAddresses() already percent-encoded, so they go into the array
    // as they are, and the JSON writer does the quoting.
    QJsonArray list;
    for (const QByteArray &address : addresses)
        list.append(QString::fromUtf8(address));
    const QJsonObject object{{QStringLiteral("host"), QString::fromUtf8(host)},
                             {QStringLiteral("key"), QString::fromLatin1(key)},
                             {QStringLiteral("keyLocation"), QString::fromUtf8(keyLocation)},
                             {QStringLiteral("urlList"), list}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void IndexNowSubmission::post()
{
    m_step = Step::Posting;
    ++m_tries;
    const QList<QByteArray> batch = currentBatch();
    const qsizetype count = batch.size();
    const QByteArray &endpoint = m_request.endpoints[m_endpoint];
    log(count == 1 ? QStringLiteral("Posting 1 address to %1").arg(RemoteText::shownLine(endpoint))
                   : QStringLiteral("Posting %1 addresses to %2")
                         .arg(QString::number(count), RemoteText::shownLine(endpoint)));
    startRequest();
    m_client.setExtraHeaders({"Content-Type: application/json; charset=utf-8"});
    m_client.setKeepDocument(false);
    m_client.setURL(endpoint.trimmed());
    m_client.PostASync(body(m_host, m_request.key, m_keyLocation, batch));
}

QString IndexNowSubmission::answerText(int status, const QByteArray &reason)
{
    switch (status) {
    case 200:
        return QStringLiteral("200 OK: the addresses were received");
    case 202:
        return QStringLiteral("202 Accepted: the addresses were received; the key is still to be checked");
    case 400:
        return QStringLiteral("400 Bad Request: the request is not in the protocol's format");
    case 403:
        return QStringLiteral("403 Forbidden: the key is not valid for this site");
    case 422:
        return QStringLiteral("422 Unprocessable Entity: an address is not on the site's host, or the key does "
                              "not match the protocol's form");
    case 429:
        return QStringLiteral("429 Too Many Requests: the endpoint asks to wait");
    default:
        return QStringLiteral("%1 %2: the endpoint did not accept the addresses")
            .arg(QString::number(status), RemoteText::shownLine(reason, 80));
    }
}

void IndexNowSubmission::posted(THttpCli::Failure failure)
{
    m_step = Step::Idle;
    if (!m_running)
        return;
    const QByteArray &endpoint = m_request.endpoints[m_endpoint];
    const int status = m_status;
    const QString early = m_guard.endedText();
    const bool answered = early.isEmpty() && m_movedTo.isNull()
                          && (failure == THttpCli::Failure::None || failure == THttpCli::Failure::Http || m_answerCut);
    if (answered && status == 429 && m_tries < MaxTries) {
        const int seconds =
            HttpDate::retryAfterSeconds(m_client.responseHeader("Retry-After"), QDateTime::currentDateTimeUtc(),
                                        ReadLimits::MaxRetryAfterSeconds)
                .value_or(FirstBackoffSeconds << (m_tries - 1));
        const QString text = answerText(status, m_reason);
        addAnswer(endpoint,
                  QStringLiteral("%1 (try %2 of %3)").arg(text, QString::number(m_tries), QString::number(MaxTries)));
        log(QStringLiteral("%1: %2; posting again in %3 seconds")
                .arg(RemoteText::shownLine(endpoint), text, QString::number(seconds)));
        wait(seconds);
        return;
    }
    QString text;
    if (!m_movedTo.isNull())
        text = QStringLiteral("%1 %2: the endpoint sends the post on to '%3'; post there instead")
                   .arg(QString::number(status), RemoteText::shownLine(m_reason, 80),
                        RemoteText::shownLine(m_movedTo, 200));
    else if (!early.isEmpty())
        text = early;
    else if (!answered)
        text = m_client.cannotFetchText();
    else
        text = answerText(status, m_reason);
    if (!answered || !accepted(status)) {
        m_anyFailed = true;
    } else {
        QList<IndexNowLedger::Posted> posted;
        for (const QByteArray &address : currentBatch())
            posted.append({address, m_lastModified.value(address), m_removed.contains(address)});
        if (!m_ledger.recordAccepted(endpoint.trimmed(), posted))
            logLedgerProblem(QStringLiteral("; what was accepted is posted again the next time"));
    }
    addAnswer(endpoint, text);
    log(RemoteText::shownLine(endpoint) + QStringLiteral(": ") + text);
    nextPost();
}

void IndexNowSubmission::nextPost()
{
    m_tries = 0;
    m_batch += MaxAddressesPerPost;
    if (m_batch >= m_toPost[std::size_t(m_endpoint)].size()) {
        m_batch = 0;
        ++m_endpoint;
        skipEndpointsWithNothing();
    }
    if (m_endpoint >= m_request.endpoints.size()) {
        finish(!m_anyFailed);
        return;
    }
    post();
}

void IndexNowSubmission::wait(int seconds)
{
    m_step = Step::Waiting;
    if (seconds > 0) {
        // At least the seconds asked: the clock's first tick may come at once.
        m_waitTicks = seconds + 1;
        return;
    }
    m_waitTicks = 0;
    // With no time to wait, the post still goes through the event loop, because wait() is reached
    // from inside the client's requestDone signal. An abort may come first, so the step is checked
    // again.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_running && m_step == Step::Waiting)
                post();
        },
        Qt::QueuedConnection);
}

void IndexNowSubmission::tick()
{
    m_guard.tick();
    // The test for more than 0 leaves a wait of no seconds to its queued call; otherwise the
    // countdown would go below zero. An abort sets the ticks to 0 through finish(), which ends the
    // countdown.
    if (m_step == Step::Waiting && m_waitTicks > 0 && --m_waitTicks == 0)
        post();
}

void IndexNowSubmission::abort()
{
    if (!m_running)
        return;
    log(QStringLiteral("Aborted; nothing more is posted"));
    // The request in flight ends; its end finds the submission over and is not taken.
    if (m_step == Step::CheckingRemoved || m_step == Step::CheckingKey || m_step == Step::Posting)
        m_client.Abort();
    m_step = Step::Idle;
    m_anyFailed = true;
    m_report.AddReportLine("<br><b>Aborted by the user: nothing more was posted.</b>");
    finish(false);
}

void IndexNowSubmission::addAnswer(const QByteArray &endpoint, const QString &result)
{
    m_report.AddReportLine(SubmissionReport::engine(m_report.now(), endpoint, result.toUtf8()));
}

void IndexNowSubmission::log(const QString &line)
{
    Q_EMIT logLine(line);
}

void IndexNowSubmission::finish(bool succeeded, bool keepReport)
{
    m_step = Step::Idle;
    m_waitTicks = 0;
    if (!keepReport) {
        m_report.ReleaseReport();
    } else if (!m_report.ReportLines().isEmpty()) {
        // The report is named after the host, as a session's report after the session, and
        // after a port of its own: two sites of one host keep a report each.
        QByteArray name = "indexnow-" + m_host;
        if (portOf(m_site) != portOf(m_site.adjusted(QUrl::RemovePort)))
            name += '-' + QByteArray::number(m_site.port());
        name.replace(':', '-');
        try {
            QDir().mkpath(m_reportsFolder);
            m_report.SaveReport(name);
            m_reportPath = m_report.pathOf(name);
            log(QStringLiteral("The report is in %1").arg(m_reportPath));
        } catch (const UserError &e) {
            log(e.message());
            succeeded = false;
        }
        m_report.ReleaseReport();
    }
    m_succeeded = succeeded;
    m_running = false;
    Q_EMIT runningChanged(false);
    Q_EMIT finished(succeeded);
}
