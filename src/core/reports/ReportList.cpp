/*
 * Lists a folder's files and steps a selection through them; the list is empty until the first
 * refresh, and stepping emits no signal.
 */
#include "ReportList.h"

#include <QDir>

TReportList::TReportList(const QString &folder, QObject *parent) : QObject(parent), m_folder(folder)
{
}

void TReportList::RefreshReportList()
{
    QDir dir(m_folder);
    // Every file of the folder, whatever its name: hidden ones too.
    m_names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    m_selected = -1;
    Q_EMIT changed();
}

void TReportList::step(Direction direction)
{
    if (m_names.isEmpty())
        return;
    // The move below still follows: from -1 with three names, Forwards ends at 1, Backwards at 0.
    if (m_selected < 0)
        m_selected = 0;
    if (direction == Direction::Backwards && m_selected > 0)
        --m_selected;
    else if (direction == Direction::Forwards && m_selected < m_names.size() - 1)
        ++m_selected;
}
