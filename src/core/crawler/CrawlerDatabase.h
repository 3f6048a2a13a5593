#pragma once

#include "core/data/EngineRecord.h"
#include "core/data/ProgramDir.h"
#include "core/data/SortedTextList.h"
#include "core/data/TextListModel.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <array>

class Dialogs;
class EngineDatabase;

// The crawler's engine database: the record lines found so far ("FfaRecords", sorted,
// no line twice without regard to case), the names in the "Saved FFA List", the file
// they are saved to, and the record shown in the "Form Variables" list. A database name
// ending in ".cvk" is kept scrambled, any other as plain text.
class CrawlerDatabase : public QObject
{
    Q_OBJECT
public:
    CrawlerDatabase(const ProgramDir &dir, const EngineDatabase &mainDatabase, Dialogs &dialogs,
                    QObject *parent = nullptr);

    SortedTextList &FfaRecords() { return m_records; }
    const SortedTextList &FfaRecords() const { return m_records; }
    TextListModel &KeyList() { return m_keyList; }
    const TextListModel &KeyList() const { return m_keyList; }

    // The file in use; empty until a database is created or opened.
    const QString &loaded() const { return m_loaded; }
    bool isLoaded() const { return !m_loaded.isEmpty(); }
    // Whether the file was read to its end: a NUL byte ends the text of a list, and the
    // records after it were not read, so saving over the file would lose them.
    bool loadedWhole() const { return m_loadedWhole; }
    // Whether every line read is an engine record (empty lines aside): a file of another
    // kind would be replaced by the crawl's records on saving.
    bool holdsOnlyRecords() const;

    int keyListIndex() const { return m_keyListIndex; }

    // The "Form Variables" list: the record shown, which is also where the form analyser
    // puts what it finds.
    TEngineRecord &formVariables() { return m_shown; }
    const TEngineRecord &formVariables() const { return m_shown; }
    // Its rows in list order ("Site_Name", "Site_Url", ...), values as stored.
    std::array<QByteArray, ExtractorRowCount> formRows() const { return extractorRows(m_shown); }
    // Tells the list that formVariables() changed.
    void formVariablesChanged() { Q_EMIT shownChanged(); }

    // "Create New Database", "Open database", "Save current database". Saving over a file
    // that was read only in part asks first.
    void FileNewClick();
    void OpenProClick();
    void FileSaveClick();
    // A click in the "Saved FFA List".
    void KeyListClick(int row);

    // The same without dialogs. Throw UserError when the file cannot be read or written;
    // a failed open leaves everything as it was.
    void createDatabase(const QString &path);
    void openDatabase(const QString &path);
    void saveDatabase();

    // Selects the name at `row` and shows its record; returns the record's Site_Url.
    QByteArray selectName(qsizetype row);
    // Empties every row of the list except "Method".
    void clearView();
    // A record the crawl found: filed into the records, its name appended to the list
    // and selected.
    void addRecord(const QByteArray &line, const QByteArray &name);

    // The rows of the "Saved FFA List" whose record's Site_Url, upper-cased, is `upperUrl`.
    QList<qsizetype> rowsWithUrl(const QByteArray &upperUrl) const { return m_rowsByUrl.value(upperUrl); }

    // Whether `path` names a scrambled database.
    static bool isScrambledPath(const QString &path);

Q_SIGNALS:
    void loadedChanged(const QString &path);
    void keyListIndexChanged(int row);
    void shownChanged();
    // New (`opened` false) or Open (true) made a database ready for crawling.
    void databaseReady(bool opened);
    // "Save current database" wrote `engines` records to `path`.
    void saved(const QString &path, qsizetype engines);

private:
    void setKeyListIndex(int row);
    void indexUrls();
    void indexUrlOf(qsizetype row);

    const ProgramDir m_dir;
    const EngineDatabase &m_mainDatabase;
    Dialogs &m_dialogs;
    SortedTextList m_records;
    TextListModel m_keyList{TextListModel::Order::AsAdded};
    QString m_loaded;
    bool m_loadedWhole = true;
    int m_keyListIndex = -1;
    TEngineRecord m_shown;
    // The rows of the saved list by the page address of their record, for the crawl to
    // recognise a page it saved before without reading every record of the same name.
    QHash<QByteArray, QList<qsizetype>> m_rowsByUrl;
};
