#pragma once

#include "core/indexing/Sitemap.h"

#include <QByteArray>
#include <QHash>
#include <QWidget>

class Dialogs;
class IndexNowSubmission;
class ProgramDir;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SecondClock;
class WalkSitemap;

// The IndexNow window: the site, its key and where the site publishes it, the endpoints,
// the addresses to post (those of the last walk, typed, or of a sitemap) and the log of
// every answer. The addresses of a walk or a sitemap are posted when they changed (all of
// them with "Post all"); an address the user typed in is always posted. It shows the submission and owns the clock that lets it wait and end a
// silent request.
class IndexNowWindow : public QWidget
{
    Q_OBJECT
public:
    IndexNowWindow(IndexNowSubmission &submission, const WalkSitemap &walk, const ProgramDir &dir, Dialogs &dialogs,
                   QWidget *parent = nullptr);

    // Shows the window with the site and addresses of the last walk, the key (made when
    // there is none) and the endpoints of the settings.
    void open();
    // The endpoints and the key as the settings hold them now (not while it submits).
    void showSettings();

Q_SIGNALS:
    void helpRequested(const QString &file);

private:
    void loadSitemap();
    void submit();
    void showRunning(bool running);
    void showPages(const QList<Sitemap::Page> &pages);

    IndexNowSubmission &m_submission;
    const WalkSitemap &m_walk;
    const ProgramDir &m_dir;
    Dialogs &m_dialogs;
    QByteArray m_key;
    QString m_keyFile;
    // The walk whose site and pages the window was given last.
    struct WalkShown
    {
        quint64 walk = 0;
        qsizetype pages = 0;
        bool operator==(const WalkShown &) const = default;
    } m_walkShown;
    QLineEdit *m_site = nullptr;
    QLabel *m_keyLabel = nullptr;
    QLineEdit *m_keyLocation = nullptr;
    QPlainTextEdit *m_endpoints = nullptr;
    QPlainTextEdit *m_addresses = nullptr;
    // The pages of the walk or sitemap shown in the addresses, by address, with their
    // lastmod.
    QHash<QByteArray, std::optional<QDateTime>> m_listed;
    QCheckBox *m_all = nullptr;
    QPushButton *m_loadSitemap = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_abort = nullptr;
    QFrame *m_indicator = nullptr;
    QPlainTextEdit *m_log = nullptr;
    SecondClock *m_clock = nullptr;
};
