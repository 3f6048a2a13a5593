#include "HtmlFile.h"

#include "core/data/UserError.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

void loadHtmlFile(QTextBrowser *viewer, const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw UserError(QStringLiteral("Can't locate file: %1").arg(path));
    const QUrl url = QUrl::fromLocalFile(path);
    if (viewer->source() == url)
        viewer->reload();
    else
        viewer->setSource(url, QTextDocument::HtmlResource);
}
