#pragma once

#include "SettingsCatalog.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// The settings of the catalog as rkd.ini held them when they were last loaded, and the
// writing of changed values into the file as it is at that moment: only the keys that
// changed are written, through one atomic replacement, so that the lines and comments
// around them, unknown keys and sections, and their order stay as they stand.
class SettingsFile
{
public:
    explicit SettingsFile(QString path) : m_path(std::move(path)) { }

    const QString &path() const { return m_path; }
    // Reads every setting from the file as it is now.
    void load();
    // The value of the setting when the file was last loaded.
    QByteArray loaded(const SettingsCatalog::Setting &setting) const;

    struct Change
    {
        const SettingsCatalog::Setting *setting;
        QByteArray value;
    };
    // The changes whose setting was also changed in the file since it was loaded, each
    // with the file's value now.
    QList<Change> changedInFile(const QList<Change> &changes) const;
    // The settings whose value in the file differs from what was loaded.
    QList<const SettingsCatalog::Setting *> changedSettings() const;
    // Takes the setting's value from the file as it is now, the others staying as loaded.
    void reload(const SettingsCatalog::Setting &setting);
    // Writes the changes into the file as it is now, then loads it again. Throws
    // UserError when the file cannot be written; it is then as it was.
    void apply(const QList<Change> &changes);

private:
    QString m_path;
    QHash<QByteArray, QByteArray> m_loaded; // by setting name
};
