/*
 * Drives two timers of a crawler from the state it reports: each timersChanged signal leads to
 * follow(), which starts or stops them. The constructor calls follow() once itself, to pick up a
 * state set before the connection existed.
 */
#include "CrawlerClock.h"

#include "crawler/Crawler.h"

CrawlerClock::CrawlerClock(Crawler &crawler, QObject *parent)
    : QObject(parent)
    , m_crawler(crawler)
{
    m_poll.setInterval(Crawler::PollInterval);
    connect(&m_hang, &QTimer::timeout, &crawler, &Crawler::Timer1Timer);
    connect(&m_poll, &QTimer::timeout, &crawler, &Crawler::Timer2Timer);
    connect(&crawler, &Crawler::timersChanged, this, &CrawlerClock::follow);
    follow();
}

void CrawlerClock::follow()
{
    // A time-out of 0 leaves a page unguarded, as a timer of no interval never fires.
    const bool hang = m_crawler.hangTimerOn() && m_crawler.hangInterval() > 0;
    // A timer already running is left alone, so repeated signals do not push its deadline back.
    if (!hang)
        m_hang.stop();
    else if (!m_hang.isActive())
        m_hang.start(m_crawler.hangInterval());
    if (!m_crawler.pollTimerOn())
        m_poll.stop();
    else if (!m_poll.isActive())
        m_poll.start();
}
