#include "FieldRowList.h"

#include "core/data/RemoteText.h"
#include "core/data/TextCodec.h"

#include <QHeaderView>
#include <QTreeWidget>

QTreeWidget *fieldRowList(const char *objectName, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(objectName));
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    for (int r = 0; r < ExtractorRowCount; ++r)
        new QTreeWidgetItem(list, {QString::fromLatin1(extractorRowCaption(r)), QString()});
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    return list;
}

void showFieldRows(QTreeWidget *list, const std::array<QByteArray, ExtractorRowCount> &values)
{
    for (int row = 0; row < ExtractorRowCount; ++row)
        list->topLevelItem(row)->setText(1, RemoteText::shownLine(values[std::size_t(row)]));
}
