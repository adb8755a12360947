/*
 * Draws a rounded frame with a caption set into its top edge and reports clicks and focus entry as
 * signals. The setters store a value and request a repaint; paintEvent then asks CurrentFrameColor
 * for the state's colour and the rectangle methods for the geometry.
 */
#include "VistaGroupBox.h"

#include "VistaDraw.h"

#include <QPainter>

TVistaGroupBox::TVistaGroupBox(QWidget* parent) : TVistaControl(parent)
{
  // A frame round fields: Tab goes to the fields, never to the frame.
  SetTabStop(false);
  resize(200, 200);
}

void TVistaGroupBox::SetCaption(const QString& value)
{
  FCaption = value;
  update();
}

void TVistaGroupBox::SetColor(TColor value)
{
  FColor = value;
  update();
}

void TVistaGroupBox::SetFrameColor(TColor value)
{
  FFrameColor = value;
  update();
}

void TVistaGroupBox::SetFocusColor(TColor value)
{
  FFocusColor = value;
  update();
}

void TVistaGroupBox::SetDisableColor(TColor value)
{
  FDisableColor = value;
  update();
}

void TVistaGroupBox::SetFont(const TFont& value)
{
  FFont = value;
  update();
}

TColor TVistaGroupBox::CurrentFrameColor() const
{
  if (!Enabled())
    return FDisableColor;
  // The constructor turns the tab stop off, so the focus colour appears only after a caller has
  // turned it on.
  if (HasOwnFocus() && TabStop())
    return FFocusColor;
  return FFrameColor;
}

QRect TVistaGroupBox::FrameRect() const
{
  return QRect(QPoint(6, 6), QPoint(width() - 7, height() - 7));
}

QRect TVistaGroupBox::CaptionGapRect() const
{
  if (FCaption.trimmed().isEmpty())
    return {};
  const int w = TextWidth(FFont.ToQFont(), FCaption);
  // Starts four pixels left of the caption and ends four right of it. Its rows 0 to 9 cover the
  // frame's top line at row 6.
  return QRect(12, 0, w + 8, 10);
}

QRect TVistaGroupBox::CaptionRect() const
{
  if (FCaption.trimmed().isEmpty())
    return {};
  const QFont f = FFont.ToQFont();
  const int th = TextHeight(f);
  return QRect(16, std::max(0, 6 - th / 2), TextWidth(f, FCaption), th);
}

void TVistaGroupBox::Click()
{
  if (!Enabled())
    return;
  // Focus is requested before the signal, so it comes ahead of whatever the OnClick handlers do.
  setFocus(Qt::MouseFocusReason);
  update();
  emit OnClick();
}

void TVistaGroupBox::focusInEvent(QFocusEvent* e)
{
  const bool was = HasOwnFocus();
  TVistaControl::focusInEvent(e);
  // Comparing the state before and after the base handler fires OnFocused only on a real change.
  if (!was && HasOwnFocus())
    emit OnFocused();
}

void TVistaGroupBox::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.fillRect(rect(), TColorToQColor(FColor));
  const QColor frame = TColorToQColor(CurrentFrameColor());
  p.setPen(frame);
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(FrameRect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  const QRect gap = CaptionGapRect();
  if (!gap.isNull()) {
    // The gap must be filled after the frame, to erase its line, and before the caption, which
    // would otherwise be covered.
    p.fillRect(gap, TColorToQColor(FColor));
    p.setFont(FFont.ToQFont());
    p.drawText(CaptionRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FCaption);
  }
}
