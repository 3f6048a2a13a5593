#pragma once

#include <QtGlobal>

class QProgressBar;

// Gives a bar the range 0..maximum (0 shows it busy) and the position, clamped to what a
// bar takes, so a large or odd figure never wraps. The bar is drawn with the window's next
// frame: QProgressBar::setValue draws it there and then, which a run's four bars did a
// hundred times a second, past the window's own pace.
void showProgress(QProgressBar *bar, qint64 position, qint64 maximum);
