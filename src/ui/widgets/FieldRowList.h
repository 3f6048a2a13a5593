#pragma once

#include "core/data/EngineRecord.h"

#include <QByteArray>

#include <array>

class QTreeWidget;
class QWidget;

// The read-only "Name" / "Value" list of an engine record's fields, one row per field in
// the order of the Auto Extractor and the crawler's "Form Variables".
QTreeWidget *fieldRowList(const char *objectName, QWidget *parent);
void showFieldRows(QTreeWidget *list, const std::array<QByteArray, ExtractorRowCount> &values);
