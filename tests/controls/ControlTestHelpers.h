#pragma once

// Small steps the control tests are written in: mouse and key events sent straight to a
// widget (no window manager, no timing), and pixels read back as colour numbers.

#include "VistaDefs.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace ControlTest {

inline void Enter(QWidget* w, QPoint pos = {2, 2})
{
  QEnterEvent e{QPointF(pos), QPointF(pos), QPointF(w->mapToGlobal(pos))};
  QApplication::sendEvent(w, &e);
}

inline void Leave(QWidget* w)
{
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(w, &e);
}

inline void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                  Qt::MouseButtons buttons)
{
  QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

inline void Press(QWidget* w, QPoint pos)
{
  Mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}

inline void MoveHeld(QWidget* w, QPoint pos)
{
  Mouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}

inline void Move(QWidget* w, QPoint pos)
{
  Mouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}

inline void Release(QWidget* w, QPoint pos)
{
  Mouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

inline void ClickAt(QWidget* w, QPoint pos)
{
  Enter(w, pos);
  Press(w, pos);
  Release(w, pos);
}

inline void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                const QString& text = {}, bool autoRepeat = false)
{
  QKeyEvent press(QEvent::KeyPress, key, mods, text, autoRepeat);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text, autoRepeat);
  QApplication::sendEvent(w, &release);
}

inline QImage Grab(QWidget* w)
{
  return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline TColor Pixel(const QImage& img, int x, int y)
{
  return QColorToTColor(img.pixelColor(x, y));
}

// Shows a top-level window and gives it the focus, so focus and key routing behave as
// on a desktop.
inline void ShowActive(QWidget* window)
{
  window->show();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  QApplication::processEvents();
}

} // namespace ControlTest
