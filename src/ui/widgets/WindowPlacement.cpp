#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

// Set once a window has been placed: from then on it opens where the user left it.
const char *const PlacedProperty = "orvanePlaced";

// The window system's frame around a window. Until the window system has framed a window
// its frame is not known; a window of the same program is framed alike, and without one
// the style's title bar stands for it.
QMargins frameMarginsOf(const QWidget *window, const QWidget *likeWindow)
{
    for (const QWidget *w : {window, likeWindow}) {
        if (!w || !w->isVisible())
            continue;
        const QRect frame = w->frameGeometry();
        const QRect inner = w->geometry();
        if (frame != inner)
            return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom()};
    }
    return {0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0};
}

QScreen *screenOf(const QRect &frame, const QWidget *fallback)
{
    if (QScreen *screen = QGuiApplication::screenAt(frame.center()))
        return screen;
    return fallback->screen();
}

// The smallest frame the window's layout allows.
QSize minimumFrame(const QWidget *window, const QMargins &margins)
{
    return window->minimumSize().expandedTo(window->minimumSizeHint()).grownBy(margins);
}

// The frame the window opens with where the screen leaves room: its size, or the size its
// layout needs when that is larger.
QSize openingFrame(const QWidget *window, const QMargins &margins)
{
    return window->size().grownBy(margins).expandedTo(minimumFrame(window, margins));
}

// Moves and sizes `window` so that its frame stands at `frame`, kept within its screen.
void place(QWidget *window, const QRect &frame, const QMargins &margins, const QWidget *screenOwner)
{
    const QSize minimum = minimumFrame(window, margins);
    const QRect fitted = keptWithin(frame, screenOf(frame, screenOwner)->availableGeometry(), minimum);
    if (fitted.size() != window->size().grownBy(margins))
        window->resize(fitted.size().shrunkBy(margins));
    window->move(fitted.topLeft()); // the frame's corner
    window->setProperty(PlacedProperty, true);
}

} // namespace

QRect keptWithin(const QRect &frame, const QRect &available, const QSize &minimum)
{
    const QSize size = frame.size().boundedTo(available.size()).expandedTo(minimum);
    const int x =
        std::max(available.left(), std::min(frame.left(), available.left() + available.width() - size.width()));
    const int y =
        std::max(available.top(), std::min(frame.top(), available.top() + available.height() - size.height()));
    return {QPoint(x, y), size};
}

QRect centredOver(const QSize &size, const QRect &owner)
{
    QRect frame(QPoint(), size);
    frame.moveCenter(owner.center());
    return frame;
}

void showOver(QWidget *window, QWidget *owner)
{
    if (!owner && window->parentWidget())
        owner = window->parentWidget()->window();
    if (!window->isVisible() && owner) {
        const QMargins margins = frameMarginsOf(window, owner);
        const QRect frame = window->property(PlacedProperty).toBool()
                                ? window->geometry().marginsAdded(margins)
                                : centredOver(openingFrame(window, margins), owner->frameGeometry());
        place(window, frame, margins, owner);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void keepOnScreen(QWidget *window)
{
    const QMargins margins = frameMarginsOf(window, nullptr);
    const QSize size = openingFrame(window, margins);
    // The screen it would open on, by where it stands (at first, where it was made).
    const QRect frame = window->property(PlacedProperty).toBool()
                            ? window->geometry().marginsAdded(margins)
                            : centredOver(size, screenOf(window->geometry(), window)->availableGeometry());
    place(window, frame, margins, window);
}
