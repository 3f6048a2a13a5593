#include "SettingsFile.h"

void SettingsFile::load()
{
    const IniDocument file = TIniFile(m_path).snapshot();
    m_loaded.clear();
    for (const SettingsCatalog::Setting &setting : SettingsCatalog::all())
        m_loaded.insert(setting.name, SettingsCatalog::read(file, setting));
}

QByteArray SettingsFile::loaded(const SettingsCatalog::Setting &setting) const
{
    return m_loaded.value(setting.name);
}

QList<SettingsFile::Change> SettingsFile::changedInFile(const QList<Change> &changes) const
{
    const IniDocument file = TIniFile(m_path).snapshot();
    QList<Change> changed;
    for (const Change &change : changes) {
        const QByteArray now = SettingsCatalog::read(file, *change.setting);
        if (now != loaded(*change.setting) && now != SettingsCatalog::normalized(*change.setting, change.value))
            changed.append({change.setting, now});
    }
    return changed;
}

bool SettingsFile::fileChanged() const
{
    const IniDocument file = TIniFile(m_path).snapshot();
    for (const SettingsCatalog::Setting &setting : SettingsCatalog::all()) {
        if (SettingsCatalog::read(file, setting) != loaded(setting))
            return true;
    }
    return false;
}

void SettingsFile::apply(const QList<Change> &changes)
{
    TIniFile::Batch batch{TIniFile(m_path)};
    for (const Change &change : changes) {
        // A value the file already holds is not written again: its line stays as typed.
        if (SettingsCatalog::read(batch.document(), *change.setting)
            != SettingsCatalog::normalized(*change.setting, change.value))
            SettingsCatalog::write(batch.document(), *change.setting, change.value);
    }
    batch.commit();
    load();
}
