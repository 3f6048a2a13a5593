// orvane-cli: Orvane's controllers driven from the command line. Like the program, it
// takes the current directory as the program directory.

#include "CliDialogs.h"
#include "CliOutput.h"
#include "CrawlVerbs.h"
#include "MetaVerb.h"
#include "UpdateVerb.h"
#include "core/workspace/Startup.h"
#include "core/forms/FormAnalyser.h"
#include "core/data/CategoryFile.h"
#include "core/data/FileIO.h"
#include "core/data/TextLines.h"
#include "core/engines/EngineExtractor.h"
#include "core/net/ReadLimits.h"
#include "core/net/SilenceGuard.h"
#include "core/net/THttpCli.h"
#include "core/settings/ProxySettings.h"
#include "core/workspace/Workspace.h"
#include "core/data/DataPaths.h"
#include "core/data/RemoteText.h"
#include "core/data/ScrambledList.h"
#include "core/data/SessionStore.h"
#include "core/data/UserError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <map>
#include <variant>

namespace {

const char *const Usage =
    "Usage: orvane-cli VERB [ARGUMENTS]\n"
    "Runs in the current directory as Orvane's program directory.\n"
    "\n"
    "Verbs:\n"
    "  scramble IN OUT   scramble the bytes of file IN into file OUT\n"
    "  unscramble FILE   print the lines of scrambled FILE, one per output line\n"
    "  engines [FILE]    load FILE as the \"Custom Database\" choice would (scrambled when\n"
    "                    its name ends in .cvk, plain text otherwise) or, without FILE,\n"
    "                    the start-up database; apply the ignore list; print the engine\n"
    "                    names of the engine list in order\n"
    "  sessions          print the saved session names in list order\n"
    "  session NAME      print the 32 values of session NAME as key=value lines\n"
    "  submit [--database FILE] [--speed N] [--no-reports] [--no-batch] SESSION...\n"
    "                    submit the named sessions, in order, to every engine of the\n"
    "                    database (the start-up database, or FILE loaded as its database\n"
    "                    choice would load it), N requests in flight (one of 1, 5, 10, 25,\n"
    "                    ..., 300; 25 by default); print every status log line; write\n"
    "                    the reports unless --no-reports; run the batch step when the\n"
    "                    database includes it, unless --no-batch. Exits 1 when the run\n"
    "                    cannot start, 4 when a report could not be written\n"
    "  analyse URL [--known FILE]\n"
    "  analyse --file PAGE --page-url URL [--known FILE]\n"
    "                    fetch the page at URL as the Auto Extractor's \"Get\" does (or read\n"
    "                    the saved PAGE that came from URL), analyse its forms, print the\n"
    "                    engine record line they give, then \"requirements met\" (an\n"
    "                    http or https address the form sends to, a URL variable, and a\n"
    "                    category type wherever there is a category variable) or\n"
    "                    \"requirements not met\". Addresses in the page are relative to\n"
    "                    its <base href>, else to where redirects led. FILE lists the\n"
    "                    names already in use, one a line. A page is read up to 16 MB.\n"
    "                    Exits 3 when the requirements are not met, 1 when the page\n"
    "                    could not be read\n"
    "  spider URL [--category C] [--contact FILE]\n"
    "                    walk the site from URL and save every page as a session, with the\n"
    "                    contact details of FILE (key=value lines with the session keys:\n"
    "                    email, name, last, company, address1, ...) and the category C;\n"
    "                    print every status line, ending with \"All Done...\". Exits 1 when\n"
    "                    the walk could not start, a page could not be fetched (the other\n"
    "                    pages are still saved) or a session could not be saved\n"
    "  crawl --database FILE [--profile NAME] [--service URL] [--max-pages N]\n"
    "                    open the crawler database FILE (created when missing; scrambled\n"
    "                    when its name ends in .cvk), crawl with the query profile NAME\n"
    "                    (\"default\" by default) and the search service of the settings or\n"
    "                    URL until the crawl is done or N pages (result pages included)\n"
    "                    were requested, save FILE and print the status lines and the\n"
    "                    counters. Ctrl+C stops the crawl and still saves. Exits 1, FILE\n"
    "                    untouched, when FILE is a database of the main window, holds lines\n"
    "                    that are no engine records or could be read only in part; exits 1\n"
    "                    when FILE cannot be read or written or the search service answered\n"
    "                    no query\n"
    "  profile export NAME\n"
    "                    print the query profile NAME as key=value lines: load, timeout,\n"
    "                    string, then one accept=, ignore=, terms1=, terms2=, bonus1= and\n"
    "                    bonus2= line for each line of those lists\n"
    "  profile import NAME FILE\n"
    "                    store the profile of such lines under NAME; a key the file lacks\n"
    "                    keeps the value of a new profile\n"
    "  meta TAGSET [--inject FILE] [--flags LIST]\n"
    "                    print the META block of the stored tag set TAGSET with the tags of\n"
    "                    LIST (comma-separated: description, keywords, author, creator,\n"
    "                    robots, copyright, publisher, distribution, rating, charset, owner,\n"
    "                    language, expires, revisit; title and comments always), or the\n"
    "                    document FILE with its head replaced by the block. Exits 1 when\n"
    "                    the tag set is not stored, FILE has no <HTML ... </HEAD> span or\n"
    "                    FILE holds a NUL byte\n"
    "  update [--url URL]\n"
    "                    download the database update from the update host of the\n"
    "                    settings (or URL), install it into data/ and load it; print the\n"
    "                    status lines. Exits 0 only when the update was installed\n"
    "  --help            show this text\n";


int scramble(const QStringList &args)
{
    if (args.size() != 2)
        return usageError(QStringLiteral("scramble needs IN and OUT"));
    ScrambleFile(args[0], args[1]);
    return 0;
}

int unscramble(const QStringList &args)
{
    if (args.size() != 1)
        return usageError(QStringLiteral("unscramble needs FILE"));
    for (const QByteArray &line : ReadScrambledList(args[0]))
        printLine(line);
    return 0;
}

// Loads the engine database as the program does at start-up and, with a file, as the
// database choice that matches it would; the ignore list is applied in both cases.
void loadDatabase(Workspace &ws, CliDialogs &dialogs, const QString &file)
{
    NoStartupView noWindow;
    Startup startup(ws, noWindow);
    startup.loadSettings();
    if (file.isEmpty())
        startup.loadStartupDatabase();
    startup.copyEngineList();
    startup.openCategoryFile();
    startup.refreshBatchList();
    startup.applyIgnoreList();
    if (file.isEmpty())
        return;
    const QString path = QFileInfo(file).absoluteFilePath();
    const auto sameFile = [&](QStringView installed) {
        return QFileInfo(path) == QFileInfo(ws.dir.path(installed));
    };
    if (sameFile(DataPaths::SearchEngineDatabase)) {
        ws.databaseChoice.chooseSearchEngines();
    } else if (sameFile(DataPaths::ClassifiedsDatabase)) {
        ws.databaseChoice.chooseClassifieds();
    } else {
        dialogs.setFileAnswer(path);
        ws.databaseChoice.chooseCustomDatabase();
    }
}

int engines(const QStringList &args)
{
    if (args.size() > 1)
        return usageError(QStringLiteral("engines takes at most one FILE"));
    CliDialogs dialogs;
    Workspace ws(ProgramDir::current(), dialogs);
    loadDatabase(ws, dialogs, args.value(0));
    for (const QByteArray &name : ws.engines.KeyList().entries())
        printText(name);
    return dialogs.failed() ? 1 : 0;
}

int sessions(const QStringList &args)
{
    if (!args.isEmpty())
        return usageError(QStringLiteral("sessions takes no arguments"));
    const TSessionStore store(ProgramDir::current());
    for (const QByteArray &name : store.LoadList())
        printText(name);
    return 0;
}

int session(const QStringList &args)
{
    if (args.size() != 1)
        return usageError(QStringLiteral("session needs NAME"));
    const QByteArray name = args[0].toLocal8Bit();
    const TSessionStore store(ProgramDir::current());
    const std::optional<QString> file = store.sessionFileName(name);
    if (!file || !QFileInfo(*file).isFile()) {
        std::fprintf(stderr, "orvane-cli: no session named '%s'\n", name.constData());
        return 1;
    }
    const TSessionRecord record = store.ReadSession(name);
    for (int f = 0; f < SessionFieldCount; ++f)
        printText(sessionKey(SessionField(f)).toByteArray() + '=' + record.values[std::size_t(f)]);
    return 0;
}

struct SubmitOptions
{
    QString database;
    int speed = 25;
    bool reports = true;
    bool batch = true;
    QList<QByteArray> sessions;
};

// The options, or a message saying what is wrong with them.
std::variant<SubmitOptions, QString> parseSubmitOptions(const QStringList &args)
{
    SubmitOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == u"--database" || arg == u"--speed") {
            if (i + 1 >= args.size())
                return QStringLiteral("%1 needs a value").arg(arg);
            const QString value = args[++i];
            if (arg == u"--database") {
                options.database = value;
                continue;
            }
            bool ok = false;
            options.speed = value.toInt(&ok);
            if (!ok || std::find(std::begin(TRunState::SpeedList), std::end(TRunState::SpeedList), options.speed)
                           == std::end(TRunState::SpeedList))
                return QStringLiteral("--speed must be one of 1, 5, 10, 25, 50, ..., 300");
        } else if (arg == u"--no-reports") {
            options.reports = false;
        } else if (arg == u"--no-batch") {
            options.batch = false;
        } else if (arg.startsWith(u"--")) {
            return QStringLiteral("unknown option '%1'").arg(arg);
        } else {
            options.sessions.append(arg.toLocal8Bit());
        }
    }
    return options;
}

int submit(const QStringList &args)
{
    const auto parsed = parseSubmitOptions(args);
    if (const QString *message = std::get_if<QString>(&parsed))
        return usageError(*message);
    const SubmitOptions &options = std::get<SubmitOptions>(parsed);

    CliDialogs dialogs;
    Workspace ws(ProgramDir::current(), dialogs);
    loadDatabase(ws, dialogs, options.database);
    ws.SesList2.assign(ws.sessions.LoadList());
    for (const QByteArray &name : options.sessions) {
        if (ws.SesList2.entries().indexOf(name) < 0) {
            std::fprintf(stderr, "orvane-cli: no session named '%s'\n", name.constData());
            return 1;
        }
        ws.runSelection.SubList().add(name);
    }
    ws.runSelection.setGenerateReports(options.reports);
    if (!options.batch) {
        ws.batch.setIncludeBatch(false);
        ws.batch.recount(dialogs);
    }
    RunController &run = ws.run;
    while (run.state().Speed() < options.speed)
        run.FasterClick();
    while (run.state().Speed() > options.speed)
        run.SlowerClick();

    // Every line of the status log goes to standard output; a progress line for people to
    // standard error, a few times a second.
    QObject::connect(&run.progress(), &RunProgress::lineAdded, [](const QByteArray &line) { printLine(line); });
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    const auto showProgress = [&](bool last) {
        if (!last && sinceProgress.elapsed() < 250)
            return;
        sinceProgress.restart();
        const RunProgress &p = run.progress();
        // What the run waits for, padded so that a shorter line covers a longer one.
        std::fprintf(stderr, "Posting to: %lld  Successful: %lld  Failed: %lld  %-42s%s",
                     qlonglong(p.counter(RunProgress::PostingTo)), qlonglong(p.counter(RunProgress::Successful)),
                     qlonglong(p.counter(RunProgress::Failed)), p.waiting().toUtf8().constData(), last ? "\n" : "\r");
    };
    QObject::connect(&run.progress(), &RunProgress::countersChanged, [&] { showProgress(false); });
    QObject::connect(&run.progress(), &RunProgress::waitingChanged, [&] { showProgress(false); });

    QTimer clock;
    attachClock(run, clock);
    QEventLoop loop;
    QObject::connect(&run, &RunController::buttonsChanged, &loop, [&] {
        if (run.isIdle())
            loop.quit();
    });

    run.SubStartClick();
    if (run.isIdle())
        return 1; // the run could not start; the message is out already
    if (!run.isIdle())
        loop.exec();
    showProgress(true);
    // The run has said "Cannot create file ..." already.
    return run.reportFailed() ? 4 : 0;
}

struct AnalyseOptions
{
    QString url;
    QString file;
    QString known;
};

std::variant<AnalyseOptions, QString> parseAnalyseOptions(const QStringList &args)
{
    AnalyseOptions options;
    QString pageUrl;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == u"--known" || arg == u"--file" || arg == u"--page-url") {
            if (i + 1 >= args.size())
                return QStringLiteral("%1 needs a value").arg(arg);
            (arg == u"--known" ? options.known : arg == u"--file" ? options.file : pageUrl) = args[++i];
        } else if (arg.startsWith(u"--")) {
            return QStringLiteral("unknown option '%1'").arg(arg);
        } else if (options.url.isEmpty()) {
            options.url = arg;
        } else {
            return QStringLiteral("analyse takes one URL");
        }
    }
    if (!options.file.isEmpty()) {
        if (!options.url.isEmpty() || pageUrl.isEmpty())
            return QStringLiteral("analyse --file PAGE needs --page-url URL and no other URL");
        options.url = pageUrl;
    } else if (options.url.isEmpty() || !pageUrl.isEmpty()) {
        return QStringLiteral("analyse needs a URL, or --file PAGE with --page-url URL");
    }
    return options;
}

int analyse(const QStringList &args)
{
    const auto parsed = parseAnalyseOptions(args);
    if (const QString *message = std::get_if<QString>(&parsed))
        return usageError(*message);
    const AnalyseOptions &options = std::get<AnalyseOptions>(parsed);
    const QByteArray url = options.url.toLocal8Bit();
    const ProgramDir dir = ProgramDir::current();
    const QString settings = dir.path(DataPaths::Settings);

    const QList<QByteArray> known = options.known.isEmpty() ? QList<QByteArray>() : readTextLines(options.known);
    QByteArray page;
    QByteArray documentUrl = url;
    if (!options.file.isEmpty()) {
        page = readWholeFile(options.file);
    } else {
        if (url.size() < 10 || !url.contains('.')) {
            std::fprintf(stderr, "orvane-cli: The url you have entered is invalid.\n");
            return 1;
        }
        THttpCli client;
        QString passwordProblem;
        if (LoadProxyInForce(settings, &passwordProblem).behindProxy && !passwordProblem.isEmpty())
            std::fprintf(stderr, "orvane-cli: %s\n", passwordProblem.toLocal8Bit().constData());
        // No one is there to press "Abort": a server that stops sending is given up after
        // as long as a run waits for an engine.
        SilenceGuard silence(client);
        QTimer clock;
        clock.setInterval(1000);
        QObject::connect(&clock, &QTimer::timeout, &silence, &SilenceGuard::tick);
        clock.start();
        bool cut = false;
        page = EngineExtractor::fetchFormPage(client, url, &cut);
        if (cut)
            std::fprintf(stderr, "orvane-cli: %s: %s\n", RemoteText::shown(url).constData(),
                         ReadLimits::cutPageText().toLocal8Bit().constData());
        if (silence.endedSilentRequest()) {
            std::fprintf(stderr, "orvane-cli: cannot fetch %s: nothing arrived for %d seconds\n",
                         RemoteText::shown(url).constData(), ReadLimits::NoDataSeconds);
            return 1;
        }
        // Only the end of the form stops a fetch early; any other failure means the page
        // was not read.
        if (client.failure() != THttpCli::Failure::None && client.failure() != THttpCli::Failure::Aborted) {
            std::fprintf(stderr, "orvane-cli: cannot fetch %s: %s\n", RemoteText::shown(url).constData(),
                         RemoteText::shown(client.errorText().toUtf8()).constData());
            return 1;
        }
        documentUrl = client.documentUrl();
    }

    CategoryFile categories;
    categories.open(dir.path(DataPaths::CategoryFile));
    const FormAnalyser::HostAliasTable aliases = FormAnalyser::LoadHostAliasTable(settings);
    FormAnalyser::Input input;
    input.pageUrl = url;
    input.documentUrl = documentUrl;
    input.knownNames = &known;
    input.aliases = &aliases;
    input.catTypes = categories.categoryTypes();
    TEngineRecord fields;
    fields[EngineField::Method] = "POST"; // as the emptied editor holds it
    EngineExtractor::analysePage(page, input, fields);
    // The line is the command's result: printed whole, however long, with only its control
    // characters blanked for the terminal.
    printLine(RemoteText::blanked(BuildEngineRecordLine(fields)));
    const bool met = EngineExtractor::meetsRequirements(fields);
    printLine(met ? "requirements met" : "requirements not met");
    return met ? 0 : 3;
}

struct SpiderOptions
{
    QByteArray url;
    QByteArray category;
    QString contact;
};

std::variant<SpiderOptions, QString> parseSpiderOptions(const QStringList &args)
{
    SpiderOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == u"--category" || arg == u"--contact") {
            if (i + 1 >= args.size())
                return QStringLiteral("%1 needs a value").arg(arg);
            if (arg == u"--category")
                options.category = args[++i].toLocal8Bit();
            else
                options.contact = args[++i];
        } else if (arg.startsWith(u"--")) {
            return QStringLiteral("unknown option '%1'").arg(arg);
        } else if (options.url.isEmpty()) {
            options.url = arg.toLocal8Bit();
        } else {
            return QStringLiteral("spider takes one URL");
        }
    }
    if (options.url.isEmpty())
        return QStringLiteral("spider needs a URL");
    return options;
}

// The contact details of a key=value file, by session key. An unknown key is refused.
std::variant<QList<std::pair<SessionField, QByteArray>>, QString> readContact(const QString &file)
{
    QList<std::pair<SessionField, QByteArray>> values;
    for (const QByteArray &line : readTextLines(file)) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype eq = line.indexOf('=');
        const QByteArray key = line.first(eq < 0 ? line.size() : eq).trimmed();
        int field = 0;
        while (field < SessionFieldCount && sessionKey(SessionField(field)) != key)
            ++field;
        if (eq < 0 || field == SessionFieldCount)
            return QStringLiteral("%1: '%2' is not a session key=value line").arg(file, QString::fromLocal8Bit(key));
        values.append({SessionField(field), line.sliced(eq + 1)});
    }
    return values;
}

int spider(const QStringList &args)
{
    const auto parsed = parseSpiderOptions(args);
    if (const QString *message = std::get_if<QString>(&parsed))
        return usageError(*message);
    const SpiderOptions &options = std::get<SpiderOptions>(parsed);

    CliDialogs dialogs;
    dialogs.answerYes(QStringLiteral("Missing Field"));
    Workspace ws(ProgramDir::current(), dialogs);
    NoStartupView noWindow;
    Startup startup(ws, noWindow);
    startup.loadSettings();
    startup.loadSessionList();
    if (!options.contact.isEmpty()) {
        const auto contact = readContact(options.contact);
        if (const QString *message = std::get_if<QString>(&contact))
            return usageError(*message);
        for (const auto &[field, value] : std::get<0>(contact))
            ws.sessionEditor.setField(field, value);
    }
    if (!options.category.isEmpty())
        ws.sessionEditor.setField(SessionField::Catagory, options.category);

    Spider &spider = ws.spider;
    QObject::connect(&spider, &Spider::statusChanged, [](const QString &line) { printText(line.toUtf8()); });
    QTimer clock;
    clock.setInterval(1000);
    QObject::connect(&clock, &QTimer::timeout, &spider, &Spider::tick);
    clock.start();
    QEventLoop loop;
    QObject::connect(&spider, &Spider::runningChanged, &loop, [&](bool running) {
        if (!running)
            loop.quit();
    });
    spider.MapButtonClick(options.url);
    if (!spider.isRunning() && spider.pagesWalked() == 0)
        return 1; // refused; the message is out already
    if (spider.isRunning())
        loop.exec();
    // A session that could not be saved, and a page that never came, have been reported.
    return dialogs.failed() || spider.pagesNotFetched() > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvane"));

    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usageError(QStringLiteral("no verb given"));
    const QString verb = args.takeFirst();
    if (verb == u"--help" || verb == u"-h" || verb == u"help") {
        std::fputs(Usage, stdout);
        return 0;
    }

    const std::map<QString, std::function<int(const QStringList &)>> verbs{
        {QStringLiteral("scramble"), scramble},
        {QStringLiteral("unscramble"), unscramble},
        {QStringLiteral("engines"), engines},
        {QStringLiteral("sessions"), sessions},
        {QStringLiteral("session"), session},
        {QStringLiteral("submit"), submit},
        {QStringLiteral("analyse"), analyse},
        {QStringLiteral("spider"), spider},
        {QStringLiteral("crawl"), crawl},
        {QStringLiteral("profile"), profile},
        {QStringLiteral("meta"), meta},
        {QStringLiteral("update"), update},
    };
    const auto it = verbs.find(verb);
    if (it == verbs.end())
        return usageError(QStringLiteral("unknown verb '%1'").arg(verb));
    try {
        return it->second(args);
    } catch (const UserError &e) {
        std::fprintf(stderr, "orvane-cli: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}
