#pragma once

#include <QList>

#include <functional>

class QAbstractItemModel;
class QListView;

// Shows `model` in `view`. A click on an entry, a move of the current entry with the
// keyboard, and a mouse button released on another entry than the one shown (after a
// drag, or a click with another button) all reach `click` with the row; when the user
// takes the selection away (Ctrl+click), `click` gets -1, so the core's selection follows
// the view's. Moves of the current entry that are not the user's never do: those the model
// makes while its rows change, and those that show a selection the core made (`shownRow`
// tells which row the core already has).
void bindListView(QListView *view, QAbstractItemModel *model, std::function<void(int)> click,
                  std::function<int()> shownRow);

// Selects and shows `row` alone, or clears the selection for -1.
void showListRow(QListView *view, int row);

// The selected rows in list order.
QList<int> selectedRows(const QListView *view);
