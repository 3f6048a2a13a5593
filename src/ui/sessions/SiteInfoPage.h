#pragma once

#include "core/data/SessionRecord.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLineEdit;
class QListView;
class QTabWidget;
class ProxySetup;
class ProxySetupPanel;
class FrameBatch;
class FrameListModel;
class SessionEditor;
class Spider;
class WalkSitemap;
class TextListModel;

// The notebook page "Step1 Site Info": the tool bar, the "Saved Sessions" list and the
// session editor's tabs. It shows the editor's form and list and passes the user's
// typing, clicks and commands to it.
class SiteInfoPage : public QWidget
{
    Q_OBJECT
public:
    SiteInfoPage(SessionEditor &editor, TextListModel &sessionList, Spider &spider, WalkSitemap &sitemap,
                 ProxySetup &proxy, QWidget *parent = nullptr);

    // The 31 entries of the category drop-down, in their order.
    static const QStringList &categoryChoices();

Q_SIGNALS:
    // The help page that belongs to this step.
    void helpRequested(const QString &file);
    // "MetaTags": the META tag creator is wanted.
    void metaRequested();
    void indexNowRequested();
    // "Settings": the Settings window is wanted.
    void settingsRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildToolBar();
    QWidget *buildContactTab();
    QWidget *buildDescriptionTab();
    QLineEdit *fieldEdit(const char *objectName, SessionField field, int limit, QWidget *parent);
    void showForm();

    SessionEditor &m_editor;
    QListView *m_sesList = nullptr;
    FrameListModel *m_sessions = nullptr;
    QTabWidget *m_tabs = nullptr;
    ProxySetupPanel *m_proxyPanel = nullptr;
    FrameBatch *m_frame = nullptr;
    bool m_formDirty = false;
    bool m_rowDirty = false;
    QLineEdit *m_sessionName = nullptr;
    QComboBox *m_category = nullptr;
    std::array<QLineEdit *, SessionFieldCount> m_fields{};
    std::array<int, SessionFieldCount> m_limits{};
};
