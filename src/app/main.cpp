#include "core/data/UserError.h"
#include "core/workspace/ProgramDirChoice.h"
#include "core/workspace/WriterLock.h"
#include "ui/mainwindow/QtDialogs.h"
#include "ui/mainwindow/TTamblin.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Answered without a display: a package's scripts and a terminal ask it too.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("orvane %s\n", ORVANE_VERSION);
            return 0;
        }
    }
    QApplication app(argc, argv);
    TTamblin::setApplicationTitle();
    // The desktop links the window to the menu's entry, and so to its icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvane.Orvane"));
    QtDialogs dialogs;

    // The program directory is the directory current at start-up, not the executable's;
    // the installed program started elsewhere works in a folder of its own.
    ProgramDirChoice choice;
    const QString installedTemplate = installedTemplateOf(QCoreApplication::applicationDirPath());
    try {
        choice = chooseProgramDir(QDir::currentPath(), installedTemplate, QDir::homePath(),
                                  qEnvironmentVariable("ORVANE_DIR"));
    } catch (const UserError &e) {
        dialogs.error(e.message());
        return 1;
    }
    QDir::setCurrent(choice.dir.root());
    // One writer per program directory. A second window would be one the user edits in
    // vain, so it is not opened: the user is told which Orvane works there.
    WriterLock writerLock(choice.dir);
    if (const std::optional<QString> holder = writerLock.take()) {
        dialogs.warn(QStringLiteral("Orvane"),
                     QStringLiteral("%1.\n\nProgram directory: %2\n\nClose that Orvane, or wait until it has ended, "
                                    "then start Orvane again.")
                         .arg(*holder, choice.dir.root()));
        return 1;
    }
    TTamblin window(choice.dir, dialogs);
    dialogs.setParent(&window);
    window.show();
    if (choice.made)
        dialogs.information(QStringLiteral("Orvane"),
                            QStringLiteral("Orvane has made its program directory %1 from %2. Your sessions, "
                                           "databases, reports and settings are kept there.")
                                .arg(choice.dir.root(), installedTemplate));
    return app.exec();
}
