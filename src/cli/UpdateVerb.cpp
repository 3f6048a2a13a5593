#include "UpdateVerb.h"

#include "CliDialogs.h"
#include "CliOutput.h"
#include "core/workspace/Startup.h"
#include "core/workspace/Workspace.h"
#include "core/data/AddressSplit.h"

#include <QTimer>

int update(const QStringList &args)
{
    QByteArray url;
    if (args.size() == 2 && args[0] == u"--url") {
        url = args[1].toLocal8Bit();
        if (!isHttpAddress(url))
            return usageError(QStringLiteral("--url needs an http or https address"));
    } else if (!args.isEmpty()) {
        return usageError(QStringLiteral("update takes only --url URL"));
    }
    CliDialogs dialogs;
    dialogs.answerYes(QStringLiteral("Update Complete"));
    Workspace ws(ProgramDir::current(), dialogs);
    NoStartupView noWindow;
    Startup(ws, noWindow).loadSettings();
    QObject::connect(&ws.update, &DatabaseUpdate::statusChanged, [](const QString &status) { printText(status.toUtf8()); });
    QTimer clock;
    clock.setInterval(1000);
    QObject::connect(&clock, &QTimer::timeout, &ws.update, &DatabaseUpdate::tick);
    clock.start();
    const bool installed = ws.update.UpdateButtonClick(url.isEmpty() ? ws.update.updateAddress() : url);
    return installed ? 0 : 1;
}
