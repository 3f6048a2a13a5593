#pragma once

#include "support/ProgramDirFixture.h"

#include <QByteArray>
#include <QStringList>

struct CliResult
{
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs orvane-cli with the fixture's program directory as its current directory, while
// this process's event loop goes on (so that a test server keeps answering), for at most
// 30 seconds.
CliResult runCli(const ProgramDirFixture &fx, const QStringList &args);
