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
    // The place after equal entries: "abc" added to "ABC", "abd" goes to position 1.
    if (isSorted())
        pos = std::upper_bound(m_entries.cbegin(), m_entries.cend(), entry, TextCompare::LessIgnoringCase())
              - m_entries.cbegin();
    beginInsertRows(QModelIndex(), int(pos), int(pos));
    m_entries.insert(pos, entry);
    endInsertRows();
    return pos;
}

// Entries that go to one place go in as one block; a view keeps its selection and its
// scroll position through a block's insertion. Past MaxBlocks blocks, the list is rebuilt
// in one reset instead, as a block costs a move of the entries after it.
void TextListModel::addAll(const QList<QByteArray> &entries)
{
    if (entries.isEmpty())
        return;
    QList<QByteArray> sorted = entries;
    if (isSorted())
        TextCompare::stableSortIgnoringCase(sorted);
    // The blocks, by the place each entry goes (after the entries equal to it).
    struct Block
    {
        qsizetype at;
        qsizetype first;
        qsizetype count;
    };
    std::vector<Block> blocks;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const qsizetype at = isSorted() ? std::upper_bound(m_entries.cbegin(), m_entries.cend(), sorted[i],
                                                           TextCompare::LessIgnoringCase())
                                              - m_entries.cbegin()
                                        : m_entries.size();
        if (!blocks.empty() && blocks.back().at == at)
            ++blocks.back().count;
        else
            blocks.push_back({at, i, 1});
    }
    if (qsizetype(blocks.size()) > MaxBlocks) {
        QList<QByteArray> merged;
        merged.reserve(m_entries.size() + sorted.size());
        std::merge(m_entries.cbegin(), m_entries.cend(), sorted.cbegin(), sorted.cend(), std::back_inserter(merged),
                   TextCompare::LessIgnoringCase());
        beginResetModel();
        m_entries = std::move(merged);
        endResetModel();
        return;
    }
    // From the last place to the first, so that the places still to fill stay valid.
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        beginInsertRows(QModelIndex(), int(block->at), int(block->at + block->count - 1));
        m_entries.insert(block->at, block->count, QByteArray());
        std::copy_n(sorted.cbegin() + block->first, block->count, m_entries.begin() + block->at);
        endInsertRows();
    }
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
    // Rows that stand together go as one block, from the last to the first; past MaxBlocks
    // blocks the list is rebuilt in one reset instead.
    std::vector<std::pair<int, int>> blocks; // last, first
    for (int row : rows) {
        if (!blocks.empty() && blocks.back().second == row + 1)
            blocks.back().second = row;
        else
            blocks.push_back({row, row});
    }
    if (qsizetype(blocks.size()) <= MaxBlocks) {
        for (const auto &[last, first] : blocks) {
            beginRemoveRows(QModelIndex(), first, last);
            m_entries.remove(first, last - first + 1);
            endRemoveRows();
        }
        return;
    }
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
    // The list is flat, so an entry has no rows below it.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant TextListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    return shownData(m_entries.at(index.row()), role);
}

QVariant TextListModel::shownData(const QByteArray &entry, int role)
{
    // Entries such as engine names come from databases made elsewhere. The tool tip shows
    // an entry that its column cuts.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return RemoteText::shownLine(entry);
    if (role == Qt::ToolTipRole)
        return plainToolTip(RemoteText::shownLine(entry));
    return {};
}
