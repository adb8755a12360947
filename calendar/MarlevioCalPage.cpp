/*
 * Lays out and paints one month as a page of clickable day cells. LayoutDayCells and
 * WeekNumberRows work out positions from the month alone; BuildDayCells applies the first to 31
 * cells that the constructor creates once, and paintEvent draws the title, weekday names and week
 * numbers around them. The setters for month, year, region, colour, frame and week column run
 * BuildDayCells again when their value changes. That also clears the appointment marks, so
 * MarkCalendarPage has to run after them. A click on a cell ends in DayCellClick, which stores the
 * day and raises the page's signals.
 */
#include "MarlevioCalPage.h"

#include "FuncUnit.h"
#include "GermanFormats.h"
#include "KVT_Utils.h"
#include "MarlevioCurs.h"
#include "Services.h"
#include "VistaDraw.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// A cell is 16 pixels wide and high, which leaves a gap of 2 between neighbours.
constexpr int CellStep = 18;
constexpr int FirstRowTop = 38;
constexpr int WeekRowTop = 40;
constexpr int WeekNumberRight = 18;

// A TColor holds blue in its high byte and red in its low one: 14261615 is 0xD99D6F, which reads
// #6F9DD9 in the usual order.
constexpr TColor FrameColor = 14261615;         // #6F9DD9
constexpr TColor TitleTodayFrom = 13428975;     // #EFE8CC
constexpr TColor TitleTodayTo = 7261942;        // #F6CE6E
constexpr TColor TitleOtherFrom = 16771804;     // #DCEAFF
constexpr TColor TitleOtherTo = 16765873;       // #B1D3FF
constexpr TColor HeaderLineColor = 13801837;    // #6D99D2
constexpr TColor WeekNumberColor = 12157525;    // #5582B9
constexpr TColor TerminColor = 13624478;        // #9EE4CF
constexpr TColor TodayFrameColor = 7560015;     // #4F5B73
constexpr TColor SundayTextColor = 2964094;     // #7E3A2D

// The extra 20 pixels make room for the week numbers. The last column ends at 24 + 6 * 18 + 16 =
// 148 with them and at 128 without, 8 pixels before the page's edge both times.
int LeftEdge(bool showKW) { return showKW ? 24 : 4; }

} // namespace

QList<TCalCellPlace> LayoutDayCells(int year, int month, bool showKW)
{
  QList<TCalCellPlace> places;
  const int days = DaysOfMonth(year, month);
  // An impossible month gives an empty list, on which BuildDayCells leaves all cells hidden.
  if (days == 0 || !QDate(year, month, 1).isValid())
    return places;
  const int left = LeftEdge(showKW);
  const int sundayColumn = left + 6 * CellStep;
  // dayOfWeek() counts from Monday = 1. May 2024 begins on a Wednesday, so with week numbers day 1
  // is at x = 24 + 18 * 2 = 60. Day 5 reaches the Sunday column at 132, and day 6 starts the next
  // row at (24, 56).
  int x = left + CellStep * (QDate(year, month, 1).dayOfWeek() - 1);
  int top = FirstRowTop;
  for (int day = 1; day <= days; ++day) {
    TCalCellPlace place;
    place.Day = day;
    place.TopLeft = QPoint(x, top);
    place.SundayColumn = x == sundayColumn;
    places.append(place);
    if (place.SundayColumn) {
      top += CellStep;
      x = left;
    } else {
      x += CellStep;
    }
  }
  return places;
}

QList<TWeekRow> WeekNumberRows(int year, int month)
{
  QList<TWeekRow> rows;
  const int days = DaysOfMonth(year, month);
  if (days == 0 || !QDate(year, month, 1).isValid())
    return rows;
  rows.append({WeekRowTop, QDate(year, month, 1).weekNumber()});
  // The last day is left out because a Sunday there starts no further row. March 2024 ends on a
  // Sunday and gets the five weeks 9 to 13; including the 31st would add a row for week 14 without
  // any cells.
  for (int day = 1; day < days; ++day) {
    const QDate date(year, month, day);
    // rows.size() is still the count before this append, so the second row is at 40 + 1 * 18 = 58.
    // The week is taken from the Monday after the Sunday, since ISO weeks begin on Monday.
    if (date.dayOfWeek() == Qt::Sunday)
      rows.append({WeekRowTop + int(rows.size()) * CellStep, date.addDays(1).weekNumber()});
  }
  return rows;
}

// --- TMarlevioCalButton ---

TMarlevioCalButton::TMarlevioCalButton(QWidget* parent) : TVistaControl(parent)
{
  SetTabStop(false);
  resize(CellSize, CellSize);
  setFont(TahomaFont(8));
}

void TMarlevioCalButton::SetCaption(const QString& value)
{
  FCaption = value;
  update();
}

void TMarlevioCalButton::SetSunday(bool value)
{
  if (FSunday == value)
    return;
  FSunday = value;
  update();
}

// With repaint false only the flag changes; the caller then has to see to the repaint, as
// BuildDayCells does through SetCaption.
void TMarlevioCalButton::SetToday(bool value, bool repaint)
{
  if (FToday == value)
    return;
  FToday = value;
  if (repaint)
    update();
}

void TMarlevioCalButton::SetTermin(bool value)
{
  if (FTermin == value)
    return;
  FTermin = value;
  update();
}

void TMarlevioCalButton::SetColor(TColor value)
{
  if (FColor == value)
    return;
  FColor = value;
  update();
}

void TMarlevioCalButton::Click()
{
  emit OnClick();
}

void TMarlevioCalButton::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, TColorToQColor(FTermin ? TerminColor : FColor));
  if (FToday) {
    p.setPen(QPen(TColorToQColor(TodayFrameColor), 1));
    p.setBrush(Qt::NoBrush);
    // The frame runs from x 0 to width - 2 and from y 1 to height - 1.
    p.drawRect(QRect(0, 1, r.width() - 2, r.height() - 2));
  }
  // The font is bold under the pointer, and the metrics come from this same font, so the digits
  // stay centred when they grow wider.
  const QFont font = TahomaFont(8, Enter());
  const QFontMetrics fm(font);
  p.setFont(font);
  p.setPen(FSunday ? TColorToQColor(SundayTextColor) : QColor(Qt::black));
  const int x = r.width() / 2 - fm.horizontalAdvance(FCaption) / 2;
  const int y = r.height() / 2 - fm.height() / 2;
  p.drawText(QPoint(x, y + fm.ascent()), FCaption);
}

// --- TMarlevioCalPage ---

TMarlevioCalPage::TMarlevioCalPage(QWidget* parent) : TGuarded<QWidget>(parent)
{
  // Qt no longer clears the background before a paint, so paintEvent has to fill the whole exposed
  // area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(PageWidth(true), PageHeight);
  setFont(TahomaFont(8));
  const QDate today = ClockToday();
  FMonth = today.month();
  FYear = today.year();
  const QCursor link = GetCursor(LinkCursor());
  for (int day = 1; day <= 31; ++day) {
    auto* cell = new TMarlevioCalButton(this);
    // The tag is the day number that DayCellClick stores as ItemIndex. It stays fixed, as cell and
    // day keep their pairing in every month.
    cell->SetTag(day);
    cell->setCursor(link);
    cell->SetColor(FPageColor);
    cell->hide();
    connect(cell, &TMarlevioCalButton::OnClick, this, [this, cell] { DayCellClick(cell); });
    FCells[day - 1] = cell;
  }
  BuildDayCells();
}

TMarlevioCalButton* TMarlevioCalPage::DayCell(int day) const
{
  return day >= 1 && day <= 31 ? FCells[day - 1] : nullptr;
}

void TMarlevioCalPage::SetCaption(const QString& value)
{
  FCaption = value;
  update();
}

void TMarlevioCalPage::SetItemIndex(int value)
{
  FItemIndex = value;
  emit OnChange();
}

void TMarlevioCalPage::SetMonth(int value)
{
  // An unchanged month returns early, which also keeps the appointment marks that a rebuild would
  // clear.
  if (value < 1 || value > 12 || value == FMonth)
    return;
  FMonth = value;
  BuildDayCells();
  update();
}

void TMarlevioCalPage::SetYear(int value)
{
  if (value < 1 || value > 9999 || value == FYear)
    return;
  FYear = value;
  BuildDayCells();
  update();
}

void TMarlevioCalPage::SetFrame(bool value)
{
  if (FFrame == value)
    return;
  FFrame = value;
  BuildDayCells();
  update();
}

void TMarlevioCalPage::SetShowKW(bool value)
{
  if (FShowKW == value)
    return;
  FShowKW = value;
  // The width has to follow the week column, as paintEvent and TitleRect calculate with PageWidth
  // and not with the widget's real width.
  resize(PageWidth(FShowKW), height());
  BuildDayCells();
  update();
}

void TMarlevioCalPage::SetRegion(int value)
{
  if (!IsValidHolidayRegion(value) || value == FRegion)
    return;
  FRegion = value;
  BuildDayCells();
  update();
}

void TMarlevioCalPage::SetPageColor(TColor value)
{
  if (FPageColor == value)
    return;
  FPageColor = value;
  BuildDayCells();
  update();
}

void TMarlevioCalPage::BuildDayCells()
{
  // This replaces any caption set from outside, so such a caption lasts only until the next
  // rebuild.
  SetCaption(FormatDateTime(QStringLiteral("MMMM yyyy"), QDate(FYear, FMonth, 1)));
  const QDate today = ClockToday();
  const QList<TCalCellPlace> places = LayoutDayCells(FYear, FMonth, FShowKW);
  for (int day = 1; day <= 31; ++day) {
    TMarlevioCalButton* cell = FCells[day - 1];
    // Each cell is reset and hidden before the check on the month's length, so that in April cell
    // 31 stays hidden and carries no marks from the month before.
    cell->SetSunday(false);
    cell->SetToday(false, false);
    cell->SetTermin(false);
    cell->hide();
    if (day > places.size())
      continue;
    const TCalCellPlace& place = places[day - 1];
    const QDate date(FYear, FMonth, day);
    const QString holiday = HolidayName(date, FRegion);
    if (!holiday.isEmpty())
      cell->SetSunday(true);
    cell->SetToday(date == today);
    cell->SetCaption(QString::number(day));
    cell->move(place.TopLeft);
    cell->SetColor(FPageColor);
    cell->SetCalDate(DateToStr(date));
    QString hint = FormatDateTime(QStringLiteral("dddd, dd. MMMM yyyy"), date);
    if (!holiday.isEmpty())
      hint += QLatin1Char('\n') + holiday;
    cell->SetHint(hint);
    cell->show();
    // The Sunday flag only selects the dark red digits, so holidays and the Sunday column share
    // it, and a holiday on a Sunday simply sets it twice.
    if (place.SundayColumn)
      cell->SetSunday(true);
  }
}

void TMarlevioCalPage::DayCellClick(TMarlevioCalButton* cell)
{
  // SetItemIndex raises OnChange first; by the time OnItemClick is raised, ItemIndex already holds
  // the clicked day.
  SetItemIndex(cell->Tag());
  emit OnItemClick();
}

void TMarlevioCalPage::paintEvent(QPaintEvent* e)
{
  QPainter p(this);
  const int width = PageWidth(FShowKW);
  const QRect clip = e->rect();
  p.fillRect(clip, TColorToQColor(FPageColor));
  if (FFrame) {
    p.setPen(QPen(TColorToQColor(FrameColor), 1));
    p.setBrush(Qt::NoBrush);
    // A 1-pixel pen draws the right and bottom lines one pixel outside the rectangle given, so it
    // is made smaller by one to keep them on the page.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

  const QDate today = ClockToday();
  const bool currentMonth = today.month() == FMonth && today.year() == FYear;
  FillGradientV(p, TitleRect(FShowKW),
                TColorToQColor(currentMonth ? TitleTodayFrom : TitleOtherFrom),
                TColorToQColor(currentMonth ? TitleTodayTo : TitleOtherTo));

  const QFont font = TahomaFont(8);
  const QFontMetrics fm(font);
  p.setFont(font);
  p.setPen(Qt::black);
  // drawText wants the baseline; adding the ascent lets the callers pass the top of the text.
  const auto textAt = [&](int x, int top, const QString& text) {
    p.drawText(QPoint(x, top + fm.ascent()), text);
  };
  textAt(width / 2 - fm.horizontalAdvance(FCaption) / 2, 9 - fm.height() / 2, FCaption);

  // The same shift as between the two values of LeftEdge, so the weekday names start 4 pixels
  // right of their column's cells in both layouts.
  const int k = FShowKW ? 20 : 0;
  for (int day = 1; day <= 7; ++day)
    textAt(k + 8 + CellStep * (day - 1), 20, GermanShortDayName(day));

  p.setPen(QPen(TColorToQColor(HeaderLineColor), 1));
  p.drawLine(4, 36, width - 5, 36);

  if (FShowKW) {
    p.setPen(TColorToQColor(WeekNumberColor));
    textAt(6, 20, QStringLiteral("Kw"));
    for (const TWeekRow& row : WeekNumberRows(FYear, FMonth)) {
      const QString number = QString::number(row.Week);
      // Aligned to the right, so that weeks of one and two digits both end at x 18, clear of the
      // cells that begin at 24.
      textAt(WeekNumberRight - fm.horizontalAdvance(number), row.Top, number);
    }
  }
}

void MarkCalendarPage(TMarlevioCalPage& page)
{
  const QList<int> days = TermDaysOfMonth(page.Year(), page.Month());
  // Indexed by the day itself, so entry 0 stays unused. Collecting first lets each cell be set
  // once to its final state, and SetTermin repaints only those whose mark really changes.
  std::array<bool, 32> marked{};
  for (int day : days) {
    if (day >= 1 && day <= 31)
      marked[day] = true;
  }
  for (int day = 1; day <= 31; ++day)
    page.DayCell(day)->SetTermin(marked[day]);
}
