// make-database SOURCE TARGET
// Reads SOURCE as plain text lines (any line ends) and writes them to TARGET as a
// scrambled list, each line ended by CR LF, exactly as the program writes databases.

#include "core/data/ScrambledList.h"
#include "core/data/TextLines.h"
#include "core/data/UserError.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make-database SOURCE TARGET\n");
        return 2;
    }
    try {
        WriteScrambledList(readTextLines(args[1]), args[2]);
    } catch (const UserError &e) {
        std::fprintf(stderr, "make-database: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
