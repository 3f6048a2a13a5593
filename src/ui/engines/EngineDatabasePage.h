#pragma once

#include "core/data/EngineRecord.h"

#include <QWidget>

#include <array>

class ElidedLabel;
class EngineCommands;
class EngineDatabase;
class EngineEditor;
class EngineExtractor;
class QFrame;
class QPushButton;
class QComboBox;
class QLabel;
class QLineEdit;
class FrameBatch;
class QListView;
class QPlainTextEdit;
class QRadioButton;
class QTreeWidget;

// The notebook page "Engine Database": the engine list with the "Loaded" label, the
// record editor tabs and the "Catagory List". It shows the database and the editor and
// passes the user's choices and typing to them.
class EngineDatabasePage : public QWidget
{
    Q_OBJECT
public:
    EngineDatabasePage(EngineDatabase &database, EngineEditor &editor, EngineCommands &commands,
                       EngineExtractor &extractor, QWidget *parent = nullptr);
    // While a run goes, the page shows the engine being submitted once a frame.
    void setFollowingRun(bool following);

Q_SIGNALS:
    void helpRequested(const QString &file);
    // "Source": the source viewer fetches the page of the engine in the fields.
    void sourceRequested();
    // "Crawler": the FFA crawler window is wanted.
    void crawlerRequested();
    // "DB Update": the database update is wanted.
    void updateRequested();

public:
    // "DB Update" is disabled while an update runs.
    void setUpdating(bool updating);

private:
    QPushButton *m_update = nullptr;
    QWidget *buildToolBar();
    QWidget *buildDescriptionTab();
    QWidget *buildContactTab();
    QWidget *buildKeywordsTab();
    QWidget *buildExtractorTab();
    QLineEdit *fieldEdit(EngineField field, QWidget *parent, int maxLength = 32767);

    void showLoaded(const QString &path);
    void showRecord();
    void showCatList();
    void showCatTypes();
    void showExtractor();
    void showExtractorBusy(bool busy);
    void showFetching(bool fetching);

    EngineDatabase &m_database;
    EngineEditor &m_editor;
    EngineCommands &m_commands;
    EngineExtractor &m_extractor;
    QListView *m_keyList = nullptr;
    ElidedLabel *m_loaded = nullptr;
    QLineEdit *m_siteName = nullptr;
    std::array<QLineEdit *, EngineFieldCount> m_fields{};
    QComboBox *m_catType = nullptr;
    QRadioButton *m_getMethod = nullptr;
    QRadioButton *m_postMethod = nullptr;
    QPlainTextEdit *m_catList = nullptr;
    QTreeWidget *m_extractorList = nullptr;
    QLineEdit *m_address = nullptr;
    QPushButton *m_get = nullptr;
    QPushButton *m_abort = nullptr;
    QFrame *m_indicator = nullptr;
    void showKeyListRow();
    // What a frame has to draw while the page follows a run.
    struct Parts
    {
        bool row = false;
        bool record = false;
        bool catList = false;
        bool extractor = false;
    };
    FrameBatch *m_frame = nullptr;
    Parts m_dirty;
    bool m_followingRun = false;
};
