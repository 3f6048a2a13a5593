/*
 * Answers category lookups from an INI file that is loaded on first use rather than by open().
 * Each lookup on an open object passes through document(), which compares the file's present stamp
 * with the stored one and reloads when needed. These const methods update mutable members without
 * a lock, so an object shared between threads needs one outside.
 */
#include "CategoryFile.h"

#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

void CategoryFile::open(const QString &path)
{
    m_path = path;
    m_nativePath = QFile::encodeName(path);
    m_read = false;
}

std::optional<CategoryFile::Stamp> CategoryFile::stamp() const
{
    struct stat st
    {
    };
    if (::stat(m_nativePath.constData(), &st) != 0)
        return std::nullopt;
    constexpr qint64 Billion = 1000000000;
    return Stamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                 qint64(st.st_mtim.tv_sec) * Billion + st.st_mtim.tv_nsec,
                 qint64(st.st_ctim.tv_sec) * Billion + st.st_ctim.tv_nsec};
}

// The returned reference is to m_document, whose content a later call may replace.
const IniDocument &CategoryFile::document() const
{
    // The stamp is taken before the read, so a change during the read shows as a different stamp
    // next time.
    std::optional<Stamp> current = stamp();
    if (!m_read || !m_settled || current != m_stamp) {
        m_document = current ? TIniFile(m_path).snapshot() : IniDocument();
        m_stamp = current;
        m_read = true;
        m_mappedCount = 0;
        constexpr qint64 SettleNanoseconds = 2'000'000'000;
        const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
        // A missing file counts as settled, since its appearance changes the stamp from nothing to
        // a value.
        m_settled =
            !current || (now - current->modified > SettleNanoseconds && now - current->changed > SettleNanoseconds);
    }
    return m_document;
}

QList<QByteArray> CategoryFile::categoryTypes() const
{
    return isOpen() ? document().keys("CatType") : QList<QByteArray>();
}

QList<QByteArray> CategoryFile::categories(QByteArrayView type) const
{
    return isOpen() ? document().keys(type) : QList<QByteArray>();
}

QByteArray CategoryFile::MapCategory(QByteArrayView type, QByteArrayView category) const
{
    if (!isOpen())
        return {};
    const IniDocument &doc = document();
    for (qsizetype i = 0; i < m_mappedCount; ++i) {
        const Mapped &m = m_mapped[std::size_t(i)];
        if (m.type == type && m.category == category)
            return m.value;
    }
    // For type "Links" the section is "SubLinks"; a missing key is kept as an empty value.
    QByteArray section = "Sub";
    section += type;
    Mapped &slot = m_mapped[std::size_t(m_mappedNext)];
    slot = {type.toByteArray(), category.toByteArray(), doc.value(section, category).value_or(QByteArray())};
    m_mappedNext = (m_mappedNext + 1) % MappedKept;
    m_mappedCount = std::min(m_mappedCount + 1, MappedKept);
    return slot.value;
}
