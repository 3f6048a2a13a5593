#pragma once

#include <QStringList>

// orvane-cli meta: the META block of a stored tag set, or a document with it as its head.
int meta(const QStringList &args);
