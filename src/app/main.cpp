#include "ui/mainwindow/QtDialogs.h"
#include "ui/mainwindow/TTamblin.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TTamblin::setApplicationTitle();

    // The program directory is the directory current at start-up, not the executable's.
    QtDialogs dialogs;
    TTamblin window(ProgramDir::current(), dialogs);
    dialogs.setParent(&window);
    window.show();
    return app.exec();
}
