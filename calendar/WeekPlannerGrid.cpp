// The time grid: the page's picture (hours, quarters, working hours, day columns), the
// header row of the days, the page widget that shows the picture and the time marker on it.

#include "WeekPlannerGrid.h"

#include "GermanFormats.h"
#include "Guard.h"
#include "WPHolidays.h"
#include "WeekPlannerPaint.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>

#include <algorithm>

using namespace PlanMetrics;
using namespace WeekPlannerPaint;

namespace {

// Colours of the grid, the header row and the time marker,
// converted once from the values of the design.
constexpr QRgb TimeColumnFrom = 0xDCEBFB;
constexpr QRgb TimeColumnTo = 0xBFD9EC;
constexpr QRgb OffHours = 0xE9EEEE;
constexpr QRgb LabelColor = 0x5582B9;
constexpr QRgb QuarterLine = 0xBDBDBD;
constexpr QRgb HourLine = 0x939496;
constexpr QRgb BarTopFrom = 0xDCEBFB;
constexpr QRgb BarTopTo = 0xBFD9EC;
constexpr QRgb BarLowFrom = 0xAFD0E6;
constexpr QRgb BarLowTo = 0xCEE4FA;
constexpr QRgb BarLine = 0x7AA0D3;
constexpr QRgb BarText = 0x38598B;
constexpr QRgb TodayTopFrom = 0xD5EFD5;
constexpr QRgb TodayTopTo = 0xAFE1B0;
constexpr QRgb TodayLowFrom = 0x9EDA9E;
constexpr QRgb TodayLowTo = 0xB3E2B3;
constexpr QRgb FeastTopFrom = 0xF9EDC4;
constexpr QRgb FeastTopTo = 0xF3DA88;
constexpr QRgb FeastLowFrom = 0xF1D370;
constexpr QRgb FeastLowTo = 0xF4DC8C;
constexpr QRgb MarkerFill = 0xE69858;
constexpr QRgb MarkerLine = 0xD66920;

QString TwoDigits(int n)
{
  return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Renderings

QImage RenderPlanPage(const TPlanPageLook& look)
{
  // The picture is built in layers, each over the one before: the background bands, then the
  // labels with the quarter and hour lines, then the vertical lines. Reordering them would let a
  // band wipe out lines or labels.
  const TPlanGrid& g = look.Grid;
  const int W = g.PageWidth;
  const int H = g.PageHeight;
  const int q = g.QuarterPitch;
  QImage img = NewImage(W, H);
  QPainter p(&img);

  FillGradientH(p, QRect(0, 0, TimeColumnWidth, H), C(TimeColumnFrom), C(TimeColumnTo));
  p.fillRect(QRect(TimeColumnWidth, 0, W - TimeColumnWidth, H), Qt::white);
  // An hour is four quarter pitches high. With a pitch of 20 and working hours from 6 to 18, the
  // upper band covers y 0 to 479 and the lower one starts at 1440.
  p.fillRect(QRect(TimeColumnWidth, 0, W - TimeColumnWidth, q * 4 * look.WorkHourStart), C(OffHours));
  const int workEnd = q * 4 * look.WorkHourEnd;
  p.fillRect(QRect(TimeColumnWidth, workEnd, W - TimeColumnWidth, H - workEnd), C(OffHours));
  if (look.Mode == TPlanViewMode::vmCompleteWeek) {
    // Dividing before multiplying puts the band's edge on the column line drawn further down: 703
    // pixels of days give 703 / 7 * 5 = 500, where multiplying first would give 502.
    const int weekend = (W - TimeColumnWidth) / 7 * 5 + TimeColumnWidth;
    p.fillRect(QRect(weekend, 0, W - weekend, H), C(OffHours));
  }

  const QFont hourFont = Arial(12, true);
  const QFont minuteFont = Arial(8, false);
  p.setPen(C(LabelColor));
  p.setFont(hourFont);
  // Midnight is labelled here because the loop starts at the first line below it.
  TextRightAt(p, 24, 2, QStringLiteral("00"));
  p.setFont(minuteFont);
  TextRightAt(p, 39, 1, QStringLiteral("00"));
  static const QString quarters[] = {QString(), QStringLiteral("15"), QStringLiteral("30"),
                                     QStringLiteral("45")};
  for (int j = 1; j <= 96; ++j) {
    const int y = j * q;
    if (j % 4 != 0) {
      p.setPen(C(LabelColor));
      p.setFont(minuteFont);
      TextRightAt(p, 39, y + 1, quarters[j % 4]);
      HLine(p, 30, 40, y, LabelColor);
      HLine(p, 40, W, y, QuarterLine);
      continue;
    }
    if (j != 96) {
      p.setPen(C(LabelColor));
      p.setFont(hourFont);
      TextRightAt(p, 24, y + 2, TwoDigits(j / 4));
      p.setFont(minuteFont);
      TextRightAt(p, 39, y + 1, QStringLiteral("00"));
    }
    HLine(p, 10, 40, y, LabelColor);
    HLine(p, 40, W, y, HourLine);
  }
  // Drawn after the horizontal lines, which cross this x, so that the edge of the time column
  // stays unbroken.
  VLine(p, TimeColumnWidth, 0, H, HourLine);

  if (look.Mode != TPlanViewMode::vmDay)
    for (int i = 1; i <= g.Columns; ++i)
      VLine(p, g.DaysColWidth * i + TimeColumnWidth, 0, H, HourLine);
  return img;
}

namespace {
// Tints one day's part of the header over the bar's own gradient. Today wins over a Sunday or a
// holiday, and other days keep the bar's colours. The two bands are 20 and 29 pixels high, one
// less than the bar's 50, so the tint ends above the bottom row. An empty page gives no width, and
// nothing is drawn.
void DayCell(QPainter& p, const QDate& day, const QDate& today, int region, int left, int right)
{
  const int w = right - left;
  if (w <= 0)
    return;
  if (day == today) {
    FillGradientV(p, QRect(left, 0, w, 20), C(TodayTopFrom), C(TodayTopTo));
    FillGradientV(p, QRect(left, 20, w, 29), C(TodayLowFrom), C(TodayLowTo));
  } else if (day.dayOfWeek() == 7 || !HolidayName(day, region).isEmpty()) {
    FillGradientV(p, QRect(left, 0, w, 20), C(FeastTopFrom), C(FeastTopTo));
    FillGradientV(p, QRect(left, 20, w, 29), C(FeastLowFrom), C(FeastLowTo));
  }
}
} // namespace

QFont DaysBarNameFont()
{
  return Arial(8, false);
}

// Chooses the lines for a day's names without drawing them. With both names present each has one
// line to itself and is shortened on its own; a single name may use both lines.
TDayNameLines LayoutDayNames(const QFontMetrics& metrics, int room, const QString& holiday, const QString& special)
{
  constexpr int FirstLine = 20;
  constexpr int SecondLine = 33;
  TDayNameLines result;
  auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= room; };
  // Adds the text at y, whole if it fits and shortened otherwise. This is the one place that sets
  // Shortened, so a name that is merely broken over two lines asks for no hint.
  auto put = [&](int y, const QString& text) {
    if (fits(text)) {
      result.Lines.append({y, text});
      return;
    }
    result.Lines.append({y, ShortenText(metrics, room, text)});
    result.Shortened = true;
  };
  if (!holiday.isEmpty() && !special.isEmpty()) {
    put(FirstLine, holiday);
    put(SecondLine, special);
    return result;
  }
  // At most one of the two names is left here, so it can start on the first line whichever it is.
  const QString name = holiday.isEmpty() ? special : holiday;
  if (name.isEmpty())
    return result;
  if (fits(name)) {
    result.Lines.append({FirstLine, name});
    return result;
  }
  // The second line is free: the words that fit on the first, the rest below.
  const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
  QString first;
  qsizetype taken = 0;
  // Takes words while the joined text still fits. If "Tag der" fits but "Tag der Deutschen" does
  // not, the first line gets "Tag der" and the second "Deutschen Einheit".
  while (taken < words.size()) {
    const QString longer = first.isEmpty() ? words[taken] : first + u' ' + words[taken];
    if (!fits(longer))
      break;
    first = longer;
    ++taken;
  }
  // Not even the first word fits, so breaking between words gains nothing: the whole name is
  // shortened on the first line and the second stays empty.
  if (first.isEmpty()) {
    put(FirstLine, name);
    return result;
  }
  result.Lines.append({FirstLine, first});
  put(SecondLine, words.mid(taken).join(u' '));
  return result;
}

// Returns one entry per column in column order, and a single one in the day view. RenderDaysBar
// looks the names up by column index, so the order must stay.
QList<TDaysBarNames> DaysBarNames(const TDaysBarLook& look)
{
  const TPlanGrid& g = look.Grid;
  // The names are measured in the font RenderDaysBar draws them in. If the two differed, a text
  // found to fit could run over the column's line.
  const QFontMetrics metrics(DaysBarNameFont());
  auto names = [&](const QDate& day, int x, bool centred, int room, const QRect& cell) {
    TDaysBarNames place;
    place.Day = day;
    place.X = x;
    place.Centred = centred;
    // On an empty page the column width is 0 and the room would come out negative.
    place.Room = std::max(room, 0);
    const QString holiday = HolidayName(day, look.Region);
    const QString special = look.SpecialDays ? SpecialDayName(day) : QString();
    place.Names = LayoutDayNames(metrics, place.Room, holiday, special);
    if (place.Names.Shortened) {
      // As the month pages hint a day: its long date, then its names.
      QStringList lines{FormatDateTime(QStringLiteral("dddd, dd. MMMM yyyy"), day)};
      for (const QString& name : {holiday, special})
        if (!name.isEmpty())
          lines.append(name);
      place.Hint = lines.join(u'\n');
      place.HintArea = cell;
    }
    return place;
  };
  QList<TDaysBarNames> result;
  if (look.Mode == TPlanViewMode::vmDay) {
    // Centred on the bar, and kept inside the day's column on both sides.
    const int W = std::max(look.Width, 1);
    // Centred text grows equally to both sides, so the nearer edge decides the room: with 257
    // pixels free on the left and 277 on the right, the name may be 2 * 257 = 514 wide.
    const int half = std::min(W / 2 - DaysLeft - 2, g.PageWidth - 3 - W / 2);
    result.append(names(look.PlanDate, W / 2, true, 2 * half,
                        QRect(DaysLeft, 0, std::max(g.PageWidth - DaysLeft, 0), DaysBarHeight)));
    return result;
  }
  const QDate monday = MondayOf(look.PlanDate);
  for (int k = 0; k < g.Columns; ++k) {
    // From 4 pixels right of the column's line to 2 pixels before the next one.
    const int x = k * g.DaysColWidth;
    result.append(names(monday.addDays(k), x + 44, false, g.DaysColWidth - 6,
                        QRect(x + DaysLeft, 0, g.DaysColWidth - 1, DaysBarHeight)));
  }
  return result;
}

// Draws the gradient first, then for each day its tint, date and names, and last the lines and the
// week number over them. The names and hints come from DaysBarNames, so what is drawn and what the
// hints cover agree.
QImage RenderDaysBar(const TDaysBarLook& look, QString* caption, QList<TDaysBarHint>* hints)
{
  // A width of 0 or less would give an image that cannot be painted on.
  const int W = std::max(look.Width, 1);
  const TPlanGrid& g = look.Grid;
  QImage img = NewImage(W, DaysBarHeight);
  QPainter p(&img);
  FillGradientV(p, QRect(0, 0, W, 20), C(BarTopFrom), C(BarTopTo));
  FillGradientV(p, QRect(0, 20, W, 30), C(BarLowFrom), C(BarLowTo));

  const QFont dayFont = Arial(9, true);
  const QList<TDaysBarNames> dayNames = DaysBarNames(look);
  auto names = [&](int column) {
    // value() returns an empty entry for an index outside the list, so a missing column draws no
    // names and adds no hint.
    const TDaysBarNames& place = dayNames.value(column);
    p.setFont(DaysBarNameFont());
    p.setPen(C(BarText));
    for (const TDayNameLine& line : place.Names.Lines) {
      if (place.Centred)
        TextCentredAt(p, place.X, line.Y, line.Text);
      else
        TextAt(p, place.X, line.Y, line.Text);
    }
    if (hints && !place.Hint.isEmpty())
      hints->append({place.HintArea, place.Hint});
  };
  // The caller may pass the list of an earlier rendering; its hints would otherwise stay over days
  // that no longer have them.
  if (hints)
    hints->clear();

  QString title;
  if (look.Mode == TPlanViewMode::vmDay) {
    title = QStringLiteral("Tagesansicht");
    DayCell(p, look.PlanDate, look.Today, look.Region, DaysLeft, g.PageWidth - 1);
    p.setFont(dayFont);
    p.setPen(C(BarText));
    TextCentredAt(p, W / 2, 2, FormatDateTime(QStringLiteral("dddd, dd. MMM yyyy"), look.PlanDate));
    names(0);
  } else {
    const QDate monday = MondayOf(look.PlanDate);
    const int n = g.Columns;
    const QDate last = monday.addDays(n == 5 ? 4 : 6);
    const QString longDate = QStringLiteral("dddd, dd. MMMM yyyy");
    title = FormatDateTime(longDate, monday) + QStringLiteral(" bis ") + FormatDateTime(longDate, last);
    // Runs one step past the last column: k = n draws just the line that closes that column. k = 0
    // draws no line, as the edge of the time column is drawn after the loop.
    for (int k = 0; k <= n; ++k) {
      const int x = k * g.DaysColWidth;
      const QDate day = monday.addDays(k);
      if (k < n)
        DayCell(p, day, look.Today, look.Region, x + DaysLeft, x + g.DaysColWidth + TimeColumnWidth);
      if (k > 0)
        VLine(p, x + TimeColumnWidth, 0, DaysBarHeight, BarLine);
      if (k < n) {
        p.setFont(dayFont);
        p.setPen(C(BarText));
        QString text = FormatDateTime(QStringLiteral("ddd, dd.MM.yy"), day);
        // A column too narrow for the full date loses the two digits of the year; day, month and
        // the dot after the month remain.
        if (QFontMetrics(dayFont).horizontalAdvance(text) > g.DaysColWidth - 8)
          text.chop(2);
        TextAt(p, x + 44, 2, text);
        names(k);
      }
    }
  }

  VLine(p, TimeColumnWidth, 0, DaysBarHeight, BarLine);
  VLine(p, W - 1, 0, DaysBarHeight, BarLine);
  // On an empty page this line would fall at x = -1.
  if (g.PageWidth > 0)
    VLine(p, g.PageWidth - 1, 0, DaysBarHeight, BarLine);
  HLine(p, 0, W, DaysBarHeight - 1, BarLine);

  p.setPen(C(BarText));
  p.setFont(Arial(11, true));
  // The ISO week runs from Monday to Sunday, as the week views do, so the number of the plan date
  // holds for each day shown.
  TextCentredAt(p, 20, 2, QString::number(look.PlanDate.weekNumber()) + u'.');
  p.setFont(Arial(11, false));
  TextCentredAt(p, 20, 22, QStringLiteral("KW"));

  if (caption)
    *caption = title;
  return img;
}
// ---------------------------------------------------------------------------------------
// Parts of the grid

TPlanDaysBar::TPlanDaysBar(QWidget* parent) : QWidget(parent)
{
  // Qt does not clear the background of an opaque widget, so paintEvent has to cover the whole
  // area itself.
  resize(605, DaysBarHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPlanDaysBar::RepaintDaysBar(const QImage& bitmap, const QList<TDaysBarHint>& hints)
{
  // A null picture leaves the old one and its hints in place. Otherwise both are replaced
  // together, because the hint areas are positions in that picture.
  if (bitmap.isNull())
    return;
  FDaysBarBitmap = bitmap;
  FHints = hints;
  update();
}

// Returns the first hint whose area holds the point, or null. The pointer leads into FHints and is
// valid until RepaintDaysBar replaces the list.
const TDaysBarHint* TPlanDaysBar::HintEntryAt(const QPoint& pos) const
{
  for (const TDaysBarHint& hint : FHints)
    if (hint.Area.contains(pos))
      return &hint;
  return nullptr;
}

QString TPlanDaysBar::HintAt(const QPoint& pos) const
{
  const TDaysBarHint* hint = HintEntryAt(pos);
  return hint ? hint->Text : QString();
}

// Handles the tooltip request itself, since the hint depends on the day under the pointer. Passing
// the area to QToolTip makes the tip vanish when the pointer leaves that day.
bool TPlanDaysBar::event(QEvent* e)
{
  if (e->type() != QEvent::ToolTip)
    return QWidget::event(e);
  Guard([&] {
    const auto* help = static_cast<QHelpEvent*>(e);
    if (const TDaysBarHint* hint = HintEntryAt(help->pos())) {
      QToolTip::showText(help->globalPos(), hint->Text, this, hint->Area);
      return;
    }
    QToolTip::hideText();
    // An ignored tooltip event is offered to the parent widget by Qt, even though this handler
    // returns true.
    e->ignore();
  });
  return true;
}

void TPlanDaysBar::paintEvent(QPaintEvent*)
{
  Guard([&] {
    QPainter p(this);
    // The fill covers what the picture does not reach, for instance after the bar has grown and
    // before it gets a new picture.
    p.fillRect(rect(), C(BarLowTo));
    p.drawImage(0, 0, FDaysBarBitmap);
  });
}

void TPlanDaysBar::mousePressEvent(QMouseEvent*)
{
  Guard([&] {
    if (OnClick)
      OnClick();
  });
}
TPlanPage::TPlanPage(QWidget* parent) : QWidget(parent)
{
  resize(606, 1922);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Created before any other child of the page, so it lies at the bottom of their stacking order.
  // It takes no mouse events, no focus and no background, and so leaves no trace on the page.
  FRepaintMark = new QWidget(this);
  FRepaintMark->setAttribute(Qt::WA_TransparentForMouseEvents);
  FRepaintMark->setAttribute(Qt::WA_NoSystemBackground);
  FRepaintMark->setFocusPolicy(Qt::NoFocus);
  FRepaintMark->setGeometry(0, 0, 0, 0);
}

void TPlanPage::MarkShownPartDirty()
{
  // isVisible() is also false while the page or its window is hidden. Nothing needs marking then,
  // as showing the page paints it anyway.
  if (!FRepaintMark->isVisible())
    return;
  // Its whole place is marked, clipped to what the plan box shows; taken back at once,
  // the place stays marked until the paint.
  FRepaintMark->setGeometry(rect());
  FRepaintMark->setGeometry(0, 0, 0, 0);
}

void TPlanPage::SetPicture(const QImage& picture)
{
  // A source still waiting would replace this picture at the next call of Picture().
  FRender = nullptr;
  FPicture = picture;
  update();
}

void TPlanPage::SetPictureSource(std::function<QImage()> render)
{
  // Of several sources set before a paint, the last one alone is run. The old picture is dropped
  // at once, so Picture() cannot return it in the meantime.
  FRender = std::move(render);
  FPicture = QImage();
  update();
}

const QImage& TPlanPage::Picture() const
{
  if (FRender) {
    // The source is taken out before it runs, so it runs once even if it asks for Picture() itself
    // or throws. After a throw the picture stays null and the page is painted in the plan box's
    // plain colour. The explicit nullptr is needed because a moved-from std::function need not be
    // empty.
    const std::function<QImage()> render = std::move(FRender);
    FRender = nullptr;
    FPicture = render();
  }
  return FPicture;
}

void TPlanPage::paintEvent(QPaintEvent* e)
{
  Guard([&] {
    // The first paint after SetPictureSource renders the whole page here; later paints copy the
    // exposed part of the finished picture.
    const QImage& picture = Picture();
    QPainter p(this);
    if (picture.isNull())
      p.fillRect(e->rect(), C(PlanBoxColor));
    else
      p.drawImage(e->rect().topLeft(), picture, e->rect());
  });
}

void TPlanPage::mousePressEvent(QMouseEvent* e)
{
  // The base class handler, which would ignore the event and so pass it on to the parent, is not
  // called. The press stops at the page unless the callback ignores it. The other mouse handlers
  // here work the same way.
  Guard([&] {
    if (OnMouseDown)
      OnMouseDown(e);
  });
}

void TPlanPage::mouseReleaseEvent(QMouseEvent* e)
{
  Guard([&] {
    if (OnMouseUp)
      OnMouseUp(e);
  });
}

void TPlanPage::mouseMoveEvent(QMouseEvent* e)
{
  Guard([&] {
    if (OnMouseMove)
      OnMouseMove(e);
  });
}

void TPlanPage::mouseDoubleClickEvent(QMouseEvent* e)
{
  Guard([&] {
    // Double clicks of the other buttons are dropped, whereas presses, moves and releases are
    // passed on for whichever button.
    if (e->button() == Qt::LeftButton && OnDblClick)
      OnDblClick(e);
  });
}

TTimeMarker::TTimeMarker(QWidget* parent) : QWidget(parent)
{
  resize(10, MarkerHeight);
  // Clicks and drags go to whatever lies under the marker, so it does not block a box or a free
  // place at the current time.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TTimeMarker::paintEvent(QPaintEvent*)
{
  Guard([&] {
    QPainter p(this);
    p.fillRect(rect(), C(MarkerFill));
    HLine(p, 0, width(), 1, MarkerLine);
  });
}
