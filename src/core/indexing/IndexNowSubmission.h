#pragma once

#include "core/net/ReadLimits.h"
#include "core/net/RequestGuard.h"
#include "core/net/THttpCli.h"
#include "core/indexing/Sitemap.h"
#include "core/reports/SubmissionReport.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

class IndexNowLedger;

// Submits addresses of a site to IndexNow endpoints: first checks that the site publishes
// the key at its key location, then posts the addresses to each endpoint as JSON, in
// batches, waiting where an endpoint asks to. Every answer goes to the log and into an
// HTML report in the reports folder. The clock is the owner's: tick() once a second ends
// silent or endless requests and counts the waits down.
//
// The protocol asks for what changed only. Of the pages of a sitemap or a walk, an
// endpoint is sent those it has not accepted yet, those whose lastmod is later than its
// last accepted post of them, and those it accepted before that are no longer listed and
// now answer 404 or 410; the ledger keeps what each endpoint accepted. Typed addresses
// are always posted.
class IndexNowSubmission : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray site; // an address of the site, e.g. "https://www.example.com/"
        QByteArray key;
        QByteArray keyLocation; // empty: "<key>.txt" at the site's root
        QString keyFile; // the key file to upload, named in the messages
        QList<QByteArray> endpoints;
        QList<QByteArray> addresses; // typed: posted whatever the ledger says
        QList<Sitemap::Page> pages; // of a sitemap or a walk: posted when they changed
        bool all = false; // the pages posted whether they changed or not
    };

    static constexpr qsizetype MaxAddressesPerPost = 10000;
    static constexpr int MaxTries = 3;
    static constexpr int FirstBackoffSeconds = 5;
    // Addresses posted before and listed no more are asked whether they are gone, this
    // many in one submission.
    static constexpr qsizetype MaxRemovedChecks = 500;
    // The key file is read up to this size, an endpoint's answer up to this one, and
    // neither for longer than this.
    static constexpr qint64 MaxKeyFileBytes = 4096;
    static constexpr qint64 MaxAnswerBytes = 64 * 1024;
    static constexpr int MaxRequestSeconds = ReadLimits::MaxRequestSeconds;

    IndexNowSubmission(QString reportsFolder, IndexNowLedger &ledger, QObject *parent = nullptr);
    ~IndexNowSubmission() override;

    // What is wrong with the site, the key location or the endpoints, in words; nothing
    // when they can be used.
    static std::optional<QString> problemWithAddresses(const Request &request);
    // What keeps the request from being submitted, in words; nothing when it can be.
    static std::optional<QString> problemWith(const Request &request);
    // Starts the submission; one that cannot start ends at once, unsuccessful.
    void start(const Request &request);
    // Ends the submission: nothing more is posted, and the report says what was.
    void abort();
    void tick();

    bool isRunning() const { return m_running; }
    // Waiting, as an endpoint asked, before posting again.
    bool isWaiting() const { return m_step == Step::Waiting; }
    // Whether every post was accepted; false until the submission ends.
    bool succeeded() const { return m_succeeded; }
    // Addresses left out: not on the site's host, or not below the key's folder.
    qsizetype leftOut() const { return m_leftOut; }
    // Pages left out as unchanged since their last accepted post, at the first endpoint.
    qsizetype unchanged() const { return m_unchanged.empty() ? 0 : m_unchanged.front(); }
    // The text of a submission that found nothing to post.
    static constexpr const char *NothingChanged = "Nothing changed since the last submission";
    const QString &reportPath() const { return m_reportPath; }

    // The JSON body of one post.
    static QByteArray body(const QByteArray &host, const QByteArray &key, const QByteArray &keyLocation,
                           const QList<QByteArray> &addresses);
    // An endpoint's answer in words: "403 Forbidden: the key is not valid for this site".
    static QString answerText(int status, const QByteArray &reason);
    static bool accepted(int status) { return status == 200 || status == 202; }

Q_SIGNALS:
    void logLine(const QString &line);
    void runningChanged(bool running);
    void finished(bool succeeded);

private:
    enum class Step {
        Idle,
        CheckingRemoved,
        CheckingKey,
        Posting,
        Waiting,
    };
    void takeAddresses();
    bool takes(const QUrl &url) const;
    void reportCount(qsizetype count, const QString &one, const QString &many);
    void chooseAddresses();
    bool nothingToPost() const;
    void checkRemoved();
    void removedChecked();
    void startPosting();
    void skipEndpointsWithNothing();
    QList<QByteArray> currentBatch() const;
    void checkKey();
    void keyChecked(THttpCli::Failure failure);
    void post();
    void posted(THttpCli::Failure failure);
    void startRequest();
    void nextPost();
    void wait(int seconds);
    void log(const QString &line);
    void addAnswer(const QByteArray &endpoint, const QString &result);
    void logLedgerProblem(const QString &consequence);
    void finish(bool succeeded, bool keepReport = true);

    QString m_reportsFolder;
    IndexNowLedger &m_ledger;
    THttpCli m_client;
    RequestGuard m_guard{m_client, MaxRequestSeconds};
    SubmissionReport m_report;
    Request m_request;
    QUrl m_site; // without user name and password
    QByteArray m_host;
    QByteArray m_keyLocation;
    QString m_keyFolder;
    // On the site's host below the key's folder, once each.
    QList<QByteArray> m_typed;
    QList<Sitemap::Page> m_pages;
    QHash<QByteArray, std::optional<QDateTime>> m_lastModified; // of the pages
    // What each endpoint is sent, what is left out as unchanged, and the addresses it
    // accepted before that are listed no more.
    std::vector<QList<QByteArray>> m_toPost;
    std::vector<qsizetype> m_unchanged;
    std::vector<QList<QByteArray>> m_unlisted;
    QList<QByteArray> m_toCheck; // the unlisted addresses of every endpoint, once each
    qsizetype m_checked = 0;
    qsizetype m_notAnswered = 0;
    QSet<QByteArray> m_removed; // of those, the ones that answer 404 or 410
    QSet<QByteArray> m_stillThere; // and the ones that answer otherwise
    bool m_ledgerProblemLogged = false;
    Step m_step = Step::Idle;
    bool m_running = false;
    bool m_succeeded = false;
    bool m_anyFailed = false;
    bool m_startWhenIdle = false; // the client still ends an aborted request
    quint64 m_generation = 0; // counts the submissions started
    qsizetype m_leftOut = 0;
    qsizetype m_endpoint = 0;
    qsizetype m_batch = 0; // the first address of the batch being posted
    int m_tries = 0;
    int m_waitTicks = 0;
    // The answer of the request in flight, and whether a limit ended it.
    int m_status = 0;
    QByteArray m_reason;
    bool m_answerCut = false;
    QByteArray m_movedTo; // where a post, or the key file to another site, was sent on to
    QString m_reportPath;
};
