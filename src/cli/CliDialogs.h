#pragma once

#include "core/data/Dialogs.h"

#include <QStringList>

// Dialogs for the command-line tool: messages go to standard error, questions are
// answered No unless the verb answers them Yes, and a file dialog returns the file named
// on the command line.
class CliDialogs : public Dialogs
{
public:
    void setFileAnswer(const QString &path) { m_fileAnswer = path; }
    // Questions with this title are answered Yes.
    void answerYes(const QString &title) { m_yesTitles << title; }
    bool failed() const { return m_failed; }

    void warn(const QString &title, const QString &text) override;
    bool question(const QString &title, const QString &text) override;
    void information(const QString &title, const QString &text) override;
    void error(const QString &text) override;
    QString openFile(const FileDialogRequest &request) override;
    QString saveFile(const FileDialogRequest &request) override;

private:
    QString m_fileAnswer;
    QStringList m_yesTitles;
    bool m_failed = false;
};
