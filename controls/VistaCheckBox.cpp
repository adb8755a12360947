/*
 * Draws and operates a check box that can also act as one of a group of radio buttons. A click or
 * the Space key ends in Click, which toggles the box or, in radio mode, clears its group first,
 * and then emits OnClick. With the automatic size on, each change of caption also fixes a new
 * size.
 */
#include "VistaCheckBox.h"

#include "VistaDraw.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

QFont BoxFont()
{
  return TahomaFont(8);
}

} // namespace

TVistaCheckBox::TVistaCheckBox(QWidget* parent) : TVistaControl(parent)
{
  setMinimumSize(15, 15);
  resize(100, 15);
  ApplyAutosize();
}

void TVistaCheckBox::SetCaption(const QString& value)
{
  if (FCaption != value) {
    FCaption = value;
    ApplyAutosize();
    update();
  }
}

void TVistaCheckBox::SetCheckSymbol(TCheckSymbol value)
{
  if (FCheckSymbol != value) {
    FCheckSymbol = value;
    update();
  }
}

void TVistaCheckBox::SetChecked(bool value)
{
  // Setting the state from code repaints but emits no OnClick.
  if (FChecked != value) {
    FChecked = value;
    update();
  }
}

void TVistaCheckBox::SetAutosize(bool value)
{
  if (FAutosize != value) {
    FAutosize = value;
    ApplyAutosize();
    update();
  }
}

void TVistaCheckBox::SetColor(TColor value)
{
  FColor = value;
  update();
}

QWidget* TVistaCheckBox::Owner() const
{
  // Without an owner of its own a box belongs to its whole window, so radio boxes in separate
  // panels of one window then form a single group.
  return FOwner ? FOwner : window();
}

QSize TVistaCheckBox::AutoSizeFor() const
{
  // The caption starts at column 18 and 4 pixels follow it: a 60-pixel caption gives 82 by 15.
  return {TextWidth(BoxFont(), FCaption) + 22, 15};
}

QSize TVistaCheckBox::sizeHint() const
{
  return FAutosize ? AutoSizeFor() : QSize(100, 15);
}

void TVistaCheckBox::ApplyAutosize()
{
  // A sized-to-caption box has exactly one size; fixing it keeps layouts from cutting
  // the caption or stretching the box to the row's height.
  if (FAutosize) {
    setFixedSize(AutoSizeFor());
  } else {
    // setFixedSize set both minimum and maximum, so both must be released before the box can be
    // resized again.
    setMinimumSize(15, 15);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  updateGeometry();
}

void TVistaCheckBox::SetRadioChecked()
{
  if (QWidget* owner = Owner()) {
    // The search goes through all levels below the owner and usually finds this box too, which is
    // why it is checked only after the loop. Boxes with another owner and plain check boxes keep
    // their state.
    const auto boxes = owner->findChildren<TVistaCheckBox*>();
    for (TVistaCheckBox* box : boxes)
      if (box->Owner() == owner && box->RadioCheck())
        box->SetChecked(false);
  }
  SetChecked(true);
}

void TVistaCheckBox::Click()
{
  if (!Enabled())
    return;
  setFocus(Qt::OtherFocusReason);
  if (FRadioCheck) {
    SetRadioChecked();
  } else {
    FChecked = !FChecked;
    update();
  }
  // Emitted after the state has changed, so a handler reads the new value. A radio box that was
  // already checked stays checked and still emits.
  emit OnClick();
}

void TVistaCheckBox::keyPressEvent(QKeyEvent* e)
{
  // Every key-down of Space counts, auto-repeat included.
  if (e->key() == Qt::Key_Space) {
    Click();
    e->accept();
    return;
  }
  TVistaControl::keyPressEvent(e);
}

TColor TVistaCheckBox::BoxFrameColor() const
{
  if (HasOwnFocus() && Enabled() && TabStop())
    return 0x0072E2;
  return Enabled() ? 0x7C5E4B : 0x818181;
}

TColor TVistaCheckBox::InnerFrameColor() const
{
  return MouseInside() && Enabled() ? 0xC7A387 : 0xF4D1B3;
}

QRect TVistaCheckBox::CaptionRect() const
{
  const QFont f = BoxFont();
  const int th = TextHeight(f);
  return QRect(18, height() / 2 - th / 2, TextWidth(f, FCaption), th);
}

void TVistaCheckBox::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.fillRect(rect(), TColorToQColor(FColor));

  const QColor fill = TColorToQColor(Enabled() ? 0xF5F1EA : 0xC1C1C1);
  p.setBrush(fill);
  p.setPen(TColorToQColor(BoxFrameColor()));
  // With a 1-pixel pen drawRect paints one column and one row beyond the given size; the
  // adjustment keeps the frame inside BoxRect.
  p.drawRect(BoxRect().adjusted(0, 0, -1, -1));
  p.setPen(TColorToQColor(InnerFrameColor()));
  p.drawRect(InnerRect().adjusted(0, 0, -1, -1));

  if (FChecked) {
    QPen pen(TColorToQColor(Enabled() ? 0x964C18 : 0x818181), 2);
    // Flat caps end the 2-pixel strokes at their end points; the default square cap would lengthen
    // each by a pixel.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    if (FCheckSymbol == TCheckSymbol::sCross) {
      p.drawLine(4, 4, 10, 10);
      p.drawLine(4, 10, 10, 4);
    } else {
      p.drawLine(4, 6, 7, 10);
      p.drawLine(7, 10, 10, 4);
    }
  }

  if (!FCaption.isEmpty()) {
    p.setFont(BoxFont());
    p.setPen(TColorToQColor(Enabled() ? 0x000000 : 0x818181));
    p.drawText(CaptionRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FCaption);
  }
}
