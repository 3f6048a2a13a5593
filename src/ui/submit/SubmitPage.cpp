#include "SubmitPage.h"

#include "ui/widgets/FrameBatch.h"
#include "ui/widgets/ProgressBar.h"
#include "ui/widgets/SteadyLabel.h"
#include "core/data/SecondClock.h"
#include "core/submit/RunController.h"
#include "core/data/TextCodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

QPushButton *button(const QString &caption, const char *name, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    return b;
}

// Red leaves the switch and shares the last return, which also covers a value outside the
// enumeration. Without a default case, compilers can warn when a new indicator has no colour.
const char *indicatorColour(RunController::Indicator indicator)
{
    switch (indicator) {
    case RunController::Indicator::Green:
        return "#00c000";
    case RunController::Indicator::Yellow:
        return "#e0e000";
    case RunController::Indicator::Red:
        break;
    }
    return "#d00000";
}

} // namespace

SubmitPage::SubmitPage(RunController &run, QWidget *parent) : QWidget(parent), m_run(run)
{
    setObjectName(QStringLiteral("SubmitPage"));
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("Memo3"));
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_log->setMaximumBlockCount(int(RunProgress::LogLines));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildButtons());
    layout->addWidget(buildCounters());
    layout->addWidget(m_log, 1);

    auto *clock = new SecondClock(this);
    clock->setObjectName(QStringLiteral("Timer1"));
    clock->drive(&m_run, &RunController::buttonsChanged, &m_run, &RunController::Timer1Timer,
                 [this] { return m_run.clockRunning(); });

    // The log and the counters are drawn once a frame, with what the frame brought: only
    // the log's last lines can be seen, so only those are written.
    m_frame = new FrameBatch(
        [this] {
            if (!m_pendingLines.isEmpty()) {
                m_log->appendPlainText(m_pendingLines.join(u'\n'));
                m_pendingLines.clear();
            }
            showCounters();
        },
        this);
    RunProgress &progress = m_run.progress();
    connect(&progress, &RunProgress::lineAdded, m_log, [this](const QByteArray &line) {
        m_pendingLines.append(shownText(line));
        if (m_pendingLines.size() > m_log->maximumBlockCount())
            m_pendingLines.removeFirst();
        m_frame->schedule();
    });
    connect(&progress, &RunProgress::logCleared, m_log, [this] {
        m_pendingLines.clear();
        m_log->clear();
    });
    connect(&progress, &RunProgress::countersChanged, m_frame, &FrameBatch::schedule);
    connect(&m_run, &RunController::buttonsChanged, this, [this] {
        m_frame->flush();
        showButtons();
    });
    showButtons();
    showCounters();
}

QWidget *SubmitPage::buildButtons()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_start = button(QStringLiteral("Start"), "SubStart", QStringLiteral("Start submission"), row);
    m_pause = button(QStringLiteral("Pause"), "SubPause", QStringLiteral("Pause submission"), row);
    m_stop = button(QStringLiteral("Stop"), "SubStop", QStringLiteral("Stop submission"), row);
    // These two and "Help" stay local because showButtons never enables or disables them.
    auto *slower = button(QStringLiteral("Slower"), "Slower",
                          QStringLiteral("Decrease the number of sites being posted to."), row);
    auto *faster = button(QStringLiteral("Faster"), "Faster",
                          QStringLiteral("Increase the number of sites being posted to."), row);
    auto *help = button(QStringLiteral("Help"), "SubHelp", QStringLiteral("Jump to help"), row);
    connect(m_start, &QPushButton::clicked, &m_run, &RunController::SubStartClick);
    connect(m_pause, &QPushButton::clicked, &m_run, &RunController::SubPauseClick);
    connect(m_stop, &QPushButton::clicked, &m_run, &RunController::SubStopClick);
    connect(slower, &QPushButton::clicked, &m_run, &RunController::SlowerClick);
    connect(faster, &QPushButton::clicked, &m_run, &RunController::FasterClick);
    connect(help, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(QStringLiteral("submit.htm")); });

    m_indicator = new QWidget(row);
    m_indicator->setObjectName(QStringLiteral("SubInd"));
    // The widget has no content and so no natural size; without a fixed one the layout could
    // shrink it to nothing.
    m_indicator->setFixedSize(18, 18);
    m_indicator->setAttribute(Qt::WA_StyledBackground);

    // The speed list itself stays hidden; the display shows its selected entry.
    auto *speedList = new QComboBox(row);
    speedList->setObjectName(QStringLiteral("Speed"));
    // The entries are added in the order of SpeedList, so the index in the box is the same number
    // as the run's speedIndex.
    for (int speed : TRunState::SpeedList)
        speedList->addItem(QString::number(speed));
    speedList->setCurrentIndex(m_run.state().speedIndex);
    speedList->setVisible(false);
    m_speed = new QLabel(QString::fromLatin1(m_run.speedText()), row);
    m_speed->setObjectName(QStringLiteral("Panel21"));
    m_speed->setStyleSheet(QStringLiteral("QLabel { background: black; color: #00ff00; padding: 2px 8px; }"));
    // The signal carries the text for the display, while the index for the hidden list is read
    // from the run's state, so both follow the same change.
    connect(&m_run, &RunController::speedChanged, this, [this, speedList](const QByteArray &speed) {
        m_speed->setText(QString::fromLatin1(speed));
        speedList->setCurrentIndex(m_run.state().speedIndex);
    });

    // A braced list in a range-for needs one element type, so the button and label pointers are
    // cast to QWidget; m_indicator already is one.
    for (QWidget *w :
         {static_cast<QWidget *>(m_start), static_cast<QWidget *>(m_pause), static_cast<QWidget *>(m_stop),
          static_cast<QWidget *>(slower), static_cast<QWidget *>(faster), m_indicator, static_cast<QWidget *>(m_speed)})
        layout->addWidget(w);
    layout->addWidget(speedList);
    layout->addStretch();
    layout->addWidget(help);
    return row;
}

QWidget *SubmitPage::buildCounters()
{
    static const struct
    {
        const char *caption;
        const char *control;
        const char *barCaption;
    } Counters[] = {
        {"Posting to:", "Posting_to", "Posting to: Progress"},
        {"Submitting:", "Submitted", "Submitted: Progress"},
        {"Successful:", "Successfull", "Successful"},
        {"Failed:", "Failed", "Failed"},
    };
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(Counters[i].caption), box), i, 0);
        m_counters[i] = new QLabel(QStringLiteral("0"), box);
        m_counters[i]->setObjectName(QString::fromLatin1(Counters[i].control));
        m_counters[i]->setMinimumWidth(60);
        // Left, as a figure of a fixed width (see showCounters) would stand in the middle.
        grid->addWidget(m_counters[i], i, 1, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(new QLabel(QString::fromLatin1(Counters[i].barCaption), box), i, 2);
        m_bars[i] = new QProgressBar(box);
        m_bars[i]->setObjectName(QStringLiteral("Bar%1").arg(i + 1));
        grid->addWidget(m_bars[i], i, 3);
    }
    grid->setColumnStretch(3, 1);
    // Forms that ask for a captcha: neither sent nor failed, left for a person.
    grid->addWidget(new QLabel(QStringLiteral("Needs a person:"), box), 4, 0);
    m_needsPerson = new QLabel(QStringLiteral("0"), box);
    m_needsPerson->setObjectName(QStringLiteral("NeedsPerson"));
    grid->addWidget(m_needsPerson, 4, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // Whether each form page is read first, as a browser does, or the records go as stored.
    m_liveForms = new QCheckBox(QStringLiteral("Read each form page first, as a browser does"), box);
    m_liveForms->setObjectName(QStringLiteral("LiveForms"));
    m_liveForms->setToolTip(QStringLiteral("Sends each form with its page's tokens, cookies, defaults and charset. "
                                           "Off: every engine record is sent as stored."));
    m_liveForms->setChecked(m_run.liveForms());
    grid->addWidget(m_liveForms, 4, 2, 1, 2);
    connect(m_liveForms, &QCheckBox::toggled, &m_run, &RunController::setLiveForms);
    connect(&m_run, &RunController::liveFormsChanged, m_liveForms, &QCheckBox::setChecked);
    // What the run waits for, below the counters.
    m_waiting = new QLabel(box);
    m_waiting->setObjectName(QStringLiteral("WaitingFor"));
    m_waiting->setTextFormat(Qt::PlainText);
    grid->addWidget(m_waiting, 5, 0, 1, 4);
    connect(&m_run.progress(), &RunProgress::waitingChanged, m_waiting, &QLabel::setText);
    return box;
}

// The controller's answers are applied as they are; the page keeps no rule of its own about which
// button goes with which state.
void SubmitPage::showButtons()
{
    m_start->setEnabled(m_run.startEnabled());
    m_pause->setEnabled(m_run.pauseEnabled());
    m_stop->setEnabled(m_run.stopEnabled());
    m_indicator->setStyleSheet(QStringLiteral("background: %1; border: 1px solid black;")
                                   .arg(QLatin1String(indicatorColour(m_run.indicator()))));
}

void SubmitPage::showCounters()
{
    const RunProgress &progress = m_run.progress();
    const qint64 maximum = progress.barMaximum();
    for (int i = 0; i < 4; ++i) {
        showSteadily(m_counters[i], QString::number(progress.counter(RunProgress::Counter(i))));
        // A bar without a range shows itself busy, so before a run it has a range and
        // stands empty.
        showProgress(m_bars[i], progress.bar(RunProgress::Bar(i)), std::max<qint64>(maximum, 1));
    }
    showSteadily(m_needsPerson, QString::number(progress.counter(RunProgress::NeedsPerson)));
}
