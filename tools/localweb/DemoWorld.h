#pragma once

#include "DemoIndexNow.h"
#include "LocalHttpServer.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>

#include <span>

// The demo world: a small web of its own on one port of 127.0.0.1, so that every tool of
// Orvane can be tried without the internet. It serves
//  - submission targets, each a form page and an action that answers in its own way
//    (302, "200 OK", "200 Document follows", 404, 500, slowly, or never);
//  - a batch network: its form and the pages the network passes links on to;
//  - FFA link pages whose forms offer the three category types, under the host
//    ffa.localhost, and two search services that answer the crawler's queries with
//    results that lead to them: classic result pages under altavista.localhost, and a
//    SearXNG-style JSON API under searx.localhost whose results name some pages by https;
//  - a bakery's site of linked pages with titles and META tags, for the spider;
//  - a form page that no database lists yet, for adding an engine from its address;
//  - a database update archive;
//  - an IndexNow endpoint under the host indexnow.localhost, and the IndexNow key files of
//    a program directory at the root ("/<key>.txt"), as the bakery's site publishes its key;
//  - an overview page "/" and the log of what was submitted, "/submissions".
// Names under ".localhost" reach 127.0.0.1 without a resolver, as libcurl and browsers do.
class DemoWorld : public QObject
{
    Q_OBJECT
public:
    enum class Reply {
        Found,
        Ok,
        DocumentFollows,
        NotFound,
        ServerError,
        Slow,
        NeverAnswers,
        SeeOther, // 303 to the thanks page
        TemporaryRedirect, // 307 to a second action, which takes the POST again
        NeedsPerson, // the form asks for a captcha: nothing is sent
    };
    // What a target's form asks of the sender, as forms of today do; the target takes only
    // what a browser sends from its form as its page stands, and refuses the rest (403).
    enum class Form {
        Plain,
        Token, // a hidden token made at every fetch, with a session cookie it must come with
        Multipart, // enctype multipart/form-data
        Button, // the script checks the pair of its submit button
        Windows1251, // the page, and so the data, in windows-1251
    };
    // Which database lists a target: the search engines and directories, the classifieds
    // and FFA pages, or only the database the update brings.
    enum class Listing {
        SearchEngine,
        Classified,
        Update
    };

    // One submission target: a form page "/targets/<slug>/add.htm" whose form goes to
    // "/targets/<slug>/submit.cgi".
    struct Target
    {
        const char *slug;
        const char *name;
        bool post;
        Reply reply;
        int categoryType; // 0: the form has no category choice
        Listing listing;
        Form form = Form::Plain;
    };
    static const QList<Target> &targets();

    // The bakery's pages below "/site/", the start page first; keywords are separated by ", ".
    struct BakeryPage
    {
        const char *file;
        const char *title;
        const char *description;
        const char *keywords;
        const char *text;
    };
    static std::span<const BakeryPage> bakery();
    // Whether a run counts the target's answer as successful.
    static bool succeeds(Reply reply)
    {
        return reply == Reply::Found || reply == Reply::Ok || reply == Reply::Slow || reply == Reply::SeeOther
               || reply == Reply::TemporaryRedirect;
    }

    // The batch network: its section name in the batch file and the pages it lists.
    static constexpr const char *BatchNetwork = "DemoNet";
    static constexpr int BatchPageCount = 6;
    static constexpr int FfaPageCount = 6;
    static constexpr int SlowReplyMs = 3000;
    static constexpr const char *SpiderStart = "/site/index.htm";
    static constexpr const char *NewFormPage = "/newdir/add.htm";

    struct Submission
    {
        QDateTime at;
        QByteArray target; // the target's name, or the network or FFA page
        QByteArray method;
        QByteArray data; // the query or the body, as it came
    };

    explicit DemoWorld(QObject *parent = nullptr);

    // Listens on that port (0: any free one); false with the reason in errorString().
    bool listen(quint16 port);
    QString errorString() const { return m_server.errorString(); }
    quint16 port() const { return m_server.port(); }

    // "http://127.0.0.1:<port>", and the same port under the other two host names.
    QByteArray origin() const { return originOf(port()); }
    static QByteArray originOf(quint16 port);
    static QByteArray ffaOriginOf(quint16 port);
    // FFA page n (from 1); its form goes to "add.cgi" beside it.
    static QByteArray ffaPageOf(quint16 port, int n);
    // The same page over https, which the world serves on the same port.
    static QByteArray ffaSecurePageOf(quint16 port, int n);
    static QByteArray searchServiceOf(quint16 port);
    // The SearXNG-style service: "/search?q=...&format=json&pageno=N" answers JSON as an
    // instance does, its even FFA pages over https; "format=html" (the default) answers a
    // page of results, any other format 403.
    static QByteArray searxServiceOf(quint16 port);
    // The results both services give, in order: the FFA pages with the bakery's start page
    // second; the SearXNG-style one gives the even FFA pages over https.
    static QList<QByteArray> searchResultLinks(quint16 port, bool withHttps);
    static QByteArray indexNowEndpointOf(quint16 port);

    // The folder of IndexNow key files served at the root; none when empty.
    void setKeyFolder(const QString &folder) { m_keyFolder = folder; }

    // The record line of a target as the program's databases hold it.
    static QByteArray recordLine(const Target &target, quint16 port);
    // The record lines of the targets listed so, in table order.
    static QList<QByteArray> recordLines(const QList<Listing> &listings, quint16 port);
    // The archive served as the update: "engines.vrk" and its "un.pac".
    static QByteArray updateArchive(quint16 port);
    static QList<QByteArray> batchPages(quint16 port);

    // The latest submissions, oldest first; the log keeps the last MaxKept.
    const QList<Submission> &submissions() const { return m_submissions; }
    static constexpr int MaxKept = 500;

    // Serves every page over https as well, on the same port, with this certificate (the
    // one a demo program directory trusts, see DemoProgramDir::serveTls).
    void setTls(const QSslCertificate &certificate, const QSslKey &key);

Q_SIGNALS:
    void submissionArrived(const DemoWorld::Submission &submission);

private:
    void route();
    // Logs what arrived: the query or body as it came, or `data` in its place.
    void logSubmission(const QByteArray &target, const LocalHttpServer::Request &request, const QByteArray &data = {});
    LocalHttpServer::Answer submitted(const QByteArray &target, const LocalHttpServer::Request &request, Reply reply);
    LocalHttpServer::Answer formPage(const Target &target);
    // Whether a target's form came as its page asks: the token it was given, the parts.
    bool sentAsAsked(const Target &target, const LocalHttpServer::Request &request) const;
    LocalHttpServer::Answer overview() const;
    LocalHttpServer::Answer submissionLog() const;
    LocalHttpServer::Answer ffaPage(int page) const;
    LocalHttpServer::Answer batchPage(int page) const;
    LocalHttpServer::Answer searchResults(const LocalHttpServer::Request &request) const;
    LocalHttpServer::Answer searxResults(const LocalHttpServer::Request &request) const;
    // The links that reached the page, newest first, as a list for a page.
    QByteArray linksSubmittedTo(const QByteArray &target) const;

    LocalHttpServer::Answer keyFile(const QByteArray &path) const;

    LocalHttpServer m_server;
    QList<Submission> m_submissions;
    // The token a Token target gave at its page's last fetch, with its cookie's value.
    QHash<QByteArray, std::pair<QByteArray, QByteArray>> m_tokens;
    quint64 m_issued = 0;
    QString m_keyFolder;
    DemoIndexNow m_indexNow{[this](const LocalHttpServer::Request &request, const QByteArray &summary) {
        logSubmission("IndexNow", request, summary);
    }};
};
