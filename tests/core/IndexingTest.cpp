// Sitemaps of a walk and submissions to IndexNow: the files written, the key, the posts
// and how each answer is taken, against servers on 127.0.0.1 with the clock ticked by hand.

#include "core/data/DataPaths.h"
#include "core/data/IniFile.h"
#include "core/data/Sqlite.h"
#include "core/data/UserError.h"
#include "core/indexing/IndexNowLedger.h"
#include "core/indexing/IndexNowSettings.h"
#include "core/indexing/IndexNowSubmission.h"
#include "core/indexing/Sitemap.h"
#include "core/net/ProxyInForce.h"
#include "localweb/DemoWorld.h"
#include "localweb/LocalHttpServer.h"
#include "support/CliRun.h"
#include "support/ProgramDirFixture.h"
#include "support/Settle.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

using Answer = LocalHttpServer::Answer;

// The <loc> and <lastmod> values of a written file, in order.
QList<QByteArray> valuesIn(const QByteArray &xml, const char *element)
{
    QList<QByteArray> values;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String(element))
            values.append(reader.readElementText().toUtf8());
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return values;
}

// Reading the file below the program directory fails, with words that hold `message`.
void expectRefused(const ProgramDirFixture &fx, const QString &file, const char *message)
{
    try {
        Sitemap::read(fx.path(file));
        ADD_FAILURE() << message;
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String(message))) << e.message().toStdString();
    }
}

QList<Sitemap::Page> pagesOf(int count)
{
    QList<Sitemap::Page> pages;
    for (int n = 1; n <= count; ++n)
        pages.append({"http://www.example.com/p" + QByteArray::number(n) + ".htm", std::nullopt});
    return pages;
}

} // namespace

TEST(Sitemap, AddressesAreEscapedAbsoluteAndOfAnAllowedLength)
{
    ProgramDirFixture fx;
    const QString path = fx.path(QStringLiteral("sitemap.xml"));
    const QDateTime modified(QDate(2026, 12, 1), QTime(6, 0), Qt::UTC);
    const QList<Sitemap::Page> pages{
        {"http://www.example.com/a?x=1&y=<2>", modified},
        {"http://www.example.com/caf\xc3\xa9 menu.htm#top", std::nullopt},
        {"http://www.example.com/latin\xe9.htm", std::nullopt},
        {"http://ann:secret@www.example.com/private.htm", std::nullopt},
        {"http://www.example.com/" + QByteArray(2048, 'a'), std::nullopt},
        // The path as a server reads it: dot segments resolved, "[" and "]" encoded.
        {"http://www.example.com/a/./b/../%2e%2E/c[1].htm?q=[x]", std::nullopt},
        {"ftp://www.example.com/file", std::nullopt},
        {"/relative.htm", std::nullopt},
    };
    const Sitemap::Written written = Sitemap::write(path, pages, "http://www.example.com/");
    EXPECT_EQ(written.addresses, 5);
    EXPECT_EQ(written.leftOut, 3);
    EXPECT_FALSE(written.index);

    const QByteArray xml = fx.read(QStringLiteral("sitemap.xml"));
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<urlset "
                               "xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("<loc>http://www.example.com/a?x=1&amp;y=%3C2%3E</loc>")) << xml.toStdString();
    EXPECT_EQ(valuesIn(xml, "loc"),
              (QList<QByteArray>{"http://www.example.com/a?x=1&y=%3C2%3E",
                                 "http://www.example.com/caf%C3%A9%20menu.htm", "http://www.example.com/latin%E9.htm",
                                 "http://www.example.com/private.htm", "http://www.example.com/c%5B1%5D.htm?q=[x]"}));
    EXPECT_EQ(valuesIn(xml, "lastmod"), QList<QByteArray>{"2026-12-01T06:00:00+00:00"});
    EXPECT_EQ(Sitemap::read(path).size(), 5);

    EXPECT_THROW(Sitemap::write(path, {{"ftp://x/", std::nullopt}}, "http://x/"), UserError);
}

TEST(Sitemap, PastTheLimitsThePagesGoIntoSeveralFilesAndAnIndex)
{
    ProgramDirFixture fx;
    const QString path = fx.path(QStringLiteral("map.xml"));
    const QList<Sitemap::Page> pages = pagesOf(7);
    QList<QByteArray> addresses;
    for (const Sitemap::Page &page : pages)
        addresses.append(page.address);

    // By count: 3 + 3 + 1.
    Sitemap::Written written = Sitemap::write(path, pages, "https://www.example.com/", {3, 1 << 20});
    EXPECT_TRUE(written.index);
    EXPECT_EQ(written.files, (QStringList{fx.path(QStringLiteral("map-1.xml")), fx.path(QStringLiteral("map-2.xml")),
                                          fx.path(QStringLiteral("map-3.xml")), path}));
    EXPECT_EQ(valuesIn(fx.read(QStringLiteral("map-3.xml")), "loc"), QList<QByteArray>{addresses.last()});
    const QByteArray index = fx.read(QStringLiteral("map.xml"));
    EXPECT_TRUE(index.contains("<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"));
    EXPECT_EQ(valuesIn(index, "loc"),
              (QList<QByteArray>{"https://www.example.com/map-1.xml", "https://www.example.com/map-2.xml",
                                 "https://www.example.com/map-3.xml"}));
    EXPECT_EQ(Sitemap::read(path), addresses);

    // By size: a limit that holds two pages makes four files, none past it.
    const QString two = fx.path(QStringLiteral("two.xml"));
    Sitemap::write(two, pagesOf(2), "https://www.example.com/");
    const qint64 limit = QFileInfo(two).size();
    written = Sitemap::write(path, pages, "https://www.example.com/", {50000, limit});
    EXPECT_EQ(written.files.size(), 5);
    for (qsizetype n = 0; n + 1 < written.files.size(); ++n)
        EXPECT_LE(QFileInfo(written.files[n]).size(), limit) << n;
    EXPECT_EQ(Sitemap::read(path), addresses);
}

TEST(Sitemap, ReadingRefusesWhatIsNoSitemapOrLeadsOutOfItsFolder)
{
    ProgramDirFixture fx;
    const struct
    {
        QByteArray content;
        const char *message;
    } cases[] = {
        {"<html><body>no</body></html>", "is no sitemap"},
        {"<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\"><url><loc>x</loc>", "is no well-formed"},
        {"<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\"><sitemap><loc>http://h/..%2F..%2Fetc"
         "%2Fpasswd</loc></sitemap></sitemapindex>",
         "not a file beside it"},
        {"<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\"><sitemap><loc>http://h/missing.xml</loc>"
         "</sitemap></sitemapindex>",
         "missing.xml"},
    };
    // Only the protocol's own <loc> of a <url> names a page, not an extension's.
    fx.write(QStringLiteral("in/map.xml"),
             "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\" "
             "xmlns:image=\"http://www.google.com/schemas/sitemap-image/1.1\"><url><loc>http://h/a</loc>"
             "<image:image><image:loc>http://h/a.jpg</image:loc></image:image></url></urlset>");
    EXPECT_EQ(Sitemap::read(fx.path(QStringLiteral("in/map.xml"))), QList<QByteArray>{"http://h/a"});
    for (const auto &c : cases) {
        fx.write(QStringLiteral("in/map.xml"), c.content);
        expectRefused(fx, QStringLiteral("in/map.xml"), c.message);
    }
}

// Files that would cost gigabytes or lead elsewhere on the disk are refused before that.
TEST(Sitemap, ReadingRefusesEntitiesEndlessFilesAndLinksOutOfItsFolder)
{
    ProgramDirFixture fx;
    const QByteArray urlset = "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">";
    // One entity of 4,000 characters, named 100,000 times in one <loc>.
    QByteArray expanding = "<?xml version=\"1.0\"?>\n<!DOCTYPE urlset [<!ENTITY a \"" + QByteArray(4000, 'a')
                           + "\">]>\n" + urlset + "<url><loc>http://h/";
    for (int n = 0; n < 100000; ++n)
        expanding += "&a;";
    fx.write(QStringLiteral("in/entities.xml"), expanding + "</loc></url></urlset>");
    expectRefused(fx, QStringLiteral("in/entities.xml"), "document type declaration");
    fx.write(QStringLiteral("in/doctype.xml"), "<!DOCTYPE urlset>" + urlset + "</urlset>");
    expectRefused(fx, QStringLiteral("in/doctype.xml"), "document type declaration");

    // A file of /proc says it holds nothing and never ends: read to the limit, no further.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/pagemap"), fx.path(QStringLiteral("in/pagemap.xml"))));
    expectRefused(fx, QStringLiteral("in/pagemap.xml"), "is larger than 64 MB");
    const auto index = [&](const char *name) {
        fx.write(QStringLiteral("in/index.xml"), "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
                                                 "<sitemap><loc>http://h/"
                                                     + QByteArray(name) + "</loc></sitemap></sitemapindex>");
    };

    // A link beside the index leads to a file of its folder only.
    index("pagemap.xml");
    expectRefused(fx, QStringLiteral("in/index.xml"), "leads out of its folder");
    fx.write(QStringLiteral("secret.xml"), urlset + "<url><loc>http://h/secret</loc></url></urlset>");
    ASSERT_TRUE(QFile::link(fx.path(QStringLiteral("secret.xml")), fx.path(QStringLiteral("in/link.xml"))));
    index("link.xml");
    expectRefused(fx, QStringLiteral("in/index.xml"), "leads out of its folder");
    fx.write(QStringLiteral("in/part.xml"), urlset + "<url><loc>http://h/a</loc></url></urlset>");
    ASSERT_TRUE(QFile::link(fx.path(QStringLiteral("in/part.xml")), fx.path(QStringLiteral("in/same.xml"))));
    index("same.xml");
    EXPECT_EQ(Sitemap::read(fx.path(QStringLiteral("in/index.xml"))), QList<QByteArray>{"http://h/a"});
}

TEST(Sitemap, LastmodIsReadInEveryW3cForm)
{
    const auto utc = [](int y, int mo, int d, int h = 0, int mi = 0, int sec = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, sec), Qt::UTC);
    };
    const struct
    {
        const char *text;
        std::optional<QDateTime> when;
    } cases[] = {
        {"2026", utc(2026, 1, 1)},
        {"2026-12", utc(2026, 12, 1)},
        {"2026-12-17", utc(2026, 12, 17)},
        {"2026-12-17T07:03+01:00", utc(2026, 12, 17, 6, 3)},
        {"2026-12-17T07:03:30Z", utc(2026, 12, 17, 7, 3, 30)},
        {"2026-12-17T07:03:30.25-02:00", utc(2026, 12, 17, 9, 3, 30).addMSecs(250)},
        {"2026-12-17T07:03:30", utc(2026, 12, 17, 7, 3, 30)},
        {"2026-13-01", std::nullopt},
        {"17.12.2026", std::nullopt},
        {"2026-12-17 07:03", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Sitemap::w3cDateOf(c.text), c.when) << c.text;

    ProgramDirFixture fx;
    fx.write(QStringLiteral("map.xml"), "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
                                        "<url><lastmod>2026-12-17</lastmod><loc>http://h/a</loc></url>"
                                        "<url><loc>http://h/b</loc><lastmod>soon</lastmod></url></urlset>");
    const QList<Sitemap::Page> pages = Sitemap::readPages(fx.path(QStringLiteral("map.xml")));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].address, "http://h/a");
    EXPECT_EQ(pages[0].lastModified, utc(2026, 12, 17));
    EXPECT_EQ(pages[1].address, "http://h/b");
    EXPECT_EQ(pages[1].lastModified, std::nullopt);
}

TEST(IndexNowLedger, KeepsWhenEachBodyWasFirstSeenAndWhatEachEndpointAccepted)
{
    ProgramDirFixture fx;
    const QString path = fx.path(IndexNowLedger::File.toString());
    const QDateTime first(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    QDateTime now = first;
    {
        IndexNowLedger ledger(path);
        ledger.setClock([&] { return now; });
        EXPECT_EQ(ledger.firstSeen("http://h/a", "hash 1"), first);
        now = now.addDays(1);
        EXPECT_EQ(ledger.firstSeen("http://h/a", "hash 1"), first);
        EXPECT_EQ(ledger.firstSeen("http://h/b", "hash 1"), now);
        EXPECT_EQ(ledger.firstSeen("http://h/a", "hash 2"), now);
        EXPECT_TRUE(ledger.recordAccepted("http://e/indexnow", {{"http://h/a", first, false},
                                                                {"http://h/gone", std::nullopt, true},
                                                                {"http://h2/x", std::nullopt, false}}));
        EXPECT_TRUE(ledger.problem().isEmpty());
    }
    // What was recorded is there the next time, by endpoint and site.
    IndexNowLedger ledger(path);
    ledger.setClock([&] { return now.addDays(1); });
    EXPECT_EQ(ledger.firstSeen("http://h/a", "hash 2"), now);
    const auto accepted = ledger.acceptedBy("http://e/indexnow", "http://h/");
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->keys().size(), 2);
    EXPECT_EQ(accepted->value("http://h/a").at, now);
    EXPECT_EQ(accepted->value("http://h/a").lastModified, first);
    EXPECT_FALSE(accepted->value("http://h/a").removed);
    EXPECT_TRUE(accepted->value("http://h/gone").removed);
    EXPECT_EQ(accepted->value("http://h/gone").lastModified, std::nullopt);
    EXPECT_TRUE(ledger.acceptedBy("http://other/indexnow", "http://h/")->isEmpty());
    EXPECT_TRUE(ledger.forget("http://e/indexnow", {"http://h/a"}));
    EXPECT_EQ(ledger.acceptedBy("http://e/indexnow", "http://h/")->keys(), QList<QByteArray>{"http://h/gone"});

    // A file of another kind, or another program's database, is left as it is, and the
    // ledger says why it cannot be used.
    {
        const Sqlite::Database other =
            Sqlite::open(fx.path(QStringLiteral("theirs.sqlite")), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(Sqlite::exec(other.get(), "CREATE TABLE page (name TEXT)"));
    }
    fx.write(QStringLiteral("other.sqlite"), QByteArray("not a ledger at all\n").repeated(300));
    for (const QString &file : {QStringLiteral("other.sqlite"), QStringLiteral("theirs.sqlite")}) {
        const QByteArray before = fx.read(file);
        IndexNowLedger spoiled(fx.path(file));
        EXPECT_EQ(spoiled.firstSeen("http://h/a", "hash"), std::nullopt);
        spoiled.resume();
        EXPECT_FALSE(spoiled.acceptedBy("http://e/indexnow", "http://h/"));
        EXPECT_TRUE(spoiled.problem().contains(QStringLiteral("cannot be used"))) << spoiled.problem().toStdString();
        spoiled.commit();
        EXPECT_EQ(fx.read(file), before) << file.toStdString();
    }
}

TEST(IndexNowSettings, IsMadeOnceWrittenToItsFileAndChecked)
{
    for (const auto &[key, valid] : std::initializer_list<std::pair<QByteArray, bool>>{{"abcdEF12", true},
                                                                                       {"a-b-c-d-e", true},
                                                                                       {QByteArray(128, 'k'), true},
                                                                                       {"abc1234", false},
                                                                                       {QByteArray(129, 'k'), false},
                                                                                       {"abcd_1234", false},
                                                                                       {"abcd 1234", false},
                                                                                       {"../../etc", false}})
        EXPECT_EQ(IndexNowSettings::isValidKey(key), valid) << key.constData();

    ProgramDirFixture fx;
    fx.copyTemplate();
    const IndexNowSettings::Key made = IndexNowSettings::ensureKey(fx.dir());
    EXPECT_TRUE(made.made);
    EXPECT_EQ(made.key.size(), 32);
    EXPECT_TRUE(QByteArray::fromHex(made.key).toHex() == made.key) << made.key.constData();
    EXPECT_EQ(made.file, fx.path(QStringLiteral("data/indexnow/") + QString::fromLatin1(made.key + ".txt")));
    EXPECT_EQ(fx.read(QStringLiteral("data/indexnow/") + QString::fromLatin1(made.key + ".txt")), made.key);
    const TIniFile settings(fx.path(DataPaths::Settings.toString()));
    EXPECT_EQ(settings.ReadString("IndexNow", "Key"), made.key);
    EXPECT_NE(IndexNowSettings::makeKey(), made.key);

    // The same key the next time; its file comes back when it was removed.
    QFile::remove(made.file);
    const IndexNowSettings::Key again = IndexNowSettings::ensureKey(fx.dir());
    EXPECT_FALSE(again.made);
    EXPECT_EQ(again.key, made.key);
    EXPECT_TRUE(QFileInfo::exists(made.file));

    // A key the user spoiled is refused, never replaced.
    TIniFile(settings).WriteString("IndexNow", "Key", "not/a key");
    EXPECT_THROW(IndexNowSettings::ensureKey(fx.dir()), UserError);
    EXPECT_EQ(settings.ReadString("IndexNow", "Key"), "not/a key");

    EXPECT_EQ(IndexNowSettings::endpoints(settings.fileName()), QList<QByteArray>{"https://api.indexnow.org/indexnow"});
    TIniFile(settings).WriteString("IndexNow", "Endpoints", "http://a.example/indexnow, http://b.example/x");
    EXPECT_EQ(IndexNowSettings::endpoints(settings.fileName()),
              (QList<QByteArray>{"http://a.example/indexnow", "http://b.example/x"}));
}

namespace {

constexpr QByteArrayView Key = "0123456789abcdef0123456789abcdef";

// A site on 127.0.0.1 that publishes the key (or not) and endpoints on the same server
// that answer from a script.
class IndexNowPosts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ledger.setClock([this] { return now; });
        setKeyFile(Answer::status("HTTP/1.0 200 OK", {Key.toByteArray() + "\r\n"}));
        server.setHandler("/indexnow", [this](const LocalHttpServer::Request &request) {
            posts.append(request);
            return answers.isEmpty() ? Answer::status("HTTP/1.0 200 OK") : answers.takeFirst();
        });
    }
    void setKeyFile(const Answer &answer) { server.setAnswer("/" + Key.toByteArray() + ".txt", answer); }

    IndexNowSubmission::Request request(const QList<QByteArray> &addresses) const
    {
        IndexNowSubmission::Request r;
        r.site = server.url("/");
        r.key = Key.toByteArray();
        r.keyFile = QStringLiteral("data/indexnow/key.txt");
        r.endpoints = {server.url("/indexnow")};
        r.addresses = addresses;
        return r;
    }
    // Runs the submission to its end, ticking its clock whenever it waits.
    bool run(const IndexNowSubmission::Request &r)
    {
        log.clear();
        submission.start(r);
        EXPECT_TRUE(waitUntil([&] {
            if (submission.isWaiting()) {
                ++ticks;
                submission.tick();
            }
            return !submission.isRunning();
        }));
        return submission.succeeded();
    }
    QByteArray address(int n) const { return server.url("/p" + QByteArray::number(n)); }
    // The report names the port of the site, which is not the scheme's own.
    QByteArray report() const
    {
        return fx.read(QStringLiteral("reports/indexnow-127.0.0.1-%1.htm").arg(server.port()));
    }
    QString logText() const { return log.join(u'\n'); }
    // The addresses of post `n`.
    QList<QByteArray> posted(qsizetype n) const
    {
        QList<QByteArray> addresses;
        for (const QJsonValue &v : QJsonDocument::fromJson(posts.value(n).body).object().value(u"urlList").toArray())
            addresses.append(v.toString().toUtf8());
        return addresses;
    }

    ProgramDirFixture fx;
    LocalHttpServer server;
    QDateTime now{QDate(2026, 12, 1), QTime(8, 0), Qt::UTC};
    IndexNowLedger ledger{fx.path(IndexNowLedger::File.toString())};
    IndexNowSubmission submission{fx.path(QStringLiteral("reports")), ledger};
    QList<Answer> answers;
    QList<LocalHttpServer::Request> posts;
    QStringList log;
    int ticks = 0;
    QMetaObject::Connection logging =
        QObject::connect(&submission, &IndexNowSubmission::logLine, [this](const QString &line) { log << line; });
};

} // namespace

TEST_F(IndexNowPosts, BatchesOfTenThousandToEveryEndpointWithOtherHostsLeftOut)
{
    QList<QByteArray> addresses;
    for (int n = 1; n <= 25000; ++n)
        addresses.append(address(n));
    addresses.insert(5, "http://other.example/page");
    addresses.append("https://elsewhere.example/");
    addresses.append(address(1)); // given twice, posted once
    IndexNowSubmission::Request r = request(addresses);
    r.endpoints.append(server.url("/indexnow?second"));

    EXPECT_TRUE(run(r)) << logText().toStdString();
    EXPECT_EQ(submission.leftOut(), 2);
    EXPECT_TRUE(logText().contains(
        QStringLiteral("2 addresses are not http or https addresses on 127.0.0.1 and are left out")));
    ASSERT_EQ(posts.size(), 6);
    const QList<int> sizes{10000, 10000, 5000, 10000, 10000, 5000};
    for (int i = 0; i < posts.size(); ++i) {
        EXPECT_EQ(posts[i].method, "POST");
        EXPECT_EQ(posts[i].header("Content-Type"), "application/json; charset=utf-8");
        const QJsonObject o = QJsonDocument::fromJson(posts[i].body).object();
        EXPECT_EQ(o.value(u"host").toString(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(o.value(u"key").toString(), QLatin1String(Key));
        EXPECT_EQ(o.value(u"keyLocation").toString(),
                  QString::fromLatin1(server.url("/" + Key.toByteArray() + ".txt")));
        EXPECT_EQ(o.value(u"urlList").toArray().size(), sizes[i]) << i;
    }
    EXPECT_EQ(QJsonDocument::fromJson(posts[3].body).object().value(u"urlList").toArray().first().toString(),
              QString::fromLatin1(address(1)));
    EXPECT_TRUE(posts[3].target.endsWith("?second"));
    EXPECT_EQ(report().count("Status: 200 OK: the addresses were received"), 6);
}

TEST_F(IndexNowPosts, AMissingOrWrongKeyFilePostsNothing)
{
    const struct
    {
        Answer keyFile;
        const char *says;
    } cases[] = {
        {Answer::status("HTTP/1.0 404 Not Found"), "The key file is not at"},
        {Answer::status("HTTP/1.0 200 OK", {"another-key-entirely"}), "does not hold the key"},
        {Answer::status("HTTP/1.0 200 OK", {QByteArray(8000, 'k')}), "is larger than a key file"},
    };
    for (const auto &c : cases) {
        setKeyFile(c.keyFile);
        EXPECT_FALSE(run(request({address(1)})));
        EXPECT_TRUE(posts.isEmpty());
        EXPECT_TRUE(logText().contains(QLatin1String(c.says))) << logText().toStdString();
        EXPECT_TRUE(logText().contains(QStringLiteral("Upload data/indexnow/key.txt to the site so that %1 serves it; "
                                                      "nothing was posted.")
                                           .arg(QString::fromLatin1(server.url("/" + Key.toByteArray() + ".txt")))))
            << logText().toStdString();
    }
    // The key location may be elsewhere on the site, never on another host.
    IndexNowSubmission::Request r = request({address(1)});
    r.keyLocation = "http://other.example/" + Key.toByteArray() + ".txt";
    EXPECT_TRUE(IndexNowSubmission::problemWith(r)->contains(QStringLiteral("key location")));
    r.keyLocation = server.url("/keys/mine.txt");
    r.addresses = {server.url("/keys/a.htm"), address(1)};
    server.setAnswer("/keys/mine.txt", Answer::status("HTTP/1.0 200 OK", {Key.toByteArray()}));
    EXPECT_TRUE(run(r)) << logText().toStdString();
    const QJsonObject posted = QJsonDocument::fromJson(posts.value(0).body).object();
    EXPECT_EQ(posted.value(u"keyLocation").toString(), QString::fromLatin1(r.keyLocation));
    // A key below the root vouches for the addresses below its folder only.
    EXPECT_EQ(posted.value(u"urlList").toArray(), QJsonArray{QString::fromLatin1(server.url("/keys/a.htm"))});
    EXPECT_TRUE(
        logText().contains(QStringLiteral("1 address is not below /keys/, the folder of the key, and is left out")))
        << logText().toStdString();
}

// A key vouches for its own site and its own folder, as the server reads addresses: a key
// file sent on to another site is not followed there, and "/keys/../x" is not below "/keys/".
TEST_F(IndexNowPosts, TheKeyVouchesForItsOwnSiteAndFolderOnly)
{
    const auto redirect = [](const QByteArray &to) {
        Answer moved = Answer::status("HTTP/1.0 302 Found");
        moved.headers << "Location: " + to;
        return moved;
    };
    const QByteArray keyOnOtherHost = "http://localhost:" + QByteArray::number(server.port()) + "/other/key.txt";
    server.setAnswer("/other/key.txt", Answer::status("HTTP/1.0 200 OK", {Key.toByteArray()}));
    setKeyFile(redirect(keyOnOtherHost));
    EXPECT_FALSE(run(request({address(1)})));
    EXPECT_TRUE(posts.isEmpty());
    EXPECT_TRUE(logText().contains(
        QStringLiteral("sends the key file on to %1, another site").arg(QString::fromLatin1(keyOnOtherHost))))
        << logText().toStdString();
    for (const LocalHttpServer::Request &asked : server.requests())
        EXPECT_NE(asked.path(), "/other/key.txt"); // not even asked for

    // Sent on within the site, the key counts.
    setKeyFile(redirect("/other/key.txt"));
    EXPECT_TRUE(run(request({address(1)}))) << logText().toStdString();

    IndexNowSubmission::Request r = request({});
    r.keyLocation = server.url("/keys/mine.txt");
    server.setAnswer("/keys/mine.txt", Answer::status("HTTP/1.0 200 OK", {Key.toByteArray()}));
    r.addresses = {server.url("/keys/../secret.htm"), server.url("/keys/%2e%2E/secret.htm"),
                   server.url("/keys/./a/../b.htm")};
    posts.clear();
    EXPECT_TRUE(run(r)) << logText().toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(posts.value(0).body).object().value(u"urlList").toArray(),
              QJsonArray{QString::fromLatin1(server.url("/keys/b.htm"))});
    EXPECT_TRUE(
        logText().contains(QStringLiteral("2 addresses are not below /keys/, the folder of the key, and are left out")))
        << logText().toStdString();
}

TEST_F(IndexNowPosts, AbortEndsAtOnceAndTheNextSubmissionStartsAfresh)
{
    // Aborted while the key is fetched, and started again at once.
    setKeyFile(Answer::of(Answer::Kind::Hang));
    submission.start(request({address(1)}));
    ASSERT_TRUE(server.waitForRequests(1));
    submission.abort();
    EXPECT_FALSE(submission.isRunning());
    setKeyFile(Answer::status("HTTP/1.0 200 OK", {Key.toByteArray()}));
    EXPECT_TRUE(run(request({address(1)}))) << logText().toStdString();
    EXPECT_EQ(posts.size(), 1);

    // Aborted while it waits for a busy endpoint: nothing more is posted.
    Answer busy = Answer::status("HTTP/1.0 429 Too Many Requests");
    busy.headers << "Retry-After: 3";
    answers = {busy};
    posts.clear();
    submission.start(request({address(1)}));
    ASSERT_TRUE(waitUntil([&] { return submission.isWaiting(); }));
    submission.abort();
    for (int tick = 0; tick < 10; ++tick)
        submission.tick();
    settle(50);
    EXPECT_FALSE(submission.isRunning());
    EXPECT_FALSE(submission.succeeded());
    EXPECT_EQ(posts.size(), 1);
    EXPECT_TRUE(report().contains("Aborted by the user"));

    // Aborted while it asks whether a page posted before is gone, and started again at
    // once: the new submission asks once more, and posts once.
    IndexNowSubmission::Request r = request({});
    r.pages = {{address(2), now}};
    ASSERT_TRUE(run(r)) << logText().toStdString();
    server.setAnswer("/p2", Answer::of(Answer::Kind::Hang));
    r.pages = {{address(3), now}};
    posts.clear();
    const qsizetype askedBefore = server.requests().size();
    submission.start(r);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() > askedBefore + 1; }));
    submission.abort();
    server.setAnswer("/p2", Answer::status("HTTP/1.0 404 Not Found"));
    EXPECT_TRUE(run(r)) << logText().toStdString();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posted(0), (QList<QByteArray>{address(3), address(2)}));
}

TEST_F(IndexNowPosts, EachAnswerIsTakenByItsMeaning)
{
    Answer moved = Answer::status("HTTP/1.0 301 Moved Permanently");
    moved.headers << "Location: https://elsewhere.example/indexnow";
    const struct
    {
        Answer answer;
        bool succeeds;
        const char *says;
    } cases[] = {
        {Answer::status("HTTP/1.0 200 OK"), true, "200 OK: the addresses were received"},
        {Answer::status("HTTP/1.0 202 Accepted", {QByteArray(200000, 'x')}), true,
         "202 Accepted: the addresses were received; the key is still to be checked"},
        {Answer::status("HTTP/1.0 400 Bad Request"), false,
         "400 Bad Request: the request is not in the protocol's format"},
        {Answer::status("HTTP/1.0 403 Forbidden"), false, "403 Forbidden: the key is not valid for this site"},
        {Answer::status("HTTP/1.0 422 Unprocessable Entity"), false,
         "422 Unprocessable Entity: an address is not on the site's host"},
        {Answer::status("HTTP/1.0 500 Oops\x1b[2J"), false, "500 Oops [2J: the endpoint did not accept the addresses"},
        // A post sent on elsewhere is not posted again as a request without its body.
        {moved, false,
         "301 Moved Permanently: the endpoint sends the post on to 'https://elsewhere.example/indexnow'; post "
         "there instead"},
    };
    for (const auto &c : cases) {
        answers = {c.answer};
        EXPECT_EQ(run(request({address(1)})), c.succeeds) << c.says;
        EXPECT_TRUE(logText().contains(QLatin1String(c.says))) << logText().toStdString();
        EXPECT_TRUE(report().contains(QByteArray("Status: ") + c.says)) << c.says;
    }
    EXPECT_EQ(posts.size(), std::size(cases));
    // An endpoint that cannot be reached fails too, and the next one is still posted to.
    IndexNowSubmission::Request r = request({address(1)});
    r.endpoints.prepend(LocalHttpServer::closedPortUrl("/indexnow"));
    posts.clear();
    EXPECT_FALSE(run(r));
    EXPECT_EQ(posts.size(), 1);
}

TEST_F(IndexNowPosts, TooManyRequestsIsWaitedOutThreeTriesAtMost)
{
    Answer busy = Answer::status("HTTP/1.0 429 Too Many Requests");
    Answer busyFor7 = busy;
    busyFor7.headers << "Retry-After: 7";
    Answer busyForHours = busy;
    busyForHours.headers << "Retry-After: 36000";

    // Retry-After: the ticks of the wait pass before the next post.
    answers = {busyFor7};
    EXPECT_TRUE(run(request({address(1)}))) << logText().toStdString();
    EXPECT_EQ(posts.size(), 2);
    EXPECT_EQ(ticks, 8);
    EXPECT_TRUE(logText().contains(QStringLiteral("posting again in 7 seconds")));

    // Without it, 5 seconds and then 10; a long one is cut to a minute; after the third
    // busy answer the post has failed.
    const struct
    {
        QList<Answer> answers;
        QStringList says;
        bool succeeds;
    } cases[] = {
        {{busy, busy, busy},
         {QStringLiteral("posting again in 5 seconds"), QStringLiteral("posting again in 10 seconds")},
         false},
        {{busyForHours}, {QStringLiteral("posting again in 60 seconds")}, true},
    };
    for (const auto &c : cases) {
        posts.clear();
        ticks = 0;
        answers = c.answers;
        EXPECT_EQ(run(request({address(1)})), c.succeeds);
        EXPECT_EQ(posts.size(), c.succeeds ? 2 : 3);
        for (const QString &says : c.says)
            EXPECT_TRUE(logText().contains(says)) << logText().toStdString();
    }
    EXPECT_EQ(ticks, 61);
    EXPECT_TRUE(report().contains("(try 1 of 3)"));
}

TEST_F(IndexNowPosts, GoThroughTheProxyInForce)
{
    LocalHttpServer proxy;
    proxy.setProxyMode(true);
    proxy.setAnswer("/" + Key.toByteArray() + ".txt", Answer::status("HTTP/1.0 200 OK", {Key.toByteArray()}));
    proxy.setAnswer("/indexnow", Answer::status("HTTP/1.0 202 Accepted"));
    TProxySettings settings;
    settings.behindProxy = true;
    settings.host = "127.0.0.1";
    settings.port = QByteArray::number(proxy.port());
    ProxyInForce::load(settings);
    IndexNowSubmission::Request r = request({"http://www.example.com/a.htm"});
    r.site = "http://www.example.com/";
    r.endpoints = {"http://api.example/indexnow"};
    const bool succeeded = run(r);
    ProxyInForce::reset();
    EXPECT_TRUE(succeeded) << logText().toStdString();
    ASSERT_EQ(proxy.requests().size(), 2);
    EXPECT_EQ(proxy.requests()[0].target, "http://www.example.com/" + Key.toByteArray() + ".txt");
    EXPECT_EQ(proxy.requests()[1].target, "http://api.example/indexnow");
    EXPECT_TRUE(server.requests().isEmpty());
}

// The pages of a sitemap go to an endpoint when it has not accepted them as they are now;
// typed addresses always go.
TEST_F(IndexNowPosts, OnlyWhatIsNewChangedOrGoneIsPostedAgain)
{
    const QDateTime before = now.addDays(-10);
    const auto page = [&](int n, std::optional<QDateTime> lastmod) { return Sitemap::Page{address(n), lastmod}; };
    IndexNowSubmission::Request r = request({});
    r.pages = {page(1, before), page(2, before), page(3, before), page(6, {}), page(7, {})};
    EXPECT_TRUE(run(r)) << logText().toStdString();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posted(0).size(), 5);
    const QByteArray reportOfThePost = report();

    // Nothing changed: nothing is posted, and the report of the post stays.
    now = now.addSecs(3600);
    EXPECT_TRUE(run(r)) << logText().toStdString();
    EXPECT_EQ(posts.size(), 1);
    EXPECT_EQ(submission.unchanged(), 5);
    EXPECT_TRUE(
        logText().contains(QStringLiteral("5 addresses are unchanged since the last submission and are left out")))
        << logText().toStdString();
    EXPECT_EQ(log.last(), QLatin1String(IndexNowSubmission::NothingChanged));
    EXPECT_EQ(report(), reportOfThePost);

    // Page 2 changed (before the first post, but after its lastmod then) and 4 is new; 3, 6
    // and 7 are listed no more: 3 is gone, 6 is still there, and 7 does not answer. Typed,
    // 5 and the unchanged 1 go all the same.
    server.setAnswer("/p3", Answer::status("HTTP/1.0 410 Gone"));
    server.setAnswer("/p6", Answer::status("HTTP/1.0 200 OK", {"still here"}));
    server.setAnswer("/p7", Answer::of(Answer::Kind::Close));
    now = now.addSecs(3600);
    r.pages = {page(1, before), page(2, before.addDays(1)), page(4, {})};
    r.addresses = {address(5), address(1)};
    EXPECT_TRUE(run(r)) << logText().toStdString();
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posted(1), (QList<QByteArray>{address(5), address(1), address(2), address(4), address(3)}));
    EXPECT_TRUE(logText().contains(
        QStringLiteral("Asking whether 3 addresses posted before and no longer listed are gone from the site")))
        << logText().toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("1 of them answers 404 or 410 and is posted as removed")));
    EXPECT_TRUE(logText().contains(QStringLiteral("1 of them could not be asked and is asked again the next time")));

    // Posted as gone, 3 is not asked for again, nor 6, which is still there; 7 is. "All"
    // sends every page.
    now = now.addSecs(3600);
    r.addresses.clear();
    const qsizetype askedBefore = server.requests().size();
    EXPECT_TRUE(run(r)) << logText().toStdString();
    EXPECT_EQ(posts.size(), 2);
    QList<QByteArray> asked;
    for (const LocalHttpServer::Request &request : server.requests().mid(askedBefore))
        asked.append(request.path());
    EXPECT_TRUE(asked.contains("/p7"));
    EXPECT_FALSE(asked.contains("/p3"));
    EXPECT_FALSE(asked.contains("/p6"));
    r.all = true;
    EXPECT_TRUE(run(r)) << logText().toStdString();
    ASSERT_EQ(posts.size(), 3);
    EXPECT_EQ(posted(2), (QList<QByteArray>{address(1), address(2), address(4)}));
}

TEST_F(IndexNowPosts, EachEndpointIsSentWhatItHasNotAcceptedAndAnUnusableLedgerSendsAll)
{
    IndexNowSubmission::Request r = request({});
    r.pages = {{address(1), now.addDays(-1)}, {address(2), now.addDays(-1)}};
    r.endpoints.append(server.url("/indexnow?second"));
    answers = {Answer::status("HTTP/1.0 200 OK"), Answer::status("HTTP/1.0 500 Internal Server Error")};
    EXPECT_FALSE(run(r));
    ASSERT_EQ(posts.size(), 2);
    now = now.addSecs(60);
    EXPECT_TRUE(run(r)) << logText().toStdString();
    ASSERT_EQ(posts.size(), 3);
    EXPECT_TRUE(posts[2].target.endsWith("?second"));
    EXPECT_EQ(posted(2), (QList<QByteArray>{address(1), address(2)}));
    EXPECT_TRUE(
        logText().contains(QStringLiteral("2 addresses are unchanged since their last post to %1 and are left out")
                               .arg(QString::fromLatin1(server.url("/indexnow")))))
        << logText().toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("%1: nothing changed since the last submission")
                                       .arg(QString::fromLatin1(server.url("/indexnow")))));

    // A ledger that cannot be read lets everything through, and says so.
    ledger.commit();
    IndexNowLedger spoiled(fx.path(QStringLiteral("spoiled.sqlite")));
    fx.write(QStringLiteral("spoiled.sqlite"), QByteArray("no database\n").repeated(100));
    IndexNowSubmission other(fx.path(QStringLiteral("reports")), spoiled);
    QStringList otherLog;
    QObject::connect(&other, &IndexNowSubmission::logLine, [&](const QString &line) { otherLog << line; });
    other.start(r);
    ASSERT_TRUE(waitUntil([&] { return !other.isRunning(); }));
    EXPECT_TRUE(other.succeeded()) << otherLog.join(u'\n').toStdString();
    EXPECT_EQ(posts.size(), 5);
    EXPECT_TRUE(otherLog.join(u'\n').contains(QStringLiteral("; every address is posted")));
}

TEST(CliIndexNow, SubmitsASitemapToTheDemoWorldAndExitsByTheOutcome)
{
    DemoWorld world;
    ASSERT_TRUE(world.listen(0));
    ProgramDirFixture fx;
    fx.copyTemplate();
    TIniFile(fx.path(DataPaths::Settings.toString()))
        .WriteString("IndexNow", "Endpoints", DemoWorld::indexNowEndpointOf(world.port()));
    const QString site = QString::fromLatin1(world.origin() + '/');
    const QString page = QString::fromLatin1(world.origin() + DemoWorld::SpiderStart);
    const QString sitemap = fx.path(QStringLiteral("sitemap.xml"));

    // The walk's sitemap: every page of the bakery, with the date its server gives.
    fx.write(QStringLiteral("contact.txt"), "email=me@example.com\r\n");
    const CliResult walk =
        runCli(fx, {QStringLiteral("spider"), page, QStringLiteral("--contact"), QStringLiteral("contact.txt"),
                    QStringLiteral("--category"), QStringLiteral("Business"), QStringLiteral("--sitemap"), sitemap});
    EXPECT_EQ(walk.exitCode, 0) << walk.err.toStdString();
    EXPECT_TRUE(walk.out.endsWith("Sitemap written to " + sitemap.toUtf8() + ": 6 pages\n")) << walk.out.toStdString();
    EXPECT_EQ(valuesIn(fx.read(QStringLiteral("sitemap.xml")), "lastmod").size(), 6);

    // The key is made, but the site does not publish it yet: nothing is posted.
    CliResult r =
        runCli(fx, {QStringLiteral("indexnow"), QStringLiteral("--site"), site, QStringLiteral("--sitemap"), sitemap});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.startsWith("A new IndexNow key was made and written to")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("The key file is not at")) << r.out.toStdString();
    EXPECT_TRUE(world.submissions().isEmpty());

    // Published, the key lets the sitemap's pages through; another host's page is left out.
    world.setKeyFolder(fx.path(IndexNowSettings::Folder.toString()));
    r = runCli(fx, {QStringLiteral("indexnow"), QStringLiteral("--site"), site, QStringLiteral("--sitemap"), sitemap});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(": 200 OK: the addresses were received\n")) << r.out.toStdString();
    ASSERT_EQ(world.submissions().size(), 1);
    EXPECT_EQ(world.submissions()[0].target, "IndexNow");
    EXPECT_TRUE(world.submissions()[0].data.startsWith("127.0.0.1: 6 addresses"))
        << world.submissions()[0].data.constData();
    EXPECT_TRUE(fx.exists(QStringLiteral("reports/indexnow-127.0.0.1-%1.htm").arg(world.port())));

    // The same sitemap again changed nothing: a success that posts nothing, until --all.
    r = runCli(fx, {QStringLiteral("indexnow"), QStringLiteral("--site"), site, QStringLiteral("--sitemap"), sitemap});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith("6 addresses are unchanged since the last submission and are left out\n"
                               "Nothing changed since the last submission\n"))
        << r.out.toStdString();
    EXPECT_EQ(world.submissions().size(), 1);
    r = runCli(fx, {QStringLiteral("indexnow"), QStringLiteral("--site"), site, QStringLiteral("--sitemap"), sitemap,
                    QStringLiteral("--all")});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    ASSERT_EQ(world.submissions().size(), 2);
    EXPECT_TRUE(world.submissions()[1].data.startsWith("127.0.0.1: 6 addresses"));

    // The demo endpoint answers as the real ones do.
    r = runCli(fx, {QStringLiteral("indexnow"), QStringLiteral("--site"), site, page,
                    QStringLiteral("http://other.example/x")});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("1 address is not an http or https address on 127.0.0.1 and is left out"))
        << r.out.toStdString();

    // Called wrongly: exit 2, with why.
    const struct
    {
        QStringList args;
        const char *says;
    } wrong[] = {
        {{QStringLiteral("indexnow"), page}, "indexnow needs --site URL"},
        {{QStringLiteral("indexnow"), QStringLiteral("--site"), site}, "either --sitemap FILE or addresses"},
        {{QStringLiteral("indexnow"), QStringLiteral("--site"), QStringLiteral("file:///etc/"), page},
         "must be an http or https address"},
        {{QStringLiteral("indexnow"), QStringLiteral("--site"), site, QStringLiteral("--endpoint"),
          QStringLiteral("gopher://x/"), page},
         "An endpoint must be an http or https address"},
    };
    for (const auto &w : wrong) {
        r = runCli(fx, w.args);
        EXPECT_EQ(r.exitCode, 2) << w.says;
        EXPECT_TRUE(r.err.contains(w.says)) << r.err.toStdString();
    }
}

TEST(DemoIndexNow, ChecksThePostAsTheRealEndpointsDo)
{
    DemoWorld world;
    ASSERT_TRUE(world.listen(0));
    ProgramDirFixture fx;
    fx.write(QStringLiteral("keys/") + QLatin1String(Key) + QStringLiteral(".txt"), Key.toByteArray());
    world.setKeyFolder(fx.path(QStringLiteral("keys")));
    const QByteArray host = "127.0.0.1";
    const QByteArray page = world.origin() + "/site/index.htm";
    const auto json = [&](const QByteArray &key, const QByteArray &url) {
        return IndexNowSubmission::body(host, key, world.origin() + "/" + key + ".txt", {url});
    };
    const struct
    {
        QByteArray body;
        int status;
    } cases[] = {
        {json(Key.toByteArray(), page), 200},
        {"{not json", 400},
        {json("short", page), 422},
        {json(Key.toByteArray(), "http://other.example/"), 422},
        {json("abcdefgh12345678", page), 403},
    };
    THttpCli client;
    client.setExtraHeaders({"Content-Type: application/json; charset=utf-8"});
    client.setURL(DemoWorld::indexNowEndpointOf(world.port()));
    for (const auto &c : cases) {
        client.Post(c.body);
        EXPECT_EQ(client.StatusCode(), c.status) << c.body.constData();
    }
    // A burst is told to wait.
    client.Post(json(Key.toByteArray(), page));
    EXPECT_EQ(client.StatusCode(), 429);
    EXPECT_EQ(client.responseHeader("Retry-After"), "2");
    EXPECT_EQ(world.submissions().size(), 1);
}
