// orvane-cli: Orvane's controllers driven from the command line. Like the program, it
// takes the current directory as the program directory.

#include "CliDialogs.h"
#include "app/Startup.h"
#include "app/Workspace.h"
#include "data/ScrambledList.h"
#include "data/SessionStore.h"
#include "data/UserError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <map>

namespace {

const char *const Usage =
    "Usage: orvane-cli VERB [ARGUMENTS]\n"
    "Runs in the current directory as Orvane's program directory.\n"
    "\n"
    "Verbs:\n"
    "  scramble IN OUT   scramble the bytes of file IN into file OUT\n"
    "  unscramble FILE   print the lines of scrambled FILE, one per output line\n"
    "  engines [FILE]    load FILE as the \"Custom Database\" choice would (scrambled when\n"
    "                    its name ends in .cvk, plain text otherwise) or, without FILE,\n"
    "                    the start-up database; apply the ignore list; print the engine\n"
    "                    names of the engine list in order\n"
    "  sessions          print the saved session names in list order\n"
    "  session NAME      print the 32 values of session NAME as key=value lines\n"
    "  --help            show this text\n";


void printLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

int usageError(const QString &message)
{
    std::fprintf(stderr, "orvane-cli: %s\nTry 'orvane-cli --help'.\n", message.toLocal8Bit().constData());
    return 2;
}

int scramble(const QStringList &args)
{
    if (args.size() != 2)
        return usageError(QStringLiteral("scramble needs IN and OUT"));
    ScrambleFile(args[0], args[1]);
    return 0;
}

int unscramble(const QStringList &args)
{
    if (args.size() != 1)
        return usageError(QStringLiteral("unscramble needs FILE"));
    for (const QByteArray &line : ReadScrambledList(args[0]))
        printLine(line);
    return 0;
}

int engines(const QStringList &args)
{
    if (args.size() > 1)
        return usageError(QStringLiteral("engines takes at most one FILE"));
    CliDialogs dialogs;
    Workspace ws(ProgramDir::current(), dialogs);
    NoStartupView noWindow;
    Startup startup(ws, noWindow);
    if (args.isEmpty()) {
        startup.loadStartupDatabase();
        startup.copyEngineList();
        startup.openCategoryFile();
        startup.refreshBatchList();
        startup.applyIgnoreList();
    } else {
        startup.openCategoryFile();
        startup.refreshBatchList();
        startup.applyIgnoreList();
        dialogs.setFileAnswer(QDir::current().absoluteFilePath(args[0]));
        ws.databaseChoice.chooseCustomDatabase();
    }
    for (const QByteArray &name : ws.engines.KeyList().entries())
        printLine(name);
    return dialogs.failed() ? 1 : 0;
}

int sessions(const QStringList &args)
{
    if (!args.isEmpty())
        return usageError(QStringLiteral("sessions takes no arguments"));
    const TSessionStore store(ProgramDir::current());
    for (const QByteArray &name : store.LoadList())
        printLine(name);
    return 0;
}

int session(const QStringList &args)
{
    if (args.size() != 1)
        return usageError(QStringLiteral("session needs NAME"));
    const QByteArray name = args[0].toLocal8Bit();
    const TSessionStore store(ProgramDir::current());
    const std::optional<QString> file = store.sessionFileName(name);
    if (!file || !QFileInfo(*file).isFile()) {
        std::fprintf(stderr, "orvane-cli: no session named '%s'\n", name.constData());
        return 1;
    }
    const TSessionRecord record = store.ReadSession(name);
    for (int f = 0; f < SessionFieldCount; ++f)
        printLine(sessionKey(SessionField(f)).toByteArray() + '=' + record.values[std::size_t(f)]);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvane"));

    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usageError(QStringLiteral("no verb given"));
    const QString verb = args.takeFirst();
    if (verb == u"--help" || verb == u"-h" || verb == u"help") {
        std::fputs(Usage, stdout);
        return 0;
    }

    const std::map<QString, std::function<int(const QStringList &)>> verbs{
        {QStringLiteral("scramble"), scramble},
        {QStringLiteral("unscramble"), unscramble},
        {QStringLiteral("engines"), engines},
        {QStringLiteral("sessions"), sessions},
        {QStringLiteral("session"), session},
    };
    const auto it = verbs.find(verb);
    if (it == verbs.end())
        return usageError(QStringLiteral("unknown verb '%1'").arg(verb));
    try {
        return it->second(args);
    } catch (const UserError &e) {
        std::fprintf(stderr, "orvane-cli: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}
