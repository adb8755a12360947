/*
 * Pins down how the program writes and reads German dates, times, numbers and currency, and how it
 * rounds and folds letters, independently of the system's locale. The fixture first sets an
 * American default locale and then applies the German settings. It also holds a fake clock,
 * because a date typed without a year or with two digits is completed from today. The tests are
 * mostly tables run through one loop, and the Try functions are checked both for their answer and
 * for leaving their target alone on failure. The rounding and letter tests need neither clock nor
 * locale and do without the fixture.
 */
#include "Errors.h"
#include "FakeServices.h"
#include "GermanFormats.h"
#include "TwoDigitYearCases.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>
#include <time.h>

namespace {

// Each test starts from a locale that is as far from German as it gets, so a format that
// silently follows the locale shows up.
class GermanFormatsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The order matters: the German settings have to overrule a default locale that is already in
    // place, which the decimal comma check in the first test relies on.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SetGermanFormatSettings();
  }
  // The default locale belongs to the whole process, so it goes back to the C locale for the tests
  // that follow.
  void TearDown() override { QLocale::setDefault(QLocale::c()); }
  TFakeServices Fake;
};

} // namespace

TEST_F(GermanFormatsTest, WritesDatesAndTimesStrictlyWhateverTheLocale)
{
  EXPECT_EQ(DateToStr(QDate(2016, 3, 5)), "05.03.2016");
  EXPECT_EQ(TimeToStr(QTime(9, 5)), "09:05");
  // Seconds are cut off, not rounded: 23:59:59 stays 23:59 and does not become 00:00.
  EXPECT_EQ(TimeToStr(QTime(23, 59, 59)), "23:59");
  EXPECT_EQ(MinutesToStr(545), "09:05");
  // Minutes past the end of the day wrap around: 1445 less the 1440 of a full day leaves 5,
  // written as 00:05.
  EXPECT_EQ(MinutesToStr(1440 + 5), "00:05");
  EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2016, 3, 5), QTime(9, 5))), "05.03.2016 09:05");
  EXPECT_EQ(LongDateToStr(QDate(2016, 3, 5)), "Samstag, 5. März 2016");
  // An invalid date or time is written as empty text, so an unset field shows nothing instead of
  // raising an error.
  EXPECT_EQ(DateToStr(QDate()), "");
  EXPECT_EQ(TimeToStr(QTime()), "");
  // QLocale's default is German afterwards, so number widgets use the decimal comma.
  EXPECT_EQ(QLocale().decimalPoint(), ",");
}

TEST_F(GermanFormatsTest, DayAndMonthNamesComeFromTheFixedTable)
{
  const QStringList longDays = {"Montag", "Dienstag", "Mittwoch", "Donnerstag",
                                "Freitag", "Samstag", "Sonntag"};
  const QStringList shortDays = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
  const QStringList longMonths = {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli",
                                  "August", "September", "Oktober", "November", "Dezember"};
  const QStringList shortMonths = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                   "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  // Days count from 1 for Monday to 7 for Sunday, as in QDate::dayOfWeek, and months from 1 to 12;
  // hence the shift by one into the lists.
  for (int d = 1; d <= 7; ++d) {
    EXPECT_EQ(GermanLongDayName(d), longDays[d - 1]);
    EXPECT_EQ(GermanShortDayName(d), shortDays[d - 1]);
  }
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(GermanLongMonthName(m), longMonths[m - 1]);
    EXPECT_EQ(GermanShortMonthName(m), shortMonths[m - 1]);
  }
  // A number outside the range gives an empty name, both just below the first day and just above
  // the last month.
  EXPECT_EQ(GermanLongDayName(0), "");
  EXPECT_EQ(GermanShortMonthName(13), "");
}

TEST_F(GermanFormatsTest, FormatDateTimePatterns)
{
  // Day, hour, minute and second all have one digit, so a single pattern letter (7:4) can be told
  // from a doubled one (07:04). The quoted rows show that text between apostrophes is taken
  // literally and that a doubled apostrophe inside it yields one.
  const QDateTime at(QDate(2024, 9, 1), QTime(7, 4, 3)); // a Sunday
  const struct {
    const char* Format;
    const char* Want;
  } rows[] = {
      {"dd.MM.yyyy", "01.09.2024"},
      {"d.M.yy", "1.9.24"},
      {"ddd, d. MMM", "So, 1. Sep"},
      {"dddd, d. MMMM yyyy", "Sonntag, 1. September 2024"},
      {"hh:mm:ss", "07:04:03"},
      {"H:m", "7:4"},
      {"ddMMyy", "010924"},
      {"'Woche' d 'um' hh 'Uhr'", "Woche 1 um 07 Uhr"},
      {"'O''Brien' d", "O'Brien 1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Format);
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(row.Format), at), QString::fromUtf8(row.Want));
  }
}

TEST_F(GermanFormatsTest, PlacesTwoDigitYearsAroundTodayOrInThePast)
{
  // The expected dates in the shared table hold only for its own notion of today, so the clock has
  // to stand there before the loop.
  Fake.Clock.Set(TwoDigitYear::Today());
  for (const TwoDigitYear::TCase& c : TwoDigitYear::Cases) {
    SCOPED_TRACE(c.Typed);
    const QString typed = QString::fromLatin1(c.Typed);
    QDate around;
    EXPECT_EQ(TryStrToDate(typed, around), c.AroundToday.isValid());
    // The same result as the call without a third argument shows that AroundToday is the default.
    EXPECT_EQ(TryStrToDate(typed, around, TTwoDigitYear::AroundToday), c.AroundToday.isValid());
    if (c.AroundToday.isValid()) {
      EXPECT_EQ(around, c.AroundToday);
    }
    // The parser places the year only; that a full year after today is no birth date is
    // the birth date's own rule.
    QDate past;
    const bool read = TryStrToDate(typed, past, TTwoDigitYear::NotAfterToday);
    // Rows without a past date are left unchecked here, since the parser may still accept a full
    // year that lies after today.
    if (c.InThePast.isValid()) {
      EXPECT_TRUE(read);
      EXPECT_EQ(past, c.InThePast);
    }
  }
  // The clock moves the window: the same text a day later is this year's day.
  Fake.Clock.Set(QDate(2026, 12, 17));
  // On this day 17.12.26 is today itself, which still counts as not after today, so the year stays
  // 2026 and does not fall back to 1926.
  QDate d;
  ASSERT_TRUE(TryStrToDate("17.12.26", d, TTwoDigitYear::NotAfterToday));
  EXPECT_EQ(d, QDate(2026, 12, 17));
  // In January 2000 the 29 February of "00" is still to come, and 1900 has none.
  Fake.Clock.Set(QDate(2000, 1, 10));
  // The year 2000 would put the day after 10 January 2000, so it moves back a century; 29.02.1900
  // does not exist and the read fails. The 9 January is already past and stays in 2000.
  EXPECT_FALSE(TryStrToDate("29.2.00", d, TTwoDigitYear::NotAfterToday));
  ASSERT_TRUE(TryStrToDate("9.1.00", d, TTwoDigitYear::NotAfterToday));
  EXPECT_EQ(d, QDate(2000, 1, 9));
}

TEST_F(GermanFormatsTest, ReadsDatesLeniently)
{
  // The window runs from 1976, 50 years back, to 2075, 49 years ahead, so "76" and "75" land a
  // century apart. This date also supplies the year for "5.3".
  Fake.Clock.Set(QDate(2026, 6, 15));
  const struct {
    const char* Text;
    QDate Want; // invalid = not a date
  } rows[] = {
      {"05.03.2016", QDate(2016, 3, 5)},
      {"1.2.1970", QDate(1970, 2, 1)},
      {" 1.2.1970 ", QDate(1970, 2, 1)},
      {"29.02.2024", QDate(2024, 2, 29)},
      // Two-digit years lie within 50 years of today (2026): 76..99 -> 19xx, 00..75 -> 20xx.
      {"01.02.99", QDate(1999, 2, 1)},
      {"01.02.76", QDate(1976, 2, 1)},
      {"01.02.75", QDate(2075, 2, 1)},
      {"01.02.05", QDate(2005, 2, 1)},
      // Without a year: this year.
      {"5.3", QDate(2026, 3, 5)},
      {"5.3.", QDate(2026, 3, 5)},
      {"31.02.2016", QDate()},
      {"29.02.2023", QDate()},
      {"32.01.2016", QDate()},
      {"01.13.2016", QDate()},
      {"00.01.2016", QDate()},
      {"1.2.197", QDate()},
      {"1.2.19700", QDate()},
      {"2016-03-05", QDate()},
      {"05/03/2016", QDate()},
      {"5.3.2016 10:00", QDate()},
      {"a.b.cccc", QDate()},
      {"", QDate()},
      {"5", QDate()},
      {"+5.3.2016", QDate()},
      {"٥.٣.٢٠١٦", QDate()}, // digits of another script are not ours
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Text);
    // The start value is a valid date that no row expects, so a target touched by a failed read is
    // noticed below.
    QDate got(1900, 1, 1);
    const bool ok = TryStrToDate(QString::fromUtf8(row.Text), got);
    EXPECT_EQ(ok, row.Want.isValid());
    // The plain check has to agree with the parser on each row, or a field could accept text that
    // later fails to convert.
    EXPECT_EQ(IsValidDateText(QString::fromUtf8(row.Text)), row.Want.isValid());
    if (row.Want.isValid()) {
      EXPECT_EQ(got, row.Want);
    } else {
      EXPECT_EQ(got, QDate(1900, 1, 1)) << "a failed read must leave the target alone";
    }
  }
}

TEST_F(GermanFormatsTest, ReadsTimesLeniently)
{
  const struct {
    const char* Text;
    QTime Want;
  } rows[] = {
      {"9:05", QTime(9, 5)},
      {"09:05", QTime(9, 5)},
      {"9:5", QTime(9, 5)},
      {"9", QTime(9, 0)},
      {"23:59:59", QTime(23, 59, 59)},
      {" 0:00 ", QTime(0, 0)},
      {"24:00", QTime()},
      {"12:60", QTime()},
      {"12:00:60", QTime()},
      {"12.00", QTime()},
      {"12:", QTime()},
      {":30", QTime()},
      {"123:00", QTime()},
      {"-1:00", QTime()},
      {"12:00 PM", QTime()},
      {"", QTime()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Text);
    QTime got;
    EXPECT_EQ(TryStrToTime(QString::fromUtf8(row.Text), got), row.Want.isValid());
    if (row.Want.isValid()) {
      EXPECT_EQ(got, row.Want);
    }
  }
  // Seconds are read but dropped: 17:45:59 gives 17 * 60 + 45 = 1065 minutes.
  int minutes = -1;
  EXPECT_TRUE(TryStrToMinutes("17:45:59", minutes));
  EXPECT_EQ(minutes, 17 * 60 + 45);
}

TEST_F(GermanFormatsTest, BadInputRaisesTheConversionErrorWithTheGermanText)
{
  const struct {
    std::function<void()> Convert;
    const char* Text;
  } rows[] = {
      {[] { StrToDate("31.02.2016"); }, "'31.02.2016' ist kein gültiges Datum"},
      {[] { StrToTime("25:00"); }, "'25:00' ist keine gültige Uhrzeit"},
      {[] { StrToDateTime("05.03.2016 9:61"); }, "'05.03.2016 9:61' ist kein gültiges Datum und Uhrzeit"},
      {[] { StrToInt("12a"); }, "'12a' ist kein gültiger Integerwert"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Text);
    try {
      row.Convert();
      // Reached only when the conversion returned normally; without this line a missing exception
      // would pass unnoticed.
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(row.Text));
    }
  }
  EXPECT_EQ(StrToDate("5.3.2016"), QDate(2016, 3, 5));
  EXPECT_EQ(StrToDateTime("5.3.2016 9:05"), QDateTime(QDate(2016, 3, 5), QTime(9, 5)));
  // A date without a time is read as midnight of that day, whereas an unreadable time, such as
  // 9:61 above, rejects the whole text.
  EXPECT_EQ(StrToDateTime("5.3.2016"), QDateTime(QDate(2016, 3, 5), QTime(0, 0)));
}

TEST_F(GermanFormatsTest, TimesInTheSpringGapStillReadAndDatesStillFormat)
{
  // Tests run in Europe/Berlin: on 29.03.2026 the clock jumps from 02:00 to 03:00.
  QDateTime at;
  // 02:30 does not exist on that day. It is moved on by the missing hour to 03:30 and not refused,
  // so the stored moment is valid and is written back as 03:30.
  ASSERT_TRUE(TryStrToDateTime("29.03.2026 02:30", at));
  ASSERT_TRUE(at.isValid());
  EXPECT_EQ(at, QDateTime(QDate(2026, 3, 29), QTime(3, 30)));
  EXPECT_EQ(DateTimeToStr(at), "29.03.2026 03:30");
  // Where midnight does not exist (São Paulo, 04.11.2018), the date still writes and reads.
  const QByteArray oldTz = qgetenv("TZ");
  // Changing the variable is not enough: tzset has to run afterwards for the C library to take up
  // the new zone, and once more when the old value is put back.
  qputenv("TZ", "America/Sao_Paulo");
  ::tzset();
  // This checks the premise. With zone data that lacks the gap, the lines below would pass without
  // testing anything.
  ASSERT_FALSE(QDateTime(QDate(2018, 11, 4), QTime(0, 0)).isValid()) << "the zone must have the gap";
  EXPECT_EQ(DateToStr(QDate(2018, 11, 4)), "04.11.2018");
  EXPECT_EQ(LongDateToStr(QDate(2018, 11, 4)), "Sonntag, 4. November 2018");
  EXPECT_TRUE(TryStrToDateTime("04.11.2018", at));
  EXPECT_TRUE(at.isValid());
  qputenv("TZ", oldTz);
  ::tzset();
}

TEST(Rounding, FarOutValuesDoNotOverflow)
{
  // Converting a double beyond the target range to an integer is undefined in C++, so such values
  // have to be caught first: they stop at the largest or smallest 64-bit number, and NaN becomes
  // 0.
  EXPECT_EQ(RoundHalfEven(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(RoundHalfEven(-1e300), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST_F(GermanFormatsTest, IntegersWithinThirtyTwoBits)
{
  const struct {
    const char* Text;
    bool Ok;
    int Want;
  } rows[] = {
      {"0", true, 0},
      {" -17 ", true, -17},
      {"+5", true, 5},
      {"2147483647", true, std::numeric_limits<int>::max()},
      {"-2147483648", true, std::numeric_limits<int>::min()},
      {"2147483648", false, 0},
      {"99999999999999999999", false, 0},
      {"-", false, 0},
      {"1.000", false, 0},
      {"", false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Text);
    // 123 marks an untouched target: a refused text, such as 2147483648, which is one above the
    // largest int, must leave it in place.
    int got = 123;
    EXPECT_EQ(TryStrToInt(row.Text, got), row.Ok);
    EXPECT_EQ(got, row.Ok ? row.Want : 123);
  }
}

TEST(Rounding, HalfToEvenAsTheStoredValuesExpect)
{
  // A value exactly halfway goes to the even neighbour: 1.5 and 2.5 both give 2, and 3.5 gives 4.
  // Just off the middle the nearer number wins, so 2.5001 gives 3.
  const struct {
    double Value;
    std::int64_t Want;
  } rows[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
      {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7.0, 7}, {1e12 + 0.5, 1000000000000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Value);
    EXPECT_EQ(RoundHalfEven(row.Value), row.Want);
  }
}

TEST(Rounding, MulDivRoundsHalfAwayFromZero)
{
  // Unlike RoundHalfEven, a half moves away from zero here: 5 * 1 / 2 gives 3, not 2. The product
  // needs more than 32 bits, as 100000 * 100000 shows, and -1 reports a zero divisor or a result
  // that does not fit.
  const struct {
    int A, B, C, Want;
  } rows[] = {
      {10, 3, 4, 8},     // 7.5 -> 8
      {5, 1, 2, 3},      // 2.5 -> 3
      {-5, 1, 2, -3},    // -2.5 -> -3
      {5, -1, 2, -3},
      {-5, -1, 2, 3},
      {5, 1, -2, -3},
      {7, 1, 3, 2},      // 2.33 -> 2
      {8, 1, 3, 3},      // 2.67 -> 3
      {100000, 100000, 100000, 100000}, // intermediate beyond 32 bits
      {1, 1, 0, -1},     // division by zero
      {std::numeric_limits<int>::max(), 2, 1, -1}, // result beyond 32 bits
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.A << "*" << row.B << "/" << row.C);
    EXPECT_EQ(MulDiv(row.A, row.B, row.C), row.Want);
  }
}

TEST(UpperAZ, FoldsOnlyTheLettersAtoZ)
{
  // Umlauts, ß and é keep their form, and the comparisons below follow the same rule: "Müller" and
  // "MÜLLER" differ because ü is never folded to Ü.
  EXPECT_EQ(UpperAZ("müller straße é .jpg"), "MüLLER STRAßE é .JPG");
  EXPECT_TRUE(SameTextAZ("Bild.Jpg", "BILD.JPG"));
  EXPECT_FALSE(SameTextAZ("Müller", "MÜLLER"));
  EXPECT_TRUE(ContainsTextAZ("Termin mit Frau Meier", "MEIER"));
  EXPECT_FALSE(ContainsTextAZ("Jürgen", "JÜRGEN"));
}

TEST_F(GermanFormatsTest, NumbersAndCurrencyWithGermanSeparators)
{
  EXPECT_EQ(FormatFloatDE(1234567.891, 2), "1.234.567,89");
  // The third argument switches off the dots between the thousands; the decimal comma and the two
  // places remain.
  EXPECT_EQ(FormatFloatDE(1234.5, 2, false), "1234,50");
  // A negative value that rounds to zero loses its sign, so "-0,00" is never shown for it.
  EXPECT_EQ(FormatFloatDE(-0.001, 2), "0,00");
  EXPECT_EQ(FormatFloatDE(-12, 0), "-12");
  // The C locale of the tests has no currency symbol, so the euro stands in.
  EXPECT_EQ(FormatCurrency(1234.5), "1.234,50 €");
  EXPECT_EQ(FormatCurrency(-3), "-3,00 €");
}
