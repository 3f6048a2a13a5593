#include "SteadyLabel.h"

#include <QLabel>

void showSteadily(QLabel *label, const QString &text)
{
    label->setText(text);
    const QSize wanted = label->sizeHint().expandedTo(label->minimumSize());
    if (wanted != label->minimumSize() || wanted != label->maximumSize())
        label->setFixedSize(wanted);
}

void fitToText(QLabel *label)
{
    label->setFixedSize(label->sizeHint());
}
