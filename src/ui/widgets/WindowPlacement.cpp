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

// The screen a frame stands on; where it stands on none, the fallback's or the primary one
// (none at all while the last screen is being unplugged).
QScreen *screenOf(const QRect &frame, const QWidget *fallback)
{
    if (QScreen *screen = QGuiApplication::screenAt(frame.center()))
        return screen;
    if (QScreen *screen = fallback->screen())
        return screen;
    return QGuiApplication::primaryScreen();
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
void place(QWidget *window, const QRect &frame, const QMargins &margins, QScreen *screen)
{
    if (!screen)
        return;
    const QSize minimum = minimumFrame(window, margins);
    const QRect fitted = keptWithin(frame, screen->availableGeometry(), minimum);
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
        place(window, frame, margins, screenOf(frame, owner));
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void keepOnScreen(QWidget *window)
{
    // The screen it opens on: where it was moved to, else the one it was made for.
    const QMargins margins = frameMarginsOf(window, nullptr);
    QScreen *screen = window->testAttribute(Qt::WA_Moved) ? screenOf(window->geometry(), window) : window->screen();
    if (!screen)
        return;
    place(window, centredOver(openingFrame(window, margins), screen->availableGeometry()), margins, screen);
}
