/*
 * Shows four radio buttons for the engine database and keeps them in step with DatabaseChoice in
 * both directions. Selecting a button calls the matching choose method; the currentChanged signal
 * comes back to showChoice, which checks the button without raising its signals, so a change made
 * elsewhere does not call the choose methods again. The page holds the choice by reference, so
 * that object must outlive it.
 */
#include "RunSelectionPage.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
QRadioButton *choiceButton(const QString &text, const char *objectName, QWidget *parent)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    return button;
}
} // namespace

RunSelectionPage::RunSelectionPage(DatabaseChoice &choice, QWidget *parent)
    : QWidget(parent), m_choice(choice)
{
    auto *group = new QGroupBox(QStringLiteral("Database"), this);
    m_searchEngines = choiceButton(QStringLiteral("Search Engines"), "SearchEngines", group);
    m_classifieds = choiceButton(QStringLiteral("Classifieds/FFA's"), "Classifieds", group);
    m_customDatabase = choiceButton(QStringLiteral("Custom Database"), "CustomDatabase", group);
    m_allEngines = choiceButton(QStringLiteral("All Engines"), "AllEngines", group);
    auto *buttons = new QButtonGroup(group);
    auto *row = new QHBoxLayout(group);
    for (QRadioButton *button : {m_searchEngines, m_classifieds, m_customDatabase, m_allEngines}) {
        buttons->addButton(button);
        row->addWidget(button);
    }
    row->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();

    // A choice acts when it becomes selected; "Custom Database" acts on every click, so
    // that choosing it again opens another file.
    connect(m_searchEngines, &QRadioButton::toggled, this, [this](bool on) {
        // toggled also comes, with false, for the button that loses the selection; that one must
        // not act.
        if (on)
            m_choice.chooseSearchEngines();
    });
    connect(m_classifieds, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_choice.chooseClassifieds();
    });
    connect(m_allEngines, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_choice.chooseAllEngines();
    });
    connect(m_customDatabase, &QRadioButton::clicked, this, [this] { m_choice.chooseCustomDatabase(); });
    connect(&m_choice, &DatabaseChoice::currentChanged, this, &RunSelectionPage::showChoice);
    // currentChanged tells only of later changes, so the present choice is shown once here.
    showChoice(m_choice.current());
}

void RunSelectionPage::showChoice(DatabaseChoice::Choice choice)
{
    QRadioButton *button = nullptr;
    switch (choice) {
    case DatabaseChoice::Choice::SearchEngines: button = m_searchEngines; break;
    case DatabaseChoice::Choice::Classifieds: button = m_classifieds; break;
    case DatabaseChoice::Choice::CustomDatabase: button = m_customDatabase; break;
    case DatabaseChoice::Choice::AllEngines: button = m_allEngines; break;
    }
    // Already checked, as when the user's own click caused the change.
    if (button->isChecked())
        return;
    // Only this button is silenced; the group still unchecks the previous one, whose
    // toggled(false) the handlers ignore.
    const QSignalBlocker block(button);
    button->setChecked(true);
}
