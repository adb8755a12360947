/*
 * Turns dates, times and numbers into German text and back. Formatting and parsing share
 * GSettings, which SetGermanFormatSettings replaces as a whole; until that call the defaults of
 * TFormatSettings apply. The TryStrTo functions trim their text, work on locals and write the
 * result only on success; the StrTo functions call them and throw EConvertError on failure. Dates
 * are written through FormatParts, which walks along a format string, and read through
 * SplitNumbers, which also reads times. Helpers for rounding and for comparing text without regard
 * to the case of A to Z complete the set.
 */
#include "GermanFormats.h"

#include "Errors.h"
#include "Services.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

TFormatSettings GSettings;

// Monday comes first, as in QDate::dayOfWeek(), which counts from 1; the functions below subtract
// one.
const char* const LongDayNames[7] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag",
                                     "Freitag", "Samstag", "Sonntag"};
const char* const ShortDayNames[7] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
const char* const LongMonthNames[12] = {"Januar", "Februar", "März", "April", "Mai", "Juni",
                                        "Juli", "August", "September", "Oktober", "November",
                                        "Dezember"};
const char* const ShortMonthNames[12] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                         "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

// Two is the least width, not a limit: 7 gives "07", 123 stays "123".
QString Pad2(int n)
{
  return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Splits "a.b.c" into at most `maxParts` runs of 1..`maxDigits[i]` digits.
bool SplitNumbers(const QString& text, QChar separator, int minParts, int maxParts,
                  const int* maxDigits, int* values, int& count)
{
  // In place, without a list of parts: the planner reads five dates and times of every
  // appointment it shows, and the list cost more than the reading.
  count = 0;
  // Digits of the current part. They are counted apart from value because "0" and an empty part
  // both have the value 0.
  int digits = 0;
  int value = 0;
  // Runs one step past the text, so that its end closes the last number just as a separator does.
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      // An empty part fails, and with it an empty text, a leading or trailing separator and two
      // separators in a row.
      if (digits == 0 || count >= maxParts)
        return false;
      values[count++] = value;
      digits = value = 0;
      continue;
    }
    // The order of these tests matters: count is checked against maxParts before maxDigits[count]
    // is read, which would otherwise lie behind the array. The digit limit also keeps value from
    // overflowing.
    const QChar c = text[i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9') || count >= maxParts || ++digits > maxDigits[count])
      return false;
    value = value * 10 + (c.unicode() - '0');
  }
  return count >= minParts;
}

// Goes through ClockToday(), the clock PastDateOfTwoDigitYear uses too, so both rules for short
// years agree on today.
int CurrentYear()
{
  return ClockToday().year();
}

// Finds the year ending in yy within the hundred years that start at pivot. In 2025 with a window
// of 50, pivot is 1975: 80 gives 1980, while 30 first gives 1930, which lies before pivot, and so
// becomes 2030.
int ExpandTwoDigitYear(int yy)
{
  const int pivot = CurrentYear() - GSettings.TwoDigitYearCenturyWindow;
  int year = pivot - pivot % 100 + yy;
  if (year < pivot)
    year += 100;
  return year;
}

// The latest day.month. of a year ending in yy that is not after today: this century's,
// or the one before when that lies after today or lacks the day (a 29 February).
bool PastDateOfTwoDigitYear(int day, int month, int yy, QDate& date)
{
  const QDate today = ClockToday();
  // The distance back to the latest year ending in yy, 0 to 99. In 2025, 24 gives 1 and so 2024,
  // while 30 gives 95 and so 1930. Adding 100 before the second remainder keeps the distance from
  // being negative.
  int year = today.year() - ((today.year() - yy) % 100 + 100) % 100;
  for (int tries = 0; tries < 2 && year >= 1; ++tries, year -= 100) {
    const QDate candidate(year, month, day);
    if (candidate.isValid() && candidate <= today) {
      date = candidate;
      return true;
    }
  }
  return false;
}

// Declared ahead because the FormatDateTime functions call it before its body; the later unnamed
// namespace is the same one, so both name one function.
QString FormatParts(const QString& format, const QDate& d, const QTime& t);

QString Quoted(const QString& text)
{
  return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

const TFormatSettings& FormatSettings()
{
  return GSettings;
}

void SetGermanFormatSettings()
{
  // Starts from fresh defaults, so a second call keeps nothing of the first.
  TFormatSettings settings;
  // The currency symbol is the one thing taken over from the user's locale; a locale
  // without one (C, POSIX) gets the euro.
  const QString symbol = QLocale::system().currencySymbol(QLocale::CurrencySymbol);
  if (!symbol.isEmpty() && QLocale::system().language() != QLocale::C)
    settings.CurrencyString = symbol;
  GSettings = settings;
  // Applies to each QLocale constructed without arguments from here on; QLocale::system() still
  // gives the user's own.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// A number outside 1 to 7 gives an empty text, such as the 0 that dayOfWeek() returns for an
// invalid date.
QString GermanLongDayName(int dayOfWeek)
{
  return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf8(LongDayNames[dayOfWeek - 1]) : QString();
}

QString GermanShortDayName(int dayOfWeek)
{
  return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf8(ShortDayNames[dayOfWeek - 1]) : QString();
}

QString GermanLongMonthName(int month)
{
  return month >= 1 && month <= 12 ? QString::fromUtf8(LongMonthNames[month - 1]) : QString();
}

QString GermanShortMonthName(int month)
{
  return month >= 1 && month <= 12 ? QString::fromUtf8(ShortMonthNames[month - 1]) : QString();
}

QString DateToStr(const QDate& date)
{
  return date.isValid() ? FormatDateTime(GSettings.ShortDateFormat, date) : QString();
}

// Hours and minutes only; seconds are cut off, not rounded.
QString TimeToStr(const QTime& time)
{
  return time.isValid() ? Pad2(time.hour()) + GSettings.TimeSeparator + Pad2(time.minute()) : QString();
}

// Wraps around the day in both directions: 1500 becomes 60, one o'clock, and -30 becomes 1410,
// half past eleven at night. The remainder of a negative number is negative in C++, hence the
// correction.
QString MinutesToStr(int minutes)
{
  minutes %= 1440;
  if (minutes < 0)
    minutes += 1440;
  return Pad2(minutes / 60) + GSettings.TimeSeparator + Pad2(minutes % 60);
}

QString DateTimeToStr(const QDateTime& dateTime)
{
  if (!dateTime.isValid())
    return {};
  return DateToStr(dateTime.date()) + QLatin1Char(' ') + TimeToStr(dateTime.time());
}

QString LongDateToStr(const QDate& date)
{
  return date.isValid() ? FormatDateTime(GSettings.LongDateFormat, date) : QString();
}

QString FormatDateTime(const QString& format, const QDate& date)
{
  // Date and time stay apart: midnight does not exist on some days in some time zones,
  // and a date must still format there.
  return date.isValid() ? FormatParts(format, date, QTime(0, 0)) : QString();
}

QString FormatDateTime(const QString& format, const QDateTime& dateTime)
{
  return dateTime.isValid() ? FormatParts(format, dateTime.date(), dateTime.time()) : QString();
}

namespace {

// Reads the format in runs of one repeated letter, whose length picks the form. "dddd, d. MMMM
// yyyy" gives "Mittwoch, 5. März 2025" for that day. Case counts: M is the month, m the minute.
QString FormatParts(const QString& format, const QDate& d, const QTime& t)
{
  QString out;
  int i = 0;
  const int n = format.size();
  while (i < n) {
    const QChar c = format.at(i);
    if (c == QLatin1Char('\'')) {
      // Quoted literal text; '' inside or outside quotes is one quote.
      ++i;
      // Two quotes in a row are one literal quote and open no quoted text.
      if (i < n && format.at(i) == QLatin1Char('\'')) {
        out += QLatin1Char('\'');
        ++i;
        continue;
      }
      // Copies up to the closing quote; without one, the rest of the format is literal text.
      while (i < n) {
        if (format.at(i) == QLatin1Char('\'')) {
          if (i + 1 < n && format.at(i + 1) == QLatin1Char('\'')) {
            out += QLatin1Char('\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += format.at(i++);
      }
      continue;
    }
    // Counts equal characters from i on; the whole run is used up at the end of the round.
    int run = 1;
    while (i + run < n && format.at(i + run) == c)
      ++run;
    switch (c.unicode()) {
    case 'd':
      if (run >= 4) out += GermanLongDayName(d.dayOfWeek());
      else if (run == 3) out += GermanShortDayName(d.dayOfWeek());
      else if (run == 2) out += Pad2(d.day());
      else out += QString::number(d.day());
      break;
    case 'M':
      if (run >= 4) out += GermanLongMonthName(d.month());
      else if (run == 3) out += GermanShortMonthName(d.month());
      else if (run == 2) out += Pad2(d.month());
      else out += QString::number(d.month());
      break;
    case 'y':
      // Four or more letters give the full year, two or three its last two digits, and a single y
      // is copied as text. QDate knows negative years, hence std::abs before the remainder.
      if (run >= 4) out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
      else if (run >= 2) out += Pad2(std::abs(d.year()) % 100);
      else out += QString(run, c);
      break;
    case 'h':
    case 'H':
      out += run >= 2 ? Pad2(t.hour()) : QString::number(t.hour());
      break;
    case 'm':
      out += run >= 2 ? Pad2(t.minute()) : QString::number(t.minute());
      break;
    case 's':
      out += run >= 2 ? Pad2(t.second()) : QString::number(t.second());
      break;
    default:
      // Punctuation, blanks and letters without a meaning here are copied, the whole run at once.
      out += QString(run, c);
      break;
    }
    i += run;
  }
  return out;
}

} // namespace

bool TryStrToDate(const QString& text, QDate& date)
{
  return TryStrToDate(text, date, TTwoDigitYear::AroundToday);
}

bool TryStrToDate(const QString& text, QDate& date, TTwoDigitYear years)
{
  const QString s = text.trimmed();
  // At most two digits for day and month and four for the year, in the order of v.
  static const int maxDigits[3] = {2, 2, 4};
  int v[3] = {0, 0, 0};
  int count = 0;
  // "5.3." (a trailing separator without a year) is this year, like "5.3".
  QString body = s;
  // Exactly two separators are required, so "5.3.2025." keeps its last one and fails in
  // SplitNumbers.
  if (body.endsWith(GSettings.DateSeparator) && body.count(GSettings.DateSeparator) == 2)
    body.chop(1);
  if (!SplitNumbers(body, GSettings.DateSeparator, 2, 3, maxDigits, v, count))
    return false;
  // The clock is asked only for a date without its full year: reading the local time
  // costs more than the whole parse, and exports parse thousands of dates.
  int year = 0;
  if (count == 3) {
    // Counts the digits in the text because v[2] has lost leading zeros: "5.3.05" and "5.3.0005"
    // both hold 5 there, but only the first is a short year. One or three digits are refused.
    const qsizetype digits = body.size() - body.lastIndexOf(GSettings.DateSeparator) - 1;
    if (digits == 4)
      year = v[2];
    else if (digits == 2 && years == TTwoDigitYear::NotAfterToday)
      return PastDateOfTwoDigitYear(v[0], v[1], v[2], date);
    else if (digits == 2)
      year = ExpandTwoDigitYear(v[2]);
    else
      return false;
    // Refuses "0000"; there is no year 0 in QDate.
    if (year < 1)
      return false;
  } else {
    year = CurrentYear();
  }
  // QDate checks day and month together, so 31.2. or month 13 ends here as invalid.
  const QDate result(year, v[1], v[0]);
  if (!result.isValid())
    return false;
  date = result;
  return true;
}

bool TryStrToTime(const QString& text, QTime& time)
{
  const QString s = text.trimmed();
  static const int maxDigits[3] = {2, 2, 2};
  int v[3] = {0, 0, 0};
  int count = 0;
  // One part is enough: "8" is eight o'clock, as minutes and seconds keep their 0.
  if (!SplitNumbers(s, GSettings.TimeSeparator, 1, 3, maxDigits, v, count))
    return false;
  // 24 is no valid hour, so midnight at the end of a day cannot be written as 24:00.
  if (v[0] > 23 || v[1] > 59 || v[2] > 59)
    return false;
  time = QTime(v[0], v[1], v[2]);
  return true;
}

bool TryStrToMinutes(const QString& text, int& minutes)
{
  QTime time;
  if (!TryStrToTime(text, time))
    return false;
  // Minutes since midnight; seconds in the text are accepted but dropped.
  minutes = time.hour() * 60 + time.minute();
  return true;
}

bool TryStrToDateTime(const QString& text, QDateTime& dateTime)
{
  const QString s = text.trimmed();
  // The first blank parts date and time. Further blanks do no harm, since TryStrToTime trims its
  // part.
  const qsizetype blank = s.indexOf(QLatin1Char(' '));
  QDate date;
  QTime time(0, 0);
  if (blank < 0) {
    if (!TryStrToDate(s, date))
      return false;
  } else if (!TryStrToDate(s.left(blank), date) || !TryStrToTime(s.mid(blank + 1), time)) {
    return false;
  }
  // Local time. If 2:30 on 30 March 2025 comes out as invalid in the German time zone, midnight
  // plus 9000 seconds gives 3:30 summer time.
  QDateTime result(date, time);
  // A wall time that the clock skips (the hour of the spring change) means the moment the
  // same time after midnight has passed, which lies just behind the gap.
  if (!result.isValid())
    result = QDateTime(date, QTime(0, 0)).addSecs(time.msecsSinceStartOfDay() / 1000);
  // Where midnight itself is skipped, the hour after the wall time.
  if (!result.isValid() && time.hour() < 23)
    result = QDateTime(date, time.addSecs(3600));
  if (!result.isValid())
    return false;
  dateTime = result;
  return true;
}

bool TryStrToInt(const QString& text, int& value)
{
  const QString s = text.trimmed();
  if (s.isEmpty())
    return false;
  qsizetype i = 0;
  bool negative = false;
  if (s.at(0) == QLatin1Char('+') || s.at(0) == QLatin1Char('-')) {
    negative = s.at(0) == QLatin1Char('-');
    ++i;
  }
  if (i >= s.size())
    return false;
  // 64 bits wide and built without the sign, because the magnitude of the smallest int,
  // 2147483648, does not fit an int. The limit in the loop lets just that value through and stops
  // long digit strings before they overflow.
  std::int64_t result = 0;
  for (; i < s.size(); ++i) {
    const QChar c = s.at(i);
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return false;
    result = result * 10 + (c.unicode() - '0');
    if (result > std::int64_t(std::numeric_limits<int>::max()) + 1)
      return false;
  }
  if (negative)
    result = -result;
  // Sorts out 2147483648 without a minus, which the loop had to let pass.
  if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
    return false;
  value = static_cast<int>(result);
  return true;
}

QDate StrToDate(const QString& text)
{
  // The message below quotes the text as the caller gave it, with its blanks.
  QDate date;
  if (!TryStrToDate(text, date))
    throw EConvertError(Quoted(text) + QStringLiteral(" ist kein gültiges Datum"));
  return date;
}

QTime StrToTime(const QString& text)
{
  QTime time;
  if (!TryStrToTime(text, time))
    throw EConvertError(Quoted(text) + QStringLiteral(" ist keine gültige Uhrzeit"));
  return time;
}

QDateTime StrToDateTime(const QString& text)
{
  QDateTime dateTime;
  if (!TryStrToDateTime(text, dateTime))
    throw EConvertError(Quoted(text) + QStringLiteral(" ist kein gültiges Datum und Uhrzeit"));
  return dateTime;
}

int StrToInt(const QString& text)
{
  int value = 0;
  if (!TryStrToInt(text, value))
    throw EConvertError(Quoted(text) + QStringLiteral(" ist kein gültiger Integerwert"));
  return value;
}

bool IsValidDateText(const QString& text)
{
  QDate date;
  return TryStrToDate(text, date);
}

std::int64_t RoundHalfEven(double value)
{
  // Beyond what 64 bits hold the conversion below would be undefined.
  if (std::isnan(value))
    return 0;
  if (value >= 9.2e18)
    return std::numeric_limits<std::int64_t>::max();
  if (value <= -9.2e18)
    return std::numeric_limits<std::int64_t>::min();
  // std::floor goes down for negative values too, so diff is never negative. On a tie the even
  // neighbour wins: 2.5 gives 2, 3.5 gives 4, and -2.5 has the floor -3, which is odd, and gives
  // -2.
  const double floor = std::floor(value);
  const double diff = value - floor;
  double result;
  if (diff > 0.5)
    result = floor + 1.0;
  else if (diff < 0.5)
    result = floor;
  else
    result = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
  return static_cast<std::int64_t>(result);
}

int MulDiv(int a, int b, int c)
{
  if (c == 0)
    return -1;
  // Two ints multiplied in 64 bits cannot overflow; in int they could.
  const std::int64_t product = std::int64_t(a) * b;
  std::int64_t quotient = product / c;
  // Has the sign of product. 7 * 3 / 2 leaves 10 and remainder 1, and twice 1 reaches 2, so the
  // result is 11. The direction comes from the signs of product and c because quotient may be 0:
  // -1 * 1 / 2 gives -1.
  const std::int64_t remainder = product % c;
  // Half away from zero: compare twice the remainder with the divisor, both as magnitudes.
  if (2 * (remainder < 0 ? -remainder : remainder) >= (c < 0 ? -std::int64_t(c) : std::int64_t(c)))
    quotient += ((product < 0) != (c < 0)) ? -1 : 1;
  // A quotient that does not fit an int gives -1, the same answer as for a zero divisor.
  if (quotient < std::numeric_limits<int>::min() || quotient > std::numeric_limits<int>::max())
    return -1;
  return static_cast<int>(quotient);
}

// Changes only a to z, so the length stays the same and the result does not depend on a locale; ä
// and ß stay as they are.
QString UpperAZ(const QString& text)
{
  QString out = text;
  for (QChar& c : out)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
      c = QChar(c.unicode() - 'a' + 'A');
  return out;
}

// "Anna" equals "ANNA", but "Müller" differs from "MÜLLER".
bool SameTextAZ(const QString& a, const QString& b)
{
  return UpperAZ(a) == UpperAZ(b);
}

bool ContainsTextAZ(const QString& haystack, const QString& needle)
{
  // An empty needle is found in any text.
  return UpperAZ(haystack).contains(UpperAZ(needle), Qt::CaseSensitive);
}

QString FormatFloatDE(double value, int decimals, bool thousands)
{
  // Formats the magnitude, so that no minus sign gets in the way of the grouping; the sign is
  // added last.
  QString text = QString::number(std::fabs(value), 'f', decimals);
  QString whole = text;
  QString fraction;
  if (const qsizetype dot = text.indexOf(QLatin1Char('.')); dot >= 0) {
    whole = text.left(dot);
    fraction = text.mid(dot + 1);
  }
  // Inserts from right to left, so the positions still to come do not shift: 1234567 is split at
  // 4, then at 1.
  if (thousands)
    for (qsizetype pos = whole.size() - 3; pos > 0; pos -= 3)
      whole.insert(pos, GSettings.ThousandSeparator);
  QString out = whole;
  if (!fraction.isEmpty())
    out += GSettings.DecimalSeparator + fraction;
  // A value that rounds to zero has no sign ("-0,00" looks like an error).
  bool nonZero = false;
  // Looks at the rounded digits, not at value: -0.004 with two decimals shows only zeros and loses
  // its minus.
  for (QChar c : out)
    nonZero = nonZero || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
  const bool negative = value < 0 && nonZero;
  return negative ? QLatin1Char('-') + out : out;
}

QString FormatCurrency(double value)
{
  const QString amount = FormatFloatDE(value, GSettings.CurrencyDecimals);
  return amount + QLatin1Char(' ') + GSettings.CurrencyString;
}
