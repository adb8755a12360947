#pragma once

// The calendar rules of the organizer: Easter, the German public holidays per federal
// state, the non-statutory special days and a few small date and text helpers. Every
// rule is computed on demand for the year asked about; nothing is cached.

#include <QDate>
#include <QString>
#include <QStringList>

class QFontMetrics;
class QPainter;

// Regions are indexes into this list: 0 "Kein Bundesland", 1..16 the federal states in
// alphabetical order, 17 "Alle Bundesländer" (the union of all states).
constexpr int HolidayRegionCount = 18;
constexpr int RegionNone = 0;
constexpr int RegionAll = 17;
QStringList HolidayRegionNames();
bool IsValidHolidayRegion(int region);

// Easter Sunday of the Gregorian year; a null date for a year before 1.
QDate EasterDate(int year);

// The fourth Sunday of Advent: the Sunday on or before 24 December.
QDate FourthAdvent(int year);

// The public holiday on the date in the region, or empty text. A region outside 0..17
// gets only the days that hold everywhere.
QString HolidayName(const QDate& date, int region);

// The special day ("Sondertag") on the date, or empty text.
QString SpecialDayName(const QDate& date);

// Whether the date is a public holiday in the given region (Sundays of the holiday list
// included).
bool IsHoliday(const QDate& date, int region);
// The same for the region of the settings (HolidayRegion), read at the time of the call.
bool IsHoliday(const QDate& date);

bool IsLeapYear(int year);

// Days of the month; 0 for a month outside 1..12, so callers never index past a table.
int DaysOfMonth(int year, int month);

// The text cut to fit about maxWidth pixels of the font, with "..." when it was cut.
QString ShortenText(const QFontMetrics& metrics, int maxWidth, const QString& text);
QString ShortenText(const QPainter& painter, int maxWidth, const QString& text);
