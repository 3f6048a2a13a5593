#pragma once

#include <QTimer>

#include <functional>

// Ctrl+C while a verb works. The first one calls `stop`, which ends the work as the
// window's Abort or Stop does, so that what was done is still saved and reported; a second
// one calls `stopNow` or, without it, ends the program at once. The verb then exits with
// ExitCode, as a shell expects of a program that Ctrl+C ended.
class Interruption
{
public:
    explicit Interruption(std::function<void()> stop, std::function<void()> stopNow = {});
    // The handler of before is in force again.
    ~Interruption();
    Interruption(const Interruption &) = delete;
    Interruption &operator=(const Interruption &) = delete;

    // Also when the signal came after the work ended, before the timer saw it.
    bool happened() const;
    static constexpr int ExitCode = 130;

private:
    void look();

    std::function<void()> m_stop;
    std::function<void()> m_stopNow;
    QTimer m_watch;
    bool m_stopped = false;
    bool m_stoppedNow = false;
};
