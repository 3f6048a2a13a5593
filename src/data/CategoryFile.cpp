/*
 * Looks up category lists and translations in an ini file; until a file is opened, each lookup
 * answers empty.
 */
#include "CategoryFile.h"

QList<QByteArray> CategoryFile::categoryTypes() const
{
    return isOpen() ? m_ini.ReadSection("CatType") : QList<QByteArray>();
}

QList<QByteArray> CategoryFile::categories(QByteArrayView type) const
{
    return isOpen() ? m_ini.ReadSection(type) : QList<QByteArray>();
}

QByteArray CategoryFile::MapCategory(QByteArrayView type, QByteArrayView category) const
{
    if (!isOpen())
        return {};
    // Type "Shop" is translated by section "SubShop".
    QByteArray section = "Sub";
    section += type;
    return m_ini.ReadString(section, category);
}
