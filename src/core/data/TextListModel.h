#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>

// A list of entries shown in a list control (engine names, session names, ...). The
// entries are bytes; a view shows them through shownText(). A sorted list keeps every
// entry at its place in case-insensitive order and, unlike SortedTextList, keeps
// repeated entries: the same engine name can stand twice when two databases are loaded.
class TextListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Order {
        AsAdded,
        Sorted
    };

    explicit TextListModel(Order order, QObject *parent = nullptr);

    bool isSorted() const { return m_order == Order::Sorted; }
    const QList<QByteArray> &entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QByteArray &at(qsizetype i) const { return m_entries.at(i); }

    void assign(QList<QByteArray> entries);
    void clear();
    // Adds at the sorted place (after equal entries) or at the end; returns the position.
    qsizetype add(const QByteArray &entry);
    // Adds every entry where add() would put it, those that go to one place as one
    // insertion: tens of thousands at once cost a few changes of the model, not one each.
    void addAll(const QList<QByteArray> &entries);
    // Beyond this many separate blocks of rows, a change is one reset of the model.
    static constexpr qsizetype MaxBlocks = 256;
    void removeAt(qsizetype i);
    // Removes the entries at the given positions (any order, repeats allowed).
    void removeRows(QList<int> rows);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // What a view is given of an entry in a role.
    static QVariant shownData(const QByteArray &entry, int role);

private:
    Order m_order;
    QList<QByteArray> m_entries;
};
