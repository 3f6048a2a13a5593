#include "QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QWindow>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Texts may carry names and reason phrases from servers and databases: they are shown as
// plain text, never as markup that the box would render (and load pictures for).
QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

// The program's window of a window of the window system, if it is one.
QWidget *widgetOf(const QWindow *window)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (window && widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

} // namespace

QtDialogs::QtDialogs(QWidget *parent) : m_parent(parent)
{
    // A dialog is a passing window: the window below it is the one the user works in.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &m_watching, [this](QWindow *focused) {
        if (QWidget *window = widgetOf(focused); window && !qobject_cast<QDialog *>(window))
            m_lastActive = window;
    });
}

// A dialog belongs to the window the user works in: owned by the main window, a dialog of
// the crawler or the META creator would bring the main window in front of the window it
// came from. A message that comes later (the end of a run, a fetch) shows over the window
// the user has moved to meanwhile, which is where the user looks. While no window of the
// program is active (between a file dialog's closing and the window system's activating
// the window below it, or while the user is in another program), it goes over the window
// the user worked in last.
QWidget *QtDialogs::owner() const
{
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    if (m_lastActive && m_lastActive->isVisible())
        return m_lastActive;
    return m_parent;
}

void QtDialogs::warn(const QString &title, const QString &text)
{
    ask(owner(), QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtDialogs::question(const QString &title, const QString &text)
{
    return ask(owner(), QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void QtDialogs::information(const QString &title, const QString &text)
{
    ask(owner(), QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::error(const QString &text)
{
    ask(owner(), QMessageBox::Critical, QCoreApplication::applicationName(), text, QMessageBox::Ok, QMessageBox::Ok);
}

QString QtDialogs::qtFilter(const FileDialogRequest &request)
{
    const auto filter = [](const QString &name, const QStringList &given) {
        QStringList patterns;
        for (const QString &pattern : given) {
            patterns << pattern;
            if (pattern.toLower() != pattern)
                patterns << pattern.toLower();
        }
        return QStringLiteral("%1 (%2)").arg(name.trimmed(), patterns.join(u' '));
    };
    QStringList filters{filter(request.filterName, request.patterns)};
    for (const auto &[name, patterns] : request.moreFilters)
        filters << filter(name, patterns);
    return filters.join(QStringLiteral(";;"));
}

QString QtDialogs::openFile(const FileDialogRequest &request)
{
    const QString start = QDir(request.folder).filePath(request.fileName);
    return QFileDialog::getOpenFileName(owner(), QString(), start, qtFilter(request));
}

QString QtDialogs::saveFile(const FileDialogRequest &request)
{
    QFileDialog dialog(owner(), QString(), request.folder, qtFilter(request));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
