#pragma once

#include "core/data/ProgramDir.h"

#include <QObject>

class BatchList;
class DatabaseChoice;
class Dialogs;
class EngineDatabase;
class EngineEditor;

// The tool bar commands of the engine database page: the record in the editor's fields
// goes into the loaded database (Add), the fields are emptied (Clear), the selected
// engine goes (Delete), and the database goes to a file (Save). Add and Delete change
// the database in memory only; nothing reaches a file without Save.
class EngineCommands : public QObject
{
    Q_OBJECT
public:
    EngineCommands(const ProgramDir &dir, EngineDatabase &database, EngineEditor &editor, BatchList &batch,
                   const DatabaseChoice &choice, Dialogs &dialogs, QObject *parent = nullptr);

    // Adds the record in the fields as a new engine or, when the user agrees, over the
    // engine of the same name. True when the database changed.
    bool Add();
    void Clear();
    void Delete();
    // Saves in place or, when the user wants it, as a new custom database. True when a
    // file was written.
    bool Save();

    // Whether the path names one of the installed databases or a custom database kept
    // scrambled; any other file is saved as plain text.
    static bool isScrambledDatabasePath(const QString &path);

private:
    bool saveAsCustomDatabase();

    ProgramDir m_dir;
    EngineDatabase &m_database;
    EngineEditor &m_editor;
    BatchList &m_batch;
    const DatabaseChoice &m_choice;
    Dialogs &m_dialogs;
};
