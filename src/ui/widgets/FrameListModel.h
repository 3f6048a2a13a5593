#pragma once

#include "FrameBatch.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>

class QAbstractItemView;
class TextListModel;

// A list as a view shows it, with the rows a burst adds handed to the view once a frame
// while batching is on. A walk adds a session and an address a page, and a list view lays
// out all its rows again at each insertion: 10,000 pages made 10,000 layouts of up to
// 10,000 rows. Any other change (rows removed, the list reset or changed) reaches the view
// at once, after the rows still pending; so does every row when the user presses a key or
// a button on the view, so a click lands on the entry the list holds at that place.
class FrameListModel : public QAbstractListModel
{
public:
    FrameListModel(const TextListModel &source, QObject *parent);

    // Off shows the pending rows at once.
    void setBatching(bool on);
    // Shows the pending rows now.
    void sync();
    // Shows the pending rows before the view takes a key or a mouse button.
    void syncOnInput(QAbstractItemView *view);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const TextListModel &m_source;
    // The entries the view was told of: the source's, but for the rows still pending.
    QList<QByteArray> m_shown;
    bool m_batching = false;
    FrameBatch m_frame;

    void inserted(int first, int last);
    void showRows(qsizetype at, qsizetype count);
};
