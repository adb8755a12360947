/*
 * Tests how one appointment becomes a series. TermSeriesOccurrences yields the dates after the
 * first, RepeatTermIDs picks a free number for each, and BuildTermSeries joins both into records
 * copied from the first one. IsUntilDateValid is the check on the last date. The holiday rule is
 * passed in as a function, so these tests do not depend on the region set in the program. The last
 * tests cover the note, whose length is counted in the form in which it is stored.
 */
#include "TermSeries.h"

#include "Errors.h"
#include "GermanFormats.h"
#include "WPHolidays.h"

#include <gtest/gtest.h>

namespace {

// Lets the tables hold dates as short German text such as "27.02.2024", which also makes a failure
// readable.
QDate D(const char* text)
{
  return StrToDate(QString::fromLatin1(text));
}

// Turns the result back into text, so that a failed comparison prints dates and not raw objects.
QStringList Dates(const QList<TTermOccurrence>& occurrences)
{
  QStringList out;
  for (const TTermOccurrence& o : occurrences)
    out.append(DateToStr(o.Date));
  return out;
}

QStringList Reminders(const QList<TTermOccurrence>& occurrences)
{
  QStringList out;
  for (const TTermOccurrence& o : occurrences)
    out.append(DateToStr(o.RemindDate));
  return out;
}

// Counts just the holidays that apply without a region, so the expected lists are the same
// wherever the tests run.
bool NationalHoliday(const QDate& day)
{
  return IsHoliday(day, RegionNone);
}

struct SeriesCase {
  const char* name;
  TTermRepeat kind;
  const char* date;
  // The until date belongs to the series: an occurrence on that very day is expected.
  const char* until;
  QStringList expected; // occurrences after the first record
};

class TermSeriesTable : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(TermSeriesTable, Occurrences)
{
  const SeriesCase& c = GetParam();
  // The appointment's date is passed for the reminder too, so the distance is zero and a single
  // expected list serves both checks.
  const QList<TTermOccurrence> got =
      TermSeriesOccurrences(D(c.date), D(c.date), D(c.until), c.kind, NationalHoliday);
  EXPECT_EQ(Dates(got), c.expected);
  // The reminder keeps its distance (here none), so it equals each date.
  EXPECT_EQ(Reminders(got), c.expected);
}

// Work days leave out weekends and holidays: around Easter 2024 Good Friday, the weekend and
// Easter Monday drop out, so 28.03. is followed by 02.04. Other kinds keep holidays. Fortnightly
// from 25.12. gives 08.01., and the next, 22.01., is past the until date. Monthly keeps the day of
// the first date and skips months without it: from 31.01. comes 31.03. and then 31.05., never a
// 28th or 30th.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TermSeriesTable,
    ::testing::Values(
        SeriesCase{"DailyOverLeapDay", TTermRepeat::Daily, "27.02.2024", "01.03.2024",
                   {"28.02.2024", "29.02.2024", "01.03.2024"}},
        SeriesCase{"DailyOverYearEnd", TTermRepeat::Daily, "30.12.2023", "02.01.2024",
                   {"31.12.2023", "01.01.2024", "02.01.2024"}},
        SeriesCase{"DailyKeepsHolidays", TTermRepeat::Daily, "24.12.2017", "26.12.2017",
                   {"25.12.2017", "26.12.2017"}},
        SeriesCase{"WorkDaysAroundChristmas", TTermRepeat::WorkDays, "15.12.2017", "29.12.2017",
                   {"18.12.2017", "19.12.2017", "20.12.2017", "21.12.2017", "22.12.2017",
                    "27.12.2017", "28.12.2017", "29.12.2017"}},
        SeriesCase{"WorkDaysAroundEaster", TTermRepeat::WorkDays, "27.03.2024", "03.04.2024",
                   {"28.03.2024", "02.04.2024", "03.04.2024"}},
        SeriesCase{"WorkDaysOverNewYear", TTermRepeat::WorkDays, "29.12.2023", "03.01.2024",
                   {"02.01.2024", "03.01.2024"}},
        SeriesCase{"WeeklyUntilExactlyOneWeek", TTermRepeat::Weekly, "01.03.2024", "08.03.2024",
                   {"08.03.2024"}},
        SeriesCase{"WeeklyOverMonthEnd", TTermRepeat::Weekly, "22.02.2023", "15.03.2023",
                   {"01.03.2023", "08.03.2023", "15.03.2023"}},
        SeriesCase{"FortnightlyOverYearEnd", TTermRepeat::Fortnightly, "25.12.2023", "21.01.2024",
                   {"08.01.2024"}},
        SeriesCase{"FourWeeklyOnLeapDay", TTermRepeat::FourWeekly, "01.02.2024", "30.03.2024",
                   {"29.02.2024", "28.03.2024"}},
        SeriesCase{"MonthlySkipsShortMonths", TTermRepeat::Monthly, "31.01.2023", "31.05.2023",
                   {"31.03.2023", "31.05.2023"}},
        // The March occurrence would fall after the until date: none.
        SeriesCase{"MonthlyNothingAfterUntil", TTermRepeat::Monthly, "31.01.2023", "29.03.2023",
                   {}},
        SeriesCase{"MonthlyFromLeapDay", TTermRepeat::Monthly, "29.02.2024", "31.03.2025",
                   {"29.03.2024", "29.04.2024", "29.05.2024", "29.06.2024", "29.07.2024",
                    "29.08.2024", "29.09.2024", "29.10.2024", "29.11.2024", "29.12.2024",
                    "29.01.2025", "29.03.2025"}},
        SeriesCase{"MonthlyOverYearEnd", TTermRepeat::Monthly, "15.11.2023", "15.02.2024",
                   {"15.12.2023", "15.01.2024", "15.02.2024"}}),
    [](const ::testing::TestParamInfo<SeriesCase>& info) { return std::string(info.param.name); });

// Weekly reminders keep their distance in days, whereas monthly ones keep their day of the month.
// The appointments fall on the 15th and the reminder on the 31st, so February gives 28.02. and
// March 31.03. again. These two kinds take a null holiday function.
TEST(TermSeries, RemindersKeepTheirDistanceOrTheirDayOfMonth)
{
  // A reminder the day before a weekly appointment stays the day before.
  EXPECT_EQ(Reminders(TermSeriesOccurrences(D("06.03.2024"), D("05.03.2024"), D("20.03.2024"),
                                            TTermRepeat::Weekly, nullptr)),
            (QStringList{"12.03.2024", "19.03.2024"}));
  // A monthly reminder on the 31st lands on the last day of shorter months and comes
  // back to the 31st afterwards, instead of staying on the 28th.
  EXPECT_EQ(Reminders(TermSeriesOccurrences(D("15.01.2023"), D("31.01.2023"), D("15.05.2023"),
                                            TTermRepeat::Monthly, nullptr)),
            (QStringList{"28.02.2023", "31.03.2023", "30.04.2023", "31.05.2023"}));
}

TEST(TermSeries, UntilDateMustLieOneIntervalAhead)
{
  // The until date must be at least one interval after the appointment, and exactly one interval
  // is enough. For Monthly the interval is cut to the end of a short month, while the series
  // itself skips such months. So 28.02. is accepted after 31.01. although no further occurrence
  // falls by then: a valid date does not promise a repeat.
  struct Case {
    TTermRepeat kind;
    const char* date;
    const char* until;
    bool valid;
  };
  const Case cases[] = {
      {TTermRepeat::Daily, "10.05.2024", "10.05.2024", false},
      {TTermRepeat::Daily, "10.05.2024", "11.05.2024", true},
      {TTermRepeat::WorkDays, "31.12.2023", "01.01.2024", true},
      {TTermRepeat::Weekly, "01.03.2024", "07.03.2024", false},
      {TTermRepeat::Weekly, "01.03.2024", "08.03.2024", true},
      {TTermRepeat::Fortnightly, "25.12.2023", "07.01.2024", false},
      {TTermRepeat::Fortnightly, "25.12.2023", "08.01.2024", true},
      {TTermRepeat::FourWeekly, "01.02.2024", "28.02.2024", false},
      {TTermRepeat::FourWeekly, "01.02.2024", "29.02.2024", true},
      // One month after 31 January is the last day of February.
      {TTermRepeat::Monthly, "31.01.2023", "27.02.2023", false},
      {TTermRepeat::Monthly, "31.01.2023", "28.02.2023", true},
      {TTermRepeat::Monthly, "31.01.2023", "30.04.2023", true},
      // An until date before the appointment never passes for a short month.
      {TTermRepeat::Monthly, "31.01.2023", "30.01.2023", false},
      {TTermRepeat::Monthly, "15.12.2023", "14.01.2024", false},
      {TTermRepeat::Monthly, "15.12.2023", "15.01.2024", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " .. " + c.until + " kind " + std::to_string(int(c.kind)));
    EXPECT_EQ(IsUntilDateValid(D(c.date), D(c.until), c.kind), c.valid);
  }
  // An invalid appointment date is refused rather than compared.
  EXPECT_FALSE(IsUntilDateValid(QDate(), D("01.01.2024"), TTermRepeat::Daily));
}

// Both ends are included, and numbers are padded to the six digits that the records use. If from
// is greater than to, the list is empty.
QStringList Ids(int from, int to)
{
  QStringList ids;
  for (int n = from; n <= to; ++n)
    ids.append(QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')));
  return ids;
}

// Repeats are numbered from 100000 to 999999 and fill gaps, even when lower numbers are free. With
// 100001 and 100003 taken, three repeats get 100000, 100002 and 100004. The first record's number
// is not yet in the used list, so it is passed separately and skipped. If the free numbers do not
// suffice the result is empty, never a shorter list.
TEST(TermSeries, OccurrenceIdsSkipTakenOnesAndTheFirstRecord)
{
  struct Case {
    const char* name;
    QStringList used;
    QString first;
    int count;
    QStringList expected;
  };
  const Case cases[] = {
      {"plain file", Ids(1, 95), "000096", 3, {"100000", "100001", "100002"}},
      {"gaps in the repeat range", Ids(1, 5) + QStringList{"100001", "100003"}, "000006", 3,
       {"100000", "100002", "100004"}},
      // When every number below is taken the first record may hold 100000 itself.
      {"first record holds 100000", Ids(1, 99999), "100000", 2, {"100001", "100002"}},
      {"top of the range", Ids(100000, 999997), "000001", 2, {"999998", "999999"}},
      {"too few free", Ids(100000, 999997), "000001", 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RepeatTermIDs(c.used, c.first, c.count), c.expected);
  }
}

// The reminder lies one day before the appointment, so that a copied date and a shifted one can be
// told apart in the series.
TTermData FirstRecord()
{
  TTermData r;
  r.Termin_ID = "000096";
  r.Termin_Date = "15.12.2017";
  r.Termin_Time = "09:30";
  r.Period = 45;
  r.Contact = "Berger, Anna, Kiel";
  r.Description = "Zeile 1\r\nZeile 2";
  r.Remind = true;
  r.Remind_Date = "14.12.2017";
  r.Remind_Time = "18:00";
  return r;
}

TEST(TermSeries, BuildCopiesTheFirstRecordIntoEveryOccurrence)
{
  const TTermData first = FirstRecord();
  // From Friday the 15th to the 20th the weekend drops out, leaving the 18th, 19th and 20th: three
  // repeats behind the first record.
  const QList<TTermData> records = BuildTermSeries(first, TTermRepeat::WorkDays, D("20.12.2017"),
                                                   Ids(1, 95), NationalHoliday);
  ASSERT_EQ(records.size(), 4);
  // The first record heads the list unchanged and keeps its own number from below 100000.
  EXPECT_EQ(records[0], first);
  const char* dates[] = {"18.12.2017", "19.12.2017", "20.12.2017"};
  // The reminder for Monday the 18th falls on Sunday the 17th. The work day rule applies to the
  // appointments and not to their reminders.
  const char* reminders[] = {"17.12.2017", "18.12.2017", "19.12.2017"};
  for (int i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    TTermData expected = first;
    // With i from 1 to 3 this gives 100000 to 100002, which have six digits without padding.
    expected.Termin_ID = QStringLiteral("%1").arg(99999 + i);
    expected.Termin_Date = dates[i - 1];
    expected.Remind_Date = reminders[i - 1];
    EXPECT_EQ(records[i], expected);
  }
}

TEST(TermSeries, BuildWithoutFreeIdsRefusesTheWholeSeries)
{
  try {
    // Just 999999 is free, but the days from the 16th to the 18th need three numbers. The shortage
    // is thrown as an error, so a caller never receives part of a series.
    BuildTermSeries(FirstRecord(), TTermRepeat::Daily, D("18.12.2017"), Ids(100000, 999998),
                    nullptr);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8(NoFreeTermIDError));
  }
}

TEST(TermSeries, NotesCountStoredCharacters)
{
  EXPECT_EQ(StoredTermNote("a\nb"), "a\r\nb");
  // A break that is already CR LF stays as it is and does not get a second CR.
  EXPECT_EQ(StoredTermNote("a\r\nb"), "a\r\nb");
  EXPECT_EQ(StoredTermNoteLength("a\nb"), 4);
  EXPECT_EQ(TermNoteCountText(""), "(Noch 255 Zeichen)");
  // Two letters, a break counted as two and two more letters make 6, and 255 - 6 = 249.
  EXPECT_EQ(TermNoteCountText("ab\ncd"), "(Noch 249 Zeichen)");
  // A text that is too long shows 0 left, not a negative number.
  EXPECT_EQ(TermNoteCountText(QString(300, 'x')), "(Noch 0 Zeichen)");
  // The cut never leaves half a line break behind.
  const QString cut = StoredTermNote(QString(254, 'x') + "\nmore");
  // The break would take the length from 254 to 256. It is dropped whole, and so is everything
  // after it, although one character would still have fitted.
  EXPECT_EQ(cut, QString(254, 'x'));
  EXPECT_EQ(StoredTermNote(QString(300, 'y')).size(), MaxTermNoteLength);
}

// How much of a typed or pasted text still fits beside what the note holds.
TEST(TermSeries, FittingNoteInsertCountsStoredCharacters)
{
  // The limit is counted in stored characters, but the result is a length within the inserted
  // text. After 253 characters "\nb" fits 1: the break uses both free places yet is one character
  // of the input. The emoji is the reverse: it takes two UTF-16 units in the input and one stored
  // place, so after 254 characters the result is 2 and the pair is not split.
  struct {
    const char* name;
    QString rest;
    QString inserted;
    qsizetype fits;
  } rows[] = {
      {"empty note", "", QString(300, 'a'), 255},
      {"all fits", QString(100, 'a'), QString(155, 'b'), 155},
      {"full", QString(255, 'a'), "b", 0},
      {"line break needs two", QString(254, 'a'), "\n", 0},
      {"line break fits", QString(253, 'a'), "\nb", 1},
      {"line breaks in the rest count two", "a\nb", QString(255, 'c'), 251},
      {"a character beyond the BMP is one stored \"?\"", QString(254, 'a'), QString::fromUtf8("😀x"), 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(FittingTermNoteInsert(r.rest, r.inserted), r.fits);
  }
}

} // namespace
