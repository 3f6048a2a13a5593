#pragma once

#include "core/data/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>

// Dialogs for tests: records every message and question, answers questions and file
// dialogs from queues filled by the test. A question or file dialog that the test did
// not expect fails the test.
class ScriptedDialogs : public Dialogs
{
public:
    enum class Kind {
        Warn,
        Question,
        Information,
        Error,
        OpenFile,
        SaveFile
    };
    struct Shown
    {
        Kind kind;
        QString title;
        QString text;
        bool operator==(const Shown &) const = default;
    };

    void answer(bool yes) { m_answers.enqueue(yes); }
    void chooseFile(const QString &path) { m_files.enqueue(path); } // empty = cancel

    const QList<Shown> &shown() const { return m_shown; }
    QStringList errors() const;
    void clear() { m_shown.clear(); }

    // The last file dialog request, to check its folder, name and filter.
    const FileDialogRequest &lastFileRequest() const { return m_lastRequest; }

    void warn(const QString &title, const QString &text) override;
    bool question(const QString &title, const QString &text) override;
    void information(const QString &title, const QString &text) override;
    void error(const QString &text) override;
    QString openFile(const FileDialogRequest &request) override;
    QString saveFile(const FileDialogRequest &request) override;

private:
    QString nextFile(Kind kind, const FileDialogRequest &request);

    QList<Shown> m_shown;
    QQueue<bool> m_answers;
    QQueue<QString> m_files;
    FileDialogRequest m_lastRequest;
};
