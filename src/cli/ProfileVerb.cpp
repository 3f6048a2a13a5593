// orvane-cli profile: query profiles as key=value text.

#include "CliDialogs.h"
#include "CliOutput.h"
#include "CliWorkspace.h"
#include "Verb.h"
#include "core/crawler/QueryProfile.h"
#include "core/data/FileIO.h"
#include "core/data/TextCodec.h"
#include "core/workspace/Workspace.h"
#include "core/workspace/WriterLock.h"

#include <cstdio>

namespace {

// Moves one query profile between the store and key=value text. Both directions open the
// workspace, the settings and the profiles in the same way. An export then writes the stored
// profile's text, while an import goes through the steps of the profile editor: begin, fill in,
// name, save.
int profile(const QStringList &args)
{
    VerbLine line(ProfileVerb);
    if (const std::optional<int> exit = line.read(args))
        return *exit;
    const QStringList words = line.positional();
    // The word count belongs to the test: "export A B" has three words and matches neither form,
    // so it is refused.
    const bool exporting = words.size() == 2 && words[0] == u"export";
    const bool importing = words.size() == 3 && words[0] == u"import";
    if (!exporting && !importing)
        return line.usageError(QStringLiteral("profile needs 'import NAME FILE' or 'export NAME'"));
    const QByteArray name = words[1].toLocal8Bit();
    // Only an import writes.
    WriterLock writerLock(ProgramDir::current());
    // The order of the operands matters: an export stops at the first one and never asks for the
    // lock.
    if (importing && !takeWriterLock(writerLock))
        return 1;

    CliDialogs dialogs;
    dialogs.answerYes(QStringLiteral("Default Overwrite WARNING!!"));
    Workspace ws(ProgramDir::current(), dialogs);
    loadSettings(ws);
    CustomQueries &queries = ws.customQueries;
    if (!openProfiles(ws, dialogs))
        return 1;

    if (exporting) {
        if (!queries.store().contains(name))
            return failure(QStringLiteral("no query profile named '%1'").arg(shownText(name)));
        const QByteArray text = profileText(queries.store().find(name));
        // Written by length, so the text goes out byte for byte, with no line end added after it.
        std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
        return 0;
    }
    // Parsing starts from the initial profile, which supplies the values of keys the file lacks.
    // It happens before the editor is touched.
    const QueryProfile imported = parseProfileText(readWholeFile(words[2]), queries.initial());
    queries.Button1Click();
    queries.setShown(imported);
    // Values and name must both be set before Button2Click, which saves what the editor holds.
    queries.setNameText(name);
    if (!queries.Button2Click())
        return 1; // the message is out already
    // Shows the name cut to MaxNameLength bytes; the bytes beyond that are left out of the
    // message.
    printText("Saved profile " + name.left(CustomQueries::MaxNameLength));
    return 0;
}

} // namespace

const Verb ProfileVerb{"profile", "profile export NAME\nprofile import NAME FILE",
                       "print the query profile NAME as key=value lines: load, timeout,\n"
                       "string, then one accept=, ignore=, terms1=, terms2=, bonus1= and\n"
                       "bonus2= line for each line of those lists; or store the profile\n"
                       "of such lines in FILE under NAME, where a key the file lacks\n"
                       "keeps the value of a new profile",
                       profile};
