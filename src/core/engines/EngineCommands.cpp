#include "EngineCommands.h"

#include "DatabaseChoice.h"
#include "EngineDatabase.h"
#include "EngineEditor.h"
#include "core/data/Dialogs.h"
#include "core/data/ScrambledList.h"
#include "core/data/TextCompare.h"
#include "core/engines/BatchList.h"

namespace {

// Position of the first entry equal to name without regard to case, or -1.
qsizetype indexIgnoringCase(const QList<QByteArray> &entries, QByteArrayView name)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (TextCompare::equalIgnoringCase(entries[i], name))
            return i;
    }
    return -1;
}

} // namespace

EngineCommands::EngineCommands(const ProgramDir &dir, EngineDatabase &database, EngineEditor &editor, BatchList &batch,
                               const DatabaseChoice &choice, Dialogs &dialogs, QObject *parent)
    : QObject(parent),
      m_dir(dir),
      m_database(database),
      m_editor(editor),
      m_batch(batch),
      m_choice(choice),
      m_dialogs(dialogs)
{
}

bool EngineCommands::Add()
{
    const TEngineRecord &record = m_editor.record();
    if (record.Site_Name.isEmpty()) {
        m_dialogs.warn(QStringLiteral("No Session Name"), QStringLiteral("You have no Site_Name to save."));
        return false;
    }
    // A record is refused when its cgi_url contains a batch page anywhere: the page "add.html"
    // also refuses "add.html?x=1". Empty pages are skipped because every text contains the empty
    // one.
    for (const QByteArray &page : m_batch.batchList().entries()) {
        if (!page.isEmpty() && record[EngineField::cgi_url].contains(page)) {
            m_dialogs.warn(QStringLiteral("Already Exists"),
                           QStringLiteral("This page is already included in the batch submissions."));
            return false;
        }
    }
    const qsizetype listed = indexIgnoringCase(m_database.KeyList().entries(), record.Site_Name);
    if (listed < 0) {
        // The record goes in before the name is selected, since setKeyListIndex signals at once
        // and a listener may look the record up. KeyList is sorted, so the row to select is the
        // one add() returns, not the last.
        m_database.AddEngineRecord(record);
        const qsizetype row = m_database.KeyList().add(record.Site_Name);
        m_database.EngineList().add(record.Site_Name);
        m_database.setKeyListIndex(int(row));
        return true;
    }
    if (!m_dialogs.question(QStringLiteral("Duplicate Name"),
                            QStringLiteral("This Name already exists.\nDo you wish to modify it  ?")))
        return false;
    // The record is copied: replacing may refill the fields' own source.
    const TEngineRecord replacement = record;
    m_database.ReplaceEngineRecord(replacement.Site_Name, replacement);
    // Replacing touches the record lines only, so the row found above still holds.
    m_database.setKeyListIndex(int(listed));
    return true;
}

void EngineCommands::Clear()
{
    m_editor.ClearEngineEditor();
}

void EngineCommands::Delete()
{
    const int p = m_database.keyListIndex();
    if (p < 0) {
        m_dialogs.warn(QStringLiteral("No Item"), QStringLiteral("You have not selected an item to Delete"));
        return;
    }
    const qsizetype n = m_database.KeyList().size();
    const QByteArray name = m_database.KeyList().at(p);
    const qsizetype line = m_database.EngineRecords().indexOfName(name);
    if (line >= 0)
        m_database.EngineRecords().removeAt(line);
    // The submit list may hold the name twice (two databases); the selected one goes.
    const QList<QByteArray> &submit = m_database.EngineList().entries();
    qsizetype inSubmit = submit.indexOf(name);
    if (inSubmit < 0)
        inSubmit = indexIgnoringCase(submit, name);
    if (inSubmit >= 0)
        m_database.EngineList().removeAt(inSubmit);
    m_database.setKeyListIndex(-1);
    m_database.KeyList().removeAt(p);

    if (!m_database.KeyList().isEmpty())
        m_editor.showEngine(p == n - 1 ? p - 1 : p);
    else
        m_editor.refreshExtractorRows();
    m_batch.recount(m_dialogs);
}

bool EngineCommands::Save()
{
    // With all engines loaded the records come from more than one file, while loaded() names just
    // the last, so saving in place would put them all there. The test comes before the question,
    // so saving as a custom database is refused too.
    if (m_choice.current() == DatabaseChoice::Choice::AllEngines) {
        m_dialogs.warn(QStringLiteral("Overwrite not allowed"),
                       QStringLiteral("Sorry you can not Save while All Engines are selected"));
        return false;
    }
    if (m_dialogs.question(QStringLiteral("Save As"),
                           QStringLiteral("Do you want to save this file as a custom database?")))
        return saveAsCustomDatabase();
    // Answering no to the question does not cancel: the save goes over the loaded file.
    const QString path = m_database.loaded();
    if (!m_database.loadedWhole() && !confirmSaveOverPartlyRead(m_dialogs, path))
        return false;
    const QList<QByteArray> &lines = m_database.EngineRecords().lines();
    return showingErrors(m_dialogs, [&] {
        // When writing throws, setLoaded is not reached, so a partly read file still counts as
        // partly read and the next save asks again.
        writeDatabaseLines(lines, path, isScrambledDatabasePath(path));
        m_database.setLoaded(path); // the file now holds the whole list
    });
}

bool EngineCommands::saveAsCustomDatabase()
{
    FileDialogRequest request = DatabaseChoice::customDatabaseDialog(m_dir, QStringLiteral("Custom"));
    request.defaultSuffix = QStringLiteral("cvk");
    QString path = m_dialogs.saveFile(request);
    // An empty path means that no file was chosen.
    if (path.isEmpty())
        return false;
    // Whatever the name says, the file is written scrambled: it must read back as such.
    if (DatabaseChoice::firstExtensionEnds(path, u".VRX"))
        path = path.first(path.size() - 4) + QStringLiteral(".cvk");
    // The loaded path stays as it was, so a later save in place still goes to the original file,
    // not to this copy.
    return showingErrors(m_dialogs, [&] { WriteScrambledList(m_database.EngineRecords().lines(), path); });
}

bool EngineCommands::isScrambledDatabasePath(const QString &path)
{
    // The installed names are matched in lower case only, while the custom extension is compared
    // in upper case, so "a.CVK" and "a.cvk" both count as scrambled.
    return path.contains(QStringLiteral("data.vrk")) || path.contains(QStringLiteral("engines.vrk"))
           || DatabaseChoice::isScrambledCustomPath(path);
}
