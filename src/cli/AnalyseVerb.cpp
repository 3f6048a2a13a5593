// orvane-cli analyse: the engine record the Auto Extractor derives from a page's forms.

#include "CliOutput.h"
#include "CliWorkspace.h"
#include "Verb.h"
#include "core/data/CategoryFile.h"
#include "core/data/DataPaths.h"
#include "core/data/FileIO.h"
#include "core/data/ProgramDir.h"
#include "core/data/TextLines.h"
#include "core/engines/EngineExtractor.h"
#include "core/forms/FormAnalyser.h"
#include "core/forms/LiveForm.h"
#include "core/submit/LiveTarget.h"
#include "core/net/ReadLimits.h"
#include "core/net/RequestGuard.h"
#include "core/net/THttpCli.h"
#include "core/settings/ProxySettings.h"

#include <cstdio>

namespace {

struct FetchedPage
{
    QByteArray page;
    QByteArray documentUrl; // where redirects led
    QByteArray contentType;
    bool setsCookie = false;
};

// Fetches the page at `url` as the Auto Extractor's "Get" does; nothing (after saying why)
// when it could not be read.
std::optional<FetchedPage> fetchPage(const QByteArray &url, const QString &settings)
{
    THttpCli client;
    QString passwordProblem;
    if (LoadProxyInForce(settings, &passwordProblem).behindProxy && !passwordProblem.isEmpty())
        std::fprintf(stderr, "orvane-cli: %s\n", passwordProblem.toLocal8Bit().constData());
    // No one is there to press "Abort": a server that stops sending is given up after
    // as long as a run waits for an engine, one that never gets its answer going too.
    RequestGuard guard(client);
    SecondClock clock;
    tickEverySecond(clock, &guard, &RequestGuard::tick);
    bool cut = false;
    QByteArray page = EngineExtractor::fetchFormPage(client, url, &cut);
    if (cut)
        std::fprintf(stderr, "orvane-cli: %s: %s\n", RemoteText::shown(url).constData(),
                     ReadLimits::cutPageText().toLocal8Bit().constData());
    if (const QString ended = guard.endedText(); !ended.isEmpty()) {
        std::fprintf(stderr, "orvane-cli: cannot fetch %s: %s\n", RemoteText::shown(url).constData(),
                     ended.toLocal8Bit().constData());
        return std::nullopt;
    }
    // Only the end of the form stops a fetch early; any other failure means the page was
    // not read.
    if (client.failure() != THttpCli::Failure::None && client.failure() != THttpCli::Failure::Aborted) {
        std::fprintf(stderr, "orvane-cli: cannot fetch %s: %s\n", RemoteText::shown(url).constData(),
                     RemoteText::shown(client.errorText().toUtf8()).constData());
        return std::nullopt;
    }
    return FetchedPage{page, client.documentUrl(), client.responseHeader("Content-Type"),
                       !client.responseHeader("Set-Cookie").isNull()};
}

// What the live form of the record asks of a sender beyond its fields, for people: what a
// run that reads the page first sends as a browser does, and a run as stored cannot.
void printLiveFormTraits(const FetchedPage &fetched, const TEngineRecord &record,
                         const FormAnalyser::HostAliasTable &aliases)
{
    const PageForms read = formsOfPage(fetched.page, fetched.contentType, fetched.documentUrl, &aliases);
    const LiveForm::Form *form = formOfRecord(read.forms, record);
    if (!form) {
        std::fprintf(stderr, "live form: none on the page sends to the record's action\n");
        return;
    }
    const auto say = [](const QByteArray &what) {
        std::fprintf(stderr, "live form: %s\n", RemoteText::shown(what).constData());
    };
    say("sent in " + LiveForm::sendingCharset(*form, read.charset));
    say(form->post ? (form->multipart ? "POST, multipart/form-data" : "POST, urlencoded") : "GET");
    if (fetched.setsCookie)
        say("the page sets a cookie, which goes with the form");
    for (const LiveForm::Field &field : form->fields) {
        if (field.file)
            say("a file input, " + field.name + ", sent as an empty file part");
    }
    if (form->needsPerson)
        say("asks for a captcha: a run leaves it for a person");
}

int analyse(const QStringList &args)
{
    VerbLine line(AnalyseVerb);
    line.addValue(QStringLiteral("file"), QStringLiteral("PAGE"), QStringLiteral("a saved page, in place of URL"));
    line.addValue(QStringLiteral("page-url"), QStringLiteral("URL"), QStringLiteral("where the saved PAGE came from"));
    line.addValue(QStringLiteral("known"), QStringLiteral("FILE"),
                  QStringLiteral("the names already in use, one a line"));
    if (const std::optional<int> exit = line.read(args))
        return *exit;
    const QStringList urls = line.positional();
    const QString file = line.value(QStringLiteral("file"));
    const QString pageUrl = line.value(QStringLiteral("page-url"));
    if (urls.size() > 1)
        return line.usageError(QStringLiteral("analyse takes one URL"));
    if (!file.isEmpty() && (!urls.isEmpty() || pageUrl.isEmpty()))
        return line.usageError(QStringLiteral("analyse --file PAGE needs --page-url URL and no other URL"));
    if (file.isEmpty() && (urls.isEmpty() || urls[0].isEmpty() || !pageUrl.isEmpty()))
        return line.usageError(QStringLiteral("analyse needs a URL, or --file PAGE with --page-url URL"));

    const QByteArray url = (file.isEmpty() ? urls[0] : pageUrl).toLocal8Bit();
    const ProgramDir dir = ProgramDir::current();
    const QString settings = dir.path(DataPaths::Settings);
    const QString knownFile = line.value(QStringLiteral("known"));
    const QList<QByteArray> known = knownFile.isEmpty() ? QList<QByteArray>() : readTextLines(knownFile);
    FetchedPage fetched{{}, url, {}, false};
    if (!file.isEmpty()) {
        fetched.page = readWholeFile(file);
    } else {
        if (url.size() < 10 || !url.contains('.'))
            return failure(QStringLiteral("The url you have entered is invalid."));
        loadTrustedCertificates(dir);
        const auto got = fetchPage(url, settings);
        if (!got)
            return 1;
        fetched = *got;
    }
    const QByteArray &page = fetched.page;
    const QByteArray &documentUrl = fetched.documentUrl;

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
    printLiveFormTraits(fetched, fields, aliases);
    return met ? 0 : 3;
}

} // namespace

const Verb AnalyseVerb{"analyse", "analyse URL [--known FILE]\nanalyse --file PAGE --page-url URL [--known FILE]",
                       "fetch the page at URL as the Auto Extractor's \"Get\" does (or read\n"
                       "the saved PAGE that came from URL), analyse its forms, print the\n"
                       "engine record line they give, then \"requirements met\" (an\n"
                       "http or https address the form sends to, a URL variable, and a\n"
                       "category type wherever there is a category variable) or\n"
                       "\"requirements not met\". Addresses in the page are relative to\n"
                       "its <base href>, else to where redirects led. FILE lists the\n"
                       "names already in use, one a line. A page is read up to 16 MB.\n"
                       "On standard error, what the live form asks of a sender: its\n"
                       "charset and encoding, a cookie, file inputs, a captcha.\n"
                       "Exits 3 when the requirements are not met, 1 when the page\n"
                       "could not be read",
                       analyse};
