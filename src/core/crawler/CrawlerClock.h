#pragma once

#include <QObject>
#include <QTimer>

class Crawler;

// Runs the crawler's timers as the crawler asks: the hang guard with the profile's
// time-out, restarted for every page, the same guard for every result page, and the
// queue poll every five seconds.
class CrawlerClock : public QObject
{
    Q_OBJECT
public:
    explicit CrawlerClock(Crawler &crawler, QObject *parent = nullptr);

private:
    void follow();

    Crawler &m_crawler;
    QTimer m_hang;
    QTimer m_engineGuard;
    QTimer m_poll;
};
