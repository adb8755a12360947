/*
 * Paints a tool bar's three colour bands, frame and foot caption, and swaps the colours as the
 * pointer enters or leaves. The enter and leave handlers set one flag, which the next paint reads
 * both for the bands and for the caption colour. While the automatic top is on, showing the bar or
 * moving it while visible puts it back on its fixed row.
 */
#include "VistaBarBase.h"

#include "VistaDraw.h"

#include <QPainter>

TVistaBarBase::TVistaBarBase(QWidget* parent) : TGuarded<QWidget>(parent)
{
  setFont(ButtonFont());
  setFixedHeight(BarHeight);
  resize(200, BarHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TVistaBarBase::SetCaption(const QString& value)
{
  FCaption = value;
  update();
}

void TVistaBarBase::SetAutoTop(bool value)
{
  FAutoTop = value;
  if (isVisible())
    ApplyAutoTop();
}

void TVistaBarBase::ApplyAutoTop()
{
  // The test on y ends the recursion: move raises moveEvent, which calls back here with y already
  // at BarAutoTop.
  if (FAutoTop && y() != BarAutoTop)
    move(x(), BarAutoTop);
}

TBarBands TVistaBarBase::Bands() const
{
  using namespace VistaBarColors;
  if (FEnter)
    return {HoverBandTop, HoverBandStart, HoverBandEnd, HoverBandBottom};
  return {BandTop, BandStart, BandEnd, BandBottom};
}

void TVistaBarBase::PaintBar(QPainter& p, int width, const TBarBands& bands,
                             const QString& caption, bool hover)
{
  using namespace VistaBarColors;
  // The bands cover rows 0 to 11, 12 to 61 and 62 to 75, all 76 of BarHeight. The widget is marked
  // as painting itself opaquely, so a gap between them would show stale pixels.
  p.fillRect(QRect(0, 0, width, 12), TColorToQColor(bands.Top));
  FillGradientV(p, QRect(0, 12, width, 50), TColorToQColor(bands.Start),
                TColorToQColor(bands.End));
  p.fillRect(QRect(0, 62, width, 14), TColorToQColor(bands.Bottom));
  DrawCutCornerFrame(p, QRect(0, 0, width, BarHeight), TColorToQColor(Frame));
  if (caption.isEmpty())
    return;
  const QFont font = ButtonFont();
  p.setFont(font);
  p.setPen(TColorToQColor(hover ? HoverCaptionText : CaptionText));
  const int left = width / 2 - TextWidth(font, caption) / 2;
  p.drawText(left, 62 + QFontMetrics(font).ascent(), caption);
}

void TVistaBarBase::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  PaintBar(p, width(), Bands(), FCaption, FEnter);
}

void TVistaBarBase::enterEvent(QEnterEvent* e)
{
  QWidget::enterEvent(e);
  FEnter = true;
  update();
}

void TVistaBarBase::leaveEvent(QEvent* e)
{
  QWidget::leaveEvent(e);
  FEnter = false;
  update();
}

void TVistaBarBase::moveEvent(QMoveEvent* e)
{
  QWidget::moveEvent(e);
  if (isVisible())
    ApplyAutoTop();
}

void TVistaBarBase::showEvent(QShowEvent* e)
{
  QWidget::showEvent(e);
  ApplyAutoTop();
}

QImage ImageOf(const TImageList* images, int i)
{
  if (!images || i < 0 || i >= images->size())
    return QImage();
  return images->at(i);
}
