// A list as a view shows it while a walk adds rows: once a frame, in blocks, and whole
// before any other change or a press of the user's.

#include "core/data/TextListModel.h"
#include "support/Settle.h"
#include "ui/widgets/FrameListModel.h"

#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QList<QByteArray> shownRows(const QAbstractItemModel &model)
{
    QList<QByteArray> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.index(row, 0).data().toString().toUtf8();
    return rows;
}

} // namespace

TEST(FrameListModel, RowsAddedWhileBatchingComeOnceAFrameInBlocks)
{
    TextListModel source(TextListModel::Order::Sorted);
    source.assign({"b", "d"});
    QListView view;
    FrameListModel shown(source, &view);
    view.setModel(&shown);
    view.selectionModel()->setCurrentIndex(shown.index(1), QItemSelectionModel::ClearAndSelect); // "d"

    shown.setBatching(true);
    QSignalSpy inserted(&shown, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(&shown, &QAbstractItemModel::modelReset);
    for (const char *entry : {"c", "a", "e", "c", "a"})
        source.add(entry);
    EXPECT_EQ(shown.rowCount(), 2); // not yet
    ASSERT_TRUE(waitUntil([&] { return shown.rowCount() == source.rowCount(); }));
    EXPECT_EQ(shownRows(shown), source.entries());
    EXPECT_EQ(inserted.size(), 3); // a a | c c | e
    EXPECT_TRUE(resets.isEmpty());
    EXPECT_EQ(view.currentIndex().data().toString(), QStringLiteral("d"));

    // A page of links lands in hundreds of places within a frame: still no reset, which
    // would lose the user's entry.
    const auto numbered = [](int i) { return QByteArray::number(1000 + i); };
    for (int i = 0; i < 600; i += 2)
        source.add(numbered(i));
    shown.sync();
    inserted.clear();
    for (int i = 1; i < 600; i += 2)
        source.add(numbered(i));
    shown.sync();
    EXPECT_EQ(shownRows(shown), source.entries());
    EXPECT_EQ(inserted.size(), 300);
    EXPECT_TRUE(resets.isEmpty());
    EXPECT_EQ(view.currentIndex().data().toString(), QStringLiteral("d"));

    // A removal shows the rows still pending first; so does the end of batching.
    source.add("f");
    source.removeAt(0);
    EXPECT_EQ(shownRows(shown), source.entries());
    source.add("g");
    shown.setBatching(false);
    EXPECT_EQ(shownRows(shown), source.entries());
    source.add("0"); // at once now
    EXPECT_EQ(shownRows(shown), source.entries());
    source.clear();
    EXPECT_EQ(shown.rowCount(), 0);
}

// The entry a click lands on is the one the list holds at that place, however recent.
TEST(FrameListModel, APressOnTheViewShowsThePendingRowsFirst)
{
    TextListModel source(TextListModel::Order::Sorted);
    source.assign({"m", "n"});
    QListView view;
    FrameListModel shown(source, &view);
    shown.syncOnInput(&view);
    view.setModel(&shown);
    view.resize(200, 200);
    view.show();
    shown.setBatching(true);
    source.add("a");
    ASSERT_EQ(shown.rowCount(), 2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(shown.index(0)).center());
    EXPECT_EQ(shownRows(shown), source.entries());
    EXPECT_EQ(view.currentIndex().row(), 0);
    EXPECT_EQ(view.currentIndex().data().toString(), QStringLiteral("a"));
}
