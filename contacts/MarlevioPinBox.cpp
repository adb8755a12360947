#include "MarlevioPinBox.h"

#include "Guard.h"
#include "MarlevioGroupsPics.h"
#include "VistaDraw.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TPinButton::TPinButton(QWidget* parent) : QWidget(parent)
{
  setFixedSize(17, 17);
  setMouseTracking(true);
}

void TPinButton::SetPinID(int value)
{
  FPinID = value >= 1 && value <= 4 ? value : 1;
  update();
}

void TPinButton::SetDowned(bool value)
{
  if (FDowned == value)
    return;
  FDowned = value;
  update();
}

void TPinButton::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  PaintPicButton(p, rect(), KeyedResImage(QStringLiteral("CVPINBOX_PIN%1").arg(FPinID)), FDowned, FPressed, FHovered);
}

void TPinButton::enterEvent(QEnterEvent*)
{
  FHovered = true;
  update();
}

void TPinButton::leaveEvent(QEvent*)
{
  FHovered = false;
  update();
}

void TPinButton::mousePressEvent(QMouseEvent* e)
{
  if (e->button() != Qt::LeftButton)
    return;
  FPressed = true;
  update();
}

void TPinButton::mouseMoveEvent(QMouseEvent* e)
{
  const bool inside = rect().contains(e->position().toPoint());
  if (inside != FHovered) {
    FHovered = inside;
    update();
  }
}

void TPinButton::mouseReleaseEvent(QMouseEvent* e)
{
  if (e->button() != Qt::LeftButton || !FPressed)
    return;
  FPressed = false;
  update();
  if (rect().contains(e->position().toPoint()) && OnClick)
    Guard([&] { OnClick(this); });
}

TMarlevioPinBox::TMarlevioPinBox(QWidget* parent) : QWidget(parent)
{
  setFixedSize(25, 88);
  setFocusPolicy(Qt::StrongFocus);
  for (int i = 0; i < 4; ++i) {
    auto* pin = new TPinButton(this);
    pin->SetPinID(i + 1);
    pin->move(4, 4 + 21 * i);
    pin->OnClick = [this](TPinButton* sender) {
      setFocus(Qt::MouseFocusReason);
      SetItemIndex(sender->PinID());
      if (OnClick)
        OnClick();
    };
    FPins[size_t(i)] = pin;
  }
  SetItemIndex(1);
}

void TMarlevioPinBox::SetItemIndex(int value)
{
  FItemIndex = value;
  for (TPinButton* pin : FPins)
    pin->SetDowned(pin->PinID() == value);
}

void TMarlevioPinBox::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  if (hasFocus()) {
    p.setPen(QPen(QColor(0x6F9DD9), 1, Qt::DotLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void TMarlevioPinBox::keyPressEvent(QKeyEvent* e)
{
  switch (e->key()) {
  case Qt::Key_Up: SetItemIndex(FItemIndex <= 1 ? 4 : FItemIndex - 1); break;
  case Qt::Key_Down: SetItemIndex(FItemIndex >= 4 ? 1 : FItemIndex + 1); break;
  case Qt::Key_Left:
  case Qt::Key_Right: break;
  default: QWidget::keyPressEvent(e); return;
  }
  e->accept();
}
