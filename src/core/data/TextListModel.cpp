#include "TextListModel.h"

#include "RemoteText.h"
#include "TextCodec.h"
#include "TextCompare.h"

#include <algorithm>
#include <functional>
#include <iterator>

TextListModel::TextListModel(Order order, QObject *parent) : QAbstractListModel(parent), m_order(order)
{
}

void TextListModel::assign(QList<QByteArray> entries)
{
    if (isSorted() && !std::is_sorted(entries.cbegin(), entries.cend(), TextCompare::LessIgnoringCase()))
        TextCompare::stableSortIgnoringCase(entries);
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

void TextListModel::clear()
{
    assign({});
}

qsizetype TextListModel::add(const QByteArray &entry)
{
    qsizetype pos = m_entries.size();
    if (isSorted())
        pos = std::upper_bound(m_entries.cbegin(), m_entries.cend(), entry, TextCompare::LessIgnoringCase())
              - m_entries.cbegin();
    beginInsertRows(QModelIndex(), int(pos), int(pos));
    m_entries.insert(pos, entry);
    endInsertRows();
    return pos;
}

void TextListModel::addAll(const QList<QByteArray> &entries)
{
    if (entries.size() <= 1) {
        for (const QByteArray &entry : entries)
            add(entry);
        return;
    }
    QList<QByteArray> merged;
    merged.reserve(m_entries.size() + entries.size());
    if (isSorted()) {
        // An entry goes after the entries equal to it, those of the list first.
        QList<QByteArray> sorted = entries;
        TextCompare::stableSortIgnoringCase(sorted);
        std::merge(m_entries.cbegin(), m_entries.cend(), sorted.cbegin(), sorted.cend(), std::back_inserter(merged),
                   TextCompare::LessIgnoringCase());
    } else {
        merged = m_entries + entries;
    }
    beginResetModel();
    m_entries = std::move(merged);
    endResetModel();
}

void TextListModel::removeAt(qsizetype i)
{
    beginRemoveRows(QModelIndex(), int(i), int(i));
    m_entries.removeAt(i);
    endRemoveRows();
}

void TextListModel::removeRows(QList<int> rows)
{
    // From the bottom up, so that the positions still to go stay valid.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](int row) { return row < 0 || row >= m_entries.size(); }),
               rows.end());
    if (rows.size() <= 1) {
        for (int row : rows)
            removeAt(row);
        return;
    }
    // Many at once: the list is rebuilt, in one change of the model.
    QList<bool> gone(m_entries.size(), false);
    for (int row : rows)
        gone[row] = true;
    QList<QByteArray> kept;
    kept.reserve(m_entries.size() - rows.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (!gone[i])
            kept.append(m_entries[i]);
    }
    beginResetModel();
    m_entries = std::move(kept);
    endResetModel();
}

int TextListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant TextListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    // Entries such as engine names come from databases made elsewhere. The tool tip shows
    // an entry that its column cuts.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return RemoteText::shownLine(m_entries.at(index.row()));
    if (role == Qt::ToolTipRole)
        return plainToolTip(RemoteText::shownLine(m_entries.at(index.row())));
    return {};
}
