#pragma once

#include <QStringList>

// orvane-cli crawl: the FFA crawler from the command line.
int crawl(const QStringList &args);
// orvane-cli profile import|export: query profiles as key=value text.
int profile(const QStringList &args);
