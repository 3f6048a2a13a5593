// orvane-cli sessions: the names of the saved sessions.

#include "CliOutput.h"
#include "Verb.h"
#include "core/data/SessionStore.h"

namespace {

// Prints the saved session names in the order LoadList gives them, reading the store directly
// without opening a workspace or taking the writer lock; an argument is refused, not ignored.
int sessions(const QStringList &args)
{
    VerbLine line(SessionsVerb);
    if (const std::optional<int> exit = line.read(args))
        return *exit;
    if (!line.positional().isEmpty())
        return line.usageError(QStringLiteral("sessions takes no arguments"));
    const TSessionStore store(ProgramDir::current());
    for (const QByteArray &name : store.LoadList())
        printText(name);
    return 0;
}

} // namespace

const Verb SessionsVerb{"sessions", "sessions", "print the saved session names in list order", sessions};
