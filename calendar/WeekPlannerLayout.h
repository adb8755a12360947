#pragma once

// The arithmetic of the week planner, free of widgets: the grid of a view at a width,
// the mapping between pixels and times, the 5-minute rounding, the days a view shows,
// the side-by-side lanes of overlapping appointments, and what a finished drag, resize
// or double click turns into. The planner widget only calls these and draws the result.

#include <QDate>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTime>

class QFontMetrics;

enum class TPlanViewMode { vmDay = 0, vmWorkWeek = 1, vmCompleteWeek = 2 };
enum class TPlanHintDesign { hdBlue = 0, hdGray = 1 };

namespace PlanMetrics {
constexpr int TimeColumnWidth = 40;  // x 0..39; the dividing line is at x 40
constexpr int DaysLeft = 41;         // first pixel of the first day column
constexpr int TitleHeight = 25;
constexpr int DaysBarHeight = 50;
constexpr int StatusHeight = 17;
constexpr int Border = 1;
constexpr int MinTimeHourStep = 60;
constexpr int DefaultTimeHourStep = 80;
constexpr int MinimumWidth = 40;     // below this the grid is left as it is
constexpr int BoxMinHeight = 10;     // after a resize, and for a duration that is not positive
constexpr int ResizeMinHeight = 5;
constexpr int ResizeMaxHeight = 1000;
constexpr int GripHeight = 4;
constexpr int MinutesPerDay = 24 * 60;
constexpr int MinPeriod = 5;         // the shortest duration a drag or resize can give
} // namespace PlanMetrics

// The grid of one view at one plan-box width.
struct TPlanGrid {
  bool Valid = false;   // false: no column fits; the page is cleared and nothing is placed
  int Step = PlanMetrics::DefaultTimeHourStep; // pixels per hour
  int PageWidth = 0;    // 41 + width of the day columns
  int PageHeight = 0;   // 24 * Step
  int DaysColWidth = 0;
  int Columns = 1;      // 1, 5 or 7
  int QuarterPitch = 0; // PageHeight div 96
  bool operator==(const TPlanGrid&) const = default;
};

int ViewColumns(TPlanViewMode mode);
int EffectiveTimeHourStep(int timeHourStep); // raised to 60
// boxWidth: the plan box's width; scrollBarWidth: its vertical scroll bar, 0 when hidden.
TPlanGrid ComputePlanGrid(int boxWidth, int scrollBarWidth, TPlanViewMode mode, int timeHourStep);

// Weeks run Monday to Sunday.
QDate MondayOf(const QDate& date);
QDate FirstDateOfView(TPlanViewMode mode, const QDate& planDate);
QDate LastDateOfView(TPlanViewMode mode, const QDate& planDate); // Friday in the work week
bool IsDateInView(TPlanViewMode mode, const QDate& planDate, const QDate& date);
// Whether today lies in the Monday-to-Sunday week of planDate (the time marker's test).
bool IsInWeekOf(const QDate& planDate, const QDate& day);
// Left edge (page x) of the column of a date; the date's weekday picks the column.
int DayLeftEdge(TPlanViewMode mode, const QDate& date, int daysColWidth);
// The day under page x: planDate in the day view, else Monday + (x - 40) div width,
// kept inside the view's columns.
QDate DayAtX(TPlanViewMode mode, const QDate& planDate, int x, const TPlanGrid& grid);

// Page y of a time of day.
int YOfTime(int hour, int minute, int step);
int YOfMinutes(int minutesOfDay, int step);
struct THourMinute {
  int Hour = 0;
  int Minute = 0;
};
// The hour and minute that a page y stands for (not rounded; a negative y reads as 0).
THourMinute TimeAtY(int y, int step);

// Minutes become ((m + 2) div 5) * 5, the hour is capped at 23 and the minutes at 55, so
// 58 and 59 give 55 of the same hour. False when no time could be built (negative input).
bool RoundTimeMinutes(int hour, int minute, QTime& out);
bool RoundATimeMinutes(const QTime& time, QTime& out);
// RoundTimeMinutes of the time a page y stands for.
bool RoundedTimeAtY(int y, int step, QTime& out);

inline int MinutesOfDay(const QTime& t) { return t.hour() * 60 + t.minute(); }

// Vertical extent of a box on the page. An appointment that would end after midnight
// is drawn to the end of the day; a duration that is not positive (a damaged record)
// gives a box of the minimum height.
struct TBoxSpan {
  int Top = 0;
  int Height = 0;
};
TBoxSpan BoxVerticalSpan(const QTime& start, int period, int step);
// Start and end in minutes of the day as the lanes see them (end after start, at most
// the end of the day; a box of minimum height covers the minutes of its pixels).
int LaneEndMinutes(const QTime& start, int period, int step);

// One box of a day as the lane layout sees it, in the order of the planner's list.
struct TDayBox {
  int Start = 0; // minutes of the day
  int End = 0;   // minutes of the day, from LaneEndMinutes
  int Top = 0;   // page y, for the widening test
  int Height = 0;
};
struct TBoxSlot {
  int Lane = 0;
  int Left = 0;
  int Width = 0;
};
// Lays out the boxes of one day side by side. Each lane takes, in start order, every box
// that begins at or after the end of the last box it kept; the rest go to the next lane.
// Equal starts are ordered by end, the earlier end first; equal spans keep their list
// order. A box below the last lane is widened when the wider rectangle meets no box of a
// higher lane. The result is in the order of the input.
QList<TBoxSlot> LayoutDayBoxes(const QList<TDayBox>& boxes, int dayLeft, int daysColWidth);

// What a finished drag makes of an appointment.
struct TTermTimes {
  QDate Date;
  QTime Time;
  int Period = 0;
  QDate RemindDate;
  QTime RemindTime;
};
enum class TDropResult {
  PutBack,   // dropped at the page's right edge (or no start time): back, no event
  Unchanged, // the data stay; the box goes back and the owner is told all the same
  Moved,     // new date, start, duration and reminder
};
struct TDragDrop {
  TDropResult Result = TDropResult::PutBack;
  TTermTimes Times;
};
// cursorX: page x of the pointer on release; boxPageTop/boxHeight: the box where it was
// dropped. The day comes from the pointer, the times from the box's edges.
TDragDrop ComputeDragDrop(int cursorX, int boxPageTop, int boxHeight, const TPlanGrid& grid,
                          TPlanViewMode mode, const QDate& planDate, const TTermTimes& old);

// The reminder moved by the same span as the appointment, as one date and time, so a
// move across midnight carries the reminder's date along.
void MoveReminder(const QDate& oldDate, const QTime& oldTime, const QDate& newDate,
                  const QTime& newTime, QDate& remindDate, QTime& remindTime);

// The new duration after a resize whose bottom edge ended at page y boxPageBottom, or -1
// when the resize is refused (end before start + 5 minutes, or the end did not change).
int ComputeResizePeriod(int boxPageBottom, int step, const QTime& start, int period);

// A double click on a free place of the page.
struct TFreePlace {
  bool OnDays = false;   // false: the time column; nothing happens
  QDate Day;             // becomes the planner's PlanDate
  bool Propose = false;  // false when no time can be read from the place
  QTime Time;
};
TFreePlace ComputeFreePlace(int x, int y, const TPlanGrid& grid, TPlanViewMode mode,
                            const QDate& planDate);

// State of an appointment at a moment, for its colours.
enum class TBoxState { Done, Past, Running, Coming };
TBoxState BoxState(bool stamp, const QDate& date, const QTime& start, int period,
                     const QDateTime& now);

// The detail lines of a box's hint, each ending with CR LF.
QString BuildTerminHintText(const QDate& date, const QTime& start, int period,
                            const QString& contact, const QString& description, bool stamp);
// The text a box shows: its note trimmed, or (wrap false) the summary of date, times,
// minutes and state.
struct TBoxText {
  QString Text;
  bool Wrap = false;
};
TBoxText BoxText(const QDate& date, const QTime& start, int period, const QString& description,
                 bool stamp);

// Size of the hint window for its text: width of the widest line in 100..400 plus 12,
// height the bottom of the wrapped text measured from y 4.
// The text starts HintTextTop below the hint window's top and ends HintTextBottom above
// its bottom edge (the frame included).
constexpr int HintTextTop = 4;
constexpr int HintTextBottom = 6;
QSize HintWindowSize(const QStringList& lines, const QFontMetrics& metrics);
// Top-left of the hint for a pointer position, kept inside the planner.
QPoint HintWindowPos(const QPoint& cursor, const QSize& hint, const QSize& planner);

// "Es liegen keine Termine vor", "Es liegt 1 Termin vor", "Es liegen n Termine vor".
QString PlanInfoText(int count);

// Scroll conversions; p is the vertical scroll position.
int ScrollPosOfTime(const QTime& t, int step);
// The time the plan opens at for the current time: its whole hour, so the hour's label is
// not cut at the top, unless that would push the current time's line out of a view of
// visibleHeight pixels.
QTime OpeningTopTime(const QTime& now, int step, int visibleHeight);
QTime TimeOfScrollPos(int p, int step);
