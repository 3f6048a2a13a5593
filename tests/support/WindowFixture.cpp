/*
 * Drives the main window as a user would, with real key presses and mouse clicks, and reads its
 * lists back. open() must run first, since the other methods that look controls up by name go
 * through find(), which works on the window it creates. The base class destroys the window with
 * the fixture.
 */
#include "WindowFixture.h"

#include "core/workspace/Workspace.h"
#include "ui/widgets/ListBindings.h"

#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTest>

void WindowFixture::open()
{
    // The old window is destroyed before the new one is built. Assignment alone would construct
    // the second while the first still lives on the same directory.
    window.reset();
    window = std::make_unique<TTamblin>(fx.dir(), dialogs);
    window->show();
}

void WindowFixture::typeInto(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void WindowFixture::press(const char *button)
{
    QTest::mouseClick(find<QAbstractButton>(button), Qt::LeftButton);
}

QStringList WindowFixture::rows(const char *list) const
{
    const QAbstractItemModel *model = find<QListView>(list)->model();
    QStringList entries;
    for (int i = 0; i < model->rowCount(); ++i)
        entries << model->index(i, 0).data().toString();
    return entries;
}

void WindowFixture::activate()
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

void WindowFixture::clickRow(const char *list, int row, Qt::KeyboardModifiers modifiers)
{
    QListView *view = find<QListView>(list);
    // The list must be on screen to be clicked: bring its notebook page to the front.
    for (QWidget *w = view; w; w = w->parentWidget()) {
        // A QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the
        // grandparent of a page, not its parent. Walking up to the top also brings nested
        // notebooks forward.
        if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            tabs->setCurrentWidget(w);
    }
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rect.center());
}

void WindowFixture::selectRows(const char *list, const QList<int> &rowsToSelect)
{
    QListView *view = find<QListView>(list);
    QItemSelectionModel *selection = view->selectionModel();
    // The Select flag only adds rows to the selection, so what was selected before has to be
    // cleared first.
    selection->clearSelection();
    for (int row : rowsToSelect)
        selection->setCurrentIndex(view->model()->index(row, 0), QItemSelectionModel::Select);
}

QList<int> WindowFixture::selected(const char *list) const
{
    return selectedRows(find<QListView>(list));
}
