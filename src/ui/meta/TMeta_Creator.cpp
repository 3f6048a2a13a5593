/*
 * Lets the user edit the tag set, the tag block and the document held by a MetaCreator, with the
 * widgets as mere views of them. An edit in a field copies the creator's set, changes one value
 * and hands the whole set back; in the other direction the creator's signals lead to the show
 * methods, which fill the widgets. The build methods create the widgets and enter the value boxes
 * in m_values, so they must run before the signals are connected and before the first show calls.
 */
#include "TMeta_Creator.h"

#include "core/data/TextCodec.h"
#include "core/meta/MetaCreator.h"
#include "ui/meta/MetaHighlighter.h"
#include "ui/help/HelpPage.h"
#include "ui/widgets/Bindings.h"
#include "ui/widgets/ListBindings.h"
#include "ui/widgets/Memos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Where a value's edit box keeps the number of characters the user may type.
const char *const TypingLimit = "typingLimit";

// The viewers colour their text on white, whatever the program's fields look like.
const char *const ViewerStyle = "QPlainTextEdit { background-color: white; color: black; }";

} // namespace

// The creator is kept by reference and must outlive the window. Qt::Window makes this a window of
// its own although it has a parent.
TMeta_Creator::TMeta_Creator(MetaCreator &creator, const QString &root, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_creator(creator)
{
    setObjectName(QStringLiteral("Meta_Creator"));
    setWindowTitle(QStringLiteral("Meta_Creator"));
    resize(860, 620);

    m_notebook = new QTabWidget(this);
    m_notebook->setObjectName(QStringLiteral("MetaNotebook"));
    m_help = new HelpPage(root, dialogs, this);
    m_notebook->addTab(buildCreationTab(), QStringLiteral("Meta tag creation"));
    m_notebook->addTab(buildViewerTab(), QStringLiteral("Meta tag Viewer"));
    m_notebook->addTab(m_help, QStringLiteral("Help"));
    (new QVBoxLayout(this))->addWidget(m_notebook);

    // Connected after the tabs are built: m_status comes from buildViewerTab and m_info from
    // buildCommonTags, and both are null before.
    connect(&creator, &MetaCreator::setChanged, this, &TMeta_Creator::showSet);
    connect(&creator, &MetaCreator::selectedChanged, this, [this](int row) { showListRow(m_list, row); });
    connect(&creator, &MetaCreator::sourceChanged, this, &TMeta_Creator::showSource);
    connect(&creator, &MetaCreator::blockChanged, this, [this] { showLines(m_block, m_creator.block()); });
    connect(&creator, &MetaCreator::documentChanged, this, [this] { showLines(m_document, m_creator.document()); });
    connect(&creator, &MetaCreator::downloadingChanged, this, &TMeta_Creator::showDownloading);
    connect(&creator, &MetaCreator::statusChanged, m_status, &QLabel::setText);
    connect(&creator, &MetaCreator::infoChanged, m_info, &QLabel::setText);
    // 1 is the viewer tab, the second one added above; a tab put in front of it would need this
    // number changed.
    connect(&creator, &MetaCreator::viewerWanted, this, [this] { m_notebook->setCurrentIndex(1); });

    // The signals tell of changes after this point, so the state the creator already has is read
    // here once.
    showSet();
    showSource();
    showDownloading(creator.isDownloading());
    m_status->setText(creator.status());
    m_info->setText(creator.infoLine());
}

// Lays the saved sets beside the three steps. The steps are built by their own methods, which also
// set members that the show methods use later.
QWidget *TMeta_Creator::buildCreationTab()
{
    auto *tab = new QWidget(this);
    auto *saved = new QGroupBox(QStringLiteral("Saved Tags"), tab);
    m_list = new QListView(saved);
    m_list->setObjectName(QStringLiteral("SesList"));
    // A click hands the row to the creator, and the selected row is read back from it, so the
    // creator decides which set is current.
    bindListView(
        m_list, &m_creator.SesList(), [this](int row) { m_creator.SesListClick(row); },
        [this] { return m_creator.selected(); });
    (new QVBoxLayout(saved))->addWidget(m_list);

    auto *steps = new QTabWidget(tab);
    steps->setObjectName(QStringLiteral("MetaSteps"));
    steps->addTab(buildCommonTags(), QStringLiteral("Step1 Common Tags"));
    steps->addTab(buildAdvancedTags(), QStringLiteral("Step2 Advanced Tags"));
    steps->addTab(buildCreationStep(), QStringLiteral("Step3 Meta Tag Creation"));

    auto *columns = new QHBoxLayout;
    // The stretch factors 1 and 3 give the steps three quarters of the width shared between the
    // columns.
    columns->addWidget(saved, 1);
    columns->addWidget(steps, 3);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(buildToolBar(tab));
    layout->addLayout(columns, 1);
    return tab;
}

QWidget *TMeta_Creator::buildToolBar(QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("MetaToolBar"));
    // Makes one button for a MetaCreator method without arguments. The caption is free text; the
    // object name is what a search by name finds.
    const auto button = [this, bar](const char *name, const QString &caption, void (MetaCreator::*click)()) {
        auto *b = new QPushButton(caption, bar);
        b->setObjectName(QString::fromLatin1(name));
        // The click handler outlives this function, so it captures the creator's address and the
        // method pointer by value and nothing of the helper itself.
        MetaCreator *creator = &m_creator;
        connect(b, &QPushButton::clicked, this, [creator, click] { (creator->*click)(); });
        bar->addWidget(b);
    };
    button("SiteAdd", QStringLiteral("Add/Edit"), &MetaCreator::SiteAddClick);
    button("MetaClear", QStringLiteral("Clear"), &MetaCreator::ClearTagSet);
    button("SiteDel", QStringLiteral("Delete"), &MetaCreator::SiteDelClick);
    button("SiteOpen", QStringLiteral("Import  Session"), &MetaCreator::ImportSession);
    return bar;
}

// Makes the edit box of one text field and enters it in m_values under that field, which is how
// showSet finds it. The limit goes to the box and is also kept as a property, because showSet
// passes it on with each value.
QLineEdit *TMeta_Creator::valueEdit(const char *name, MetaField field, int maxLength, QWidget *parent)
{
    QLineEdit *edit = namedLineEdit(name, parent, maxLength);
    edit->setProperty(TypingLimit, maxLength);
    m_values[std::size_t(field)] = edit;
    bindTyping(edit, [this, field](const QByteArray &text) {
        // A copy of the whole set is changed and handed back, so the other fields keep their
        // values and the creator learns of the edit through setSet.
        TMetaTagSet set = m_creator.set();
        set[field] = text;
        m_creator.setSet(set);
    });
    return edit;
}

// Makes an editable box for one field: the choices are suggestions, and a text outside the list is
// stored like any other. Like valueEdit, it enters the box in m_values.
QComboBox *TMeta_Creator::choiceBox(const char *name, MetaField field, const QList<QByteArray> &choices,
                                    QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // Without NoInsert, pressing Enter would add the typed text to the list of choices.
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const QByteArray &choice : choices)
        box->addItem(QString::fromLatin1(choice));
    // Adding the first item to an empty box selects it, so the selection and the text are cleared
    // again; otherwise the field would look filled in. This comes before the binding below, so
    // none of it reaches the creator.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    m_values[std::size_t(field)] = box;
    // Whatever the box shows is stored: typed, chosen from the list or completed.
    bindShownText(
        box->lineEdit(), [this, field] { return m_creator.set()[field]; },
        [this, field](const QString &text) {
            // The set holds bytes while the box gives a QString, hence the conversion by
            // typedBytes.
            TMetaTagSet set = m_creator.set();
            set[field] = typedBytes(text);
            m_creator.setSet(set);
        });
    return box;
}

// Builds the first step. The set's name and its comments are members of their own, not entries of
// the values array, so they are bound here by hand instead of through valueEdit.
QWidget *TMeta_Creator::buildCommonTags()
{
    auto *page = new QWidget(this);
    m_name = namedLineEdit("Session_Name", page);
    bindTyping(m_name, [this](const QByteArray &text) {
        TMetaTagSet set = m_creator.set();
        set.name = text;
        m_creator.setSet(set);
    });
    auto *common = new QGroupBox(QStringLiteral("Common Tags"), page);
    auto *form = new QFormLayout(common);
    form->addRow(QStringLiteral("Title"), valueEdit("title", MetaField::Title, 60, common));
    form->addRow(QStringLiteral("Description"), valueEdit("Description", MetaField::Description, 150, common));
    form->addRow(QStringLiteral("Keywords:"), valueEdit("Key1", MetaField::Key1, 150, common));
    m_comments = namedMemo("Comment", common);
    form->addRow(QStringLiteral("Comments"), m_comments);
    // textChanged also comes when the program fills the box, not just for typing, so showSet may
    // cause a call here with the comments the set already has.
    connect(m_comments, &QPlainTextEdit::textChanged, this, [this] {
        TMetaTagSet set = m_creator.set();
        set.comments = memoLines(m_comments);
        m_creator.setSet(set);
    });
    m_info = new QLabel(page);
    m_info->setObjectName(QStringLiteral("InfoLabel"));
    // By default QLabel guesses whether a text is rich text; PlainText shows any tags in it as
    // they are written.
    m_info->setTextFormat(Qt::PlainText);

    auto *layout = new QVBoxLayout(page);
    auto *nameRow = new QFormLayout;
    nameRow->addRow(QStringLiteral("Tag Names"), m_name);
    layout->addLayout(nameRow);
    layout->addWidget(common, 1);
    layout->addWidget(m_info);
    return page;
}

// Builds the second step from valueEdit and choiceBox alone, so each box here is stored and shown
// again without further code. A new field needs a MetaField value and one row.
QWidget *TMeta_Creator::buildAdvancedTags()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Author:"), valueEdit("Author", MetaField::Author, 60, page));
    form->addRow(QStringLiteral("Creator:"), valueEdit("Creator", MetaField::Creator, 60, page));
    form->addRow(QStringLiteral("Copyright:"), valueEdit("Copyright", MetaField::Copyright, 60, page));
    form->addRow(QStringLiteral("Publisher:"), valueEdit("Publisher", MetaField::Publisher, 60, page));
    form->addRow(QStringLiteral("Owner (email):"), valueEdit("Ownere", MetaField::Owner, 60, page));

    // The expiry date is kept as four separate texts, one field for each box.
    auto *expires = new QHBoxLayout;
    expires->addWidget(new QLabel(QStringLiteral("Expires Day:"), page));
    expires->addWidget(choiceBox("EDay", MetaField::Day, MetaChoices::weekdays(), page));
    expires->addWidget(new QLabel(QStringLiteral("Date:"), page));
    expires->addWidget(choiceBox("EDate", MetaField::Date, MetaChoices::daysOfMonth(), page));
    expires->addWidget(new QLabel(QStringLiteral("Month:"), page));
    expires->addWidget(choiceBox("EMonth", MetaField::Month, MetaChoices::months(), page));
    expires->addWidget(new QLabel(QStringLiteral("Year:"), page));
    expires->addWidget(choiceBox("EYear", MetaField::Year, MetaChoices::years(), page));

    auto *choices = new QFormLayout;
    choices->addRow(QStringLiteral("Distribution:"),
                    choiceBox("Distribution", MetaField::Distribution, MetaChoices::distribution(), page));
    choices->addRow(QStringLiteral("Rating:"), choiceBox("Rating", MetaField::Rating, MetaChoices::rating(), page));
    choices->addRow(QStringLiteral("Revisit:"), choiceBox("Revisit", MetaField::Revisit, MetaChoices::revisit(), page));
    choices->addRow(QStringLiteral("Robots:"), choiceBox("Robots", MetaField::Robots, MetaChoices::robots(), page));
    choices->addRow(QStringLiteral("Language:"),
                    choiceBox("Language", MetaField::Language, MetaChoices::languages(), page));
    choices->addRow(QStringLiteral("Charset:"),
                    choiceBox("Charset", MetaField::Charset, MetaChoices::charsets(), page));

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(expires);
    layout->addLayout(choices);
    layout->addStretch();
    return page;
}

// Builds the third step: the tags to write, the button that builds the block, and the document to
// inject it into. The check boxes write straight into the creator's choice, while the document's
// source goes through setters.
QWidget *TMeta_Creator::buildCreationStep()
{
    auto *page = new QWidget(this);
    auto *select = new QGroupBox(QStringLiteral("Select Meta tags to use"), page);
    auto *grid = new QGridLayout(select);
    // Each row ties an object name and a caption to the flag it switches, through a pointer to
    // member. The size is written out, so a new row needs the 14 raised too.
    const std::array<std::tuple<const char *, const char *, bool TMetaTagChoice::*>, 14> flags{{
        {"DescriptionCk", "Description", &TMetaTagChoice::description},
        {"KeywordsCk", "Keywords", &TMetaTagChoice::keywords},
        {"AuthorCk", "Author", &TMetaTagChoice::author},
        {"CreatorCk", "Creator", &TMetaTagChoice::creator},
        {"RobotsCk", "Robots", &TMetaTagChoice::robots},
        {"CopyrightCk", "Copyright", &TMetaTagChoice::copyright},
        {"PublisherCk", "Publisher", &TMetaTagChoice::publisher},
        {"DistributionCk", "Distribution", &TMetaTagChoice::distribution},
        {"RatingCk", "Rating", &TMetaTagChoice::rating},
        {"CharsetCk", "Charset", &TMetaTagChoice::charset},
        {"OwnerCk", "Owner (email)", &TMetaTagChoice::owner},
        {"LanguageCk", "Language", &TMetaTagChoice::language},
        {"ExpiresCk", "Expires", &TMetaTagChoice::expires},
        {"RevisitCk", "Revisit", &TMetaTagChoice::revisit},
    }};
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const auto &[name, caption, flag] = flags[i];
        auto *box = new QCheckBox(QString::fromLatin1(caption), select);
        box->setObjectName(QString::fromLatin1(name));
        // Set before the connection is made, so showing the stored flag does not write it back.
        box->setChecked(m_creator.choice().*flag);
        // The capture copies the pointer to member. The structured binding refers to the local
        // array, which is gone by the time the box is clicked.
        connect(box, &QCheckBox::toggled, this, [this, flag = flag](bool on) { m_creator.choice().*flag = on; });
        grid->addWidget(box, int(i / 2), int(i % 2));
    }
    auto *build = new QPushButton(QStringLiteral("Build Meta Tags"), select);
    build->setObjectName(QStringLiteral("BuildTags"));
    // 14 flags fill rows 0 to 6, so the button goes to row 7 and spans both columns.
    grid->addWidget(build, int(flags.size() / 2), 0, 1, 2);
    connect(build, &QPushButton::clicked, this, [this] { m_creator.BuildMetaBlock(); });

    auto *inject = new QGroupBox(QStringLiteral("Inject Meta Tags into html doc or just Meta Tags"), page);
    m_selectDoc = new QCheckBox(QStringLiteral("Inject Document Yes/No"), inject);
    m_selectDoc->setObjectName(QStringLiteral("SelectDoc"));
    m_onlineDoc = new QRadioButton(QStringLiteral("Document Online        Url:"), inject);
    m_onlineDoc->setObjectName(QStringLiteral("OnlineDoc"));
    m_loadDoc = new QRadioButton(QStringLiteral("Load Document From File"), inject);
    m_loadDoc->setObjectName(QStringLiteral("LoadDoc"));
    // The group makes the two sources exclude each other; showSource lifts that for a moment to
    // show that neither is chosen.
    m_sources = new QButtonGroup(inject);
    m_sources->addButton(m_onlineDoc);
    m_sources->addButton(m_loadDoc);
    // The address is a field of the tag set, so it is saved and shown with the set although it
    // stands among the document controls.
    QLineEdit *url = valueEdit("urllist", MetaField::Url, 100, inject);
    m_fileDoc = new QPushButton(QStringLiteral("Select an html document to inject"), inject);
    m_fileDoc->setObjectName(QStringLiteral("FileDoc"));
    auto *injectLayout = new QGridLayout(inject);
    injectLayout->addWidget(m_selectDoc, 0, 0, 1, 2);
    injectLayout->addWidget(m_onlineDoc, 1, 0);
    injectLayout->addWidget(url, 1, 1);
    injectLayout->addWidget(m_loadDoc, 2, 0);
    injectLayout->addWidget(m_fileDoc, 2, 1);
    // clicked comes for the user's action alone. setChecked in showSource would send toggled as
    // well, and showing a state would then be taken for a choice.
    connect(m_selectDoc, &QCheckBox::clicked, this, [this](bool on) { m_creator.setInjectDocument(on); });
    connect(m_onlineDoc, &QRadioButton::clicked, this, [this] { m_creator.setSource(MetaCreator::Source::Online); });
    connect(m_loadDoc, &QRadioButton::clicked, this, [this] { m_creator.setSource(MetaCreator::Source::File); });
    connect(m_fileDoc, &QPushButton::clicked, this, [this] { m_creator.FileDocClick(); });

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(select);
    layout->addWidget(inject);
    layout->addStretch();
    return page;
}

// Builds the tab with the finished block above and the document with the block in it below. Both
// boxes can be edited, and the edited text goes back to the creator.
QWidget *TMeta_Creator::buildViewerTab()
{
    auto *tab = new QWidget(this);
    m_block = namedMemo("Memo2", tab);
    m_document = namedMemo("SourceBox", tab);
    for (QPlainTextEdit *viewer : {m_block, m_document}) {
        // A style sheet on the widget itself takes precedence over one inherited from a parent
        // window.
        viewer->setStyleSheet(QString::fromLatin1(ViewerStyle));
        // The highlighter is a child of the document, which deletes it, so no pointer is kept.
        new MetaHighlighter(viewer->document());
    }
    // textChanged also comes for text set by the program, so lines shown after blockChanged or
    // documentChanged may come straight back to the creator.
    connect(m_block, &QPlainTextEdit::textChanged, this, [this] { m_creator.setBlock(memoLines(m_block)); });
    connect(m_document, &QPlainTextEdit::textChanged, this, [this] { m_creator.setDocument(memoLines(m_document)); });

    auto *docGroup = new QGroupBox(QStringLiteral("Meta tag Injected document Viewer"), tab);
    m_saveAs = new QPushButton(QStringLiteral("SaveAs"), docGroup);
    m_saveAs->setObjectName(QStringLiteral("SaveAs"));
    m_abort = new QPushButton(QStringLiteral("Abort"), docGroup);
    m_abort->setObjectName(QStringLiteral("Abort"));
    m_status = new QLabel(docGroup);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setTextFormat(Qt::PlainText);
    auto *strip = new QHBoxLayout;
    strip->addWidget(m_saveAs);
    strip->addWidget(m_abort);
    strip->addWidget(new QLabel(QStringLiteral("Status:"), docGroup));
    strip->addWidget(m_status, 1);
    auto *docLayout = new QVBoxLayout(docGroup);
    docLayout->addLayout(strip);
    docLayout->addWidget(m_document, 1);
    connect(m_saveAs, &QPushButton::clicked, this, [this] { m_creator.SaveAsClick(); });
    // Abort and SaveAs are connected once here; which of them can be clicked is left to
    // showDownloading.
    connect(m_abort, &QPushButton::clicked, this, [this] { m_creator.AbortClick(); });

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(memoGroup(QStringLiteral("Meta Tag Viewer"), m_block, tab), 1);
    layout->addWidget(docGroup, 2);
    return tab;
}

// Fills every field from the creator's set, whichever widget made the change, so a field shows
// what was stored and not what was typed.
void TMeta_Creator::showSet()
{
    const TMetaTagSet &set = m_creator.set();
    showBytes(m_name, set.name);
    // The widget's type decides how a value is shown. Edit boxes get their typing limit along with
    // it, 60 for the title; combo boxes are written through their line edit, so a value missing
    // from the choices is shown too.
    for (int f = 0; f < MetaFieldCount; ++f) {
        QWidget *w = m_values[std::size_t(f)];
        const QByteArray &value = set.values[std::size_t(f)];
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            showBytesWithin(edit, value, edit->property(TypingLimit).toInt());
        else if (auto *box = qobject_cast<QComboBox *>(w))
            showBytes(box->lineEdit(), value);
    }
    showLines(m_comments, set.comments);
}

// Brings the document controls in line with the creator: the check box, the two sources, and the
// control that belongs to the chosen source.
void TMeta_Creator::showSource()
{
    const bool inject = m_creator.injectDocument();
    const MetaCreator::Source source = m_creator.source();
    m_selectDoc->setChecked(inject);
    // Neither source may be chosen, which an exclusive group does not allow to show.
    m_sources->setExclusive(false);
    for (QRadioButton *radio : {m_onlineDoc, m_loadDoc})
        radio->setEnabled(inject);
    // While the group is not exclusive, a checked button can be unchecked by code; in an exclusive
    // group that call would be ignored and the old choice would stay visible.
    m_onlineDoc->setChecked(source == MetaCreator::Source::Online);
    m_loadDoc->setChecked(source == MetaCreator::Source::File);
    m_sources->setExclusive(true);
    // The address box goes with the online source and the file button with the file source, so at
    // most one is enabled, and neither when no source is chosen. The box is used without a null
    // test, so buildCreationStep must have run.
    m_values[std::size_t(MetaField::Url)]->setEnabled(source == MetaCreator::Source::Online);
    m_fileDoc->setEnabled(source == MetaCreator::Source::File);
}

// The two buttons are always opposites: a running download can be aborted but not saved, and an
// idle window the other way round.
void TMeta_Creator::showDownloading(bool downloading)
{
    m_abort->setEnabled(downloading);
    m_saveAs->setEnabled(!downloading);
}
