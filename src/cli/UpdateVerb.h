#pragma once

#include <QStringList>

// orvane-cli update: the database update from the command line.
int update(const QStringList &args);
