#pragma once

#include "core/data/Dialogs.h"
#include "core/data/ProgramDir.h"

#include <QObject>

class BatchList;
class Dialogs;
class EngineDatabase;
class EngineEditor;

// The four ways of choosing the loaded engine database ("Search Engines",
// "Classifieds/FFA's", "All Engines", "Custom Database"). Each loads its file(s), refills
// the engine lists, sets the batch choice, and ends by applying the ignore list.
class DatabaseChoice : public QObject
{
    Q_OBJECT
public:
    enum class Choice {
        SearchEngines,
        Classifieds,
        AllEngines,
        CustomDatabase
    };
    Q_ENUM(Choice)

    DatabaseChoice(const ProgramDir &dir, EngineDatabase &database, EngineEditor &editor, BatchList &batch,
                   Dialogs &dialogs, QObject *parent = nullptr);

    // The selected choice; "Classifieds/FFA's" at start-up.
    Choice current() const { return m_current; }

    void chooseSearchEngines();
    void chooseClassifieds();
    void chooseAllEngines();
    // Asks for a file; loads it when the user confirms one.
    void chooseCustomDatabase();

    // Loads one custom database file: scrambled when the upper-cased path ends with its
    // first ".CVK", plain text otherwise. Used once a file has been confirmed.
    void loadCustomDatabase(const QString &path);

    // The file dialog of custom databases: their filter, in the custom database folder.
    static FileDialogRequest customDatabaseDialog(const ProgramDir &dir, const QString &fileName);

    // Whether the path names a scrambled custom database.
    static bool isScrambledCustomPath(const QString &path);
    // Whether the first occurrence of the extension (upper case) in the upper-cased name
    // ends the name: "a.cvk" does, "a.cvk.txt" and "a.cvk.cvk" do not.
    static bool firstExtensionEnds(const QString &name, QStringView upperExtension);

Q_SIGNALS:
    void currentChanged(DatabaseChoice::Choice choice);

private:
    void select(Choice choice);
    template<typename Steps> void run(Steps steps);

    ProgramDir m_dir;
    EngineDatabase &m_database;
    EngineEditor &m_editor;
    BatchList &m_batch;
    Dialogs &m_dialogs;
    Choice m_current = Choice::Classifieds;
};
