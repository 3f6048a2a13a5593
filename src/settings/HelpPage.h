#pragma once

#include <QWidget>

class QTextBrowser;

// The notebook page "Help": the viewer of the help pages.
class HelpPage : public QWidget
{
    Q_OBJECT
public:
    explicit HelpPage(QWidget *parent = nullptr);

    // Loads a help file. Throws UserError "Can't locate file: <path>"; the viewer then
    // keeps the page it showed.
    void load(const QString &path);

private:
    QTextBrowser *m_viewer = nullptr;
};
