#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Where windows open: a tool window over the window it comes from, and every window within
// the screen, whatever size it was designed at or wherever the user left it.

// `frame` moved, and shrunk where it is larger, so that it lies within `available`. A
// frame never shrinks below `minimum` (a window cannot be made smaller than its layout
// allows); such a frame is kept at the top left of `available`.
QRect keptWithin(const QRect &frame, const QRect &available, const QSize &minimum = {});

// A frame of `size` centred over `owner`.
QRect centredOver(const QSize &size, const QRect &owner);

// Shows `window` over `owner` (by default the window of its parent widget), raised and
// active. The first time it is centred on the owner; later it opens where the user left
// it. Either way a place partly off the screen is moved onto it, and a window larger than
// the screen is made to fit.
void showOver(QWidget *window, QWidget *owner = nullptr);

// Centres a window on its screen, shrunk where it is larger (the main window, at its
// designed size on a small screen). Called before the window system has the window: a
// window it already has but has not yet framed would be placed by its inner corner.
void keepOnScreen(QWidget *window);
