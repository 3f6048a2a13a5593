#pragma once

#include <QWidget>

class DatabaseUpdate;
class QLabel;
class QProgressBar;
class QPushButton;

// The window "UpdateBox": the status of a database update, the progress of unpacking it
// and "Cancel", which ends the download.
class TUpdateBox : public QWidget
{
    Q_OBJECT
public:
    explicit TUpdateBox(DatabaseUpdate &update, QWidget *parent = nullptr);

Q_SIGNALS:
    void helpRequested(const QString &file);

protected:
    // Closing the window while the download runs cancels it, as "Cancel" does.
    void closeEvent(QCloseEvent *event) override;

private:
    DatabaseUpdate &m_update;
    QLabel *m_info = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};
