// orvane-cli indexnow: addresses of a site posted to the IndexNow endpoints.

#include "CliDialogs.h"
#include "CliOutput.h"
#include "CliWorkspace.h"
#include "Interruption.h"
#include "Verb.h"
#include "core/data/DataPaths.h"
#include "core/data/UserError.h"
#include "core/indexing/IndexNowSettings.h"
#include "core/indexing/Sitemap.h"
#include "core/workspace/Workspace.h"
#include "core/workspace/WriterLock.h"

#include <QEventLoop>

namespace {

// Checks run from the cheapest to the most lasting: command line, lock, settings, addresses,
// sitemap and only then the key, which may write a file. The submission itself works through
// signals while a local event loop waits for it. Failures before the start exit without a
// submission.
int indexNow(const QStringList &args)
{
    VerbLine line(IndexNowVerb);
    line.addValue(QStringLiteral("site"), QStringLiteral("URL"), QStringLiteral("the site whose addresses are posted"));
    line.addValue(QStringLiteral("endpoint"), QStringLiteral("URL"),
                  QStringLiteral("post to this endpoint; may be given several times (default: the settings' "
                                 "[IndexNow] Endpoints, else %1)")
                      .arg(QLatin1String(IndexNowSettings::DefaultEndpoint)));
    line.addValue(QStringLiteral("key-location"), QStringLiteral("URL"),
                  QStringLiteral("where the site publishes the key file (default: <key>.txt at the site's root)"));
    line.addValue(QStringLiteral("sitemap"), QStringLiteral("FILE"),
                  QStringLiteral("post the addresses of this sitemap (or of the sitemaps its index names) that "
                                 "changed since the last submission"));
    line.addFlag(QStringLiteral("all"), QStringLiteral("post every address of the sitemap, whether it changed or not"));
    if (const std::optional<int> exit = line.read(args))
        return *exit;
    const QString sitemap = line.value(QStringLiteral("sitemap"));
    if (line.value(QStringLiteral("site")).isEmpty())
        return line.usageError(QStringLiteral("indexnow needs --site URL"));
    // The two sides are equal when both sources are missing and when both are given, so one test
    // refuses both cases. Exactly one source is left from here on.
    if (sitemap.isEmpty() == line.positional().isEmpty())
        return line.usageError(QStringLiteral("indexnow takes either --sitemap FILE or addresses"));
    if (line.isSet(QStringLiteral("all")) && sitemap.isEmpty())
        return line.usageError(QStringLiteral("--all goes with --sitemap: addresses given are always posted"));

    // The key may be made, and the report is written.
    WriterLock writerLock(ProgramDir::current());
    // The lock comes before the workspace reads anything, and a refusal has already been explained
    // by the call.
    if (!takeWriterLock(writerLock))
        return 1;
    CliDialogs dialogs;
    Workspace ws(ProgramDir::current(), dialogs);
    loadSettings(ws);

    IndexNowSubmission::Request request;
    request.site = line.value(QStringLiteral("site")).toLocal8Bit();
    request.keyLocation = line.value(QStringLiteral("key-location")).toLocal8Bit();
    // Endpoints on the command line replace those of the settings and are not added to them: the
    // settings are asked only when this loop appended none.
    for (const QString &endpoint : line.values(QStringLiteral("endpoint")))
        request.endpoints.append(endpoint.toLocal8Bit());
    if (request.endpoints.isEmpty())
        request.endpoints = IndexNowSettings::endpoints(ws.dir.path(DataPaths::Settings));
    // A wrong command line changes nothing: no key is made for it.
    if (const std::optional<QString> problem = IndexNowSubmission::problemWithAddresses(request))
        return line.usageError(*problem);
    // A sitemap that cannot be read, or holds nothing, makes no key either.
    try {
        // Reading the file throws UserError when it fails, which becomes exit code 1 and not a
        // usage error, since the command line itself was in order.
        if (!sitemap.isEmpty())
            request.pages = Sitemap::readPages(sitemap);
    } catch (const UserError &e) {
        return failure(e.message());
    }
    // Empty when a sitemap is used, because the earlier check lets only one of the two sources
    // through.
    for (const QString &address : line.positional())
        request.addresses.append(address.toLocal8Bit());
    // Only a sitemap can lead here: without one, at least one address stood on the command line
    // and was appended above. The message can therefore name the sitemap.
    if (request.addresses.isEmpty() && request.pages.isEmpty())
        return failure(QStringLiteral("%1 holds no addresses to submit").arg(sitemap));
    request.all = line.isSet(QStringLiteral("all"));
    try {
        // The first step that may write something, so it stands behind every check that can still
        // refuse the request. A key that was just made is announced, because the user has to
        // upload its file before the site can serve it.
        const IndexNowSettings::Key key = IndexNowSettings::ensureKey(ws.dir);
        request.key = key.key;
        request.keyFile = key.file;
        if (key.made)
            printLine(QStringLiteral("A new IndexNow key was made and written to %1: upload it to the site's root")
                          .arg(key.file)
                          .toLocal8Bit());
    } catch (const UserError &e) {
        return failure(e.message());
    }

    IndexNowSubmission &submission = ws.indexNow;
    // Connected before start(), so that lines logged during that call are printed too.
    QObject::connect(&submission, &IndexNowSubmission::logLine, [](const QString &text) { printText(text.toUtf8()); });
    SecondClock clock;
    // The ticks reach the submission only while the event loop below runs.
    tickEverySecond(clock, &submission, &IndexNowSubmission::tick);
    QEventLoop loop;
    // This quit counts only once the loop has been entered. A submission that finishes inside
    // start() is covered by the isRunning() test further down, without which exec() would wait for
    // a signal that has already passed.
    QObject::connect(&submission, &IndexNowSubmission::finished, &loop, &QEventLoop::quit);
    // Ctrl+C ends the submission as Abort does: the report still says what was posted.
    const Interruption interruption([&] { submission.abort(); });
    submission.start(request);
    if (submission.isRunning())
        loop.exec();
    // Tested before succeeded(), so an aborted submission exits with the interruption code and not
    // as an ordinary failure.
    if (interruption.happened())
        return Interruption::ExitCode;
    if (!submission.succeeded())
        return failure(QStringLiteral("the submission did not succeed; the lines above say why"));
    return 0;
}

} // namespace

// Ties the name and the help text to indexNow(), which passes this object to VerbLine in turn. The
// retry times and limits described here are plain text, so they need an edit of their own when the
// submission's behaviour changes.
const Verb IndexNowVerb{"indexnow",
                        "indexnow --site URL [--endpoint URL]... [--key-location URL] (--sitemap FILE [--all] | "
                        "URL...)",
                        "post the addresses (or those of the sitemap FILE) on the site's\n"
                        "host to each IndexNow endpoint, at most 10,000 per post; the\n"
                        "others are left out and counted. Of a sitemap, an endpoint is\n"
                        "sent only the addresses it has not accepted yet, those whose\n"
                        "lastmod is not the one it accepted them with, and those it\n"
                        "accepted before that are listed no more and answer 404 or 410\n"
                        "(data/indexnow/ledger.sqlite keeps what each endpoint accepted);\n"
                        "--all sends every address, and addresses on the command line are\n"
                        "always sent. With nothing to send, it says \"Nothing changed\n"
                        "since the last submission\" and exits 0. The key is [IndexNow] Key of\n"
                        "rkd.ini; without one, a new key is made and written to\n"
                        "data/indexnow/<key>.txt for you to upload to the site's root.\n"
                        "Nothing is posted unless the key location serves the key. An\n"
                        "endpoint that answers 429 is asked again after its Retry-After\n"
                        "(at most 60 s; else 5 s, then 10 s), three tries at most. Every\n"
                        "answer is printed and written to reports/indexnow-<host>.htm\n"
                        "(indexnow-<host>-<port>.htm for a port of its own). Ctrl+C ends\n"
                        "the submission, still writing the report, and exits 130. Exits\n"
                        "0 when every post was accepted (200 or 202), 1 when the key was\n"
                        "not found or a post failed (or another Orvane works in the\n"
                        "program directory), 2 on a wrong command line",
                        indexNow};
