#include "TUpdateBox.h"

#include "core/data/SecondClock.h"
#include "core/engines/DatabaseUpdate.h"
#include "ui/widgets/ProgressBar.h"

#include <QLabel>
#include <QProgressBar>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

TUpdateBox::TUpdateBox(DatabaseUpdate &update, QWidget *parent) : QWidget(parent, Qt::Window), m_update(update)
{
    setObjectName(QStringLiteral("UpdateBox"));
    setWindowTitle(QStringLiteral("UpdateBox"));
    m_info = new QLabel(QStringLiteral("Status:"), this);
    m_info->setObjectName(QStringLiteral("InfoLabel"));
    m_info->setTextFormat(Qt::PlainText);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("UpdateBar1"));
    m_bar->setRange(0, 100);
    m_bar->hide();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("UpdateAbort"));
    m_cancel->setEnabled(false);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("UpdateHelp"));
    help->setToolTip(QStringLiteral("Jump to help"));
    connect(help, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(QStringLiteral("update.htm")); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_info);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    resize(360, 120);

    // A download that brings nothing is ended by the update after as many seconds as a
    // run waits for an engine; the window runs its clock while the download runs.
    auto *clock = new SecondClock(this);
    clock->drive(&update, &DatabaseUpdate::runningChanged, &update, &DatabaseUpdate::tick,
                 [u = &update] { return u->isRunning(); });

    connect(m_cancel, &QPushButton::clicked, &update, &DatabaseUpdate::UpdateAbortClick);
    connect(&update, &DatabaseUpdate::statusChanged, m_info, &QLabel::setText);
    connect(&update, &DatabaseUpdate::runningChanged, m_cancel, &QPushButton::setEnabled);
    connect(&update, &DatabaseUpdate::progressShown, m_bar, &QProgressBar::setVisible);
    connect(&update, &DatabaseUpdate::progress, this,
            [this](qint64 position, qint64 maximum) { showProgress(m_bar, position, maximum); });
}

// The abort is requested on every close, whether or not an update is running.
void TUpdateBox::closeEvent(QCloseEvent *event)
{
    m_update.UpdateAbortClick();
    QWidget::closeEvent(event);
}
