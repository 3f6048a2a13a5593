#include "DatabaseChoice.h"

#include "EngineDatabase.h"
#include "EngineEditor.h"
#include "core/data/DataPaths.h"
#include "core/data/Dialogs.h"
#include "core/data/ScrambledList.h"
#include "core/engines/BatchList.h"

DatabaseChoice::DatabaseChoice(const ProgramDir &dir, EngineDatabase &database, EngineEditor &editor, BatchList &batch,
                               Dialogs &dialogs, QObject *parent)
    : QObject(parent),
      m_dir(dir),
      m_database(database),
      m_editor(editor),
      m_batch(batch),
      m_dialogs(dialogs)
{
}

void DatabaseChoice::select(Choice choice)
{
    // Choosing the current database again emits no signal, but the callers still load it anew.
    if (choice == m_current)
        return;
    m_current = choice;
    Q_EMIT currentChanged(choice);
}

// A file that cannot be read ends the choice with the file error, and the steps after
// the read are skipped. The ignore list is applied all the same: "All Engines" may
// already have refilled the engine lists from its first file, and an ignored engine must
// never reach the list a run submits to.
template<typename Steps> void DatabaseChoice::run(Steps steps)
{
    // Steps that reach their end have applied the ignore list themselves, as their last act.
    if (!showingErrors(m_dialogs, steps))
        m_database.ApplyIgnoreList();
}

void DatabaseChoice::chooseSearchEngines()
{
    select(Choice::SearchEngines);
    run([this] {
        m_database.loadFile(m_dir.path(DataPaths::SearchEngineDatabase), true);
        m_database.listNamesOf(m_database.EngineRecords().lines(), true);
        m_batch.setIncludeBatch(false);
        m_batch.recount(m_dialogs);
        m_database.ApplyIgnoreList();
    });
}

void DatabaseChoice::chooseClassifieds()
{
    select(Choice::Classifieds);
    run([this] {
        // Set before the file is read, so it holds even when the load fails. The search engine and
        // custom choices set it after loading, and a failed load there leaves it as it was.
        m_batch.setIncludeBatch(true);
        m_database.loadFile(m_dir.path(DataPaths::ClassifiedsDatabase), true);
        m_database.listNamesOf(m_database.EngineRecords().lines(), false);
        m_editor.ClearEngineEditor();
        m_editor.showFirstEngine();
        m_database.copyKeyListToEngineList();
        m_editor.refillCatList();
        m_editor.refillCatTypes();
        m_batch.recount(m_dialogs);
        m_database.ApplyIgnoreList();
    });
}

void DatabaseChoice::chooseAllEngines()
{
    select(Choice::AllEngines);
    run([this] {
        QList<QByteArray> temporary = ReadScrambledList(m_dir.path(DataPaths::SearchEngineDatabase));
        m_database.EngineRecords().assign(temporary);
        m_database.listNamesOf(temporary, true);

        QList<QByteArray> second = ReadScrambledList(m_dir.path(DataPaths::ClassifiedsDatabase));
        // Passed as a copy, because the same lines are appended to the temporary list below.
        m_database.EngineRecords().addAll(second);
        // A name present in both files is listed twice.
        temporary.append(std::move(second));
        m_database.listNamesOf(temporary, true);

        m_batch.setIncludeBatch(true);
        m_batch.recount(m_dialogs);
        m_database.ApplyIgnoreList();
    });
}

void DatabaseChoice::chooseCustomDatabase()
{
    select(Choice::CustomDatabase);
    const QString path = m_dialogs.openFile(customDatabaseDialog(m_dir, QStringLiteral("custom.vrx")));
    // Cancelling loads nothing and leaves CustomDatabase as the current choice, since select() has
    // already run.
    if (path.isEmpty()) {
        m_database.ApplyIgnoreList();
        return;
    }
    loadCustomDatabase(path);
}

// Does not touch the current choice; chooseCustomDatabase() sets it before calling this.
void DatabaseChoice::loadCustomDatabase(const QString &path)
{
    run([this, &path] {
        m_database.loadFile(path, isScrambledCustomPath(path));
        m_database.listNamesOf(m_database.EngineRecords().lines(), false);
        m_editor.ClearEngineEditor();
        m_editor.showFirstEngine();
        m_batch.setIncludeBatch(false);
        m_database.copyKeyListToEngineList();
        m_editor.refillCatList();
        m_editor.refillCatTypes();
        m_batch.recount(m_dialogs);
        m_database.ApplyIgnoreList();
    });
}

FileDialogRequest DatabaseChoice::customDatabaseDialog(const ProgramDir &dir, const QString &fileName)
{
    FileDialogRequest request;
    request.filterName = QStringLiteral("Database files ");
    request.patterns = {QStringLiteral("*.VRX"), QStringLiteral("*.CVK")};
    request.folder = dir.path(DataPaths::CustomDatabaseFolder);
    request.fileName = fileName;
    return request;
}

bool DatabaseChoice::isScrambledCustomPath(const QString &path)
{
    // The extension alone decides: a path ending in .cvk in any case is loaded as scrambled, a
    // .vrx file as plain.
    return firstExtensionEnds(path, u".CVK");
}

// Only the first occurrence counts, and it must end the name. "list.cvk" has it at 4, and 4 + 4 is
// the length 8, so it matches; "a.cvk.cvk" has it at 1, and 1 + 4 is not 9. The extension must be
// given in capitals, as the name is upper-cased before the search.
bool DatabaseChoice::firstExtensionEnds(const QString &name, QStringView upperExtension)
{
    const QString upper = name.toUpper();
    const qsizetype first = upper.indexOf(upperExtension);
    return first >= 0 && first + upperExtension.size() == upper.size();
}
