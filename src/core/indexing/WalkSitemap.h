#pragma once

#include "core/indexing/Sitemap.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>

class Dialogs;
class IndexNowLedger;
class Spider;
struct WalkedPage;

// What a walk gives a sitemap: the pages of the last walk that answered 2xx with HTML, by
// the address their answer came from, once each and in the order they were handled. The
// spider's tab saves it ("Save Sitemap"), `spider --sitemap` writes it, and the IndexNow
// window offers its addresses.
//
// A page's lastmod is its Last-Modified; without one, the time the ledger first saw the
// body the page has now.
class WalkSitemap : public QObject
{
    Q_OBJECT
public:
    WalkSitemap(const Spider &spider, IndexNowLedger &ledger, Dialogs &dialogs, QObject *parent = nullptr);

    const QList<Sitemap::Page> &pages() const { return m_pages; }
    // Where a sitemap of the walk is published: the root of the start page's site, "/" ended.
    const QByteArray &folder() const { return m_folder; }
    // Pages the last walk saved, in the sitemap or not.
    qint64 pagesWalked() const;
    // Pages of the last walk left out of the sitemap (and of IndexNow) as not indexable:
    // robots noindex, or a canonical page elsewhere.
    qint64 notIndexable() const { return m_notIndexable; }
    // "robots.txt kept out N addresses; M pages left out of the sitemap as not indexable",
    // of what the last walk left out (a part for each kind); empty when it left none out.
    QString leftOutText() const;
    // What the user learns of the last walk beside its status lines: leftOutText(), and why
    // the ledger could not give the pages' lastmod; a line each, empty when there is none.
    QString notes() const;
    // Counts the walks begun: a window tells a new walk from the one it shows.
    quint64 walksBegun() const { return m_walksBegun; }

    // "Save Sitemap": asks where, writes the sitemap of the last walk and says what to do
    // with it. Nothing while a walk runs or when it saved no page.
    void SaveSitemapClick();

    void start(const QByteArray &startAddress);
    void add(const WalkedPage &page);

private:
    void setSite(const QByteArray &address);

    const Spider &m_spider;
    IndexNowLedger &m_ledger;
    Dialogs &m_dialogs;
    QByteArray m_start;
    QList<Sitemap::Page> m_pages;
    QSet<QByteArray> m_addresses;
    qint64 m_notIndexable = 0;
    quint64 m_walksBegun = 0;
    QByteArray m_folder;
};
