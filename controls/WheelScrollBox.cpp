#include "WheelScrollBox.h"

#include <QApplication>
#include <QCursor>
#include <QInputDevice>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

TWheelScrollBox::TWheelScrollBox(QWidget* parent) : TGuarded<QScrollArea>(parent)
{
  resize(400, 300);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  horizontalScrollBar()->setTracking(true);
  verticalScrollBar()->setTracking(true);
  setWidgetResizable(false);
  setBackgroundRole(QPalette::Base);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setFocusPolicy(Qt::StrongFocus);
}

TWheelScrollBox::~TWheelScrollBox()
{
  // Only our own filter goes; nobody else's handling is touched.
  if (FMouseScrollOn && qApp)
    qApp->removeEventFilter(this);
}

bool TWheelScrollBox::MouseWheelPresent()
{
  // Every pointing device Qt knows on the desktop delivers wheel events; a system without
  // any pointer (a kiosk on touch only) has none to turn.
  const auto devices = QInputDevice::devices();
  if (devices.isEmpty())
    return true;
  for (const QInputDevice* d : devices)
    if (d->type() == QInputDevice::DeviceType::Mouse ||
        d->type() == QInputDevice::DeviceType::TouchPad)
      return true;
  return false;
}

void TWheelScrollBox::ActivateMouseScroll()
{
  if (!MouseWheelPresent() || FMouseScrollOn)
    return;
  qApp->installEventFilter(this);
  FMouseScrollOn = true;
}

void TWheelScrollBox::DeactivateMouseScroll()
{
  if (!MouseWheelPresent() || !FMouseScrollOn)
    return;
  qApp->removeEventFilter(this);
  FMouseScrollOn = false;
}

int TWheelScrollBox::VertPosition() const
{
  return verticalScrollBar()->value();
}

int TWheelScrollBox::HorzPosition() const
{
  return horizontalScrollBar()->value();
}

bool TWheelScrollBox::IsOwnWidget(QObject* object) const
{
  for (QObject* o = object; o; o = o->parent()) {
    if (o == this)
      return true;
    if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
      return false;
  }
  return false;
}

void TWheelScrollBox::ScrollVert(int delta)
{
  verticalScrollBar()->setValue(verticalScrollBar()->value() + delta);
}

bool TWheelScrollBox::AppMessage(QObject* receiver, QEvent* event)
{
  const QEvent::Type type = event->type();
  if (type != QEvent::Wheel && type != QEvent::MouseMove)
    return false;
  // The pointer must be over this box (the event goes to the widget under it).
  if (!IsOwnWidget(receiver))
    return false;
  if (!hasFocus())
    setFocus(Qt::MouseFocusReason);
  if (type != QEvent::Wheel)
    return false;
  const auto* wheel = static_cast<QWheelEvent*>(event);
  const int delta = wheel->angleDelta().y();
  int key = Qt::Key_Down;
  if (delta <= 0) {
    ScrollVert(LineStep);
  } else {
    key = Qt::Key_Up;
    if (VertPosition() > 0)
      ScrollVert(-LineStep);
  }
  // The wheel goes on as an arrow key to the focused control, as a key press would.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  if (QWidget* focus = QApplication::focusWidget())
    QApplication::sendEvent(focus, &press);
  else
    QApplication::sendEvent(this, &press);
  return true;
}

bool TWheelScrollBox::eventFilter(QObject* watched, QEvent* event)
{
  if (FMouseScrollOn && watched != this) {
    bool taken = false;
    Guard([&] { taken = AppMessage(watched, event); });
    if (taken)
      return true;
  }
  return QScrollArea::eventFilter(watched, event);
}

void TWheelScrollBox::keyPressEvent(QKeyEvent* e)
{
  QScrollBar* v = verticalScrollBar();
  QScrollBar* h = horizontalScrollBar();
  const int page = height();
  switch (e->key()) {
  case Qt::Key_Up: v->setValue(v->value() - LineStep); break;
  case Qt::Key_Down: v->setValue(v->value() + LineStep); break;
  case Qt::Key_Left: h->setValue(h->value() - LineStep); break;
  case Qt::Key_Right: h->setValue(h->value() + LineStep); break;
  case Qt::Key_PageUp:
    v->setValue(v->value() - page >= 0 ? v->value() - page : 0);
    break;
  case Qt::Key_PageDown:
    v->setValue(v->maximum() >= v->value() + page ? v->value() + page : v->maximum());
    break;
  case Qt::Key_Home: v->setValue(0); break;
  case Qt::Key_End: v->setValue(v->maximum()); break;
  default:
    // Not a scroll key: the window's own keys (Escape, Enter) go on to the window.
    e->ignore();
    return;
  }
  e->accept();
}
