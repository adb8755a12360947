#include "VistaControl.h"

#include <QMouseEvent>

TVistaControl::TVistaControl(QWidget* parent) : TGuarded<QWidget>(parent)
{
  // The controls paint every pixel themselves: no erase before the paint, no flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  // Tab focus only: a click gives the focus through TakesFocusOnPress(), so a disabled
  // control is not focused by the mouse (Qt's click focus would ignore our own flag).
  setFocusPolicy(Qt::TabFocus);
}

void TVistaControl::SetEnabled(bool value)
{
  if (FEnabled == value)
    return;
  FEnabled = value;
  if (!FEnabled)
    FFocused = false;
  else if (hasFocus())
    FFocused = AcceptsOwnFocus();
  EnabledChanged();
  update();
}

void TVistaControl::SetTabStop(bool value)
{
  FTabStop = value;
  setFocusPolicy(value ? Qt::TabFocus : Qt::NoFocus);
  update();
}

void TVistaControl::SetHint(const QString& value)
{
  FHint = value;
  setToolTip(FShowHint ? FHint : QString());
}

void TVistaControl::SetShowHint(bool value)
{
  FShowHint = value;
  setToolTip(FShowHint ? FHint : QString());
}

bool TVistaControl::ClickAllowed() const
{
  if (!FEnabled)
    return false;
  const QWidget* parent = parentWidget();
  return !parent || parent->isVisible();
}

void TVistaControl::SetEnter(bool inside)
{
  if (FEnter == inside)
    return;
  FEnter = inside;
  HoverChanged();
  update();
}

void TVistaControl::enterEvent(QEnterEvent* e)
{
  SetEnter(true);
  QWidget::enterEvent(e);
}

void TVistaControl::leaveEvent(QEvent* e)
{
  SetEnter(false);
  QWidget::leaveEvent(e);
}

void TVistaControl::mousePressEvent(QMouseEvent* e)
{
  if (e->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(e);
    return;
  }
  if (TakesFocusOnPress() && !hasFocus())
    setFocus(Qt::MouseFocusReason);
  FDown = true;
  SetEnter(rect().contains(e->position().toPoint()));
  update();
  e->accept();
}

void TVistaControl::mouseMoveEvent(QMouseEvent* e)
{
  // During the implicit grab Qt sends moves but no leave: follow the pointer here.
  if (FDown || e->buttons() != Qt::NoButton)
    SetEnter(rect().contains(e->position().toPoint()));
  QWidget::mouseMoveEvent(e);
}

void TVistaControl::mouseReleaseEvent(QMouseEvent* e)
{
  if (e->button() != Qt::LeftButton || !FDown) {
    QWidget::mouseReleaseEvent(e);
    return;
  }
  const bool inside = rect().contains(e->position().toPoint());
  FDown = false;
  SetEnter(inside);
  update();
  e->accept();
  if (inside)
    Click();
}

void TVistaControl::focusInEvent(QFocusEvent* e)
{
  const bool focused = AcceptsOwnFocus();
  if (focused != FFocused) {
    FFocused = focused;
    update();
  }
  QWidget::focusInEvent(e);
}

void TVistaControl::focusOutEvent(QFocusEvent* e)
{
  if (FFocused) {
    FFocused = false;
    update();
  }
  QWidget::focusOutEvent(e);
}
