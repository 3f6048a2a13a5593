#pragma once

#include "core/engines/DatabaseChoice.h"

#include <QWidget>

class BatchList;
class QCheckBox;
class EngineDatabase;
class QListView;
class QRadioButton;
class RunSelection;
class TextListModel;

// The notebook page "Step2 Session": the choice of the engine database, the report and
// batch check boxes, the queue of sessions to submit and the engines left out.
class RunSelectionPage : public QWidget
{
    Q_OBJECT
public:
    RunSelectionPage(DatabaseChoice &choice, RunSelection &selection, TextListModel &savedSessions,
                     EngineDatabase &engines, BatchList &batch, QWidget *parent = nullptr);

    // While a run goes the database choices and the batch check box cannot change.
    void setRunLocked(bool locked);

Q_SIGNALS:
    // The help page that belongs to this step.
    void helpRequested(const QString &file);

private:
    QWidget *buildDatabaseChoice();
    QWidget *buildSessionTab(TextListModel &savedSessions);
    QWidget *buildEngineTab(EngineDatabase &engines, BatchList &batch);
    void showChoice(DatabaseChoice::Choice choice);

    DatabaseChoice &m_choice;
    RunSelection &m_selection;
    QRadioButton *m_searchEngines = nullptr;
    QRadioButton *m_classifieds = nullptr;
    QRadioButton *m_customDatabase = nullptr;
    QRadioButton *m_allEngines = nullptr;
    QCheckBox *m_includeBatch = nullptr;
};
