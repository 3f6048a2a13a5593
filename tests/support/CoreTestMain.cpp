// The core's tests need no window system: one QCoreApplication for the whole suite.

#include "support/RunTests.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    return runTests<QCoreApplication>(argc, argv);
}
