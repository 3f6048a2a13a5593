#pragma once

#include "core/data/IniFile.h"
#include "core/data/TextListModel.h"

#include <QObject>

class Dialogs;
class EngineDatabase;

// The "Batch List" (the pages that the batch sites reach), the engine count shown
// beside it, and the "Include batch  Submissions" choice, all read from the batch file.
class BatchList : public QObject
{
    Q_OBJECT
public:
    BatchList(const QString &batchFile, const EngineDatabase &database, QObject *parent = nullptr);

    bool includeBatch() const { return m_includeBatch; }
    void setIncludeBatch(bool include);

    TextListModel &batchList() { return m_batchList; }
    const TextListModel &batchList() const { return m_batchList; }

    // The engine count: the engines listed plus, with batch submissions included, the
    // batch pages. It is the maximum of the run's progress bars.
    qint64 engineCount() const { return m_engineCount; }

    // Refills the batch list and the engine count. A page count that is not a whole
    // number throws UserError after the list was refilled; the count then stays as it was.
    void BatchClick();
    // BatchClick for the steps that go on after a bad page count: the count's error is
    // shown in the standard error box.
    void recount(Dialogs &dialogs);

Q_SIGNALS:
    void includeBatchChanged(bool include);
    void engineCountChanged(qint64 count);

private:
    TIniFile m_file;
    const EngineDatabase &m_database;
    TextListModel m_batchList{TextListModel::Order::AsAdded};
    bool m_includeBatch = true;
    qint64 m_engineCount = 0;
};
