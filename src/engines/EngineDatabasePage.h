#pragma once

#include "data/EngineRecord.h"

#include <QWidget>

#include <array>

class EngineDatabase;
class EngineEditor;
class QComboBox;
class QLabel;
class QLineEdit;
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
    EngineDatabasePage(EngineDatabase &database, EngineEditor &editor, QWidget *parent = nullptr);

private:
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

    EngineDatabase &m_database;
    EngineEditor &m_editor;
    QListView *m_keyList = nullptr;
    QLabel *m_loaded = nullptr;
    QLineEdit *m_siteName = nullptr;
    std::array<QLineEdit *, EngineFieldCount> m_fields{};
    QComboBox *m_catType = nullptr;
    QRadioButton *m_get = nullptr;
    QRadioButton *m_post = nullptr;
    QPlainTextEdit *m_catList = nullptr;
    QTreeWidget *m_extractor = nullptr;
};
