/*
 * Checks the holiday and special day names, the region list, month lengths and the shortening of
 * text. Hand-picked rows cover the exceptions, such as a law that starts in a certain year or two
 * names that meet on one date. A second calculation of Easter and of each state's holidays, kept
 * in this file, is then compared with the program day by day. Region 0 stands for no state, 1 to
 * 16 for the states and 17 for all of them. The short form of IsHoliday reads the global
 * HolidayRegion, so the test that changes it puts it back.
 */
#include "WPHolidays.h"

#include "VarUnit.h"

#include <QFont>
#include <QFontMetrics>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Easter by the anonymous Gregorian algorithm (Meeus/Jones/Butcher), written apart from
// the Gauss form the program uses, so a wrong century term cannot hide in both.
QDate AnonymousGregorianEaster(int y)
{
  // Traced for 2019: a = 5, b = 20, c = 19, d = 5, e = 0, f = 1, g = 6, h = 119 % 30 = 29, i = 4,
  // k = 3, l = 8 % 7 = 1 and m = 0. The sum 29 + 1 + 114 = 144 gives month 144 / 31 = 4 and day
  // 144 % 31 + 1 = 21, so 21 April.
  const int a = y % 19;
  const int b = y / 100;
  const int c = y % 100;
  const int d = b / 4;
  const int e = b % 4;
  const int f = (b + 8) / 25;
  const int g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4;
  const int k = c % 4;
  // h is at most 29 and k at most 3, so the 32 keeps the dividend from going below zero; in C++ a
  // negative dividend would give a negative remainder.
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  // With h, l and m all 0 the sum is 114, which gives month 3 and day 21 + 1 = 22: 22 March, the
  // earliest Easter there is.
  const int month = (h + l - 7 * m + 114) / 31;
  const int day = (h + l - 7 * m + 114) % 31 + 1;
  return QDate(y, month, day);
}

// Takes day, month, year, the order in which German dates are written, so the tables below read
// naturally.
QDate D(int d, int m, int y) { return QDate(y, m, d); }

} // namespace

// 1583 is the first full year of the Gregorian calendar. The Sunday check rests on QDate's own
// weekday and so does not depend on either algorithm.
TEST(EasterDate, AgreesWithTheAnonymousAlgorithmFrom1583To2400)
{
  for (int year = 1583; year <= 2400; ++year) {
    SCOPED_TRACE(year);
    const QDate easter = EasterDate(year);
    ASSERT_EQ(easter, AnonymousGregorianEaster(year));
    ASSERT_EQ(easter.dayOfWeek(), Qt::Sunday);
  }
}

TEST(EasterDate, KnownYearsIncludingBothAprilCorrections)
{
  const struct {
    int Year;
    QDate Easter;
    const char* Why;
  } rows[] = {
    {2019, D(21, 4, 2019), "ordinary April date"},
    {2008, D(23, 3, 2008), "early March date"},
    {1981, D(19, 4, 1981), "26 April becomes 19 April"},
    {1954, D(18, 4, 1954), "25 April becomes 18 April"},
    {2100, D(28, 3, 2100), "century terms change after 2099"},
    {1899, D(2, 4, 1899), "century terms before 1900"},
    {2000, D(23, 4, 2000), "leap century"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Why);
    EXPECT_EQ(EasterDate(row.Year), row.Easter);
  }
  // QDate has no year 0, so the caller must get an invalid date and not some arbitrary day.
  EXPECT_FALSE(EasterDate(0).isValid());
}

// An empty name means no holiday. The first row works out as Easter on 23 March 2008 plus 39 days,
// which is 1 May. The autumn days count back from the fourth Advent: 18 December 2016 less 28 days
// is 20 November, less 32 is the 16th and less 35 the 13th.
TEST(HolidayName, CasesOfRegionsDatesAndYearBoundaries)
{
  const struct {
    QDate Day;
    int Region;
    const char* Name;
  } rows[] = {
    // Ascension on 1 May wins over May Day.
    {D(1, 5, 2008), 0, "Christi Himmelfahrt"},
    {D(1, 5, 2009), 0, "Maifeiertag"},
    {D(19, 4, 2019), 0, "Karfreitag"},
    {D(1, 11, 2019), 0, ""},
    {D(1, 11, 2019), 17, "Allerheiligen"},
    {D(1, 11, 2019), 1, "Allerheiligen"},
    {D(1, 11, 2019), 7, ""},
    // Fronleichnam by state law: not in Berlin, Sachsen or Thüringen.
    {D(20, 6, 2019), 2, "Fronleichnam"},
    {D(20, 6, 2019), 7, "Fronleichnam"},
    {D(20, 6, 2019), 3, ""},
    {D(20, 6, 2019), 13, ""},
    {D(20, 6, 2019), 16, ""},
    {D(20, 6, 2019), 0, ""},
    {D(20, 6, 2019), 17, "Fronleichnam"},
    // Reformationstag: the northern states from 2018, every state in 2017.
    {D(31, 10, 2016), 5, ""},
    {D(31, 10, 2016), 4, "Reformationstag"},
    {D(31, 10, 2017), 2, "Reformationstag"},
    {D(31, 10, 2017), 0, "Reformationstag"},
    {D(31, 10, 2018), 2, ""},
    {D(31, 10, 2018), 5, "Reformationstag"},
    {D(31, 10, 2018), 6, "Reformationstag"},
    {D(31, 10, 2018), 9, "Reformationstag"},
    {D(31, 10, 2018), 15, "Reformationstag"},
    {D(31, 10, 2018), 0, ""},
    // Frauentag: Berlin from 2019, Mecklenburg-Vorpommern from 2023.
    {D(8, 3, 2018), 3, ""},
    {D(8, 3, 2019), 3, "Internationaler Frauentag"},
    {D(8, 3, 2022), 8, ""},
    {D(8, 3, 2023), 8, "Internationaler Frauentag"},
    {D(8, 3, 2023), 4, ""},
    {D(8, 3, 2019), 17, "Internationaler Frauentag"},
    // Weltkindertag in Thüringen from 2019.
    {D(20, 9, 2018), 16, ""},
    {D(20, 9, 2019), 16, "Weltkindertag"},
    {D(20, 9, 2019), 13, ""},
    // Berlin's one-off days.
    {D(8, 5, 2019), 3, ""},
    {D(8, 5, 2020), 3, "Tag der Befreiung"},
    {D(8, 5, 2021), 3, ""},
    {D(8, 5, 2025), 3, "Tag der Befreiung"},
    {D(8, 5, 2025), 17, "Tag der Befreiung"},
    {D(8, 5, 2025), 4, ""},
    // Sunday rules around the fourth Advent.
    {D(20, 11, 2016), 0, "Totensonntag"},
    {D(16, 11, 2016), 13, "Buß- und Bettag"},
    {D(16, 11, 2016), 2, ""},
    {D(26, 11, 2017), 0, "Totensonntag"},
    {D(22, 11, 2017), 17, "Buß- und Bettag"},
    {D(13, 11, 2016), 0, "Volkstrauertag"},
    // A region outside the list gets only the days that hold everywhere.
    {D(25, 12, 2019), 42, "1. Weihnachtsfeiertag"},
    {D(1, 11, 2019), -1, ""},
    {QDate(), 17, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(QString("%1 region %2").arg(row.Day.toString("dd.MM.yyyy")).arg(row.Region).toStdString());
    EXPECT_EQ(HolidayName(row.Day, row.Region), QString::fromUtf8(row.Name));
    // Ties both functions together: a day counts as a holiday exactly when it has a name.
    EXPECT_EQ(IsHoliday(row.Day, row.Region), *row.Name != '\0');
  }
}

namespace {

// Which states have which regional days, written per state as a reader of the state
// laws would list them, apart from the program's table (which lists states per day).
QStringList RegionalDays(int region, int year)
{
  // Returns names without dates; ExpectedHolidays adds the dates. Region 17 is not handled here,
  // since the caller builds it from the 16 states.
  QStringList days;
  switch (region) {
  case 1: days << "Heilige 3 Könige" << "Fronleichnam" << "Allerheiligen"; break;
  case 2: days << "Heilige 3 Könige" << "Fronleichnam" << "Mariä Himmelfahrt" << "Allerheiligen"; break;
  case 3:
    if (year >= 2019) days << "Internationaler Frauentag";
    if (year == 2020 || year == 2025) days << "Tag der Befreiung";
    break;
  case 4: days << "Reformationstag"; break;
  case 7: days << "Fronleichnam"; break;
  case 8:
    days << "Reformationstag";
    if (year >= 2023) days << "Internationaler Frauentag";
    break;
  case 5: case 6: case 9: case 15:
    if (year >= 2018) days << "Reformationstag";
    break;
  case 10: case 11: days << "Fronleichnam" << "Allerheiligen"; break;
  case 12: days << "Fronleichnam" << "Mariä Himmelfahrt" << "Allerheiligen"; break;
  case 13: days << "Reformationstag" << "Buß- und Bettag"; break;
  case 14: days << "Heilige 3 Könige" << "Reformationstag"; break;
  case 16:
    days << "Reformationstag";
    if (year >= 2019) days << "Weltkindertag";
    break;
  default: break;
  }
  // In 2017 the day holds for region 0 as well, which otherwise has no regional days. The contains
  // test avoids a second entry for states that already list it, such as region 4.
  if (year == 2017 && !days.contains("Reformationstag"))
    days << "Reformationstag";
  return days;
}

// Works in two steps: a table gives every name its date for the year, then the names that hold in
// the region are turned round into a map from date to name. That is the same shape the test
// collects from the program.
QMap<QDate, QString> ExpectedHolidays(int region, int year)
{
  const QDate easter = AnonymousGregorianEaster(year);
  // Walks back from 24 December to the nearest Sunday, which is the fourth Advent. In 2019 the
  // 24th is a Tuesday, so it stops at the 22nd; in 2017 the 24th is itself a Sunday and no step is
  // taken.
  QDate advent4(year, 12, 24);
  while (advent4.dayOfWeek() != Qt::Sunday)
    advent4 = advent4.addDays(-1);
  // The names are the keys and must match the lists letter for letter. A misspelt one would look
  // up an invalid date and add an entry that no real day can match.
  const QMap<QString, QDate> dates = {
    {"Karfreitag", easter.addDays(-2)},
    {"Ostersonntag", easter},
    {"Ostermontag", easter.addDays(1)},
    {"Christi Himmelfahrt", easter.addDays(39)},
    {"Pfingstsonntag", easter.addDays(49)},
    {"Pfingstmontag", easter.addDays(50)},
    {"Fronleichnam", easter.addDays(60)},
    {"Neujahr", QDate(year, 1, 1)},
    {"Heilige 3 Könige", QDate(year, 1, 6)},
    {"Internationaler Frauentag", QDate(year, 3, 8)},
    {"Tag der Befreiung", QDate(year, 5, 8)},
    {"Mariä Himmelfahrt", QDate(year, 8, 15)},
    {"Weltkindertag", QDate(year, 9, 20)},
    {"Tag der Deutschen Einheit", QDate(year, 10, 3)},
    {"Reformationstag", QDate(year, 10, 31)},
    {"Allerheiligen", QDate(year, 11, 1)},
    {"Volkstrauertag", advent4.addDays(-35)},
    {"Buß- und Bettag", advent4.addDays(-32)},
    {"Totensonntag", advent4.addDays(-28)},
    {"1. Weihnachtsfeiertag", QDate(year, 12, 25)},
    {"2. Weihnachtsfeiertag", QDate(year, 12, 26)},
  };
  QStringList names = {"Karfreitag", "Ostersonntag", "Ostermontag", "Christi Himmelfahrt",
                       "Pfingstsonntag", "Pfingstmontag", "Neujahr", "Tag der Deutschen Einheit",
                       "1. Weihnachtsfeiertag", "2. Weihnachtsfeiertag", "Totensonntag",
                       "Volkstrauertag"};
  if (region == 17) {
    // Region 17 is the union of the states' days for that year, so a day that a single state
    // introduces appears here from the same year on.
    for (int state = 1; state <= 16; ++state)
      for (const QString& day : RegionalDays(state, year))
        if (!names.contains(day)) names << day;
  } else {
    names << RegionalDays(region, year);
  }
  QMap<QDate, QString> expected;
  for (const QString& name : names)
    expected[dates.value(name)] = name;
  // The order of these two lines matters, as the later one overwrites. Ascension may have been
  // replaced by May Day a moment ago, so it is written once more. In a year like 2008 the reverse
  // order would leave "Maifeiertag" on 1 May.
  expected[QDate(year, 5, 1)] = "Maifeiertag";
  expected[easter.addDays(39)] = "Christi Himmelfahrt"; // wins when it falls on 1 May
  return expected;
}

} // namespace

// Comparing whole maps catches a missing holiday as well as an extra one; a name on the wrong date
// shows up as both.
TEST(HolidayName, EveryDayOfEveryRegionFrom2014To2027)
{
  for (int year = 2014; year <= 2027; ++year) {
    for (int region = 0; region < HolidayRegionCount; ++region) {
      SCOPED_TRACE(QString("%1 region %2").arg(year).arg(region).toStdString());
      const QMap<QDate, QString> expected = ExpectedHolidays(region, year);
      QMap<QDate, QString> found;
      // The loop ends when the year changes, so leap years need no special case.
      for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1)) {
        const QString name = HolidayName(day, region);
        if (!name.isEmpty())
          found[day] = name;
        ASSERT_EQ(IsHoliday(day, region), !name.isEmpty());
      }
      EXPECT_EQ(found, expected);
    }
  }
}

TEST(IsHoliday, ReadsTheRegionSettingAtEachCall)
{
  // The old region is put back at the end. The checks in between are EXPECT and not ASSERT,
  // because a failed ASSERT would leave the test before that line.
  const int saved = HolidayRegion;
  const QDate allSaints(2019, 11, 1);
  HolidayRegion = 0;
  EXPECT_FALSE(IsHoliday(allSaints));
  HolidayRegion = 2;
  EXPECT_TRUE(IsHoliday(allSaints));
  // The Sundays of the list count in every region.
  HolidayRegion = 7;
  EXPECT_TRUE(IsHoliday(EasterDate(2019)));
  EXPECT_TRUE(IsHoliday(EasterDate(2019).addDays(49)));
  // An ordinary Sunday is no holiday; Easter Sunday and Whit Sunday above count because they are
  // in the list.
  EXPECT_FALSE(IsHoliday(QDate(2019, 11, 3)));
  HolidayRegion = saved;
}

TEST(HolidayRegionNames, ListsNoneTheStatesAlphabeticallyAndAll)
{
  const QStringList names = HolidayRegionNames();
  // Must stop the test on failure, since the lines below index into the list.
  ASSERT_EQ(names.size(), HolidayRegionCount);
  EXPECT_EQ(names.first(), "Kein Bundesland");
  EXPECT_EQ(names.last(), "Alle Bundesländer");
  EXPECT_EQ(names[3], "Berlin");
  EXPECT_EQ(names[16], "Thüringen");
  QStringList states = names.mid(1, 16);
  QStringList sorted = states;
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
    return QString::localeAwareCompare(a, b) < 0;
  });
  EXPECT_EQ(states, sorted);
}

// The carnival and Easter days are offsets from Easter. For 21 April 2019, 48 days back is
// Rosenmontag on 4 March and 7 days back Palmsonntag on 14 April. The first Advent lies 21 days
// before the fourth: 24 December 2017 gives 3 December.
TEST(SpecialDayName, CasesOfTheList)
{
  const struct {
    QDate Day;
    const char* Name;
  } rows[] = {
    {D(14, 2, 2018), "Valentinstag"}, // also Ash Wednesday that year
    {D(12, 2, 2018), "Rosenmontag"},
    {D(13, 2, 2018), "Fastnacht"},
    {D(4, 3, 2019), "Rosenmontag"},
    {D(5, 3, 2019), "Fastnacht"},
    {D(6, 3, 2019), "Aschermittwoch"},
    {D(14, 4, 2019), "Palmsonntag"},
    {D(18, 4, 2019), "Gründonnerstag"},
    {D(6, 10, 2019), "Erntedankfest"},
    {D(1, 10, 2017), "Erntedankfest"}, // the 1st itself is a Sunday
    {D(27, 11, 2016), "1. Advent"},
    {D(3, 12, 2017), "1. Advent"},
    {D(10, 12, 2017), "2. Advent"},
    {D(17, 12, 2017), "3. Advent"},
    {D(24, 12, 2017), "4. Advent"}, // wins over Heiligabend
    {D(18, 12, 2016), "4. Advent"},
    {D(24, 12, 2019), "Heiligabend"},
    {D(31, 12, 2019), "Silvester"},
    {D(15, 2, 2019), ""},
    {QDate(), ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Day.toString("dd.MM.yyyy").toStdString());
    EXPECT_EQ(SpecialDayName(row.Day), QString::fromUtf8(row.Name));
  }
}

// For 2008, Easter on 23 March plus 49 days is 11 May, which is also the second Sunday of May, so
// Muttertag moves a week forward to the 4th.
TEST(SpecialDayName, MuttertagIsTheSecondSundayOfMayUnlessThatIsWhitSunday)
{
  const struct {
    int Year;
    QDate Muttertag;
  } rows[] = {
    {2008, D(4, 5, 2008)}, // 11 May 2008 is Whit Sunday
    {2019, D(12, 5, 2019)},
    {2024, D(12, 5, 2024)},
    {2027, D(9, 5, 2027)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Year);
    EXPECT_EQ(SpecialDayName(row.Muttertag), "Muttertag");
  }
  // Over two centuries: exactly one Muttertag per year, a Sunday in May, never on Whit
  // Sunday, which keeps its holiday name.
  for (int year = 1900; year <= 2100; ++year) {
    SCOPED_TRACE(year);
    int found = 0;
    // The search starts in late April so that a Muttertag moved too far would be found and fail
    // the month check.
    for (QDate day(year, 4, 25); day.month() <= 5; day = day.addDays(1)) {
      if (SpecialDayName(day) != "Muttertag")
        continue;
      ++found;
      EXPECT_EQ(day.dayOfWeek(), Qt::Sunday);
      EXPECT_EQ(day.month(), 5);
      EXPECT_NE(day, EasterDate(year).addDays(49));
      // The second Sunday falls on the 8th to the 14th, and one moved a week earlier on the 1st to
      // the 7th.
      EXPECT_TRUE(day.day() <= 14 && day.day() >= 1);
    }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(HolidayName(EasterDate(year).addDays(49), 0), "Pfingstsonntag");
  }
}

// Months outside 1 to 12 give 0 days. 1900 and 2000 separate the century rule from the rule for
// 400 years.
TEST(DaysOfMonth, GregorianLeapYearsAndMonthsOutsideTheYear)
{
  const struct {
    int Year, Month, Days;
  } rows[] = {
    {2000, 2, 29}, {1900, 2, 28}, {2024, 2, 29}, {2023, 2, 28}, {2023, 1, 31},
    {2023, 4, 30}, {2023, 12, 31}, {2023, 0, 0}, {2023, 13, 0}, {2023, -1, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(QString("%1-%2").arg(row.Year).arg(row.Month).toStdString());
    EXPECT_EQ(DaysOfMonth(row.Year, row.Month), row.Days);
  }
  EXPECT_TRUE(IsLeapYear(2400));
  EXPECT_FALSE(IsLeapYear(2100));
}

// The widths are measured with the font in use, not written as numbers, because another font may
// stand in where Tahoma is not installed.
TEST(ShortenText, KeepsShortTextsAndCutsLongOnesWithDots)
{
  QFont font("Tahoma");
  font.setPointSize(8);
  const QFontMetrics fm(font);
  const QString text = "Tag der Deutschen Einheit";

  EXPECT_EQ(ShortenText(fm, 0, QString()), QString());
  // ShortenText sets 22 pixels of the width aside, so a text with 23 to spare stays whole.
  EXPECT_EQ(ShortenText(fm, fm.horizontalAdvance(text) + 23, text), text);

  // Leaves exactly the width of "Tag der" for the characters once the 22 pixels are taken off.
  const int maxWidth = fm.horizontalAdvance("Tag der") + 22;
  const QString cut = ShortenText(fm, maxWidth, text);
  // The width is checked before a character is added: the prefix reaches the limit.
  ASSERT_TRUE(cut.endsWith("..."));
  const QString prefix = cut.chopped(3);
  EXPECT_TRUE(text.startsWith(prefix));
  // Together these two lines fix the cut: the prefix reaches the limit, and with one character
  // less it would not. The dots come on top of that width.
  EXPECT_GE(fm.horizontalAdvance(prefix), maxWidth - 22);
  EXPECT_LT(fm.horizontalAdvance(prefix.chopped(1)), maxWidth - 22);
}
