#pragma once

#include "core/workspace/Workspace.h"
#include "support/Printers.h"
#include "support/ProgramDirFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/Settle.h"
#include "localweb/LocalHttpServer.h"

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

#include <memory>

// A record line for an engine whose form lives on the test server: the site page
// "/site/<name>", the action URL given (a path on the server, or a whole address), the
// variable names "title" and "url".
QByteArray serverEngine(const LocalHttpServer &server, const QByteArray &name, const QByteArray &actionPath,
                        const QByteArray &method = "POST", const QByteArray &hidden = {});

// A test of submission runs: a program directory from the template, a local server
// that the engines point at, and the workspace of the program without a window. The
// whole status log is kept, not only the last 18 lines.
class RunFixture : public ::testing::Test
{
protected:
    RunFixture() { fx.copyTemplate(); }

    // The engine database "data/data.vrk".
    void writeEngines(const QList<QByteArray> &lines) const;
    // Saves a session with the URL and title given (and any further values).
    void writeSession(const QByteArray &name, const QByteArray &url, const QByteArray &title = "My Title",
                      const QList<std::pair<SessionField, QByteArray>> &more = {}) const;
    void writeBatchFile(const QByteArray &text) const;

    // Starts the workspace as the program does; sessions are queued by name.
    void open(bool includeBatch = false);
    void queue(const QList<QByteArray> &sessions);

    // Runs the event loop until the run is idle, calling the time-out tick at every turn
    // while the clock runs when `ticking` (so hanging requests end). False on timeout.
    bool runUntilIdle(bool ticking = false, int timeoutMs = 20000);
    // Runs the event loop until the server has seen `count` requests.
    bool waitForRequests(int count) { return server.waitForRequests(count); }

    RunController &run() { return ws->run; }
    QList<QByteArray> linesContaining(const QByteArray &part) const;
    QList<QByteArray> linesStartingWith(const QByteArray &start) const;

    ProgramDirFixture fx;
    ScriptedDialogs dialogs;
    LocalHttpServer server;
    std::unique_ptr<Workspace> ws;
    QList<QByteArray> log;
};
