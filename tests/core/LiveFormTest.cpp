// What a browser sends from a form as its page stands: the defaults of every kind of
// field, the first submit button, the form's charset and encoding.

#include "core/forms/FormRequest.h"
#include "core/forms/LiveForm.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

namespace {

const QByteArray Page = "http://site.example/dir/page.htm";

QList<LiveForm::Form> formsOf(const QByteArray &html)
{
    const FormAnalyser::FormActions actions(Page, FormAnalyser::baseHref(html), nullptr);
    return LiveForm::readForms(html, actions);
}

LiveForm::Request sent(const QByteArray &html, const QList<LiveForm::Field> &over = {},
                       const QByteArray &charset = "utf-8")
{
    const QList<LiveForm::Form> forms = formsOf(html);
    EXPECT_EQ(forms.size(), 1) << html.toStdString();
    return forms.isEmpty() ? LiveForm::Request{} : LiveForm::requestFrom(forms[0], over, charset, "BOUNDARY");
}

} // namespace

TEST(LiveForm, EachKindOfFieldSendsWhatABrowserSends)
{
    const struct
    {
        const char *what;
        QByteArray form;
        QByteArray body;
    } cases[] = {
        {"text, hidden and the button's pair",
         "<input name=t value='x y'><input type=hidden name=tok value='a&amp;b'><input type=submit name=go value=Send>",
         "t=x+y&tok=a%26b&go=Send"},
        {"checkboxes and radios as they are checked",
         "<input type=checkbox name=c checked><input type=checkbox name=d value=1>"
         "<input type=radio name=r value=1><input type=radio name=r value=2 checked>",
         "c=on&r=2"},
        {"a select's selected option, else its first; an option's text as its value",
         "<select name=s><option value=a>A<option value=b selected>B</select>"
         "<select name=u><option>  One\n two </option><option>Three</select>",
         "s=b&u=One+two"},
        {"a textarea's text, without its first line break, with CR LF",
         "<textarea name=m>\nline1\nline2 &lt;b&gt;</textarea>", "m=line1%0D%0Aline2+%3Cb%3E"},
        {"disabled fields are not sent", "<input name=a value=1 disabled><input type=hidden name=h value=2 disabled>",
         ""},
        {"an empty field is sent empty; a field without name and a reset are not",
         "<input name=e><input value=nameless><input type=reset name=r value=R>", "e="},
        {"an image button as x and y", "<input type=image name=pic src=x.png><input type=submit name=no value=1>",
         "pic.x=0&pic.y=0"},
        {"a <button> with name and value", "<button name=b value=v>Go</button>", "b=v"},
        {"a button without a name sends nothing; type=button is no submit button",
         "<button type=button name=n value=1>?</button><button>Go</button><input type=submit name=later value=1>", ""},
        {"a button with an empty value", "<input type=submit name=go value=''>", "go="},
        {"a file input, urlencoded: its name only", "<input type=file name=f>", "f="},
        {"a disabled fieldset disables what it holds",
         "<fieldset disabled><input name=f value=1></fieldset><input name=g>", "g="},
        {"of two checked radios of a name, the last",
         "<input type=radio name=r value=1 checked><input type=radio name=r "
         "value=2 checked>",
         "r=2"},
        {"an option of a disabled group is no default",
         "<select name=s><optgroup disabled><option>A</optgroup><option>B</select>", "s=B"},
        {"_charset_ tells the charset", "<input type=hidden name=_charset_>", "_charset_=utf-8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const LiveForm::Request request = sent("<form method=post action=add.cgi>" + c.form + "</form>");
        EXPECT_TRUE(request.post);
        EXPECT_EQ(request.address, "http://site.example/dir/add.cgi");
        EXPECT_EQ(request.body, c.body);
        EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded");
    }
}

TEST(LiveForm, TheFormsOwnersActionsAndMethods)
{
    // A field outside its form names it; a form inside a form is no form.
    const QList<LiveForm::Form> forms = formsOf("<form id=f method=post action=/a><form action=/inner>"
                                                "<input name=in value=1></form>"
                                                "<input name=out form=f value=2><form action=/b></form>");
    ASSERT_EQ(forms.size(), 2);
    EXPECT_EQ(forms[0].fields.size(), 2);
    EXPECT_EQ(LiveForm::requestFrom(forms[0], {}, "utf-8", "B").body, "in=1&out=2");
    EXPECT_EQ(forms[1].action, "http://site.example/b?");

    // The button's formaction and formmethod win over the form's.
    const LiveForm::Request button =
        sent("<form action=/a><button formaction=/b formmethod=post name=x value=1>Go</button></form>");
    EXPECT_TRUE(button.post);
    EXPECT_EQ(button.address, "http://site.example/b");
    // A GET form's data replaces its action's query.
    const LiveForm::Request get = sent("<form action='/s?old=1'><input name=q value=a></form>");
    EXPECT_FALSE(get.post);
    EXPECT_EQ(get.address, "http://site.example/s?q=a");
}

TEST(LiveForm, TheSessionsValuesTakeTheirFieldsPlaces)
{
    const LiveForm::Request request =
        sent("<form method=post action=/a><input name=url value=http://><input name=tok type=hidden value=t1>"
             "<input type=submit name=go value=Add></form>",
             {{"url", "http://mine.example/", false}, {"title", "Mine", false}});
    EXPECT_EQ(request.body, "url=http%3A%2F%2Fmine.example%2F&tok=t1&go=Add&title=Mine");
}

TEST(LiveForm, ACaptchaMarksItsFormAsNeedingAPerson)
{
    for (const QByteArray &markup :
         {QByteArray("<div class=\"g-recaptcha\" data-sitekey=k></div>"), QByteArray("<div class='h-captcha'></div>"),
          QByteArray("<div class=cf-turnstile></div>"), QByteArray("<input name=captcha_code>")}) {
        SCOPED_TRACE(markup.toStdString());
        const QList<LiveForm::Form> forms = formsOf("<form action=/a>" + markup + "</form><form action=/b></form>");
        ASSERT_EQ(forms.size(), 2);
        EXPECT_TRUE(forms[0].needsPerson);
        EXPECT_FALSE(forms[1].needsPerson);
    }
}

TEST(LiveForm, CharsetsAsABrowserReadsAndWritesThem)
{
    const QByteArray text = "caf\xc3\xa9 \xd0\x96 \xe2\x82\xac"; // café Ж €
    EXPECT_EQ(LiveForm::encodedIn(text, "windows-1252"), "caf\xe9 &#1046; \x80");
    EXPECT_EQ(LiveForm::encodedIn(text, "ISO-8859-1"), "caf\xe9 &#1046; \x80"); // read as windows-1252
    EXPECT_EQ(LiveForm::encodedIn(text, "windows-1251"), "caf&#233; \xc6 \x88");
    EXPECT_EQ(LiveForm::encodedIn(text, "utf-8"), text);
    EXPECT_EQ(LiveForm::encodedIn(text, "no-such-charset"), text);
    // Only the labels browsers know: a converter library's own names and options are none,
    // and UTF-16 goes out as UTF-8, as browsers send it.
    EXPECT_EQ(LiveForm::encodedIn(text, "ibm-1047,swaplfnl"), text);
    EXPECT_EQ(LiveForm::encodedIn(text, "utf-16"), text);
    EXPECT_EQ(LiveForm::pageCharset("", "<meta charset='ISO_2022,locale=ko,version=1'>"), "windows-1252");

    EXPECT_EQ(LiveForm::pageCharset("text/html; charset=\"KOI8-R\"", "<meta charset=utf-8>"), "KOI8-R");
    EXPECT_EQ(LiveForm::pageCharset("text/html", "<head><meta charset=windows-1251>"), "windows-1251");
    EXPECT_EQ(LiveForm::pageCharset("", "<meta http-equiv=Content-Type content='text/html; charset=Shift_JIS'>"),
              "Shift_JIS");
    EXPECT_EQ(LiveForm::pageCharset("text/html", "<p>no charset</p>"), "windows-1252");
    EXPECT_EQ(LiveForm::pageAsUtf8("caf\xe9", "windows-1252"), "caf\xc3\xa9");
    // Bytes UTF-8 does not allow read as U+FFFD, with or without a byte order mark.
    EXPECT_EQ(LiveForm::pageAsUtf8("caf\xe9!", "utf-8"), "caf\xef\xbf\xbd!");
    EXPECT_EQ(LiveForm::pageAsUtf8("\xef\xbb\xbf\xc3(", "windows-1252"), "\xef\xbf\xbd(");

    // accept-charset wins over the page's; a value it cannot hold as a reference.
    const LiveForm::Request request =
        sent("<form method=post action=/a accept-charset='x-unknown windows-1251'><input name=t></form>",
             {{"t", text, false}}, "utf-8");
    EXPECT_EQ(request.body, "t=caf%26%23233%3B+%C6+%88");
}

TEST(LiveForm, AMultipartFormIsSentInParts)
{
    const LiveForm::Request request =
        sent("<form method=post enctype=multipart/form-data action=/u><input name=t value=v>"
             "<input type=file name=f><input type=submit name=go value=Up></form>");
    EXPECT_EQ(request.contentType, "multipart/form-data; boundary=BOUNDARY");
    EXPECT_EQ(request.body, "--BOUNDARY\r\nContent-Disposition: form-data; name=\"t\"\r\n\r\nv\r\n"
                            "--BOUNDARY\r\nContent-Disposition: form-data; name=\"f\"; filename=\"\"\r\n"
                            "Content-Type: application/octet-stream\r\n\r\n\r\n"
                            "--BOUNDARY\r\nContent-Disposition: form-data; name=\"go\"\r\n\r\nUp\r\n"
                            "--BOUNDARY--\r\n");
}
