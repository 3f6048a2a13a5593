#include "Interruption.h"

#include <csignal>

#include <signal.h>

namespace {

volatile std::sig_atomic_t interrupts = 0;
struct sigaction previous;

extern "C" void countInterrupt(int)
{
    interrupts = interrupts + 1;
}

} // namespace

Interruption::Interruption(std::function<void()> stop, std::function<void()> stopNow)
    : m_stop(std::move(stop)),
      m_stopNow(std::move(stopNow))
{
    interrupts = 0;
    struct sigaction action = {};
    action.sa_handler = countInterrupt;
    sigemptyset(&action.sa_mask);
    // Without a second way to stop, the second Ctrl+C meets the system's own handling,
    // which ends the program at once, whatever it is doing.
    action.sa_flags = SA_RESTART | (m_stopNow ? 0 : SA_RESETHAND);
    sigaction(SIGINT, &action, &previous);
    // A signal handler may do next to nothing: the event loop looks at what it counted.
    QObject::connect(&m_watch, &QTimer::timeout, [this] { look(); });
    m_watch.start(100);
}

Interruption::~Interruption()
{
    sigaction(SIGINT, &previous, nullptr);
}

bool Interruption::happened() const
{
    return m_stopped || interrupts > 0;
}

void Interruption::look()
{
    if (interrupts >= 1 && !m_stopped) {
        m_stopped = true;
        m_stop();
    }
    if (interrupts >= 2 && m_stopNow && !m_stoppedNow) {
        m_stoppedNow = true;
        m_stopNow();
    }
}
