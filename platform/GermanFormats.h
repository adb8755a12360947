#pragma once

// The fixed German formats every date, time and number text of the records is written
// and read with. They never follow the system's regional settings: a data file written
// on one machine must read the same on every other.
//
// Writing is strict ("05.03.2016", "09:05"); reading is lenient ("5.3.2016", "9:5").
// Day and month names come from our own table, because the locale data abbreviates with
// dots ("Mo.", "Sept.") and changes between Qt versions.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>

struct TFormatSettings {
  QChar DateSeparator = QLatin1Char('.');
  QChar TimeSeparator = QLatin1Char(':');
  QString ShortDateFormat = QStringLiteral("dd.MM.yyyy");
  QString LongDateFormat = QStringLiteral("dddd, d. MMMM yyyy");
  QString ShortTimeFormat = QStringLiteral("hh:mm");
  QString LongTimeFormat = QStringLiteral("hh:mm:ss");
  QString TimeAMString;
  QString TimePMString;
  QChar ThousandSeparator = QLatin1Char('.');
  QChar DecimalSeparator = QLatin1Char(',');
  QString CurrencyString = QStringLiteral("€");
  int CurrencyFormat = 3; // amount, blank, symbol
  int NegCurrFormat = 8;  // minus, amount, blank, symbol
  int CurrencyDecimals = 2;
  // A two-digit year lies within this many years before or after the current year.
  int TwoDigitYearCenturyWindow = 50;
};

// The settings in force (the fixed German ones once SetGermanFormatSettings has run).
const TFormatSettings& FormatSettings();

// Fixes the process's formats as above; also makes QLocale's default German, so number
// widgets show "," as decimal separator. Called first at start by each program.
void SetGermanFormatSettings();

// dayOfWeek as QDate::dayOfWeek(): 1 = Monday ... 7 = Sunday; month 1 ... 12.
// Out-of-range numbers give empty text.
QString GermanLongDayName(int dayOfWeek);  // "Montag"
QString GermanShortDayName(int dayOfWeek); // "Mo"
QString GermanLongMonthName(int month);    // "Januar"
QString GermanShortMonthName(int month);   // "Jan"

// "dd.MM.yyyy"; empty text for an invalid date.
QString DateToStr(const QDate& date);
// "hh:mm"; empty text for an invalid time.
QString TimeToStr(const QTime& time);
// Minutes of the day as "hh:mm" (0 ... 1439; other values wrap into the day).
QString MinutesToStr(int minutes);
// "dd.MM.yyyy hh:mm"
QString DateTimeToStr(const QDateTime& dateTime);
// "dddd, d. MMMM yyyy": "Samstag, 5. März 2016"
QString LongDateToStr(const QDate& date);

// Formats with Qt's pattern letters (d dd ddd dddd M MM MMM MMMM yy yyyy h hh H HH m mm
// s ss, text in single quotes; '' is a quote), names from the German table.
QString FormatDateTime(const QString& format, const QDateTime& dateTime);
QString FormatDateTime(const QString& format, const QDate& date);

// Lenient reading: day and month with one or two digits, separated by "."; the year with
// four digits, with two (placed within the century window around today) or left out
// (this year). Blanks around the text are ignored. Anything else, or a day that does not
// exist (31.02.), is not a date.
bool TryStrToDate(const QString& text, QDate& date);
// Where a two-digit year is placed: within the century window around today (a meeting, a
// deadline, the end of a series), or on the latest such date not after today, for a date
// that can only lie in the past ("1.2.70" is a birthday in 1970, not in 2070). A full
// year is taken as it stands either way.
enum class TTwoDigitYear { AroundToday, NotAfterToday };
bool TryStrToDate(const QString& text, QDate& date, TTwoDigitYear years);
// Hours with one or two digits, then optionally ":" minutes and ":" seconds: "9", "9:5",
// "09:05:30". 0:00 ... 23:59:59.
bool TryStrToTime(const QString& text, QTime& time);
// The time as minutes of the day (seconds dropped).
bool TryStrToMinutes(const QString& text, int& minutes);
// A date, blank(s), then a time; or a date alone (midnight).
bool TryStrToDateTime(const QString& text, QDateTime& dateTime);
// Optional sign and decimal digits, within 32 bits; blanks around are ignored.
bool TryStrToInt(const QString& text, int& value);

// The same, throwing EConvertError with the German text for bad input.
QDate StrToDate(const QString& text);
QTime StrToTime(const QString& text);
QDateTime StrToDateTime(const QString& text);
int StrToInt(const QString& text);

// True when the text reads as a date with the rules of TryStrToDate.
bool IsValidDateText(const QString& text);

// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
std::int64_t RoundHalfEven(double value);

// a * b / c with a 64-bit intermediate, rounded half away from zero; -1 when c is 0 or the
// result does not fit into 32 bits.
int MulDiv(int a, int b, int c);

// Upper-cases the letters a to z only; umlauts and every other character stay as they are.
QString UpperAZ(const QString& text);
// Comparison of texts after UpperAZ (search texts, extensions).
bool SameTextAZ(const QString& a, const QString& b);
bool ContainsTextAZ(const QString& haystack, const QString& needle);

// Number text with the German separators: FormatFloatDE(1234.5, 2) -> "1.234,50".
QString FormatFloatDE(double value, int decimals, bool thousands = true);
// Currency text in the formats of the settings: "1.234,50 €", "-3,00 €".
QString FormatCurrency(double value);
