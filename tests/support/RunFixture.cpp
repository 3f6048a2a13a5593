#include "RunFixture.h"

#include "core/workspace/Startup.h"
#include "core/data/SessionStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <iterator>

QByteArray serverEngine(const LocalHttpServer &server, const QByteArray &name, const QByteArray &actionPath,
                        const QByteArray &method, const QByteArray &hidden)
{
    TEngineRecord record;
    record.Site_Name = name;
    record[EngineField::Site_Url] = server.url("/site/" + name);
    // An empty action and one that starts with "http" are kept as they are; a path such as "/cgi"
    // gets the server's address in front.
    record[EngineField::cgi_url] =
        actionPath.isEmpty() || actionPath.startsWith("http") ? actionPath : server.url(actionPath);
    record[EngineField::Title_Name] = "title";
    record[EngineField::Url_Name] = "url";
    record[EngineField::Hidden] = hidden;
    record[EngineField::Method] = method;
    return BuildEngineRecordLine(record);
}

void RunFixture::writeEngines(const QList<QByteArray> &lines) const
{
    fx.writeScrambled(QStringLiteral("data/data.vrk"), lines);
}

void RunFixture::writeSession(const QByteArray &name, const QByteArray &url, const QByteArray &title,
                              const QList<std::pair<SessionField, QByteArray>> &more) const
{
    TSessionStore store(fx.dir());
    TSessionRecord record;
    record.name = name;
    record[SessionField::Url] = url;
    record[SessionField::Title] = title;
    for (const auto &[field, value] : more)
        record[field] = value;
    store.WriteSession(record);
    QList<QByteArray> list = store.LoadList();
    // Saving a session of the same name again rewrites its record but keeps a single entry in the
    // list.
    if (!list.contains(name))
        list.append(name);
    store.SaveList(list);
}

void RunFixture::writeBatchFile(const QByteArray &text) const
{
    fx.write(QStringLiteral("data/batch.vrx"), text);
}

void RunFixture::open(bool includeBatch)
{
    ws = std::make_unique<Workspace>(fx.dir(), dialogs);
    NoStartupView noWindow;
    Startup(*ws, noWindow).run();
    ws->batch.setIncludeBatch(includeBatch);
    ws->batch.BatchClick();
    // The records as stored; the tests of forms read live set it themselves.
    ws->run.setLiveForms(false);
    QObject::connect(&ws->run.progress(), &RunProgress::lineAdded, [this](const QByteArray &line) { log << line; });
}

void RunFixture::queue(const QList<QByteArray> &sessions)
{
    for (const QByteArray &name : sessions)
        ws->runSelection.SubList().add(name);
}

bool RunFixture::runUntilIdle(bool ticking, int timeoutMs)
{
    // A tick every few milliseconds: a request that the server answers ends within a
    // few turns, far below the 61 ticks of the time-out.
    QDeadlineTimer deadline(timeoutMs);
    while (!ws->run.isIdle() && !deadline.hasExpired()) {
        settle(5);
        // One tick per turn of about 5 ms stands in for the clock, so a hanging request reaches 61
        // ticks after roughly 61 x 5 = 305 ms instead of a minute.
        if (ticking && ws->run.clockRunning())
            ws->run.Timer1Timer();
    }
    // Asked anew, so a run that became idle in the very last turn still counts as finished.
    return ws->run.isIdle();
}

QList<QByteArray> RunFixture::linesContaining(const QByteArray &part) const
{
    QList<QByteArray> found;
    std::copy_if(log.begin(), log.end(), std::back_inserter(found),
                 [&](const QByteArray &line) { return line.contains(part); });
    return found;
}

QList<QByteArray> RunFixture::linesStartingWith(const QByteArray &start) const
{
    QList<QByteArray> found;
    std::copy_if(log.begin(), log.end(), std::back_inserter(found),
                 [&](const QByteArray &line) { return line.startsWith(start); });
    return found;
}
