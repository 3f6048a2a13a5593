#pragma once

#include "core/settings/SettingsFile.h"

#include <QWidget>

#include <functional>
#include <vector>

class Dialogs;
class ProgramDir;
class QLabel;
class QPushButton;
class QTableWidget;

// The Settings window: every setting of rkd.ini but the proxy's, a page per subject, each
// value checked as it is typed. Apply writes the values that changed, and only those,
// into the file as it is then: a value changed in the file as well since the window read
// it is written over only when the user says so.
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    SettingsWindow(const ProgramDir &dir, Dialogs &dialogs, QWidget *parent = nullptr);

    // Shows the window with the file's values as they are now.
    void open();
    // "Apply": writes what changed.
    void apply();

Q_SIGNALS:
    void helpRequested(const QString &file);
    // Values were written (the names of their settings); those in force at the next walk,
    // run or post are to be read.
    void applied(const QStringList &names);

private:
    // One setting's field: how it shows a value and gives back what is typed.
    struct Field
    {
        const SettingsCatalog::Setting *setting;
        QWidget *widget;
        std::function<void(const QByteArray &)> show;
        std::function<QByteArray()> value;
    };
    QWidget *page(std::initializer_list<const char *> names);
    QWidget *hostAliasEditor(Field &field, QWidget *parent);
    void addField(const char *name, QWidget *parent);
    void changeEvent(QEvent *event) override;
    void showFile();
    bool untouched(const Field &field) const;
    void check();
    QList<SettingsFile::Change> changes() const;

    const ProgramDir &m_dir;
    Dialogs &m_dialogs;
    SettingsFile m_file;
    std::vector<Field> m_fields;
    QTableWidget *m_aliases = nullptr;
    QPushButton *m_apply = nullptr;
    QLabel *m_problem = nullptr;
    QLabel *m_status = nullptr;
    bool m_showing = false;
};
