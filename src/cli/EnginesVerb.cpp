// orvane-cli engines: the engine list a database gives, the ignore list applied.

#include "CliDialogs.h"
#include "CliOutput.h"
#include "CliWorkspace.h"
#include "Verb.h"
#include "core/workspace/Workspace.h"

namespace {

// Prints the engine names of one database in list order. The command line is checked before the
// workspace exists, so a wrong one loads nothing. The load reports through the dialogs object,
// whose failed state decides the exit code at the end.
int engines(const QStringList &args)
{
    VerbLine line(EnginesVerb);
    if (const std::optional<int> exit = line.read(args))
        return *exit;
    if (line.positional().size() > 1)
        return line.usageError(QStringLiteral("engines takes at most one FILE"));
    CliDialogs dialogs;
    Workspace ws(ProgramDir::current(), dialogs);
    // Without FILE, value(0) gives an empty string, so both cases go through this one call.
    loadDatabase(ws, dialogs, line.positional().value(0));
    for (const QByteArray &name : ws.engines.KeyList().entries())
        printText(name);
    return dialogs.failed() ? 1 : 0;
}

} // namespace

const Verb EnginesVerb{"engines", "engines [FILE]",
                       "load FILE as the \"Custom Database\" choice would (scrambled when\n"
                       "its name ends in .cvk, plain text otherwise) or, without FILE,\n"
                       "the start-up database; apply the ignore list; print the engine\n"
                       "names of the engine list in order",
                       engines};
