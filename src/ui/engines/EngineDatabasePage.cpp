#include "EngineDatabasePage.h"

#include "ui/widgets/FrameBatch.h"

#include "core/engines/EngineCommands.h"
#include "core/engines/EngineDatabase.h"
#include "core/engines/EngineEditor.h"
#include "core/engines/EngineExtractor.h"
#include "core/data/RemoteText.h"
#include "ui/widgets/Bindings.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/FieldRowList.h"
#include "ui/widgets/Indicator.h"
#include "ui/widgets/ListBindings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QPushButton>
#include <QToolBar>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {
// Captions come from the same table entry that names the control in fieldEdit, so label and edit
// of a field cannot drift apart. The table text is read as Latin-1.
QString caption(EngineField field)
{
    return QString::fromLatin1(engineFieldInfo(field).caption);
}
} // namespace

EngineDatabasePage::EngineDatabasePage(EngineDatabase &database, EngineEditor &editor, EngineCommands &commands,
                                       EngineExtractor &extractor, QWidget *parent)
    : QWidget(parent),
      m_database(database),
      m_editor(editor),
      m_commands(commands),
      m_extractor(extractor)
{
    // Engine list with the "Loaded" label above it.
    auto *listGroup = new QGroupBox(QStringLiteral("Engine List"), this);
    // A long path must not widen the engine list: it is cut in its middle, so that the
    // file name stays in sight, and the whole path is in the tool tip.
    m_loaded = new ElidedLabel(Qt::ElideMiddle, listGroup);
    m_loaded->setObjectName(QStringLiteral("Loaded"));
    m_keyList = new QListView(listGroup);
    m_keyList->setObjectName(QStringLiteral("KeyList"));
    m_keyList->setUniformItemSizes(true);
    m_keyList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_keyList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(m_loaded);
    listLayout->addWidget(m_keyList);

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("EditorTabs"));
    tabs->addTab(buildDescriptionTab(), QStringLiteral("Description"));
    tabs->addTab(buildContactTab(), QStringLiteral("Contact"));
    tabs->addTab(buildKeywordsTab(), QStringLiteral("Keywords"));
    tabs->addTab(buildExtractorTab(), QStringLiteral("Auto Extractor"));

    auto *catGroup = new QGroupBox(QStringLiteral("Catagory List"), this);
    m_catList = new QPlainTextEdit(catGroup);
    m_catList->setObjectName(QStringLiteral("Cat_List"));
    m_catList->setReadOnly(true);
    m_catList->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *catLayout = new QVBoxLayout(catGroup);
    catLayout->addWidget(m_catList);

    auto *work = new QHBoxLayout;
    work->addWidget(listGroup, 2);
    work->addWidget(tabs, 5);
    work->addWidget(catGroup, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildToolBar());
    layout->addLayout(work, 1);

    // Every click shows the engine again (discarding what was typed over it), like a
    // move of the selection with the keyboard does.
    bindListView(
        m_keyList, &m_database.KeyList(), [this](int row) { m_editor.KeyListClick(row); },
        [this] { return m_database.keyListIndex(); });
    // While a run goes, the page follows it a frame at a time: the engine it shows is the
    // one being submitted when the frame is drawn.
    // Only the parts that changed are drawn at the frame's end: the key list is not moved
    // back to the run's engine when only a field changed.
    m_frame = new FrameBatch(
        [this] {
            const Parts parts = std::exchange(m_dirty, {});
            if (parts.row)
                showKeyListRow();
            if (parts.record)
                showRecord();
            if (parts.catList)
                showCatList();
            if (parts.extractor)
                showExtractor();
        },
        this);
    const auto shown = [this](bool Parts::*part, void (EngineDatabasePage::*show)()) {
        return [this, part, show] {
            if (!m_followingRun) {
                (this->*show)();
                return;
            }
            m_dirty.*part = true;
            m_frame->schedule();
        };
    };
    connect(&m_database, &EngineDatabase::keyListIndexChanged, this,
            shown(&Parts::row, &EngineDatabasePage::showKeyListRow));
    connect(&m_database, &EngineDatabase::loadedChanged, this, &EngineDatabasePage::showLoaded);
    connect(&m_editor, &EngineEditor::recordChanged, this, shown(&Parts::record, &EngineDatabasePage::showRecord));
    connect(&m_editor, &EngineEditor::catListChanged, this, shown(&Parts::catList, &EngineDatabasePage::showCatList));
    connect(&m_editor, &EngineEditor::catTypesChanged, this, &EngineDatabasePage::showCatTypes);
    connect(&m_editor, &EngineEditor::extractorChanged, this,
            shown(&Parts::extractor, &EngineDatabasePage::showExtractor));
    connect(&m_extractor, &EngineExtractor::busyChanged, this, &EngineDatabasePage::showExtractorBusy);
    connect(&m_extractor, &EngineExtractor::fetchingChanged, this, &EngineDatabasePage::showFetching);

    showLoaded(m_database.loaded());
    showCatTypes();
    showRecord();
    showCatList();
    showExtractor();
    showListRow(m_keyList, m_database.keyListIndex());
    showExtractorBusy(m_extractor.isBusy());
    showFetching(m_extractor.isFetching());
}

void EngineDatabasePage::showKeyListRow()
{
    showListRow(m_keyList, m_database.keyListIndex());
}

void EngineDatabasePage::setFollowingRun(bool following)
{
    m_followingRun = following;
    if (!following)
        m_frame->flush();
}

QWidget *EngineDatabasePage::buildToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The object names do not always tell what a button does: "BitBtn4" saves and "BitBtn2" asks
    // for the crawler. Go by the caption and the connection, and keep the names if anything looks
    // widgets up by them.
    const auto button = [bar](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, bar);
        b->setObjectName(QString::fromLatin1(name));
        bar->addWidget(b);
        return b;
    };
    // The lambdas take no argument, so the checked flag that clicked carries is dropped before the
    // command is called.
    connect(button("BaseAdd", QStringLiteral("Add")), &QPushButton::clicked, this, [this] { m_commands.Add(); });
    connect(button("BaseClear", QStringLiteral("Clear")), &QPushButton::clicked, this, [this] { m_commands.Clear(); });
    connect(button("BaseDelete", QStringLiteral("Delete")), &QPushButton::clicked, this,
            [this] { m_commands.Delete(); });
    connect(button("BitBtn4", QStringLiteral("Save")), &QPushButton::clicked, this, [this] { m_commands.Save(); });
    connect(button("VSource", QStringLiteral("Source")), &QPushButton::clicked, this,
            &EngineDatabasePage::sourceRequested);
    connect(button("BitBtn2", QStringLiteral("Crawler")), &QAbstractButton::clicked, this,
            &EngineDatabasePage::crawlerRequested);
    // This button is kept in a member because setUpdating switches it later; the others are not
    // needed again once connected.
    m_update = button("UpdateButton", QStringLiteral("DB Update"));
    connect(m_update, &QPushButton::clicked, this, &EngineDatabasePage::updateRequested);
    connect(button("BaseHelp", QStringLiteral("Help")), &QPushButton::clicked, this,
            [this] { Q_EMIT helpRequested(QStringLiteral("manual.htm")); });
    return bar;
}

// Creates the edit for one record field and ties it both ways: typing goes to the editor through
// setField, and the entry in m_fields lets showRecord fill it. Call it once per field; a second
// call would replace the entry, and the earlier edit would no longer be refreshed.
QLineEdit *EngineDatabasePage::fieldEdit(EngineField field, QWidget *parent, int maxLength)
{
    QLineEdit *edit = namedLineEdit(engineFieldInfo(field).control, parent, maxLength);
    // The field is captured by value because the callback lives on after this call has returned.
    bindTyping(edit, [this, field](const QByteArray &bytes) { m_editor.setField(field, bytes); });
    m_fields[std::size_t(field)] = edit;
    return edit;
}

QWidget *EngineDatabasePage::buildDescriptionTab()
{
    auto *tab = new QWidget;
    auto *form = new QFormLayout(tab);

    // The site name is kept outside the record's field array, so it has its own member and setter
    // and does not go through fieldEdit.
    m_siteName = namedLineEdit("Site_Name", tab);
    bindTyping(m_siteName, [this](const QByteArray &bytes) { m_editor.setSiteName(bytes); });
    form->addRow(QStringLiteral("Site Name:"), m_siteName);

    auto *methodRow = new QWidget(tab);
    auto *methodLayout = new QHBoxLayout(methodRow);
    methodLayout->setContentsMargins(0, 0, 0, 0);
    m_getMethod = new QRadioButton(QStringLiteral("Get"), methodRow);
    m_getMethod->setObjectName(QStringLiteral("Get"));
    m_postMethod = new QRadioButton(QStringLiteral("Post"), methodRow);
    m_postMethod->setObjectName(QStringLiteral("Post"));
    auto *methodGroup = new QButtonGroup(methodRow);
    methodGroup->addButton(m_getMethod);
    methodGroup->addButton(m_postMethod);
    methodLayout->addWidget(m_getMethod);
    methodLayout->addWidget(m_postMethod);
    methodLayout->addStretch();
    // Listening to one button is enough, since the group allows only one to be checked. Choosing
    // "Get" unchecks "Post", which sends setPost(false); choosing "Post" sends setPost(true).
    connect(m_postMethod, &QRadioButton::toggled, this, [this](bool checked) { m_editor.setPost(checked); });
    form->addRow(caption(EngineField::Method), methodRow);

    for (EngineField field : {EngineField::Site_Url, EngineField::cgi_url, EngineField::Title_Name,
                              EngineField::Url_Name, EngineField::Desc_Name, EngineField::Catagory_Name})
        form->addRow(caption(field), fieldEdit(field, tab));

    m_catType = new QComboBox(tab);
    m_catType->setObjectName(QStringLiteral("Cat_Type"));
    m_catType->setEditable(true);
    // Without NoInsert, pressing Enter would add the typed text as a new item, although the list
    // is meant to hold just the types that the editor reports.
    m_catType->setInsertPolicy(QComboBox::NoInsert);
    // A type the box shows, typed or completed, is a choice of that type.
    bindShownText(
        m_catType->lineEdit(), [this] { return m_editor.record()[EngineField::Cat_Type]; },
        [this](const QString &text) {
            // The match is exact and minds case. With an item "Music", typing "Music" chooses that
            // type and passes on the bytes stored with the item, while "music" is not found and is
            // stored as typed text.
            const int item = m_catType->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (item >= 0)
                m_editor.Cat_TypeClick(m_catType->itemData(item).toByteArray());
            else
                m_editor.setField(EngineField::Cat_Type, typedBytes(text));
        });
    // Qt sends activated only for a choice made by the user, even of the item already current.
    // Refilling the box from code therefore never ends up in Cat_TypeClick by this path.
    connect(m_catType, &QComboBox::activated, this,
            [this](int index) { m_editor.Cat_TypeClick(m_catType->itemData(index).toByteArray()); });
    form->addRow(caption(EngineField::Cat_Type), m_catType);

    form->addRow(caption(EngineField::Hidden), fieldEdit(EngineField::Hidden, tab));
    return tab;
}

QWidget *EngineDatabasePage::buildContactTab()
{
    auto *tab = new QWidget;
    auto *grid = new QGridLayout(tab);
    // Both helpers below capture this counter by reference and move it on, so the order of their
    // calls sets the order of the rows.
    int row = 0;
    auto fullRow = [&](EngineField field) {
        grid->addWidget(new QLabel(caption(field), tab), row, 0);
        // The edit spans three grid columns, which lines its right edge up with the second edit of
        // the paired rows.
        grid->addWidget(fieldEdit(field, tab), row, 1, 1, 3);
        ++row;
    };
    auto pairRow = [&](EngineField left, EngineField right) {
        grid->addWidget(new QLabel(caption(left), tab), row, 0);
        grid->addWidget(fieldEdit(left, tab), row, 1);
        grid->addWidget(new QLabel(caption(right), tab), row, 2);
        grid->addWidget(fieldEdit(right, tab), row, 3);
        ++row;
    };
    for (EngineField field : {EngineField::Your_Name, EngineField::Last_name, EngineField::Email_Name,
                              EngineField::Company_Name, EngineField::Address1_name, EngineField::Address2_Name})
        fullRow(field);
    pairRow(EngineField::Country_Name, EngineField::City_Name);
    pairRow(EngineField::State_Name, EngineField::Zip_Name);
    pairRow(EngineField::Phone_Name, EngineField::Fax_Name);
    // Six full rows and three paired rows leave the counter at 9. That empty row takes all spare
    // height and keeps the fields together at the top.
    grid->setRowStretch(row, 1);
    return tab;
}

QWidget *EngineDatabasePage::buildKeywordsTab()
{
    auto *tab = new QWidget;
    auto *group = new QGroupBox(QStringLiteral("Keyword Variables"), tab);
    auto *grid = new QGridLayout(group);
    // Sixteen keywords fill two blocks of eight rows. Keyword 8 has its caption at row 7, column
    // 0; keyword 9 starts the second block at row 0, column 2; keyword 16 ends it at row 7. Each
    // edit stands one column to the right of its caption.
    for (int n = 1; n <= 16; ++n) {
        const EngineField field = keywordField(n);
        const int column = n <= 8 ? 0 : 2;
        const int row = (n - 1) % 8;
        grid->addWidget(new QLabel(caption(field), group), row, column);
        grid->addWidget(fieldEdit(field, group, 150), row, column + 1);
    }
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(group);
    layout->addStretch();
    return tab;
}

QWidget *EngineDatabasePage::buildExtractorTab()
{
    auto *tab = new QWidget;
    m_get = new QPushButton(QStringLiteral("Get"), tab);
    m_get->setObjectName(QStringLiteral("Startda"));
    m_abort = new QPushButton(QStringLiteral("Abort"), tab);
    m_abort->setObjectName(QStringLiteral("Stopda"));
    m_address = namedLineEdit("Edit1", tab);
    m_address->setText(QStringLiteral("http://"));
    m_indicator = indicatorPanel("Panel10", tab);
    auto *row = new QHBoxLayout;
    row->addWidget(m_get);
    row->addWidget(m_abort);
    row->addWidget(new QLabel(QStringLiteral("URL:"), tab));
    row->addWidget(m_address, 1);
    row->addWidget(m_indicator);

    m_extractorList = fieldRowList("ListView1", tab);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(row);
    layout->addWidget(m_extractorList, 1);

    // The address is read at the moment of the click, so later typing does not affect a fetch
    // already asked for.
    connect(m_get, &QPushButton::clicked, this, [this] { m_extractor.Get(typedBytes(m_address->text())); });
    // Enter in the address box does what "Get" does, while "Get" can be pressed.
    connect(m_address, &QLineEdit::returnPressed, m_get, &QPushButton::click);
    // Abort only passes the request on. The buttons change when the extractor reports through
    // busyChanged, not here.
    connect(m_abort, &QPushButton::clicked, this, [this] { m_extractor.Abort(); });
    return tab;
}

void EngineDatabasePage::showLoaded(const QString &path)
{
    m_loaded->setText(path);
}

// Writes the whole record over the widgets, so text in an edit that the editor did not take up is
// lost.
void EngineDatabasePage::showRecord()
{
    const TEngineRecord &record = m_editor.record();
    showBytes(m_siteName, record.Site_Name);
    // The field number indexes both m_fields and the record's array. Method and category type have
    // widgets of their own and no entry made by fieldEdit, so empty entries must be skipped; those
    // two are filled below.
    for (int f = 0; f < EngineFieldCount; ++f) {
        if (QLineEdit *edit = m_fields[std::size_t(f)])
            showBytes(edit, record.fields[std::size_t(f)]);
    }
    showBytes(m_catType->lineEdit(), record[EngineField::Cat_Type]);
    // Setting the buttons from the record would otherwise fire toggled and send setPost back to
    // the editor as if the user had chosen. Both blocks last until the function ends.
    const QSignalBlocker blockGet(m_getMethod);
    const QSignalBlocker blockPost(m_postMethod);
    // Both calls are needed, because Qt refuses to uncheck the checked button of an exclusive
    // group. Going from Post to Get, the first call does nothing, and the second checks "Get" and
    // thereby clears "Post".
    m_postMethod->setChecked(record.isPost());
    m_getMethod->setChecked(!record.isPost());
}

// Replaces the whole text each time; an empty list leaves an empty box.
void EngineDatabasePage::showCatList()
{
    QStringList lines;
    for (const QByteArray &name : m_editor.catList())
        lines << shownText(name);
    m_catList->setPlainText(lines.join(u'\n'));
}

void EngineDatabasePage::showCatTypes()
{
    // Refilling the items changes the text only for a moment: nothing of it is stored.
    const QSignalBlocker block(m_catType);
    // The line edit inside the box sends its own signals, so blocking the combo box alone would
    // still let the text changes through.
    const QSignalBlocker blockText(m_catType->lineEdit());
    // The text must be saved before clear() empties the box. The first item added to an empty
    // combo box also becomes current and puts its own text there. A half-typed "Mus" is thus put
    // back at the end and survives the refill.
    const QString text = m_catType->currentText();
    m_catType->clear();
    // Each item carries the displayed text and, as its data, the original bytes. Choosing an item
    // passes on those bytes, so nothing is lost by converting the text back.
    for (const QByteArray &type : m_editor.catTypes())
        m_catType->addItem(shownText(type), type);
    m_catType->setEditText(text);
}

// The rows are taken from the editor and not from the extractor, so this list follows
// extractorChanged, whatever caused the change.
void EngineDatabasePage::showExtractor()
{
    showFieldRows(m_extractorList, m_editor.extractorValues());
}

// Exactly one of the two buttons is enabled at a time. A disabled "Get" also ignores click(), so
// Enter in the address box does nothing during a run.
void EngineDatabasePage::showExtractorBusy(bool busy)
{
    m_get->setEnabled(!busy);
    m_abort->setEnabled(busy);
}

void EngineDatabasePage::showFetching(bool fetching)
{
    showIndicator(m_indicator, fetching);
}

// The page does not run the update itself: it emits updateRequested and is told here when one
// starts or ends. While the button is disabled, it cannot ask for a second one.
void EngineDatabasePage::setUpdating(bool updating)
{
    m_update->setEnabled(!updating);
}
