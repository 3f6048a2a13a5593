#pragma once

#include <QObject>

class RunController;

// Follows a run over the demo world. One of its targets never answers, and a run ends
// such a request only after 61 ticks of its time-out clock; the watch moves that clock on
// once every other request of the session has ended, as a minute of waiting would, so
// that the slow target still answers in its own time.
class DemoRunWatch : public QObject
{
    Q_OBJECT
public:
    explicit DemoRunWatch(RunController &run);

    // Requests ended since the watch began, over all sessions.
    int finished() const { return m_finished; }
    // One turn of waiting: a tick when all but one request of the session have ended.
    void step(int enginesPerSession);

private:
    RunController &m_run;
    int m_finished = 0;
};
