// orvane-cli unscramble: the lines of a scrambled file, as the program reads them.

#include "CliOutput.h"
#include "Verb.h"
#include "core/data/ScrambledList.h"

namespace {

int unscramble(const QStringList &args)
{
    VerbLine line(UnscrambleVerb);
    if (const std::optional<int> exit = line.read(args))
        return *exit;
    if (line.positional().size() != 1)
        return line.usageError(QStringLiteral("unscramble needs FILE"));
    for (const QByteArray &record : ReadScrambledList(line.positional()[0]))
        printLine(record);
    return 0;
}

} // namespace

const Verb UnscrambleVerb{"unscramble", "unscramble FILE", "print the lines of scrambled FILE, one per output line",
                          unscramble};
