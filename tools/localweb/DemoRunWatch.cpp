/*
 * Counts the log lines that mark a finished request and ticks the run's clock while one request of
 * the session is left.
 */
#include "DemoRunWatch.h"

#include "core/submit/RunController.h"
#include "core/submit/RunProgress.h"

DemoRunWatch::DemoRunWatch(RunController &run) : m_run(run)
{
    connect(&run.progress(), &RunProgress::lineAdded, this, [this](const QByteArray &line) {
        if (line.contains(". Submission Finished "))
            ++m_finished;
    });
}

void DemoRunWatch::step(int enginesPerSession)
{
    // With 10 engines it ticks at 9, 19 and 29 finished; enginesPerSession must not be 0.
    if (m_run.clockRunning() && m_finished % enginesPerSession == enginesPerSession - 1)
        m_run.Timer1Timer();
}
