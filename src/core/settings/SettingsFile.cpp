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
        const SettingsCatalog::Setting &setting = *change.setting;
        const QByteArray now = SettingsCatalog::read(file, setting);
        const QByteArray meant = SettingsCatalog::meaning(setting, now);
        if (meant != SettingsCatalog::meaning(setting, loaded(setting))
            && meant != SettingsCatalog::meaning(setting, change.value))
            changed.append({change.setting, now});
    }
    return changed;
}

void SettingsFile::reload(const SettingsCatalog::Setting &setting)
{
    m_loaded.insert(setting.name, SettingsCatalog::read(TIniFile(m_path).snapshot(), setting));
}

QList<const SettingsCatalog::Setting *> SettingsFile::changedSettings() const
{
    const IniDocument file = TIniFile(m_path).snapshot();
    QList<const SettingsCatalog::Setting *> changed;
    for (const SettingsCatalog::Setting &setting : SettingsCatalog::all()) {
        if (SettingsCatalog::read(file, setting) != loaded(setting))
            changed.append(&setting);
    }
    return changed;
}

void SettingsFile::apply(const QList<Change> &changes)
{
    TIniFile::Batch batch{TIniFile(m_path)};
    for (const Change &change : changes) {
        // A value the file already holds is not written again: its line stays as typed.
        const SettingsCatalog::Setting &setting = *change.setting;
        if (SettingsCatalog::meaning(setting, SettingsCatalog::read(batch.document(), setting))
            != SettingsCatalog::meaning(setting, change.value))
            SettingsCatalog::write(batch.document(), setting, change.value);
    }
    batch.commit();
    load();
}
