#pragma once

#include "core/data/NameNumbers.h"
#include "core/data/SessionRecord.h"
#include "core/data/TextListModel.h"
#include "core/net/ReadLimits.h"
#include "core/net/SilenceGuard.h"
#include "core/net/THttpCli.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class Dialogs;
class SessionEditor;

// The deep-promote spider: walks a site one page at a time from a start address and
// saves every page as a session through the session editor, with the page's title,
// description and keywords and the contact details and category the user set.
//
// Each data chunk is read once: the head buffer's searches go on from where they
// stopped, and links are taken with a cursor over the chunk.
class Spider : public QObject
{
    Q_OBJECT
public:
    Spider(SessionEditor &editor, const TextListModel &sessionList, Dialogs &dialogs, QObject *parent = nullptr);
    ~Spider() override;

    // "Get": checks the form and starts the walk at `address`.
    void MapButtonClick(const QByteArray &address);
    // "Abort": ends the page in flight and the walk; the page is still saved.
    void MapAbortClick();
    // One second of the clock, while the spider runs: a page that sends nothing for
    // NoDataTicks seconds is ended as an aborted page, and the walk goes on.
    void tick();
    static constexpr int NoDataTicks = ReadLimits::NoDataSeconds;
    // A page is read up to this size; a stream that goes on is ended there.
    static constexpr qint64 MaxPageBytes = ReadLimits::MaxPageBytes;
    // The title and META tags are looked for in at most this much of a head.
    static constexpr qsizetype MaxHeadBytes = 256 * 1024;

    bool isRunning() const { return m_running; }
    // "Urls Found": every address found, sorted; the queue ("SiteToCr") of addresses still to fetch.
    TextListModel &SiteList() { return m_found; }
    TextListModel &SiteToCr() { return m_queue; }
    qint64 pagesWalked() const { return m_walked; }
    // Pages of the walk that never arrived (no answer at all), and so were not saved.
    qint64 pagesNotFetched() const { return m_notFetched; }

    THttpCli &client() { return m_client; }

    // The parts of the walk as rules on addresses, for the page and its tests.
    // Host (with the port written in the address) and the start page's directory.
    static QByteArray siteRootOf(const QByteArray &address);
    // A link of the page `pageAddress` made absolute and cut as the walk stores it.
    static QByteArray absoluteLink(QByteArray link, const QByteArray &pageAddress);
    // Whether a link may be queued as far as its text goes (site root, filters, length).
    static bool acceptedLink(const QByteArray &link, const QByteArray &siteRoot);

Q_SIGNALS:
    void runningChanged(bool running);
    void statusChanged(const QString &status);
    void countsChanged(qint64 walked, qint64 queued);
    // The main window's top panel shows the site root while links are taken.
    void siteRootShown(const QByteArray &root);
    // The user chose not to go on without the contact details.
    void contactInfoWanted();

private:
    bool formComplete();
    void nextPage();
    void documentBegin();
    void documentData(const QByteArray &chunk);
    void requestDone(THttpCli::Failure failure);
    void finish();
    void setRunning(bool running);
    void addStatus(const QString &line);
    void emitCounts();

    void readHead();
    // Values whose end has not arrived are taken once, when the page is done.
    void readUnendedValues();
    void setKeywords(const QByteArray &content);
    void setPageField(SessionField field, const QByteArray &value);
    void applyPage();
    void takeLinks(const QByteArray &chunk);
    void takeLink(const QByteArray &rawLink);
    qsizetype foundAt(const QByteArray &address) const;
    QByteArray nextSessionName();

    SessionEditor &m_editor;
    const TextListModel &m_sessions;
    Dialogs &m_dialogs;
    THttpCli m_client;
    SilenceGuard m_silence{m_client};

    bool m_running = false;
    TextListModel m_found{TextListModel::Order::Sorted};
    TextListModel m_queue{TextListModel::Order::AsAdded};
    QByteArray m_base;
    QByteArray m_siteRoot;
    QByteArray m_page; // the address being read
    TSessionRecord m_pageValues; // its session name, address, title, description, keywords
    struct Applied
    {
        bool title = false;
        bool description = false;
        bool keywords = false;
    } m_applied; // the values of the head buffer already given to this page
    qint64 m_pageBytes = 0;
    QByteArray m_start;
    QByteArray m_startAsLink;
    qint64 m_walked = 0;
    qint64 m_notFetched = 0;
    bool m_answered = false; // the page in flight has had an answer from its server

    // Session names taken by the session list; kept up to date as sessions are saved,
    // built again when the list changes otherwise.
    NameNumbers m_names;
    bool m_namesStale = true;
    qint64 m_nextNumber = 1;

    // The head buffer, upper-cased beside it, and where each of its searches stands.
    struct HeadState;
    std::unique_ptr<HeadState> m_head;
};
