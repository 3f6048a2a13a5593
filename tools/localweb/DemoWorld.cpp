/*
 * Serves a small web of invented sites from one LocalHttpServer: submission targets, a batch
 * network, FFA link pages, two search services, a bakery's site, an IndexNow endpoint and a
 * database update. Static functions build the addresses and engine records from a port alone, so
 * DemoProgramDir can write matching files while no world is running. route() registers a handler
 * for each path prefix. A form that arrives goes to submitted(), which logs it and then answers as
 * the target's Reply says; the log page, the FFA pages and the batch pages are built from those
 * kept submissions. formPage() stores the token and cookie that sentAsAsked() later compares.
 */
#include "DemoWorld.h"

#include "RarWriter.h"
#include "core/forms/CategoryTypes.h"
#include "core/data/EngineRecord.h"
#include "core/data/RemoteText.h"
#include "core/data/TextLines.h"
#include "core/engines/DatabaseUpdate.h"
#include "core/data/FileIO.h"
#include "core/forms/FormEncoding.h"
#include "core/indexing/IndexNowSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <array>

namespace {

using Answer = LocalHttpServer::Answer;
using Request = LocalHttpServer::Request;

// A text taken from a submission for a page: one line, of a sane length.
constexpr qsizetype MaxShownValue = 200;
// Both search services page by this number, although the classic one's stq parameter counts in
// tens; searchResults() converts.
constexpr int ResultsPerPage = 3;
constexpr const char *BakeryLastModified = "Tue, 01 Dec 2026 06:00:00 GMT";

// A query as it came, with what could end a link or break the page's markup
// percent-encoded; what is encoded already stays as it is.
QByteArray linkSafe(const QByteArray &query)
{
    QByteArray out;
    for (const char c : query) {
        // Unsigned, so that bytes from 0x80 up compare as 128 to 255 and are encoded as two hex
        // digits.
        const auto u = uchar(c);
        // "%" is missing from the list on purpose: "a%20b" passes unchanged, while a double quote
        // becomes %22. "&" and "#" are in it because they would end the parameter. One-digit codes
        // are padded, so a tab becomes %09.
        if (u > 0x20 && u < 0x7f && !QByteArrayView("\"'<>&#`\\").contains(c))
            out += c;
        else
            out += '%' + QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
    }
    return out;
}

QByteArray escaped(const QByteArray &text)
{
    // The detour through QString is for toHtmlEscaped(); bytes that are not valid UTF-8 come out
    // as replacement characters.
    return QString::fromUtf8(text).toHtmlEscaped().toUtf8();
}

// Puts title, body and head into the markup as they are, so a caller must pass text from a request
// through escaped() first. The charset is utf-8 unless the caller replaces the headers, as
// formPage() does for one form.
Answer page(const QByteArray &title, const QByteArray &body, const QByteArray &head = {},
            const QByteArray &statusLine = "HTTP/1.0 200 OK")
{
    Answer a = Answer::status(statusLine, {"<html><head><title>" + title + "</title>\r\n" + head
                                           + "</head>\r\n<body>\r\n" + body + "\r\n</body></html>\r\n"});
    a.headers = {"Content-Type: text/html; charset=utf-8"};
    return a;
}

Answer notFound()
{
    return page("Not here", "<h1>Not Found</h1><p>The demo world has no such page.</p>", {}, "HTTP/1.0 404 Not Found");
}

QByteArray categoryChoice(int type, const QByteArray &name)
{
    QByteArray html = "<select name=\"" + name + "\">\r\n";
    for (std::string_view option : CategoryTypes::namesOf(type)) {
        // A string_view need not end in a null byte, so the length is passed along.
        const QByteArray text(option.data(), qsizetype(option.size()));
        html += "<option value=\"" + text + "\">" + text + "\r\n";
    }
    return html + "</select>";
}

// The form of a target page; `fields` are the text inputs, in order, `extra` what the form
// holds besides them, `button` its submit button.
QByteArray form(bool post, const QByteArray &action, const QList<QByteArray> &fields, int categoryType,
                const QByteArray &categoryName, const QByteArray &formAttributes = {}, const QByteArray &extra = {},
                const QByteArray &button = "<input type=\"submit\" value=\"Add my site\">")
{
    // formAttributes follows the closing quote of the action directly, so it has to start with a
    // blank, as in " enctype=...".
    QByteArray html = "<form method=\"" + QByteArray(post ? "post" : "get") + "\" action=\"" + action + "\""
                      + formAttributes + ">\r\n";
    for (const QByteArray &field : fields)
        html += field + ": <input type=\"text\" name=\"" + field + "\" size=\"40\"><br>\r\n";
    // Type 0 stands for a form without a category; categoryName is then unused.
    if (categoryType > 0)
        html += "Category: " + categoryChoice(categoryType, categoryName) + "<br>\r\n";
    return html + extra + button + "</form>";
}

// The names must match those recordLine() writes into the engine record, or a run would send
// fields the form does not have. The category is not listed, because form() adds it as a choice.
QList<QByteArray> targetFields(const DemoWorld::Target &t)
{
    QList<QByteArray> fields{"title", "url", "email", "description"};
    if (t.listing == DemoWorld::Listing::Classified)
        fields << "name";
    else
        fields << "keywords";
    return fields;
}

// The number in "<prefix><n><suffix>", 0 when the text is not of that form.
int numberIn(QByteArrayView text, QByteArrayView prefix, QByteArrayView suffix)
{
    // At least one character must stand between prefix and suffix, which also keeps the two from
    // overlapping. "/batch/page12.htm" gives 12 and "/batch/page.htm" gives 0.
    if (text.size() <= prefix.size() + suffix.size() || !text.startsWith(prefix) || !text.endsWith(suffix))
        return 0;
    bool ok = false;
    const int n = text.sliced(prefix.size(), text.size() - prefix.size() - suffix.size()).toInt(&ok);
    // Text that is no number, or one too large for an int, also gives 0; the callers accept
    // numbers from 1 up, so 0 ends as not found.
    return ok ? n : 0;
}

// request.path() still carries the query: "/ffa/2/links.htm?a=1" is cut to "/ffa/2/links.htm", so
// a query does not keep a handler from recognising its page.
QByteArray pathOf(const Request &request)
{
    const QByteArray path = request.path();
    const qsizetype question = path.indexOf('?');
    return question < 0 ? path : path.first(question);
}

// All that follows the first "?", still percent-encoded; empty when there is none.
QByteArray queryOf(const Request &request)
{
    const QByteArray path = request.path();
    const qsizetype question = path.indexOf('?');
    return question < 0 ? QByteArray() : path.sliced(question + 1);
}

// An answer for that one path; any other below the handler's prefix is not found.
LocalHttpServer::Handler only(const QByteArray &path, std::function<Answer()> answer)
{
    // The path is copied into the lambda, which outlives this call. answer() runs anew for each
    // request, so the submission log it may build is current.
    return [path, answer = std::move(answer)](const Request &request) {
        return pathOf(request) == path ? answer() : notFound();
    };
}

const char *const BatchTitle = "Demo Link Network";
// Both the title of the page and the name its submissions are logged under.
const char *const NewDirectory = "Northwind Directory";

// Each row holds file, title, description, keywords and text. Some files are also looked up by
// name: index.htm and cakes.htm when the demo sessions are written, index.htm, contact.htm and
// order.htm in route(). Renaming one needs a change there too.
const std::array<DemoWorld::BakeryPage, 6> Bakery{{
    {"index.htm", "Harbour Bakery - bread baked by the sea",
     "A small bakery by the harbour: bread, cakes and pastries baked every morning.",
     "bakery, bread, cakes, pastries, harbour", "Welcome to Harbour Bakery. Our ovens are lit at four every morning."},
    {"breads.htm", "Our breads - Harbour Bakery", "Sourdough, rye and seeded loaves from Harbour Bakery.",
     "sourdough, rye bread, seeded loaf", "Sourdough, dark rye and a seeded loaf that sells out by nine."},
    {"cakes.htm", "Cakes and pastries - Harbour Bakery", "Birthday cakes, tarts and pastries made to order.",
     "cakes, tarts, pastries, birthday cake", "Lemon tarts, cinnamon buns and birthday cakes made to order."},
    {"order.htm", "Order online - Harbour Bakery", "Order bread and cakes for collection the next morning.",
     "order bread, cake order, collection", "Order before six and collect the next morning."},
    {"about.htm", "About us - Harbour Bakery", "Three bakers, one old oven and forty years by the harbour.",
     "family bakery, history", "We have baked by the harbour since 1986."},
    {"contact.htm", "Contact - Harbour Bakery", "Where to find Harbour Bakery and how to reach us.",
     "bakery address, opening hours", "Harbour Street 1. Open every day from seven."},
}};

} // namespace

std::span<const DemoWorld::BakeryPage> DemoWorld::bakery()
{
    // A view of the static table, so iterators from two separate calls belong to the same range
    // and may be used together.
    return Bakery;
}

const QList<DemoWorld::Target> &DemoWorld::targets()
{
    using enum Reply;
    using enum Listing;
    using Form = DemoWorld::Form;
    // Built once, at the first call. The slug is the folder under /targets/ and the key of the
    // issued tokens, so it must be unique; the name is what submissions are logged under. For
    // example, "meadow" is a POST form at /targets/meadow/add.htm with category type 1, answered
    // with 200.
    static const QList<Target> table{
        {"lantern", "Lantern Search", false, Found, 0, SearchEngine},
        {"meadow", "Meadow Directory", true, Ok, 1, SearchEngine},
        {"orbit", "Orbit Index", false, Ok, 0, SearchEngine},
        {"pebble", "Pebble Finder", true, Found, 2, SearchEngine},
        {"quarry", "Quarry Web Guide", true, DocumentFollows, 3, SearchEngine},
        {"ripple", "Ripple Links", false, Found, 0, SearchEngine},
        {"summit", "Summit Search", true, NotFound, 0, SearchEngine},
        {"tundra", "Tundra Directory", true, ServerError, 1, SearchEngine},
        {"umber", "Umber Pages", true, Slow, 0, SearchEngine},
        {"vortex", "Vortex Engine", false, NeverAnswers, 0, SearchEngine},
        {"willow", "Willow Classifieds", true, Found, 3, Classified},
        {"xenon", "Xenon Ads", true, Ok, 2, Classified},
        {"yarrow", "Yarrow Market", false, Found, 0, Classified},
        {"zephyr", "Zephyr FFA", true, Found, 1, Classified},
        {"amber", "Amber Free Links", true, Ok, 2, Classified},
        {"birch", "Birch Bulletin", true, Found, 3, Classified},
        {"cedar", "Cedar Trading Post", false, Ok, 0, Classified},
        {"dune", "Dune Listings", true, Found, 0, Classified},
        {"ember", "Ember Link Page", true, DocumentFollows, 0, Classified},
        {"fern", "Fern Notice Board", true, Found, 1, Classified},
        // Forms as they are written today: the run reads each page and sends it as a browser does.
        {"hazel", "Hazel Directory", true, Found, 0, Classified, Form::Token},
        {"iris", "Iris Uploads", true, Found, 0, Classified, Form::Multipart},
        {"juniper", "Juniper Links", true, Found, 0, Classified, Form::Button},
        {"kestrel", "Kestrel Catalogue", true, Found, 0, Classified, Form::Windows1251},
        {"linden", "Linden Board", true, SeeOther, 0, Classified},
        {"maple", "Maple Exchange", true, TemporaryRedirect, 0, Classified},
        {"nettle", "Nettle Classifieds", true, NeedsPerson, 0, Classified},
        {"gale", "Gale Search", false, Found, 0, Update},
        {"harbor", "Harbor Directory", true, Ok, 2, Update},
    };
    return table;
}

// This origin and the named ones below differ only in the host; route() tells the services apart
// by path and does not look at the host.
QByteArray DemoWorld::originOf(quint16 port)
{
    return "http://127.0.0.1:" + QByteArray::number(port);
}

QByteArray DemoWorld::ffaOriginOf(quint16 port)
{
    return "http://ffa.localhost:" + QByteArray::number(port);
}

QByteArray DemoWorld::ffaPageOf(quint16 port, int n)
{
    return ffaOriginOf(port) + "/ffa/" + QByteArray::number(n) + "/links.htm";
}

QByteArray DemoWorld::ffaSecurePageOf(quint16 port, int n)
{
    // mid(4) drops the letters "http" and keeps everything from "://" on, so the port stays the
    // same: https is served on the same one.
    return "https" + ffaPageOf(port, n).mid(4);
}

QByteArray DemoWorld::searchServiceOf(quint16 port)
{
    return "http://altavista.localhost:" + QByteArray::number(port);
}

QByteArray DemoWorld::searxServiceOf(quint16 port)
{
    return "http://searx.localhost:" + QByteArray::number(port);
}

QList<QByteArray> DemoWorld::searchResultLinks(quint16 port, bool withHttps)
{
    QList<QByteArray> links;
    // With https asked for, the even-numbered pages are given by their https address and the odd
    // ones by http, so a crawl meets both.
    for (int n = 1; n <= FfaPageCount; ++n)
        links << (withHttps && n % 2 == 0 ? ffaSecurePageOf(port, n) : ffaPageOf(port, n));
    // Index 1 places it between FFA pages 1 and 2, which makes the list one longer than
    // FfaPageCount.
    links.insert(1, originOf(port) + SpiderStart); // a page without a form among the results
    return links;
}

QByteArray DemoWorld::indexNowEndpointOf(quint16 port)
{
    return "http://indexnow.localhost:" + QByteArray::number(port) + DemoIndexNow::Path;
}

// "/<key>.txt" from the key folder: only a name of the key's form, so a request never
// reaches another file.
Answer DemoWorld::keyFile(const QByteArray &path) const
{
    // The tests run in this order because chopped(4) relies on the ending found before it. For
    // "/abc123.txt" the text checked as a key is "abc123".
    if (m_keyFolder.isEmpty() || !path.endsWith(".txt") || !IndexNowSettings::isValidKey(path.sliced(1).chopped(4)))
        return notFound();
    // Read at each request, so a key file that is added or changed while the world runs is served
    // as it then is.
    const std::optional<QByteArray> key = loadWholeFile(m_keyFolder + u'/' + QString::fromLatin1(path.sliced(1)));
    if (!key)
        return notFound();
    Answer a = Answer::status("HTTP/1.0 200 OK", {*key});
    a.headers = {"Content-Type: text/plain; charset=utf-8"};
    return a;
}

QByteArray DemoWorld::recordLine(const Target &target, quint16 port)
{
    const QByteArray base = originOf(port) + "/targets/" + target.slug + '/';
    TEngineRecord r;
    r.Site_Name = target.name;
    r[EngineField::Site_Url] = base + "add.htm";
    // A GET engine's query is put straight after its action.
    r[EngineField::cgi_url] = base + (target.post ? "submit.cgi" : "submit.cgi?");
    r[EngineField::Title_Name] = "title";
    r[EngineField::Url_Name] = "url";
    r[EngineField::Email_Name] = "email";
    r[EngineField::Desc_Name] = "description";
    // A target without a category leaves both fields unset, just as form() then shows no choice.
    // Type 3 is written as "Cat3".
    if (target.categoryType > 0) {
        r[EngineField::Catagory_Name] = "category";
        r[EngineField::Cat_Type] = "Cat" + QByteArray::number(target.categoryType);
    }
    // The same split as in targetFields(): classifieds ask for a name, the others for keywords.
    if (target.listing == Listing::Classified)
        r[EngineField::Your_Name] = "name";
    else
        r[keywordField(1)] = "keywords";
    r[EngineField::Method] = target.post ? "POST" : "GET";
    return BuildEngineRecordLine(r);
}

QList<QByteArray> DemoWorld::recordLines(const QList<Listing> &listings, quint16 port)
{
    QList<QByteArray> lines;
    // The lines come in the order of the table, whatever the order of the listings asked for.
    for (const Target &t : targets())
        if (listings.contains(t.listing))
            lines << recordLine(t, port);
    return lines;
}

QByteArray DemoWorld::updateArchive(quint16 port)
{
    // The archive carries the 10 search engines again along with the 2 Update targets, so a list
    // replaced by it has 12 entries and loses none of the old ones.
    const QByteArray engines = joinLines(recordLines({Listing::SearchEngine, Listing::Update}, port));
    return RarWriter::archive({{"engines.vrk", engines}, {"un.pac", "engines.vrk\r\n"}});
}

QList<QByteArray> DemoWorld::batchPages(quint16 port)
{
    QList<QByteArray> pages;
    // Numbered from 1 to BatchPageCount, the same range the "/batch/" handler accepts.
    for (int n = 1; n <= BatchPageCount; ++n)
        pages << originOf(port) + "/batch/page" + QByteArray::number(n) + ".htm";
    return pages;
}

DemoWorld::DemoWorld(QObject *parent) : QObject(parent)
{
    // The world keeps its own bounded log in m_submissions and does not need the server's
    // recording.
    m_server.setRecording(false);
    route();
}

bool DemoWorld::listen(quint16 port)
{
    return m_server.listen(port);
}

// Handlers are registered for a path prefix, so most of them compare the whole path themselves and
// answer the rest with notFound(). Those that need the world hold `this`; they live in m_server, a
// member of the same object.
void DemoWorld::route()
{
    m_server.setHandler("/", [this](const Request &request) {
        const QByteArray path = pathOf(request);
        if (path == "/" || path == "/index.htm")
            return overview();
        // Any other path that comes to this handler is tried as a key file; keyFile() answers 404
        // when it is none.
        return keyFile(path);
    });
    m_server.setHandler(DemoIndexNow::Path, [this](const Request &request) {
        return pathOf(request) == DemoIndexNow::Path ? m_indexNow.answer(request) : notFound();
    });
    m_server.setHandler("/submissions", only("/submissions", [this] { return submissionLog(); }));
    m_server.setHandler("/thanks.htm", only("/thanks.htm", [] {
                            return page("Thank you", "<h1>Thank you</h1><p>Your site has been received.</p>");
                        }));

    m_server.setHandler("/targets/", [this](const Request &request) {
        const QByteArray path = pathOf(request);
        const QList<QByteArray> parts = path.split('/'); // "", "targets", slug, file
        for (const Target &t : targets()) {
            // Exactly four parts are asked for, so a path with a further folder below the slug is
            // not found.
            if (parts.size() != 4 || parts[2] != t.slug)
                continue;
            if (parts[3] == "add.htm")
                return formPage(t);
            if (parts[3] == "submit.cgi") {
                // Checked before the target's reply is chosen: a form sent without its token, file
                // part, button or original bytes gets 403. It is still logged, marked as refused,
                // so that the attempt can be seen.
                if (!sentAsAsked(t, request)) {
                    logSubmission(QByteArray(t.name) + " (refused)", request);
                    return page("Refused", "<h1>Forbidden</h1><p>The form was not sent from its page.</p>", {},
                                "HTTP/1.0 403 Forbidden");
                }
                // A 307 asks the client to repeat the same method and body at again.cgi beside
                // this address. Nothing is logged here, so the submission counts once, when it
                // arrives there.
                if (t.reply == Reply::TemporaryRedirect) {
                    Answer a = Answer::status("HTTP/1.0 307 Temporary Redirect");
                    a.headers = {"Location: again.cgi"};
                    return a;
                }
                return submitted(t.name, request, t.reply);
            }
            // The second half of the 307: the repeated form must still pass the check and is then
            // logged and answered with a 302. For targets with another reply this address does not
            // exist.
            if (parts[3] == "again.cgi" && t.reply == Reply::TemporaryRedirect)
                return sentAsAsked(t, request) ? submitted(t.name, request, Reply::Found) : notFound();
        }
        return notFound();
    });

    m_server.setHandler("/newdir/", [this](const Request &request) {
        const QByteArray path = pathOf(request);
        // The category field is named "section" here, not "category" as on the target pages.
        if (path == NewFormPage)
            return page(NewDirectory, "<h1>" + QByteArray(NewDirectory)
                                          + "</h1>\r\n<p>A directory that no database lists yet.</p>\r\n"
                                          + form(true, "add.cgi", {"title", "url", "email"}, 1, "section"));
        if (path == "/newdir/add.cgi")
            return submitted(NewDirectory, request, Reply::Found);
        return notFound();
    });

    m_server.setHandler("/batch/", [this](const Request &request) {
        const QByteArray path = pathOf(request);
        if (path == "/batch/" || path == "/batch/index.htm")
            return page(BatchTitle,
                        "<h1>" + QByteArray(BatchTitle) + "</h1>\r\n<p>One form, " + QByteArray::number(BatchPageCount)
                            + " link pages.</p>\r\n"
                            + form(true, "add.cgi", {"title", "url", "email", "description"}, 1, "category"));
        // Logged under BatchNetwork, the name batchPage() looks up, so one submission shows on
        // each of the network's pages.
        if (path == "/batch/add.cgi")
            return submitted(BatchNetwork, request, Reply::Found);
        const int n = numberIn(path, "/batch/page", ".htm");
        return n >= 1 && n <= BatchPageCount ? batchPage(n) : notFound();
    });

    m_server.setHandler("/ffa/", [this](const Request &request) {
        const QByteArray path = pathOf(request);
        if (const int n = numberIn(path, "/ffa/", "/links.htm"); n >= 1 && n <= FfaPageCount)
            return ffaPage(n);
        // The name given here must be spelled as in ffaPage(), which finds the links of page n by
        // it.
        if (const int n = numberIn(path, "/ffa/", "/add.cgi"); n >= 1 && n <= FfaPageCount)
            return submitted("FFA page " + QByteArray::number(n), request, Reply::Found);
        return notFound();
    });

    m_server.setHandler("/cgi-bin/query", [this](const Request &request) { return searchResults(request); });
    m_server.setHandler("/search", [this](const Request &request) {
        return pathOf(request) == "/search" ? searxResults(request) : notFound();
    });

    m_server.setHandler("/site/", [](const Request &request) {
        const QByteArray path = pathOf(request);
        QByteArray nav;
        // The menu names the pages by their file without ".htm", such as "breads", and leaves out
        // the start page. The links are relative, so they stay on the host and scheme the visitor
        // came by.
        for (const DemoWorld::BakeryPage &p : Bakery)
            if (QByteArrayView(p.file) != "index.htm")
                nav += "<a href=\"" + QByteArray(p.file) + "\">" + QByteArray(p.file).chopped(4) + "</a> ";
        // Needs a file name: "/site/" alone matches no row and is not found.
        for (const DemoWorld::BakeryPage &p : Bakery) {
            if (path != "/site/" + QByteArray(p.file))
                continue;
            QByteArray body = "<h1>" + QByteArray(p.title) + "</h1>\r\n<p>" + p.text + "</p>\r\n<p>" + nav + "</p>";
            // Gives a spider a link that is no page to fetch.
            if (QByteArrayView(p.file) == "contact.htm")
                body += "\r\n<p><a href=\"mailto:hello@harbour-bakery.example\">Write to us</a></p>";
            // pathOf() drops the query, so this address shows the order page again: a spider meets
            // one page under two addresses.
            if (QByteArrayView(p.file) == "order.htm")
                body += "\r\n<p><a href=\"order.htm?size=large\">Large orders</a></p>";
            // Description and keywords go into the attributes unescaped, so the table must hold no
            // double quotes.
            Answer a = page(p.title, body,
                            "<meta name=\"description\" content=\"" + QByteArray(p.description)
                                + "\">\r\n"
                                  "<meta name=\"keywords\" content=\""
                                + p.keywords + "\">\r\n");
            // A date for the sitemap of a walk to carry.
            a.headers << "Last-Modified: " + QByteArray(BakeryLastModified);
            return a;
        }
        return notFound();
    });

    m_server.setHandler(DatabaseUpdate::Path, [this](const Request &) {
        // Built for each request from the port the server listens on, so the records lead back to
        // this world.
        Answer a = Answer::status("HTTP/1.0 200 OK", {updateArchive(port())});
        a.headers = {"Content-Type: application/octet-stream"};
        return a;
    });
}

void DemoWorld::logSubmission(const QByteArray &target, const Request &request, const QByteArray &data)
{
    Submission s;
    s.at = QDateTime::currentDateTime();
    s.target = target;
    // The method is text from the client as well, so it is cleaned like the data and held to 16.
    s.method = RemoteText::shown(request.method, 16);
    // Data passed by the caller comes first; without it, a POST is logged by its body and any
    // other method by its query.
    s.data = RemoteText::shown(!data.isEmpty() ? data : request.method == "POST" ? request.body : queryOf(request));
    m_submissions.append(s);
    // Each call adds one entry, so dropping the oldest one is enough to stay within MaxKept.
    if (m_submissions.size() > MaxKept)
        m_submissions.removeFirst();
    // Sent after the log has been updated, so a receiver that asks for the log finds this entry in
    // it.
    Q_EMIT submissionArrived(s);
}

Answer DemoWorld::formPage(const Target &t)
{
    QByteArray attributes;
    QByteArray extra;
    QByteArray button = "<input type=\"submit\" value=\"Add my site\">";
    QList<QByteArray> headers;
    switch (t.form) {
    case Form::Plain:
        break;
    case Form::Token: {
        // Each load of the page issues a new pair, "tk1" with "sid1", then "tk2" with "sid2". It
        // replaces the one stored for the slug, so a form from an earlier load is refused.
        const QByteArray n = QByteArray::number(++m_issued);
        m_tokens.insert(t.slug, {"tk" + n, "sid" + n});
        extra = "<input type=\"hidden\" name=\"token\" value=\"tk" + n + "\">\r\n";
        // The path limits the cookie to this target's folder, which holds both the form and its
        // submit.cgi.
        headers << "Set-Cookie: demo_session=sid" + n + "; Path=/targets/" + t.slug;
        break;
    }
    case Form::Multipart:
        attributes = " enctype=\"multipart/form-data\"";
        extra = "Logo (optional): <input type=\"file\" name=\"logo\"><br>\r\n";
        break;
    case Form::Button:
        button = "<button type=\"submit\" name=\"action\" value=\"add\">Add my site</button>";
        break;
    case Form::Windows1251:
        // "russkij" in windows-1251: sent back as the page holds it, not in UTF-8.
        extra = "<input type=\"hidden\" name=\"lang\" value=\"\xf0\xf3\xf1\xf1\xea\xe8\xe9\">\r\n";
        break;
    }
    // Overwrites what the form kind may have put into extra; the one target of this reply in the
    // table names no special form.
    if (t.reply == Reply::NeedsPerson)
        extra = "<div class=\"g-recaptcha\" data-sitekey=\"demo-site-key\"></div>\r\n";
    const QByteArray html =
        "<h1>" + QByteArray(t.name) + "</h1>\r\n<p>Suggest a site for our index.</p>\r\n"
        + form(t.post, "submit.cgi", targetFields(t), t.categoryType, "category", attributes, extra, button);
    Answer a = page(QByteArray("Add your site to ") + t.name, html);
    // Replaces the utf-8 header set by page(). The bytes are not converted, so the rest of such a
    // page, its name included, has to be plain ASCII.
    if (t.form == Form::Windows1251)
        a.headers = {"Content-Type: text/html; charset=windows-1251"};
    // Added after the charset line, which assigns the whole list and would drop a cookie placed
    // there before it.
    a.headers << headers;
    return a;
}

// Tells whether the form came back as a browser would send it from formPage(). Except for plain
// forms it looks at the body, so a target with a special form has to be a POST one.
bool DemoWorld::sentAsAsked(const Target &t, const Request &request) const
{
    switch (t.form) {
    case Form::Plain:
        return true;
    case Form::Windows1251:
        // These are the page's seven bytes, percent-encoded one by one; a client that converted
        // them to UTF-8 would send two bytes a letter, starting with %D1%80.
        return request.body.contains("lang=%F0%F3%F1%F1%EA%E8%E9");
    case Form::Token: {
        const auto issued = m_tokens.value(t.slug);
        // Without a page loaded first the stored pair is empty, and the search for "token=" alone
        // would match a form with any token; the first test refuses that. The token must come in
        // the body and the session in the cookie.
        return !issued.first.isEmpty() && request.body.contains("token=" + issued.first)
               && request.header("Cookie").contains("demo_session=" + issued.second);
    }
    case Form::Multipart:
        // A browser sends a file field that was left empty as a part with an empty file name, so
        // the part must be there although no file was chosen.
        return request.header("Content-Type").startsWith("multipart/form-data; boundary=")
               && request.body.contains("name=\"logo\"; filename=\"\"");
    case Form::Button:
        // A named button is sent only when the form is submitted through it, so this pair shows
        // that the button was taken into account.
        return request.body.contains("action=add");
    }
    return false;
}

Answer DemoWorld::submitted(const QByteArray &target, const Request &request, Reply reply)
{
    // Logged before the reply is chosen, so a submission also shows when the target then answers
    // with an error, late or not at all.
    logSubmission(target, request);
    const QByteArray thanks = "<h1>Thank you</h1><p>" + escaped(target) + " has received your site.</p>";
    switch (reply) {
    case Reply::Found: {
        Answer a = Answer::status("HTTP/1.0 302 Found");
        a.headers = {"Location: /thanks.htm"};
        return a;
    }
    case Reply::Ok:
        return page("Thank you", thanks);
    case Reply::DocumentFollows:
        return page("Thank you", thanks, {}, "HTTP/1.1 200 Document follows");
    case Reply::NotFound:
        return notFound();
    case Reply::ServerError:
        return page("Server error", "<h1>Internal Server Error</h1>", {}, "HTTP/1.0 500 Internal Server Error");
    // The ordinary thanks, held back by SlowReplyMs.
    case Reply::Slow: {
        Answer a = page("Thank you", thanks);
        a.delayMs = SlowReplyMs;
        return a;
    }
    case Reply::NeverAnswers:
        return Answer::of(Answer::Kind::Hang);
    case Reply::SeeOther: {
        Answer a = Answer::status("HTTP/1.0 303 See Other");
        a.headers = {"Location: /thanks.htm"};
        return a;
    }
    // route() answers a TemporaryRedirect itself and passes Found for the repeated form, so that
    // reply does not come here. A form sent to a NeedsPerson target is logged and then gets the
    // 404 below.
    case Reply::TemporaryRedirect:
    case Reply::NeedsPerson:
        break;
    }
    return notFound();
}

// Takes the links from the kept log and has no list of its own: newest first, and a link leaves
// the page once enough later submissions, to whatever target, have pushed it out of the log.
QByteArray DemoWorld::linksSubmittedTo(const QByteArray &target) const
{
    QByteArray list;
    for (auto it = m_submissions.crbegin(); it != m_submissions.crend(); ++it) {
        if (it->target != target)
            continue;
        // A form's data stands for a blank by "+".
        const QUrlQuery query(QString::fromUtf8(QByteArray(it->data).replace('+', "%20")));
        // Decoding can bring back what the log blanked: the values are cleaned again.
        const auto value = [&](const char *key) {
            // The value is cut to MaxShownValue before it is escaped; cutting afterwards could
            // split an entity such as &amp;.
            return escaped(RemoteText::shown(
                query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).toUtf8(), MaxShownValue));
        };
        list += "<li>" + value("url") + " - " + value("title") + "</li>\r\n";
    }
    return list.isEmpty() ? QByteArray("<p>No links yet.</p>") : "<ul>\r\n" + list + "</ul>";
}

Answer DemoWorld::overview() const
{
    const QByteArray o = origin();
    QByteArray targetList;
    for (const Target &t : targets())
        targetList += "<li><a href=\"/targets/" + QByteArray(t.slug) + "/add.htm\">" + t.name + "</a></li>\r\n";
    QByteArray ffa;
    // These links are absolute because the FFA pages are under a host name of their own, unlike
    // the targets, which are linked by path.
    for (int n = 1; n <= FfaPageCount; ++n)
        ffa += "<a href=\"" + ffaPageOf(port(), n) + "\">FFA page " + QByteArray::number(n) + "</a> ";
    return page("Orvane demo world",
                "<h1>Orvane demo world</h1>\r\n"
                "<p>A small web on "
                    + o
                    + " for trying Orvane without the internet.</p>\r\n"
                      "<h2>What arrived</h2><p><a href=\"/submissions\">Submissions received</a></p>\r\n"
                      "<h2>Submission targets</h2><ul>\r\n"
                    + targetList
                    + "</ul>\r\n"
                      "<h2>Batch network</h2><p><a href=\"/batch/\">"
                    + BatchTitle
                    + "</a></p>\r\n"
                      "<h2>FFA link pages</h2><p>"
                    + ffa
                    + "</p>\r\n"
                      "<h2>Search services</h2><p>"
                    + searchServiceOf(port()) + "/cgi-bin/query?q=... (classic result pages)<br>\r\n"
                    + searxServiceOf(port())
                    + "/search?q=...&amp;format=json (SearXNG's JSON API)</p>\r\n"
                      "<h2>A site to spider</h2><p><a href=\""
                    + SpiderStart
                    + "\">Harbour Bakery</a></p>\r\n"
                      "<h2>A form no database lists</h2><p><a href=\""
                    + NewFormPage + "\">" + NewDirectory
                    + "</a></p>\r\n"
                      "<h2>Database update</h2><p>"
                    + DatabaseUpdate::Path
                    + "</p>\r\n"
                      "<h2>IndexNow endpoint</h2><p>"
                    + indexNowEndpointOf(port()) + "</p>");
}

Answer DemoWorld::submissionLog() const
{
    QByteArray rows;
    // Walked backwards, as new entries are appended at the end. Target, method and data are
    // escaped here because the log keeps them unescaped.
    for (auto it = m_submissions.crbegin(); it != m_submissions.crend(); ++it)
        rows += "<tr><td>" + it->at.toString(Qt::ISODate).toUtf8() + "</td><td>" + escaped(it->target) + "</td><td>"
                + escaped(it->method) + "</td><td>" + escaped(it->data) + "</td></tr>\r\n";
    return page("Submissions received",
                "<h1>Submissions received</h1>\r\n<p>The latest " + QByteArray::number(MaxKept)
                    + " are kept, newest first.</p>\r\n<table border=\"1\">\r\n<tr><th>When</th><th>Target</th>"
                      "<th>Method</th><th>Data</th></tr>\r\n"
                    + rows + "</table>");
}

// The other pages are linked relatively: a browser that reached a page over https goes on
// over https, and the crawler's extractor, which takes absolute links only, finds each
// page only at the one address its search service gives.
Answer DemoWorld::ffaPage(int n) const
{
    QByteArray others;
    // "../2/links.htm" on /ffa/1/links.htm leads to /ffa/2/links.htm; a page does not link to
    // itself.
    for (int m = 1; m <= FfaPageCount; ++m)
        if (m != n)
            others +=
                "<A HREF=\"../" + QByteArray::number(m) + "/links.htm\">FFA page " + QByteArray::number(m) + "</A> ";
    // Cycles through the category types 1 to 3: page 1 has type 1, page 3 type 3 and page 4 type 1
    // again.
    const int type = (n - 1) % 3 + 1;
    const QByteArray title = "Free For All Links " + QByteArray::number(n);
    return page(title, "<h1>" + title + "</h1>\r\n<p>Add your link, it shows here at once.</p>\r\n"
                           + linksSubmittedTo("FFA page " + QByteArray::number(n)) + "\r\n"
                           + form(true, "add.cgi", {"url", "title", "email"}, type, "section")
                           + "\r\n<p>More link pages: " + others + "</p>");
}

Answer DemoWorld::batchPage(int n) const
{
    const QByteArray title = QByteArray(BatchTitle) + " page " + QByteArray::number(n);
    // The pages differ only in their number: each lists what was submitted to the whole network.
    return page(title, "<h1>" + title + "</h1>\r\n" + linksSubmittedTo(BatchNetwork));
}

Answer DemoWorld::searchResults(const Request &request) const
{
    // The query is taken as it came, so that the next page asks exactly the same.
    QByteArray q;
    // Stays 0 when stq is missing or no number, and a negative one is raised to 0.
    int first = 0;
    for (const QByteArray &pair : queryOf(request).split('&')) {
        if (pair.startsWith("q="))
            q = RemoteText::shown(pair.mid(2));
        else if (pair.startsWith("stq="))
            first = std::max(pair.mid(4).toInt(), 0);
    }
    const QList<QByteArray> links = searchResultLinks(port(), false);
    QByteArray body = "<h1>Results for " + escaped(q) + "</h1>\r\n";
    // stq counts ten results to a page, while a page here shows ResultsPerPage. stq=20 is the
    // third page: 20 / 10 * 3 = 6, so results 7 to 9 are shown. The division must come first, so
    // that stq=25 gives the same page.
    const int pageStart = first / 10 * ResultsPerPage;
    for (int i = pageStart; i < std::min<int>(pageStart + ResultsPerPage, int(links.size())); ++i)
        body += "<B>" + QByteArray::number(i + 1) + ".</B><A HREF=\"" + links[i] + "\">" + links[i] + "</A><br>\r\n";
    // No [Next] on the last page, which ends a crawl. The link rounds down to tens and adds ten,
    // so stq=20 leads to 30. The query is still in its encoded form, so linkSafe() is used to
    // carry it on.
    if (pageStart + ResultsPerPage < links.size())
        body += "<a href=\"/cgi-bin/query?pg=aq&stype=stext&Translate=on&text=yes&q=" + linkSafe(q)
                + "&stq=" + QByteArray::number(first / 10 * 10 + 10) + "\">[Next]</a>\r\n";
    return page("Search results", body);
}

Answer DemoWorld::searxResults(const Request &request) const
{
    QByteArray q;
    QByteArray format = "html";
    int pageNumber = 1;
    // Unlike searchResults(), this one decodes the query, because it is shown and returned as text
    // and not put into a further link.
    for (const QByteArray &pair : queryOf(request).split('&')) {
        if (pair.startsWith("q="))
            q = RemoteText::shown(formDecode(pair.mid(2)));
        else if (pair.startsWith("format="))
            format = pair.mid(7);
        else if (pair.startsWith("pageno="))
            pageNumber = std::max(pair.mid(7).toInt(), 1);
    }
    const QList<QByteArray> links = searchResultLinks(port(), true);
    // Widened before the multiplication, as pageno comes from the client. Page 2 starts at index 1
    // * 3 = 3.
    const qsizetype first = qsizetype(pageNumber - 1) * ResultsPerPage;
    // A page past the end is an empty list and not an error, so a client sees that the results are
    // over.
    const QList<QByteArray> shown = first < links.size() ? links.mid(first, ResultsPerPage) : QList<QByteArray>();
    if (format == "html") {
        QByteArray body = "<h1>Results for " + escaped(q) + "</h1>\r\n";
        for (const QByteArray &link : shown)
            body += "<article><a href=\"" + link + "\">" + link + "</a></article>\r\n";
        return page("Search results", body);
    }
    // An instance refuses the formats its settings do not list.
    if (format != "json")
        return Answer::status("HTTP/1.0 403 Forbidden", {"<html><body><h1>403 Forbidden</h1></body></html>"});

    QJsonArray results;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QString url = QString::fromLatin1(shown[i]);
        // Positions count on over the pages: the first result of page 2 has position 3 + 0 + 1 =
        // 4.
        results.append(QJsonObject{
            {QStringLiteral("url"), url},
            {QStringLiteral("title"), url.contains(QLatin1String("/ffa/")) ? QStringLiteral("Free For All Links")
                                                                           : QStringLiteral("Harbour Bakery")},
            {QStringLiteral("content"), QStringLiteral("Add your link, it shows here at once.")},
            {QStringLiteral("engine"), QStringLiteral("demo")},
            {QStringLiteral("engines"), QJsonArray{QStringLiteral("demo")}},
            {QStringLiteral("positions"), QJsonArray{int(first + i + 1)}},
            {QStringLiteral("score"), 1.0},
            {QStringLiteral("category"), QStringLiteral("general")},
        });
    }
    // These two come on top of the page's own results, so the first page can hold 3 + 2 = 5
    // entries. A client has to skip them without taking them for pages.
    if (pageNumber == 1) {
        // Results as engines give them too: one without an address, one that is no page.
        results.append(QJsonObject{{QStringLiteral("title"), QStringLiteral("Links, an answer without an address")}});
        results.append(QJsonObject{{QStringLiteral("url"), QStringLiteral("mailto:links@ffa.localhost")},
                                   {QStringLiteral("title"), QStringLiteral("Write to the FFA list")}});
    }
    // number_of_results counts the links of all pages together and leaves out the two extra
    // entries of the first.
    const QJsonObject answer{
        {QStringLiteral("query"), QString::fromUtf8(q)},
        {QStringLiteral("number_of_results"), int(links.size())},
        {QStringLiteral("results"), results},
        {QStringLiteral("answers"), QJsonArray()},
        {QStringLiteral("corrections"), QJsonArray()},
        {QStringLiteral("infoboxes"), QJsonArray()},
        {QStringLiteral("suggestions"), QJsonArray()},
        {QStringLiteral("unresponsive_engines"), QJsonArray()},
    };
    Answer a = Answer::status("HTTP/1.0 200 OK", {QJsonDocument(answer).toJson(QJsonDocument::Compact)});
    a.headers = {"Content-Type: application/json"};
    return a;
}

void DemoWorld::setTls(const QSslCertificate &certificate, const QSslKey &key)
{
    // The demo server has this done before it calls listen(), through DemoProgramDir::serveTls().
    m_server.setTls(certificate, key);
}
