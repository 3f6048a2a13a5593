#pragma once

#include "core/meta/MetaTagSet.h"

#include <QWidget>

#include <array>

class Dialogs;
class HelpPage;
class MetaCreator;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The window "Meta_Creator": the tag set with its stored names ("Meta tag creation"),
// the block and the document it goes into ("Meta tag Viewer"), and its help page.
class TMeta_Creator : public QWidget
{
    Q_OBJECT
public:
    // `root` and `dialogs` serve the help tab's links.
    TMeta_Creator(MetaCreator &creator, const QString &root, Dialogs &dialogs, QWidget *parent = nullptr);

    HelpPage *helpPage() const { return m_help; }
    QTabWidget *notebook() const { return m_notebook; }

private:
    QWidget *buildCreationTab();
    QWidget *buildToolBar(QWidget *parent);
    QWidget *buildCommonTags();
    QWidget *buildAdvancedTags();
    QWidget *buildCreationStep();
    QWidget *buildViewerTab();
    QLineEdit *valueEdit(const char *name, MetaField field, int maxLength, QWidget *parent);
    QComboBox *choiceBox(const char *name, MetaField field, const QList<QByteArray> &choices, QWidget *parent);
    void showSet();
    void showSource();
    void showDownloading(bool downloading);

    MetaCreator &m_creator;
    QTabWidget *m_notebook = nullptr;
    HelpPage *m_help = nullptr;
    QListView *m_list = nullptr;
    QLineEdit *m_name = nullptr;
    std::array<QWidget *, MetaFieldCount> m_values{};
    QPlainTextEdit *m_comments = nullptr;
    QLabel *m_info = nullptr;
    QCheckBox *m_selectDoc = nullptr;
    QRadioButton *m_onlineDoc = nullptr;
    QRadioButton *m_loadDoc = nullptr;
    QButtonGroup *m_sources = nullptr;
    QPushButton *m_fileDoc = nullptr;
    QPlainTextEdit *m_block = nullptr;
    QPlainTextEdit *m_document = nullptr;
    QPushButton *m_saveAs = nullptr;
    QPushButton *m_abort = nullptr;
    QLabel *m_status = nullptr;
};
