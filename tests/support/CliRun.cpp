/*
 * Starts the command line program as a child process and waits for it in a local event loop, then
 * returns its exit code and both output streams.
 */
#include "CliRun.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

CliResult runCli(const ProgramDirFixture &fx, const QStringList &args)
{
    QProcess process;
    process.setWorkingDirectory(fx.path(QString()));
    process.setStandardInputFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started emits errorOccurred but not finished; without this
    // connection the loop would wait out the full 30 seconds.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    process.start(QStringLiteral(ORVANE_CLI), args);
    loop.exec();
    EXPECT_EQ(process.state(), QProcess::NotRunning);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}
