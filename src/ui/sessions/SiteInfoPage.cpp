/*
 * Shows one session record as a form beside the list of saved sessions, and passes typing and tool
 * bar clicks to SessionEditor. The editor holds the data: its signals lead back to showForm and to
 * the selected list row. While the spider runs these signals only set m_formDirty or m_rowDirty,
 * and m_frame draws the latest state later; otherwise they draw at once. The tab builders fill
 * m_fields, m_limits, m_sessionName and m_category, so they must run before the first showForm.
 * The proxy panel and the tabs take turns in the same place.
 */
#include "SiteInfoPage.h"

#include "ui/widgets/FrameBatch.h"
#include "ui/widgets/FrameListModel.h"

#include "core/sessions/SessionEditor.h"
#include "core/sessions/Spider.h"
#include "SpiderTab.h"
#include "ui/settings/ProxySetupPanel.h"
#include "core/data/TextListModel.h"
#include "ui/widgets/Bindings.h"
#include "ui/widgets/ListBindings.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Input limits handed to fieldEdit. The title shares the contact limit, while the description and
// the sixteen keywords use the text limit.
constexpr int ContactLimit = 60;
constexpr int UrlLimit = 100;
constexpr int TextLimit = 150;

QToolButton *toolButton(const char *objectName, const QString &text, const QString &hint, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setText(text);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Wrapping lets a long note break into lines; otherwise its full length would set the minimum
    // width of the tab.
    label->setWordWrap(true);
    return label;
}

} // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const QStringList &SiteInfoPage::categoryChoices()
{
    // "Miscellaneous" leads the list and stands again in its alphabetical place.
    static const QStringList choices{
        QStringLiteral("Miscellaneous"),  QStringLiteral("Automotive"),     QStringLiteral("Business"),
        QStringLiteral("Communications"), QStringLiteral("Community"),      QStringLiteral("Computers"),
        QStringLiteral("Consumer"),       QStringLiteral("Education"),      QStringLiteral("Employment"),
        QStringLiteral("Entertainment"),  QStringLiteral("Finance"),        QStringLiteral("Government"),
        QStringLiteral("Health"),         QStringLiteral("Internet"),       QStringLiteral("Manufacturing"),
        QStringLiteral("Media"),          QStringLiteral("Medical"),        QStringLiteral("Miscellaneous"),
        QStringLiteral("News"),           QStringLiteral("Opportunities"),  QStringLiteral("Personal"),
        QStringLiteral("Politics"),       QStringLiteral("Publishing"),     QStringLiteral("Recreation"),
        QStringLiteral("Reference"),      QStringLiteral("Religion"),       QStringLiteral("Sci-Tech"),
        QStringLiteral("Services"),       QStringLiteral("Transportation"), QStringLiteral("Travel"),
        QStringLiteral("Web_Stuff"),
    };
    return choices;
}

SiteInfoPage::SiteInfoPage(SessionEditor &editor, TextListModel &sessionList, Spider &spider, WalkSitemap &sitemap,
                           ProxySetup &proxy, QWidget *parent)
    : QWidget(parent),
      m_editor(editor)
{
    auto *listGroup = new QGroupBox(QStringLiteral("Saved Sessions"), this);
    m_sesList = new QListView(listGroup);
    m_sesList->setObjectName(QStringLiteral("SesList"));
    m_sesList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sesList->setUniformItemSizes(true);
    m_sesList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sessions = new FrameListModel(sessionList, m_sesList);
    m_sessions->syncOnInput(m_sesList);
    bindListView(
        m_sesList, m_sessions, [this](int row) { m_editor.SesListClick(row); },
        [this] { return m_editor.selectedIndex(); });
    auto *listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(m_sesList);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    // Other code in this constructor selects tabs by number: contactInfoWanted opens tab 0 and
    // siteDescriptionWanted tab 1. A tab put in front of these two would make those calls open the
    // wrong one.
    m_tabs->addTab(buildContactTab(), QStringLiteral("Step1/1   Contact Info"));
    m_tabs->addTab(buildDescriptionTab(), QStringLiteral("Step1/2  Site Description"));
    auto *spiderTab = new SpiderTab(spider, sitemap);
    connect(spiderTab, &SpiderTab::helpRequested, this, &SiteInfoPage::helpRequested);
    connect(spiderTab, &SpiderTab::indexNowRequested, this, &SiteInfoPage::indexNowRequested);
    m_tabs->addTab(spiderTab, QStringLiteral("(Option) Deep Promote Spider"));
    connect(&spider, &Spider::contactInfoWanted, this, [this] { m_tabs->setCurrentIndex(0); });

    // The proxy panel lies over the tabbed area while it is shown.
    m_proxyPanel = new ProxySetupPanel(proxy, this);
    m_proxyPanel->hide();
    connect(m_proxyPanel, &ProxySetupPanel::helpRequested, this, &SiteInfoPage::helpRequested);
    // Undoes the swap made by the "Proxy Setup" button: one of the two is hidden whenever the
    // other is shown.
    connect(m_proxyPanel, &ProxySetupPanel::closeRequested, this, [this] {
        m_proxyPanel->hide();
        m_tabs->show();
    });

    auto *body = new QHBoxLayout;
    body->addWidget(listGroup, 1);
    // The tabs and the proxy panel both have stretch 3 against 1 for the list. A hidden widget
    // takes no room in the layout, so at 800 pixels the list gets about 200 and whichever of the
    // two is shown about 600, spacing and minimum sizes aside.
    body->addWidget(m_tabs, 3);
    body->addWidget(m_proxyPanel, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildToolBar());
    layout->addLayout(body, 1);

    // While a walk fills the form and the list page after page, they are drawn once a
    // frame, as they stand then.
    m_frame = new FrameBatch(
        [this] {
            // The flag is cleared before drawing, so a change that arrives while the form is being
            // drawn sets it again and is not lost.
            if (std::exchange(m_formDirty, false))
                showForm();
            if (std::exchange(m_rowDirty, false)) {
                // The list must catch up first, as the selected row may be one that the view's
                // model does not have yet. The index is read now, so after several changes within
                // one frame the last one counts.
                m_sessions->sync();
                showListRow(m_sesList, m_editor.selectedIndex());
            }
        },
        this);
    // Slots run in the order they were connected: when the walk starts or stops, the list model
    // changes its batching first, and then the flush below draws what is still pending. The
    // lambdas here hold the spider by reference, so it must outlive the page.
    connect(&spider, &Spider::runningChanged, m_sessions,
            [this, &spider] { m_sessions->setBatching(spider.isRunning()); });
    connect(&spider, &Spider::runningChanged, m_frame, &FrameBatch::flush);
    connect(&m_editor, &SessionEditor::formChanged, this, [this, &spider] {
        if (!spider.isRunning()) {
            showForm();
            return;
        }
        // Many changes before the next frame cost one drawing, because showForm reads the whole
        // record and not the single change.
        m_formDirty = true;
        m_frame->schedule();
    });
    connect(&m_editor, &SessionEditor::selectedIndexChanged, this, [this, &spider](int row) {
        if (!spider.isRunning()) {
            showListRow(m_sesList, row);
            return;
        }
        m_rowDirty = true;
        m_frame->schedule();
    });
    connect(&m_editor, &SessionEditor::siteDescriptionWanted, this, [this] { m_tabs->setCurrentIndex(1); });
    // No signal has been sent for the record the editor already holds, so the first display is
    // made by hand.
    showForm();
    showListRow(m_sesList, m_editor.selectedIndex());
}

// A field the user types into shows the form as it stands first: typing goes on from the
// walk's latest value, not from one a frame old.
bool SiteInfoPage::eventFilter(QObject *watched, QEvent *event)
{
    // The flush comes before the edit handles the event, so the key acts on the current text. The
    // base class returns false, which lets the event go on to the edit. The filter is installed
    // before m_frame exists, but no key or focus event reaches the edits until the page is built.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusIn)
        m_frame->flush();
    return QWidget::eventFilter(watched, event);
}

QWidget *SiteInfoPage::buildToolBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("SiteToolBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    QToolButton *add =
        toolButton("SiteAdd", QStringLiteral("Add/Edit"), QStringLiteral("Add/Modifiy Session database"), bar);
    QToolButton *clear =
        toolButton("SiteClear", QStringLiteral("Clear"), QStringLiteral("Clear all input boxes."), bar);
    QToolButton *remove =
        toolButton("SiteDel", QStringLiteral("Delete"), QStringLiteral("Delete selected session."), bar);
    QToolButton *meta = toolButton("Meta", QStringLiteral("MetaTags"), QString(), bar);
    // The page opens nothing itself for "MetaTags" and "Settings"; it passes the click on as its
    // own signal.
    connect(meta, &QToolButton::clicked, this, &SiteInfoPage::metaRequested);
    QToolButton *proxy = toolButton("ProxySet", QStringLiteral("Proxy Setup"), QString(), bar);
    connect(proxy, &QToolButton::clicked, this, [this] {
        m_tabs->hide();
        m_proxyPanel->show();
    });
    QToolButton *settings =
        toolButton("SettingsButton", QStringLiteral("Settings"),
                   QStringLiteral("The crawler, spider, submission, update and IndexNow settings"), bar);
    connect(settings, &QToolButton::clicked, this, &SiteInfoPage::settingsRequested);
    QToolButton *help = toolButton("SiteHelp", QStringLiteral("Help"), QStringLiteral("Jump to help."), bar);
    for (QToolButton *button : {add, clear, remove, meta, proxy, settings, help})
        row->addWidget(button);
    row->addStretch();

    connect(add, &QToolButton::clicked, this, [this] { m_editor.SiteAddClick(); });
    connect(clear, &QToolButton::clicked, this, [this] { m_editor.SiteClearClick(); });
    connect(remove, &QToolButton::clicked, this, [this] { m_editor.SiteDelClick(); });
    connect(help, &QToolButton::clicked, this, [this] { Q_EMIT helpRequested(QStringLiteral("siteinfo.htm")); });
    return bar;
}

// Makes the line edit for one session field and ties it in at both ends: typing goes to the editor
// under this field, and the entries in m_fields and m_limits let showForm find the edit and its
// limit again. An edit made without this function is neither filled by the loop in showForm nor
// watched by eventFilter.
QLineEdit *SiteInfoPage::fieldEdit(const char *objectName, SessionField field, int limit, QWidget *parent)
{
    QLineEdit *edit = namedLineEdit(objectName, parent, limit);
    bindTyping(edit, [this, field](const QByteArray &bytes) { m_editor.setField(field, bytes); });
    edit->installEventFilter(this);
    m_fields[std::size_t(field)] = edit;
    m_limits[std::size_t(field)] = limit;
    return edit;
}

QWidget *SiteInfoPage::buildContactTab()
{
    auto *tab = new QWidget;
    auto *grid = new QGridLayout(tab);
    QLabel *top =
        note(QStringLiteral("Note: If you are going to spider a url you do not need to enter a session name!"), tab);
    top->setStyleSheet(QStringLiteral("color: blue;"));
    grid->addWidget(top, 0, 0, 1, 4);

    m_sessionName = namedLineEdit("Session_Name", tab);
    bindTyping(m_sessionName, [this](const QByteArray &bytes) { m_editor.setSessionName(bytes); });
    grid->addWidget(new QLabel(QStringLiteral("Session Name:"), tab), 1, 0);
    grid->addWidget(m_sessionName, 1, 1, 1, 3);

    int row = 2;
    // Puts a label in the given column and its edit in the next one. The grid has four columns:
    // column 0 with span 1 leaves room for a second pair at column 2, while span 3 fills columns 1
    // to 3. row is captured by reference, so each ++row moves the following calls down.
    auto place = [&](const char *objectName, const QString &label, SessionField field, int column, int span) {
        QLineEdit *edit = fieldEdit(objectName, field, ContactLimit, tab);
        grid->addWidget(new QLabel(label, tab), row, column);
        grid->addWidget(edit, row, column + 1, 1, span);
        return edit;
    };
    place("name", QStringLiteral("First Name:"), SessionField::Name, 0, 1);
    place("LastN", QStringLiteral("Last Name:"), SessionField::Last, 2, 1);
    ++row;
    QLineEdit *email = place("email", QStringLiteral("Email:"), SessionField::Email, 0, 3);
    // Every contact field carries this hint; only the e-mail field shows it.
    email->setToolTip(QStringLiteral("Use a valid email address or some submissions will fail."));
    ++row;
    place("Company", QStringLiteral("Company:"), SessionField::Company, 0, 3);
    ++row;
    place("Address1", QStringLiteral("Address1:"), SessionField::Address1, 0, 3);
    ++row;
    place("Address2", QStringLiteral("Address2:"), SessionField::Address2, 0, 3);
    ++row;
    place("City", QStringLiteral("City:"), SessionField::City, 0, 1);
    place("Country", QStringLiteral("Country:"), SessionField::Country, 2, 1);
    ++row;
    place("State", QStringLiteral("State/Prov:"), SessionField::State, 0, 1);
    place("Zip", QStringLiteral("Postal Code:"), SessionField::Zip, 2, 1);
    ++row;
    place("Phone", QStringLiteral("Phone:"), SessionField::Phone, 0, 1);
    place("Fax", QStringLiteral("Fax:"), SessionField::Fax, 2, 1);
    // Phone and fax stand in row 9, so the empty row 10 takes the spare height and the fields stay
    // together at the top.
    grid->setRowStretch(row + 1, 1);

    // Down the left column first, then down the right one.
    QWidget *previous = m_sessionName;
    // The fields were created row by row, which would lead from City to Country. This chain goes
    // City, State, Phone and then Country, Zip, Fax. It reads m_fields, so it has to follow the
    // place calls.
    for (SessionField field : {SessionField::Name, SessionField::Last, SessionField::Email, SessionField::Company,
                               SessionField::Address1, SessionField::Address2, SessionField::City, SessionField::State,
                               SessionField::Phone, SessionField::Country, SessionField::Zip, SessionField::Fax}) {
        QWidget *next = m_fields[std::size_t(field)];
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
    return tab;
}

QWidget *SiteInfoPage::buildDescriptionTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(note(QStringLiteral("Note: If you are going to spider a url you only need to select a category, "
                                          "every thing else will be filled in as the spider extracts the info from the "
                                          "meta tags."),
                           tab));

    auto *siteInfo = new QGroupBox(QStringLiteral("Site Info"), tab);
    auto *form = new QGridLayout(siteInfo);
    QLineEdit *url = fieldEdit("urllist", SessionField::Url, UrlLimit, siteInfo);
    url->setToolTip(QStringLiteral("Enter the URL that you want to submit. Example: http://www.example.com/"));
    QLineEdit *title = fieldEdit("title", SessionField::Title, ContactLimit, siteInfo);
    title->setToolTip(QStringLiteral("This is your sales pitch."));

    m_category = new QComboBox(siteInfo);
    m_category->setObjectName(QStringLiteral("catagory"));
    m_category->setEditable(true);
    // Text typed into the box is kept for the session but not added to the choices.
    m_category->setInsertPolicy(QComboBox::NoInsert);
    m_category->addItems(categoryChoices());
    m_category->setToolTip(QStringLiteral("Secect a catagory that best describes your site."));
    // The category is a combo box and does not go through fieldEdit, so it is bound here by
    // itself, has no limit and is written separately at the end of showForm.
    bindShownText(
        m_category->lineEdit(), [this] { return m_editor.form()[SessionField::Catagory]; },
        [this](const QString &text) { m_editor.setField(SessionField::Catagory, typedBytes(text)); });

    QLineEdit *description = fieldEdit("Description", SessionField::Description, TextLimit, siteInfo);
    description->setToolTip(QStringLiteral("A detailed description about your product or services."));

    form->addWidget(new QLabel(QStringLiteral("Site_Url:"), siteInfo), 0, 0);
    form->addWidget(url, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Title:"), siteInfo), 1, 0);
    form->addWidget(title, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Category:"), siteInfo), 2, 0);
    form->addWidget(m_category, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("Description:"), siteInfo), 3, 0);
    form->addWidget(description, 3, 1);
    layout->addWidget(siteInfo);

    auto *keywords = new QGroupBox(QStringLiteral("Keywords"), tab);
    auto *grid = new QGridLayout(keywords);
    for (int n = 1; n <= 16; ++n) {
        const QByteArray name = "Key" + QByteArray::number(n);
        // Four keywords to a row: Key6 gives 5 / 4 = 1 and 5 % 4 = 1, the second row and second
        // column, and Key16 ends in row 3, column 3, counted from 0.
        grid->addWidget(fieldEdit(name.constData(), sessionKeyword(n), TextLimit, keywords), (n - 1) / 4, (n - 1) % 4);
    }
    layout->addWidget(keywords);
    layout->addStretch();
    return tab;
}

// Writes the editor's whole record into the widgets. It runs for each change outside a walk and at
// most once per drawing during one.
void SiteInfoPage::showForm()
{
    const TSessionRecord &form = m_editor.form();
    // form.name is the name of the session; the person's first name is the value under
    // SessionField::Name.
    showBytes(m_sessionName, form.name);
    for (int f = 0; f < SessionFieldCount; ++f) {
        // The index is the number of the SessionField, the same one fieldEdit stored under. A
        // field without a line edit, such as the category, is passed over.
        if (QLineEdit *edit = m_fields[std::size_t(f)])
            showBytesWithin(edit, form.values[std::size_t(f)], m_limits[std::size_t(f)]);
    }
    showBytes(m_category->lineEdit(), form[SessionField::Catagory]);
}
