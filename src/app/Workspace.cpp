/*
 * Builds the parts on one program directory; members initialise in declaration order, so dir,
 * engines and categories precede their users.
 */
#include "Workspace.h"

#include "data/DataPaths.h"

Workspace::Workspace(const ProgramDir &programDir, Dialogs &dialogsToUse)
    : dir(programDir),
      dialogs(dialogsToUse),
      editor(engines, categories),
      batch(dir.path(DataPaths::BatchFile), engines),
      databaseChoice(dir, engines, editor, batch, dialogs),
      sessions(dir),
      reports(dir.path(DataPaths::ReportsFolder))
{
}
