/*
 * Runs two commands on a workspace without a window: a crawl that fills a crawler database, and
 * the import or export of one query profile. Both check their arguments first, then load the
 * settings and open the profile store, and give up if a dialog recorded a failure. The crawl
 * prints the crawler's signals as lines and sits in an event loop until the crawler is idle, then
 * saves. Ctrl+C reaches it through a counter that the signal handler raises and a timer reads.
 */
#include "CrawlVerbs.h"

#include "CliDialogs.h"
#include "CliOutput.h"
#include "core/workspace/Startup.h"
#include "core/workspace/Workspace.h"
#include "core/crawler/CrawlerClock.h"
#include "core/data/AddressSplit.h"
#include "core/data/DataPaths.h"
#include "core/data/FileIO.h"
#include "core/data/TextCodec.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <optional>
#include <variant>

namespace {

// Shared by the handler and the timer in crawl(); volatile std::sig_atomic_t is a type that a
// signal handler may store to.
volatile std::sig_atomic_t interrupts = 0;

// Only counts: printing or calling the crawler is not allowed inside a signal handler, so the
// timer does that later.
extern "C" void countInterrupt(int)
{
    interrupts = interrupts + 1;
}

struct CrawlOptions
{
    QString database;
    QByteArray profile = "default";
    QByteArray service;
    qint64 maxPages = 0; // 0: no limit
};

std::variant<CrawlOptions, QString> parseCrawlOptions(const QStringList &args)
{
    CrawlOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Tested before the value is looked for, so a mistyped last argument is called unknown and
        // not short of a value.
        const bool known = arg == u"--database" || arg == u"--profile" || arg == u"--service" || arg == u"--max-pages";
        if (!known)
            return QStringLiteral("crawl: unknown argument '%1'").arg(arg);
        if (i + 1 >= args.size())
            return QStringLiteral("%1 needs a value").arg(arg);
        // Steps over the value, so the loop's own step lands on the next option: for "--database a
        // --max-pages 5", i goes from 0 to 1 here and then to 2. The value is taken as it is, even
        // if it starts with "--", and a repeated option overwrites the earlier one.
        const QString value = args[++i];
        if (arg == u"--database") {
            options.database = value;
        } else if (arg == u"--profile") {
            options.profile = value.toLocal8Bit();
        } else if (arg == u"--service") {
            options.service = baseAddress(value.toLocal8Bit());
            if (!isHttpAddress(options.service))
                return QStringLiteral("--service needs an http or https address with a host");
        } else {
            bool ok = false;
            options.maxPages = value.toLongLong(&ok);
            if (!ok || options.maxPages < 1)
                return QStringLiteral("--max-pages needs a whole number of at least 1");
        }
    }
    if (options.database.isEmpty())
        return QStringLiteral("crawl needs --database FILE");
    return options;
}

// Reads the profile store of the program directory; false (after saying why) when the
// file is not one.
bool openProfiles(Workspace &ws, CliDialogs &dialogs)
{
    ws.customQueries.OpenStore(ws.dir.path(DataPaths::QueryProfiles));
    return !dialogs.failed();
}

// The database a crawl saves into must be one that saving cannot harm: not one of the
// main window's databases, and not a file that holds more than its records as read.
// Returns why it is refused, or nothing.
std::optional<QString> openCrawlDatabase(Workspace &ws, const QString &path)
{
    for (const QStringView mainDatabase : {DataPaths::ClassifiedsDatabase, DataPaths::SearchEngineDatabase}) {
        if (namesSameFile(path, ws.dir.path(mainDatabase)))
            return QStringLiteral("%1 is a database of the main window (Database in use); crawl into a custom "
                                  "database instead")
                .arg(path);
    }
    // A new file has no content to lose, so it skips the checks below.
    if (!QFileInfo::exists(path)) {
        ws.crawlerDatabase.createDatabase(path);
        return std::nullopt;
    }
    CrawlerDatabase &database = ws.crawlerDatabase;
    database.openDatabase(path);
    // Comes before the record check, which could say nothing about the part after the NUL byte.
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
    // Looks at the start of the text, case included, and drops the whole line.
    if (!text.startsWith(u"Loading"))
        printText(QByteArray(bar) + ": " + text.toUtf8());
}

} // namespace

int crawl(const QStringList &args)
{
    const auto parsed = parseCrawlOptions(args);
    if (const QString *message = std::get_if<QString>(&parsed))
        return usageError(*message);
    const CrawlOptions &options = std::get<CrawlOptions>(parsed);

    CliDialogs dialogs;
    Workspace ws(ProgramDir::current(), dialogs);
    NoStartupView noWindow;
    Startup(ws, noWindow).loadSettings();
    Crawler &crawler = ws.crawler;
    if (!options.service.isEmpty())
        crawler.setSearchService(options.service);

    if (!openProfiles(ws, dialogs))
        return 1;
    if (ws.customQueries.store().contains(options.profile))
        ws.customQueries.setShown(ws.customQueries.store().find(options.profile));
    else if (options.profile != "default")
        return failure(QStringLiteral("no query profile named '%1'").arg(shownText(options.profile)));

    // Made absolute once, so the checks, the opening and the closing message all name the same
    // file.
    const QString path = QFileInfo(options.database).absoluteFilePath();
    if (const std::optional<QString> refusal = openCrawlDatabase(ws, path))
        return failure(*refusal);

    CrawlerClock clock(crawler);
    QObject::connect(&crawler, &Crawler::crawlerStatusChanged, [](const QString &t) { printStatus("Crawler Status", t); });
    QObject::connect(&crawler, &Crawler::engineStatusChanged, [](const QString &t) { printStatus("Engine Status", t); });
    QObject::connect(&crawler, &Crawler::urlAddrChanged,
                     [](const QByteArray &address) { printText("Crawling Url: " + address); });
    // A result page that began to arrive is an answer, also when it was cut at its limit.
    qint64 serviceAnswers = 0;
    QObject::connect(&crawler, &Crawler::resultPageBegan, [&] { ++serviceAnswers; });
    if (options.maxPages > 0) {
        // Every page requested counts, result pages too: a service whose result pages
        // lead on for ever must not hold the crawl.
        QObject::connect(&crawler, &Crawler::countersChanged, [&] {
            const Crawler::Counters &c = crawler.counters();
            // Result pages are counted through engineQueries, so with a limit of 4, 1 crawled page
            // and 3 queries are enough to stop. isRunning() keeps later counter changes from
            // asking for the stop again.
            if (crawler.isRunning() && c.crawled + c.engineQueries >= options.maxPages)
                crawler.SubStopClick();
        });
    }

    QEventLoop loop;
    const auto quitWhenIdle = [&] {
        if (!crawler.isRunning() && !crawler.isBusy())
            loop.quit();
    };
    // Queued to the loop, so an idle state reached while SubStartClick() is still running is not
    // lost: the test waits until loop.exec() handles it.
    QObject::connect(&crawler, &Crawler::controlsChanged, &loop, quitWhenIdle, Qt::QueuedConnection);
    // Ctrl+C stops the crawl as "Stop Crawler" does; a second one also ends what is in flight.
    interrupts = 0;
    // The earlier handler is kept because both ways out below have to put it back.
    const auto previous = std::signal(SIGINT, countInterrupt);
    QTimer interruptWatch;
    bool stopped = false;
    bool aborted = false;
    QObject::connect(&interruptWatch, &QTimer::timeout, [&] {
        // Each flag lets its step run once, though the timer keeps firing. Two presses between two
        // ticks give interrupts = 2 on the next one, and then both steps run in order, the stop
        // first and StopNow() after it.
        if (interrupts >= 1 && !stopped) {
            stopped = true;
            printLine("Stopping the crawl; Ctrl+C again ends the pages under way.");
            crawler.SubStopClick();
        }
        if (interrupts >= 2 && !aborted) {
            aborted = true;
            crawler.StopNow();
        }
        // The timer also watches for the idle state, so the loop ends without depending on a last
        // controlsChanged signal.
        quitWhenIdle();
    });
    interruptWatch.start(100);

    crawler.SubStartClick();
    // A start that failed leaves without saving. One that merely had nothing to do has no failure
    // recorded and goes on to the save below.
    if (!crawler.isRunning() && dialogs.failed()) {
        std::signal(SIGINT, previous);
        return 1; // the profile holds a number that is none; said already
    }
    if (crawler.isRunning() || crawler.isBusy())
        loop.exec();
    // From here on Ctrl+C does again what it did before the crawl.
    std::signal(SIGINT, previous);

    ws.crawlerDatabase.saveDatabase();
    printCounters(crawler.counters());
    printText("Saved: " + QFile::encodeName(path));
    // A single result page that began clears the service, however many queries were made. A crawl
    // without queries passes too.
    if (crawler.counters().engineQueries > 0 && serviceAnswers == 0)
        return failure(QStringLiteral("the search service %1 answered none of the queries")
                           .arg(shownText(crawler.searchService())));
    return 0;
}

int profile(const QStringList &args)
{
    // The counts are exact, so a missing or an extra argument gets the usage message, and args[1]
    // and args[2] exist wherever they are read below.
    const bool exporting = args.size() == 2 && args[0] == u"export";
    const bool importing = args.size() == 3 && args[0] == u"import";
    if (!exporting && !importing)
        return usageError(QStringLiteral("profile needs 'import NAME FILE' or 'export NAME'"));
    const QByteArray name = args[1].toLocal8Bit();

    CliDialogs dialogs;
    // The title must equal the question's title exactly, since other questions are answered No.
    // Without this line, saving over the default profile would be declined.
    dialogs.answerYes(QStringLiteral("Default Overwrite WARNING!!"));
    Workspace ws(ProgramDir::current(), dialogs);
    NoStartupView noWindow;
    Startup(ws, noWindow).loadSettings();
    CustomQueries &queries = ws.customQueries;
    if (!openProfiles(ws, dialogs))
        return 1;

    if (exporting) {
        // Checked before find(), so an unknown name ends in a message and nothing reaches standard
        // output.
        if (!queries.store().contains(name))
            return failure(QStringLiteral("no query profile named '%1'").arg(shownText(name)));
        const QByteArray text = profileText(queries.store().find(name));
        // Written as raw bytes with no line end added and nothing blanked, so output sent to a
        // file is exactly the profile text.
        std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
        return 0;
    }
    const QueryProfile imported = parseProfileText(readWholeFile(args[2]), queries.initial());
    queries.Button1Click();
    // Profile and name must both be in place before Button2Click(), which saves what is shown
    // under the name given.
    queries.setShown(imported);
    queries.setNameText(name);
    if (!queries.Button2Click())
        return 1; // the message is out already
    // Shows the name cut to MaxNameLength, counted in bytes of the local encoding and not in
    // characters.
    printText("Saved profile " + name.left(CustomQueries::MaxNameLength));
    return 0;
}
