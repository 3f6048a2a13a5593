/*
 * Prints what would be dialogs as text on standard error and answers from what the verb set
 * beforehand, so no call waits for a person. Warnings and errors also set a flag that nothing here
 * clears; a verb reads it after a step to learn whether that step or an earlier one failed.
 */
#include "CliDialogs.h"

#include "core/data/RemoteText.h"

#include <cstdio>

namespace {
// Messages name files and engines made elsewhere: no control character of theirs
// reaches the terminal.
void printLine(const QString &text)
{
    const QByteArray bytes = RemoteText::blanked(text.toLocal8Bit());
    std::fprintf(stderr, "%s\n", bytes.constData());
}
} // namespace

void CliDialogs::warn(const QString &title, const QString &text)
{
    printLine(title + QStringLiteral(": ") + text);
    m_failed = true;
}

bool CliDialogs::question(const QString &title, const QString &text)
{
    // The whole title must match, case included; otherwise the answer is No.
    const bool yes = m_yesTitles.contains(title);
    printLine(title + QStringLiteral(": ") + text + (yes ? QStringLiteral(" -> Yes") : QStringLiteral(" -> No")));
    return yes;
}

void CliDialogs::information(const QString &title, const QString &text)
{
    printLine(title + QStringLiteral(": ") + text);
}

void CliDialogs::error(const QString &text)
{
    printLine(QStringLiteral("orvane-cli: ") + text);
    m_failed = true;
}

QString CliDialogs::openFile(const FileDialogRequest &)
{
    return m_fileAnswer;
}

QString CliDialogs::saveFile(const FileDialogRequest &)
{
    return m_fileAnswer;
}
