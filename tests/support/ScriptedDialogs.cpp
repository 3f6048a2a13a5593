/*
 * Stands in for the user: each call is first recorded in m_shown, then questions and file dialogs
 * take the oldest entry of their answer queue. Answers must therefore be queued in the order in
 * which the code will ask.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

QStringList ScriptedDialogs::errors() const
{
    QStringList texts;
    for (const Shown &s : m_shown) {
        if (s.kind == Kind::Error)
            texts << s.text;
    }
    return texts;
}

void ScriptedDialogs::warn(const QString &title, const QString &text)
{
    m_shown.append({Kind::Warn, title, text});
}

bool ScriptedDialogs::question(const QString &title, const QString &text)
{
    m_shown.append({Kind::Question, title, text});
    // The failure does not stop the test. The code that asked gets a "no" and carries on, so the
    // run can still end.
    if (m_answers.isEmpty()) {
        ADD_FAILURE() << "unexpected question: " << title.toStdString() << " / " << text.toStdString();
        return false;
    }
    return m_answers.dequeue();
}

void ScriptedDialogs::information(const QString &title, const QString &text)
{
    m_shown.append({Kind::Information, title, text});
}

void ScriptedDialogs::error(const QString &text)
{
    m_shown.append({Kind::Error, QString(), text});
}

QString ScriptedDialogs::nextFile(Kind kind, const FileDialogRequest &request)
{
    // A file dialog has no title or text here, so its folder is recorded as the text.
    m_shown.append({kind, QString(), request.folder});
    m_lastRequest = request;
    if (m_files.isEmpty()) {
        ADD_FAILURE() << "unexpected file dialog in " << request.folder.toStdString();
        return QString();
    }
    return m_files.dequeue();
}

QString ScriptedDialogs::openFile(const FileDialogRequest &request)
{
    return nextFile(Kind::OpenFile, request);
}

QString ScriptedDialogs::saveFile(const FileDialogRequest &request)
{
    return nextFile(Kind::SaveFile, request);
}
