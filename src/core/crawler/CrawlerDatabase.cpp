/*
 * Holds one engine database in memory as two lists linked by name, not by position: the sorted
 * record lines, and the names in the order they were added. Opening a file reads the lines,
 * derives the names from them, builds the address index and then selects the first row;
 * addRecord() extends the same three structures by one record. Selecting a row parses its record
 * into the one on show. Creating a database writes an empty file at once, while records added
 * later reach the disk on saving.
 */
#include "CrawlerDatabase.h"

#include "core/data/DataPaths.h"
#include "core/data/Dialogs.h"
#include "core/data/FileIO.h"
#include "core/data/ScrambledList.h"
#include "core/data/TextCompare.h"
#include "core/engines/DatabaseChoice.h"
#include "core/engines/EngineDatabase.h"

#include <algorithm>

CrawlerDatabase::CrawlerDatabase(const ProgramDir &dir, const EngineDatabase &mainDatabase, Dialogs &dialogs,
                                 QObject *parent)
    : QObject(parent),
      m_dir(dir),
      m_mainDatabase(mainDatabase),
      m_dialogs(dialogs)
{
}

bool CrawlerDatabase::isScrambledPath(const QString &path)
{
    return path.toUpper().endsWith(u".CVK");
}

void CrawlerDatabase::FileNewClick()
{
    FileDialogRequest request = DatabaseChoice::customDatabaseDialog(m_dir, QString());
    request.defaultSuffix = QStringLiteral("cvk");
    QString path = m_dialogs.saveFile(request);
    if (path.isEmpty())
        return;
    // A chosen "sites.vrx" becomes "sites.cvk": the four characters of the ending are cut off and
    // the new ending is put on.
    if (path.toUpper().endsWith(u".VRX"))
        path = path.chopped(4) + QStringLiteral(".cvk");
    showingErrors(m_dialogs, [&] { createDatabase(path); });
}

void CrawlerDatabase::createDatabase(const QString &path)
{
    // Writing comes first: if it throws, the records, names and path in memory are still those of
    // the former database.
    writeWholeFile(path, {});
    m_records.clear();
    m_loaded = path;
    m_loadedWhole = true;
    Q_EMIT loadedChanged(path);
    m_keyList.clear();
    m_rowsByUrl.clear();
    setKeyListIndex(-1);
    Q_EMIT databaseReady(false);
}

void CrawlerDatabase::OpenProClick()
{
    const QString path = m_dialogs.openFile(DatabaseChoice::customDatabaseDialog(m_dir, QString()));
    if (path.isEmpty())
        return;
    if (path == m_mainDatabase.loaded()) {
        m_dialogs.warn(QStringLiteral("Database in use"),
                       QStringLiteral("The database you have selected is in use by the Hadrel."));
        return;
    }
    showingErrors(m_dialogs, [&] { openDatabase(path); });
}

void CrawlerDatabase::openDatabase(const QString &path)
{
    bool whole = true;
    // The flag goes into a local variable, so a read that throws leaves m_loadedWhole as it was
    // along with the records.
    m_records.assign(readDatabaseLines(path, isScrambledPath(path), &whole));
    m_loaded = path;
    m_loadedWhole = whole;
    Q_EMIT loadedChanged(path);
    QList<QByteArray> names;
    names.reserve(m_records.size());
    for (const QByteArray &line : m_records.lines())
        names.append(nameOfLine(line).toByteArray());
    m_keyList.assign(std::move(names));
    // The index is built from the names and the records together, so both must be in place by now.
    indexUrls();
    setKeyListIndex(-1);
    clearView();
    // A file without lines selects nothing: the index stays at -1 and no Site_Url is shown.
    if (!m_keyList.isEmpty())
        selectName(0);
    Q_EMIT databaseReady(true);
}

void CrawlerDatabase::FileSaveClick()
{
    if (!m_loadedWhole && !confirmSaveOverPartlyRead(m_dialogs, m_loaded))
        return;
    if (showingErrors(m_dialogs, [&] { saveDatabase(); }))
        Q_EMIT saved(m_loaded, m_keyList.size());
}

void CrawlerDatabase::saveDatabase()
{
    writeDatabaseLines(m_records.lines(), m_loaded, isScrambledPath(m_loaded));
    // The file now holds just what is in memory, so the next save has no reason to ask.
    m_loadedWhole = true;
}

bool CrawlerDatabase::holdsOnlyRecords() const
{
    const QList<QByteArray> &lines = m_records.lines();
    return std::all_of(lines.begin(), lines.end(),
                       [](const QByteArray &line) { return line.isEmpty() || isEngineRecordLine(line); });
}

void CrawlerDatabase::KeyListClick(int row)
{
    // selectName() uses the row unchecked, so a click outside the list has to end here.
    if (row >= 0 && row < m_keyList.size())
        selectName(row);
}

QByteArray CrawlerDatabase::selectName(qsizetype row)
{
    setKeyListIndex(int(row));
    const QByteArray name = m_keyList.at(row);
    // Row numbers differ between the two lists, so the record is looked up by name. If none is
    // found, an empty record is shown under that name.
    const qsizetype at = m_records.indexOfName(name);
    m_shown = at >= 0 ? ParseEngineRecord(m_records.at(at)) : TEngineRecord();
    m_shown.Site_Name = name;
    Q_EMIT shownChanged();
    return m_shown[EngineField::Site_Url];
}

void CrawlerDatabase::clearView()
{
    const QByteArray method = m_shown[EngineField::Method];
    m_shown = TEngineRecord();
    m_shown[EngineField::Method] = method;
    Q_EMIT shownChanged();
}

void CrawlerDatabase::addRecord(const QByteArray &line, const QByteArray &name)
{
    // The record must be filed before indexUrlOf() looks for it by name; otherwise a new name
    // would be indexed under an empty address.
    m_records.add(line);
    const qsizetype row = m_keyList.add(name);
    indexUrlOf(row);
    setKeyListIndex(int(row));
}

void CrawlerDatabase::indexUrls()
{
    m_rowsByUrl.clear();
    for (qsizetype row = 0; row < m_keyList.size(); ++row)
        indexUrlOf(row);
}

void CrawlerDatabase::indexUrlOf(qsizetype row)
{
    const qsizetype at = m_records.indexOfName(m_keyList.at(row));
    const QByteArray url = at >= 0 ? ParseEngineRecord(m_records.at(at))[EngineField::Site_Url] : QByteArray();
    // A row without a record or an address is filed under the empty key. Rows that share an
    // address collect in one entry: if rows 2 and 5 have the same one, it holds 2, 5.
    m_rowsByUrl[TextCompare::upper(url)].append(row);
}

void CrawlerDatabase::setKeyListIndex(int row)
{
    m_keyListIndex = row;
    Q_EMIT keyListIndexChanged(row);
}
