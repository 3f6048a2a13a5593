/*
 * Sets up a text browser that fills the page and loads help files into it through loadHtmlFile;
 * external links are not opened in another program.
 */
#include "HelpPage.h"

#include "widgets/HtmlFile.h"

#include <QTextBrowser>
#include <QVBoxLayout>

HelpPage::HelpPage(QWidget *parent)
    : QWidget(parent)
{
    m_viewer = new QTextBrowser(this);
    m_viewer->setObjectName(QStringLiteral("Help1"));
    m_viewer->setOpenExternalLinks(false);
    m_viewer->setStyleSheet(QStringLiteral("QTextBrowser { background: white; color: black; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_viewer);
}

void HelpPage::load(const QString &path)
{
    loadHtmlFile(m_viewer, path);
}
