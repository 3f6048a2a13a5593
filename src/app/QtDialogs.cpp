/*
 * Shows messages, questions and file choices in modal Qt boxes over m_parent, each call returning
 * once its box is closed; both file choosers take their filter from qtFilter and return a null
 * string on cancel.
 */
#include "QtDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

void QtDialogs::warn(const QString &title, const QString &text)
{
    QMessageBox::warning(m_parent, title, text);
}

bool QtDialogs::question(const QString &title, const QString &text)
{
    // No is the default button, so pressing Enter at once declines; closing the box also gives
    // false.
    return QMessageBox::question(m_parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void QtDialogs::information(const QString &title, const QString &text)
{
    QMessageBox::information(m_parent, title, text);
}

void QtDialogs::error(const QString &text)
{
    QMessageBox::critical(m_parent, QCoreApplication::applicationName(), text);
}

QString QtDialogs::qtFilter(const FileDialogRequest &request)
{
    QStringList patterns;
    for (const QString &pattern : request.patterns) {
        patterns << pattern;
        // File name matching can be case-sensitive, so "*.TXT" becomes "*.TXT *.txt"; a lower-case
        // pattern is not repeated.
        if (pattern.toLower() != pattern)
            patterns << pattern.toLower();
    }
    return QStringLiteral("%1 (%2)").arg(request.filterName.trimmed(), patterns.join(u' '));
}

QString QtDialogs::openFile(const FileDialogRequest &request)
{
    const QString start = QDir(request.folder).filePath(request.fileName);
    return QFileDialog::getOpenFileName(m_parent, QString(), start, qtFilter(request));
}

QString QtDialogs::saveFile(const FileDialogRequest &request)
{
    QFileDialog dialog(m_parent, QString(), request.folder, qtFilter(request));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added only to a name typed without a suffix: with "txt", "list" becomes "list.txt" and
    // "list.dat" stays.
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
