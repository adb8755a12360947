// The month page: where its cells go, the week-number column, today's frame, holiday
// colours by region, appointment marks and the order of its click events.
#include "MarlevioCalPage.h"

#include "FakeServices.h"
#include "TestMain.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// QColor::rgb() sets alpha to 0xFF, as pixel() does for an RGB32 image, so the two can be compared
// directly.
QRgb Rgb(int r, int g, int b) { return QColor(r, g, b).rgb(); }

QImage Grab(QWidget& w)
{
  return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A page shown at a fixed clock.
struct TPageFixture {
  explicit TPageFixture(const QDate& today)
  {
    // The page takes its month, year and today's date from the clock, so the clock has to be set
    // before the page is made.
    fake.Clock.Set(today, QTime(9, 0));
    page = std::make_unique<TMarlevioCalPage>();
  }
  // Declared before page, so it is made first and destroyed last; the page has the fake clock for
  // its whole life.
  TFakeServices fake;
  // A pointer, because a plain member would be built before the constructor's body has set the
  // clock.
  std::unique_ptr<TMarlevioCalPage> page;
};

} // namespace

// Cells lie on an 18 pixel grid that starts at y 38 and at x 24, or x 4 without week numbers.
// Columns run from Monday, so Sunday is 6 * 18 = 108 to the right. The 29th of February 2024 is a
// Thursday in the fifth row: x 24 + 3 * 18 = 78, y 38 + 4 * 18 = 110.
TEST(LayoutDayCells, FirstDayColumnRowsAndTheSundayColumn)
{
  const struct {
    int Year, Month;
    bool ShowKW;
    int Days;
    QPoint First, Second, Last;
  } rows[] = {
    // 1 January 2017 is a Sunday: day 1 in the last column, day 2 on the next row; six rows.
    {2017, 1, true, 31, {24 + 108, 38}, {24, 56}, {24 + 18, 38 + 5 * 18}},
    {2017, 1, false, 31, {4 + 108, 38}, {4, 56}, {4 + 18, 38 + 5 * 18}},
    // 1 February 2024 is a Thursday; a leap February has 29 cells.
    {2024, 2, true, 29, {24 + 54, 38}, {24 + 72, 38}, {24 + 54, 38 + 4 * 18}},
    {2023, 2, true, 28, {24 + 36, 38}, {24 + 54, 38}, {24 + 18, 38 + 4 * 18}},
    // 1 January 2018 is a Monday.
    {2018, 1, true, 31, {24, 38}, {24 + 18, 38}, {24 + 36, 38 + 4 * 18}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(QString("%1-%2").arg(row.Year).arg(row.Month).toStdString());
    const QList<TCalCellPlace> places = LayoutDayCells(row.Year, row.Month, row.ShowKW);
    // An assertion rather than an expectation, as first(), last() and [1] below need a filled
    // list.
    ASSERT_EQ(places.size(), row.Days);
    EXPECT_EQ(places.first().TopLeft, row.First);
    EXPECT_EQ(places[1].TopLeft, row.Second);
    EXPECT_EQ(places.last().TopLeft, row.Last);
    for (const TCalCellPlace& place : places)
      EXPECT_EQ(place.SundayColumn,
                QDate(row.Year, row.Month, place.Day).dayOfWeek() == Qt::Sunday);
  }
  // A month outside 1 to 12 gives an empty list.
  EXPECT_TRUE(LayoutDayCells(2017, 0, true).isEmpty());
  EXPECT_TRUE(LayoutDayCells(2017, 13, true).isEmpty());
}

// An ISO week belongs to the year that holds its Thursday. 1 January 2021 is a Friday and still
// lies in week 53, while 30 December 2019 is a Monday and opens week 1. The numbers therefore
// cannot be had by counting up from the first row.
TEST(WeekNumberRows, IsoWeeksAtTheYearBoundary)
{
  const struct {
    int Year, Month;
    QList<int> Weeks;
  } rows[] = {
    {2021, 1, {53, 1, 2, 3, 4}},
    {2019, 12, {48, 49, 50, 51, 52, 1}},
    {2017, 1, {52, 1, 2, 3, 4, 5}},
    {2020, 12, {49, 50, 51, 52, 53}},
    {2015, 2, {5, 6, 7, 8, 9}}, // February starting on a Sunday
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(QString("%1-%2").arg(row.Year).arg(row.Month).toStdString());
    const QList<TWeekRow> weeks = WeekNumberRows(row.Year, row.Month);
    QList<int> numbers;
    for (int i = 0; i < weeks.size(); ++i) {
      numbers << weeks[i].Week;
      // The number starts 2 pixels below the top of its row of cells, which is at 38 + 18 * i.
      EXPECT_EQ(weeks[i].Top, 40 + 18 * i);
    }
    EXPECT_EQ(numbers, row.Weeks);
    // One week number per row of cells.
    const QList<TCalCellPlace> cells = LayoutDayCells(row.Year, row.Month, true);
    // Turns the last cell's position back into a count of rows: in January 2017 its y is 128, so
    // (128 - 38) / 18 + 1 = 6.
    EXPECT_EQ((cells.last().TopLeft.y() - 38) / 18 + 1, weeks.size());
  }
}

TEST(MarlevioCalPage, DefaultsFromTheClockAndCellsOfTheMonth)
{
  TPageFixture f(QDate(2024, 2, 14));
  TMarlevioCalPage& page = *f.page;
  EXPECT_EQ(page.Month(), 2);
  EXPECT_EQ(page.Year(), 2024);
  // -1 means that no day has been clicked yet; days themselves count from 1.
  EXPECT_EQ(page.ItemIndex(), -1);
  EXPECT_EQ(page.size(), QSize(156, 148));
  EXPECT_EQ(page.Caption(), "Februar 2024");
  // isVisibleTo asks whether the cell would show if the page did, so the page need not be on the
  // screen. Cells past the end of the month still exist but are hidden.
  EXPECT_TRUE(page.DayCell(29)->isVisibleTo(&page));
  EXPECT_FALSE(page.DayCell(30)->isVisibleTo(&page));
  EXPECT_FALSE(page.DayCell(31)->isVisibleTo(&page));
  EXPECT_EQ(page.DayCell(1)->cursor().shape(), Qt::BitmapCursor); // the link cursor
  // DayCell takes 1 to 31, in short months too, and answers anything beyond that with null.
  EXPECT_EQ(page.DayCell(0), nullptr);
  EXPECT_EQ(page.DayCell(32), nullptr);
  EXPECT_EQ(page.DayCell(14)->CalDate(), "14.02.2024");
  EXPECT_TRUE(page.DayCell(14)->Today());
  EXPECT_FALSE(page.DayCell(15)->Today());
  EXPECT_EQ(page.DayCell(14)->Hint(), "Mittwoch, 14. Februar 2024");
  // Sundays in the Sunday colour, Saturdays not.
  EXPECT_TRUE(page.DayCell(4)->Sunday());
  EXPECT_FALSE(page.DayCell(3)->Sunday());
}

TEST(MarlevioCalPage, MonthOrYearOutsideTheirRangeIsIgnored)
{
  TPageFixture f(QDate(2019, 5, 10));
  TMarlevioCalPage& page = *f.page;
  // 0 and 13 are the nearest values outside the valid months; the setter drops them instead of
  // clamping to 1 or 12.
  for (int bad : {0, 13, -1, 100}) {
    page.SetMonth(bad);
    EXPECT_EQ(page.Month(), 5);
  }
  page.SetYear(0);
  page.SetYear(10000);
  EXPECT_EQ(page.Year(), 2019);
  page.SetRegion(18);
  page.SetRegion(-1);
  EXPECT_EQ(page.Region(), 0);
  EXPECT_EQ(page.Caption(), "Mai 2019");
}

TEST(MarlevioCalPage, SettingTheSameMonthDoesNotRebuild)
{
  TPageFixture f(QDate(2019, 5, 10));
  TMarlevioCalPage& page = *f.page;
  // The mark serves as a probe: it survives as long as the cells are not rebuilt.
  page.DayCell(3)->SetTermin(true);
  page.SetMonth(5);
  EXPECT_TRUE(page.DayCell(3)->Termin());
  page.SetMonth(6);
  EXPECT_FALSE(page.DayCell(3)->Termin()); // a rebuild clears the marks
}

TEST(MarlevioCalPage, HolidaysByRegionInTheSundayColourWithTheirNameInTheHint)
{
  TPageFixture f(QDate(2019, 1, 10));
  TMarlevioCalPage& page = *f.page;
  page.SetYear(2019);
  page.SetMonth(4);
  // Good Friday holds in every region, also "Kein Bundesland".
  EXPECT_TRUE(page.DayCell(19)->Sunday());
  EXPECT_EQ(page.DayCell(19)->Hint(), "Freitag, 19. April 2019\nKarfreitag");

  page.SetMonth(11);
  EXPECT_FALSE(page.DayCell(1)->Sunday());
  EXPECT_EQ(page.DayCell(1)->Hint(), "Freitag, 01. November 2019");
  // Changing just the region has to refresh colour and hint of the month already shown, and going
  // on to Hessen has to take them back.
  page.SetRegion(2); // Bayern
  EXPECT_TRUE(page.DayCell(1)->Sunday());
  EXPECT_EQ(page.DayCell(1)->Hint(), "Freitag, 01. November 2019\nAllerheiligen");
  page.SetRegion(7); // Hessen
  EXPECT_FALSE(page.DayCell(1)->Sunday());

  page.SetMonth(6);
  page.SetRegion(3); // Berlin: no Fronleichnam
  // 20 June 2019 is a Thursday, so the colour can come from the holiday alone.
  EXPECT_FALSE(page.DayCell(20)->Sunday());
  page.SetRegion(10);
  EXPECT_TRUE(page.DayCell(20)->Sunday());
}

TEST(MarlevioCalPage, PaintsFrameTitleAndHeaderLineAndTodaysFrame)
{
  TPageFixture f(QDate(2019, 12, 18));
  TMarlevioCalPage& page = *f.page;
  QImage image = Grab(page);
  EXPECT_EQ(image.pixel(0, 0), Rgb(0x6F, 0x9D, 0xD9));       // frame
  EXPECT_EQ(image.pixel(155, 147), Rgb(0x6F, 0x9D, 0xD9));
  // The title is a vertical gradient; its first row, y 2, and its last row, y 17, hold the exact
  // end colours, which makes them fit for comparison.
  EXPECT_EQ(image.pixel(4, 2), Rgb(0xEF, 0xE8, 0xCC));       // current month title, top
  EXPECT_EQ(image.pixel(4, 17), Rgb(0xF6, 0xCE, 0x6E));      // and bottom row
  EXPECT_EQ(image.pixel(1, 10), Rgb(0xE7, 0xEE, 0xF8));      // page colour beside it
  EXPECT_EQ(image.pixel(10, 36), Rgb(0x6D, 0x99, 0xD2));     // header line
  EXPECT_EQ(image.pixel(151, 36), Rgb(0x6D, 0x99, 0xD2));
  EXPECT_EQ(image.pixel(152, 36), Rgb(0xE7, 0xEE, 0xF8));

  // Today's cell: a frame from x 0 to 14 and y 1 to 15 inside its 16 x 16.
  const QPoint today = page.DayCell(18)->pos();
  // Four points pin the frame: left edge, lower right corner, bottom and top. The pixel at y 0
  // still has the page colour, which proves that the frame starts one row lower.
  EXPECT_EQ(image.pixel(today + QPoint(0, 8)), Rgb(0x4F, 0x5B, 0x73));
  EXPECT_EQ(image.pixel(today + QPoint(14, 14)), Rgb(0x4F, 0x5B, 0x73));
  EXPECT_EQ(image.pixel(today + QPoint(8, 15)), Rgb(0x4F, 0x5B, 0x73));
  EXPECT_EQ(image.pixel(today + QPoint(8, 1)), Rgb(0x4F, 0x5B, 0x73));
  EXPECT_EQ(image.pixel(today + QPoint(8, 0)), Rgb(0xE7, 0xEE, 0xF8));
  // The day before serves as the control: at the same place it shows the page colour.
  const QPoint other = page.DayCell(17)->pos();
  EXPECT_EQ(image.pixel(other + QPoint(0, 8)), Rgb(0xE7, 0xEE, 0xF8));

  // Another month: the blue title.
  page.SetMonth(11);
  image = Grab(page);
  EXPECT_EQ(image.pixel(4, 2), Rgb(0xDC, 0xEA, 0xFF));
  EXPECT_EQ(image.pixel(4, 17), Rgb(0xB1, 0xD3, 0xFF));
  // The 18th of another month is not today, so the whole date counts and not the day number.
  EXPECT_FALSE(page.DayCell(18)->Today());
}

TEST(MarlevioCalPage, WithoutWeekNumbersThePageIsNarrower)
{
  TPageFixture f(QDate(2017, 1, 10));
  TMarlevioCalPage& page = *f.page;
  page.SetShowKW(false);
  // 20 less than the 156 with week numbers, the same distance by which the first column moves
  // left, from x 24 to x 4. The header line ends 20 earlier too, at 131 instead of 151.
  EXPECT_EQ(page.width(), 136);
  // 2 January 2017 is a Monday: first column, second row.
  EXPECT_EQ(page.DayCell(2)->pos(), QPoint(4, 56));
  const QImage image = Grab(page);
  EXPECT_EQ(image.pixel(135, 100), Rgb(0x6F, 0x9D, 0xD9));
  EXPECT_EQ(image.pixel(131, 36), Rgb(0x6D, 0x99, 0xD2));
  // No week-number column: nothing in its colour left of the cells.
  for (int y = 38; y < 148 - 1; ++y)
    for (int x = 1; x < 4; ++x)
      ASSERT_EQ(image.pixel(x, y), Rgb(0xE7, 0xEE, 0xF8));
}

TEST(MarlevioCalPage, AppointmentMarksPaintTheCellGreen)
{
  TPageFixture f(QDate(2019, 12, 18));
  TMarlevioCalPage& page = *f.page;
  page.DayCell(5)->SetTermin(true);
  const QImage image = Grab(page);
  const QPoint marked = page.DayCell(5)->pos();
  // A pixel near the cell's corner shows the background and not the digits of the day.
  EXPECT_EQ(image.pixel(marked + QPoint(1, 1)), Rgb(0x9E, 0xE4, 0xCF));
  const QPoint plain = page.DayCell(6)->pos();
  EXPECT_EQ(image.pixel(plain + QPoint(1, 1)), Rgb(0xE7, 0xEE, 0xF8));
}

TEST(MarlevioCalPage, ClickSetsItemIndexThenRaisesItemClickEveryTime)
{
  TPageFixture f(QDate(2019, 12, 18));
  TMarlevioCalPage& page = *f.page;
  page.show();
  QStringList events;
  // The handler reads ItemIndex while the signal is being raised, so "change 17" proves that the
  // index was set before.
  QObject::connect(&page, &TMarlevioCalPage::OnChange, [&] {
    events << QString("change %1").arg(page.ItemIndex());
  });
  QObject::connect(&page, &TMarlevioCalPage::OnItemClick, [&] { events << "click"; });

  QTest::mouseClick(page.DayCell(17), Qt::LeftButton, {}, QPoint(8, 8));
  // The second click on the same day has to raise both signals again, though the index does not
  // change.
  QTest::mouseClick(page.DayCell(17), Qt::LeftButton, {}, QPoint(8, 8));
  EXPECT_EQ(events, (QStringList{"change 17", "click", "change 17", "click"}));
  EXPECT_EQ(page.ItemIndex(), 17);

  // Pressing on a cell and releasing outside it is no click.
  events.clear();
  QTest::mousePress(page.DayCell(3), Qt::LeftButton, {}, QPoint(8, 8));
  // x 40 lies outside the 16 pixel wide cell, yet the release is sent to the cell that was
  // pressed, so it is the cell that has to check the position.
  QTest::mouseRelease(page.DayCell(3), Qt::LeftButton, {}, QPoint(40, 8));
  EXPECT_TRUE(events.isEmpty());
}

TEST(MarlevioCalPageGallery, WritesPicturesOfThePage)
{
  // The pictures are for looking at; the test itself checks just that they can be written.
  TPageFixture f(QDate(2019, 12, 18));
  TMarlevioCalPage& page = *f.page;
  page.SetRegion(17);
  for (int day : {3, 9, 18, 24})
    page.DayCell(day)->SetTermin(true);
  const QString dir = QStringLiteral(MARLEVIO_BINARY_DIR) + "/gallery";
  ASSERT_TRUE(QDir().mkpath(dir));
  EXPECT_TRUE(page.grab().save(dir + "/TMarlevioCalPage-current.png"));
  // The rebuild clears the appointment marks, so just the first picture shows them.
  page.SetMonth(1);
  page.SetYear(2021);
  EXPECT_TRUE(page.grab().save(dir + "/TMarlevioCalPage-january2021.png"));
  page.SetShowKW(false);
  EXPECT_TRUE(page.grab().save(dir + "/TMarlevioCalPage-noKW.png"));
}
