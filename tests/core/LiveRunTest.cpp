// A run that reads each engine's form page first, against a server that takes only what
// a browser sends: fresh tokens with their cookie, the page's charset, multipart, the
// defaults and the pressed button, Origin and Referer after a redirect, the answers that
// follow a POST, and a form that needs a person.

#include "core/workspace/Workspace.h"
#include "support/Printers.h"
#include "support/RunFixture.h"

#include <gtest/gtest.h>

#include <QMap>

#include <functional>

namespace {

using Answer = LocalHttpServer::Answer;
using Request = LocalHttpServer::Request;

Answer page(const QByteArray &html, const QList<QByteArray> &headers = {})
{
    Answer answer = Answer::status("HTTP/1.0 200 OK", {html});
    answer.headers = headers.isEmpty() ? QList<QByteArray>{"Content-Type: text/html"} : headers;
    return answer;
}

Answer redirect(const QByteArray &statusLine, const QByteArray &location)
{
    Answer answer = Answer::status(statusLine);
    answer.headers = {"Location: " + location};
    return answer;
}

Answer judged(bool accepted)
{
    return Answer::status(accepted ? "HTTP/1.0 302 Found" : "HTTP/1.0 403 Forbidden");
}

QByteArray form(const QByteArray &action, const QByteArray &more = {}, const QByteArray &attributes = "method=post")
{
    return "<html><body><form " + attributes + " action='" + action + "'><input name=url><input name=title>" + more
           + "<input type=submit name=go value=Add></form></body></html>";
}

class LiveRun : public RunFixture
{
protected:
    // An engine whose form page is served at /site/<name> and whose action is /act/<name>.
    void engine(const QByteArray &name, const Answer &formPage, std::function<Answer(const Request &)> action)
    {
        m_engines << serverEngine(server, name, "/act/" + name);
        server.setAnswer("/site/" + name, formPage);
        server.setHandler("/act/" + name, std::move(action));
    }
    void runLive(const QByteArray &title = "My Title")
    {
        writeEngines(m_engines);
        writeSession("S1", "http://my.site.example/", title);
        open();
        run().setLiveForms(true);
        queue({"S1"});
        run().SubStartClick();
        ASSERT_TRUE(runUntilIdle());
    }
    // The results in engine order, however the answers came in.
    QList<QByteArray> results() const
    {
        QMap<int, QByteArray> byPosting;
        for (const QByteArray &line : linesContaining(". Submission Finished "))
            byPosting.insert(line.left(line.indexOf('.')).toInt(), line.mid(line.indexOf("Result = ") + 9));
        return byPosting.values();
    }
    QList<Request> requestsTo(const QByteArray &path) const
    {
        QList<Request> found;
        for (const Request &r : server.requests()) {
            if (r.path().startsWith(path))
                found << r;
        }
        return found;
    }

    QList<QByteArray> m_engines;
};

} // namespace

TEST_F(LiveRun, EachFormIsSentAsABrowserSendsIt)
{
    // A token made at every fetch, tied to the cookie set with it.
    int issued = 0;
    server.setHandler("/site/a-token", [&](const Request &) {
        ++issued;
        const QByteArray n = QByteArray::number(issued);
        return page(form("/act/a-token", "<input type=hidden name=tok value=t" + n + ">"),
                    {"Content-Type: text/html", "Set-Cookie: sid=s" + n + "; Path=/"});
    });
    m_engines << serverEngine(server, "a-token", "/act/a-token");
    server.setHandler("/act/a-token", [&](const Request &r) {
        const QByteArray n = QByteArray::number(issued);
        return judged(r.body.contains("tok=t" + n) && r.header("Cookie").contains("sid=s" + n)
                      && r.body.endsWith("&go=Add"));
    });
    // The page's charset: the title in windows-1251, a character it cannot hold as a reference.
    engine("b-charset", page(form("/act/b-charset"), {"Content-Type: text/html; charset=windows-1251"}),
           [](const Request &r) { return judged(r.body.contains("title=%D5%EB%E5%E1+%26%23233%3B")); });
    engine("c-multipart",
           page(form("/act/c-multipart", "<input type=file name=logo>", "method=post enctype=multipart/form-data")),
           [](const Request &r) {
               return judged(r.header("Content-Type").startsWith("multipart/form-data; boundary=")
                             && r.body.contains("name=\"url\"\r\n\r\nhttp://my.site.example/\r\n")
                             && r.body.contains("name=\"logo\"; filename=\"\""));
           });
    engine("d-defaults",
           page(form("/act/d-defaults", "<input type=checkbox name=agree checked><select name=cat><option value=a>A"
                                        "<option value=b selected>B</select><textarea name=notes>hi</textarea>"
                                        "<input type=hidden name=dis value=1 disabled>")),
           [](const Request &r) {
               return judged(r.body.contains("&agree=on&cat=b&notes=hi&go=Add") && !r.body.contains("dis="));
           });
    // Referer and Origin of the page where its redirect led.
    engine("e-moved", redirect("HTTP/1.0 301 Moved Permanently", "/pages/e-form"), [&](const Request &r) {
        return judged(r.header("Referer") == server.url("/pages/e-form") && r.header("Origin") == server.url(""));
    });
    server.setAnswer("/pages/e-form", page(form("/act/e-moved")));
    // What follows a POST: 303 takes it; 307 and 308 ask for it again elsewhere; 301 does not take it.
    engine("f-303", page(form("/act/f-303")), [](const Request &) { return Answer::status("HTTP/1.0 303 See Other"); });
    engine("g-307", page(form("/act/g-307")),
           [](const Request &) { return redirect("HTTP/1.0 307 Temporary Redirect", "/again/g"); });
    server.setHandler("/again/g", [&](const Request &r) {
        return judged(r.method == "POST" && r.body == requestsTo("/act/g-307").value(0).body);
    });
    engine("g-308", page(form("/act/g-308")),
           [](const Request &) { return redirect("HTTP/1.0 308 Permanent Redirect", "/again/h"); });
    server.setHandler("/again/h",
                      [](const Request &r) { return judged(r.method == "POST" && r.body.contains("go=Add")); });
    // A 307 that names no address to go to is judged where it stands.
    engine("g2-307-nowhere", page(form("/act/g2-307-nowhere")),
           [](const Request &) { return Answer::status("HTTP/1.0 307 Temporary Redirect"); });
    engine("h-301", page(form("/act/h-301")),
           [](const Request &) { return redirect("HTTP/1.0 301 Moved Permanently", "/x"); });
    // A form with a captcha is not sent.
    engine("i-captcha", page(form("/act/i-captcha", "<div class=g-recaptcha data-sitekey=k></div>")),
           [](const Request &) { return judged(true); });
    // A page that cannot be read: the record goes as stored, in UTF-8 and urlencoded.
    engine("j-gone", Answer::status("HTTP/1.0 404 Not Found"), [](const Request &r) {
        return judged(r.body == "&title=%D0%A5%D0%BB%D0%B5%D0%B1+%C3%A9&url=http%3A%2F%2Fmy.site.example%2F");
    });

    runLive("\xd0\xa5\xd0\xbb\xd0\xb5\xd0\xb1 \xc3\xa9"); // Хлеб é
    EXPECT_EQ(results(),
              (QList<QByteArray>{
                  "OK", "OK", "OK", "OK", "OK", "OK", "OK", "OK", "Temporary Redirect", "Moved Permanently",
                  "Needs a person: the form asks for a captcha (" + server.url("/site/i-captcha") + ")", "OK"}))
        << log.join('\n').toStdString();
    EXPECT_TRUE(requestsTo("/act/i-captcha").isEmpty());
    EXPECT_EQ(run().progress().counter(RunProgress::Successful), 9);
    EXPECT_EQ(run().progress().counter(RunProgress::Failed), 2);
    EXPECT_EQ(run().progress().counter(RunProgress::NeedsPerson), 1);
    EXPECT_EQ(linesContaining("Redirected: 307 /again/g").size(), 1);
    EXPECT_EQ(linesContaining(". Sent as stored: the form page could not be read").size(), 1);
}
