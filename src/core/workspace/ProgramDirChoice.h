#pragma once

#include "core/data/ProgramDir.h"

#include <QString>

// Where the program works. The current directory, when it is a program directory (it
// holds the settings file), as always. The installed program, started elsewhere (from the
// desktop's menu, in the home folder), works in a folder of its own instead: ORVANE_DIR,
// else ~/Orvane, made from the installed template the first time.
struct ProgramDirChoice
{
    ProgramDir dir;
    bool made = false; // made from the template just now
};

// The installed template beside the executable's folder ("<exe>/../share/orvane"), when
// it is one; empty for a program run from its build folder.
QString installedTemplateOf(const QString &executableFolder);

// The choice for a start in `currentFolder`; `installedTemplate` empty when the program is
// not installed. Throws UserError when the folder cannot be made from the template; a
// half-made folder is never left behind.
ProgramDirChoice chooseProgramDir(const QString &currentFolder, const QString &installedTemplate,
                                  const QString &homeFolder, const QString &orvaneDir);
