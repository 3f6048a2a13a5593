#pragma once

#include "core/data/Dialogs.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

// The real message boxes and file dialogs of the program.
class QtDialogs : public Dialogs
{
public:
    explicit QtDialogs(QWidget *parent = nullptr);
    void setParent(QWidget *parent) { m_parent = parent; }

    void warn(const QString &title, const QString &text) override;
    bool question(const QString &title, const QString &text) override;
    void information(const QString &title, const QString &text) override;
    void error(const QString &text) override;
    QString openFile(const FileDialogRequest &request) override;
    QString saveFile(const FileDialogRequest &request) override;

    // "Name (*.A *.a *.B *.b)": the patterns match whatever the case of the file's name.
    static QString qtFilter(const FileDialogRequest &request);

    // The window the dialogs are shown over: the active window; while none is, the window
    // of the program that was active last, while it is open; else the parent.
    QWidget *owner() const;

private:
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_lastActive;
    QObject m_watching; // ends the watch of the active window with the dialogs
};
