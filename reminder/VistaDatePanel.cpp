/*
 * Draws a caption strip with date, calendar week and clock time over a colour gradient. A
 * one-second timer drives Tick, which takes over a new second into FShown, refits the size and
 * asks for a repaint. Measuring, placing and painting all build their text from FShown, not from
 * the clock, so they agree with each other between two ticks.
 */
#include "VistaDatePanel.h"

#include "GermanFormats.h"
#include "Services.h"
#include "VistaDraw.h"

#include <QPainter>

namespace {

// Whole seconds: the clock shows seconds and repaints once for each.
QDateTime ToSecond(const QDateTime& t)
{
  return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

} // namespace

TVistaDatePanel::TVistaDatePanel(QWidget* parent) : TVistaCaptionBase(parent, QString())
{
  resize(200, 18);
  // Set before the timer starts, so sizing and painting have a time before the first tick.
  FShown = ToSecond(ClockNow());
  FTimer.setInterval(1000);
  GuardedConnect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
  FTimer.start();
}

TVistaDatePanel::TStyleColors TVistaDatePanel::StyleColors(TGradStyle style)
{
  switch (style) {
  case TGradStyle::sBLUE: return {16771804, 16765873};
  case TGradStyle::sYELLOW: return {13428975, 7261942};
  case TGradStyle::sGREEN: return {14675932, 10801819};
  case TGradStyle::sRED: return {14606074, 12369141};
  case TGradStyle::sGRAY: return {14541542, 12503245};
  case TGradStyle::sSILVER: return {15658219, 13880779};
  }
  // Reached only by a value outside the six styles; equal ends give a ground of one colour.
  return {0, 0};
}

void TVistaDatePanel::SetFont(const TFont& value)
{
  FFont = value;
  ApplyAutoSize();
  update();
}

void TVistaDatePanel::SetGradStyle(TGradStyle value)
{
  if (value == FGradStyle)
    return;
  FGradStyle = value;
  update();
}

void TVistaDatePanel::SetGradOrientation(TGradOrientation value)
{
  if (value == FGradOrientation)
    return;
  FGradOrientation = value;
  update();
}

void TVistaDatePanel::SetOrientation(TOrientation value)
{
  if (value == FOrientation)
    return;
  FOrientation = value;
  update();
}

void TVistaDatePanel::SetAutoSize(bool value)
{
  if (value == FAutoSize)
    return;
  FAutoSize = value;
  ApplyAutoSize();
  update();
}

void TVistaDatePanel::SetShowDate(bool value)
{
  if (value == FShowDate)
    return;
  FShowDate = value;
  DateFlagsChanged();
}

void TVistaDatePanel::SetShowTime(bool value)
{
  if (value == FShowTime)
    return;
  FShowTime = value;
  DateFlagsChanged();
}

void TVistaDatePanel::SetShowKW(bool value)
{
  if (value == FShowKW)
    return;
  FShowKW = value;
  DateFlagsChanged();
}

void TVistaDatePanel::DateFlagsChanged()
{
  // No repaint of its own: the last text stays until something repaints the panel.
  if (FShowDate || FShowTime || FShowKW) {
    // Starting a running timer would begin its interval anew and delay the next tick.
    if (!FTimer.isActive())
      FTimer.start();
  } else {
    FTimer.stop();
  }
}

// The week is the ISO one, so 1 January 2021 gives "(53. KW)". Week and time bring their own two
// leading blanks, which stay even when no date precedes them; with all flags off the text is
// empty.
QString TVistaDatePanel::PanelText(const QDateTime& now, bool date, bool kw, bool time)
{
  QString text;
  if (date)
    text += FormatDateTime(QStringLiteral("dddd, dd. MMMM yyyy"), now.date());
  if (kw)
    text += QStringLiteral("  (%1. KW)").arg(now.date().weekNumber());
  if (time)
    text += QStringLiteral("  ") + FormatDateTime(QStringLiteral("hh:mm:ss"), now) + QStringLiteral(" Uhr");
  return text;
}

QString TVistaDatePanel::PanelText() const
{
  return PanelText(FShown, FShowDate, FShowKW, FShowTime);
}

QSize TVistaDatePanel::AutoSizeFor() const
{
  const QFont font = FFont.ToQFont();
  const QString text = PanelText();
  // The 8 leaves 4 pixels on either side, the same margin TextRect uses: a text 120 wide and 14
  // high gives 128 x 18.
  return {TextWidth(font, text) + 8, TextHeight(font, text) + 4};
}

QRect TVistaDatePanel::TextRect() const
{
  const QFont font = FFont.ToQFont();
  const QString text = PanelText();
  const int tw = TextWidth(font, text), th = TextHeight(font, text);
  // With a width of 200 and a text of 120, centred starts at 40 and right at 76. A text wider than
  // the panel makes x negative when centred, cutting both ends.
  const int x = FOrientation == TOrientation::oCenter  ? width() / 2 - tw / 2
                : FOrientation == TOrientation::oRight ? width() - tw - 4
                                                       : 4;
  return QRect(x, height() / 2 - th / 2, tw, th);
}

QSize TVistaDatePanel::sizeHint() const
{
  return FAutoSize ? AutoSizeFor() : QSize(200, 18);
}

void TVistaDatePanel::ApplyAutoSize()
{
  // Whatever the layout asks: the panel takes the size of its text.
  if (!FAutoSize)
    return;
  const QSize size = AutoSizeFor();
  // Runs at every new second, so the layout is disturbed only when the text's extent really
  // changed.
  if (size != this->size()) {
    setFixedSize(size);
    updateGeometry();
  }
}

void TVistaDatePanel::Tick()
{
  const QDateTime now = ToSecond(ClockNow());
  // Tests for a difference, not for later, so a clock set back is shown too.
  if (now.time() != FShown.time() || now.date() != FShown.date()) {
    FShown = now;
    ApplyAutoSize();
    update();
  }
}

void TVistaDatePanel::resizeEvent(QResizeEvent* e)
{
  TVistaCaptionBase::resizeEvent(e);
  // Text position and gradient both depend on the size, so all of it is redrawn.
  update();
}

void TVistaDatePanel::PaintGround(QPainter& p)
{
  const TStyleColors c = StyleColors(FGradStyle);
  // Over the whole panel, not the clip: a partial repaint must not start a new gradient.
  FillGradient(p, rect(), TColorToQColor(c.Start), TColorToQColor(c.End), FGradOrientation);
}

void TVistaDatePanel::PaintContent(QPainter& p)
{
  p.setFont(FFont.ToQFont());
  p.setPen(FFont.QtColor());
  p.drawText(TextRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, PanelText());
}
