#pragma once

#include "core/data/EngineRecord.h"
#include "core/data/SortedTextList.h"
#include "core/data/TextListModel.h"

#include <QObject>
#include <QString>

// The loaded engine database and the engine name lists built from it:
//   EngineRecords - every record line of the loaded file(s), sorted, no repeated lines;
//   KeyList       - the "Engine List" of the engine database page, the engines a run
//                   submits to; its selected entry is the record shown in the editor;
//   EngineList    - the "Engine Submit List": the loaded names less the ignored ones;
//   ExcludeList   - the "Engine Ignore List", kept in the exclude file.
class EngineDatabase : public QObject
{
    Q_OBJECT
public:
    explicit EngineDatabase(QObject *parent = nullptr);

    SortedTextList &EngineRecords() { return m_records; }
    const SortedTextList &EngineRecords() const { return m_records; }
    TextListModel &KeyList() { return m_keyList; }
    TextListModel &EngineList() { return m_engineList; }
    TextListModel &ExcludeList() { return m_excludeList; }
    const TextListModel &KeyList() const { return m_keyList; }
    const TextListModel &EngineList() const { return m_engineList; }
    const TextListModel &ExcludeList() const { return m_excludeList; }

    // The full path of the file last loaded (the "Loaded" label).
    const QString &loaded() const { return m_loaded; }
    void setLoaded(const QString &path);
    // Whether that file was read to its end: a NUL byte ends the text of a list, and the
    // records after it were not read, so saving over the file would lose them.
    bool loadedWhole() const { return m_loadedWhole; }

    // Reads one database file, scrambled or plain text, into EngineRecords and makes it
    // the loaded file. Throws UserError "Cannot open file <path>"; nothing changes then.
    void loadFile(const QString &path, bool scrambled);

    // The selected entry of KeyList, or -1.
    int keyListIndex() const { return m_keyListIndex; }
    void setKeyListIndex(int index);

    // The record of the first line named `name` (without regard to case); a record with
    // every field empty when there is none.
    TEngineRecord FindEngineRecord(QByteArrayView name) const;
    void AddEngineRecord(const TEngineRecord &record);
    void ReplaceEngineRecord(QByteArrayView name, const TEngineRecord &record);

    // Whether refilling KeyList keeps its selected name selected. Only start-up keeps it:
    // after any other refill the record in the editor may be another list's, and the
    // selected entry must be the record the editor shows.
    enum class Selection {
        Cleared,
        Kept
    };

    // Gives KeyList and, when asked, EngineList the names of the given lines.
    void listNamesOf(const QList<QByteArray> &lines, bool engineListToo);
    // EngineList receives the entries of KeyList.
    void copyKeyListToEngineList();
    // KeyList receives the entries of EngineList: the run submits to what is listed there.
    void copyEngineListToKeyList(Selection selection = Selection::Cleared);

    // Reads the ignore list from the exclude file. Throws UserError "Cannot open file";
    // the ignore list is then empty.
    void ReadIgnoreList(const QString &path);
    // Whether the exclude file was read to its end (as loadedWhole); it is again once the
    // list has been written to it.
    bool excludeFileWhole() const { return m_excludeFileWhole; }
    void setExcludeFileWhole() { m_excludeFileWhole = true; }
    // Removes every ignored name from EngineList, then gives KeyList exactly the entries
    // of EngineList.
    void ApplyIgnoreList(Selection selection = Selection::Cleared);

Q_SIGNALS:
    void loadedChanged(const QString &path);
    void keyListIndexChanged(int index);

private:
    // Refills KeyList; when kept, the selected engine stays selected while its name is listed.
    void setKeyListEntries(QList<QByteArray> names, Selection selection);

    SortedTextList m_records;
    TextListModel m_keyList{TextListModel::Order::Sorted};
    TextListModel m_engineList{TextListModel::Order::Sorted};
    TextListModel m_excludeList{TextListModel::Order::Sorted};
    QString m_loaded;
    bool m_loadedWhole = true;
    bool m_excludeFileWhole = true;
    int m_keyListIndex = -1;
};
