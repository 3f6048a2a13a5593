#pragma once

#include <QString>
#include <QWidget>

class Dialogs;
class QTextBrowser;
class QUrl;

// A viewer of the help pages: the main window's page "Help" and the META window's help
// tab. Links are followed by this class, not by the browser: an anchor of the page, a
// help page (".htm", ".html") relative to the page shown or, when it starts with "/",
// to the program directory, a picture shown alone; any other link does nothing. "Back"
// and "Forward" step through the pages the viewer showed.
class HelpPage : public QWidget
{
    Q_OBJECT
public:
    // `root`: the program directory; `dialogs` report a page that cannot be found.
    HelpPage(QString root, Dialogs &dialogs, QWidget *parent = nullptr);

    // Loads a help file. Throws UserError "Can't locate file: <path>"; the viewer then
    // keeps the page it showed.
    void load(const QString &path);
    // Follows a link as a click on it does.
    void followLink(const QUrl &link);

    QTextBrowser *viewer() const { return m_viewer; }

private:
    const QString m_root;
    Dialogs &m_dialogs;
    QTextBrowser *m_viewer = nullptr;
};
