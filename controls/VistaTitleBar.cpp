/*
 * Draws the heading in two overrides, PaintGround for the gradients and PaintContent for symbol
 * and texts. Both take their positions from the rectangle methods, so a change of layout belongs
 * there. The setters store their value and request a repaint.
 */
#include "VistaTitleBar.h"

#include "VistaDraw.h"

#include <QPainter>

TVistaTitleBar::TVistaTitleBar(QWidget* parent)
    : TVistaCaptionBase(parent, QStringLiteral("VistaTitleBar"))
{
  resize(100, 38);
}

void TVistaTitleBar::SetLegende(const QString& value)
{
  FLegende = value;
  update();
}

void TVistaTitleBar::SetSymbol(const QImage& value)
{
  // QImage shares its data: the same picture given again is the bar's own, nothing to do.
  if (value.cacheKey() == FSymbol.cacheKey())
    return;
  // Conversion from another format yields a new cache key, so the same source given again is
  // converted again; an RGB32 picture keeps its key and is recognised above.
  FSymbol = value.convertToFormat(QImage::Format_RGB32);
  update();
}

void TVistaTitleBar::SetStyle(TStyle value)
{
  if (AssignChanged(FStyle, value))
    update();
}

TVistaTitleBar::TStyleColors TVistaTitleBar::StyleColors(TStyle style)
{
  if (style == TStyle::sYELLOW)
    return {0xB6F2FF, 0x99E7FF, 0x7ADDFF, 0x9CE7FF};
  return {0xFBEBDC, 0xF9E3CE, 0xF7D6BA, 0xFAE4CE};
}

QRect TVistaTitleBar::SymbolRect() const
{
  if (FSymbol.isNull())
    return {};
  return QRect(QPoint(4, 2), FSymbol.size());
}

// A QFont carries no colour, which is why PaintContent sets the pen itself.
static QFont TitleFont(bool bold)
{
  return MakeFont(QStringLiteral("Tahoma"), 8, bold, TVistaTitleBar::TextColor).ToQFont();
}

// Measured with the same bold font that PaintContent draws with; a different font there could clip
// the text at this rectangle.
QRect TVistaTitleBar::CaptionRect() const
{
  const QFont f = TitleFont(true);
  return QRect(TextLeft(), 3, TextWidth(f, FCaption), TextHeight(f));
}

QRect TVistaTitleBar::LegendeRect() const
{
  const QFont f = TitleFont(false);
  return QRect(TextLeft(), 20, TextWidth(f, FLegende), TextHeight(f));
}

void TVistaTitleBar::PaintGround(QPainter& p)
{
  const TStyleColors c = StyleColors(FStyle);
  FillGradientV(p, UpperRect(), TColorToQColor(c.UpperTop), TColorToQColor(c.UpperBottom));
  FillGradientV(p, LowerRect(), TColorToQColor(c.LowerTop), TColorToQColor(c.LowerBottom));
}

void TVistaTitleBar::PaintContent(QPainter& p)
{
  if (!FSymbol.isNull())
    DrawTransparent(p, SymbolRect().topLeft(), FSymbol);

  p.setPen(TColorToQColor(TextColor));
  constexpr int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
  if (!FCaption.isEmpty()) {
    p.setFont(TitleFont(true));
    p.drawText(CaptionRect(), flags, FCaption);
  }
  if (!FLegende.isEmpty()) {
    p.setFont(TitleFont(false));
    p.drawText(LegendeRect(), flags, FLegende);
  }
}
