/*
 * Paints a gradient strip that can carry a picture at the left, a caption, and a date, week and
 * clock text at the right. Changes of font, picture, date flags or alignment go through
 * ApplyAutoSize, which measures with ContentSize and resizes the panel only while FAutoSize is on.
 * A one-second timer runs while at least one date flag is set, and Tick refreshes the strip when
 * the minute or the day differs from the remembered one. Measuring and painting both take the date
 * text from DateTimeText.
 */
#include "VistaGradPanel.h"

#include "GermanFormats.h"
#include "Services.h"
#include "VistaDraw.h"

#include <QPainter>

TVistaGradPanel::TVistaGradPanel(QWidget* parent)
    : TVistaCaptionBase(parent, QStringLiteral("VistaGradPanel"))
{
  resize(100, 18);
  // Only the interval is set here; DateFlagsChanged starts and stops the timer.
  FTimer.setInterval(1000);
  GuardedConnect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
}

void TVistaGradPanel::SetFont(const TFont& value)
{
  FFont = value;
  ApplyAutoSize();
  update();
}

void TVistaGradPanel::SetGradStyle(TGradStyle value)
{
  if (AssignChanged(FGradStyle, value))
    update();
}

void TVistaGradPanel::SetGradOrientation(TGradOrientation value)
{
  if (AssignChanged(FGradOrientation, value))
    update();
}

void TVistaGradPanel::SetOrientation(TOrientation value)
{
  if (AssignChanged(FOrientation, value))
    update();
}

void TVistaGradPanel::SetPicIdle(const QImage& value)
{
  FPicIdle = value;
  ApplyAutoSize();
  update();
}

void TVistaGradPanel::SetShowDate(bool value)
{
  if (AssignChanged(FShowDate, value))
    DateFlagsChanged();
}

void TVistaGradPanel::SetShowTime(bool value)
{
  if (AssignChanged(FShowTime, value))
    DateFlagsChanged();
}

void TVistaGradPanel::SetShowKW(bool value)
{
  if (AssignChanged(FShowKW, value))
    DateFlagsChanged();
}

void TVistaGradPanel::DateFlagsChanged()
{
  // No repaint here: switching all three off leaves the last text until the next paint.
  if (FShowDate || FShowTime || FShowKW)
    FTimer.start();
  else
    FTimer.stop();
  // The flags decide how much text ContentSize has to count, so a self-sizing panel is measured
  // again.
  ApplyAutoSize();
}

void TVistaGradPanel::SetWordBreak(bool value)
{
  if (AssignChanged(FWordBreak, value))
    update();
}

void TVistaGradPanel::SetAutoSize(bool value)
{
  if (AssignChanged(FAutoSize, value)) {
    ApplyAutoSize();
    update();
  }
}

void TVistaGradPanel::SetAlign(TAlign value)
{
  FAlign = value;
  ApplyAutoSize();
}

TVistaGradPanel::TStyleColors TVistaGradPanel::StyleColors(TGradStyle style)
{
  constexpr TColor Line = VistaColors::Frame;
  switch (style) {
  case TGradStyle::gsBLUE: return {0xFFEADC, 0xFFD3B1, Line};
  case TGradStyle::gsYELLOW: return {0xCCE8EF, 0x6ECEF6, Line};
  case TGradStyle::gsGREEN: return {0xDFEFDC, 0xA4D29B, Line};
  case TGradStyle::gsRED: return {0xDEDEFA, 0xBCBCF5, Line};
  case TGradStyle::gsGRAY: return {0xDDE2E6, 0xBEC8CD, Line};
  case TGradStyle::gsSILVER: return {0xEEECEB, 0xD3CDCB, 0xAFA99F};
  case TGradStyle::gsSAPHIR: return {0xEBE8D8, 0xD3CAAD, 0x969795};
  case TGradStyle::gsDARKBLUE: return {0xD99D6F, 0xC17033, Line};
  case TGradStyle::gsORANGE: return {0x5898E6, 0x2069D6, Line};
  case TGradStyle::gsDARKGREEN: return {0xBFA152, 0x9E6D20, Line};
  case TGradStyle::gsDARKGRAY: return {0x969493, 0x666666, Line};
  case TGradStyle::gsDEFAULT: break;
  }
  // Reached by gsDEFAULT, which has no fixed colours here, and gives the same set as gsBLUE. The
  // member overload handles gsDEFAULT itself and never gets this far with it.
  return {0xFFEADC, 0xFFD3B1, Line};
}

TVistaGradPanel::TStyleColors TVistaGradPanel::StyleColors() const
{
  if (FGradStyle == TGradStyle::gsDEFAULT)
    return {FStartColor, FEndColor, FLineColor};
  return StyleColors(FGradStyle);
}

// The week and the time each bring their own two leading spaces, so a text without the date starts
// with blanks. The week is the ISO week, which can belong to the neighbouring year: 1 January 2017
// gives "(52. KW)".
QString TVistaGradPanel::DateTimeText(const QDateTime& now, bool date, bool kw, bool time)
{
  QString text;
  if (date)
    text += FormatDateTime(QStringLiteral("dddd, dd. MMMM yyyy"), now.date());
  if (kw)
    text += QStringLiteral("  (%1. KW)").arg(now.date().weekNumber());
  if (time)
    text += QStringLiteral("  ") + FormatDateTime(QStringLiteral("hh:mm"), now) +
            QStringLiteral(" Uhr");
  return text;
}

QString TVistaGradPanel::DateTimeText() const
{
  if (!FShowDate && !FShowTime && !FShowKW)
    return {};
  return DateTimeText(ClockNow(), FShowDate, FShowKW, FShowTime);
}

QRect TVistaGradPanel::PictureRect() const
{
  if (FPicIdle.isNull())
    return {};
  // Centred vertically with whole-number halves: a picture 15 high in a panel 18 high starts at 9
  // - 7 = 2.
  return QRect(3, height() / 2 - FPicIdle.height() / 2, FPicIdle.width(), FPicIdle.height());
}

QRect TVistaGradPanel::CaptionRect() const
{
  const int left = FPicIdle.isNull() ? 4 : FPicIdle.width() + 6;
  // Both corners belong to the rectangle, hence the extra - 1. A panel of 100 by 18 without a
  // picture gives columns 4 to 95 and rows 2 to 15.
  return QRect(QPoint(left, 2), QPoint(width() - 4 - 1, height() - 2 - 1));
}

QRect TVistaGradPanel::DateTimeRect() const
{
  const QString text = DateTimeText();
  if (text.trimmed().isEmpty())
    return {};
  const QFont font = FFont.ToQFont();
  const int tw = TextWidth(font, text), th = TextHeight(font);
  // Four columns stay free at the right: at width 300 a text of 120 pixels starts at 176 and ends
  // at 295.
  return QRect(width() - tw - 4, height() / 2 - th / 2 - 1, tw, th);
}

// Measures everything on one line, whether or not FWordBreak is set. A caption 60 wide and 13 high
// needs 70 by 17; with a 16 by 16 picture it needs 92 by 20.
QSize TVistaGradPanel::ContentSize() const
{
  const QFont font = FFont.ToQFont();
  int content = TextWidth(font, FCaption);
  if (FShowDate || FShowTime || FShowKW)
    content += TextWidth(font, DateTimeText());
  const int textHeight = TextHeight(font);
  if (FPicIdle.isNull())
    return {content + 10, textHeight + 4};
  return {content + FPicIdle.width() + 16, std::max(FPicIdle.height(), textHeight) + 4};
}

QSize TVistaGradPanel::sizeHint() const
{
  return FAutoSize ? ContentSize() : QSize(100, 18);
}

// An aligned panel changes only its free dimension: the width at the left or right, the height at
// the top or bottom, nothing for alClient. The layout is told in each of these cases, because
// sizeHint follows the content too.
void TVistaGradPanel::ApplyAutoSize()
{
  if (!FAutoSize)
    return;
  const QSize s = ContentSize();
  switch (FAlign) {
  case TAlign::alClient: break;
  case TAlign::alLeft:
  case TAlign::alRight: resize(s.width(), height()); break;
  case TAlign::alTop:
  case TAlign::alBottom: resize(width(), s.height()); break;
  case TAlign::alNone: resize(s); break;
  }
  updateGeometry();
}

void TVistaGradPanel::Tick()
{
  const QDateTime now = ClockNow();
  // Seconds are dropped, so 14:07:01 and 14:07:59 compare equal and only a new minute counts.
  const QTime minute(now.time().hour(), now.time().minute());
  if (minute != FLastTime || now.date() != FLastDate) {
    FLastTime = minute;
    FLastDate = now.date();
    // A new day or month name can change the text width, so the size is settled before the repaint
    // is requested.
    ApplyAutoSize();
    update();
  }
}

void TVistaGradPanel::PaintGround(QPainter& p)
{
  const TStyleColors c = StyleColors();
  FillGradient(p, rect(), TColorToQColor(c.Start), TColorToQColor(c.End), FGradOrientation);
}

void TVistaGradPanel::PaintContent(QPainter& p)
{
  // Format_RGB32 has no alpha channel, so what is left out depends on the key colour alone.
  if (!FPicIdle.isNull())
    DrawTransparent(p, PictureRect().topLeft(), FPicIdle.convertToFormat(QImage::Format_RGB32));

  p.setFont(FFont.ToQFont());
  p.setPen(FFont.QtColor());
  const QRect dateRect = DateTimeRect();
  if (!dateRect.isNull())
    p.drawText(dateRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, DateTimeText());

  int flags = Qt::AlignTop;
  flags |= FOrientation == TOrientation::oCenter ? Qt::AlignHCenter
           : FOrientation == TOrientation::oRight ? Qt::AlignRight
                                                  : Qt::AlignLeft;
  flags |= FWordBreak ? Qt::TextWordWrap : Qt::TextSingleLine;
  // Drawn last, so the caption lies on top wherever it meets the picture or the date text.
  p.drawText(CaptionRect(), flags, FCaption);
}
