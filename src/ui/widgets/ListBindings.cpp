#include "ListBindings.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Calls `released` after each release of a mouse button on the watched widget, once the
// widget itself has handled the release.
class ReleaseWatcher : public QObject
{
public:
    ReleaseWatcher(QWidget *watched, std::function<void()> released) : QObject(watched), m_released(std::move(released))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, this, m_released);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_released;
};

} // namespace

void bindListView(QListView *view, QAbstractItemModel *model, std::function<void(int)> click,
                  std::function<int()> shownRow)
{
    // The selection model moves the current entry while rows go or come. It is connected
    // to the model when the view takes it, so "changing" is raised before it acts (these
    // connections come first) and lowered after it has acted (these come last).
    auto changing = std::make_shared<bool>(false);
    const auto raise = [changing] { *changing = true; };
    const auto lower = [changing] { *changing = false; };
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, view, raise);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, view, raise);
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, view, raise);
    QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, view, raise);
    view->setModel(model);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, lower);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view, lower);
    QObject::connect(model, &QAbstractItemModel::modelReset, view, lower);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, view, lower);

    // A click that took the selection away (Ctrl+click) is a click on no entry.
    QObject::connect(view, &QListView::clicked, view, [view, click](const QModelIndex &index) {
        click(view->selectionModel()->isSelected(index) ? index.row() : -1);
    });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [view, click, shownRow, changing] {
                         if (!*changing && !view->selectionModel()->hasSelection() && shownRow() >= 0)
                             click(-1);
                     });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     [click, shownRow, changing](const QModelIndex &current) {
                         const bool byMouse = QApplication::mouseButtons() != Qt::NoButton;
                         if (!*changing && !byMouse && current.isValid() && current.row() != shownRow())
                             click(current.row());
                     });
    // A button pressed on one entry and released on another is no click, yet the
    // highlight moved with the mouse: the entry it ended on is shown.
    new ReleaseWatcher(view->viewport(), [view, click = std::move(click), shownRow = std::move(shownRow)] {
        const QModelIndex current = view->currentIndex();
        if (current.isValid() && view->selectionModel()->isSelected(current) && current.row() != shownRow())
            click(current.row());
    });
}

void showListRow(QListView *view, int row)
{
    QItemSelectionModel *selection = view->selectionModel();
    if (row < 0) {
        selection->clear();
        return;
    }
    const QModelIndex index = view->model()->index(row, 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view->scrollTo(index);
}

QList<int> selectedRows(const QListView *view)
{
    QList<int> rows;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}
