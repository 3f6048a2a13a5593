#pragma once

#include <QWidget>

#include <memory>

class Crawler;
class SecondClock;
class CrawlerDatabase;
class ElidedLabel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// The window "FFA_Crawler": the crawler database with its saved names and the record
// shown field by field, the links still to crawl, the counters, the progress of the page
// being read, the options, and the two status bars of the page and engine streams.
class TFFA_Crawler : public QWidget
{
    Q_OBJECT
public:
    TFFA_Crawler(CrawlerDatabase &database, Crawler &crawler, QWidget *parent = nullptr);
    ~TFFA_Crawler() override;

Q_SIGNALS:
    void helpRequested(const QString &file);
    // "Customize Search Engine Queries".
    void customizeRequested();

private:
    QWidget *buildToolBar();
    QWidget *buildSavedList();
    QWidget *buildCounters();
    QWidget *buildParsing();
    QWidget *buildOptions();
    QWidget *statusBar(const char *name, const QString &caption, ElidedLabel *&text);
    void showControls();
    void showCounters();
    void showLoaded(const QString &path);

    CrawlerDatabase &m_database;
    Crawler &m_crawler;
    SecondClock *m_clock = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_customize = nullptr;
    QLineEdit *m_urlAddr = nullptr;
    ElidedLabel *m_loaded = nullptr;
    QListView *m_keyList = nullptr;
    QTreeWidget *m_formVariables = nullptr;
    QListView *m_foundUrls = nullptr;
    QCheckBox *m_engContact = nullptr;
    QCheckBox *m_extractorOn = nullptr;
    QProgressBar *m_extractorBar = nullptr;
    QProgressBar *m_parserBar = nullptr;
    ElidedLabel *m_crawlerStatus = nullptr;
    ElidedLabel *m_engineStatus = nullptr;
    struct CounterPanels;
    std::unique_ptr<CounterPanels> m_counters;
};
