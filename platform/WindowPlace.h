#pragma once

// Top-level windows kept whole on the free area of their screen (the desktop's panels
// left out), the window manager's frame counted in: a place stored on a larger screen,
// or a screen smaller than the window's designed size, never leaves a part out of sight.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// The window manager's frame around the window in its normal state. Before the first show
// it is not known yet: a usual title bar and border are assumed then, so the first place
// is near. A maximised window's frame is the slimmer one (or none) of that state: the
// normal frame last seen is answered then, else the assumed one, as the window's minimum
// size must leave room for the frame it gets back when it is restored.
QMargins WindowFrameMargins(const QWidget& window);
// The frame assumed before the window manager has framed the window.
QMargins AssumedFrameMargins();

// The place of a window whose frame's top left corner is at framePos and whose inside
// has the size client, fitted into area: moved inside it, and made smaller where the
// frame is larger than the area. Answers the frame's top left corner and the inside's size.
QRect FitWindowPlace(const QPoint& framePos, const QSize& client, const QMargins& frame, const QRect& area);

// The place of a window not yet shown, whose frame is only assumed: a place whose inside
// lies whole on the area is kept exactly as it is (the real frame is counted in once the
// window has been framed), any other is fitted as FitWindowPlace does with the assumed
// frame. So a stored place that fits is not moved by a frame larger than the real one.
QRect FitWindowPlaceBeforeShow(const QPoint& framePos, const QSize& client, const QMargins& assumed, const QRect& area);

// The screen whose area holds the point, else the primary screen (or none).
QScreen* ScreenOfPlace(const QPoint& point);

// Places a window not yet shown in the middle of the free area of screen (the primary
// one when null), fitted as FitWindowPlace does: the desktop's own placement may put a
// window partly below the screen's edge.
void CentreWindowOnScreen(QWidget& window, QScreen* screen, const QSize& minimum);

// Fits the window into the free area of its screen as FitWindowPlace does, and lets its
// minimum size give way to a screen smaller than minimum. A maximised window keeps its
// state; only its minimum changes, so the desktop can size it to the screen.
void FitWindowIntoScreen(QWidget& window, const QSize& minimum);
