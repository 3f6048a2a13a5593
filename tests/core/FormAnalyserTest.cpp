// The form analyser on small pages: naming, action resolution, the per-tag rules, the
// option lists and category types, and what the crawler stores.

#include "core/forms/CategoryTypes.h"
#include "core/forms/FormAnalyser.h"

#include <gtest/gtest.h>

using namespace FormAnalyser;

namespace {

// The position matters: the type numbers that categoryTypeOf returns count from 1, so type 1 is
// reported as "Cat1" and type 2 as "Cat2".
const QList<QByteArray> CatTypes{"Cat1", "Cat2", "Cat3", "Other"};

// The record as it stands after the last piece, with one outcome for each piece in page order.
struct Analysed
{
    TEngineRecord fields;
    QList<Outcome> outcomes;
};

// Every qualifying piece of the page analysed in order, as the callers do.
Analysed analyse(const QByteArray &page, const QByteArray &pageUrl = "http://www.example.com/dir/links.htm",
                 Variant variant = Variant::MainWindow, const QList<QByteArray> &known = {}, TEngineRecord fields = {},
                 const HostAliasTable &aliases = {}, const QByteArray &documentUrl = {})
{
    // Input holds pointers to the names, the aliases and the actions rather than owning them. The
    // default arguments live until the caller's full expression ends, and the analysis is over by
    // then.
    Input input;
    input.variant = variant;
    input.pageUrl = pageUrl;
    input.documentUrl = documentUrl;
    input.knownNames = &known;
    input.aliases = &aliases;
    input.catTypes = CatTypes;
    // The actions are worked out from the whole page before it is cut up, because a base tag may
    // stand in an earlier piece, or in one that is not analysed at all, and still decide where a
    // later form sends.
    const FormActions actions = actionsFor(page, input);
    input.actions = &actions;
    Analysed result{std::move(fields), {}};
    // The pieces are views into page, so page must stay alive and unchanged during the loop. Each
    // call gets the same record, which is how the values of several forms come together in it.
    for (QByteArrayView piece : SplitFormPieces(page))
        result.outcomes.append(AnalyseFormPiece(piece, input, result.fields));
    return result;
}

// The url input is there because a piece without one is not analysed; a test that uses this helper
// can therefore count on one outcome for its form.
QByteArray form(const QByteArray &formTag, const QByteArray &inside = {})
{
    return "<html><body>" + formTag + "<input type=text name=url>" + inside + "</form></body></html>";
}

// The options have no closing tags, as on many old pages, so a text has to end at the next tag;
// the line break after it is left for the analyser to deal with.
QByteArray select(const QByteArray &name, const QList<QByteArray> &options)
{
    QByteArray html = "<select name=" + name + ">";
    for (const QByteArray &option : options)
        html += "<option>" + option + "\r\n";
    return html + "</select>";
}

// These seven names together make type 1. They are also part of the longer lists for types 2 and
// 3, so finding them does not settle the type by itself.
const QList<QByteArray> Type1Names{"Business",   "Computers", "Education",    "Entertainment",
                                   "Government", "Personal",  "Miscellaneous"};

} // namespace

TEST(FormAnalyser, PiecesEndBeforeEveryFormEndAndQualifyByTheirUrlInput)
{
    // Four forms give three pieces, since the second has just an email input. The end tags are
    // spelled in different case, and the last name has a line break before it and spaces around
    // its "=".
    const QByteArray page = "<form><input name=\"NewUrl\"></FoRm>x<form><input name=email></form>"
                            "<form><input name=urlx></FORM><form><input\n NAME = 'url'></form>";
    const QList<QByteArrayView> pieces = SplitFormPieces(page);
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0], "<form><input name=\"NewUrl\">");
    // A piece ends before the end tag, so that tag opens the next one. Comparing the exact text
    // also shows that the page is cut without being changed.
    EXPECT_EQ(pieces[1], "</form><form><input name=urlx>");
    EXPECT_EQ(pieces[2], "</FORM><form><input\n NAME = 'url'>");

    // Only a name counts, in a tag and not in a comment or in the text.
    for (const QByteArray other : {"<form><input name=email></form>", "", "name=url", "<!-- <input name=url> -->",
                                   "<input value=url>", "<input name=xurl>"})
        EXPECT_TRUE(SplitFormPieces(other).isEmpty()) << other.constData();
    // "&#85;" is the letter U, so the name reads "Url" once decoded: references are resolved and
    // case is ignored before a name is judged. The missing form tags do not matter.
    EXPECT_EQ(SplitFormPieces("<input name=&#85;rl>").size(), 1);
    // No input name begins with url, so there is no piece to analyse and the record stays empty,
    // although the form has a method and an action.
    EXPECT_EQ(analyse("<form method=post action=/a.cgi><input name=email>").fields, TEngineRecord());
}

// Each expected value is what Chromium sent when it submitted the same page.
TEST(FormAnalyser, FormsSendWhereABrowserSendsThem)
{
    struct Case
    {
        QByteArray pageUrl;
        QByteArray html;
        QByteArray cgiUrl;
        QByteArray method;
        QByteArray documentUrl = {}; // where redirects led
    };
    const QByteArray page = "http://www.example.com/dir/page.htm";
    const QList<Case> cases{
        {page, "<form method=post action=\"./add.cgi\">", "http://www.example.com/dir/add.cgi", "POST"},
        {"http://www.example.com/dir/sub/page.htm", "<form method=post action=\"../cgi-bin/add.cgi\">",
         "http://www.example.com/dir/cgi-bin/add.cgi", "POST"},
        {page, "<form method=post action=\"../../x.cgi\">", "http://www.example.com/x.cgi", "POST"},
        {page, "<form method=post action=/cgi-bin/add.cgi>", "http://www.example.com/cgi-bin/add.cgi", "POST"},
        {page, "<form action=\"?mode=add\" method=post>", "http://www.example.com/dir/page.htm?mode=add", "POST"},
        // A GET form's data replaces the action's query.
        {page, "<form action=\"?mode=add\">", "http://www.example.com/dir/page.htm?", "GET"},
        {page, "<form method=get action=\"add.cgi?x=1\">", "http://www.example.com/dir/add.cgi?", "GET"},
        {page, "<form action=\"add.cgi\">", "http://www.example.com/dir/add.cgi?", "GET"},
        {page, "<form method=post action=\"//other.example.org:8080/x.cgi\">", "http://other.example.org:8080/x.cgi",
         "POST"},
        {page, "<form method=post ACTION=\"HTTP://Other.Example.org/A.cgi\">", "http://other.example.org/A.cgi",
         "POST"},
        {"https://www.example.com/dir/page.htm", "<FORM METHOD=POST ACTION=http://other.example.org:81/x.cgi>",
         "http://other.example.org:81/x.cgi", "POST"},
        {page, "<form method=post action=\"add_http.cgi\">", "http://www.example.com/dir/add_http.cgi", "POST"},
        {"http://www.example.com/dir/page.htm?back=/a/b/", "<form method=post action=add.cgi>",
         "http://www.example.com/dir/add.cgi", "POST"},
        {page, "<base href=\"/other/\"><form method=post action=add.cgi>", "http://www.example.com/other/add.cgi",
         "POST"},
        // The first base with an href counts, also for the forms after the first.
        {page,
         "<base target=_top><base href=\"/first/\"><base href=/second/><form method=post action=a.cgi></form>"
         "<script>s = \"<!--\";</script><form method=post action=add.cgi>",
         "http://www.example.com/first/add.cgi", "POST"},
        {"http://www.example.com/rdir", "<form method=post action=add.cgi>", "http://www.example.com/rdir/add.cgi",
         "POST", "http://www.example.com/rdir/"},
        {page, "<form method=post action=\"\">", page, "POST"},
        {page, "<form method=post>", page, "POST"},
        // The page's own address as a browser parses it: its dot segments resolved.
        {"http://www.example.com/dir/./sub/../page.htm", "<form method=post>", page, "POST"},
        {page, "<form method=post action=\"#\">", page, "POST"},
        {page, "<base href=/b/><form method=post action=\" \n\">", page, "POST"},
        {page, "<form method=post action=a.c>", "http://www.example.com/dir/a.c", "POST"},
        {page, "<form method='post' action='add.cgi'>", "http://www.example.com/dir/add.cgi", "POST"},
        {page, "<form method = \"post\" action = \"add.cgi\">", "http://www.example.com/dir/add.cgi", "POST"},
        {page, "<form\nmethod=post\taction=add.cgi\r\n>", "http://www.example.com/dir/add.cgi", "POST"},
        {page, "<form method=post action=\"add link.cgi\">", "http://www.example.com/dir/add%20link.cgi", "POST"},
        {page, "<form method=post action=\" add.cgi\">", "http://www.example.com/dir/add.cgi", "POST"},
        {page, "<form method=post action=\"add.cgi?a=1&amp;b=2\">", "http://www.example.com/dir/add.cgi?a=1&b=2",
         "POST"},
        {page, "<form method=post action=\"add.cgi#addform\">", "http://www.example.com/dir/add.cgi", "POST"},
        {page, "<form method=post action=\"caf\xC3\xA9.cgi\">", "http://www.example.com/dir/caf%C3%A9.cgi", "POST"},
        {page, "<!-- <form method=post action=old.cgi> --><form method=post action=add.cgi>",
         "http://www.example.com/dir/add.cgi", "POST"},
        {page, "<form method=post title=\"a>b\" action=\"add.cgi\">", "http://www.example.com/dir/add.cgi", "POST"},
        {"http://www.example.com/", "<form method=post action=add.cgi>", "http://www.example.com/add.cgi", "POST"},
        {"http://www.example.com/links.htm", "<form method=post action=add.cgi>", "http://www.example.com/add.cgi",
         "POST"},
        {"http://www.example.com", "<form method=post action=add.cgi>", "http://www.example.com/add.cgi", "POST"},
        {page, "<form method=post action=\"cgi\\add.cgi\">", "http://www.example.com/dir/cgi/add.cgi", "POST"},
        {page, "<form method=post action=\"http:add.cgi\">", "http://www.example.com/dir/add.cgi", "POST"},
        {"http://127.0.0.1:8080/ffa/links.htm", "<form method=post action=/add.cgi>", "http://127.0.0.1:8080/add.cgi",
         "POST"},
        {"www.example.com/dir/page.htm", "<form method=post action=/add.cgi>", "http://www.example.com/add.cgi",
         "POST"},
        {"www.example.com/go?to=http://x", "<form method=post action=add.cgi>", "http://www.example.com/add.cgi",
         "POST"},
        // A browser nests no form: the first form tag is the one the inputs belong to.
        {page, "<form method=post action=one.cgi><form method=get action=two.cgi>",
         "http://www.example.com/dir/one.cgi", "POST"},
        // Nowhere a request can go.
        {page, "<form method=post action=\"mailto:x@example.com\">", "", "POST"},
        {page, "<form method=post action=\"javascript:void(0)\">", "", "POST"},
        {page, "<form method=post action=\"http://exa mple.com/\">", "", "POST"},
        {page, "<form method=dialog action=add.cgi>", "", "GET"},
    };
    for (const Case &c : cases) {
        const TEngineRecord fields = analyse("<html><head>" + c.html + "<input name=url></form>", c.pageUrl,
                                             Variant::MainWindow, {}, {}, {}, c.documentUrl)
                                         .fields;
        EXPECT_EQ(fields[EngineField::cgi_url], c.cgiUrl) << c.pageUrl.constData() << " " << c.html.constData();
        EXPECT_EQ(fields[EngineField::Method], c.method) << c.html.constData();
    }
}

TEST(FormAnalyser, FormsOfAnAliasedHostSendToItsSubstitute)
{
    // The table maps a host to its substitute by bare name; the scheme, port and path of the page
    // are not part of the key.
    const HostAliasTable aliases{{"ffa.example.net", "links.example.net"}};
    const auto cgiUrl = [&](const QByteArray &pageUrl, const QByteArray &formTag) {
        return analyse(form(formTag), pageUrl, Variant::MainWindow, {}, {}, aliases).fields[EngineField::cgi_url];
    };
    // The alias changes the host alone: the scheme stays https, and "add.cgi" is resolved against
    // the page's directory as usual.
    EXPECT_EQ(cgiUrl("https://ffa.example.net/links.htm", "<form method=post action=add.cgi>"),
              "https://links.example.net/add.cgi");
    // The host is matched without regard to case, and the page's port 8080 carries over, since the
    // substitute names none. With no action, the form sends to the page's own path on the new
    // host.
    EXPECT_EQ(cgiUrl("http://FFA.example.net:8080/links.htm", "<form method=post>"),
              "http://links.example.net:8080/links.htm");
    // A substitute may bring its own port, which then appears in the address: ":81" here, where
    // the page had none.
    const HostAliasTable withPort{{"ffa.example.net", "links.example.net:81"}};
    EXPECT_EQ(analyse(form("<form method=post action=/add.cgi>"), "http://ffa.example.net/links.htm",
                      Variant::MainWindow, {}, {}, withPort)
                  .fields[EngineField::cgi_url],
              "http://links.example.net:81/add.cgi");
    // An address that names its host keeps it.
    EXPECT_EQ(cgiUrl("http://ffa.example.net/links.htm", "<form method=post action=http://ffa.example.net/a.cgi>"),
              "http://ffa.example.net/a.cgi");
}

TEST(FormAnalyser, InputsFillTheFieldsTheirNamesBeginWith)
{
    // The names vary in case, quoting and tag, and several inputs compete for one field. What is
    // stored is the name as the page spells it, because a server may tell "KEYWORDS" from
    // "keywords".
    const TEngineRecord fields =
        analyse("<form method=post action=/a.cgi><input name=urlname><input type=submit name=url value=Go>"
                "<input name=\"Contact_Email\" size=20><input name=KEYWORDS><Input Name=Zip>"
                "<textarea name=descr></textarea><textarea name=description></textarea>"
                "<textarea name=\"Title\">x</textarea><input name=address><input name=phone_1></form>")
            .fields;
    // The submit button named "url" comes after the text input, yet does not take its place.
    EXPECT_EQ(fields[EngineField::Url_Name], "urlname");
    EXPECT_EQ(fields[EngineField::Title_Name], "Title"); // the text area came later
    EXPECT_EQ(fields[EngineField::Email_Name], "Contact_Email");
    // One input can fill two fields: "Contact_Email" serves both as the address and as the name of
    // the person.
    EXPECT_EQ(fields[EngineField::Your_Name], "Contact_Email");
    EXPECT_EQ(fields[EngineField::Key1_Name], "KEYWORDS");
    EXPECT_EQ(fields[EngineField::Zip_Name], "Zip");
    // Both "descr" and "description" are on the page; the later and longer one is what remains.
    EXPECT_EQ(fields[EngineField::Desc_Name], "description");
    EXPECT_EQ(fields[EngineField::Address1_name], "address");
    EXPECT_EQ(fields[EngineField::Phone_Name], "phone_1");
    EXPECT_EQ(fields[EngineField::Last_name], "");

    // A submit input named url fills nothing.
    EXPECT_EQ(analyse("<input type=\"submit\" name=url>").fields[EngineField::Url_Name], "");
}

// Stored as Chromium sent them: the whole value, references decoded, form-encoded.
TEST(FormAnalyser, HiddenInputsAddTheirPairsAsABrowserSendsThem)
{
    // Each input stands for one rule: plain text with spaces, references, a "|", a line break, a
    // name with a space, a missing value, an upper-case type, and two inputs without a usable
    // name.
    const QByteArray page =
        form("<form method=post action=/a.cgi>",
             "<input type=hidden name=msg value=\"New Link Added\">"
             "<input type=hidden name=q value=\"a&amp;b&c\"><input type='hidden' name='s' value='x|y'>"
             "<input type=hidden name=nl value=\"l1\nl2\"><input type=hidden name=\"n m\" "
             "value=\"&#233;&eacute;&ampx\"><input type=hidden name=novalue>"
             "<input type=\"HIDDEN\" name=id VALUE=7><input type=hidden name=\"\" value=1>"
             "<input type=hidden value=2><input class=hidden name=title>");
    const TEngineRecord fields = analyse(page).fields;
    // "a&amp;b&c" is decoded to "a&b&c" and then encoded as "a%26b%26c"; a lone line feed is sent
    // as CR LF. "&ampx" is no reference inside an attribute, as a letter follows without a
    // semicolon, so its "&" is encoded as it stands. The "|" has to become "%7C", or it would
    // close the field in a record line. Inputs with an empty or missing name send nothing, while
    // one without a value sends "novalue=".
    EXPECT_EQ(fields[EngineField::Hidden],
              "&msg=New+Link+Added&q=a%26b%26c&s=x%7Cy&nl=l1%0D%0Al2&n+m=%C3%A9%C3%A9%26ampx&novalue=&id=7");
    // Not a hidden input: it is named by the type, not by any word in the tag.
    EXPECT_EQ(fields[EngineField::Title_Name], "title");
}

// Beyond the variables it names, a record holds what a browser sends from the form left
// as it is: the defaults of the other fields and the pressed button; never a disabled field.
TEST(FormAnalyser, WhatABrowserSendsBesidesTheVariablesIsStoredAsHidden)
{
    const TEngineRecord fields =
        analyse(form("<form method=post action=/a.cgi>",
                     "<input type=hidden name=h value=1><input type=hidden name=off value=2 disabled>"
                     "<input type=checkbox name=agree checked><input type=checkbox name=news>"
                     "<select name=size><option value=a>A<option value=b selected>B</select>"
                     "<textarea name=notes>hi</textarea><input name=title value=typed>"
                     "<input type=submit name=go value=Add><input type=submit name=other value=No>"))
            .fields;
    EXPECT_EQ(fields[EngineField::Hidden], "&h=1&agree=on&size=b&notes=hi&go=Add");
    EXPECT_EQ(fields[EngineField::Title_Name], "title");
}

TEST(FormAnalyser, VariableNamesAreStoredAsTheyAreSent)
{
    const TEngineRecord fields =
        analyse("<form method=post action=/a.cgi><input name=\"url[]\"><textarea name='description'></textarea>"
                "<input name=\"title of site\"></form>")
            .fields;
    // The brackets become "%5B%5D" and the spaces in the title name become "+", the same encoding
    // the hidden pairs get, so a stored name can go into form data without another pass.
    EXPECT_EQ(fields[EngineField::Url_Name], "url%5B%5D");
    EXPECT_EQ(fields[EngineField::Desc_Name], "description");
    EXPECT_EQ(fields[EngineField::Title_Name], "title+of+site");
}

TEST(FormAnalyser, OptionListsGiveTheCategoryType)
{
    // Type 2 is type 1 with three more names, so this list satisfies both; "Cat2" is expected,
    // which means the longer list has to win.
    QList<QByteArray> type2 = Type1Names;
    type2 << "Health"
          << "Recreation"
          << "Web Stuff";
    struct Case
    {
        QByteArray selectHtml;
        QByteArray catType;
        QByteArray variable;
    };
    // The "catagory" row shows that a name may be part of a longer text: "Small Business" counts
    // as Business. Two names out of seven are too few for a type, but the variable is still
    // recorded, so the type and the variable are decided separately.
    const QList<Case> cases{
        {select("section", Type1Names), "Cat1", "section"},
        {select("SECTION", type2), "Cat2", "SECTION"},
        {select("catagory", {"Small Business", "Computers", "Education", "Entertainment", "Government", "Personal",
                             "Miscellaneous&nbsp;(misc)"}),
         "Cat1", "catagory"},
        {select("section", {"Business", "Computers"}), "", "section"},
        // Option values count as well as the texts shown, "selected" entries too.
        {"<select name=Selection><option value=Business>B<option value=Computers>C<option value=Education>E"
         "<option value=Entertainment>En<option value=Government>G<option selected>Personal<option>Miscellaneous"
         "</select>",
         "Cat1", "Selection"},
    };
    for (const Case &c : cases) {
        const TEngineRecord fields = analyse(form("<form method=post action=/a.cgi>", c.selectHtml)).fields;
        EXPECT_EQ(fields[EngineField::Cat_Type], c.catType) << c.selectHtml.constData();
        EXPECT_EQ(fields[EngineField::Catagory_Name], c.variable) << c.selectHtml.constData();
    }
    // A select whose name is no category variable sets none.
    EXPECT_EQ(analyse(form("<form method=post action=/a.cgi>", select("topic", Type1Names)))
                  .fields[EngineField::Catagory_Name],
              "");
}

TEST(FormAnalyser, OptionTextsAreTakenAsThePartDescribes)
{
    EXPECT_EQ(
        CategoryTypes::typeOf("Business\nComputers\nEducation\nEntertainment\nGovernment\nPersonal\nMiscellaneous"), 1);
    EXPECT_EQ(CategoryTypes::typeOf(""), 0);
    QByteArray type3;
    for (const char *name :
         {"Automotive",    "Business",      "Communications", "Community",      "Computers",     "Consumer",
          "Education",     "Employment",    "Entertainment",  "Finance",        "Government",    "Health",
          "Internet",      "Manufacturing", "Media",          "Medical",        "Miscellaneous", "News",
          "Opportunities", "Personal",      "Politics",       "Publishing",     "Recreation",    "Reference",
          "Religion",      "Sci-Tech",      "Services",       "Transportation", "Travel"})
        type3 += QByteArray(name) + '\n';
    EXPECT_EQ(CategoryTypes::typeOf(type3 + "Web Stuff\nHealth\nRecreation"), 2);
    EXPECT_EQ(CategoryTypes::typeOf(type3 + "Web_Stuff"), 3);
}

TEST(FormAnalyser, NamesTheEngineByItsHostAndTheNamesInUse)
{
    struct Case
    {
        QByteArray pageUrl;
        QList<QByteArray> known;
        QByteArray name;
    };
    const QList<Case> cases{
        {"http://www.example.com/add.htm", {}, "example"},
        {"http://www.example.com/add.htm", {"Example"}, "example1"},
        {"http://www.example.com/add.htm", {"myexample"}, "example1"},
        {"http://www.example.com/add.htm", {"example", "EXAMPLE1", "xexample23"}, "example3"},
        {"http://www.example.com/add.htm", {"example", "example10"}, "example2"},
        {"http://shop.example.com/", {}, "shop"},
        {"http://shop.www.example.com:8080/", {}, ""},
        {"http://localhost:8080/add.htm", {"anything"}, ""},
        {"http://127.0.0.1:8080/add.htm", {}, "127"},
    };
    for (const Case &c : cases) {
        const TEngineRecord fields =
            analyse(form("<form method=post action=/a.cgi>"), c.pageUrl, Variant::MainWindow, c.known).fields;
        EXPECT_EQ(fields.Site_Name, c.name) << c.pageUrl.constData();
        // The page address is stored unchanged, port included, even where no name could be made
        // from the host.
        EXPECT_EQ(fields[EngineField::Site_Url], c.pageUrl);
    }
}

TEST(FormAnalyser, TheMainWindowAccumulatesPieces)
{
    const QByteArray page = "<form method=get action=/one.cgi><input name=url><input type=hidden name=a value=1>"
                            "</form><form method=post action=/two.cgi><input name=newurl><input name=email>"
                            "<input type=hidden name=b value=2></form>";
    // The record is not empty at the start, to show that the main window adds to what is already
    // there instead of clearing it.
    TEngineRecord before;
    before[EngineField::Fax_Name] = "kept";
    const Analysed result = analyse(page, "http://www.example.com/", Variant::MainWindow, {}, before);
    EXPECT_EQ(result.outcomes.size(), 2);
    // Fields with a single value take the last form's: its action, method and url name replace
    // those of the first.
    EXPECT_EQ(result.fields[EngineField::cgi_url], "http://www.example.com/two.cgi");
    EXPECT_EQ(result.fields[EngineField::Method], "POST");
    EXPECT_EQ(result.fields[EngineField::Url_Name], "newurl");
    // Hidden pairs are the exception and are appended, so those of the first form are still there
    // next to those of the second.
    EXPECT_EQ(result.fields[EngineField::Hidden], "&a=1&b=2");
    EXPECT_EQ(result.fields[EngineField::Fax_Name], "kept");
    // NUL bytes and line breaks inside a tag go in the main window; the crawler sends a NUL
    // as the form would, encoded, since a NUL in a record line would end its list.
    const char raw[] = "<form method=post\r\n action=/a.\0cgi>\n<input name=url>";
    // The length is given because the text has a NUL in the middle, where a constructor that looks
    // for the end itself would stop; subtracting 1 leaves out just the closing NUL of the literal.
    const QByteArray withNul(raw, sizeof raw - 1);
    EXPECT_EQ(analyse(withNul).fields[EngineField::cgi_url], "http://www.example.com/a.cgi");
    EXPECT_EQ(analyse(withNul, "http://www.example.com/", Variant::Crawler).fields[EngineField::cgi_url],
              "http://www.example.com/a.%00cgi");
}

TEST(FormAnalyser, TheCrawlerStoresCompleteRecordsOnce)
{
    const QByteArray pageUrl = "http://www.ffa.example.com/links.htm";
    TEngineRecord before;
    before[EngineField::Method] = "KEPT";
    before[EngineField::Fax_Name] = "cleared";

    // A selection that fits no type becomes a fixed hidden value beside the form's own;
    // the record is stored without a category variable.
    const QByteArray page = "<form method=post action=add.cgi><input type=hidden name=old value=1>"
                            "<input name=url><input name=title value=\"My site\">"
                            + select("section", {"Business", "Other"}) + "</form>";
    Analysed result = analyse(page, pageUrl, Variant::Crawler, {}, before);
    ASSERT_EQ(result.outcomes.size(), 1);
    EXPECT_EQ(result.fields[EngineField::Hidden], "&old=1&section=Business");
    EXPECT_EQ(result.fields[EngineField::Catagory_Name], "");
    EXPECT_EQ(result.fields[EngineField::Fax_Name], "");
    ASSERT_TRUE(result.outcomes[0].storedLine);
    TEngineRecord stored;
    stored.Site_Name = "ffa";
    stored[EngineField::Site_Url] = pageUrl;
    stored[EngineField::cgi_url] = "http://www.ffa.example.com/add.cgi";
    stored[EngineField::Title_Name] = "title";
    stored[EngineField::Url_Name] = "url";
    stored[EngineField::Hidden] = "&old=1&section=Business";
    stored[EngineField::Method] = "POST";
    EXPECT_EQ(*result.outcomes[0].storedLine, BuildEngineRecordLine(stored));

    // A recognised type is stored by its crawler name, the variable kept.
    result =
        analyse(form("<form method=get action=/add.cgi>", select("Selection", Type1Names)), pageUrl, Variant::Crawler);
    ASSERT_TRUE(result.outcomes[0].storedLine);
    EXPECT_EQ(result.fields[EngineField::Cat_Type], "Cat1");
    EXPECT_EQ(result.fields[EngineField::Catagory_Name], "Selection");

    // No category selection, or none of the fixed names: nothing is stored.
    for (const QByteArray &inside : {QByteArray(), select("section", {"Cars", "Boats"})}) {
        result = analyse(form("<form method=post action=/add.cgi>", inside), pageUrl, Variant::Crawler);
        EXPECT_FALSE(result.outcomes[0].storedLine) << inside.constData();
        EXPECT_EQ(result.fields[EngineField::Catagory_Name], "");
    }
    // Spaces become "+" in the stored line.
    result = analyse(form("<form method=post action=\"/add.cgi\">",
                          "<input type=hidden name=note value=\"a\">" + select("section", Type1Names)),
                     "http://www.ffa.example.com/my page.htm", Variant::Crawler);
    ASSERT_TRUE(result.outcomes[0].storedLine);
    EXPECT_TRUE(result.outcomes[0].storedLine->startsWith("ffa=http://www.ffa.example.com/my+page.htm|"));
}

TEST(FormAnalyser, TheCrawlerDropsAPageItSavedBefore)
{
    const QByteArray pageUrl = "http://www.ffa.example.com/links.htm";
    const QList<QByteArray> known{"ffa", "ffa1"};
    // Records the index of each name the analysis asks about, which shows how much looking up was
    // done as well as the result.
    QList<qsizetype> shown;
    Input input;
    input.variant = Variant::Crawler;
    input.pageUrl = pageUrl;
    input.knownNames = &known;
    // Gives the page address stored under a known name. Entry 1 is this page in capitals, so the
    // match has to ignore case; entry 0 is another page of the same host and must not match.
    input.showKnown = [&](qsizetype index) -> QByteArray {
        shown.append(index);
        return index == 1 ? "HTTP://WWW.FFA.EXAMPLE.COM/LINKS.HTM" : "http://www.ffa.example.com/other.htm";
    };
    const QByteArray page = form("<form method=post action=/add.cgi>", select("section", Type1Names));
    TEngineRecord fields;
    fields[EngineField::Fax_Name] = "untouched";
    // No actions are set here, unlike in the helper above, so the piece is analysed without that
    // preparation. The view taken from the list points into page, which outlives the call.
    const Outcome outcome = AnalyseFormPiece(SplitFormPieces(page).at(0), input, fields);
    EXPECT_TRUE(outcome.dropped);
    EXPECT_FALSE(outcome.storedLine);
    // Entry 0 is asked about first and does not match, then entry 1 does.
    EXPECT_EQ(shown, (QList<qsizetype>{0, 1}));
    // A dropped page leaves the caller's record as it was, although a stored one would have
    // cleared this field.
    EXPECT_EQ(fields[EngineField::Fax_Name], "untouched");

    // Told which names hold this page, the analysis finds it without showing the others.
    const QList<qsizetype> samePage{1};
    // Input keeps the address of the list, so the list has to live as long as it is in use.
    input.samePage = &samePage;
    shown.clear();
    EXPECT_TRUE(AnalyseFormPiece(SplitFormPieces(page).at(0), input, fields).dropped);
    EXPECT_EQ(shown, QList<qsizetype>{1});
    const QList<qsizetype> noneOfThem;
    // An empty list is not the same as none: it says that no known name holds this page, so the
    // piece is kept, while a null pointer leaves the analysis to ask showKnown itself.
    input.samePage = &noneOfThem;
    TEngineRecord fresh;
    EXPECT_FALSE(AnalyseFormPiece(SplitFormPieces(page).at(0), input, fresh).dropped);
    EXPECT_EQ(fresh.Site_Name, "ffa2");
    // Back to asking showKnown, so that the last case does not depend on the list above.
    input.samePage = nullptr;

    // Another page of the same host gets the next free name.
    input.pageUrl = "http://www.ffa.example.com/more.htm";
    const Outcome another = AnalyseFormPiece(SplitFormPieces(page).at(0), input, fields);
    EXPECT_FALSE(another.dropped);
    // Two known names contain "ffa", which gives the number 2. This time the record is filled in,
    // over the one the dropped pieces had left alone.
    EXPECT_EQ(fields.Site_Name, "ffa2");
    ASSERT_TRUE(another.storedLine);
}
