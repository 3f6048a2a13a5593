#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <array>

// What the "Step3 Submit" page shows of a run: the status log, which keeps the last 18
// lines, the four counters and the four progress bars. Every line is also announced,
// so that a caller may keep the whole log (the command-line tool prints it). A line is
// kept with its control characters blanked and cut to a sane length, since much of what
// it says comes from outside.
class RunProgress : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype LogLines = 18;

    enum Counter {
        PostingTo,
        Submitting,
        Successful,
        Failed,
        NeedsPerson // forms that ask for a captcha, neither sent nor failed
    };
    enum Bar {
        PostingBar,
        SubmittedBar,
        SuccessfulBar,
        FailedBar
    };

    using QObject::QObject;

    const QList<QByteArray> &statusLog() const { return m_log; }
    void addLine(const QByteArray &line);
    void clearLog();

    qint64 counter(Counter c) const { return m_counters[c]; }
    void setCounter(Counter c, qint64 value);
    void addToCounter(Counter c, qint64 delta) { setCounter(c, m_counters[c] + delta); }

    qint64 bar(Bar b) const { return m_bars[b]; }
    qint64 barMaximum() const { return m_barMaximum; }
    void setBar(Bar b, qint64 value);
    void setBarMaximum(qint64 maximum);

    // Counters "0" and bars at 0, as each session begins.
    void resetCounters();

    // What the run waits for ("Waiting for 2 answers, time-out in 43 s"); empty when it
    // waits for nothing.
    const QString &waiting() const { return m_waiting; }
    void setWaiting(const QString &waiting);

    // Holds countersChanged back while it lives and sends it once at its end, so that a
    // step changing several counters and bars redraws them once.
    class Changes
    {
    public:
        explicit Changes(RunProgress &progress) : m_progress(progress) { ++m_progress.m_held; }
        ~Changes();
        Changes(const Changes &) = delete;
        Changes &operator=(const Changes &) = delete;

    private:
        RunProgress &m_progress;
    };

Q_SIGNALS:
    void lineAdded(const QByteArray &line);
    void logCleared();
    void countersChanged();
    void waitingChanged(const QString &waiting);

private:
    void countersTouched();

    QList<QByteArray> m_log;
    std::array<qint64, 5> m_counters{};
    std::array<qint64, 4> m_bars{};
    qint64 m_barMaximum = 0;
    QString m_waiting;
    int m_held = 0;
    bool m_changedWhileHeld = false;
};
