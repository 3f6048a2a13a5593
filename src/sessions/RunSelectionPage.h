#pragma once

#include "engines/DatabaseChoice.h"

#include <QWidget>

class QRadioButton;

// The notebook page "Step2 Session": the choice of the engine database.
class RunSelectionPage : public QWidget
{
    Q_OBJECT
public:
    explicit RunSelectionPage(DatabaseChoice &choice, QWidget *parent = nullptr);

private:
    void showChoice(DatabaseChoice::Choice choice);

    DatabaseChoice &m_choice;
    QRadioButton *m_searchEngines = nullptr;
    QRadioButton *m_classifieds = nullptr;
    QRadioButton *m_customDatabase = nullptr;
    QRadioButton *m_allEngines = nullptr;
};
