/*
 * Converts between the planner's dates and times and its pixels, and works out texts, states and
 * sizes for its boxes and hint window, without drawing and without keeping state. ComputePlanGrid
 * turns the available width into a TPlanGrid, which the functions for drops and free places take
 * to find the day under an x. Times become y positions through YOfTime and come back through
 * TimeAtY; both round down, so positions set by the pointer are afterwards rounded to five
 * minutes. Functions that can fail say so in their result or leave their output untouched.
 */
#include "WeekPlannerLayout.h"

#include "TermProposals.h"

#include <QFontMetrics>

#include <algorithm>
#include <numeric>

using namespace PlanMetrics;

int ViewColumns(TPlanViewMode mode)
{
  switch (mode) {
  case TPlanViewMode::vmDay:
    return 1;
  case TPlanViewMode::vmWorkWeek:
    return 5;
  case TPlanViewMode::vmCompleteWeek:
    return 7;
  }
  return 1;
}

// A smaller step is raised to the minimum, so the grid and the positions computed from its Step
// agree.
int EffectiveTimeHourStep(int timeHourStep)
{
  return std::max(timeHourStep, MinTimeHourStep);
}

// Step, Columns, PageHeight and QuarterPitch are set even when the box is too narrow, while Valid
// stays for callers to check before they use the columns. A step of 80 gives a page 1920 high and
// a pitch of 20.
TPlanGrid ComputePlanGrid(int boxWidth, int scrollBarWidth, TPlanViewMode mode, int timeHourStep)
{
  TPlanGrid g;
  g.Step = EffectiveTimeHourStep(timeHourStep);
  g.Columns = ViewColumns(mode);
  g.PageHeight = 24 * g.Step;
  g.QuarterPitch = g.PageHeight / 96;

  int w = boxWidth - std::max(scrollBarWidth, 0) - DaysLeft;
  // The week views drop the remainder so that their columns are equally wide: 703 pixels for 7
  // columns become 700, and the page is 3 pixels narrower than the box would allow.
  if (mode != TPlanViewMode::vmDay && w > 0)
    w -= w % g.Columns;
  if (w <= 0)
    return g; // too narrow for any column: an empty page, never a zero column width
  g.PageWidth = w + DaysLeft;
  // The single day column reaches to the page's right edge; the week columns split w.
  g.DaysColWidth = mode == TPlanViewMode::vmDay ? g.PageWidth - TimeColumnWidth
                                                : (g.PageWidth - TimeColumnWidth) / g.Columns;
  // Lanes leave 3 pixels of every column free; a column without room for one lane pixel
  // cannot show a box.
  g.Valid = g.DaysColWidth > 3;
  // A page too narrow for lanes gets the same zero widths as one with no room for days, so there
  // is one kind of empty page.
  if (!g.Valid) {
    g.PageWidth = 0;
    g.DaysColWidth = 0;
  }
  return g;
}

// dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Sunday goes back six days. An invalid
// date stays invalid.
QDate MondayOf(const QDate& date)
{
  return date.addDays(1 - date.dayOfWeek());
}

QDate FirstDateOfView(TPlanViewMode mode, const QDate& planDate)
{
  return mode == TPlanViewMode::vmDay ? planDate : MondayOf(planDate);
}

QDate LastDateOfView(TPlanViewMode mode, const QDate& planDate)
{
  switch (mode) {
  case TPlanViewMode::vmDay:
    return planDate;
  case TPlanViewMode::vmWorkWeek:
    return MondayOf(planDate).addDays(4);
  case TPlanViewMode::vmCompleteWeek:
    return MondayOf(planDate).addDays(6);
  }
  return planDate;
}

bool IsDateInView(TPlanViewMode mode, const QDate& planDate, const QDate& date)
{
  if (!date.isValid() || !planDate.isValid())
    return false;
  return date >= FirstDateOfView(mode, planDate) && date <= LastDateOfView(mode, planDate);
}

// The validity checks matter: the Mondays of two invalid dates are both invalid and would compare
// as equal.
bool IsInWeekOf(const QDate& planDate, const QDate& day)
{
  return planDate.isValid() && day.isValid() && MondayOf(planDate) == MondayOf(day);
}

// Looks at the weekday alone, not at the week, so a date from another week gets the same column.
// IsDateInView tells whether the date is shown at all. With columns of 100, a Wednesday lies 200
// pixels right of DaysLeft.
int DayLeftEdge(TPlanViewMode mode, const QDate& date, int daysColWidth)
{
  if (mode == TPlanViewMode::vmDay || !date.isValid())
    return DaysLeft;
  return (date.dayOfWeek() - 1) * daysColWidth + DaysLeft;
}

// Points left or right of the columns count as the first or last day. With columns of 100, an x
// 250 pixels right of TimeColumnWidth gives 250 / 100 = 2, the Wednesday.
QDate DayAtX(TPlanViewMode mode, const QDate& planDate, int x, const TPlanGrid& grid)
{
  if (mode == TPlanViewMode::vmDay)
    return planDate;
  int index = 0;
  if (grid.DaysColWidth > 0)
    index = std::clamp((x - TimeColumnWidth) / grid.DaysColWidth, 0, grid.Columns - 1);
  return MondayOf(planDate).addDays(index);
}

// The minutes are rounded down to whole pixels: at a step of 80, 7:10 lies at 560 + 800 / 60 =
// 573.
int YOfTime(int hour, int minute, int step)
{
  return hour * step + (minute * step) / 60;
}

int YOfMinutes(int minutesOfDay, int step)
{
  return YOfTime(minutesOfDay / 60, minutesOfDay % 60, step);
}

// Reverses YOfTime, also rounding down, so a minute can be lost: 573 at a step of 80 reads 13 * 60
// / 80 = 9, that is 7:09. Positions above the page count as 0:00. The hour is not limited: y =
// 1920 gives hour 24, which callers must handle.
THourMinute TimeAtY(int y, int step)
{
  if (step <= 0)
    return {};
  y = std::max(y, 0);
  return {y / step, ((y % step) * 60) / step};
}

// Rounds to the nearest five minutes but stays within the hour: 12 becomes 10, 13 becomes 15, and
// 58 becomes 55 instead of the next hour. Hours above 23 count as 23. On failure out keeps its
// value.
bool RoundTimeMinutes(int hour, int minute, QTime& out)
{
  if (hour < 0 || minute < 0)
    return false;
  const int minutes = std::min(((minute + 2) / 5) * 5, 55);
  const QTime t(std::min(hour, 23), minutes);
  if (!t.isValid())
    return false;
  out = t;
  return true;
}

bool RoundATimeMinutes(const QTime& time, QTime& out)
{
  if (!time.isValid())
    return false;
  return RoundTimeMinutes(time.hour(), time.minute(), out);
}

// Reads a box edge as a time. The rounding makes up for the minute TimeAtY may lose: 573 at a step
// of 80 reads 7:09 and becomes 7:10. From the bottom of the page on, the result is 23:55.
bool RoundedTimeAtY(int y, int step, QTime& out)
{
  const THourMinute hm = TimeAtY(y, step);
  // Below the last hour a box edge stands for the end of the day, not for some minute
  // of 23:00 that its remainder happens to give.
  if (hm.Hour > 23)
    return RoundTimeMinutes(23, 59, out);
  return RoundTimeMinutes(hm.Hour, hm.Minute, out);
}

// The height is the difference of two converted times, not the converted period, so that a box
// ends exactly where the next one starts. At a step of 80, 7:10 to 7:20 spans 573 to 586, and a
// box from 7:20 has its top at 586. An invalid start counts as midnight.
TBoxSpan BoxVerticalSpan(const QTime& start, int period, int step)
{
  TBoxSpan s;
  const int startMinutes = start.isValid() ? MinutesOfDay(start) : 0;
  s.Top = YOfMinutes(startMinutes, step);
  if (period <= 0) {
    s.Height = BoxMinHeight;
    return s;
  }
  // Summed in 64 bits so that a huge period cannot overflow. What runs past midnight is cut at the
  // bottom of the page.
  const long long end = static_cast<long long>(startMinutes) + period;
  s.Height = end >= MinutesPerDay ? 24 * step - s.Top : YOfMinutes(int(end), step) - s.Top;
  return s;
}

// Gives the minute up to which a box occupies its lane. A box without a period is drawn
// BoxMinHeight high, so that height is turned into minutes, rounded up, or a following box could
// be placed over its lower part. At a step of 80, a height of 21 pixels would count as 16 minutes.
int LaneEndMinutes(const QTime& start, int period, int step)
{
  const int startMinutes = start.isValid() ? MinutesOfDay(start) : 0;
  if (period <= 0)
    return startMinutes + (BoxMinHeight * 60 + std::max(step, 1) - 1) / std::max(step, 1);
  return int(std::min<long long>(static_cast<long long>(startMinutes) + period, MinutesPerDay));
}

// Sets the overlapping boxes of one day side by side. The result is in the order of the input; the
// sorting touches only a list of indexes. Start and End decide the lanes, while Top and Height are
// used to see which boxes can be widened.
QList<TBoxSlot> LayoutDayBoxes(const QList<TDayBox>& boxes, int dayLeft, int daysColWidth)
{
  const int n = int(boxes.size());
  QList<TBoxSlot> placed(n);
  if (n == 0)
    return placed;

  QList<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (boxes[a].Start != boxes[b].Start)
      return boxes[a].Start < boxes[b].Start;
    return boxes[a].End < boxes[b].End;
  });

  int maxLevel = 0;
  // Pass j keeps the boxes of lane j that follow one another and moves the rest to lane j + 1,
  // until a pass moves none. With A 8:00-10:00, B 9:00-9:30, C 9:15-9:45 and D 10:00-11:00, lane 0
  // keeps A and D, lane 1 keeps B, and lane 2 gets C. D stays because touching ends do not
  // overlap.
  for (;;) {
    const int j = maxLevel;
    int lastEnd = 0;
    for (int i : order) {
      if (placed[i].Lane != j)
        continue;
      if (lastEnd > boxes[i].Start) {
        placed[i].Lane = j + 1;
        maxLevel = j + 1;
      } else {
        lastEnd = boxes[i].End;
      }
    }
    if (maxLevel == j)
      break;
  }

  // All lanes of the day are equally wide. For three lanes in a column of 100, 97 / 3 gives 32;
  // lanes 0 and 1 give up one pixel as a gap to their neighbour.
  const int usable = std::max(daysColWidth - 3, 0);
  const int laneWidth = usable / (maxLevel + 1);
  for (int i = 0; i < n; ++i) {
    placed[i].Left = laneWidth * placed[i].Lane + dayLeft;
    placed[i].Width = std::max(placed[i].Lane < maxLevel ? laneWidth - 1 : laneWidth, 0);
  }

  auto rectOf = [&](int i, int width) {
    return QRect(placed[i].Left, boxes[i].Top, width, boxes[i].Height);
  };
  // A box with nothing beside it in the higher lanes is widened to its share of the column by its
  // own lane number: a lone box in lane 0 takes all 97 pixels. Lower lanes need no check, as they
  // lie to the left, nor does the own lane, whose boxes follow one another in time.
  for (int i : order) {
    if (placed[i].Lane >= maxLevel)
      continue;
    const int wide = usable / (placed[i].Lane + 1);
    const QRect candidate = rectOf(i, wide);
    bool free = true;
    for (int k = 0; k < n && free; ++k)
      if (placed[k].Lane > placed[i].Lane && candidate.intersects(rectOf(k, placed[k].Width)))
        free = false;
    if (free)
      placed[i].Width = wide;
  }
  return placed;
}

// Keeps the reminder's distance to the appointment. Moving from Monday 9:00 to Tuesday 10:00 adds
// 25 hours, so a reminder for Monday 8:30 becomes Tuesday 9:30. With one of the three dates
// invalid, the reminder stays as it is.
void MoveReminder(const QDate& oldDate, const QTime& oldTime, const QDate& newDate,
                  const QTime& newTime, QDate& remindDate, QTime& remindTime)
{
  if (!oldDate.isValid() || !newDate.isValid() || !remindDate.isValid())
    return;
  const qint64 delta = TermMinuteStamp(newDate, newTime) - TermMinuteStamp(oldDate, oldTime);
  FromTermMinuteStamp(TermMinuteStamp(remindDate, remindTime) + delta, remindDate, remindTime);
}

// Times starts as a copy of the old ones and is changed only for Moved, so a caller can use it
// whatever the result.
TDragDrop ComputeDragDrop(int cursorX, int boxPageTop, int boxHeight, const TPlanGrid& grid,
                          TPlanViewMode mode, const QDate& planDate, const TTermTimes& old)
{
  TDragDrop drop;
  drop.Times = old;
  if (!grid.Valid || cursorX >= grid.PageWidth - 2)
    return drop;
  // A drop over the time column counts as one on the first day shown.
  const int x = cursorX <= TimeColumnWidth ? DaysLeft : cursorX;

  QTime start;
  if (!RoundedTimeAtY(boxPageTop, grid.Step, start))
    return drop;
  QTime end;
  const bool endBuilt = RoundedTimeAtY(boxPageTop + boxHeight, grid.Step, end);
  const QDate day = DayAtX(mode, planDate, x, grid);

  drop.Result = TDropResult::Unchanged;
  // Near the bottom of the page the end is held at 23:55, so a box dropped too low can be left
  // with less than MinPeriod; it then keeps its old times.
  if (!endBuilt || MinutesOfDay(end) < MinutesOfDay(start) + MinPeriod)
    return drop;

  drop.Result = TDropResult::Moved;
  // With a MinPeriod of 5, an hour dropped at 23:00 would end at 1440 minutes, above the limit of
  // 1435. Its bottom edge then reads 23:55 and the period becomes 55.
  TTermTimes& t = drop.Times;
  MoveReminder(old.Date, old.Time, day, start, t.RemindDate, t.RemindTime);
  t.Date = day;
  t.Time = start;
  // A drag moves the appointment; its length stays unless it no longer fits the day
  // (then the box's edges give it, as drawn). Reading the length back from the pixel
  // edges would shift it by the rounding of both edges on every move.
  if (old.Period > 0 && MinutesOfDay(start) + old.Period <= MinutesPerDay - MinPeriod)
    t.Period = old.Period;
  else
    t.Period = MinutesOfDay(end) - MinutesOfDay(start);
  return drop;
}

// Returns the new period in minutes, or -1 when there is nothing to change: no valid start, an end
// too close to the start, or the length it already has. At a step of 80, a bottom at 800 with a
// start at 9:00 gives 60.
int ComputeResizePeriod(int boxPageBottom, int step, const QTime& start, int period)
{
  QTime newEnd;
  if (!start.isValid() || !RoundedTimeAtY(boxPageBottom, step, newEnd))
    return -1;
  const int s = MinutesOfDay(start);
  const int e = MinutesOfDay(newEnd);
  if (e < s + MinPeriod || e == s + period)
    return -1;
  return e - s;
}

TFreePlace ComputeFreePlace(int x, int y, const TPlanGrid& grid, TPlanViewMode mode,
                            const QDate& planDate)
{
  TFreePlace place;
  if (x < DaysLeft || !grid.Valid)
    return place;
  place.OnDays = true;
  place.Day = DayAtX(mode, planDate, x, grid);
  const THourMinute hm = TimeAtY(y, grid.Step);
  QTime t;
  if (!RoundTimeMinutes(hm.Hour, hm.Minute, t))
    return place;
  place.Propose = true;
  place.Time = t;
  return place;
}

// The stamp outranks the time. The end counts as still running: a box until 10:00 is past from
// 10:00:01 on.
TBoxState BoxState(bool stamp, const QDate& date, const QTime& start, int period,
                     const QDateTime& now)
{
  if (stamp)
    return TBoxState::Done;
  const QDate today = now.date();
  const qint64 nowSecs = now.time().msecsSinceStartOfDay() / 1000;
  const qint64 startSecs = start.isValid() ? start.msecsSinceStartOfDay() / 1000 : 0;
  // The end is not taken as a time of day: an appointment that runs past midnight is
  // not past while it runs.
  const qint64 endSecs = startSecs + qint64(std::max(period, 0)) * 60;
  if (date < today || (date == today && endSecs < nowSecs))
    return TBoxState::Past;
  if (date == today && nowSecs >= startSecs && nowSecs <= endSecs)
    return TBoxState::Running;
  return TBoxState::Coming;
}

namespace {
QString TimeText(const QTime& t)
{
  return t.toString(QStringLiteral("HH:mm"));
}

// QTime wraps at midnight, so 60 minutes from 23:30 end at 00:30.
QTime EndOf(const QTime& start, int period)
{
  return start.addSecs(qint64(period) * 60);
}

// Blanks and control characters off both ends, as the note is shown.
QString TrimControls(const QString& s)
{
  qsizetype b = 0;
  qsizetype e = s.size();
  while (b < e && s.at(b).unicode() <= 0x20)
    ++b;
  while (e > b && s.at(e - 1).unicode() <= 0x20)
    --e;
  // If the text holds nothing else, both ends meet and the result is empty, which makes BoxText
  // fall back to its summary.
  return s.mid(b, e - b);
}
} // namespace

QString BuildTerminHintText(const QDate& date, const QTime& start, int period,
                            const QString& contact, const QString& description, bool stamp)
{
  const QString crlf = QStringLiteral("\r\n");
  QString hint;
  hint += QStringLiteral("Datum: ") + date.toString(QStringLiteral("dd.MM.yyyy")) + crlf;
  hint += QStringLiteral("Uhrzeit: ") + TimeText(start) + u'-' + TimeText(EndOf(start, period)) +
          QStringLiteral(" Uhr") + crlf;
  // The length is shown as the time that many minutes after midnight: 90 reads 01:30.
  hint += QStringLiteral("Dauer: ") + TimeText(EndOf(QTime(0, 0), period)) + crlf;
  if (!contact.isEmpty())
    hint += QStringLiteral("Kontakt: ") + contact + crlf;
  if (!description.isEmpty())
    hint += QStringLiteral("Notiz: ") + description + crlf;
  hint += (stamp ? QStringLiteral("Status: erledigt") : QStringLiteral("Status: unerledigt")) + crlf;
  return hint;
}

TBoxText BoxText(const QDate& date, const QTime& start, int period, const QString& description,
                 bool stamp)
{
  const QString note = TrimControls(description);
  if (!note.isEmpty())
    return {note, true};
  QString summary = date.toString(QStringLiteral("dd.MM.yyyy")) + u'\n' + TimeText(start) + u'-' +
                    TimeText(EndOf(start, period)) + u'\n' + QString::number(period) +
                    QStringLiteral(" min") + u'\n' +
                    (stamp ? QStringLiteral("erledigt") : QStringLiteral("unerledigt"));
  return {summary, false};
}

QSize HintWindowSize(const QStringList& lines, const QFontMetrics& metrics)
{
  int widest = 0;
  for (const QString& line : lines)
    widest = std::max(widest, metrics.horizontalAdvance(line));
  // Lines wider than 400 pixels are wrapped, and short texts still get 100. The 12 added below are
  // the margin of 6 on both sides, so a widest line of 250 gives a window of 262.
  const int w = std::clamp(widest, 100, 400);
  const QRect measured =
      metrics.boundingRect(QRect(6, 4, w, 46), Qt::TextWordWrap, lines.join(u'\n'));
  // Below the last line as much room as above the first, and the frame's own two pixels:
  // measured to the text's bottom alone, the frame and the rounded corners cut it.
  return QSize(w + 12, HintTextTop + measured.height() + HintTextBottom);
}

// Places the hint to the upper right of the pointer and pushes it back inside the planner. With a
// planner 800 wide, a hint of 262 and the pointer at 700, 702 + 262 is too far, so left becomes
// 538.
QPoint HintWindowPos(const QPoint& cursor, const QSize& hint, const QSize& planner)
{
  int left = std::max(cursor.x() + 2, 0);
  if (left + hint.width() > planner.width())
    left = planner.width() - hint.width();
  int top = std::max(cursor.y() - hint.height(), 0);
  if (top + hint.height() > planner.height())
    top = planner.height() - hint.height();
  return {left, top};
}

QString PlanInfoText(int count)
{
  if (count <= 0)
    return QStringLiteral("Es liegen keine Termine vor");
  if (count == 1)
    return QStringLiteral("Es liegt 1 Termin vor");
  return QStringLiteral("Es liegen %1 Termine vor").arg(count);
}

int ScrollPosOfTime(const QTime& t, int step)
{
  if (!t.isValid())
    return 0;
  const int p = YOfTime(t.hour(), t.minute(), step);
  // One pixel further keeps the top line of the time out of sight, but only where that
  // pixel still reads as the same minute; otherwise every view switch would add one.
  if (p > 0) {
    // At a step of 80, 7:10 lies at 573, which reads back as 7:09, while 574 reads as 7:10. The
    // extra pixel thus also lets TimeOfScrollPos return the time that was asked for.
    const THourMinute next = TimeAtY(p + 1, step);
    if (next.Hour == t.hour() && next.Minute == t.minute())
      return p + 1;
  }
  return p;
}

QTime OpeningTopTime(const QTime& now, int step, int visibleHeight)
{
  if (!now.isValid())
    return now;
  // At 10:45 and a step of 80, the full hour scrolls to 801 and the current line lies at 860, 59
  // pixels below the top. A view at least 63 high opens at 10:00, a lower one at 10:45.
  const QTime hour(now.hour(), 0);
  // The current time's line and the row under it stay inside the view.
  const int below = YOfTime(now.hour(), now.minute(), step) - ScrollPosOfTime(hour, step);
  return below + 4 <= visibleHeight ? hour : now;
}

QTime TimeOfScrollPos(int p, int step)
{
  const THourMinute hm = TimeAtY(p, step);
  // Hour 24 would make an invalid QTime, so positions from the end of the day on read as the last
  // minute.
  if (hm.Hour > 23)
    return QTime(23, 59);
  return QTime(hm.Hour, hm.Minute);
}
