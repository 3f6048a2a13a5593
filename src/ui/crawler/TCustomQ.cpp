/*
 * Builds the window in which custom query profiles are viewed and edited, and ties it to a
 * CustomQueries object that holds the values. Typing into a field copies the shown profile,
 * changes one member and hands it back with setShown; the object's signals lead to the show
 * methods, which fill the widgets. The constructor builds the widgets first, then connects the
 * signals and calls each show method, since the signals tell only of later changes. The queries
 * object is held by reference and must outlive the window.
 */
#include "TCustomQ.h"

#include "core/crawler/CustomQueries.h"
#include "core/data/TextCodec.h"
#include "ui/widgets/Bindings.h"
#include "ui/widgets/Memos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Values that cannot be typed into are shown in silver; while a profile is made or
// edited they take the program's colours for fields.
const char *const ReadOnlyStyle = R"(
QLineEdit[readOnly="true"], QPlainTextEdit[readOnly="true"] {
    background-color: silver; color: black;
}
)";

} // namespace

// Qt::Window makes it a window of its own even when it has a parent, which then still deletes it.
TCustomQ::TCustomQ(CustomQueries &queries, QWidget *parent) : QWidget(parent, Qt::Window), m_queries(queries)
{
    setObjectName(QStringLiteral("CustomQ"));
    setWindowTitle(QStringLiteral("CustomQ"));
    setStyleSheet(QString::fromLatin1(ReadOnlyStyle));
    resize(760, 560);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(buildCrawlerOptions(), 1);
    panelLayout->addWidget(buildSearchOptions(), 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildTopBar());
    layout->addWidget(panel, 1);

    connect(&queries, &CustomQueries::shownChanged, this, &TCustomQ::showValues);
    connect(&queries, &CustomQueries::modeChanged, this, &TCustomQ::showMode);
    connect(&queries, &CustomQueries::keyIndexChanged, this, &TCustomQ::showKeyIndex);
    connect(&queries, &CustomQueries::nameTextChanged, this, &TCustomQ::showNameText);
    connect(&queries, &CustomQueries::stringCountChanged, this, &TCustomQ::showStringCount);
    showValues();
    showMode();
    showKeyIndex(queries.keyIndex());
    showNameText();
    showStringCount(queries.stringCount());
}

QWidget *TCustomQ::buildTopBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Custom List"), bar));
    m_keyList = new QComboBox(bar);
    m_keyList->setObjectName(QStringLiteral("CkeyList"));
    m_keyList->setEditable(true);
    // Pressing Return in the edit field would otherwise insert the typed text into the model,
    // which is the queries object's own list.
    m_keyList->setInsertPolicy(QComboBox::NoInsert);
    m_keyList->setModel(&m_queries.CkeyList());
    // The line edit exists only because of setEditable(true) above.
    m_keyList->lineEdit()->setMaxLength(int(CustomQueries::MaxNameLength));
    m_keyList->setMinimumWidth(200);
    row->addWidget(m_keyList, 1);
    // textEdited comes from the user's editing and not from setEditText, so showNameText does not
    // feed the name back.
    connect(m_keyList->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &text) { m_queries.setNameText(typedBytes(text)); });
    connect(m_keyList, &QComboBox::activated, this, [this](int row) {
        // The name is taken from the list by row rather than from the edit field; a row outside
        // the list leaves it as it was.
        if (row >= 0 && row < m_queries.CkeyList().size())
            m_queries.setNameText(m_queries.CkeyList().at(row));
        m_queries.CkeyListClick();
    });

    CustomQueries *queries = &m_queries;
    const auto button = [this, bar, row, queries](const char *name, const QString &caption,
                                                  void (CustomQueries::*click)()) {
        auto *b = new QPushButton(caption, bar);
        b->setObjectName(QString::fromLatin1(name));
        // The handler copies both pointers, because the arguments of this helper are gone by the
        // time of a click.
        connect(b, &QPushButton::clicked, this, [queries, click] { (queries->*click)(); });
        row->addWidget(b);
    };
    button("Button1", QStringLiteral("New"), &CustomQueries::Button1Click);
    button("Button3", QStringLiteral("Edit"), &CustomQueries::Button3Click);
    auto *save = new QPushButton(QStringLiteral("Save"), bar);
    save->setObjectName(QStringLiteral("Button2"));
    connect(save, &QPushButton::clicked, this, [this] { m_queries.Button2Click(); });
    row->addWidget(save);
    button("Button6", QStringLiteral("Cancel"), &CustomQueries::Button6Click);
    button("Button5", QStringLiteral("Delete"), &CustomQueries::Button5Click);
    auto *help = new QPushButton(QStringLiteral("Help"), bar);
    help->setObjectName(QStringLiteral("Button4"));
    // Help does not touch the queries; it emits a page name for a listener to act on.
    connect(help, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(QStringLiteral("settings.htm")); });
    row->addWidget(help);
    return bar;
}

QWidget *TCustomQ::buildCrawlerOptions()
{
    auto *group = new QGroupBox(QStringLiteral("Crawler Options"), this);
    auto *timeOut = new QGroupBox(QStringLiteral("Time Out Options"), group);
    auto *grid = new QGridLayout(timeOut);
    m_kb = namedLineEdit("Ckb", timeOut);
    m_sec = namedLineEdit("Csec", timeOut);
    grid->addWidget(new QLabel(QStringLiteral("Load Max Size: Kb"), timeOut), 0, 0);
    grid->addWidget(m_kb, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Time out: sec"), timeOut), 1, 0);
    grid->addWidget(m_sec, 1, 1);
    m_accept = namedMemo("Memo3", this);
    m_ignore = namedMemo("Memo1", this);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(timeOut);
    layout->addWidget(memoGroup(QStringLiteral("Extract Urls Containing"), m_accept, this), 1);
    layout->addWidget(memoGroup(QStringLiteral("Ignore Urls Containing"), m_ignore, this), 1);

    bindValue(m_kb, &QueryProfile::load);
    bindValue(m_sec, &QueryProfile::timeout);
    return group;
}

// Gives the edit a handler that works on the profile shown at the time of typing, not at the time
// of binding. The member pointer picks the field: bound to &QueryProfile::load, typing 50 sets
// load to "50" and carries the other fields over unchanged.
void TCustomQ::bindValue(QLineEdit *edit, QByteArray QueryProfile::*value)
{
    bindTyping(edit, [this, value](const QByteArray &text) {
        QueryProfile p = m_queries.shown();
        p.*value = text;
        m_queries.setShown(p);
    });
}

QWidget *TCustomQ::buildSearchOptions()
{
    auto *group = new QGroupBox(QStringLiteral("Search Engine Options"), this);
    auto *starting = new QGroupBox(QStringLiteral("Starting Points"), group);
    auto *row = new QHBoxLayout(starting);
    m_stringCount = new QLabel(QStringLiteral("0"), starting);
    m_stringCount->setObjectName(QStringLiteral("StrCount"));
    m_string = namedLineEdit("Cstring", starting);
    row->addWidget(m_stringCount);
    row->addWidget(new QLabel(QStringLiteral("String #:"), starting));
    row->addWidget(m_string, 1);
    m_terms1 = namedMemo("Terms1", this);
    m_terms2 = namedMemo("Terms2", this);
    m_bonus1 = namedMemo("Bonus1", this);
    m_bonus2 = namedMemo("Bonus2", this);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(starting);
    layout->addWidget(memoGroup(QStringLiteral("Boolean Keywords Main"), m_terms1, this), 1);
    layout->addWidget(memoGroup(QStringLiteral("And 1 Keywords"), m_terms2, this), 1);
    layout->addWidget(memoGroup(QStringLiteral("And 2 Keywords"), m_bonus1, this), 1);
    layout->addWidget(memoGroup(QStringLiteral("And 3 Keywords"), m_bonus2, this), 1);

    bindValue(m_string, &QueryProfile::string);
    // Terms1Change, Terms2Change, Bonus1Change, Bonus2Change and the two filter lists: the
    // list typed into replaces that list alone, so the others keep their bytes.
    const std::array<std::pair<QPlainTextEdit *, QList<QByteArray> QueryProfile::*>, 6> lists{{
        {m_accept, &QueryProfile::accept},
        {m_ignore, &QueryProfile::ignore},
        {m_terms1, &QueryProfile::terms1},
        {m_terms2, &QueryProfile::terms2},
        {m_bonus1, &QueryProfile::bonus1},
        {m_bonus2, &QueryProfile::bonus2},
    }};
    for (const auto &[edit, list] : lists) {
        // The widget and member pointers are copied, as the local table is gone when text changes.
        // textChanged does not tell typing from text set by the program, so a memo filled without
        // blocking its signals would come back here as an edit.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit = edit, list = list] {
            QueryProfile p = m_queries.shown();
            p.*list = memoLines(edit);
            m_queries.setShown(p);
        });
    }
    return group;
}

// Refreshes all nine fields, whichever one changed, because the slot takes no detail from
// shownChanged.
void TCustomQ::showValues()
{
    const QueryProfile &p = m_queries.shown();
    showBytes(m_kb, p.load);
    showBytes(m_sec, p.timeout);
    showBytes(m_string, p.string);
    showLines(m_accept, p.accept);
    showLines(m_ignore, p.ignore);
    showLines(m_terms1, p.terms1);
    showLines(m_terms2, p.terms2);
    showLines(m_bonus1, p.bonus1);
    showLines(m_bonus2, p.bonus2);
}

void TCustomQ::showMode()
{
    // Only the nine profile fields are switched here; this method leaves the name box and the
    // buttons as they are in both modes.
    const bool editing = m_queries.isEditing();
    const QList<QWidget *> values{m_kb, m_sec, m_string, m_accept, m_ignore, m_terms1, m_terms2, m_bonus1, m_bonus2};
    for (QWidget *w : values) {
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setReadOnly(!editing);
        else if (auto *memoEdit = qobject_cast<QPlainTextEdit *>(w))
            memoEdit->setReadOnly(!editing);
        // The style sheet chooses the colour by the read-only property.
        w->style()->unpolish(w);
        // Polishing again matches the style rules anew; Qt does not do so by itself when a
        // property changes, and the field would keep its former colour.
        w->style()->polish(w);
    }
}

void TCustomQ::showKeyIndex(int row)
{
    const QSignalBlocker block(m_keyList);
    m_keyList->setCurrentIndex(row);
    // setCurrentIndex puts the row's text into the edit field, or clears it for row -1, so the
    // name held by the queries is written back afterwards.
    showNameText();
}

void TCustomQ::showNameText()
{
    const QString text = shownText(m_queries.nameText());
    // Writing the same text again would move the cursor to the end while the user types in the
    // middle of a name.
    if (m_keyList->currentText() != text)
        m_keyList->setEditText(text);
}

void TCustomQ::showStringCount(qint64 count)
{
    m_stringCount->setText(QString::number(count));
}
