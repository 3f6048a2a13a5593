#include "SpiderTab.h"

#include "ui/widgets/FrameBatch.h"
#include "ui/widgets/FrameListModel.h"

#include "core/data/SecondClock.h"
#include "core/indexing/WalkSitemap.h"
#include "core/sessions/Spider.h"
#include "core/data/TextCodec.h"
#include "ui/widgets/Bindings.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/Indicator.h"
#include "ui/widgets/SteadyLabel.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

SpiderTab::SpiderTab(Spider &spider, WalkSitemap &sitemap, QWidget *parent)
    : QWidget(parent),
      m_spider(spider),
      m_sitemap(sitemap)
{
    setObjectName(QStringLiteral("SpiderTab"));
    auto *note = new QLabel(QStringLiteral("Note: Please make sure you have all the contact info filled out and have "
                                           "selected a default category before spidering the url."),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: blue;"));

    m_url = namedLineEdit("SiteUrl", this);
    m_get = new QPushButton(QStringLiteral("Get"), this);
    m_get->setObjectName(QStringLiteral("MapButton"));
    m_abort = new QPushButton(QStringLiteral("Abort"), this);
    m_abort->setObjectName(QStringLiteral("MapAbort"));
    m_indicator = indicatorPanel("Panel36", this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("URL:"), this));
    row->addWidget(m_url, 1);
    row->addWidget(m_get);
    row->addWidget(m_abort);
    row->addWidget(m_indicator);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("SpiderHelp"));
    help->setToolTip(QStringLiteral("Jump to help"));
    row->addWidget(help);
    connect(help, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(QStringLiteral("spider.htm")); });

    auto *foundGroup = new QGroupBox(QStringLiteral("Urls Found"), this);
    auto *found = new QListView(foundGroup);
    found->setObjectName(QStringLiteral("SiteList"));
    found->setUniformItemSizes(true);
    found->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The addresses found are only looked at: a click needs no row of the list behind.
    auto *foundRows = new FrameListModel(m_spider.SiteList(), found);
    connect(&m_spider, &Spider::runningChanged, foundRows,
            [this, foundRows] { foundRows->setBatching(m_spider.isRunning()); });
    found->setModel(foundRows);
    // The queue is kept in a list of its own that the user does not see.
    auto *queue = new QListView(foundGroup);
    queue->setObjectName(QStringLiteral("SiteToCr"));
    queue->setModel(&m_spider.SiteToCr());
    queue->hide();
    m_saveSitemap = new QPushButton(QStringLiteral("Save Sitemap"), foundGroup);
    m_saveSitemap->setObjectName(QStringLiteral("SaveSitemap"));
    m_saveSitemap->setToolTip(QStringLiteral("Write a sitemap of the pages of the last walk"));
    auto *indexNow = new QPushButton(QStringLiteral("IndexNow"), foundGroup);
    indexNow->setObjectName(QStringLiteral("IndexNowButton"));
    indexNow->setToolTip(QStringLiteral("Post the site's addresses to the IndexNow search engines"));
    auto *foundLayout = new QVBoxLayout(foundGroup);
    foundLayout->addWidget(found);
    // What the walk found, for today's engines: a sitemap of it, and IndexNow.
    auto *foundButtons = new QHBoxLayout;
    foundButtons->addStretch();
    foundButtons->addWidget(m_saveSitemap);
    foundButtons->addWidget(indexNow);
    foundLayout->addLayout(foundButtons);

    auto *statusGroup = new QGroupBox(QStringLiteral("Status"), this);
    m_status = new QPlainTextEdit(statusGroup);
    m_status->setObjectName(QStringLiteral("MapStat"));
    m_status->setReadOnly(true);
    m_status->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_status->setMaximumBlockCount(1);
    m_status->setFixedHeight(m_status->fontMetrics().lineSpacing() + 12);
    m_status->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_status->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_counts = new QLabel(statusGroup);
    m_counts->setObjectName(QStringLiteral("SpiderCounts"));
    m_countsShown = Spider::countsText(0, 0, 0, 0);
    showCounts();
    // The status line moves on at once: a page that failed stays in sight here until the
    // next walk, with its address cut to the space there is.
    m_failure = new ElidedLabel(Qt::ElideMiddle, statusGroup);
    m_failure->setObjectName(QStringLiteral("SpiderFailure"));
    m_failure->setStyleSheet(QStringLiteral("color: #b00000;"));
    auto *statusLayout = new QGridLayout(statusGroup);
    statusLayout->addWidget(m_status, 0, 0);
    statusLayout->addWidget(m_counts, 0, 1);
    statusLayout->addWidget(m_failure, 1, 0, 1, 2);
    m_leftOut = new QLabel(statusGroup);
    m_leftOut->setObjectName(QStringLiteral("SpiderLeftOut"));
    statusLayout->addWidget(m_leftOut, 2, 0, 1, 2);
    statusLayout->setColumnStretch(0, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(row);
    layout->addWidget(foundGroup, 1);
    layout->addWidget(statusGroup);

    m_clock = new SecondClock(this);
    m_clock->drive(&m_spider, &Spider::runningChanged, &m_spider, &Spider::tick,
                   [this] { return m_spider.isRunning(); });
    connect(m_get, &QPushButton::clicked, this, [this] { m_spider.MapButtonClick(typedBytes(m_url->text())); });
    // Enter in the address box does what "Get" does, while "Get" can be pressed.
    connect(m_url, &QLineEdit::returnPressed, m_get, &QPushButton::click);
    connect(m_abort, &QPushButton::clicked, &m_spider, &Spider::MapAbortClick);
    connect(m_saveSitemap, &QPushButton::clicked, &m_sitemap, &WalkSitemap::SaveSitemapClick);
    connect(indexNow, &QPushButton::clicked, this, &SpiderTab::indexNowRequested);
    // While the walk goes, the status line and the counts are drawn once a frame, as they
    // stand then: a walk brings several of each a page, hundreds of pages a second.
    m_frame = new FrameBatch(
        [this] {
            m_status->setPlainText(m_statusShown);
            showCounts();
        },
        this);
    connect(&m_spider, &Spider::runningChanged, this, [this](bool running) {
        m_frame->flush();
        showRunning(running);
    });
    connect(&m_spider, &Spider::statusChanged, m_status, [this](const QString &status) {
        m_statusShown = status;
        if (m_spider.isRunning())
            m_frame->schedule();
        else
            m_status->setPlainText(status);
    });
    connect(&m_spider, &Spider::countsChanged, m_counts,
            [this](qint64 walked, qint64 queued, qint64 inFlight, qint64 failed) {
                m_countsShown = Spider::countsText(walked, queued, inFlight, failed);
                if (m_spider.isRunning())
                    m_frame->schedule();
                else
                    showCounts();
            });
    connect(&m_spider, &Spider::lastFailureChanged, m_failure, &ElidedLabel::setText);
    showRunning(m_spider.isRunning());
}

// A walk's first counts fit the label anew; after them it keeps its size while they fit.
void SpiderTab::showCounts()
{
    if (std::exchange(m_fitCounts, false)) {
        m_counts->setText(m_countsShown);
        fitToText(m_counts);
        return;
    }
    showSteadily(m_counts, m_countsShown);
}

void SpiderTab::showRunning(bool running)
{
    m_fitCounts = running;
    m_get->setEnabled(!running);
    m_abort->setEnabled(running);
    m_saveSitemap->setEnabled(!running && !m_sitemap.pages().isEmpty());
    showIndicator(m_indicator, running);
    // What the walk left out for the site's own rules, once it ends.
    m_leftOut->setText(running ? QString() : m_sitemap.notes());
}
