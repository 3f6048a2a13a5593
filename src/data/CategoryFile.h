#pragma once

#include "IniFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The category file: which category types exist (section "CatType"), the category
// names each type's forms offer (a section named after the type) and how a session's
// category translates for a type (section "Sub" + type). Opened once at start-up and
// only read; a missing file, section or key reads as empty.
class CategoryFile
{
public:
    CategoryFile() = default;

    void open(const QString &path) { m_ini = TIniFile(path); }
    bool isOpen() const { return !m_ini.fileName().isEmpty(); }

    // The item list of the category-type choice, in file order.
    QList<QByteArray> categoryTypes() const;
    // The category names that forms of the type offer.
    QList<QByteArray> categories(QByteArrayView type) const;
    // The text that forms of the type expect for the session category.
    QByteArray MapCategory(QByteArrayView type, QByteArrayView category) const;

private:
    TIniFile m_ini{QString()};
};
