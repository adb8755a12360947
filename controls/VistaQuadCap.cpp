/*
 * Paints a caption bar and reports the mouse through stored callbacks instead of Qt signals. The
 * setters here store a value and ask for a repaint; those that change the caption, the font or
 * FAutoSize also refit the width first. paintEvent derives everything from the current fields,
 * laying border lines, arrow and caption over the gradients in that order. The enter and leave
 * handlers keep FEnter, which selects the hover colours.
 */
#include "VistaQuadCap.h"

#include "VistaDraw.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

struct TQuadCapColors {
  TColor TopStart, TopEnd, BottomStart, BottomEnd, Pen, Text;
};

// Indexed by int(FStyle), so the rows must stay in the order of TStyle.
constexpr TQuadCapColors StyleColors[] = {
    {0xFFEDDF, 0xFFE1CA, 0xFFD1AD, 0xFFD7BA, 0xCF9365, 0x6E1500}, // sBLUE
    {0xF3F3F3, 0xEBEBEB, 0xDDDDDD, 0xCDCDCD, 0x979797, 0x212024}, // sGRAY
    {0xF4F2F0, 0xEDEAE7, 0xE2DEDA, 0xD5CFC8, 0x969795, 0x212024}, // sSILVER
};
constexpr TColor HoverTopStart = 0xA3D5FF;
constexpr TColor HoverTopEnd = 0x78C1FF;
constexpr TColor HoverBottomStart = 0x40ACFF;
constexpr TColor HoverBottomEnd = 0x6BD3FE;

const QImage& ArrowPicture(TArrowStyle style)
{
  // Both pictures load on the first call, whichever style asks, and stay until the program ends.
  static const QImage down = LoadResImage(QStringLiteral("VQCAP_DOWN"));
  static const QImage up = LoadResImage(QStringLiteral("VQCAP_UP"));
  return style == TArrowStyle::qcUP ? up : down;
}

} // namespace

TVistaQuadCap::TVistaQuadCap(QWidget* parent) : TGuarded<QWidget>(parent)
{
  // Qt no longer clears the background, so the gradients in paintEvent must cover the whole
  // widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(100, 20);
  setFont(FFont.ToQFont());
}

void TVistaQuadCap::SetStyle(TStyle value)
{
  if (FStyle == value)
    return;
  FStyle = value;
  update();
}

void TVistaQuadCap::SetCaption(const QString& value)
{
  FCaption = value;
  ApplyAutoSize();
  update();
}

void TVistaQuadCap::SetAutoSize(bool value)
{
  if (FAutoSize == value)
    return;
  FAutoSize = value;
  ApplyAutoSize();
  update();
}

void TVistaQuadCap::SetOrientation(TOrientation value)
{
  if (FOrientation == value)
    return;
  FOrientation = value;
  update();
}

void TVistaQuadCap::SetArrowStyle(TArrowStyle value)
{
  if (FArrowStyle == value)
    return;
  FArrowStyle = value;
  update();
}

void TVistaQuadCap::SetFont(const TFont& value)
{
  FFont = value;
  setFont(FFont.ToQFont());
  ApplyAutoSize();
  update();
}

void TVistaQuadCap::ApplyAutoSize()
{
  // The 16 pixels are the 8-pixel margins of CaptionPos on both sides: a 60-pixel text gives width
  // 76, where all three orientations start at x = 8.
  if (FAutoSize)
    resize(TextWidth(FFont.ToQFont(), FCaption) + 16, height());
}

QRect TVistaQuadCap::ArrowRect(const QSize& picture) const
{
  return QRect(QPoint(width() - picture.width() - 8, height() / 2 - picture.height() / 2),
               picture);
}

QPoint TVistaQuadCap::CaptionPos() const
{
  const QFont font = FFont.ToQFont();
  const int y = height() / 2 - TextHeight(font) / 2;
  const int tw = TextWidth(font, FCaption);
  switch (FOrientation) {
  case TOrientation::oCenter: return QPoint(width() / 2 - tw / 2, y);
  case TOrientation::oRight: return QPoint(width() - tw - 8, y);
  default: return QPoint(8, y);
  }
}

void TVistaQuadCap::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const int w = width();
  const int h = height();
  const TQuadCapColors& c = StyleColors[int(FStyle)];
  // FEnter may still be set after EnterMode is switched off, so both are tested.
  const bool hover = FEnter && FEnterMode;
  FillGradientV(p, QRect(0, 0, w, h / 3), TColorToQColor(hover ? HoverTopStart : c.TopStart),
                TColorToQColor(hover ? HoverTopEnd : c.TopEnd));
  // The lower part takes the rounding remainder: height 20 splits into 6 and 14.
  FillGradientV(p, QRect(0, h / 3, w, h - h / 3),
                TColorToQColor(hover ? HoverBottomStart : c.BottomStart),
                TColorToQColor(hover ? HoverBottomEnd : c.BottomEnd));
  DrawEdgeLines(p, rect(), TColorToQColor(c.Pen));
  if (FArrowStyle != TArrowStyle::qcNONE) {
    const QImage& arrow = ArrowPicture(FArrowStyle);
    if (!arrow.isNull())
      DrawTransparent(p, ArrowRect(arrow.size()).topLeft(), arrow);
  }
  if (FCaption.isEmpty())
    return;
  const QFont font = FFont.ToQFont();
  const QPoint pos = CaptionPos();
  p.setFont(font);
  p.setPen(TColorToQColor(c.Text));
  // CaptionPos gives the top of the text, but drawText expects the baseline.
  p.drawText(pos.x(), pos.y() + QFontMetrics(font).ascent(), FCaption);
}

void TVistaQuadCap::enterEvent(QEnterEvent* e)
{
  TGuarded<QWidget>::enterEvent(e);
  // The handler runs before FEnterMode is read, so switching the mode on there already highlights
  // this entry.
  if (FOnMouseEnter)
    FOnMouseEnter(this);
  if (FEnterMode && !FEnter) {
    FEnter = true;
    update();
  }
}

void TVistaQuadCap::leaveEvent(QEvent* e)
{
  TGuarded<QWidget>::leaveEvent(e);
  if (FOnMouseLeave)
    FOnMouseLeave(this);
  if (FEnter) {
    FEnter = false;
    update();
  }
}

void TVistaQuadCap::mousePressEvent(QMouseEvent* e)
{
  // Pressing another button while the left one is held clears the flag and so cancels the click.
  FPressed = e->button() == Qt::LeftButton;
  e->accept();
}

void TVistaQuadCap::mouseReleaseEvent(QMouseEvent* e)
{
  e->accept();
  const bool click = FPressed && e->button() == Qt::LeftButton &&
                     rect().contains(e->position().toPoint());
  FPressed = false;
  if (click && FOnClick)
    FOnClick(this);
}
