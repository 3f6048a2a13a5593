#include "ProgressBar.h"

#include <QProgressBar>

#include <algorithm>
#include <climits>

void showProgress(QProgressBar *bar, qint64 position, qint64 maximum)
{
    const int top = int(std::clamp<qint64>(maximum, 0, INT_MAX));
    const int value = int(std::clamp<qint64>(position, 0, top));
    if (bar->minimum() == 0 && bar->maximum() == top && bar->value() == value)
        return;
    // (A bar whose window holds its drawing back draws nothing either way.)
    const bool drawn = bar->updatesEnabled();
    if (drawn)
        bar->setUpdatesEnabled(false);
    bar->setRange(0, top);
    bar->setValue(value);
    if (drawn)
        bar->setUpdatesEnabled(true); // asks for a drawing with the next frame
}
