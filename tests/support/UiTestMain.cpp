// One QApplication for the window tests. The windows run offscreen, on two screens: a wide
// one, where every window fits at its designed size, and a small one beside it, for the
// tests of where windows open (tests/support/screens.json).

#include "support/RunTests.h"

#include <QApplication>

int main(int argc, char **argv)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ORVANE_TEST_SCREENS);
    return runTests<QApplication>(argc, argv);
}
