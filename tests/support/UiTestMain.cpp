// One QApplication for the window tests; windows run offscreen, so no screen is needed.

#include "support/RunTests.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runTests<QApplication>(argc, argv);
}
