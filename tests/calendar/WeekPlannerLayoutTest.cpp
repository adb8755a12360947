/*
 * Checks the arithmetic behind the day, work week and week views without opening a window.
 * ComputePlanGrid turns the box width and the hour step into a grid, and the other functions
 * convert between pixels, days and times on it. Appointments pass through BoxVerticalSpan and
 * LaneEndMinutes into LayoutDayBoxes, which places overlapping ones side by side. Drag, resize and
 * double-click go the other way, from pixels to dates and times. Most numbers come from an hour of
 * 80 pixels and a 600-pixel box, so they can be followed from table to table.
 */
#include "WeekPlannerLayout.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

constexpr auto vmDay = TPlanViewMode::vmDay;
constexpr auto vmWorkWeek = TPlanViewMode::vmWorkWeek;
constexpr auto vmCompleteWeek = TPlanViewMode::vmCompleteWeek;

// A week of 2016: Monday 14 March to Sunday 20 March.
const QDate Monday(2016, 3, 14);
const QDate Tuesday(2016, 3, 15);
const QDate Wednesday(2016, 3, 16);
const QDate Thursday(2016, 3, 17);
const QDate Friday(2016, 3, 18);
const QDate Saturday(2016, 3, 19);
const QDate Sunday(2016, 3, 20);

// Besides the scroll bar, 41 pixels go to the time column before the days share the rest. At 1024
// that leaves 983; seven columns round it down to 980, so each gets 140 and the page is 980 + 41 =
// 1021 wide. The single day column is one pixel wider than the rest it gets: 983 gives 984.
TEST(PlanGrid, ColumnWidthsOfTheThreeViewsAtSeveralWidths)
{
  // 600 with a 17-pixel scroll bar leaves w = 542: the day keeps it, the work week rounds
  // down to 540 and the week to 539.
  struct {
    int box, scrollBar;
    TPlanViewMode mode;
    bool valid;
    int pageWidth, colWidth;
  } rows[] = {
      {600, 17, vmDay, true, 583, 543},
      {600, 17, vmWorkWeek, true, 581, 108},
      {600, 17, vmCompleteWeek, true, 580, 77},
      {1024, 0, vmDay, true, 1024, 984},
      {1024, 0, vmWorkWeek, true, 1021, 196},
      {1024, 0, vmCompleteWeek, true, 1021, 140},
      {626, 15, vmCompleteWeek, true, 608, 81},
      // Too narrow: no column of at least 4 pixels fits, so the page is cleared.
      {60, 17, vmDay, false, 0, 0},
      {60, 17, vmWorkWeek, false, 0, 0},
      {80, 17, vmCompleteWeek, false, 0, 0},
      {10, 17, vmDay, false, 0, 0},
      {45, 0, vmDay, true, 45, 5},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "box " << r.box << " mode " << int(r.mode));
    const TPlanGrid g = ComputePlanGrid(r.box, r.scrollBar, r.mode, 80);
    EXPECT_EQ(g.Valid, r.valid);
    EXPECT_EQ(g.PageWidth, r.pageWidth);
    EXPECT_EQ(g.DaysColWidth, r.colWidth);
    // Height and number of columns are filled in even when the grid is not valid.
    EXPECT_EQ(g.PageHeight, 24 * 80);
    EXPECT_EQ(g.Columns, ViewColumns(r.mode));
  }
}

// At 60 pixels an hour, one minute is one pixel. A smaller step would put several minutes on the
// same pixel, and zero or a negative step could not be divided by, so all of these become 60. The
// quarter pitch is a fourth of the step in use, not of the one passed in.
TEST(PlanGrid, HourStepIsRaisedTo60AndSetsTheQuarterPitch)
{
  struct {
    int step, effective, quarter;
  } rows[] = {{80, 80, 20}, {60, 60, 15}, {59, 60, 15}, {0, 60, 15}, {-5, 60, 15}, {100, 100, 25}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.step);
    const TPlanGrid g = ComputePlanGrid(600, 17, vmCompleteWeek, r.step);
    EXPECT_EQ(g.Step, r.effective);
    EXPECT_EQ(g.QuarterPitch, r.quarter);
    EXPECT_EQ(g.PageHeight, 24 * r.effective);
  }
}

// Weeks run from Monday to Sunday, so a Sunday belongs to the Monday six days before it, even in
// the work week that does not show it.
TEST(PlanViewDates, FirstAndLastDatesAndColumnsOfEachView)
{
  struct {
    TPlanViewMode mode;
    QDate plan, first, last;
  } rows[] = {
      {vmDay, Thursday, Thursday, Thursday},
      {vmWorkWeek, Thursday, Monday, Friday},
      {vmWorkWeek, Sunday, Monday, Friday},
      {vmCompleteWeek, Monday, Monday, Sunday},
      {vmCompleteWeek, Sunday, Monday, Sunday},
      // A week across the turn of the year.
      {vmCompleteWeek, QDate(2016, 1, 1), QDate(2015, 12, 28), QDate(2016, 1, 3)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.plan.toString(Qt::ISODate).toStdString() + " mode " + std::to_string(int(r.mode)));
    EXPECT_EQ(FirstDateOfView(r.mode, r.plan), r.first);
    EXPECT_EQ(LastDateOfView(r.mode, r.plan), r.last);
  }
  // Saturday: hidden in the work week, the sixth column of the week.
  EXPECT_FALSE(IsDateInView(vmWorkWeek, Tuesday, Saturday));
  EXPECT_TRUE(IsDateInView(vmWorkWeek, Tuesday, Friday));
  EXPECT_TRUE(IsDateInView(vmCompleteWeek, Tuesday, Saturday));
  EXPECT_FALSE(IsDateInView(vmDay, Tuesday, Wednesday));
  // An invalid date is in no view, so callers can pass one without testing it first.
  EXPECT_FALSE(IsDateInView(vmCompleteWeek, Tuesday, QDate()));
  EXPECT_EQ(DayLeftEdge(vmCompleteWeek, Saturday, 77), 5 * 77 + 41);
  EXPECT_EQ(DayLeftEdge(vmWorkWeek, Monday, 108), 41);
  // The day view has one column, so the edge is 41 whatever the weekday.
  EXPECT_EQ(DayLeftEdge(vmDay, Saturday, 543), 41);
}

// Columns are counted from pixel 40, while boxes start at 41: with 77-pixel columns, 117 is
// already Tuesday although Tuesday's boxes begin at 118. At 579 the division gives (579 - 40) / 77
// = 7, one past the last column, and the result is held at Sunday. Pointers left of the days give
// the first day.
TEST(PlanViewDates, DayUnderThePointerStaysInsideTheView)
{
  const TPlanGrid week = ComputePlanGrid(600, 17, vmCompleteWeek, 80); // columns of 77
  const TPlanGrid work = ComputePlanGrid(600, 17, vmWorkWeek, 80);     // columns of 108
  struct {
    TPlanViewMode mode;
    const TPlanGrid* grid;
    int x;
    QDate day;
  } rows[] = {
      {vmCompleteWeek, &week, 41, Monday},    {vmCompleteWeek, &week, 116, Monday},
      {vmCompleteWeek, &week, 117, Tuesday},  {vmCompleteWeek, &week, 579, Sunday},
      {vmCompleteWeek, &week, 5000, Sunday},  {vmCompleteWeek, &week, -20, Monday},
      {vmWorkWeek, &work, 40 + 4 * 108, Friday}, {vmWorkWeek, &work, 580, Friday},
      {vmDay, &week, 300, Thursday},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.x);
    EXPECT_EQ(DayAtX(r.mode, Thursday, r.x, *r.grid), r.day);
  }
}

// Minutes go to the nearest multiple of five but stop at 55, so 10:58 gives 10:55 and not 11:00.
// Hours above 23 are held at 23 with their minutes kept. A negative hour or minute returns false,
// and the time is then not to be used.
TEST(PlanTime, RoundingToFiveMinutesNeverPassesTheHour)
{
  struct {
    int hour, minute;
    bool ok;
    QTime result;
  } rows[] = {
      {10, 0, true, QTime(10, 0)},   {10, 2, true, QTime(10, 0)},   {10, 3, true, QTime(10, 5)},
      {10, 7, true, QTime(10, 5)},   {10, 8, true, QTime(10, 10)},  {10, 57, true, QTime(10, 55)},
      {10, 58, true, QTime(10, 55)}, {10, 59, true, QTime(10, 55)}, {0, 0, true, QTime(0, 0)},
      {23, 59, true, QTime(23, 55)}, {24, 10, true, QTime(23, 10)}, {30, 0, true, QTime(23, 0)},
      {-1, 0, false, QTime()},       {5, -3, false, QTime()},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.hour << ":" << r.minute);
    QTime out;
    EXPECT_EQ(RoundTimeMinutes(r.hour, r.minute, out), r.ok);
    if (r.ok) {
      EXPECT_EQ(out, r.result);
    }
  }
  QTime out;
  ASSERT_TRUE(RoundATimeMinutes(QTime(14, 33, 59), out));
  EXPECT_EQ(out, QTime(14, 35));
  EXPECT_FALSE(RoundATimeMinutes(QTime(), out));
}

// TimeAtY gives the raw position, which may lie past the day: 1930 at step 80 is hour 24 with 10 *
// 60 / 80 = 7 minutes. RoundTimeMinutes alone would make 23:05 of that, so RoundedTimeAtY has to
// catch the end of the day before it rounds.
TEST(PlanTime, PageYAndTimeOfDay)
{
  struct {
    int y, step;
    int hour, minute; // raw
    QTime rounded;
  } rows[] = {
      {813, 80, 10, 9, QTime(10, 10)}, // the drag example: 813 div 80 = 10, 13 * 60 div 80 = 9
      {0, 80, 0, 0, QTime(0, 0)},      {79, 80, 0, 59, QTime(0, 55)},
      {80, 80, 1, 0, QTime(1, 0)},     {1919, 80, 23, 59, QTime(23, 55)},
      {-30, 80, 0, 0, QTime(0, 0)},    {735, 60, 12, 15, QTime(12, 15)},
      // Past the end of the day a box edge means 23:55, whatever its remainder.
      {1920 + 10, 80, 24, 7, QTime(23, 55)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.y);
    const THourMinute hm = TimeAtY(r.y, r.step);
    EXPECT_EQ(hm.Hour, r.hour);
    EXPECT_EQ(hm.Minute, r.minute);
    QTime t;
    ASSERT_TRUE(RoundedTimeAtY(r.y, r.step, t));
    EXPECT_EQ(t, r.rounded);
  }
  // 610 minutes * 80 / 60 is 813.3, cut to 813. Read back, that pixel is 10:09, and only rounding
  // to five minutes restores 10:10. This is why box edges are read with RoundedTimeAtY.
  EXPECT_EQ(YOfTime(10, 10, 80), 813);
  EXPECT_EQ(YOfTime(9, 30, 80), 760);
  EXPECT_EQ(YOfMinutes(23 * 60 + 59, 60), 23 * 60 + 59);
}

TEST(PlanTime, ScrollPositionKeepsTheMinuteAtTheTop)
{
  // The trip back is checked on the minute and not on the pixel, since with more than 60 pixels to
  // an hour some positions share a minute. 97 is included because it does not divide evenly into
  // minutes.
  for (int step : {60, 80, 97})
    for (int p = 0; p < 24 * step - 400; p += 37) {
      SCOPED_TRACE(testing::Message() << "step " << step << " p " << p);
      const QTime t = TimeOfScrollPos(p, step);
      EXPECT_EQ(TimeOfScrollPos(ScrollPosOfTime(t, step), step), t);
    }
  EXPECT_EQ(ScrollPosOfTime(QTime(0, 0), 80), 0);
  // One pixel past the hour line at 8 * 80 = 640, whereas midnight stays at 0.
  EXPECT_EQ(ScrollPosOfTime(QTime(8, 0), 80), 641);
}

// The plan opens on the whole hour of the current time, so that hour's label is not cut
// at the top, as long as the current time stays in view.
TEST(PlanTime, OpeningTopIsTheWholeHourWhileTheCurrentTimeStaysInView)
{
  // With 60 pixels visible at step 80, 10:50 lies 66 pixels below the 10:00 line and would be out
  // of sight, so the plan opens at 10:50 itself. 10:40 lies 53 below and still fits, so the whole
  // hour is kept.
  struct {
    QTime now;
    int step, visible;
    QTime top;
  } rows[] = {
      {QTime(10, 30), 80, 500, QTime(10, 0)},
      {QTime(10, 59), 80, 500, QTime(10, 0)},
      {QTime(0, 10), 60, 500, QTime(0, 0)},
      {QTime(23, 45), 97, 500, QTime(23, 0)},
      {QTime(10, 0), 80, 500, QTime(10, 0)},
      {QTime(10, 0), 80, 5, QTime(10, 0)},
      {QTime(10, 50), 80, 60, QTime(10, 50)}, // the hour's top would hide the current time
      {QTime(10, 40), 80, 60, QTime(10, 0)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.now.toString().toStdString() << " step " << r.step << " view "
                                    << r.visible);
    const QTime top = OpeningTopTime(r.now, r.step, r.visible);
    EXPECT_EQ(top, r.top);
    const int nowY = YOfTime(r.now.hour(), r.now.minute(), r.step);
    const int topY = ScrollPosOfTime(top, r.step);
    // The scroll position of a time can lie one pixel below its line, 641 against 640 for 8:00,
    // hence the + 1.
    EXPECT_GE(nowY + 1, topY);
    if (top != r.now) {
      EXPECT_LT(nowY - topY, r.visible);
    }
  }
  EXPECT_FALSE(OpeningTopTime(QTime(), 80, 500).isValid());
}

// The height is the difference of two edges that are each cut to whole pixels, not the converted
// duration. For 10:10 to 11:00 it is 880 - 813 = 67, while the same 50 minutes from 9:00 give 786
// - 720 = 66.
TEST(PlanBoxes, VerticalSpanOfOrdinaryDamagedAndLateAppointments)
{
  struct {
    QTime start;
    int period;
    int top, height;
  } rows[] = {
      {QTime(9, 0), 60, 720, 80},
      {QTime(10, 10), 50, 813, 67},
      {QTime(22, 0), 120, 1760, 160}, // ends at midnight exactly: to the end of the day
      {QTime(23, 0), 120, 1840, 80},  // would end after midnight: drawn to the end of the day
      {QTime(8, 0), 0, 640, 10},      // damaged: minimum height
      {QTime(8, 0), -45, 640, 10},
      {QTime(8, 0), 3000, 640, 1920 - 640},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.start.toString().toStdString() << " " << r.period);
    const TBoxSpan s = BoxVerticalSpan(r.start, r.period, 80);
    EXPECT_EQ(s.Top, r.top);
    EXPECT_EQ(s.Height, r.height);
    // The lane layout relies on these limits: an appointment ends after it starts, even with a
    // duration of zero or less, and no later than midnight.
    EXPECT_GT(LaneEndMinutes(r.start, r.period, 80), MinutesOfDay(r.start));
    EXPECT_LE(LaneEndMinutes(r.start, r.period, 80), 24 * 60);
  }
}

struct TSpan {
  QTime start;
  int period;
};

// Builds the input of LayoutDayBoxes from plain times, using the same two functions the boxes are
// measured with. The lane end comes from LaneEndMinutes, so a box raised to the minimum height
// holds its lane for as long as it is drawn.
QList<TDayBox> DayBoxes(const QList<TSpan>& spans, int step = 80)
{
  QList<TDayBox> boxes;
  for (const TSpan& s : spans) {
    const TBoxSpan v = BoxVerticalSpan(s.start, s.period, step);
    boxes.append({MinutesOfDay(s.start), LaneEndMinutes(s.start, s.period, step), v.Top, v.Height});
  }
  return boxes;
}

TEST(PlanLanes, OverlappingAppointmentsGoSideBySide)
{
  // The expected pixels come from the column of 77 less 3, so 74. Two lanes get 37 each and three
  // lanes 24, and a lane with another to its right gives up one pixel as a gap: 36 and 37, or 23,
  // 23 and 24.
  const int left = 41 + 2 * 77; // Wednesday in the week view
  struct Expect {
    int lane, left, width;
  };
  // Boxes are taken by start, then by end, and go to the lowest lane that is free. The number of
  // lanes holds for the whole day, so the 11:00 box that meets nobody first gets half the column
  // and is widened afterwards. The box with duration 0 is drawn 10 pixels high, about seven
  // minutes, and so still pushes the one at 9:05 into lane 1.
  struct {
    const char* name;
    QList<TSpan> spans;
    QList<Expect> placed;
  } rows[] = {
      {"9-10, 9:30-10:30, 10-11: first and third share a lane, nothing is widened",
       {{QTime(9, 0), 60}, {QTime(9, 30), 60}, {QTime(10, 0), 60}},
       {{0, left, 36}, {1, left + 37, 37}, {0, left, 36}}},
      {"a single appointment takes the column less 3",
       {{QTime(9, 0), 60}},
       {{0, left, 74}}},
      {"equal starts: the earlier end gets lane 0, whatever the list order",
       {{QTime(9, 0), 90}, {QTime(9, 0), 30}},
       {{1, left + 37, 37}, {0, left, 36}}},
      {"touching appointments share a lane",
       {{QTime(8, 0), 60}, {QTime(9, 0), 60}, {QTime(10, 0), 30}},
       {{0, left, 74}, {0, left, 74}, {0, left, 74}}},
      {"three at once: three lanes of 24",
       {{QTime(9, 0), 120}, {QTime(9, 30), 60}, {QTime(10, 0), 30}},
       {{0, left, 23}, {1, left + 24, 23}, {2, left + 48, 24}}},
      {"a lane-0 box that meets no higher box is widened to the full column",
       {{QTime(9, 0), 60}, {QTime(9, 30), 30}, {QTime(11, 0), 60}},
       {{0, left, 36}, {1, left + 37, 37}, {0, left, 74}}},
      {"a middle lane is widened where the top lane leaves room",
       {{QTime(9, 0), 180}, {QTime(9, 30), 30}, {QTime(9, 45), 30}, {QTime(11, 0), 30}},
       // 9:00 lane 0; 9:30 lane 1; 9:45 overlaps 9:30 -> lane 2; 11:00 lane 1, widened to 37
       {{0, left, 23}, {1, left + 24, 23}, {2, left + 48, 24}, {1, left + 24, 37}}},
      {"a damaged duration still gets a lane of its own pixels",
       {{QTime(9, 0), 0}, {QTime(9, 5), 30}},
       {{0, left, 36}, {1, left + 37, 37}}},
      {"an appointment past midnight does not wrap round to the morning",
       {{QTime(23, 0), 120}, {QTime(23, 30), 15}, {QTime(0, 30), 30}},
       {{0, left, 36}, {1, left + 37, 37}, {0, left, 74}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const QList<TBoxSlot> placed = LayoutDayBoxes(DayBoxes(r.spans), left, 77);
    ASSERT_EQ(placed.size(), r.placed.size());
    // Slots come back in the order of the input, not in sorted order, so callers can match them to
    // their appointments by index. The equal-starts row shows it: its first entry ends later and
    // gets lane 1.
    for (qsizetype i = 0; i < placed.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(placed[i].Lane, r.placed[i].lane);
      EXPECT_EQ(placed[i].Left, r.placed[i].left);
      EXPECT_EQ(placed[i].Width, r.placed[i].width);
    }
  }
}

TEST(PlanLanes, EqualSpansKeepTheirListOrderAndNarrowColumnsNeverGoNegative)
{
  const QList<TBoxSlot> same =
      LayoutDayBoxes(DayBoxes({{QTime(9, 0), 60}, {QTime(9, 0), 60}, {QTime(9, 0), 60}}), 41, 77);
  EXPECT_EQ(same[0].Lane, 0);
  EXPECT_EQ(same[1].Lane, 1);
  EXPECT_EQ(same[2].Lane, 2);

  // A column of 4 less 3 leaves 1 pixel for three lanes, so each lane is 0 wide. Taking the gap
  // off that would give -1, which must be raised to 0.
  const QList<TBoxSlot> narrow =
      LayoutDayBoxes(DayBoxes({{QTime(9, 0), 60}, {QTime(9, 0), 60}, {QTime(9, 0), 60}}), 41, 4);
  for (const TBoxSlot& s : narrow)
    EXPECT_GE(s.Width, 0);
  EXPECT_TRUE(LayoutDayBoxes({}, 41, 77).isEmpty());
}

TTermTimes Times(QDate date, QTime time, int period, QDate remDate, QTime remTime)
{
  return {date, time, period, remDate, remTime};
}

// The pointer chooses the day and the box edges choose the time. The reminder moves by the same
// distance as the start, date included: two days and 90 minutes turn Monday 18:00 into Wednesday
// 19:30. The old duration is kept as long as it is positive and fits the day; otherwise it is read
// from the box. Without a move the old times come back unchanged.
TEST(PlanDrag, DropGivesDayFromPointerAndTimesFromTheBox)
{
  const TPlanGrid week = ComputePlanGrid(600, 17, vmCompleteWeek, 80); // page 580, columns 77
  const TPlanGrid day = ComputePlanGrid(600, 17, vmDay, 80);
  // Ten pixels into Thursday's column, with the days starting at 41.
  const int thursdayX = 41 + 3 * 77 + 10;
  struct {
    const char* name;
    const TPlanGrid* grid;
    TPlanViewMode mode;
    int cursorX, top, height;
    TTermTimes old;
    TDropResult result;
    TTermTimes now;
  } rows[] = {
      {"Tuesday 10:00 to Thursday 11:30 moves the reminder two days and 90 minutes",
       &week, vmCompleteWeek, thursdayX, YOfTime(11, 30, 80), 80,
       Times(Tuesday, QTime(10, 0), 60, Monday, QTime(18, 0)), TDropResult::Moved,
       Times(Thursday, QTime(11, 30), 60, Wednesday, QTime(19, 30))},
      {"a move across the reminder's midnight carries its date",
       &week, vmCompleteWeek, 41 + 77 + 5, YOfTime(11, 0, 80), 80,
       Times(Tuesday, QTime(10, 0), 60, Monday, QTime(23, 30)), TDropResult::Moved,
       Times(Tuesday, QTime(11, 0), 60, Tuesday, QTime(0, 30))},
      {"backwards across midnight too",
       &week, vmCompleteWeek, 41 + 77 + 5, YOfTime(9, 0, 80), 80,
       Times(Tuesday, QTime(10, 0), 60, Tuesday, QTime(0, 30)), TDropResult::Moved,
       Times(Tuesday, QTime(9, 0), 60, Monday, QTime(23, 30))},
      {"the box top at 813 starts at 10:10",
       &week, vmCompleteWeek, thursdayX, 813, 80,
       Times(Thursday, QTime(9, 0), 60, Thursday, QTime(8, 0)), TDropResult::Moved,
       Times(Thursday, QTime(10, 10), 60, Thursday, QTime(9, 10))},
      {"a drag keeps a duration that is no multiple of the pixel grid",
       &week, vmCompleteWeek, thursdayX, 804, BoxVerticalSpan(QTime(9, 0), 50, 80).Height,
       Times(Thursday, QTime(9, 0), 50, Thursday, QTime(9, 0)), TDropResult::Moved,
       Times(Thursday, QTime(10, 5), 50, Thursday, QTime(10, 5))},
      {"in the day view only the time changes",
       &day, vmDay, 500, YOfTime(14, 0, 80), 80,
       Times(Thursday, QTime(10, 0), 60, Thursday, QTime(9, 45)), TDropResult::Moved,
       Times(Thursday, QTime(14, 0), 60, Thursday, QTime(13, 45))},
      {"the time column counts as the first day",
       &week, vmCompleteWeek, 12, YOfTime(8, 0, 80), 80,
       Times(Friday, QTime(8, 0), 60, Friday, QTime(8, 0)), TDropResult::Moved,
       Times(Monday, QTime(8, 0), 60, Monday, QTime(8, 0))},
      {"the last 2 pixels at the right put the box back without an event",
       &week, vmCompleteWeek, 578, YOfTime(8, 0, 80), 80,
       Times(Friday, QTime(10, 0), 60, Friday, QTime(8, 0)), TDropResult::PutBack,
       Times(Friday, QTime(10, 0), 60, Friday, QTime(8, 0))},
      {"an end capped at 23:55 too close to the start leaves the data",
       &week, vmCompleteWeek, thursdayX, YOfTime(23, 55, 80), 80,
       Times(Thursday, QTime(10, 0), 60, Thursday, QTime(8, 0)), TDropResult::Unchanged,
       Times(Thursday, QTime(10, 0), 60, Thursday, QTime(8, 0))},
      {"a box that no longer fits the day takes its length from its edges",
       &week, vmCompleteWeek, thursdayX, YOfTime(23, 20, 80), 80,
       Times(Thursday, QTime(10, 0), 60, Thursday, QTime(10, 0)), TDropResult::Moved,
       Times(Thursday, QTime(23, 20), 35, Thursday, QTime(23, 20))},
      {"a damaged duration is repaired from the box",
       &week, vmCompleteWeek, thursdayX, YOfTime(12, 0, 80), 10,
       Times(Thursday, QTime(10, 0), 0, Thursday, QTime(10, 0)), TDropResult::Moved,
       Times(Thursday, QTime(12, 0), 5, Thursday, QTime(12, 0))},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const TDragDrop d = ComputeDragDrop(r.cursorX, r.top, r.height, *r.grid, r.mode, Thursday, r.old);
    EXPECT_EQ(d.Result, r.result);
    EXPECT_EQ(d.Times.Date, r.now.Date);
    EXPECT_EQ(d.Times.Time, r.now.Time);
    EXPECT_EQ(d.Times.Period, r.now.Period);
    EXPECT_EQ(d.Times.RemindDate, r.now.RemindDate);
    EXPECT_EQ(d.Times.RemindTime, r.now.RemindTime);
  }
}

// The lower edge is rounded to five minutes and the start is taken off; -1 means the resize is
// refused. 11:32 lies at pixel 922, which reads as 11:31 and rounds to 11:30, so 90 minutes. 11:01
// rounds to the old end at 11:00, and since nothing would change it is refused as well. Below the
// page the end is 23:55, so 1435 - 600 = 835.
TEST(PlanResize, NewDurationAndItsLimits)
{
  const QTime start(10, 0);
  struct {
    const char* name;
    int bottom, period, result;
  } rows[] = {
      {"pulled to 11:30", YOfTime(11, 30, 80), 60, 90},
      {"rounded from 11:32 to 11:30", YOfTime(11, 32, 80), 60, 90},
      {"shrunk to 10:05, the shortest", YOfTime(10, 5, 80), 60, 5},
      {"less than 5 minutes is refused", YOfTime(10, 2, 80), 60, -1},
      {"above the start is refused", YOfTime(9, 0, 80), 60, -1},
      {"ending at the old end after rounding is refused", YOfTime(11, 1, 80), 60, -1},
      {"below the page it ends at 23:55", 24 * 80 + 300, 60, 835},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ComputeResizePeriod(r.bottom, 80, start, r.period), r.result);
  }
  // Without a valid start there is no duration to work out.
  EXPECT_EQ(ComputeResizePeriod(900, 80, QTime(), 60), -1);
}

// Unlike a drop, which counts the time column as the first day, a double-click there is no free
// place: x = 40 gives no day and no proposal, x = 41 gives Monday.
TEST(PlanDoubleClick, FreePlaceGivesDayAndRoundedTime)
{
  const TPlanGrid week = ComputePlanGrid(600, 17, vmCompleteWeek, 80);
  const TPlanGrid day = ComputePlanGrid(600, 17, vmDay, 80);
  struct {
    const char* name;
    const TPlanGrid* grid;
    TPlanViewMode mode;
    int x, y;
    bool onDays;
    QDate dayResult;
    bool propose;
    QTime time;
  } rows[] = {
      {"Thursday's column at 22:50", &week, vmCompleteWeek, 41 + 3 * 77 + 1, YOfTime(22, 50, 80), true,
       Thursday, true, QTime(22, 50)},
      {"22:58 still proposes 22:55", &week, vmCompleteWeek, 41, YOfTime(22, 58, 80), true, Monday, true,
       QTime(22, 55)},
      {"the last hour proposes too", &week, vmCompleteWeek, 41 + 6 * 77, YOfTime(23, 10, 80), true, Sunday,
       true, QTime(23, 10)},
      {"the day's last place proposes 23:55", &week, vmCompleteWeek, 41, YOfTime(23, 59, 80), true, Monday,
       true, QTime(23, 55)},
      {"the time column does nothing", &week, vmCompleteWeek, 40, YOfTime(9, 0, 80), false, QDate(),
       false, QTime()},
      {"the day view keeps its day", &day, vmDay, 400, YOfTime(7, 33, 80), true, Tuesday, true,
       QTime(7, 35)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The week's plan date differs from the days expected in the table, so a result taken from it
    // instead of from x would show. The day view must return its plan date for any x in the
    // column.
    const QDate plan = r.mode == vmDay ? Tuesday : Wednesday;
    const TFreePlace p = ComputeFreePlace(r.x, r.y, *r.grid, r.mode, plan);
    EXPECT_EQ(p.OnDays, r.onDays);
    EXPECT_EQ(p.Day, r.dayResult);
    EXPECT_EQ(p.Propose, r.propose);
    if (r.propose) {
      EXPECT_EQ(p.Time, r.time);
    }
  }
}

// The done stamp is looked at before any time, so a finished appointment stays Done whether it is
// past or running. Both ends belong to the running span: 10:00 and 11:00 are Running, and 11:01 is
// the first minute that is Past. Dates count too, so 23:00 of the day before is Past at 0:05.
TEST(PlanBoxState, DoneWinsAndTheEndMinuteStillRuns)
{
  const QDate today(2016, 3, 16);
  struct {
    const char* name;
    bool stamp;
    QDate date;
    QTime start;
    int period;
    QTime now;
    TBoxState state;
  } rows[] = {
      {"at the start", false, today, QTime(10, 0), 60, QTime(10, 0), TBoxState::Running},
      {"at the end", false, today, QTime(10, 0), 60, QTime(11, 0), TBoxState::Running},
      {"a minute after", false, today, QTime(10, 0), 60, QTime(11, 1), TBoxState::Past},
      {"before", false, today, QTime(10, 0), 60, QTime(9, 59), TBoxState::Coming},
      {"yesterday", false, today.addDays(-1), QTime(23, 0), 30, QTime(0, 5), TBoxState::Past},
      {"tomorrow", false, today.addDays(1), QTime(0, 0), 30, QTime(23, 0), TBoxState::Coming},
      {"done in the past", true, today.addDays(-3), QTime(10, 0), 60, QTime(12, 0), TBoxState::Done},
      {"done while running", true, today, QTime(10, 0), 60, QTime(10, 30), TBoxState::Done},
      {"running past midnight", false, today, QTime(23, 0), 120, QTime(23, 45), TBoxState::Running},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(BoxState(r.stamp, r.date, r.start, r.period, QDateTime(today, r.now)), r.state);
  }
}

TEST(PlanBoxText, HintLinesAndSummary)
{
  EXPECT_EQ(BuildTerminHintText(Thursday, QTime(9, 30), 90, QStringLiteral("Meier, Hans, Berlin"),
                                QStringLiteral("Angebot"), false),
            QStringLiteral("Datum: 17.03.2016\r\nUhrzeit: 09:30-11:00 Uhr\r\nDauer: 01:30\r\n"
                           "Kontakt: Meier, Hans, Berlin\r\nNotiz: Angebot\r\nStatus: unerledigt\r\n"));
  // No contact and no note: their lines are left out; the duration wraps after 24 hours.
  EXPECT_EQ(BuildTerminHintText(Thursday, QTime(8, 0), 1500, QString(), QString(), true),
            QStringLiteral("Datum: 17.03.2016\r\nUhrzeit: 08:00-09:00 Uhr\r\nDauer: 01:00\r\n"
                           "Status: erledigt\r\n"));

  // The note is trimmed before it is tested. One that holds nothing but white space therefore
  // counts as empty, and the box shows the summary instead. The summary has its own line breaks
  // and is not wrapped, while a real note is.
  const TBoxText note = BoxText(Thursday, QTime(9, 0), 60, QStringLiteral("  \tAnruf Müller\r\n "), false);
  EXPECT_TRUE(note.Wrap);
  EXPECT_EQ(note.Text, QStringLiteral("Anruf Müller"));
  const TBoxText summary = BoxText(Thursday, QTime(9, 0), 45, QStringLiteral("   \r\n"), true);
  EXPECT_FALSE(summary.Wrap);
  EXPECT_EQ(summary.Text, QStringLiteral("17.03.2016\n09:00-09:45\n45 min\nerledigt"));
}

// The limits apply to the text; 12 pixels of margin come on top, which makes 112 and 412 the
// smallest and largest window widths. Text that is too long for 400 wraps and grows in height.
TEST(PlanHint, WidthIsHeldBetween100And400)
{
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(12);
  const QFontMetrics fm(font);
  EXPECT_EQ(HintWindowSize({QStringLiteral("kurz")}, fm).width(), 112);
  const QString longLine = QString(QStringLiteral("Notiz: sehr lange Zeile ")).repeated(20);
  const QSize wide = HintWindowSize({longLine}, fm);
  EXPECT_EQ(wide.width(), 412);
  EXPECT_GT(wide.height(), 4 + 2 * fm.height()); // wrapped onto several lines
  EXPECT_GT(HintWindowSize({QStringLiteral("a"), QStringLiteral("b")}, fm).height(),
            HintWindowSize({QStringLiteral("a")}, fm).height());

  // For a hint of 200 by 100 in an area of 600 by 480, the window starts 2 pixels right of the
  // pointer and ends at its height: 100 + 2 and 200 - 100. A pointer at y = 50 would give -50,
  // raised to 0. At x = 580 the right edge would pass 600, so the left one moves back to 600 - 200
  // = 400.
  struct {
    QPoint cursor;
    QPoint pos;
  } rows[] = {
      {{100, 200}, {102, 100}}, // right of the pointer, above it
      {{10, 50}, {12, 0}},      // top raised to 0
      {{580, 200}, {400, 100}}, // kept inside the right edge
  };
  for (const auto& r : rows)
    EXPECT_EQ(HintWindowPos(r.cursor, QSize(200, 100), QSize(600, 480)), r.pos);
}

// German needs three forms here: none, exactly one with a singular verb, and the plural with its
// number.
TEST(PlanStatus, InfoTextCountsAppointments)
{
  EXPECT_EQ(PlanInfoText(0), QStringLiteral("Es liegen keine Termine vor"));
  EXPECT_EQ(PlanInfoText(1), QStringLiteral("Es liegt 1 Termin vor"));
  EXPECT_EQ(PlanInfoText(17), QStringLiteral("Es liegen 17 Termine vor"));
}

} // namespace
