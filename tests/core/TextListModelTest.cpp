// Entries added or removed many at once: the same list as one at a time.

#include "core/data/TextListModel.h"

#include <QItemSelectionModel>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(TextListModel, ManyAtOnceGiveTheListThatOneAtATimeGives)
{
    // The fixed seed makes each run draw the same lists, so a failing round fails again.
    QRandomGenerator rng(11);
    // Pairs that differ only in case, and the empty entry, test how equal or nearly equal entries
    // are ordered and kept.
    const QList<QByteArray> words{"alpha", "Alpha", "beta", "BETA", "gamma", "delta", "Delta", "epsilon", ""};
    const auto someWords = [&](int count) {
        QList<QByteArray> list;
        for (int i = 0; i < count; ++i)
            list.append(words[rng.bounded(int(words.size()))]);
        return list;
    };
    for (const TextListModel::Order order : {TextListModel::Order::Sorted, TextListModel::Order::AsAdded}) {
        for (int round = 0; round < 50; ++round) {
            TextListModel one(order);
            TextListModel many(order);
            const QList<QByteArray> start = someWords(rng.bounded(8));
            one.assign(start);
            many.assign(start);
            const QList<QByteArray> added = someWords(rng.bounded(2, 12));
            for (const QByteArray &word : added)
                one.add(word);
            // The spies start after assign(), so they count only what addAll() signals.
            QSignalSpy resets(&many, &QAbstractItemModel::modelReset);
            QSignalSpy inserted(&many, &QAbstractItemModel::rowsInserted);
            many.addAll(added);
            ASSERT_EQ(many.entries(), one.entries()) << round;
            // With 5 words added, insertions and resets together may number 5 at most.
            EXPECT_LE(inserted.size() + resets.size(), added.size());

            QList<int> rows;
            // With 3 entries, bounded(5) gives 0 to 4, so rows run from -1 to 3 and only 0 to 2
            // exist.
            for (int i = 0; i < 4; ++i)
                rows.append(int(rng.bounded(int(one.size()) + 2)) - 1); // out of range too
            rows.append(rows.first()); // a repeat
            QList<int> descending = rows;
            // Removing from the highest row down leaves the lower row numbers valid; sorting also
            // puts repeats side by side, which std::unique needs.
            std::sort(descending.begin(), descending.end(), std::greater<int>());
            descending.erase(std::unique(descending.begin(), descending.end()), descending.end());
            for (int row : descending) {
                if (row >= 0 && row < one.size())
                    one.removeAt(row);
            }
            // Gets the rows unsorted, with the repeat and any out of range, unlike removeAt()
            // above.
            many.removeRows(rows);
            ASSERT_EQ(many.entries(), one.entries()) << round;
        }
    }
}

// Entries that go to one place go in as one insertion, and what a view has selected stays.
TEST(TextListModel, ABlockOfEntriesIsOneInsertionAndTheSelectionStays)
{
    TextListModel list(TextListModel::Order::Sorted);
    list.assign({"apple", "melon", "plum"});
    QItemSelectionModel selection(&list);
    // Selects "plum"; a model reset would clear this selection.
    selection.select(list.index(2), QItemSelectionModel::Select);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    // All three sort between "apple" and "melon", so they form one block at rows 1 to 3 and "plum"
    // moves from 2 to 5.
    list.addAll({"berry", "cherry", "banana"});
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(list.entries(), (QList<QByteArray>{"apple", "banana", "berry", "cherry", "melon", "plum"}));
    EXPECT_EQ(selection.selectedRows(), QModelIndexList{list.index(5)});
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    list.removeRows({1, 2, 3});
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(selection.selectedRows(), QModelIndexList{list.index(2)});
}
