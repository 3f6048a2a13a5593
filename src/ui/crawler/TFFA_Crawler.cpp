#include "TFFA_Crawler.h"

#include "core/crawler/Crawler.h"
#include "core/data/SecondClock.h"
#include "core/crawler/CrawlerDatabase.h"
#include "core/data/RemoteText.h"
#include "core/data/TextCodec.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/FieldRowList.h"
#include "ui/widgets/ListBindings.h"
#include "ui/widgets/ProgressBar.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

struct TFFA_Crawler::CounterPanels
{
    QLabel *linksToCrawl;
    QLabel *crawled;
    QLabel *stringCount;
    ElidedLabel *currentString;
    QLabel *engineQueries;
    QLabel *queriesLeft;
    QLabel *linksSaved;
    QLabel *rejected;
};

namespace {

// A counter panel, "0" until the crawl counts.
template<class Label> Label *asPanel(Label *label, const char *name)
{
    label->setText(QStringLiteral("0"));
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumWidth(60);
    return label;
}

} // namespace

TFFA_Crawler::TFFA_Crawler(CrawlerDatabase &database, Crawler &crawler, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_database(database),
      m_crawler(crawler)
{
    setObjectName(QStringLiteral("FFA_Crawler"));
    setWindowTitle(QStringLiteral("FFA_Crawler"));
    resize(980, 640);
    m_clock = new SecondClock(this);
    m_clock->drive(&crawler, &Crawler::timersChanged, &crawler, &Crawler::tick,
                   [c = &crawler] { return c->clockNeeded(); });

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(buildSavedList(), 1);
    auto *variables = new QGroupBox(QStringLiteral("Form Variables"), left);
    m_formVariables = fieldRowList("ListView1", variables);
    (new QVBoxLayout(variables))->addWidget(m_formVariables);
    leftLayout->addWidget(variables, 2);

    auto *middle = new QWidget(this);
    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    auto *found = new QGroupBox(QStringLiteral("Links found and to be crawled"), middle);
    m_foundUrls = new QListView(found);
    m_foundUrls->setObjectName(QStringLiteral("FoundUrls"));
    m_foundUrls->setModel(&crawler.FoundUrls());
    m_foundUrls->setUniformItemSizes(true);
    (new QVBoxLayout(found))->addWidget(m_foundUrls);
    middleLayout->addWidget(found, 1);
    middleLayout->addWidget(buildCounters());
    middleLayout->addWidget(buildParsing());
    middleLayout->addWidget(buildOptions());

    auto *columns = new QHBoxLayout;
    columns->addWidget(left, 1);
    columns->addWidget(middle, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildToolBar());
    layout->addLayout(columns, 1);
    layout->addWidget(statusBar("StatusBar1", QStringLiteral("Crawler Status"), m_crawlerStatus));
    layout->addWidget(statusBar("StatusBar2", QStringLiteral("Engine Status"), m_engineStatus));

    connect(&database, &CrawlerDatabase::loadedChanged, this, &TFFA_Crawler::showLoaded);
    connect(&database, &CrawlerDatabase::keyListIndexChanged, this, [this](int row) { showListRow(m_keyList, row); });
    connect(&database, &CrawlerDatabase::shownChanged, this,
            [this] { showFieldRows(m_formVariables, m_database.formRows()); });
    connect(&crawler, &Crawler::controlsChanged, this, &TFFA_Crawler::showControls);
    connect(&crawler, &Crawler::countersChanged, this, &TFFA_Crawler::showCounters);
    connect(&crawler, &Crawler::crawlerStatusChanged, m_crawlerStatus, &ElidedLabel::setText);
    connect(&crawler, &Crawler::engineStatusChanged, m_engineStatus, &ElidedLabel::setText);
    connect(&crawler, &Crawler::urlAddrChanged, this,
            [this](const QByteArray &address) { m_urlAddr->setText(RemoteText::shownLine(address)); });
    connect(&crawler, &Crawler::linkQueued, this, [this](qsizetype row) { showListRow(m_foundUrls, int(row)); });
    connect(&crawler, &Crawler::extractorProgress, this,
            [this](qint64 position, qint64 maximum) { showProgress(m_extractorBar, position, maximum); });
    connect(&crawler, &Crawler::parserProgress, this,
            [this](qint64 position, qint64 maximum) { showProgress(m_parserBar, position, maximum); });

    showLoaded(database.loaded());
    showFieldRows(m_formVariables, database.formRows());
    showListRow(m_keyList, database.keyListIndex());
    showControls();
    showCounters();
    m_crawlerStatus->setText(crawler.crawlerStatus());
    m_engineStatus->setText(crawler.engineStatus());
}

// Defaulted here and not in the header, because the unique_ptr must see the complete CounterPanels
// to delete it, and the header only declares that struct.
TFFA_Crawler::~TFFA_Crawler() = default;

QWidget *TFFA_Crawler::buildToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    // Creates a button and adds it to the bar at once, so the order of the calls is the order on
    // the screen. That is why Help is made after the address box.
    const auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, bar);
        b->setObjectName(QString::fromLatin1(name));
        bar->addWidget(b);
        return b;
    };
    m_new = button("FileNew", QStringLiteral("Create New Database"));
    m_open = button("OpenPro", QStringLiteral("Open database"));
    m_save = button("FileSave", QStringLiteral("Save current database"));
    m_start = button("SubStart", QStringLiteral("Start Crawler"));
    m_stop = button("SubStop", QStringLiteral("Stop Crawler"));
    bar->addWidget(new QLabel(QStringLiteral(" Crawling Url: "), bar));
    m_urlAddr = new QLineEdit(bar);
    m_urlAddr->setObjectName(QStringLiteral("UrlAddr"));
    m_urlAddr->setReadOnly(true);
    // Narrow enough that every button of the bar fits at the window's first width.
    m_urlAddr->setMinimumWidth(120);
    bar->addWidget(m_urlAddr);
    QPushButton *help = button("SiteHelp", QStringLiteral("Help"));
    help->setToolTip(QStringLiteral("Jump to help."));

    connect(m_new, &QPushButton::clicked, &m_database, &CrawlerDatabase::FileNewClick);
    connect(m_open, &QPushButton::clicked, &m_database, &CrawlerDatabase::OpenProClick);
    connect(m_save, &QPushButton::clicked, &m_database, &CrawlerDatabase::FileSaveClick);
    connect(m_start, &QPushButton::clicked, &m_crawler, &Crawler::SubStartClick);
    connect(m_stop, &QPushButton::clicked, &m_crawler, &Crawler::SubStopClick);
    // The window only names the help page it wants; showing it is left to whoever is connected to
    // the signal.
    connect(help, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(QStringLiteral("crawler.htm")); });
    return bar;
}

QWidget *TFFA_Crawler::buildSavedList()
{
    auto *group = new QGroupBox(QStringLiteral("Saved FFA List"), this);
    // Cut in its middle, so that the file name stays in sight; the window keeps its width.
    m_loaded = new ElidedLabel(Qt::ElideMiddle, group);
    m_loaded->setObjectName(QStringLiteral("Loaded"));
    m_keyList = new QListView(group);
    m_keyList->setObjectName(QStringLiteral("KeyList"));
    m_keyList->setUniformItemSizes(true);
    bindListView(
        m_keyList, &m_database.KeyList(), [this](int row) { m_database.KeyListClick(row); },
        [this] { return m_database.keyListIndex(); });
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(m_loaded);
    layout->addWidget(m_keyList, 1);
    return group;
}

QWidget *TFFA_Crawler::buildCounters()
{
    auto *group = new QGroupBox(QStringLiteral("Crawler Number Status"), this);
    auto *grid = new QGridLayout(group);
    m_counters = std::make_unique<CounterPanels>();
    const auto add = [&](int row, int column, const QString &caption, const char *name, auto *label) {
        grid->addWidget(new QLabel(caption, group), row, column * 2);
        grid->addWidget(asPanel(label, name), row, column * 2 + 1);
        return label;
    };
    m_counters->linksToCrawl = add(0, 0, QStringLiteral("Links to Crawl"), "LinksToCrawl", new QLabel(group));
    m_counters->crawled = add(1, 0, QStringLiteral("Crawled"), "Crawled", new QLabel(group));
    m_counters->stringCount = add(2, 0, QStringLiteral("String Count"), "StringCount", new QLabel(group));
    // A search string is as long as the profile makes it: cut to the panel's width.
    m_counters->currentString =
        add(3, 0, QStringLiteral("Current String"), "CurrentString", new ElidedLabel(Qt::ElideRight, group));
    m_counters->engineQueries = add(0, 1, QStringLiteral("Engine Queries"), "EngineQueries", new QLabel(group));
    m_counters->queriesLeft = add(1, 1, QStringLiteral("Quries left"), "QuriesLeft", new QLabel(group));
    m_counters->linksSaved = add(2, 1, QStringLiteral("Links Saved"), "LinksSaved", new QLabel(group));
    m_counters->rejected = add(3, 1, QStringLiteral("Rejected"), "Rejected", new QLabel(group));
    return group;
}

QWidget *TFFA_Crawler::buildParsing()
{
    auto *group = new QGroupBox(QStringLiteral("Parsing Status"), this);
    auto *grid = new QGridLayout(group);
    m_extractorBar = new QProgressBar(group);
    m_extractorBar->setObjectName(QStringLiteral("ExtractorBar"));
    m_parserBar = new QProgressBar(group);
    m_parserBar->setObjectName(QStringLiteral("ParserBar"));
    // A new QProgressBar has no value yet, which Qt keeps as one below the minimum. Setting 0
    // gives both bars a defined, empty start.
    for (QProgressBar *bar : {m_extractorBar, m_parserBar}) {
        bar->setTextVisible(false);
        bar->setValue(0);
    }
    grid->addWidget(new QLabel(QStringLiteral("Link Extractor"), group), 0, 0);
    grid->addWidget(m_extractorBar, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Form Parser"), group), 1, 0);
    grid->addWidget(m_parserBar, 1, 1);
    return group;
}

QWidget *TFFA_Crawler::buildOptions()
{
    auto *group = new QGroupBox(QStringLiteral("Crawler Options"), this);
    m_engContact = new QCheckBox(QStringLiteral("Contact Engine Only When Needed"), group);
    m_engContact->setObjectName(QStringLiteral("EngContact"));
    // Both boxes take their state from the crawler before toggled is connected further down, so
    // this first setting is not sent back as if the user had clicked.
    m_engContact->setChecked(m_crawler.EngContact());
    m_extractorOn = new QCheckBox(QStringLiteral("Extractor ON/OFF"), group);
    m_extractorOn->setObjectName(QStringLiteral("ExOn_Off"));
    m_extractorOn->setChecked(m_crawler.ExOn_Off());
    m_customize = new QPushButton(QStringLiteral("Customize Search Engine Queries"), group);
    m_customize->setObjectName(QStringLiteral("Customize"));
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(m_engContact);
    layout->addWidget(m_extractorOn);
    layout->addWidget(m_customize);
    connect(m_engContact, &QCheckBox::toggled, &m_crawler, &Crawler::setEngContact);
    connect(m_extractorOn, &QCheckBox::toggled, &m_crawler, &Crawler::setExOn_Off);
    connect(m_customize, &QPushButton::clicked, this, &TFFA_Crawler::customizeRequested);
    return group;
}

// The status texts are cut to the window's width: the window keeps the size it was given.
QWidget *TFFA_Crawler::statusBar(const char *name, const QString &caption, ElidedLabel *&text)
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QString::fromLatin1(name));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto *captionPanel = new QLabel(caption, bar);
    captionPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    captionPanel->setMinimumWidth(110);
    // Hands the label back through the reference, so the caller's member is set when the function
    // returns.
    text = new ElidedLabel(Qt::ElideRight, bar);
    // The suffix keeps the label's name apart from the bar's: "StatusBar1" holds "StatusBar1Text".
    text->setObjectName(QString::fromLatin1(name) + QStringLiteral("Text"));
    text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    row->addWidget(captionPanel);
    row->addWidget(text, 1);
    return bar;
}

// The crawler alone decides what may be pressed; this function copies its answer and adds no
// conditions. A new rule for a button therefore belongs in Crawler::controls().
void TFFA_Crawler::showControls()
{
    const Crawler::Controls c = m_crawler.controls();
    m_start->setEnabled(c.start);
    m_stop->setEnabled(c.stop);
    m_save->setEnabled(c.save);
    m_new->setEnabled(c.createNew);
    m_open->setEnabled(c.open);
    m_customize->setEnabled(c.customize);
    // One flag serves both check boxes, so they are locked and released together.
    m_engContact->setEnabled(c.options);
    m_extractorOn->setEnabled(c.options);
}

// Rewrites every panel on each change, as the signal is not asked which counter moved.
void TFFA_Crawler::showCounters()
{
    const Crawler::Counters &c = m_crawler.counters();
    m_counters->linksToCrawl->setText(QString::number(c.linksToCrawl));
    m_counters->crawled->setText(QString::number(c.crawled));
    m_counters->stringCount->setText(QString::number(c.stringCount));
    m_counters->currentString->setText(shownText(c.currentString));
    m_counters->engineQueries->setText(QString::number(c.engineQueries));
    m_counters->queriesLeft->setText(QString::number(c.queriesLeft));
    m_counters->linksSaved->setText(QString::number(c.linksSaved));
    m_counters->rejected->setText(QString::number(c.rejected));
}

void TFFA_Crawler::showLoaded(const QString &path)
{
    m_loaded->setText(path.isEmpty() ? QStringLiteral("Loaded") : path);
}
