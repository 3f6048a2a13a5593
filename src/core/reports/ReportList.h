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

    const QString &folder() const { return m_folder; }

    // Re-reads the folder and clears the selection. A missing folder gives an empty list;
    // nothing is created.
    void RefreshReportList();

    // The position of the report shown by stepping, or -1.
    int selected() const { return m_selected; }
    enum class Direction {
        Backwards,
        Forwards
    };
    // Selects the first report when none is, then moves one entry in the direction,
    // staying put at either end. Nothing happens to an empty list.
    void step(Direction direction);

Q_SIGNALS:
    void changed();

private:
    QString m_folder;
    QStringList m_names;
    int m_selected = -1;
};
