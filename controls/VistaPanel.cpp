/*
 * Fills a panel with one colour and strokes a frame over it; the setters store a value and request
 * a repaint.
 */
#include "VistaPanel.h"

#include <QPainter>

namespace {
constexpr int MinPanelSize = 20;
}

TVistaPanel::TVistaPanel(QWidget* parent) : TGuarded<QWidget>(parent)
{
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(MinPanelSize, MinPanelSize);
  resize(120, 120);
  setFont(FFont.ToQFont());
}

void TVistaPanel::SetFrameColor(TColor value)
{
  FFrameColor = value;
  update();
}

void TVistaPanel::SetColor(TColor value)
{
  FColor = value;
  update();
}

void TVistaPanel::SetBorderWidth(int value)
{
  FBorderWidth = std::max(value, 0);
  update();
}

void TVistaPanel::SetFont(const TFont& value)
{
  FFont = value;
  setFont(FFont.ToQFont());
  update();
}

void TVistaPanel::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.fillRect(rect(), TColorToQColor(FColor));
  // In Qt a pen of width 0 still draws a one-pixel line, so a panel without a frame must leave
  // here.
  if (FBorderWidth <= 0)
    return;
  // Wide pens are partly clipped at the panel's edge: a width of 6 shows 4 pixels.
  QPen pen(TColorToQColor(FFrameColor), FBorderWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // The frame runs on the rectangle (1, 1)-(Width, Height) whatever the pen's width.
  p.drawRect(QRect(1, 1, width() - 2, height() - 2));
}
