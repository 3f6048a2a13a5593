#pragma once

#include "IniFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The category file: which category types exist (section "CatType"), the category
// names each type's forms offer (a section named after the type) and how a session's
// category translates for a type (section "Sub" + type). Opened once at start-up and
// only read; a missing file, section or key reads as empty.
//
// A run maps a category for every request it sends. The file is read again only when
// it is not the file last read (another file, size, or change time), so that each
// lookup still sees the file as it is, for one status query instead of a read. Change
// times tick coarsely on many file systems: a file changed in the last two seconds is
// read again at every lookup, since a second change within the same tick would not show.
class CategoryFile
{
public:
    CategoryFile() = default;

    void open(const QString &path);
    bool isOpen() const { return !m_path.isEmpty(); }

    // The item list of the category-type choice, in file order.
    QList<QByteArray> categoryTypes() const;
    // The category names that forms of the type offer.
    QList<QByteArray> categories(QByteArrayView type) const;
    // The text that forms of the type expect for the session category.
    QByteArray MapCategory(QByteArrayView type, QByteArrayView category) const;

private:
    // What tells one state of a file from another; nothing for a file that is not there.
    struct Stamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modified = 0; // nanoseconds
        qint64 changed = 0; // nanoseconds
        bool operator==(const Stamp &) const = default;
    };
    std::optional<Stamp> stamp() const;
    const IniDocument &document() const;

    QString m_path;
    QByteArray m_nativePath;
    mutable bool m_read = false;
    mutable bool m_settled = false; // the stamp read last can be trusted to show a change
    mutable std::optional<Stamp> m_stamp;
    mutable IniDocument m_document;

    // The last categories mapped for this state of the file: a run maps one session
    // category for a handful of types, thousands of times.
    struct Mapped
    {
        QByteArray type;
        QByteArray category;
        QByteArray value;
    };
    static constexpr qsizetype MappedKept = 8;
    mutable std::array<Mapped, MappedKept> m_mapped;
    mutable qsizetype m_mappedCount = 0;
    mutable qsizetype m_mappedNext = 0;
};
