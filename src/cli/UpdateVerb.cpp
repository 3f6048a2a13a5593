// orvane-cli update: the database update, downloaded, installed and loaded.

#include "CliDialogs.h"
#include "CliOutput.h"
#include "CliWorkspace.h"
#include "Verb.h"
#include "core/net/WebAddress.h"
#include "core/workspace/Workspace.h"
#include "core/workspace/WriterLock.h"

namespace {

int update(const QStringList &args)
{
    VerbLine line(UpdateVerb);
    line.addValue(QStringLiteral("url"), QStringLiteral("URL"), QStringLiteral("the update to download"));
    if (const std::optional<int> exit = line.read(args))
        return *exit;
    if (!line.positional().isEmpty())
        return line.usageError(QStringLiteral("update takes only --url URL"));
    const QByteArray url = line.value(QStringLiteral("url")).toLocal8Bit();
    if (line.isSet(QStringLiteral("url")) && !isWebAddress(url))
        return line.usageError(QStringLiteral("--url needs an http or https address"));

    WriterLock writerLock(ProgramDir::current());
    if (!takeWriterLock(writerLock))
        return 1;
    CliDialogs dialogs;
    dialogs.answerYes(QStringLiteral("Update Complete"));
    Workspace ws(ProgramDir::current(), dialogs);
    loadSettings(ws);
    QObject::connect(&ws.update, &DatabaseUpdate::statusChanged,
                     [](const QString &status) { printText(status.toUtf8()); });
    SecondClock clock;
    tickEverySecond(clock, &ws.update, &DatabaseUpdate::tick);
    const bool installed = ws.update.UpdateButtonClick(url.isEmpty() ? ws.update.updateAddress() : url);
    return installed ? 0 : 1;
}

} // namespace

const Verb UpdateVerb{"update", "update [--url URL]",
                      "download the database update from the update host of the\n"
                      "settings (or URL), install it into data/ and load it; print the\n"
                      "status lines. Exits 0 only when the update was installed",
                      update};
