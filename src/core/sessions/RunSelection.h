#pragma once

#include "core/data/TextListModel.h"

#include <QList>
#include <QObject>
#include <QString>

class Dialogs;
class EngineDatabase;

// The run selection of the page "Step2 Session": the queue "Sessions to submit" filled
// from the saved sessions, the engines moved between the submit list and the ignore
// list (kept in the exclude file), and the "Generate Reports" choice. Selections come in
// as row lists of the list concerned.
class RunSelection : public QObject
{
    Q_OBJECT
public:
    RunSelection(const TextListModel &savedSessions, EngineDatabase &engines, QString excludeFile, Dialogs &dialogs,
                 QObject *parent = nullptr);

    // The queue; the same name may stand more than once. Empty at start-up.
    TextListModel &SubList() { return m_subList; }
    const TextListModel &SubList() const { return m_subList; }

    bool generateReports() const { return m_generateReports; }
    void setGenerateReports(bool on);

    // Queues the selected saved sessions; `current` is the entry clicked last.
    void SpeedButton3Click(const QList<int> &selected, int current);
    // Takes the selected sessions out of the queue.
    void SpeedButton4Click(const QList<int> &selected);
    // Moves the selected engines of the submit list to the ignore list.
    void SpeedButton1Click(const QList<int> &selected);
    // Moves the selected names of the ignore list back to the submit list, where the
    // loaded database has them.
    void SpeedButton2Click(const QList<int> &selected);

    static constexpr qsizetype SpamLimit = 50;

Q_SIGNALS:
    void generateReportsChanged(bool on);

private:
    void ignoreListChanged();

    const TextListModel &m_savedSessions;
    EngineDatabase &m_engines;
    QString m_excludeFile;
    Dialogs &m_dialogs;
    TextListModel m_subList{TextListModel::Order::AsAdded};
    bool m_generateReports = true;
};
