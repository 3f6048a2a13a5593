// orvane-cli session: the values of one saved session.

#include "CliOutput.h"
#include "Verb.h"
#include "core/data/SessionStore.h"

#include <QFileInfo>

namespace {

// Prints the values of one saved session as key=value lines in field order. The name is first
// turned into a file name and that file looked for, so an unknown session ends with a message and
// no record is read.
int session(const QStringList &args)
{
    VerbLine line(SessionVerb);
    if (const std::optional<int> exit = line.read(args))
        return *exit;
    if (line.positional().size() != 1)
        return line.usageError(QStringLiteral("session needs NAME"));
    const QByteArray name = line.positional()[0].toLocal8Bit();
    const TSessionStore store(ProgramDir::current());
    const std::optional<QString> file = store.sessionFileName(name);
    if (!file || !QFileInfo(*file).isFile())
        return failure(QStringLiteral("no session named '%1'").arg(QString::fromLocal8Bit(name)));
    const TSessionRecord record = store.ReadSession(name);
    // The number f picks both the key and the value, so the two must keep the same order.
    for (int f = 0; f < SessionFieldCount; ++f)
        printText(sessionKey(SessionField(f)).toByteArray() + '=' + record.values[std::size_t(f)]);
    return 0;
}

} // namespace

const Verb SessionVerb{"session", "session NAME", "print the 32 values of session NAME as key=value lines", session};
