// orvane-cli spider: a whole site walked and saved as sessions.

#include "CliDialogs.h"
#include "CliOutput.h"
#include "CliWorkspace.h"
#include "Interruption.h"
#include "Verb.h"
#include "core/data/TextLines.h"
#include "core/data/UserError.h"
#include "core/indexing/Sitemap.h"
#include "core/workspace/Startup.h"
#include "core/workspace/Workspace.h"
#include "core/workspace/WriterLock.h"

#include <QEventLoop>

#include <cstdio>

#include <variant>

namespace {

// The contact details of a key=value file, by session key. An unknown key is refused.
std::variant<QList<std::pair<SessionField, QByteArray>>, QString> readContact(const QString &file)
{
    // A list and not a map: the lines keep their order, and a key given twice is set twice, the
    // later line last.
    QList<std::pair<SessionField, QByteArray>> values;
    for (const QByteArray &line : readTextLines(file)) {
        if (line.trimmed().isEmpty())
            continue;
        // The split is at the first '=', so "company=A=B" gives the value "A=B". Without any '='
        // the whole line is taken as the key, just to name it in the message.
        const qsizetype eq = line.indexOf('=');
        const QByteArray key = line.first(eq < 0 ? line.size() : eq).trimmed();
        int field = 0;
        // Walks all session fields in search of the key; ending at SessionFieldCount means that
        // none has it.
        while (field < SessionFieldCount && sessionKey(SessionField(field)) != key)
            ++field;
        if (eq < 0 || field == SessionFieldCount)
            return QStringLiteral("%1: '%2' is not a session key=value line").arg(file, QString::fromLocal8Bit(key));
        // The key was trimmed but the value is kept as written: "name = Ann" stores " Ann" with
        // its blank. Nothing after the '=' stores an empty value.
        values.append({SessionField(field), line.sliced(eq + 1)});
    }
    return values;
}

// Turns the exception into a result, so that spider() can still choose between the exit codes. The
// message is printed here, and the code that failure() returns is not used.
bool writeSitemap(const WalkSitemap &walk, const QString &file)
{
    try {
        const Sitemap::Written written = Sitemap::write(file, walk.pages(), walk.folder());
        printLine(Sitemap::summary(written).toLocal8Bit());
        return true;
    } catch (const UserError &e) {
        failure(e.message());
        return false;
    }
}

// Checks the command line before it takes the lock, then prepares the workspace, walks the site in
// a local event loop and writes the sitemap last. Settings from the command line are applied after
// the stored ones, and each failure is remembered until the single exit code is worked out at the
// end.
int spider(const QStringList &args)
{
    VerbLine line(SpiderVerb);
    line.addValue(QStringLiteral("category"), QStringLiteral("C"), QStringLiteral("the category of every session"));
    line.addValue(QStringLiteral("contact"), QStringLiteral("FILE"),
                  QStringLiteral("the contact details, as session key=value lines"));
    line.addValue(QStringLiteral("pages-in-flight"), QStringLiteral("N"),
                  QStringLiteral("fetch up to N pages at once, 1 to %1 (default: the settings' "
                                 "[Spider] PagesInFlight, else %2)")
                      .arg(Spider::MaxPagesInFlight)
                      .arg(Spider::DefaultPagesInFlight));
    line.addValue(QStringLiteral("max-pages"), QStringLiteral("N"),
                  QStringLiteral("fetch at most N pages, 0 for no limit (default: the settings' [Spider] "
                                 "MaxPages, else %1)")
                      .arg(Spider::DefaultMaxPages));
    line.addFlag(QStringLiteral("ignore-robots"),
                 QStringLiteral("walk pages the site's robots.txt keeps crawlers out of (for the site's owner)"));
    line.addValue(QStringLiteral("sitemap"), QStringLiteral("FILE"),
                  QStringLiteral("after the walk, write a sitemap of the pages that answered with HTML to FILE"));
    if (const std::optional<int> exit = line.read(args))
        return *exit;
    // Left empty when the option is absent, so that the spider keeps the value it got from the
    // settings.
    std::optional<int> pagesInFlight;
    if (line.isSet(QStringLiteral("pages-in-flight"))) {
        bool ok = false;
        pagesInFlight = line.value(QStringLiteral("pages-in-flight")).toInt(&ok);
        if (!ok || *pagesInFlight < 1 || *pagesInFlight > Spider::MaxPagesInFlight)
            return line.usageError(
                QStringLiteral("--pages-in-flight must be a number from 1 to %1").arg(Spider::MaxPagesInFlight));
    }
    // An optional is needed here because 0 is a real value, meaning no limit, and could not stand
    // for "not given" as well.
    std::optional<qint64> maxPages;
    if (line.isSet(QStringLiteral("max-pages"))) {
        bool ok = false;
        maxPages = line.value(QStringLiteral("max-pages")).toLongLong(&ok);
        // Negative numbers are refused, and so is text that does not parse or does not fit 64
        // bits: "-1" and "ten" fail, "0" and "500" pass.
        if (!ok || *maxPages < 0)
            return line.usageError(QStringLiteral("--max-pages must be a whole number, 0 for no limit"));
    }
    // The first test guards the access to element 0 in the second, which refuses an empty
    // argument.
    if (line.positional().isEmpty() || line.positional()[0].isEmpty())
        return line.usageError(QStringLiteral("spider needs a URL"));
    if (line.positional().size() > 1)
        return line.usageError(QStringLiteral("spider takes one URL"));

    // Taken before the workspace loads settings and sessions, and released after the workspace is
    // gone, since locals are destroyed in reverse order.
    WriterLock writerLock(ProgramDir::current());
    if (!takeWriterLock(writerLock))
        return 1;
    CliDialogs dialogs;
    // No one is there to answer, so this question gets its yes in advance. It is set before the
    // workspace receives the dialogs.
    dialogs.answerYes(QStringLiteral("Missing Field"));
    Workspace ws(ProgramDir::current(), dialogs);
    NoStartupView noWindow;
    // This verb runs the start-up steps through Startup because it needs the session list too; the
    // view it passes stands in for the window.
    Startup startup(ws, noWindow);
    loadTrustedCertificates(ws.dir);
    startup.loadSettings();
    startup.loadSessionList();
    // Applied after the stored sessions are loaded, so that the details of the file are the last
    // to reach the editor.
    if (const QString contactFile = line.value(QStringLiteral("contact")); !contactFile.isEmpty()) {
        const auto contact = readContact(contactFile);
        if (const QString *message = std::get_if<QString>(&contact))
            return line.usageError(*message);
        for (const auto &[field, value] : std::get<0>(contact))
            ws.sessionEditor.setField(field, value);
    }
    // Set after the contact details, so --category wins where the file sets that same field.
    if (const QByteArray category = line.value(QStringLiteral("category")).toLocal8Bit(); !category.isEmpty())
        ws.sessionEditor.setField(SessionField::Catagory, category);

    Spider &spider = ws.spider;
    // Called only when the option was given; otherwise the default written here would hide the
    // value of the settings.
    if (pagesInFlight)
        spider.setPagesInFlight(*pagesInFlight);
    if (maxPages)
        spider.setMaxPages(*maxPages);
    if (line.isSet(QStringLiteral("ignore-robots")))
        spider.setObeyRobots(false);
    // Every status line goes to standard output; the counts for people to standard error,
    // a few times a second and once at the end.
    QObject::connect(&spider, &Spider::statusChanged, [](const QString &status) { printText(status.toUtf8()); });
    ProgressLine progressLine;
    QObject::connect(
        &spider, &Spider::countsChanged, [&](qint64 walked, qint64 queued, qint64 inFlight, qint64 failed) {
            // The last argument becomes true once the spider has stopped and so marks the final
            // counts.
            progressLine.show(Spider::countsText(walked, queued, inFlight, failed).toUtf8(), !spider.isRunning());
        });
    SecondClock clock;
    tickEverySecond(clock, &spider, &Spider::tick);
    QEventLoop loop;
    // The signal also reports the start of the walk, hence the test: only the change to not
    // running ends the loop.
    QObject::connect(&spider, &Spider::runningChanged, &loop, [&](bool running) {
        if (!running)
            loop.quit();
    });
    // Ctrl+C ends the walk as "Abort" does: the pages in flight are saved, and so is the
    // sitemap of what was walked.
    const Interruption interruption([&] { spider.MapAbortClick(); });
    // Everything is connected by now, so status lines and counts sent during this call are not
    // lost.
    spider.MapButtonClick(line.positional()[0].toLocal8Bit());
    // Both tests are needed: a walk that ended within the call but did walk pages is no refusal
    // and goes on to the sitemap and the exit code.
    if (!spider.isRunning() && spider.pagesWalked() == 0)
        return 1; // refused; the message is out already
    // Skipped when the walk is already over, since the signal that quits the loop would not come
    // again.
    if (spider.isRunning())
        loop.exec();
    // For people, beside the counts: standard output ends with "All Done...".
    if (const QString notes = ws.walkSitemap.notes(); !notes.isEmpty())
        std::fprintf(stderr, "%s\n", notes.toUtf8().constData());
    // Starts as true, so a walk without --sitemap does not count as a failed write.
    bool sitemapWritten = true;
    // Stands before the test for Ctrl+C, so an interrupted walk writes its sitemap first and exits
    // afterwards.
    if (const QString sitemap = line.value(QStringLiteral("sitemap")); !sitemap.isEmpty())
        sitemapWritten = writeSitemap(ws.walkSitemap, sitemap);
    // Takes precedence over the failures below: an interrupted walk with pages that were not
    // fetched still exits with the interruption code.
    if (interruption.happened())
        return Interruption::ExitCode;
    // A session that could not be saved, and a page that never came, have been reported.
    return dialogs.failed() || spider.pagesNotFetched() > 0 || spider.robotsAllowedNothing() || !sitemapWritten ? 1 : 0;
}

} // namespace

// The option list stands here and again in spider(), where VerbLine learns it, so the two have to
// be kept in step. The default of 10,000 pages is spelled out in this text, while the option's own
// help takes it from Spider::DefaultMaxPages.
const Verb SpiderVerb{"spider",
                      "spider URL [--category C] [--contact FILE] [--pages-in-flight N] [--max-pages N] "
                      "[--ignore-robots] [--sitemap FILE]",
                      "walk the site from URL and save every page as a session, with the\n"
                      "contact details of FILE (key=value lines with the session keys:\n"
                      "email, name, last, company, address1, ...) and the category C,\n"
                      "fetching up to N pages at once and 10,000 pages in all (or\n"
                      "--max-pages), keeping to the site's robots.txt unless\n"
                      "--ignore-robots (one that answers 5xx or 429, or not at all,\n"
                      "allows no page); print every status line, ending with \"All\n"
                      "Done...\", and the counts of pages walked, queued, in flight and\n"
                      "failed to standard error; with --sitemap, then write a sitemap\n"
                      "of the pages that answered 2xx with HTML (several files and an\n"
                      "index beyond 50,000 pages or 50 MB). Ctrl+C ends the walk as Abort\n"
                      "does (the pages in flight and the sitemap are still saved), then\n"
                      "exits 130; a second Ctrl+C ends at once. Exits 1 when the walk\n"
                      "could not start (also while another Orvane works in the program\n"
                      "directory), robots.txt allowed no page, a page could not be\n"
                      "fetched (the other pages are\n"
                      "still saved), a session could not be saved or the sitemap could\n"
                      "not be written",
                      spider};
