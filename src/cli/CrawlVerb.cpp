// orvane-cli crawl: the FFA crawler from the command line.

#include "CliDialogs.h"
#include "CliOutput.h"
#include "CliWorkspace.h"
#include "Interruption.h"
#include "Verb.h"
#include "core/data/SecondClock.h"
#include "core/workspace/Workspace.h"
#include "core/workspace/WriterLock.h"
#include "core/data/AddressSplit.h"
#include "core/net/WebAddress.h"
#include "core/data/DataPaths.h"
#include "core/data/FileIO.h"
#include "core/data/TextCodec.h"
#include "core/crawler/SearchKind.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <optional>
#include <variant>

namespace {

// The database a crawl saves into must be one that saving cannot harm: not one of the
// main window's databases, and not a file that holds more than its records as read.
// Returns why it is refused, or nothing.
std::optional<QString> openCrawlDatabase(Workspace &ws, const QString &path)
{
    // Both paths are compared before the file is opened or created, so a refusal here leaves the
    // disk as it was. crawl() prints the returned text and exits 1.
    for (const QStringView mainDatabase : {DataPaths::ClassifiedsDatabase, DataPaths::SearchEngineDatabase}) {
        if (namesSameFile(path, ws.dir.path(mainDatabase)))
            return QStringLiteral("%1 is a database of the main window (Database in use); crawl into a custom "
                                  "database instead")
                .arg(path);
    }
    // A file that does not exist yet has no content to lose, so it skips the two checks below.
    if (!QFileInfo::exists(path)) {
        ws.crawlerDatabase.createDatabase(path);
        return std::nullopt;
    }
    CrawlerDatabase &database = ws.crawlerDatabase;
    // This comes before the two checks because both ask about the file as it was just read.
    database.openDatabase(path);
    if (!database.loadedWhole())
        return QStringLiteral("%1 could be read only up to a NUL byte in it; saving the crawl would lose the "
                              "rest, so it is left as it is")
            .arg(path);
    if (!database.holdsOnlyRecords())
        return QStringLiteral("%1 does not read as engine records; saving the crawl would replace it, so it is "
                              "left as it is")
            .arg(path);
    return std::nullopt;
}

// crawl() calls this once, after the save, so the numbers are those of the ended crawl and also
// appear when the verb goes on to exit with a failure.
void printCounters(const Crawler::Counters &c)
{
    printLine("Links to Crawl: " + QByteArray::number(c.linksToCrawl));
    printLine("Crawled: " + QByteArray::number(c.crawled));
    printLine("String Count: " + QByteArray::number(c.stringCount));
    printText("Current String: " + c.currentString);
    printLine("Engine Queries: " + QByteArray::number(c.engineQueries));
    printLine("Quries left: " + QByteArray::number(c.queriesLeft));
    printLine("Links Saved: " + QByteArray::number(c.linksSaved));
    printLine("Rejected: " + QByteArray::number(c.rejected));
}

// Status lines as the two status bars show them, without the byte counts of pages
// under way.
void printStatus(const char *bar, const QString &text)
{
    // The test is on the start of the text and is case-sensitive: "Loading 2048" prints nothing,
    // while "Done" on the crawler's bar prints "Crawler Status: Done".
    if (!text.startsWith(u"Loading"))
        printText(QByteArray(bar) + ": " + text.toUtf8());
}

// Carries the checked command line from crawlOptions() to crawl(). An empty service or kind means
// the option was not given, and crawl() then leaves the value from the settings alone.
struct CrawlOptions
{
    QString database;
    // crawl() treats this name specially: when the store has no profile called "default" the crawl
    // goes on without choosing one, whereas any other missing name is an error.
    QByteArray profile = "default";
    QByteArray service;
    std::optional<SearchKind> kind; // the settings' when not given
    qint64 maxPages = 0; // 0: no limit
};

// The options, or a message saying what is wrong with them.
std::variant<CrawlOptions, QString> crawlOptions(const VerbLine &line)
{
    // Everything this verb takes is a named option, so a bare word is refused instead of being
    // dropped silently, for instance a file name given without --database.
    if (!line.positional().isEmpty())
        return QStringLiteral("crawl: unknown argument '%1'").arg(line.positional()[0]);
    CrawlOptions options;
    options.database = line.value(QStringLiteral("database"));
    if (line.isSet(QStringLiteral("profile")))
        options.profile = line.value(QStringLiteral("profile")).toLocal8Bit();
    if (line.isSet(QStringLiteral("service"))) {
        // The address is reduced first and checked afterwards, so the check judges the very text
        // that crawl() hands to the crawler.
        options.service = baseAddress(line.value(QStringLiteral("service")).toLocal8Bit());
        if (!isWebAddress(options.service))
            return QStringLiteral("--service needs an http or https address with a host");
    }
    if (line.isSet(QStringLiteral("search-kind"))) {
        // The lookup gives an empty optional for a word it does not know. That would read as "not
        // given" later on, so it has to be refused here.
        options.kind = SearchKinds::named(line.value(QStringLiteral("search-kind")).toLocal8Bit());
        if (!options.kind)
            return QStringLiteral("--search-kind is classic or searxng");
    }
    if (line.isSet(QStringLiteral("max-pages"))) {
        bool ok = false;
        // Text that is no whole number or does not fit 64 bits clears ok; "0" parses but falls to
        // the lower bound. So "2.5" and "0" are both refused, and a maxPages of 0 can only mean
        // that the option was absent.
        options.maxPages = line.value(QStringLiteral("max-pages")).toLongLong(&ok);
        if (!ok || options.maxPages < 1)
            return QStringLiteral("--max-pages needs a whole number of at least 1");
    }
    // Testing the value and not isSet() catches a missing --database and an empty one alike.
    if (options.database.isEmpty())
        return QStringLiteral("crawl needs --database FILE");
    return options;
}

// Runs in a fixed order: parse, lock, load settings and profiles, check the database, connect the
// signals, start, wait, save, report. Every return before the start of the crawl skips the save.
// The exit code is 0 on success, 1 on failure and Interruption::ExitCode after Ctrl+C, apart from
// what the command line reader returns.
int crawl(const QStringList &args)
{
    VerbLine line(CrawlVerb);
    line.addValue(QStringLiteral("database"), QStringLiteral("FILE"), QStringLiteral("the crawler database to fill"));
    line.addValue(QStringLiteral("profile"), QStringLiteral("NAME"), QStringLiteral("the query profile (default)"));
    line.addValue(QStringLiteral("service"), QStringLiteral("URL"), QStringLiteral("the search service to ask"));
    line.addValue(QStringLiteral("search-kind"), QStringLiteral("KIND"),
                  QStringLiteral("how it is asked: classic or searxng"));
    line.addValue(QStringLiteral("max-pages"), QStringLiteral("N"),
                  QStringLiteral("stop after N pages, result pages included"));
    if (const std::optional<int> exit = line.read(args))
        return *exit;
    const auto parsed = crawlOptions(line);
    if (const QString *message = std::get_if<QString>(&parsed))
        return line.usageError(*message);
    // Refers into parsed, which lives until the function ends. The get cannot throw, because the
    // message alternative has returned above.
    const CrawlOptions &options = std::get<CrawlOptions>(parsed);

    // Declared before the workspace, so it is destroyed after it: the lock object is there for as
    // long as the workspace exists.
    WriterLock writerLock(ProgramDir::current());
    if (!takeWriterLock(writerLock))
        return 1;
    CliDialogs dialogs;
    Workspace ws(ProgramDir::current(), dialogs);
    loadSettings(ws);
    Crawler &crawler = ws.crawler;
    // The options are applied after loadSettings(), so that the command line has the last word
    // over the settings file.
    if (!options.service.isEmpty())
        crawler.setSearchService(options.service);
    if (options.kind)
        crawler.setSearchKind(*options.kind);

    if (!openProfiles(ws, dialogs))
        return 1;
    // A profile that exists is made the shown one. An unknown name ends the verb before the
    // database is touched, except for "default", with which the crawl starts even when nothing is
    // stored under it.
    if (ws.customQueries.store().contains(options.profile))
        ws.customQueries.setShown(ws.customQueries.store().find(options.profile));
    else if (options.profile != "default")
        return failure(QStringLiteral("no query profile named '%1'").arg(shownText(options.profile)));

    // Made absolute once, so the checks, the opening and the "Saved" line all speak of the same
    // path.
    const QString path = QFileInfo(options.database).absoluteFilePath();
    if (const std::optional<QString> refusal = openCrawlDatabase(ws, path))
        return failure(*refusal);

    SecondClock clock;
    // The clock gets the signal that says its need may have changed, the slot to call and the
    // question whether ticks are wanted. It is declared after the workspace and so goes away
    // before the crawler it drives.
    clock.drive(&crawler, &Crawler::timersChanged, &crawler, &Crawler::tick,
                [&crawler] { return crawler.clockNeeded(); });
    QObject::connect(&crawler, &Crawler::crawlerStatusChanged,
                     [](const QString &t) { printStatus("Crawler Status", t); });
    QObject::connect(&crawler, &Crawler::engineStatusChanged,
                     [](const QString &t) { printStatus("Engine Status", t); });
    QObject::connect(&crawler, &Crawler::urlAddrChanged,
                     [](const QByteArray &address) { printText("Crawling Url: " + address); });
    // A result page that began to arrive is an answer, also when it was cut at its limit.
    qint64 serviceAnswers = 0;
    // Counted by reference for the test at the end of the function, which tells a service that
    // never answered from one that did.
    QObject::connect(&crawler, &Crawler::resultPageBegan, [&] { ++serviceAnswers; });
    if (options.maxPages > 0) {
        // Every page requested counts, result pages too: a service whose result pages
        // lead on for ever must not hold the crawl.
        QObject::connect(&crawler, &Crawler::countersChanged, [&] {
            // Crawled pages and engine queries share one limit: with --max-pages 10, 7 pages and 3
            // queries make 10 and stop the crawl. Because isRunning() is tested too, counters that
            // change after the stop do not ask for it again.
            const Crawler::Counters &c = crawler.counters();
            if (crawler.isRunning() && c.crawled + c.engineQueries >= options.maxPages)
                crawler.SubStopClick();
        });
    }

    QEventLoop loop;
    // Both conditions are needed. After a stop the crawler may no longer run and still be busy,
    // and leaving the loop then would save before that work has ended.
    const auto quitWhenIdle = [&] {
        if (!crawler.isRunning() && !crawler.isBusy())
            loop.quit();
    };
    // The queued connection runs the test from the event loop, after the code that emitted the
    // signal has returned. A direct call during SubStartClick() could quit a loop that has not
    // been entered yet, which has no effect.
    QObject::connect(&crawler, &Crawler::controlsChanged, &loop, quitWhenIdle, Qt::QueuedConnection);
    // Ctrl+C stops the crawl as "Stop Crawler" does; a second one also ends what is in flight.
    const Interruption interruption(
        [&] {
            printLine("Stopping the crawl; Ctrl+C again ends the pages under way.");
            crawler.SubStopClick();
        },
        [&] { crawler.StopNow(); });
    // Asks the same question every 100 ms, so the loop also ends when the crawler falls idle
    // without a controlsChanged signal.
    QTimer idleWatch;
    QObject::connect(&idleWatch, &QTimer::timeout, quitWhenIdle);
    idleWatch.start(100);

    // Started only now that every connection is in place, so that signals sent during this call
    // are printed and counted as well.
    crawler.SubStartClick();
    if (!crawler.isRunning() && dialogs.failed())
        return 1; // the profile holds a number that is none; said already
    // A crawl that is already over by this point goes straight to the save.
    if (crawler.isRunning() || crawler.isBusy())
        loop.exec();

    // The save comes before the exit code is chosen, so an interrupted crawl, a stopped engine and
    // a silent service all keep the links found so far.
    ws.crawlerDatabase.saveDatabase();
    printCounters(crawler.counters());
    printText("Saved: " + QFile::encodeName(path));
    // Tested first: a crawl ended by Ctrl+C exits with the interruption code even when the service
    // had answered nothing by then.
    if (interruption.happened())
        return Interruption::ExitCode;
    if (crawler.engineStopped())
        return failure(QStringLiteral("the crawl searched no further: %1").arg(crawler.engineStatus()));
    // A crawl that asked no query has 0 answers too, and that is no failure; hence the test on
    // engineQueries.
    if (crawler.counters().engineQueries > 0 && serviceAnswers == 0)
        return failure(QStringLiteral("the search service %1 answered none of the queries")
                           .arg(shownText(crawler.searchService())));
    return 0;
}

} // namespace

// The last member makes crawl() the body of the verb, and crawl() hands this object to its
// VerbLine. The usage line and the help text are written by hand, so an option added or changed in
// crawl() has to be changed here as well.
const Verb CrawlVerb{"crawl",
                     "crawl --database FILE [--profile NAME] [--service URL] [--search-kind KIND] [--max-pages N]",
                     "open the crawler database FILE (created when missing; scrambled\n"
                     "when its name ends in .cvk), crawl with the query profile NAME\n"
                     "(\"default\" by default) and the search service of the settings or\n"
                     "URL, asked as KIND or the settings' kind (classic result pages, or\n"
                     "the JSON API of a searxng instance), until the crawl is done or N\n"
                     "pages (result pages included) were requested, save FILE and print\n"
                     "the status lines and the counters. Ctrl+C stops the crawl and\n"
                     "still saves, then exits 130.\n"
                     "Exits 1, FILE untouched, when FILE is a database of the main\n"
                     "window, holds lines that are no engine records or could be read\n"
                     "only in part, or another Orvane works in the program directory;\n"
                     "exits 1 when FILE cannot be read or written or the search service\n"
                     "answered no query, or answered what is not of its kind",
                     crawl};
