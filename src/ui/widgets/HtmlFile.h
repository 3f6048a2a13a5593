#pragma once

#include <QString>

class QTextBrowser;

// Loads an HTML file into a viewer, again when it shows that file already. Throws
// UserError "Can't locate file: <path>" when there is no such file; the viewer then
// keeps what it showed.
void loadHtmlFile(QTextBrowser *viewer, const QString &path);
