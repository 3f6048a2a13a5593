#include "FfaWorld.h"

#include <QByteArray>
#include <QString>

namespace {

using Answer = LocalHttpServer::Answer;

// The form of the FFA page: an action, a URL field and a section choice, so the crawler
// stores it and a submission can be sent to it.
const QByteArray FfaForm = "<form method=post action=add.cgi><input name=url><input name=title>"
                           "<select name=section><option value=Business>Business<option value=Other>Other</select>"
                           "</form>";

} // namespace

void serveFfaWorld(LocalHttpServer &server, const ProgramDirFixture &fx)
{
    const QByteArray port = QByteArray::number(server.port());
    server.setDefaultAnswer(Answer::status("HTTP/1.0 200 OK", {"<html>nothing</html>"}));
    server.setAnswer("/cgi-bin/query", Answer::status("HTTP/1.0 200 OK", {"<B>1.</B><A HREF=\"http://ffa.localhost:"
                                                                          + port + "/ffa/links.htm\">Free links</A>"}));
    server.setAnswer("/ffa/links.htm", Answer::status("HTTP/1.0 200 OK", {"<h1>Add your link</h1>" + FfaForm}));
    server.setAnswer("/ffa/add.cgi", Answer::status("HTTP/1.0 200 OK", {"Thank you"}));
    fx.write(QStringLiteral("rkd.ini"), "[Crawler]\r\nSearchService=http://altavista.localhost:" + port + "\r\n");
}
