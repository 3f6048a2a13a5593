#pragma once

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class FrameBatch;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class RunController;

// The notebook page "Step3 Submit": the run's buttons, speed display and indicator, the
// four counters and progress bars, and the status log. The page owns the one-second
// time-out clock and runs it while the run wants it.
class SubmitPage : public QWidget
{
    Q_OBJECT
public:
    explicit SubmitPage(RunController &run, QWidget *parent = nullptr);

Q_SIGNALS:
    void helpRequested(const QString &file);

private:
    QWidget *buildButtons();
    QWidget *buildCounters();
    void showButtons();
    void showCounters();

    RunController &m_run;
    QPushButton *m_start = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_stop = nullptr;
    QWidget *m_indicator = nullptr;
    QLabel *m_speed = nullptr;
    QLabel *m_counters[4] = {};
    QProgressBar *m_bars[4] = {};
    QLabel *m_needsPerson = nullptr;
    QCheckBox *m_liveForms = nullptr;
    QLabel *m_waiting = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QStringList m_pendingLines; // for the log, at the next frame
    FrameBatch *m_frame = nullptr;
};
