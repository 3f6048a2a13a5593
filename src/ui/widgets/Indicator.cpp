#include "Indicator.h"

#include <QFrame>
#include <QPalette>

QFrame *indicatorPanel(const char *objectName, QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(objectName));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedSize(16, 16);
    panel->setAutoFillBackground(true);
    showIndicator(panel, false);
    return panel;
}

void showIndicator(QFrame *panel, bool working)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, working ? Qt::green : Qt::red);
    panel->setPalette(palette);
}
