#include "FrameListModel.h"

#include "core/data/TextListModel.h"

#include <QAbstractItemView>
#include <QEvent>

FrameListModel::FrameListModel(const TextListModel &source, QObject *parent)
    : QAbstractListModel(parent),
      m_source(source),
      m_shown(source.entries()),
      m_frame([this] { sync(); }, this)
{
    connect(&source, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { inserted(first, last); });
    connect(&source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        sync();
        beginRemoveRows(QModelIndex(), first, last);
    });
    connect(&source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        m_shown.remove(first, last - first + 1);
        endRemoveRows();
    });
    const auto beginReset = [this] { beginResetModel(); };
    const auto endReset = [this] {
        m_shown = m_source.entries();
        endResetModel();
    };
    connect(&source, &QAbstractItemModel::modelAboutToBeReset, this, beginReset);
    connect(&source, &QAbstractItemModel::modelReset, this, endReset);
    connect(&source, &QAbstractItemModel::layoutAboutToBeChanged, this, beginReset);
    connect(&source, &QAbstractItemModel::layoutChanged, this, endReset);
    connect(&source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                sync();
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                    m_shown[row] = m_source.at(row);
                Q_EMIT dataChanged(index(topLeft.row()), index(bottomRight.row()), roles);
            });
}

void FrameListModel::setBatching(bool on)
{
    m_batching = on;
    if (!on)
        sync();
}

void FrameListModel::inserted(int first, int last)
{
    const int count = last - first + 1;
    if (m_batching) {
        m_frame.schedule();
        return;
    }
    if (m_shown.size() + count != m_source.size()) {
        sync();
        return;
    }
    showRows(first, count);
}

// The source's rows at..at+count shown where they stand, the rows before them shown already.
void FrameListModel::showRows(qsizetype at, qsizetype count)
{
    const QList<QByteArray> &now = m_source.entries();
    beginInsertRows(QModelIndex(), int(at), int(at + count - 1));
    m_shown.insert(at, count, QByteArray());
    std::copy(now.cbegin() + at, now.cbegin() + at + count, m_shown.begin() + at);
    endInsertRows();
}

// Only insertions wait, so the rows shown are the source's with some left out: matched in
// order, the source's rows that match none are the ones to add, in blocks of neighbours.
void FrameListModel::sync()
{
    const QList<QByteArray> &now = m_source.entries();
    if (m_shown.size() == now.size())
        return;
    struct Block
    {
        qsizetype at;
        qsizetype count;
    };
    QList<Block> blocks;
    qsizetype matched = 0;
    for (qsizetype row = 0; row < now.size(); ++row) {
        if (matched < m_shown.size() && m_shown.at(matched) == now.at(row)) {
            ++matched;
            continue;
        }
        if (!blocks.isEmpty() && blocks.last().at + blocks.last().count == row)
            ++blocks.last().count;
        else
            blocks.append({row, 1});
    }
    // (Rows that left the list without a word from it, which no list does.) However many
    // blocks there are, they go one by one: a reset would lose the user's selection.
    if (matched < m_shown.size()) {
        beginResetModel();
        m_shown = now;
        endResetModel();
        return;
    }
    // In order, so the rows before each block already stand as in the source.
    for (const Block &block : std::as_const(blocks))
        showRows(block.at, block.count);
}

void FrameListModel::syncOnInput(QAbstractItemView *view)
{
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

bool FrameListModel::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        sync();
        break;
    default:
        break;
    }
    return false;
}

int FrameListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant FrameListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    return TextListModel::shownData(m_shown.at(index.row()), role);
}
