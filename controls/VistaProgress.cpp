/*
 * Paints a two-part bar whose green share is Position over Max. The setters store bounded values
 * and ask for a repaint; painting derives both parts from FilledWidth, so they meet at one edge
 * without gap or overlap. Max should be set before Position, which is cut to the Max in force at
 * that moment.
 */
#include "VistaProgress.h"

#include "VistaDraw.h"

#include <QPainter>

TVistaProgress::TVistaProgress(QWidget* parent) : TVistaControl(parent)
{
  resize(100, 18);
  setFocusPolicy(Qt::NoFocus);
}

void TVistaProgress::SetMin(std::int64_t value)
{
  FMin = std::max<std::int64_t>(value, 0);
  update();
}

void TVistaProgress::SetMax(std::int64_t value)
{
  // Position is not cut again here: with Position 80 and Max lowered to 50, FilledWidth simply
  // returns the full width.
  FMax = std::max(value, FMin);
  update();
}

void TVistaProgress::SetPosition(std::int64_t value)
{
  FPosition = std::clamp<std::int64_t>(value, 0, std::max<std::int64_t>(FMax, 0));
  update();
}

int TVistaProgress::FilledWidth(int width, std::int64_t position, std::int64_t max)
{
  if (max <= 0 || width <= 0 || position <= 0)
    return 0;
  if (position >= max)
    return width;
  // width * position can pass 63 bits for positions beyond 2^53; 128 bits cannot overflow.
  const __int128 filled = static_cast<__int128>(width) * position / max;
  // The division drops the fraction: width 100 at 1 of 3 fills 33 pixels.
  return static_cast<int>(std::clamp<__int128>(filled, 0, width));
}

QRect TVistaProgress::FilledRect() const
{
  // Min only bounds Max when Max is written: a Min raised above Max later changes
  // nothing of the fill.
  return QRect(0, 0, FilledWidth(width(), FPosition, FMax), height());
}

QRect TVistaProgress::EmptyRect() const
{
  const int a = FilledRect().width();
  return QRect(a, 0, width() - a, height());
}

void TVistaProgress::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  // Each part has a short upper gradient and a longer lower one, which takes the rounding rest:
  // height 18 splits into 6 and 12.
  const int third = height() / 3;
  auto bands = [&](const QRect& r, TColor t1, TColor t2, TColor b1, TColor b2) {
    if (r.width() <= 0)
      return;
    FillGradientV(p, QRect(r.left(), 0, r.width(), third), TColorToQColor(t1), TColorToQColor(t2));
    FillGradientV(p, QRect(r.left(), third, r.width(), height() - third), TColorToQColor(b1),
                  TColorToQColor(b2));
  };
  bands(EmptyRect(), 0xF3F1EF, 0xD8D4CF, 0xD5D1CB, 0xEEECEA);
  bands(FilledRect(), 0xCCE8CA, 0x77C15B, 0x76BF5A, 0xB0DC9F);
  p.setPen(TColorToQColor(0x968A7E));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 1, 1);
}
