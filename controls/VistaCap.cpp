/*
 * Draws a one-line caption over a vertical gradient of two colours. Font and caption give the text
 * size, from which both the automatic width and the text position follow. Style and orientation
 * therefore only need a repaint, while a new font or switching the automatic size also
 * re-measures.
 */
#include "VistaCap.h"

#include "VistaDraw.h"

#include <QPainter>

TVistaCap::TVistaCap(QWidget* parent) : TVistaCaptionBase(parent, QStringLiteral("VistaCap"))
{
  resize(100, 18);
}

void TVistaCap::SetFont(const TFont& value)
{
  FFont = value;
  ApplyAutoSize();
  update();
}

void TVistaCap::SetOrientation(TOrientation value)
{
  if (AssignChanged(FOrientation, value))
    update();
}

void TVistaCap::SetAutoSize(bool value)
{
  if (AssignChanged(FAutoSize, value)) {
    ApplyAutoSize();
    update();
  }
}

void TVistaCap::SetStyle(TStyle value)
{
  if (AssignChanged(FStyle, value))
    update();
}

std::pair<TColor, TColor> TVistaCap::StyleColors(TStyle style)
{
  if (style == TStyle::sYELLOW)
    return {0xCCE8EF, 0x6ECEF6};
  return {0xFFEADC, 0xFFD3B1};
}

int TVistaCap::AutoWidth() const
{
  // The 4 pixels are the 2-pixel margins that CaptionRect keeps left and right. A text of 50 gives
  // width 54, and all three orientations then start at 2 (centred: 27 - 25).
  return TextWidth(FFont.ToQFont(), FCaption) + 4;
}

QSize TVistaCap::sizeHint() const
{
  return {FAutoSize ? AutoWidth() : 100, 18};
}

void TVistaCap::ApplyAutoSize()
{
  // Only the width follows the text; once switched off, the last width stays.
  if (FAutoSize)
    resize(AutoWidth(), height());
}

QRect TVistaCap::CaptionRect() const
{
  const QFont f = FFont.ToQFont();
  const int tw = TextWidth(f, FCaption), th = TextHeight(f);
  const int w = width();
  const int left = FOrientation == TOrientation::oLeft     ? 2
                   : FOrientation == TOrientation::oCenter ? w / 2 - tw / 2
                                                           : w - tw - 2;
  return QRect(left, height() / 2 - th / 2, tw, th);
}

void TVistaCap::PaintGround(QPainter& p)
{
  const auto [top, bottom] = StyleColors(FStyle);
  FillGradientV(p, rect(), TColorToQColor(top), TColorToQColor(bottom));
}

void TVistaCap::PaintContent(QPainter& p)
{
  p.setFont(FFont.ToQFont());
  p.setPen(FFont.QtColor());
  p.drawText(CaptionRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FCaption);
}
