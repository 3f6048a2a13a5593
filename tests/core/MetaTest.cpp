// The META tag creator without its window: the block, its injection into documents, the
// tag set store, the creator's commands and download against a server on 127.0.0.1, and
// orvane-cli meta.

#include "core/meta/MetaBlock.h"
#include "core/meta/MetaCreator.h"
#include "support/CliRun.h"
#include "support/Printers.h"
#include "support/ProgramDirFixture.h"
#include "support/ScriptedDialogs.h"
#include "localweb/LocalHttpServer.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using Answer = LocalHttpServer::Answer;

namespace {

TMetaTagSet shopSet()
{
    TMetaTagSet set;
    set.name = "shop";
    set[MetaField::Title] = "Shop";
    set[MetaField::Language] = "en-US";
    set[MetaField::Day] = "Mon";
    set[MetaField::Date] = "1";
    set[MetaField::Month] = "Jan";
    set[MetaField::Year] = "2001";
    set[MetaField::Key1] = "a, b";
    set[MetaField::Owner] = "me@shop.example";
    set[MetaField::Charset] = "UTF-8";
    set.comments = {"made by hand", "second"};
    return set;
}

const QList<QByteArray> Block{"<HEAD>", "<TITLE>Shop</TITLE>", "</HEAD>"};

} // namespace

TEST(MetaBlock, LinesInTheirOrderWithTheChosenTags)
{
    TMetaTagSet set = shopSet();
    set.comments = {"c"};
    EXPECT_EQ(BuildMetaBlock(set, {}), (QList<QByteArray>{"<HEAD>", "<TITLE>Shop</TITLE>", "</HEAD>", "<!--c-->"}));

    const TMetaTagChoice all = *TMetaTagChoice::fromNames(
        "description,keywords,author,creator,robots,copyright,publisher,distribution,rating,charset,owner,language,"
        "expires,revisit");
    const QList<QByteArray> lines = BuildMetaBlock(shopSet(), all);
    const QList<QByteArray> expected{
        "<HTML LANG=en-US>",
        "<HEAD>",
        "<TITLE>Shop</TITLE>",
        "<META NAME=\"Keywords\" CONTENT=\"a, b\">",
        "<META NAME=\"Description\" CONTENT=\"\">",
        "<META NAME=\"Author\" CONTENT=\"\">",
        "<META NAME=\"Copyright\" CONTENT=\"\">",
        "<META NAME=\"Creator\" CONTENT=\"\">",
        "<META NAME=\"Publisher\" CONTENT=\"\">",
        "<META NAME=\"Distribution\" CONTENT=\"\">",
        "<META NAME=\"Rating\" CONTENT=\"\">",
        "<META NAME=\"Robots\" CONTENT=\"\">",
        "<META NAME=\"Revisit-After\" CONTENT=\"\">",
        "<META HTTP-EQUIV=\"Expires\" CONTENT=\"Mon, 1 Jan 2001 01:00:00 GMT\">",
        "<META HTTP-EQUIV=\"Content-type\" CONTENT=\"text/html; charset=UTF-8\">",
        "<LINK REV=made href=\"mailto:me@shop.example\">",
        "</HEAD>",
        "<!--made by hand-->",
        "<!--second-->",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(TMetaTagChoice::fromNames("title"));
}

TEST(MetaBlock, TheHeadSpanIsReplaced)
{
    const struct
    {
        const char *what;
        QList<QByteArray> document;
        bool language;
        std::optional<QList<QByteArray>> result;
    } cases[] = {
        {"multi-line head, body after its end",
         {"<HTML lang=\"de\" dir=ltr>", "<head>", "<title>Old</title>", "<meta name=x content=y>", "</HEAD><BODY>",
          "text", "</html>"},
         false,
         QList<QByteArray>{"<HTML>", "<HEAD>", "<TITLE>Shop</TITLE>", "</HEAD>", "<BODY>", "text", "</html>"}},
        {"one lower-case line",
         {"<html><head><title>x</title></head><body>hi</body></html>"},
         true,
         QList<QByteArray>{"<HEAD>", "<TITLE>Shop</TITLE>", "</HEAD>", "<body>hi</body></html>"}},
        {"text before the start stays",
         {"<!doctype html><html>", "</head>"},
         true,
         QList<QByteArray>{"<!doctype html><HEAD>", "<TITLE>Shop</TITLE>", "</HEAD>", ""}},
        {"text before the start keeps the start tag put in",
         {"<!doctype html><html>", "</head>"},
         false,
         QList<QByteArray>{"<!doctype html><HTML>", "<HEAD>", "<TITLE>Shop</TITLE>", "</HEAD>", ""}},
        {"a second <HTML after the span is left alone",
         {"<html><head></head>", "<p><html>"},
         true,
         QList<QByteArray>{"<HEAD>", "<TITLE>Shop</TITLE>", "</HEAD>", "", "<p><html>"}},
        {"an end before the start on its line counts only after it",
         {"</head><html>", "<head>x</head>rest"},
         true,
         QList<QByteArray>{"</head><HEAD>", "<TITLE>Shop</TITLE>", "</HEAD>", "rest"}},
        {"no end", {"<html><head><title>x</title>", "<body>"}, true, std::nullopt},
        {"the only start in the last line", {"</head>", "<html>"}, true, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(InjectMetaBlock(c.document, Block, c.language), c.result) << c.what;
}

// --- Store and commands -------------------------------------------------------------------

class MetaCommands : public ::testing::Test
{
protected:
    QByteArray read(const QString &file) const { return fx.read(QStringLiteral("data/meta/") + file); }
    void save(const QByteArray &name, QList<QByteArray> comments = {})
    {
        TMetaTagSet set = creator.set();
        set.name = name;
        set.comments = std::move(comments);
        creator.setSet(set);
        creator.SiteAddClick();
    }
    ProgramDirFixture fx;
    ScriptedDialogs dialogs;
    MetaCreator creator{fx.dir(), dialogs};
};

TEST_F(MetaCommands, SetsAndTheirListAreStoredLikeSessions)
{
    save("A", {"x", "y"});
    save("B");
    save("C", {"one", "two", "three"});
    const QByteArray list = read(QStringLiteral("meta.vrx"));
    EXPECT_TRUE(list.contains("[List]\r\n0=A\r\n1=B\r\n2=C\r\n")) << list.constData();
    EXPECT_TRUE(list.contains("[Session]\r\nCount=2\r\n")) << list.constData();
    EXPECT_TRUE(read(QStringLiteral("A.tag")).startsWith("[A]\r\nurl=http://\r\ntitle=\r\n"));
    EXPECT_TRUE(read(QStringLiteral("A.tag")).endsWith("comment0=x\r\ncomment1=y\r\ncomcount=1\r\n"));
    EXPECT_TRUE(read(QStringLiteral("B.tag")).endsWith("robots=\r\ncomcount=-1\r\n"));
    EXPECT_TRUE(creator.store().ReadTagSet("B").comments.isEmpty());

    // Overwriting with fewer comments leaves the old keys, which are not read.
    dialogs.answer(true);
    save("C", {"only"});
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("Modify Session Tag Name"));
    EXPECT_EQ(dialogs.shown().last().text, QStringLiteral("Tag name already exists.\nDo you wish to modify it  ?"));
    EXPECT_TRUE(read(QStringLiteral("C.tag")).contains("comment2=three"));
    EXPECT_EQ(creator.store().ReadTagSet("C").comments, QList<QByteArray>{"only"});
    EXPECT_EQ(creator.SesList().size(), 3);
    save("c"); // another name by its case
    EXPECT_EQ(creator.SesList().size(), 4);

    // Without "comcount" there is one line.
    fx.write(QStringLiteral("data/meta/D.tag"), "[D]\r\ncomment0=alone\r\ncomment1=more\r\n");
    EXPECT_EQ(creator.store().ReadTagSet("D").comments, QList<QByteArray>{"alone"});
    fx.write(QStringLiteral("data/meta/E.tag"), "[E]\r\ncomcount=x\r\ncomment0=none\r\n");
    EXPECT_TRUE(creator.store().ReadTagSet("E").comments.isEmpty());
    fx.write(QStringLiteral("data/meta/F.tag"), "[F]\r\ntitle=t\r\n");
    EXPECT_EQ(creator.store().ReadTagSet("F").comments, QList<QByteArray>{QByteArray()});
    fx.write(QStringLiteral("data/meta/G.tag"), "[G]\r\ncomcount=2\r\ncomment0=a\r\ncomment2=c\r\n");
    EXPECT_EQ(creator.store().ReadTagSet("G").comments, (QList<QByteArray>{"a", "", "c"}));
}

TEST_F(MetaCommands, NamesThatCannotBeStoredAreRefused)
{
    const struct
    {
        QByteArray name;
        const char *title;
    } cases[] = {
        {"List", "Invalid Tag Name"},
        {"list", "Invalid Tag Name"},
        {"Session", "Invalid Tag Name"},
        {"", "No Tag Name"},
        {"../x", "Char not allowd"},
        {"a\\b", "Char not allowd"},
        {QByteArray("a\0b", 3), "Char not allowd"},
    };
    for (const auto &c : cases) {
        dialogs.clear();
        save(c.name);
        ASSERT_EQ(dialogs.shown().size(), 1) << c.name.constData();
        EXPECT_EQ(dialogs.shown()[0].title, QString::fromLatin1(c.title)) << c.name.constData();
    }
    EXPECT_TRUE(creator.SesList().isEmpty());
    EXPECT_FALSE(fx.exists(QStringLiteral("data/meta/meta.vrx")));
    EXPECT_FALSE(fx.exists(QStringLiteral("data/x.tag")));
    save("lists");
    save("my site");
    EXPECT_EQ(creator.SesList().size(), 2);
}

TEST_F(MetaCommands, DeleteSelectsTheNeighbourAndClears)
{
    for (const QByteArray name : {"A", "B", "C"}) {
        TMetaTagSet set;
        set.name = name;
        set[MetaField::Title] = "title of " + name;
        creator.setSet(set);
        creator.SiteAddClick();
    }
    creator.SiteDelClick();
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("No Item"));
    creator.SesListClick(1);
    creator.SiteDelClick();
    EXPECT_EQ(creator.SesList().entries(), (QList<QByteArray>{"A", "C"}));
    EXPECT_EQ(creator.selected(), 1);
    EXPECT_EQ(creator.set()[MetaField::Title], "title of C");
    EXPECT_FALSE(fx.exists(QStringLiteral("data/meta/B.tag")));
    creator.SiteDelClick();
    EXPECT_EQ(creator.selected(), 0);
    EXPECT_EQ(creator.set()[MetaField::Title], "title of A");
    creator.SiteDelClick();
    EXPECT_FALSE(read(QStringLiteral("meta.vrx")).contains("[List]"));
    EXPECT_TRUE(read(QStringLiteral("meta.vrx")).contains("Count=0")); // as the last rewrite left it
    EXPECT_EQ(creator.set()[MetaField::Title], "");
    EXPECT_EQ(creator.set()[MetaField::Url], "");

    // Opening again lists what is stored, once.
    save("Z");
    creator.Open();
    creator.Open();
    EXPECT_EQ(creator.SesList().entries(), QList<QByteArray>{"Z"});
}

TEST_F(MetaCommands, ImportTakesTheSessionNamedByTheFile)
{
    QByteArray keys;
    for (int k = 1; k <= 3; ++k)
        keys += "key" + QByteArray::number(k) + "=k" + QByteArray::number(k) + "\r\n";
    keys += "key5=k5\r\nkey7=  \r\n"; // a gap, and a keyword of blanks only
    fx.write(QStringLiteral("data/session/shop.vrx"),
             "[shop]\r\nurl=http://shop.example/\r\ntitle=Shop\r\nemail=me@shop.example\r\nname=Jo\r\ncompany=Co\r\n"
                 + keys);
    fx.write(QStringLiteral("data/session/my.shop.vrx"), "[my]\r\ntitle=Mine\r\n[my.shop]\r\ntitle=Other\r\n");
    dialogs.chooseFile(fx.path(QStringLiteral("data/session/shop.vrx")));
    creator.ImportSession();
    EXPECT_EQ(dialogs.lastFileRequest().folder, fx.path(QStringLiteral("data/session")));
    const TMetaTagSet &set = creator.set();
    EXPECT_EQ(set.name, "shop");
    EXPECT_EQ(set[MetaField::Url], "http://shop.example/");
    EXPECT_EQ(set[MetaField::Owner], "me@shop.example");
    EXPECT_EQ(set[MetaField::Author], "Jo "); // the last name is empty
    EXPECT_EQ(set[MetaField::Copyright], "Co");
    // Only the keywords the session has: no run of empty items at the end or in a gap.
    EXPECT_EQ(set[MetaField::Key1], "k1, k2, k3, k5");
    EXPECT_TRUE(creator.SesList().isEmpty()); // nothing stored

    dialogs.chooseFile(fx.path(QStringLiteral("data/session/my.shop.vrx")));
    creator.ImportSession();
    EXPECT_EQ(creator.set().name, "my");
    EXPECT_EQ(creator.set()[MetaField::Title], "Mine");
}

TEST_F(MetaCommands, ADownloadThatFailsSaysWhatFailed)
{
    TMetaTagSet set = shopSet();
    set[MetaField::Url] = LocalHttpServer::closedPortUrl();
    creator.setSet(set);
    creator.setInjectDocument(true);
    creator.setSource(MetaCreator::Source::Online);
    QEventLoop loop;
    QObject::connect(&creator, &MetaCreator::downloadingChanged, &loop, [&](bool on) {
        if (!on)
            loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    creator.BuildMetaBlock();
    loop.exec();
    EXPECT_EQ(creator.status(), QStringLiteral("Failed"));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(
        dialogs.shown()[0].text.startsWith(QStringLiteral("Cannot fetch ") + QString::fromLatin1(set[MetaField::Url])))
        << dialogs.shown()[0].text.toStdString();
    EXPECT_FALSE(dialogs.shown()[0].text.contains(QStringLiteral("<head>")));
}

TEST_F(MetaCommands, ADownloadAbortedHalfWayIsTheDocument)
{
    LocalHttpServer server;
    Answer slow = Answer::status("HTTP/1.0 200 OK", {"<html><head><title>x</title>", "</head><body>late</body>"});
    slow.chunkDelayMs = 1500; // the rest comes long after the abort
    server.setAnswer("/page.htm", slow);
    TMetaTagSet set = shopSet();
    set[MetaField::Url] = server.url("/page.htm");
    creator.setSet(set);
    creator.setInjectDocument(true);
    creator.setSource(MetaCreator::Source::Online);
    QStringList statuses;
    QObject::connect(&creator, &MetaCreator::statusChanged, [&](const QString &s) { statuses << s; });
    creator.BuildMetaBlock();
    EXPECT_TRUE(creator.isDownloading());
    EXPECT_EQ(creator.status(), QStringLiteral("Connecting...."));
    // A second download is refused; the first goes on with its block.
    const QList<QByteArray> block = creator.block();
    creator.choice().keywords = true;
    creator.BuildMetaBlock();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("A document is being downloaded.")));
    EXPECT_TRUE(creator.isDownloading());
    EXPECT_EQ(creator.status(), QStringLiteral("Connecting...."));
    EXPECT_EQ(creator.block(), block);
    creator.choice().keywords = false;

    QEventLoop loop;
    QObject::connect(&creator, &MetaCreator::statusChanged, &loop, [&](const QString &s) {
        if (s.startsWith(u"Downloading"))
            creator.AbortClick();
        if (s == u"Done")
            loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(creator.isDownloading());
    EXPECT_EQ(creator.document(), QList<QByteArray>{"<html><head><title>x</title>"});
    EXPECT_EQ(dialogs.shown().last().text,
              QStringLiteral("You must have a missing or incorrect <head> or </head> Tag."));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Connected")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Downloading: 28 bytes"))) << statuses.join(u'|').toStdString();
    server.closeHeld();

    // A whole download is injected.
    server.setAnswer("/whole.htm",
                     Answer::status("HTTP/1.0 200 OK", {"<html><head></head>\r\n<body>b</body></html>\r\n"}));
    set[MetaField::Url] = server.url("/whole.htm");
    creator.setSet(set);
    QObject::disconnect(&creator, &MetaCreator::statusChanged, &loop, nullptr);
    QObject::connect(&creator, &MetaCreator::downloadingChanged, &loop, [&](bool on) {
        if (!on)
            loop.quit();
    });
    creator.BuildMetaBlock();
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(creator.document(),
              (QList<QByteArray>{"<HTML>", "<HEAD>", "<TITLE>Shop</TITLE>", "</HEAD>", "<!--made by hand-->",
                                 "<!--second-->", "", "<body>b</body></html>"}));
}

TEST(CliMeta, PrintsBlocksAndInjectedDocuments)
{
    ProgramDirFixture fx;
    fx.write(QStringLiteral("data/meta/meta.vrx"), "[List]\r\n0=shop\r\n");
    fx.write(QStringLiteral("data/meta/shop.tag"), "[shop]\r\ntitle=Shop\r\nlanguage=fr\r\ncomcount=-1\r\n");
    fx.write(QStringLiteral("page.htm"), "<html><head></head><body>x</body></html>\r\n");
    const auto run = [&](const QStringList &args) {
        const CliResult r = runCli(fx, QStringList{QStringLiteral("meta")} + args);
        return std::pair{r.exitCode, r.out};
    };
    EXPECT_EQ(run({QStringLiteral("shop")}), (std::pair{0, QByteArray("<HEAD>\n<TITLE>Shop</TITLE>\n</HEAD>\n")}));
    EXPECT_EQ(
        run({QStringLiteral("shop"), QStringLiteral("--flags"), QStringLiteral("language"), QStringLiteral("--inject"),
             QStringLiteral("page.htm")}),
        (std::pair{0, QByteArray("<HTML LANG=fr>\n<HEAD>\n<TITLE>Shop</TITLE>\n</HEAD>\n<body>x</body></html>\n")}));
    EXPECT_EQ(run({QStringLiteral("none")}).first, 1);
    EXPECT_EQ(run({QStringLiteral("shop"), QStringLiteral("--flags"), QStringLiteral("colour")}).first, 2);
    fx.write(QStringLiteral("headless.htm"), "<body>x</body>\r\n");
    EXPECT_EQ(run({QStringLiteral("shop"), QStringLiteral("--inject"), QStringLiteral("headless.htm")}).first, 1);
    // A file with a NUL byte is no text document, and is not cut at it.
    fx.write(QStringLiteral("binary.htm"), QByteArray("<html><head></head>\0<body>x</body></html>\r\n", 42));
    const CliResult binary = runCli(
        fx, {QStringLiteral("meta"), QStringLiteral("shop"), QStringLiteral("--inject"), QStringLiteral("binary.htm")});
    EXPECT_EQ(binary.exitCode, 1);
    EXPECT_TRUE(binary.out.isEmpty());
    EXPECT_TRUE(binary.err.contains("binary.htm is not a text document: it holds a NUL byte"))
        << binary.err.constData();
}
