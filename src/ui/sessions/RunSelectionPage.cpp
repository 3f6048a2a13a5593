/*
 * Builds the page on which a run is prepared: the engine database, the report option, the queue of
 * sessions and the engines left out. The page keeps no choices of its own: clicks go to
 * DatabaseChoice and RunSelection, and changes come back through signals and the models behind the
 * lists. The database choice travels both ways, so showChoice blocks a button's signals while it
 * follows the model. The click handlers use the objects passed in by reference, so these must
 * outlive the page.
 */
#include "RunSelectionPage.h"

#include "core/sessions/RunSelection.h"
#include "core/data/TextListModel.h"
#include "core/engines/EngineDatabase.h"
#include "core/engines/BatchList.h"
#include "ui/widgets/ListBindings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QRadioButton *choiceButton(const QString &text, const char *objectName, QWidget *parent)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    return button;
}

// A list in a titled group (the view's parent); every list of this page lets several entries be selected.
QListView *groupedList(const QString &title, const char *objectName, QAbstractItemModel *model, QWidget *parent)
{
    // The view is a child of the group box, so callers lay out parentWidget() and not the view.
    // Adding the view itself to another layout would pull it out of its titled frame.
    auto *group = new QGroupBox(title, parent);
    auto *view = new QListView(group);
    view->setObjectName(QString::fromLatin1(objectName));
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setUniformItemSizes(true);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(view);
    return view;
}

QToolButton *arrowButton(const char *objectName, Qt::ArrowType arrow, const QString &hint, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setArrowType(arrow);
    button->setToolTip(hint);
    return button;
}

// The two arrow buttons stacked between two lists.
QWidget *arrowColumn(QToolButton *forward, QToolButton *back, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->addStretch();
    layout->addWidget(forward);
    layout->addWidget(back);
    layout->addStretch();
    return column;
}

} // namespace

// The check boxes, the database choice and the engine count each read the present value once and
// then follow a change signal, so nothing has to change before the page shows the right state.
RunSelectionPage::RunSelectionPage(DatabaseChoice &choice, RunSelection &selection, TextListModel &savedSessions,
                                   EngineDatabase &engines, BatchList &batch, QWidget *parent)
    : QWidget(parent),
      m_choice(choice),
      m_selection(selection)
{
    auto *strip = new QHBoxLayout;
    strip->addWidget(buildDatabaseChoice());

    auto *reports = new QCheckBox(QStringLiteral("Generate Reports"), this);
    reports->setObjectName(QStringLiteral("GenerateReports"));
    reports->setChecked(m_selection.generateReports());
    connect(reports, &QCheckBox::toggled, &m_selection, &RunSelection::setGenerateReports);
    // The box and RunSelection follow each other. This does not run in circles, because setChecked
    // with the state the box already has emits no toggled.
    connect(&m_selection, &RunSelection::generateReportsChanged, reports, &QCheckBox::setChecked);
    strip->addWidget(reports);

    // Set by the database choices, never by the user.
    auto *includeBatch = m_includeBatch = new QCheckBox(QStringLiteral("Include batch  Submissions"), this);
    // The box is a child of the page but goes into no layout, and the explicit setVisible(false)
    // keeps it hidden when the page is shown. It still mirrors BatchList and is locked together
    // with the database choices.
    includeBatch->setObjectName(QStringLiteral("IncludeBatch"));
    includeBatch->setChecked(batch.includeBatch());
    includeBatch->setVisible(false);
    connect(&batch, &BatchList::includeBatchChanged, includeBatch, &QCheckBox::setChecked);
    strip->addStretch();

    auto *help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("SessionHelp"));
    help->setToolTip(QStringLiteral("Jump to help"));
    connect(help, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(QStringLiteral("session.htm")); });
    strip->addWidget(help);

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SelectionTabs"));
    // The builders make their tab without a parent; addTab takes over its ownership.
    tabs->addTab(buildSessionTab(savedSessions), QStringLiteral("Session Selection"));
    tabs->addTab(buildEngineTab(engines, batch), QStringLiteral("Search Engine Selection"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(strip);
    layout->addWidget(tabs, 1);
}

QWidget *RunSelectionPage::buildDatabaseChoice()
{
    auto *group = new QGroupBox(QStringLiteral("Database"), this);
    m_searchEngines = choiceButton(QStringLiteral("Search Engines"), "SearchEngines", group);
    m_classifieds = choiceButton(QStringLiteral("Classifieds/FFA's"), "Classifieds", group);
    m_customDatabase = choiceButton(QStringLiteral("Custom Database"), "CustomDatabase", group);
    m_allEngines = choiceButton(QStringLiteral("All Engines"), "AllEngines", group);
    // The group is exclusive by default: checking one button unchecks the one before, which then
    // emits toggled(false). The handlers below act on true, so going from "Search Engines" to
    // "Classifieds/FFA's" calls chooseClassifieds and nothing for the button left behind.
    auto *buttons = new QButtonGroup(group);
    auto *row = new QHBoxLayout(group);
    for (QRadioButton *button : {m_searchEngines, m_classifieds, m_customDatabase, m_allEngines}) {
        buttons->addButton(button);
        row->addWidget(button);
    }

    // A choice acts when it becomes selected; "Custom Database" acts on every click, so
    // that choosing it again opens another file.
    connect(m_searchEngines, &QRadioButton::toggled, this, [this](bool on) {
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
    // setChecked does not emit clicked, so showChoice can select this button without calling
    // chooseCustomDatabase.
    connect(m_customDatabase, &QRadioButton::clicked, this, [this] { m_choice.chooseCustomDatabase(); });
    connect(&m_choice, &DatabaseChoice::currentChanged, this, &RunSelectionPage::showChoice);
    showChoice(m_choice.current());
    return group;
}

QWidget *RunSelectionPage::buildSessionTab(TextListModel &savedSessions)
{
    auto *tab = new QWidget;
    QListView *saved = groupedList(QStringLiteral("Saved Sessions"), "SesList2", &savedSessions, tab);
    saved->setToolTip(QStringLiteral("List of saved sessions."));
    QListView *queue = groupedList(QStringLiteral("Sessions to submit"), "SubList", &m_selection.SubList(), tab);
    QToolButton *add = arrowButton("SpeedButton3", Qt::RightArrow,
                                   QStringLiteral("Move selected session to sessions to submit box."), tab);
    QToolButton *remove = arrowButton("SpeedButton4", Qt::LeftArrow,
                                      QStringLiteral("Remove selected session from submissions to submit box."), tab);
    // The current row goes along with the selected ones; it is -1 when the saved list has no
    // current entry.
    connect(add, &QToolButton::clicked, this,
            [this, saved] { m_selection.SpeedButton3Click(selectedRows(saved), saved->currentIndex().row()); });
    connect(remove, &QToolButton::clicked, this, [this, queue] { m_selection.SpeedButton4Click(selectedRows(queue)); });

    auto *layout = new QHBoxLayout(tab);
    layout->addWidget(saved->parentWidget(), 1);
    layout->addWidget(arrowColumn(add, remove, tab));
    layout->addWidget(queue->parentWidget(), 1);
    return tab;
}

QWidget *RunSelectionPage::buildEngineTab(EngineDatabase &engines, BatchList &batch)
{
    auto *tab = new QWidget;
    QListView *submit = groupedList(QStringLiteral("Engine Submit List"), "EngineList", &engines.EngineList(), tab);
    QListView *ignore = groupedList(QStringLiteral("Engine Ignore List"), "ExcludeList", &engines.ExcludeList(), tab);
    QToolButton *toIgnore = arrowButton("SpeedButton1", Qt::RightArrow, QString(), tab);
    QToolButton *toSubmit = arrowButton("SpeedButton2", Qt::LeftArrow, QString(), tab);
    // Each arrow hands over the rows selected at the moment of the click, taken from the list it
    // points away from.
    connect(toIgnore, &QToolButton::clicked, this,
            [this, submit] { m_selection.SpeedButton1Click(selectedRows(submit)); });
    connect(toSubmit, &QToolButton::clicked, this,
            [this, ignore] { m_selection.SpeedButton2Click(selectedRows(ignore)); });

    auto *countGroup = new QGroupBox(QStringLiteral("Engine Count"), tab);
    auto *count = new QLabel(countGroup);
    count->setObjectName(QStringLiteral("Bcount"));
    count->setAlignment(Qt::AlignCenter);
    count->setStyleSheet(QStringLiteral("background-color: black; color: #00ff00; padding: 4px;"));
    count->setText(QString::number(batch.engineCount()));
    // The label is the context object, so the connection ends with it and no later count reaches a
    // deleted label.
    connect(&batch, &BatchList::engineCountChanged, count, [count](qint64 n) { count->setText(QString::number(n)); });
    auto *countLayout = new QVBoxLayout(countGroup);
    countLayout->addWidget(count);
    QListView *batchPages = groupedList(QStringLiteral("Batch List"), "ListBox3", &batch.batchList(), tab);
    // Undoes the multiple selection set by groupedList: the batch pages are for reading, and no
    // button here acts on them.
    batchPages->setSelectionMode(QAbstractItemView::NoSelection);
    auto *rightColumn = new QWidget(tab);
    auto *right = new QVBoxLayout(rightColumn);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(countGroup);
    right->addWidget(batchPages->parentWidget(), 1);

    // The lists' widths are the user's: the batch pages' addresses are long.
    auto *columns = new QSplitter(Qt::Horizontal, tab);
    columns->setObjectName(QStringLiteral("EngineColumns"));
    columns->setChildrenCollapsible(false);
    columns->addWidget(submit->parentWidget());
    columns->addWidget(arrowColumn(toIgnore, toSubmit, tab));
    columns->addWidget(ignore->parentWidget());
    columns->addWidget(rightColumn);
    // Each pair is a splitter index and its stretch, so the pairs must follow the order of the
    // addWidget calls above. The engine lists get 2, the count column 1 and the arrow column 0, so
    // added width goes to the lists and the count.
    for (const auto &[column, stretch] : {std::pair{0, 2}, std::pair{1, 0}, std::pair{2, 2}, std::pair{3, 1}})
        columns->setStretchFactor(column, stretch);
    auto *layout = new QHBoxLayout(tab);
    layout->addWidget(columns);
    return tab;
}

void RunSelectionPage::showChoice(DatabaseChoice::Choice choice)
{
    QRadioButton *button = nullptr;
    // button is null until a case sets it and is used right after the switch, so a new Choice
    // value needs a case here.
    switch (choice) {
    case DatabaseChoice::Choice::SearchEngines:
        button = m_searchEngines;
        break;
    case DatabaseChoice::Choice::Classifieds:
        button = m_classifieds;
        break;
    case DatabaseChoice::Choice::CustomDatabase:
        button = m_customDatabase;
        break;
    case DatabaseChoice::Choice::AllEngines:
        button = m_allEngines;
        break;
    }
    if (button->isChecked())
        return;
    // Without the block, setChecked would emit toggled(true) and choose again what the model has
    // already chosen. The button being left is not blocked, but the handlers ignore its
    // toggled(false).
    const QSignalBlocker block(button);
    button->setChecked(true);
}

void RunSelectionPage::setRunLocked(bool locked)
{
    // The casts give the list one element type, which a mix of QRadioButton and QCheckBox pointers
    // does not have. The lists, the arrows and the report box are not in it and stay usable during
    // a run.
    for (QWidget *w : {static_cast<QWidget *>(m_searchEngines), static_cast<QWidget *>(m_classifieds),
                       static_cast<QWidget *>(m_customDatabase), static_cast<QWidget *>(m_allEngines),
                       static_cast<QWidget *>(m_includeBatch)})
        w->setEnabled(!locked);
}
