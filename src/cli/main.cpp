// orvane-cli: Orvane's controllers driven from the command line. Like the program, it
// takes the current directory as the program directory.

#include "CliOutput.h"
#include "Verb.h"
#include "core/data/UserError.h"

#include <QCoreApplication>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // No window shares this event loop: Qt's own dispatcher watches the thousands of
    // short connections of a walk or a run with less work per socket than GLib's.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // Each line goes out as it is printed, also into a pipe or a file: a verb ended by a
    // second Ctrl+C or a crash has said all it said. A device keeps the C library's own
    // buffering: a terminal gets each line anyway, and nothing written to /dev/null can
    // be lost, so thousands of status lines there cost no system call each.
    struct stat out;
    if (::fstat(STDOUT_FILENO, &out) != 0 || !S_ISCHR(out.st_mode))
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvane"));

    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usageError(QStringLiteral("no verb given"));
    const QString name = args.takeFirst();
    if (name == u"--version") {
        std::printf("orvane-cli %s\n", ORVANE_VERSION);
        return 0;
    }
    if (name == u"--help" || name == u"-h" || name == u"help") {
        std::fputs(overview().toLocal8Bit().constData(), stdout);
        return 0;
    }
    for (const Verb *verb : allVerbs()) {
        if (name != QLatin1StringView(verb->name))
            continue;
        try {
            return verb->run(args);
        } catch (const UserError &e) {
            return failure(e.message());
        }
    }
    return usageError(QStringLiteral("unknown verb '%1'").arg(name));
}
