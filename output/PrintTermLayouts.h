#pragma once

// The three appointment layouts of the print preview: today's appointments, the week
// plan and the appointment list of a period. Each draws on a page model and ends with
// its finishing step; each reads the appointment file in one short locked step.

#include "RecordTypes.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TPrintCanvas;
class TPrintPages;

// What a layout tells its window when it ran into the ten-page limit.
using TPageLimitNotice = std::function<void()>;

// --- Layout 1: today's appointments ---

// "Es liegen heute keine Termine vor", "Es liegt heute 1 Termin vor", "Es liegen heute
// N Termine vor".
QString TodaySummaryText(int count);
void DrawTodayHeader(TPrintCanvas& p, const QDate& today, int count, int& y);
// The record of that ID among the records read, or nullptr.
const TTermData* FindPrintTerm(const QList<TTermData>& terms, const QString& id);
void DrawTodayEntry(TPrintCanvas& p, const TTermData& term, int& y);
// items: the rows of today's list (each begins with the six-character ID), in its order.
// Stops silently at the page limit.
void PrintTodayTerms(TPrintPages& pages, const QStringList& items, const QDate& today);
void PrintTodayTerms(TPrintPages& pages, const QStringList& items, const QDate& today,
                     const QList<TTermData>& terms);

// --- Layout 2: week plan ---

// The box of an appointment in the week grid: x by the weekday, y by the start, 120
// units per hour; a box that would run past midnight ends at the grid's bottom line.
QRect WeekTermBox(const QDate& date, int startMinutes, int period);
// "Es liegt 1 Termin vor" / "Es liegen N Termine vor".
QString WeekCountText(int count);
// Draws the boxes of the week's records in file order; returns how many there were.
// A record whose date or time does not read is left out.
int DrawWeekTerms(TPrintCanvas& p, const QDate& monday, const QList<TTermData>& terms);
void PrintWeekPlan(TPrintPages& pages, const QDate& weekDay);
void PrintWeekPlan(TPrintPages& pages, const QDate& weekDay, const QList<TTermData>& terms);

// --- Layout 3: appointment list of a period ---

struct TPeriodEntry {
  QDateTime When;
  QString Date, Time, Duration, Status, Contact, Description;
  int End = 0; // minutes of the day of the end
};
// The records from `from` to `to` (both included), sorted by date and start; records with
// the same start keep their file order. A record whose date or time does not read is
// left out.
QList<TPeriodEntry> CollectPeriodTerms(const QList<TTermData>& terms, const QDateTime& from,
                                       const QDateTime& to);
int CompareTermEntries(const TPeriodEntry& a, const TPeriodEntry& b);
void DrawPeriodHeader(TPrintCanvas& p, const QDateTime& from, const QDateTime& to, int& y);
void DrawPeriodEntry(TPrintCanvas& p, const TPeriodEntry& entry, int& y);
// onLimit runs once when entries had to be left out (beep and PageLimitMessage).
void PrintTermList(TPrintPages& pages, const QDateTime& from, const QDateTime& to,
                   const TPageLimitNotice& onLimit);
void PrintTermList(TPrintPages& pages, const QDateTime& from, const QDateTime& to,
                   const TPageLimitNotice& onLimit, const QList<TTermData>& terms);
