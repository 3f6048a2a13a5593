#include "EngineDatabase.h"

#include "core/data/ScrambledList.h"
#include "core/data/TextLines.h"
#include "core/data/TextCompare.h"

#include <algorithm>

EngineDatabase::EngineDatabase(QObject *parent) : QObject(parent)
{
}

void EngineDatabase::setLoaded(const QString &path)
{
    m_loaded = path;
    m_loadedWhole = true;
    Q_EMIT loadedChanged(path);
}

void EngineDatabase::loadFile(const QString &path, bool scrambled)
{
    bool whole = true;
    m_records.assign(readDatabaseLines(path, scrambled, &whole));
    setLoaded(path);
    m_loadedWhole = whole;
}

// Reported also when the row stays the same: a name added at the row of the one selected
// before moves the view's highlight off the row.
void EngineDatabase::setKeyListIndex(int index)
{
    if (index < 0 || index >= m_keyList.size())
        index = -1;
    m_keyListIndex = index;
    Q_EMIT keyListIndexChanged(index);
}

TEngineRecord EngineDatabase::FindEngineRecord(QByteArrayView name) const
{
    const qsizetype i = m_records.indexOfName(name);
    return i < 0 ? TEngineRecord() : ParseEngineRecord(m_records.at(i));
}

void EngineDatabase::AddEngineRecord(const TEngineRecord &record)
{
    m_records.add(BuildEngineRecordLine(record));
}

void EngineDatabase::ReplaceEngineRecord(QByteArrayView name, const TEngineRecord &record)
{
    const qsizetype i = m_records.indexOfName(name);
    if (i >= 0)
        m_records.replaceAt(i, BuildEngineRecordLine(record));
}

void EngineDatabase::listNamesOf(const QList<QByteArray> &lines, bool engineListToo)
{
    QList<QByteArray> names;
    names.reserve(lines.size());
    for (const QByteArray &line : lines)
        names.append(nameOfLine(line).toByteArray());
    if (engineListToo) {
        m_engineList.assign(std::move(names));
        names = m_engineList.entries(); // sorted once, shared by both lists
    }
    setKeyListEntries(std::move(names), Selection::Cleared);
}

void EngineDatabase::copyKeyListToEngineList()
{
    m_engineList.assign(m_keyList.entries());
}

void EngineDatabase::copyEngineListToKeyList(Selection selection)
{
    setKeyListEntries(m_engineList.entries(), selection);
}

void EngineDatabase::ReadIgnoreList(const QString &path)
{
    m_excludeList.clear(); // stays empty when the file cannot be read
    m_excludeFileWhole = true;
    m_excludeList.assign(readTextLines(path, {}, &m_excludeFileWhole));
}

void EngineDatabase::ApplyIgnoreList(Selection selection)
{
    // Every entry of an ignored name goes, not only the first: with two databases loaded
    // the same name can stand twice, and an ignored engine is never submitted to. Both
    // lists are sorted the same way, so each ignored name is found by binary search.
    const QList<QByteArray> &entries = m_engineList.entries();
    QList<bool> ignored(entries.size(), false);
    bool any = false;
    for (const QByteArray &name : m_excludeList.entries()) {
        const auto range = std::equal_range(entries.cbegin(), entries.cend(), name, TextCompare::LessIgnoringCase());
        for (auto it = range.first; it != range.second; ++it) {
            ignored[it - entries.cbegin()] = true;
            any = true;
        }
    }
    if (any) {
        QList<QByteArray> kept;
        kept.reserve(entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (!ignored[i])
                kept.append(entries[i]);
        }
        m_engineList.assign(std::move(kept));
    }
    copyEngineListToKeyList(selection);
}

void EngineDatabase::setKeyListEntries(QList<QByteArray> names, Selection selection)
{
    const bool hadSelection = selection == Selection::Kept && m_keyListIndex >= 0;
    const QByteArray selected = hadSelection ? m_keyList.at(m_keyListIndex) : QByteArray();
    m_keyList.assign(std::move(names));
    m_keyListIndex = hadSelection ? int(m_keyList.entries().indexOf(selected)) : -1;
    Q_EMIT keyListIndexChanged(m_keyListIndex);
}
