// The "Auto Extractor" tab: an engine derived from a page served on 127.0.0.1, through the
// real window, with the checks before the fetch, the early end of the fetch, the decision
// and the result list.

#include "ui/mainwindow/TTamblin.h"
#include "core/workspace/Workspace.h"
#include "core/data/DataPaths.h"
#include "localweb/LocalHttpServer.h"
#include "support/WindowFixture.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Kind = ScriptedDialogs::Kind;
using Answer = LocalHttpServer::Answer;

// The options have no closing tags and end at a line break, so the parser has to split them by the
// next tag. The category type expected for this set of names is Cat1.
QByteArray typeOneSelect()
{
    QByteArray html = "<SELECT NAME=\"Section\">";
    for (const char *name :
         {"Business", "Computers", "Education", "Entertainment", "Government", "Personal", "Miscellaneous"})
        html += "<OPTION>" + QByteArray(name) + "\r\n";
    return html + "</SELECT>";
}

// Holds one input for each thing the analysis should find: a relative action, a hidden pair, URL
// and e-mail inputs and a category list. The hidden input "list" with value "main" becomes
// "&list=main" in the record.
const QByteArray FormPage = "<html><body><h1>Add a link</h1>\r\n"
                            "<form method=\"post\" action=\"add.cgi\">\r\n"
                            "<input type=hidden name=list value=main>\r\n"
                            "<input type=text name=url><input type=text name=title>\r\n"
                            "<input type=text name=email>"
                            + typeOneSelect()
                            + "\r\n"
                              "<input type=submit name=go value=Add></form></body></html>\r\n";

// The server is a member, so it is built before SetUp runs, and SetUp can put its address into the
// database.
class ExtractorTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        fx.copyTemplate();
        // The engine is called "127", the first part of the server's address 127.0.0.1. A further
        // engine from that host can't take the same name, which the numbering checks rely on.
        fx.writeScrambled(QStringLiteral("data/data.vrk"),
                          {engineLine("127", {server.url("/known.htm"), server.url("/cgi-bin/known.cgi"), "", "url"}),
                           engineLine("alpha", {"http://a.example.net/"})});
        // With a count of 0 the batch adds nothing to the engine total, so that total equals the
        // number of engines.
        fx.write(QStringLiteral("data/batch.vrx"),
                 "[count]\r\ncount=0\r\n[batchlist]\r\nlinks.example.org\r\n[batchsites]\r\n");
        fx.write(QStringLiteral("data/catagory.vrx"), "[CatType]\r\nCat1=\r\nCat2=\r\nCat3=\r\n"
                                                      "[Cat1]\r\nBusiness=\r\nComputers=\r\n");
        // The window opens last, when the database, batch and category files are in place for it
        // to read.
        open();
        window->notebook()->setCurrentIndex(TTamblin::EngineDatabase);
    }

    // The tests look at the results straight after this call, so they depend on the press not
    // returning before the fetch and its dialogs are over. Answers must be queued before it.
    void get(const QByteArray &address)
    {
        type("Edit1", QString::fromLatin1(address));
        press("Startda");
    }
    // Rows follow the order of the record's fields, for example 0 for the name, 2 for the action
    // address and 20 for the method. Column 1 holds the value.
    QString row(int r) const { return find<QTreeWidget>("ListView1")->topLevelItem(r)->text(1); }
    QColor indicator() const { return find<QFrame>("Panel10")->palette().color(QPalette::Window); }
    // Buttons and colour are checked together, so a path that ends a fetch but forgets to reset
    // one of them is noticed. While a fetch runs, the buttons are the other way round and the
    // panel is green.
    bool idle() const
    {
        return find<QPushButton>("Startda")->isEnabled() && !find<QPushButton>("Stopda")->isEnabled()
               && indicator() == QColor(Qt::red);
    }

    LocalHttpServer server;
};

ScriptedDialogs::Shown warning(const char *title, const char *text)
{
    return {Kind::Warn, QString::fromUtf8(title), QString::fromUtf8(text)};
}

const ScriptedDialogs::Shown AddQuestion{
    Kind::Question, QStringLiteral("Add to database"),
    QStringLiteral("The site meets the submission requirements.\nDo you wish to add it  ?")};

const ScriptedDialogs::Shown NotMet =
    warning("Requirements not met.", "Site did not meet the submission requirements.");

} // namespace

// An address refused by a check leaves the editor alone, while one that passes empties it before
// the fetch. The last part shows the difference: after the failed fetch the name field is empty.
TEST_F(ExtractorTest, TheAddressIsCheckedBeforeAnythingChanges)
{
    EXPECT_EQ(text("Edit1"), QStringLiteral("http://"));
    struct Case
    {
        QByteArray address;
        ScriptedDialogs::Shown shown;
    };
    const ScriptedDialogs::Shown incomplete = warning("Url Incomplete", "The url you have entered is invalid.");
    const QList<Case> cases{
        {"http://", incomplete},
        {"127.0.0.1", incomplete},
        {"http://localhost/add", incomplete},
        {"http://www.links.example.org/add.htm",
         warning("Already Exists", "This page is already included in the batch submissions.")},
    };
    for (const Case &c : cases) {
        dialogs.clear();
        get(c.address);
        EXPECT_EQ(dialogs.shown(), QList<ScriptedDialogs::Shown>{c.shown}) << c.address.constData();
        EXPECT_EQ(text("Site_Name"), QStringLiteral("127")); // the editor is untouched
        EXPECT_TRUE(idle());
    }
    // Ten characters with a dot pass; a page that never arrives is said to have failed,
    // with what failed, not judged as a page without a form.
    dialogs.clear();
    const QByteArray refused = LocalHttpServer::closedPortUrl("/add.htm");
    get(refused);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Cannot fetch page"));
    // Just the start is compared, because the rest is the network error text, which can differ
    // between systems.
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QString::fromLatin1("Cannot fetch " + refused + ": ")))
        << dialogs.shown()[0].text.toStdString();
    EXPECT_TRUE(text("Site_Name").isEmpty());
    EXPECT_TRUE(idle());
}

TEST_F(ExtractorTest, APageAlreadyInTheDatabaseIsNotFetched)
{
    get(server.url("/known.htm"));
    EXPECT_EQ(dialogs.shown(), QList<ScriptedDialogs::Shown>{
                                   warning("Cannot add to database", "The site already exists in the database.")});
    // Instead of fetching, the window selects the engine that has this page, so the user sees what
    // the address clashes with.
    EXPECT_EQ(selected("KeyList"), QList<int>{0});
    EXPECT_EQ(text("Site_Name"), QStringLiteral("127"));
    EXPECT_EQ(text("cgi_url"), QString::fromLatin1(server.url("/cgi-bin/known.cgi")));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(idle());

    // Another page of the same host is fetched; Enter in the address box gets it as "Get" does.
    server.setDefaultAnswer(Answer::status("HTTP/1.0 200 OK", {"<html>no form</html>"}));
    dialogs.clear();
    type("Edit1", QString::fromLatin1(server.url("/other.htm")));
    QTest::keyClick(find<QLineEdit>("Edit1"), Qt::Key_Return);
    // The server counts requests over the whole test, so a single one here is the other page's.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(dialogs.shown(), QList<ScriptedDialogs::Shown>{NotMet});
}

TEST_F(ExtractorTest, AQualifyingPageIsAnalysedAndAddedInMemory)
{
    server.setAnswer("/links/add.htm", Answer::status("HTTP/1.0 200 OK", {FormPage}));
    const QByteArray fileBefore = fx.read(QStringLiteral("data/data.vrk"));
    const QByteArray address = server.url("/links/add.htm");
    dialogs.answer(true);
    get(address);

    EXPECT_EQ(dialogs.shown(), QList<ScriptedDialogs::Shown>{AddQuestion});
    // "127" is in use: the new engine is numbered.
    EXPECT_EQ(rows("KeyList"), (QStringList{QStringLiteral("127"), QStringLiteral("1271"), QStringLiteral("alpha")}));
    EXPECT_EQ(selected("KeyList"), QList<int>{1});
    const TEngineRecord added = ws().engines.FindEngineRecord("1271");
    EXPECT_EQ(added[EngineField::Site_Url], address);
    EXPECT_EQ(added[EngineField::cgi_url], server.url("/links/add.cgi"));
    EXPECT_EQ(added[EngineField::Method], "POST");
    EXPECT_EQ(added[EngineField::Url_Name], "url");
    EXPECT_EQ(added[EngineField::Email_Name], "email");
    EXPECT_EQ(added[EngineField::Catagory_Name], "Section");
    EXPECT_EQ(added[EngineField::Cat_Type], "Cat1");
    // The hidden value, and the pair of the button a person presses.
    EXPECT_EQ(added[EngineField::Hidden], "&list=main&go=Add");
    EXPECT_EQ(fx.read(QStringLiteral("data/data.vrk")), fileBefore);

    EXPECT_EQ(row(0), QStringLiteral("1271"));
    EXPECT_EQ(row(2), QString::fromLatin1(server.url("/links/add.cgi")));
    EXPECT_EQ(row(15), QStringLiteral("url"));
    EXPECT_EQ(row(19), QStringLiteral("Cat1"));
    EXPECT_EQ(row(20), QStringLiteral("POST"));
    EXPECT_EQ(row(21), QStringLiteral("&list=main&go=Add"));
    EXPECT_EQ(ws().batch.engineCount(), 3);
    EXPECT_TRUE(idle());
}

TEST_F(ExtractorTest, TheFetchEndsAtTheFormEndOnlyWithinOneChunk)
{
    // A later form names other variables: they are read only when the fetch goes on.
    const QByteArray later = "<p>more</p><form method=post action=/b.cgi><input name=newurl><input name=email></form>";
    struct Case
    {
        QList<QByteArray> chunks;
        QString url;
        QString email;
    };
    // In the first case the closing tag is split as "</FO" and "RM>", so the fetch goes on and the
    // later form's names win. In the second the tag is whole and follows a URL input, so reading
    // stops there, and the e-mail name stays empty because "later" is not read.
    const QList<Case> cases{
        {{"<form method=post action=/a.cgi><input name=url></FO", "RM><p>between</p>", later},
         QStringLiteral("newurl"),
         QStringLiteral("email")},
        {{"<form method=post action=/a.cgi><input name=url></form>", "<p>between</p>", later},
         QStringLiteral("url"),
         QString()},
        // The form end before any URL input does not stop it either.
        {{"<form method=post action=/a.cgi></form><p>", "<input name=url>", later},
         QStringLiteral("newurl"),
         QStringLiteral("email")},
    };
    for (const Case &c : cases) {
        Answer answer = Answer::status("HTTP/1.0 200 OK", c.chunks);
        // The pause keeps the chunks apart on the way. Without it they could arrive in one read,
        // and the split tag would be seen whole.
        answer.chunkDelayMs = 60;
        server.setDefaultAnswer(answer);
        dialogs.answer(false);
        get(server.url("/page.htm"));
        EXPECT_EQ(text("Url_Name"), c.url) << c.chunks.first().constData();
        EXPECT_EQ(text("Email_Name"), c.email) << c.chunks.first().constData();
    }
}

// Three outcomes: without a URL input the page is refused, with an unknown category list nothing
// is asked, and without a category list the user decides.
TEST_F(ExtractorTest, ThePageDecidesWhetherTheUserIsAsked)
{
    // No URL input: refused, and the editor emptied.
    server.setAnswer("/nourl", Answer::status("HTTP/1.0 200 OK", {"<form method=post action=/a.cgi>"
                                                                  "<input name=email></form>"}));
    get(server.url("/nourl"));
    EXPECT_EQ(dialogs.shown(), QList<ScriptedDialogs::Shown>{NotMet});
    EXPECT_TRUE(text("Site_Name").isEmpty());
    EXPECT_TRUE(text("Email_Name").isEmpty());

    // A category variable whose options fit no type: no question; the fields stay for the
    // user to choose the type.
    dialogs.clear();
    // "Cars" and "Boats" fit no category type, so the variable's name is known but its type is
    // not.
    server.setAnswer("/notype", Answer::status("HTTP/1.0 200 OK",
                                               {"<form method=get action=/a.cgi><input name=url>"
                                                "<select name=section><option>Cars<option>Boats</select></form>"}));
    get(server.url("/notype"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(text("Catagory_Name"), QStringLiteral("section"));
    EXPECT_EQ(row(18), QStringLiteral("section"));
    EXPECT_EQ(row(20), QStringLiteral("GET"));
    // No question means no engine added: the two from SetUp are still the only rows.
    EXPECT_EQ(rows("KeyList").size(), 2);

    // No category variable: the user is asked; No leaves the fields.
    dialogs.answer(false);
    server.setAnswer("/nocat",
                     Answer::status("HTTP/1.0 200 OK", {"<form method=post action=/a.cgi><input name=url></form>"}));
    get(server.url("/nocat"));
    // The list was empty after the page before, so this one question belongs to the page without
    // categories.
    EXPECT_EQ(dialogs.shown(), QList<ScriptedDialogs::Shown>{AddQuestion});
    EXPECT_EQ(text("Url_Name"), QStringLiteral("url"));
    EXPECT_EQ(rows("KeyList").size(), 2);
}

TEST_F(ExtractorTest, AbortEndsAFetchThatNeverFinishes)
{
    // The server takes the request and gives no answer, so the fetch ends when Abort is pressed.
    server.setDefaultAnswer(Answer::of(Answer::Kind::Hang));
    bool working = false;
    QObject::connect(
        &server, &LocalHttpServer::requestArrived, this->window.get(),
        [&] {
            // The state is read before the press, since Abort puts the buttons and the colour
            // back. The queued connection runs this from the event loop after the server's signal
            // has returned.
            working = !find<QPushButton>("Startda")->isEnabled() && find<QPushButton>("Stopda")->isEnabled()
                      && indicator() == QColor(Qt::green);
            press("Stopda");
        },
        Qt::QueuedConnection);
    get(server.url("/slow"));
    EXPECT_TRUE(working);
    // An aborted fetch is judged by what had arrived, here nothing, so it ends in the refusal for
    // a page without a usable form.
    EXPECT_EQ(dialogs.shown(), QList<ScriptedDialogs::Shown>{NotMet});
    EXPECT_TRUE(idle());
    // Lets go of the connection that the server has been holding open for the unanswered request.
    server.closeHeld();
}

TEST_F(ExtractorTest, APageThatGoesOnIsReadUpToItsCapAndTheUserIsTold)
{
    // A form without its end, then more than the cap of filler.
    const QByteArray megabyte(1024 * 1024, 'x');
    // The form has no closing tag, so the early end of the fetch can't apply and the cap has to
    // stop it. Twenty blocks of 1 MB are well over the 16 MB limit.
    server.setDefaultAnswer(Answer::status("HTTP/1.0 200 OK", QList<QByteArray>{"<form method=post action=add.cgi>"
                                                                                "<input name=url>"}
                                                                  + QList<QByteArray>(20, megabyte)));
    dialogs.answer(false);
    get(server.url("/endless.htm"));
    // The warning comes before the question, so the user knows the page was cut when deciding. The
    // form lies in the part that was read, so it still qualifies.
    EXPECT_EQ(dialogs.shown(),
              (QList<ScriptedDialogs::Shown>{
                  warning("Page cut", "The page is larger than 16 MB: only its first 16 MB were read."), AddQuestion}));
    EXPECT_EQ(text("Url_Name"), QStringLiteral("url"));
    EXPECT_TRUE(idle());
}

TEST_F(ExtractorTest, AnEngineShownDuringTheFetchDoesNotMixIn)
{
    Answer slow = Answer::status("HTTP/1.0 200 OK",
                                 {"<p>Add your link</p>", "<form method=post action=add.cgi>", "<input name=newurl>"});
    // The delay leaves time for the click to be handled while the form is still to come; sent at
    // once, the page could be complete before it.
    slow.chunkDelayMs = 300;
    server.setDefaultAnswer(slow);
    // The user clicks while the page is on its way.
    QObject::connect(
        &server, &LocalHttpServer::requestArrived, this->window.get(), [&] { clickRow("KeyList", 0); },
        Qt::QueuedConnection);
    dialogs.answer(false);
    get(server.url("/links.htm"));
    // The click showed engine "127", with its own action address and URL name. The question and
    // the fields after it must nevertheless describe the fetched page.
    EXPECT_EQ(dialogs.shown(), QList<ScriptedDialogs::Shown>{AddQuestion});
    EXPECT_EQ(text("Url_Name"), QStringLiteral("newurl"));
    EXPECT_EQ(text("cgi_url"), QString::fromUtf8(server.url("/add.cgi"))); // not the shown engine's action
    // "127" is taken by the engine that was clicked, so the fetched one gets the number 1 after
    // its name, which also shows that it did not take over the clicked engine.
    EXPECT_EQ(text("Site_Name"), QStringLiteral("1271"));
}
