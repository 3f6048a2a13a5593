#pragma once

#include "ui/mainwindow/TTamblin.h"
#include "support/ProgramDirFixture.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>

#include <gtest/gtest.h>

#include <memory>

// A test that drives the real main window offscreen on a program directory of its own.
// The test fills the directory first, then calls open() (again for a restart).
class WindowFixture : public ::testing::Test
{
protected:
    void open();

    Workspace &ws() { return window->workspace(); }

    template<typename T> T *find(const char *name) const
    {
        T *child = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(child) << name;
        return child;
    }
    // A control of another window (the crawler, the META creator, ...), found within that
    // window since the windows share control names with the notebook's pages.
    template<typename T> T *findIn(const char *windowName, const char *name) const
    {
        T *child = find<QWidget>(windowName)->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(child) << windowName << " " << name;
        return child;
    }
    QString text(const char *name) const { return find<QLineEdit>(name)->text(); }
    // Clears the line edit and types the text into it, key by key.
    void type(const char *name, const QString &text) { typeInto(find<QLineEdit>(name), text); }
    static void typeInto(QLineEdit *edit, const QString &text);
    void press(const char *button);
    // Makes the window the active one, as it is for a user typing into it (completion of
    // drop-down lists needs that).
    void activate();

    // The entries a list view shows.
    QStringList rows(const char *list) const;
    void clickRow(const char *list, int row, Qt::KeyboardModifiers modifiers = {});
    // Selects exactly these rows, in the given order (the last one becomes current).
    void selectRows(const char *list, const QList<int> &rowsToSelect);
    QList<int> selected(const char *list) const;

    ProgramDirFixture fx;
    ScriptedDialogs dialogs;
    std::unique_ptr<TTamblin> window;
};
