// Today's list and the month marks filled from a real appointment file. The fixture
// writes its records from the byte layout of the file (an offset table kept here), not
// through the record layer, so a layout fault cannot hide by being symmetric.
#include "MarlevioCalPage.h"
#include "MarlevioList.h"
#include "WeekPlanner.h"

#include "FakeServices.h"
#include "TestMain.h"
#include "VarUnit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// One appointment record: 504 bytes, strings as a length byte and Windows-1252 text.
struct TFixtureTerm {
  QString Id, Date, Time;
  int Period = 30;
  QString Contact, Description;
  bool Stamp = false;
  bool Remind = false;
  QString RemindDate = "01.01.2000", RemindTime = "00:00";
};

void PutString(QByteArray& rec, int offset, int capacity, const QString& text)
{
  const QByteArray bytes = text.toLatin1().left(capacity); // fixture texts are Latin-1
  rec[offset] = char(bytes.size());
  for (int i = 0; i < bytes.size(); ++i)
    rec[offset + 1 + i] = bytes[i];
}

QByteArray ViewRecord(const TFixtureTerm& t)
{
  QByteArray rec(504, '\0');
  PutString(rec, 0, 6, t.Id);
  PutString(rec, 7, 10, t.Date);
  PutString(rec, 18, 5, t.Time);
  for (int i = 0; i < 4; ++i)
    rec[24 + i] = char((quint32(t.Period) >> (8 * i)) & 0xFF);
  PutString(rec, 28, 200, t.Contact);
  PutString(rec, 229, 255, t.Description);
  rec[485] = t.Stamp ? 1 : 0;
  rec[486] = t.Remind ? 1 : 0;
  PutString(rec, 487, 10, t.RemindDate);
  PutString(rec, 498, 5, t.RemindTime);
  return rec;
}

class TermFileViews : public ::testing::Test {
protected:
  void SetUp() override
  {
    const QString dir = TestHome() + "/Documents/Marlevio/Daten/";
    ASSERT_TRUE(QDir().mkpath(dir));
    SetDataFolder(dir);
  }

  void WriteFile(const QList<TFixtureTerm>& terms)
  {
    QFile file(TermFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const TFixtureTerm& t : terms)
      ASSERT_EQ(file.write(ViewRecord(t)), 504);
  }

  TFakeServices fake;
};

const QDate Today(2019, 12, 18);

} // namespace

TEST_F(TermFileViews, TodaysListHoldsTodaysOpenAppointmentsSortedWithTheirStrips)
{
  WriteFile({
    {"000001", "18.12.2019", "14:00", 60, "Meier, Hans, Berlin", "Angebot besprechen"},
    {"000002", "18.12.2019", "09:00", 30, "", "", true}, // done: not listed
    {"000003", "17.12.2019", "09:00", 30, "Gestern", ""},
    {"000004", "18.12.2019", "08:00", 120, "", "Eine Notiz mit genau 26 Z.", false, true,
     "18.12.2019", "07:45"},
    {"000005", "18.12.2019", "07:00", 30, "Frühstück", "Zeile 1\r\nZeile 2"},
  });
  fake.Clock.Set(Today, QTime(9, 0));
  TMarlevioList list;
  FillTodayTerms(list);

  EXPECT_EQ(list.Items(), (QStringList{
    "000005#18.12.2019#07:00#30#Frühstück#Zeile 1 Zeile 2#-",
    "000004#18.12.2019#08:00#120#-#Eine Notiz mit genau 26 Z...#18.12.2019 / 07:45 Uhr",
    "000001#18.12.2019#14:00#60#Meier, Hans, Berlin#Angebot besprechen#-",
  }));
  EXPECT_EQ(TermsLegendText(list.count()), "Es liegen 3 Termine vor");

  // At 09:00 the first is over, the second running, the third coming.
  list.resize(242, 3 * TMarlevioList::RowHeight + 2);
  list.show();
  QApplication::processEvents();
  const QImage image = list.viewport()->grab().toImage();
  const int y = 30;
  EXPECT_EQ(image.pixel(0, y), QColor(0xFF, 0x5B, 0x5B).rgb());
  EXPECT_EQ(image.pixel(0, y + 70), QColor(0x46, 0x9F, 0x4A).rgb());
  EXPECT_NE(image.pixel(6, y + 70), QColor(Qt::white).rgb()); // inside the wide strip
  EXPECT_EQ(image.pixel(6, y + 140), QColor(Qt::white).rgb());
  EXPECT_EQ(image.pixel(0, y + 140), QColor(0x58, 0x8B, 0xC9).rgb());

  // The next day nothing is left, and the legend says so.
  fake.Clock.Set(Today.addDays(1), QTime(9, 0));
  FillTodayTerms(list);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(TermsLegendText(list.count()), "Es liegen keine Termine vor");
}

TEST_F(TermFileViews, FailingReadKeepsTheListAndTheMarks)
{
  WriteFile({{"000001", "18.12.2019", "14:00", 60, "Meier", "Notiz"}});
  fake.Clock.Set(Today, QTime(9, 0));
  TMarlevioList list;
  FillTodayTerms(list);
  ASSERT_EQ(list.count(), 1);
  TMarlevioCalPage page;
  MarkCalendarPage(page);
  ASSERT_TRUE(page.DayCell(18)->Termin());

  // A file that cannot be opened: the read fails with the open failure.
  ASSERT_TRUE(QFile::remove(TermFileName));
  EXPECT_ANY_THROW(FillTodayTerms(list));
  EXPECT_EQ(list.count(), 1);
  EXPECT_ANY_THROW(MarkCalendarPage(page));
  EXPECT_TRUE(page.DayCell(18)->Termin());
}

TEST_F(TermFileViews, MonthMarksFollowTheFileIncludingDoneAppointments)
{
  WriteFile({
    {"000001", "03.12.2019", "10:00", 60, "", ""},
    {"000002", "24.12.2019", "18:00", 60, "", "", true},
    {"000003", "30.11.2019", "10:00", 60, "", ""},
    {"000004", "03.12.2018", "10:00", 60, "", ""},
    {"000005", "03.12.2019", "15:00", 60, "", ""},
    {"000006", "31.12.2019", "23:00", 60, "", ""},
  });
  fake.Clock.Set(Today, QTime(9, 0));
  TMarlevioCalPage page;
  page.DayCell(10)->SetTermin(true); // an old mark that the file no longer backs
  MarkCalendarPage(page);
  QList<int> marked;
  for (int day = 1; day <= 31; ++day)
    if (page.DayCell(day)->Termin())
      marked << day;
  EXPECT_EQ(marked, (QList<int>{3, 24, 31}));

  page.SetMonth(11);
  MarkCalendarPage(page);
  EXPECT_TRUE(page.DayCell(30)->Termin());
  EXPECT_FALSE(page.DayCell(3)->Termin());

  page.SetMonth(12);
  page.SetYear(2018);
  MarkCalendarPage(page);
  EXPECT_TRUE(page.DayCell(3)->Termin());
  EXPECT_FALSE(page.DayCell(24)->Termin());
}

// A damaged file met in use (tests/calendar/fixtures/period-overflow.ter): two records
// whose length bytes overrun their fields, one with a duration of 2^31 - 1 minutes on a
// day of the shown week, and five bytes of a torn third one. Every view reads it without a
// fault (the sanitizers watch the arithmetic in CI) and shows neither record.
TEST_F(TermFileViews, ADamagedFileWithAnEndlessDurationShowsNothingInAnyView)
{
  QFile::remove(TermFileName);
  ASSERT_TRUE(QFile::copy(MARLEVIO_SOURCE_DIR "/tests/calendar/fixtures/period-overflow.ter", TermFileName));
  ASSERT_TRUE(QFile::setPermissions(TermFileName, QFile::ReadOwner | QFile::WriteOwner));
  fake.Clock.Set(QDate(2026, 12, 15), QTime(9, 30));

  TMarlevioList list;
  FillTodayTerms(list);
  EXPECT_EQ(list.count(), 0);

  TMarlevioCalPage page;
  page.SetYear(2026);
  page.SetMonth(12);
  MarkCalendarPage(page);
  for (int day = 1; day <= 31; ++day)
    EXPECT_FALSE(page.DayCell(day)->Termin()) << day;

  TWeekPlanner planner;
  planner.resize(800, 600);
  planner.show();
  planner.SetPlanDate(QDate(2026, 12, 15));
  FillWeekPlanner(planner);
  QApplication::processEvents();
  EXPECT_EQ(planner.GetTermineCount(), 0);
}
