/*
 * Turns the crawler's timer flags into running QTimers and hands each timeout back to a slot of
 * the crawler. The crawler holds the state: when it emits timersChanged, follow() compares the
 * flags with the timers and starts or stops them to match.
 */
#include "CrawlerClock.h"

#include "core/crawler/Crawler.h"

#include <utility>

CrawlerClock::CrawlerClock(Crawler &crawler, QObject *parent) : QObject(parent), m_crawler(crawler)
{
    m_poll.setInterval(Crawler::PollInterval);
    connect(&m_hang, &QTimer::timeout, &crawler, &Crawler::Timer1Timer);
    connect(&m_poll, &QTimer::timeout, &crawler, &Crawler::Timer2Timer);
    m_engineGuard.setSingleShot(true);
    connect(&m_engineGuard, &QTimer::timeout, &crawler, &Crawler::EngineTimeout);
    connect(&crawler, &Crawler::timersChanged, this, &CrawlerClock::follow);
    follow();
}

void CrawlerClock::follow()
{
    // A time-out of 0 leaves a page unguarded, as a timer of no interval never fires.
    const bool guarded = m_crawler.hangInterval() > 0;
    for (auto [timer, on] :
         {std::pair{&m_hang, m_crawler.hangTimerOn()}, std::pair{&m_engineGuard, m_crawler.engineGuardOn()}}) {
        // A running timer is left alone, so a repeated signal doesn't prolong a time-out already
        // counting; a restart needs a call that sees the flag off first.
        if (!on || !guarded)
            timer->stop();
        else if (!timer->isActive())
            timer->start(m_crawler.hangInterval());
    }
    if (!m_crawler.pollTimerOn())
        m_poll.stop();
    else if (!m_poll.isActive())
        m_poll.start();
}
