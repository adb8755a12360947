// The birthday periods, the scan over contacts and the ages, on dates picked for their
// edges: a Monday, the turn of the year, 29 February.
#include "BirthdayRules.h"
#include "FuncUnit.h"

#include <gtest/gtest.h>

namespace {

// The date stays free text, as a record stores it, so malformed dates can be passed in. The phone
// number contains the ID and so shows which record an entry was filled from.
TContactData Born(const QString& id, const QString& date, const QString& first = "Anna",
                  const QString& last = "Berger")
{
  TContactData c;
  c.IDNr = id;
  c.FirstName = first;
  c.LastName = last;
  c.BirthDate = date;
  c.TelNumbers[0] = "0431 " + id;
  return c;
}

// One string compares both which contacts were found and in which order.
QString Ids(const QList<TBirthdayEntry>& entries)
{
  QStringList ids;
  for (const TBirthdayEntry& e : entries)
    ids << e.IDNr;
  return ids.join(' ');
}

// Weeks run from Monday to Sunday and both ends belong to the period. 31 December 2026 is a
// Thursday, so its week goes from 28 December to 3 January.
TEST(BirthdayPeriods, EachChoiceAtItsEdges)
{
  using C = TBirthdayChoice;
  const QDate monday(2026, 12, 14), dec28(2026, 12, 28), dec31(2026, 12, 31), feb29(2028, 2, 29);
  struct {
    const char* what;
    C choice;
    QDate today, start, end;
  } rows[] = {
      {"today", C::Today, monday, monday, monday},
      {"tomorrow over the year", C::Tomorrow, dec31, {2027, 1, 1}, {2027, 1, 1}},
      {"this week on its Monday", C::ThisWeek, monday, monday, {2026, 12, 20}},
      {"next week from a Monday", C::NextWeek, monday, {2026, 12, 21}, {2026, 12, 27}},
      {"this week over the year", C::ThisWeek, dec31, dec28, {2027, 1, 3}},
      {"next week from 28 December", C::NextWeek, dec28, {2027, 1, 4}, {2027, 1, 10}},
      {"this month in December", C::ThisMonth, dec31, {2026, 12, 1}, dec31},
      {"next month in December", C::NextMonth, dec31, {2027, 1, 1}, {2027, 1, 31}},
      {"next month from 29 February", C::NextMonth, feb29, {2028, 3, 1}, {2028, 3, 31}},
      {"this month in a leap February", C::ThisMonth, feb29, {2028, 2, 1}, feb29},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(BirthdayPeriod(r.choice, r.today), (TBirthdayPeriod{r.start, r.end}));
  }
  // One text for each of the six choices used in the table; a new choice needs its text and a new
  // count here.
  EXPECT_EQ(BirthdayChoiceTexts().size(), 6);
}

TEST(BirthdayScan, AWeekOverTheYearListsDecemberBeforeJanuary)
{
  const QList<TContactData> contacts = {Born("000001", "02.01.1980"), Born("000002", "30.12.1975"),
                                        Born("000003", "04.01.1990"), Born("000004", "15.06.1970"),
                                        Born("000005", "28.12.2001")};
  // The period is 28 December to 3 January, so 4 January is one day too late. Entries are ordered
  // by the coming birthday with its year; by day and month alone, 2 January would come first.
  const auto entries = BirthdayEntries(contacts, BirthdayPeriod(TBirthdayChoice::ThisWeek, QDate(2026, 12, 31)));
  EXPECT_EQ(Ids(entries), "000005 000002 000001");
  EXPECT_EQ(entries[0].Next, QDate(2026, 12, 28));
  EXPECT_EQ(entries[2].Next, QDate(2027, 1, 2));
}

TEST(BirthdayScan, NextMonthInDecemberIsJanuaryByDay)
{
  // 31 December and 1 February lie one day outside the period on either side.
  const QList<TContactData> contacts = {Born("000001", "20.01.1980"), Born("000002", "3.1.1975"),
                                        Born("000003", "31.12.1990"), Born("000004", "01.02.1970")};
  const auto entries = BirthdayEntries(contacts, BirthdayPeriod(TBirthdayChoice::NextMonth, QDate(2026, 12, 10)));
  EXPECT_EQ(Ids(entries), "000002 000001");
  EXPECT_EQ(entries[0].BirthDate, "03.01.1975"); // stored leniently, shown in the fixed form
}

TEST(BirthdayScan, TwentyNinthOfFebruaryInLeapAndCommonYears)
{
  // Someone born on 29 February is listed on the 28th in a common year and on the 29th in a leap
  // year, on one day in each. The two neighbours show that ordinary birthdays do not move along.
  const QList<TContactData> contacts = {Born("000001", "29.02.1996"), Born("000002", "28.02.1990"),
                                        Born("000003", "01.03.1985")};
  struct {
    const char* what;
    QDate today;
    QString ids;
  } rows[] = {
      {"common year: the 28th", {2027, 2, 28}, "000001 000002"},
      {"common year: not on 1 March", {2027, 3, 1}, "000003"},
      {"leap year: the 29th", {2028, 2, 29}, "000001"},
      {"leap year: not on the 28th", {2028, 2, 28}, "000002"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(Ids(BirthdayEntries(contacts, BirthdayPeriod(TBirthdayChoice::Today, r.today))), r.ids);
  }
}

TEST(BirthdayScan, NamesAndSkippedRecords)
{
  // A first name of one blank counts as empty, so the firm has to supply the name.
  TContactData firm = Born("000001", "01.02.1970", " ", "");
  firm.Firma = "Nordlicht GmbH";
  // 31 February, an empty date and plain words are dropped without an error; three of the six
  // records remain.
  const QList<TContactData> contacts = {firm, Born("000002", "01.02.1971", "", "Berger"),
                                        Born("000003", "31.02.1970"), Born("000004", ""),
                                        Born("000005", "kein Datum"), Born("000006#x", "01.02.1972", "A#B", "C#D")};
  const auto entries = BirthdayEntries(contacts, {QDate(2026, 2, 1), QDate(2026, 2, 1)});
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0].Name, "Nordlicht GmbH");
  EXPECT_EQ(entries[1].Name, "Berger") << "no leading blank without a first name";
  // A "#" in a field moves nothing: the entry keeps its fields apart.
  EXPECT_EQ(entries[2].IDNr, "000006#x");
  EXPECT_EQ(entries[2].Name, "A#B C#D");
  EXPECT_EQ(entries[2].Phone, "0431 000006#x");
}

TEST(BirthdayAge, TheDayBeforeAndOnTheBirthday)
{
  // value(0) gives a default entry if the scan finds nothing, so the checks below fail instead of
  // reading past the end of the list.
  const TBirthdayEntry e = BirthdayEntries({Born("000001", "16.12.1980")}, {QDate(2026, 12, 16), QDate(2026, 12, 16)})
                               .value(0);
  // The age goes up on the birthday itself: 2026 - 1980 = 46, but one less on the day before.
  struct {
    QDate today;
    const char* line;
  } rows[] = {{{2026, 12, 15}, "16.12.1980 (45 Jahre)"}, {{2026, 12, 16}, "16.12.1980 (46 Jahre)"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(BirthdayDateLine(e, r.today), r.line);
  }
  // The flag chooses between the bracketed form with "Jahre" and the bare number.
  EXPECT_EQ(AgeText("16.12.1980", true, QDate(2026, 12, 15)), "(45 Jahre)");
  EXPECT_EQ(AgeText("16.12.1980", false, QDate(2026, 12, 16)), "46");
  // The age follows the same rule as the scan: in the common year 2027 it goes from 30 to 31 on 28
  // February, the day the birthday is listed.
  EXPECT_EQ(AgeText("29.02.1996", false, QDate(2027, 2, 27)), "30");
  EXPECT_EQ(AgeText("29.02.1996", false, QDate(2027, 2, 28)), "31");
}

} // namespace
