#include "WPHolidays.h"

#include "VarUnit.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstdint>
#include <limits>

namespace {

// Region numbers of the federal states, in the order of the region list.
enum : int {
  BW = 1, BY, BE, BB, HB, HH, HE, MV, NI, NW, RP, SL, SN, ST, SH, TH
};

constexpr std::uint32_t Bit(int region) { return std::uint32_t(1) << region; }

// A rule that holds in every state also holds for "Kein Bundesland".
constexpr std::uint32_t Everywhere = 0x3FFFF; // regions 0..17

template <typename... R>
constexpr std::uint32_t States(R... regions)
{
  // "Alle Bundesländer" is the union of the states, so it joins every regional rule.
  return (Bit(regions) | ... | 0) | Bit(RegionAll);
}

enum class TDayKind { Fixed, Easter, Advent4 };

struct THolidayRule {
  const char* Name;
  TDayKind Kind;
  int Month;  // Fixed only
  int Offset; // day of month for Fixed, days from the anchor otherwise
  std::uint32_t Regions;
  int FromYear;
  int ToYear;
};

constexpr int AnyYear = 0;
constexpr int NoEnd = std::numeric_limits<int>::max();

// The public holidays, first match wins.
//
// Sources: the Sonn- und Feiertagsgesetze of the sixteen states (the days common to all of
// them), the Einigungsvertrag Art. 2 (3 October), and for the days that differ by state:
// - Fronleichnam: FTG Baden-Württemberg, FTG Bayern, HFeiertagsG Hessen, FeiertagsG NRW,
//   LFtG Rheinland-Pfalz, SFG Saarland.
// - Allerheiligen: the same states without Hessen; Heilige 3 Könige: Baden-Württemberg,
//   Bayern, Sachsen-Anhalt; Mariä Himmelfahrt: Bayern, Saarland; Buß- und Bettag: Sachsen
//   (SächsSFG; the other states dropped it in 1995).
// - Reformationstag: Brandenburg, Mecklenburg-Vorpommern, Sachsen, Sachsen-Anhalt,
//   Thüringen; Bremen, Hamburg, Niedersachsen and Schleswig-Holstein by their amendments of
//   2018; in 2017 (500 years of the Reformation) by a one-off law in every state.
// - Internationaler Frauentag: Berlin's Feiertagsgesetz as amended in 2019,
//   Mecklenburg-Vorpommern's as amended in 2023.
// - Weltkindertag: ThürFtG as amended in 2019.
// - Tag der Befreiung: Berlin's one-off amendments for the 75th and 80th anniversaries of
//   the end of the war in Europe (2020, 2025).
// Totensonntag and Volkstrauertag are protected days rather than days off; the organizer
// has always shown them with the holidays.
constexpr THolidayRule HolidayRules[] = {
  {"Karfreitag", TDayKind::Easter, 0, -2, Everywhere, AnyYear, NoEnd},
  {"Ostersonntag", TDayKind::Easter, 0, 0, Everywhere, AnyYear, NoEnd},
  {"Ostermontag", TDayKind::Easter, 0, 1, Everywhere, AnyYear, NoEnd},
  {"Christi Himmelfahrt", TDayKind::Easter, 0, 39, Everywhere, AnyYear, NoEnd},
  {"Pfingstsonntag", TDayKind::Easter, 0, 49, Everywhere, AnyYear, NoEnd},
  {"Pfingstmontag", TDayKind::Easter, 0, 50, Everywhere, AnyYear, NoEnd},
  {"Neujahr", TDayKind::Fixed, 1, 1, Everywhere, AnyYear, NoEnd},
  {"Maifeiertag", TDayKind::Fixed, 5, 1, Everywhere, AnyYear, NoEnd},
  {"Tag der Deutschen Einheit", TDayKind::Fixed, 10, 3, Everywhere, AnyYear, NoEnd},
  {"1. Weihnachtsfeiertag", TDayKind::Fixed, 12, 25, Everywhere, AnyYear, NoEnd},
  {"2. Weihnachtsfeiertag", TDayKind::Fixed, 12, 26, Everywhere, AnyYear, NoEnd},
  {"Totensonntag", TDayKind::Advent4, 0, -28, Everywhere, AnyYear, NoEnd},
  {"Volkstrauertag", TDayKind::Advent4, 0, -35, Everywhere, AnyYear, NoEnd},
  {"Allerheiligen", TDayKind::Fixed, 11, 1, States(BW, BY, NW, RP, SL), AnyYear, NoEnd},
  {"Buß- und Bettag", TDayKind::Advent4, 0, -32, States(SN), AnyYear, NoEnd},
  {"Fronleichnam", TDayKind::Easter, 0, 60, States(BW, BY, HE, NW, RP, SL), AnyYear, NoEnd},
  {"Heilige 3 Könige", TDayKind::Fixed, 1, 6, States(BW, BY, ST), AnyYear, NoEnd},
  {"Mariä Himmelfahrt", TDayKind::Fixed, 8, 15, States(BY, SL), AnyYear, NoEnd},
  {"Reformationstag", TDayKind::Fixed, 10, 31, States(BB, MV, SN, ST, TH), AnyYear, NoEnd},
  {"Reformationstag", TDayKind::Fixed, 10, 31, Everywhere, 2017, 2017},
  {"Reformationstag", TDayKind::Fixed, 10, 31, States(HB, HH, NI, SH), 2018, NoEnd},
  {"Internationaler Frauentag", TDayKind::Fixed, 3, 8, States(BE), 2019, NoEnd},
  {"Internationaler Frauentag", TDayKind::Fixed, 3, 8, States(MV), 2023, NoEnd},
  {"Weltkindertag", TDayKind::Fixed, 9, 20, States(TH), 2019, NoEnd},
  {"Tag der Befreiung", TDayKind::Fixed, 5, 8, States(BE), 2020, 2020},
  {"Tag der Befreiung", TDayKind::Fixed, 5, 8, States(BE), 2025, 2025},
};

QDate RuleDate(const THolidayRule& rule, int year, const QDate& easter, const QDate& advent4)
{
  switch (rule.Kind) {
  case TDayKind::Fixed:
    return QDate(year, rule.Month, rule.Offset);
  case TDayKind::Easter:
    return easter.isValid() ? easter.addDays(rule.Offset) : QDate();
  case TDayKind::Advent4:
    return advent4.isValid() ? advent4.addDays(rule.Offset) : QDate();
  }
  return QDate();
}

bool RuleHolds(const THolidayRule& rule, int year, int region)
{
  if (year < rule.FromYear || year > rule.ToYear)
    return false;
  if (!IsValidHolidayRegion(region))
    region = RegionNone;
  return (rule.Regions & Bit(region)) != 0;
}

const THolidayRule* FindHoliday(const QDate& date, int region)
{
  if (!date.isValid())
    return nullptr;
  const int year = date.year();
  const QDate easter = EasterDate(year);
  const QDate advent4 = FourthAdvent(year);
  for (const THolidayRule& rule : HolidayRules) {
    if (RuleHolds(rule, year, region) && RuleDate(rule, year, easter, advent4) == date)
      return &rule;
  }
  return nullptr;
}

// Steps from the date to the given weekday (1 Monday .. 7 Sunday); the date itself counts.
QDate StepBackTo(QDate date, int weekday)
{
  return date.addDays(-((date.dayOfWeek() - weekday + 7) % 7));
}

QDate StepForwardTo(QDate date, int weekday)
{
  return date.addDays((weekday - date.dayOfWeek() + 7) % 7);
}

} // namespace

QStringList HolidayRegionNames()
{
  return {
    QStringLiteral("Kein Bundesland"),
    QStringLiteral("Baden-Württemberg"),
    QStringLiteral("Bayern"),
    QStringLiteral("Berlin"),
    QStringLiteral("Brandenburg"),
    QStringLiteral("Bremen"),
    QStringLiteral("Hamburg"),
    QStringLiteral("Hessen"),
    QStringLiteral("Mecklenburg-Vorpommern"),
    QStringLiteral("Niedersachsen"),
    QStringLiteral("Nordrhein-Westfalen"),
    QStringLiteral("Rheinland-Pfalz"),
    QStringLiteral("Saarland"),
    QStringLiteral("Sachsen"),
    QStringLiteral("Sachsen-Anhalt"),
    QStringLiteral("Schleswig-Holstein"),
    QStringLiteral("Thüringen"),
    QStringLiteral("Alle Bundesländer"),
  };
}

bool IsValidHolidayRegion(int region)
{
  return region >= 0 && region < HolidayRegionCount;
}

QDate EasterDate(int year)
{
  if (year < 1)
    return QDate();
  // Gauss's rule with the century terms M and N, so that every Gregorian year (not only
  // 1900..2099, where M = 24 and N = 5) yields a Sunday.
  const int k = year / 100;
  const int p = (13 + 8 * k) / 25;
  const int q = k / 4;
  const int m = (15 - p + k - q) % 30;
  const int n = (4 + k - q) % 7;
  const int a = year % 19;
  const int b = year % 4;
  const int c = year % 7;
  const int d = (19 * a + m) % 30;
  const int e = (2 * b + 4 * c + 6 * d + n) % 7;
  int month = 3;
  int day = 22 + d + e;
  if (day > 31) {
    month = 4;
    day = d + e - 9;
  }
  if (month == 4 && day == 26)
    day = 19;
  else if (month == 4 && day == 25 && d == 28 && e == 6 && (11 * m + 11) % 30 < 19)
    day = 18;
  return QDate(year, month, day);
}

QDate FourthAdvent(int year)
{
  const QDate christmasEve(year, 12, 24);
  return christmasEve.isValid() ? StepBackTo(christmasEve, Qt::Sunday) : QDate();
}

QString HolidayName(const QDate& date, int region)
{
  const THolidayRule* rule = FindHoliday(date, region);
  return rule ? QString::fromUtf8(rule->Name) : QString();
}

bool IsHoliday(const QDate& date, int region)
{
  return FindHoliday(date, region) != nullptr;
}

bool IsHoliday(const QDate& date)
{
  return IsHoliday(date, HolidayRegion);
}

QString SpecialDayName(const QDate& date)
{
  if (!date.isValid())
    return QString();
  const int year = date.year();
  const QDate easter = EasterDate(year);
  const QDate advent4 = FourthAdvent(year);
  if (!easter.isValid() || !advent4.isValid())
    return QString();

  const QDate rosenmontag = StepBackTo(easter.addDays(-45), Qt::Monday);
  QDate muttertag = StepBackTo(QDate(year, 4, 30), Qt::Sunday).addDays(14);
  if (muttertag == easter.addDays(49))
    muttertag = muttertag.addDays(-7);

  // First entry wins: 14 February stays "Valentinstag" in a carnival week, 24 December on
  // a Sunday is "4. Advent".
  const struct {
    QDate Day;
    const char* Name;
  } days[] = {
    {QDate(year, 2, 14), "Valentinstag"},
    {rosenmontag, "Rosenmontag"},
    {rosenmontag.addDays(1), "Fastnacht"},
    {rosenmontag.addDays(2), "Aschermittwoch"},
    {easter.addDays(-7), "Palmsonntag"},
    {easter.addDays(-3), "Gründonnerstag"},
    {muttertag, "Muttertag"},
    {StepForwardTo(QDate(year, 10, 1), Qt::Sunday), "Erntedankfest"},
    {advent4.addDays(-21), "1. Advent"},
    {advent4.addDays(-14), "2. Advent"},
    {advent4.addDays(-7), "3. Advent"},
    {advent4, "4. Advent"},
    {QDate(year, 12, 24), "Heiligabend"},
    {QDate(year, 12, 31), "Silvester"},
  };
  for (const auto& day : days) {
    if (day.Day == date)
      return QString::fromUtf8(day.Name);
  }
  return QString();
}

bool IsLeapYear(int year)
{
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysOfMonth(int year, int month)
{
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12)
    return 0;
  return Days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

QString ShortenText(const QFontMetrics& metrics, int maxWidth, const QString& text)
{
  // The width is tested before a character is appended, so the kept prefix includes the
  // character with which it reached the limit; the 22 pixels leave room for the dots.
  QString prefix;
  for (const QChar ch : text) {
    if (metrics.horizontalAdvance(prefix) >= maxWidth - 22)
      break;
    prefix += ch;
  }
  if (prefix.size() < text.size())
    return prefix + QStringLiteral("...");
  return text;
}

QString ShortenText(const QPainter& painter, int maxWidth, const QString& text)
{
  return ShortenText(painter.fontMetrics(), maxWidth, text);
}
