#pragma once

#include <QWidget>

class ElidedLabel;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SecondClock;
class FrameBatch;
class Spider;
class WalkSitemap;

// The tab "(Option) Deep Promote Spider": the start address, Get and Abort, the indicator,
// "Urls Found", the status line with the count of pages walked and queued, and after a
// walk "Save Sitemap" and the way to IndexNow. It shows the
// spider and owns the clock that lets the spider end a page that sends nothing.
class SpiderTab : public QWidget
{
    Q_OBJECT
public:
    SpiderTab(Spider &spider, WalkSitemap &sitemap, QWidget *parent = nullptr);

Q_SIGNALS:
    void helpRequested(const QString &file);
    // "IndexNow": the window that posts the site's addresses.
    void indexNowRequested();

private:
    void showRunning(bool running);
    void showCounts();

    Spider &m_spider;
    WalkSitemap &m_sitemap;
    QLineEdit *m_url = nullptr;
    QPushButton *m_get = nullptr;
    QPushButton *m_abort = nullptr;
    QPushButton *m_saveSitemap = nullptr;
    QFrame *m_indicator = nullptr;
    QPlainTextEdit *m_status = nullptr;
    QLabel *m_counts = nullptr;
    ElidedLabel *m_failure = nullptr;
    QLabel *m_leftOut = nullptr;
    SecondClock *m_clock = nullptr;
    FrameBatch *m_frame = nullptr;
    QString m_statusShown;
    QString m_countsShown;
    bool m_fitCounts = false;
};
