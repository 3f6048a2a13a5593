#include "RunSelection.h"

#include "core/data/Dialogs.h"
#include "core/data/TextCompare.h"
#include "core/data/TextLines.h"
#include "core/engines/EngineDatabase.h"

#include <algorithm>

namespace {
const QString NoItemTitle = QStringLiteral("No Item");
const QString NoItemToRemove = QStringLiteral("You have not selected an item to Remove");

// The rows that stand in a list of `size` entries, in list order, each once.
QList<int> validRows(QList<int> rows, qsizetype size)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([size](int row) { return row < 0 || row >= size; });
    return rows;
}
} // namespace

RunSelection::RunSelection(const TextListModel &savedSessions, EngineDatabase &engines, QString excludeFile,
                           Dialogs &dialogs, QObject *parent)
    : QObject(parent),
      m_savedSessions(savedSessions),
      m_engines(engines),
      m_excludeFile(std::move(excludeFile)),
      m_dialogs(dialogs)
{
}

void RunSelection::setGenerateReports(bool on)
{
    if (on == m_generateReports)
        return;
    m_generateReports = on;
    Q_EMIT generateReportsChanged(on);
}

void RunSelection::SpeedButton3Click(const QList<int> &selectedRows, int current)
{
    const QList<int> selected = validRows(selectedRows, m_savedSessions.size());
    if (selected.isEmpty()) {
        m_dialogs.warn(NoItemTitle, QStringLiteral("You have not selected an item to Transfer"));
        return;
    }

    // Only the entry clicked last is looked for in the queue, once for every time it
    // stands there.
    const QByteArray &probe =
        m_savedSessions.at(current >= 0 && current < m_savedSessions.size() ? current : selected.first());
    for (const QByteArray &queued : m_subList.entries()) {
        if (queued == probe
            && !m_dialogs.question(QStringLiteral("Duplicate Session Name"),
                                   QStringLiteral("Session name already exists.\n Do you wish to add the same url  ?\n"
                                                  "\" Tip  Duplicate submissions\n will often get rejected.\"")))
            return;
    }

    if ((selected.size() > SpamLimit || m_subList.size() > SpamLimit)
        && !m_dialogs.question(QStringLiteral("Spam Warning!"),
                               QStringLiteral("Warning!!.\n Submitting large batches can be concidered spaming\n"
                                              "\"Tip: Try spacing out your submission in smaller batches.\"\n"
                                              " Do you wish to continue adding sessions  ?")))
        return;

    for (int row : selected)
        m_subList.add(m_savedSessions.at(row));
}

void RunSelection::SpeedButton4Click(const QList<int> &selected)
{
    const QList<int> rows = validRows(selected, m_subList.size());
    if (rows.isEmpty()) {
        m_dialogs.warn(NoItemTitle, NoItemToRemove);
        return;
    }
    m_subList.removeRows(rows);
}

void RunSelection::SpeedButton1Click(const QList<int> &selected)
{
    const QList<int> rows = validRows(selected, m_engines.EngineList().size());
    if (rows.isEmpty()) {
        m_dialogs.warn(NoItemTitle, NoItemToRemove);
        return;
    }
    QList<QByteArray> names;
    for (int row : rows)
        names.append(m_engines.EngineList().at(row));
    // With two databases loaded a name can stand twice in the submit list; it is ignored
    // once.
    TextCompare::stableSortIgnoringCase(names);
    names.erase(std::unique(names.begin(), names.end(), TextCompare::equalIgnoringCase), names.end());
    TextListModel &ignored = m_engines.ExcludeList();
    const auto &entries = ignored.entries();
    names.removeIf([&](const QByteArray &name) {
        return std::binary_search(entries.cbegin(), entries.cend(), name, TextCompare::LessIgnoringCase());
    });
    ignored.addAll(names);
    // Takes every entry of an ignored name out of the submit list and gives the engine
    // database page's list the entries that remain.
    m_engines.ApplyIgnoreList();
    ignoreListChanged();
}

void RunSelection::SpeedButton2Click(const QList<int> &selected)
{
    TextListModel &ignored = m_engines.ExcludeList();
    const QList<int> rows = validRows(selected, ignored.size());
    if (rows.isEmpty()) {
        m_dialogs.warn(NoItemTitle, NoItemToRemove);
        return;
    }
    QList<QByteArray> names;
    for (int row : rows) {
        const QByteArray &name = ignored.at(row);
        if (m_engines.EngineRecords().indexOfName(name) >= 0)
            names.append(name);
    }
    m_engines.EngineList().addAll(names);
    ignored.removeRows(rows);
    m_engines.copyEngineListToKeyList();
    ignoreListChanged();
}

void RunSelection::ignoreListChanged()
{
    // The lists keep their new content when the file cannot be written, or must not be
    // written over yet.
    if (!m_engines.excludeFileWhole() && !confirmSaveOverPartlyRead(m_dialogs, m_excludeFile))
        return;
    showingErrors(m_dialogs, [&] {
        writeTextLines(m_engines.ExcludeList().entries(), m_excludeFile);
        m_engines.setExcludeFileWhole();
    });
}
