#pragma once

#include <QLabel>

// A one-line label whose text is cut to the space the layout gives it, with "..." where
// it is cut and the whole text as its tooltip. Its size does not follow its text, so a
// window never grows or shrinks as a status text changes.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode = Qt::ElideRight, QWidget *parent = nullptr);

    // Hides QLabel::setText, which knows nothing of the tooltip.
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::TextElideMode m_mode;
};
