#include "MarlevioGroupsPics.h"

#include "Guard.h"
#include "VistaDraw.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr QRgb PickerBack = 0xEBE9E2;

} // namespace

TPicButtonColors PicButtonColors(bool downed, bool pressed, bool hovered)
{
  if (downed || (pressed && hovered))
    return {0xCEE3FF, 0x446D8C};
  if (!hovered || pressed)
    return {0xEBE9E2, 0xC3C1BB};
  return {0xFFD698, 0x6F9DD9};
}

void PaintPicButton(QPainter& p, const QRect& rect, const QImage& picture, bool downed, bool pressed, bool hovered)
{
  const TPicButtonColors c = PicButtonColors(downed, pressed, hovered);
  p.fillRect(rect, QColor(c.Fill));
  p.setPen(QColor(c.Frame));
  p.drawRect(rect.adjusted(0, 0, -1, -1));
  if (!picture.isNull())
    DrawTransparent(p, QPoint(rect.left() + rect.width() / 2 - picture.width() / 2,
                              rect.top() + rect.height() / 2 - picture.height() / 2),
                    picture);
}

TGroupPic::TGroupPic(QWidget* parent) : QWidget(parent)
{
  setFixedSize(20, 20);
  setMouseTracking(true);
}

void TGroupPic::SetPicID(int value)
{
  FPicID = value >= 0 && value <= 20 ? value : 0;
  update();
}

void TGroupPic::SetDowned(bool value)
{
  if (FDowned == value)
    return;
  FDowned = value;
  update();
}

void TGroupPic::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  PaintPicButton(p, rect(), KeyedResImage(QStringLiteral("GRPPIC_%1").arg(FPicID)), FDowned, FPressed, FHovered);
}

void TGroupPic::enterEvent(QEnterEvent*)
{
  FHovered = true;
  update();
}

void TGroupPic::leaveEvent(QEvent*)
{
  FHovered = false;
  update();
}

void TGroupPic::mousePressEvent(QMouseEvent* e)
{
  if (e->button() != Qt::LeftButton)
    return;
  FPressed = true;
  update();
}

void TGroupPic::mouseMoveEvent(QMouseEvent* e)
{
  // No leave event comes while the button is held: the inside state follows the moves.
  const bool inside = rect().contains(e->position().toPoint());
  if (inside != FHovered) {
    FHovered = inside;
    update();
  }
}

void TGroupPic::mouseReleaseEvent(QMouseEvent* e)
{
  if (e->button() != Qt::LeftButton || !FPressed)
    return;
  FPressed = false;
  update();
  if (rect().contains(e->position().toPoint()) && OnClick)
    Guard([&] { OnClick(this); });
}

TMarlevioGroupPics::TMarlevioGroupPics(QWidget* parent) : QWidget(parent)
{
  setFixedSize(172, 76);
  setFocusPolicy(Qt::StrongFocus);
  for (int i = 0; i < 21; ++i) {
    auto* pic = new TGroupPic(this);
    pic->SetPicID(i);
    pic->setGeometry(PicRect(i));
    pic->OnClick = [this](TGroupPic* sender) {
      setFocus(Qt::MouseFocusReason);
      SetPicIndex(sender->PicID());
      if (OnClick)
        OnClick();
    };
    FPics[size_t(i)] = pic;
  }
  SetPicIndex(1);
}

void TMarlevioGroupPics::SetPicIndex(int value)
{
  FPicIndex = value;
  for (TGroupPic* pic : FPics)
    pic->SetDowned(pic->PicID() == value);
}

void TMarlevioGroupPics::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.fillRect(rect(), QColor(PickerBack));
  if (hasFocus()) {
    p.setPen(QPen(QColor(0x6F9DD9), 1, Qt::DotLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void TMarlevioGroupPics::keyPressEvent(QKeyEvent* e)
{
  switch (e->key()) {
  case Qt::Key_Left: SetPicIndex(FPicIndex <= 0 ? 20 : FPicIndex - 1); break;
  case Qt::Key_Right: SetPicIndex(FPicIndex >= 20 ? 0 : FPicIndex + 1); break;
  case Qt::Key_Up:
  case Qt::Key_Down: break;
  default: QWidget::keyPressEvent(e); return;
  }
  e->accept();
}
