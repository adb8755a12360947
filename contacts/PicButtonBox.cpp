/*
 * Draws picture buttons and runs the choice of one among them. A TPicButton follows hovering and
 * pressing through its mouse events and calls its OnClick when the left button is released inside
 * it. TPicButtonBox hooks into that call, stores the button's number and marks the buttons anew.
 * The arrow keys go through the same SetChosen but do not call the box's OnClick, which reports
 * mouse clicks.
 */
#include "PicButtonBox.h"

#include "Guard.h"
#include "VistaDraw.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TPicButtonColors PicButtonColors(bool downed, bool pressed, bool hovered)
{
  // The chosen state wins over the others. A button held down with the mouse dragged off it looks
  // idle, as a release there has no effect.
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
  // A one-pixel pen draws one pixel beyond width and height, so the rect is made smaller by one to
  // keep the frame inside.
  p.drawRect(rect.adjusted(0, 0, -1, -1));
  if (!picture.isNull())
    DrawTransparent(p, QPoint(rect.left() + rect.width() / 2 - picture.width() / 2,
                              rect.top() + rect.height() / 2 - picture.height() / 2),
                    picture);
}

// --- TPicButton ---------------------------------------------------------------------------

TPicButton::TPicButton(const QSize& size, int first, int last, const QString& pictureName, QWidget* parent)
    : QWidget(parent), FFirst(first), FLast(last), FPictureName(pictureName)
{
  setFixedSize(size);
  setMouseTracking(true);
}

void TPicButton::SetNumber(int value)
{
  FNumber = value >= FFirst && value <= FLast ? value : FFirst;
  update();
}

void TPicButton::SetDowned(bool value)
{
  // SetChosen passes over all buttons; this spares the unchanged ones a repaint.
  if (FDowned == value)
    return;
  FDowned = value;
  update();
}

void TPicButton::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  PaintPicButton(p, rect(), KeyedResImage(FPictureName.arg(FNumber)), FDowned, FPressed, FHovered);
}

void TPicButton::enterEvent(QEnterEvent*)
{
  FHovered = true;
  update();
}

void TPicButton::leaveEvent(QEvent*)
{
  FHovered = false;
  update();
}

void TPicButton::mousePressEvent(QMouseEvent* e)
{
  if (e->button() != Qt::LeftButton)
    return;
  FPressed = true;
  update();
}

void TPicButton::mouseMoveEvent(QMouseEvent* e)
{
  // No leave event comes while the button is held: the inside state follows the moves.
  const bool inside = rect().contains(e->position().toPoint());
  if (inside != FHovered) {
    FHovered = inside;
    update();
  }
}

void TPicButton::mouseReleaseEvent(QMouseEvent* e)
{
  // A release without a press on this button does not count as a click.
  if (e->button() != Qt::LeftButton || !FPressed)
    return;
  // The state is cleared before the handler runs, so the button does not stay pressed while the
  // handler works.
  FPressed = false;
  update();
  if (rect().contains(e->position().toPoint()) && OnClick)
    Guard([&] { OnClick(this); });
}

// --- TPicButtonBox ------------------------------------------------------------------------

TPicButtonBox::TPicButtonBox(const QSize& size, Qt::Orientation axis, int first, int last, const QColor& back,
                             QWidget* parent)
    : QWidget(parent), FAxis(axis), FFirst(first), FLast(last), FBack(back)
{
  setFixedSize(size);
  setFocusPolicy(Qt::StrongFocus);
}

void TPicButtonBox::AddPicButton(TPicButton* button, int number, const QRect& geometry)
{
  button->SetNumber(number);
  button->setGeometry(geometry);
  // Replaces a handler the button already had. The list below holds plain pointers and deletes
  // nothing, so the buttons have to live as long as the box uses them.
  button->OnClick = [this](TPicButton* sender) {
    setFocus(Qt::MouseFocusReason);
    SetChosen(sender->Number());
    if (OnClick)
      OnClick();
  };
  FButtons.push_back(button);
  button->SetDowned(button->Number() == FChosen);
}

void TPicButtonBox::SetChosen(int value)
{
  FChosen = value;
  for (TPicButton* button : FButtons)
    button->SetDowned(button->Number() == value);
}

void TPicButtonBox::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.fillRect(rect(), FBack.isValid() ? FBack : palette().color(QPalette::Window));
  if (hasFocus()) {
    p.setPen(QPen(QColor(0x6F9DD9), 1, Qt::DotLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void TPicButtonBox::keyPressEvent(QKeyEvent* e)
{
  const bool horizontal = FAxis == Qt::Horizontal;
  const int back = horizontal ? Qt::Key_Left : Qt::Key_Up;
  const int forward = horizontal ? Qt::Key_Right : Qt::Key_Down;
  const int key = e->key();
  // With numbers 1 to 4, forward from 4 gives 1 and back from 1 gives 4. A choice below the range
  // goes back to 4, one above it goes forward to 1.
  if (key == back)
    SetChosen(FChosen <= FFirst ? FLast : FChosen - 1);
  else if (key == forward)
    SetChosen(FChosen >= FLast ? FFirst : FChosen + 1);
  else if (!(key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
    QWidget::keyPressEvent(e);
    return;
  }
  // Arrows across the axis arrive here too: they are accepted without effect and so do not travel
  // on to the parent.
  e->accept();
}
