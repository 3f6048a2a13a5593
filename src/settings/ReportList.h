#pragma once

#include <QObject>
#include <QStringList>

// The names of the report files in the reports folder, sorted without regard to case.
class TReportList : public QObject
{
    Q_OBJECT
public:
    explicit TReportList(const QString &folder, QObject *parent = nullptr);

    const QStringList &names() const { return m_names; }

    // Re-reads the folder. A missing folder gives an empty list; nothing is created.
    void RefreshReportList();

Q_SIGNALS:
    void changed();

private:
    QString m_folder;
    QStringList m_names;
};
