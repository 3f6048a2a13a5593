/*
 * Lists the files of one folder by name and tells listeners after each re-read.
 */
#include "ReportList.h"

#include <QDir>

TReportList::TReportList(const QString &folder, QObject *parent)
    : QObject(parent), m_folder(folder)
{
}

void TReportList::RefreshReportList()
{
    QDir dir(m_folder);
    m_names = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    Q_EMIT changed();
}
