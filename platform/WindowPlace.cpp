/*
 * Works out where a top-level window and its frame fit on a screen's free area, then resizes and
 * moves it there. CentreWindowOnScreen and FitWindowIntoScreen take the frame from
 * WindowFrameMargins, set a minimum size the area can hold, and leave the arithmetic to the
 * FitWindowPlace functions, which touch no window. The state kept between calls is the normal
 * frame last seen, stored as a property on the window itself.
 */
#include "WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QVariant>
#include <QWindow>

#include <algorithm>

namespace {

constexpr char NormalFrameProperty[] = "marlevioNormalFrame";

// The offscreen platform's screen is a stand-in that shows nothing: windows there keep
// their designed sizes.
bool OnOffscreenPlatform()
{
  return QGuiApplication::platformName() == QLatin1String("offscreen");
}

// The room for the window's inside on the area, which its minimum size gives way to.
QSize LimitMinimumToArea(QWidget& window, const QRect& area, const QMargins& frame, const QSize& minimum)
{
  const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
  // Must come before any resize to the fitted size: Qt holds a widget to its minimum, so a larger
  // one would undo the shrinking.
  window.setMinimumSize(minimum.boundedTo(room).expandedTo(QSize(1, 1)));
  return room;
}

} // namespace

QMargins AssumedFrameMargins() { return QMargins(4, 30, 4, 4); }

QMargins WindowFrameMargins(const QWidget& window)
{
  const QWindow* handle = window.windowHandle();
  const bool normal = !(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
  if (handle && window.isVisible() && normal) {
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    // The margins are then packed into a QRect as its two corners, (4, 30) and (4, 4) for example.
    // That is no real rectangle; only its four edges are read back below.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    // Kept for the maximised state, whose own frame says nothing of the normal one.
    const_cast<QWidget&>(window).setProperty(NormalFrameProperty,
                                             QRect(QPoint(frame.left(), frame.top()), QPoint(frame.right(), frame.bottom())));
    return frame;
  }
  const QVariant seen = window.property(NormalFrameProperty);
  if (seen.isValid()) {
    const QRect r = seen.toRect();
    return QMargins(r.left(), r.top(), r.right(), r.bottom());
  }
  if (OnOffscreenPlatform())
    return {}; // it draws no frame
  return AssumedFrameMargins();
}

QRect FitWindowPlace(const QPoint& framePos, const QSize& client, const QMargins& frame, const QRect& area)
{
  const int extraW = frame.left() + frame.right();
  const int extraH = frame.top() + frame.bottom();
  const QSize inside(std::min(client.width(), std::max(1, area.width() - extraW)),
                     std::min(client.height(), std::max(1, area.height() - extraH)));
  const int outerW = inside.width() + extraW;
  const int outerH = inside.height() + extraH;
  // QRect's right() is left + width - 1, hence the + 1. The inner max keeps clamp's upper bound
  // from falling below its lower one. With an area of 1024x728 at (0, 0), margins 4, 30, 4, 4 and
  // a client of 1200x600 at (300, 200), the inside becomes 1016x600, the outer size 1024x634 and
  // the corner (0, 94).
  const int left = std::clamp(framePos.x(), area.left(), std::max(area.left(), area.right() + 1 - outerW));
  const int top = std::clamp(framePos.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outerH));
  return QRect(QPoint(left, top), inside);
}

QRect FitWindowPlaceBeforeShow(const QPoint& framePos, const QSize& client, const QMargins& assumed, const QRect& area)
{
  const QRect stored(framePos, client);
  // The frame is left out of this test: on an area of 1920x1040 a client of 800x1040 at (100, 0)
  // stays as it is, where FitWindowPlace would cut its height to 1006 for margins of 30 and 4.
  if (area.contains(stored))
    return stored;
  return FitWindowPlace(framePos, client, assumed, area);
}

QScreen* ScreenOfPlace(const QPoint& point)
{
  if (QScreen* screen = QGuiApplication::screenAt(point))
    return screen;
  return QGuiApplication::primaryScreen();
}

void CentreWindowOnScreen(QWidget& window, QScreen* screen, const QSize& minimum)
{
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (OnOffscreenPlatform() || !screen)
    return;
  const QRect area = screen->availableGeometry();
  const QMargins frame = WindowFrameMargins(window);
  const QSize client = window.size().boundedTo(LimitMinimumToArea(window, area, frame, minimum));
  const QSize outer = client.grownBy(frame);
  const QPoint centred(area.left() + (area.width() - outer.width()) / 2,
                       area.top() + (area.height() - outer.height()) / 2);
  const QRect place = FitWindowPlace(centred, client, frame, area);
  window.resize(place.size());
  window.move(place.topLeft());
}

void FitWindowIntoScreen(QWidget& window, const QSize& minimum)
{
  if (OnOffscreenPlatform())
    return;
  const QPoint framePos = window.isVisible() ? window.frameGeometry().topLeft() : window.pos();
  // The probe point lies a little inside the window, so a corner just off the edge, such as (-4,
  // -4), still finds the screen that starts at (0, 0).
  QScreen* screen = window.isVisible() && window.screen() ? window.screen() : ScreenOfPlace(framePos + QPoint(20, 20));
  if (!screen)
    return;
  const QRect area = screen->availableGeometry();
  const QMargins frame = WindowFrameMargins(window);
  LimitMinimumToArea(window, area, frame, minimum);
  if (window.isMaximized() || window.isFullScreen())
    return;
  const QSize client = window.size();
  const QRect place = window.isVisible() ? FitWindowPlace(framePos, client, frame, area)
                                         : FitWindowPlaceBeforeShow(framePos, client, frame, area);
  if (place.size() != client)
    window.resize(place.size());
  if (place.topLeft() != framePos)
    window.move(place.topLeft());
}
