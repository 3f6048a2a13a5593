// orvane-cli scramble: a file in the scrambled form of the engine databases.

#include "CliOutput.h"
#include "Verb.h"
#include "core/data/ScrambledList.h"

namespace {

int scramble(const QStringList &args)
{
    VerbLine line(ScrambleVerb);
    if (const std::optional<int> exit = line.read(args))
        return *exit;
    if (line.positional().size() != 2)
        return line.usageError(QStringLiteral("scramble needs IN and OUT"));
    ScrambleFile(line.positional()[0], line.positional()[1]);
    return 0;
}

} // namespace

const Verb ScrambleVerb{"scramble", "scramble IN OUT", "scramble the bytes of file IN into file OUT", scramble};
