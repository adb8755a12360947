#include "PrintTermLayouts.h"

#include "FuncUnit.h"
#include "GermanFormats.h"
#include "PrintPages.h"

#include <algorithm>

namespace {

// Start and end of a record as read from its fields; false when one does not read.
bool TermStart(const TTermData& term, QDate& date, QTime& time)
{
  return TryStrToDate(term.Termin_Date, date) && TryStrToTime(term.Termin_Time, time);
}

QString EndTimeText(const QTime& start, int period)
{
  return MinutesToStr(int((qint64(start.hour()) * 60 + start.minute() + period) % (24 * 60)));
}

QString TimeSpanText(const TTermData& term)
{
  QTime start;
  if (!TryStrToTime(term.Termin_Time, start))
    return term.Termin_Time + QStringLiteral(" Uhr");
  return term.Termin_Time + QLatin1Char('-') + EndTimeText(start, term.Period) + QStringLiteral(" Uhr");
}

// Leading and trailing blanks and control characters go, line breaks included.
QString TrimControls(const QString& text)
{
  int first = 0, last = int(text.size()) - 1;
  while (first <= last && text.at(first).unicode() <= 32)
    ++first;
  while (last >= first && text.at(last).unicode() <= 32)
    --last;
  return text.mid(first, last - first + 1);
}

} // namespace

// --- Layout 1 ---

QString TodaySummaryText(int count)
{
  if (count == 0)
    return QStringLiteral("Es liegen heute keine Termine vor");
  if (count == 1)
    return QStringLiteral("Es liegt heute 1 Termin vor");
  return QStringLiteral("Es liegen heute %1 Termine vor").arg(count);
}

void DrawTodayHeader(TPrintCanvas& p, const QDate& today, int count, int& y)
{
  p.SetFont(70);
  p.SetPen(PrintColors::Grey);
  p.TextOut(200, 100, QStringLiteral("Aktuelle Termine am ") + DateToStr(today));
  p.SetFont(48, false, true);
  p.TextOut(200, 180, TodaySummaryText(count));
  p.SetFont(42);
  y = 280;
}

const TTermData* FindPrintTerm(const QList<TTermData>& terms, const QString& id)
{
  // The list's items come from the undamaged records only; a damaged record that shares
  // the number is not the one the item stands for.
  for (const TTermData& t : terms)
    if (t.Termin_ID == id && !IsDamagedTerm(t))
      return &t;
  return nullptr;
}

void DrawTodayEntry(TPrintCanvas& p, const TTermData& term, int& y)
{
  p.SetFont(48, true);
  p.TextOut(200, y, TimeSpanText(term));
  p.SetFont(42);
  y += 56;
  p.TextOut(200, y, QStringLiteral("Kontakt: ") + term.Contact);
  y += 50;
  y = p.WrappedTextBlock(200, y, 2260, term.Description) + 15;
  p.SetPen(PrintColors::Grey);
  p.Line(200, y, 2280, y);
  y += 25;
}

void PrintTodayTerms(TPrintPages& pages, const QStringList& items, const QDate& today)
{
  PrintTodayTerms(pages, items, today, ReadTerms());
}

void PrintTodayTerms(TPrintPages& pages, const QStringList& items, const QDate& today,
                     const QList<TTermData>& terms)
{
  int y = 280;
  DrawTodayHeader(pages.Canvas(), today, int(items.size()), y);
  for (const QString& item : items) {
    // An appointment deleted since the list was filled is left out; the summary still
    // counts it, as it counts the list.
    const TTermData* term = FindPrintTerm(terms, item.left(6));
    if (!term)
      continue;
    // A page is started only for an entry that follows, so no page stays empty; at ten
    // pages the rest is left out without a message.
    if (y > 2800) {
      if (!pages.AddPrintPage())
        break;
      DrawTodayHeader(pages.Canvas(), today, int(items.size()), y);
    }
    DrawTodayEntry(pages.Canvas(), *term, y);
  }
  pages.FinishPages();
}

// --- Layout 2 ---

QRect WeekTermBox(const QDate& date, int startMinutes, int period)
{
  const int x = date.dayOfWeek() * 280 + 42;
  const int y = 230 + (startMinutes / 60) * 120 + (startMinutes % 60) * 2;
  // A late appointment that runs past midnight ends at the grid's bottom line: below it
  // stand the count and the week number, which the box would otherwise cover.
  const int gridBottom = 230 + 24 * 120;
  return QRect(x, y, 277, std::clamp(period * 120 / 60, 0, std::max(0, gridBottom - y)));
}

QString WeekCountText(int count)
{
  if (count == 1)
    return QStringLiteral("Es liegt 1 Termin vor");
  return QStringLiteral("Es liegen %1 Termine vor").arg(count);
}

namespace {

void DrawWeekGrid(TPrintCanvas& p, const QDate& monday)
{
  p.SetPen(PrintColors::Grey);
  p.Fill(200, 200, 2280, 260, PrintColors::HeadFill);
  p.Fill(200, 260, 320, 3110, PrintColors::HeadFill);
  p.Fill(2000, 200, 2280, 260, 0xFFCACA); // $00CACAFF light red: Sunday's head
  p.Fill(1720, 260, 2280, 3110, PrintColors::HeadFill);
  p.Frame(200, 200, 2280, 3110);
  p.Line(200, 260, 2280, 260);
  p.Line(320, 200, 320, 3110);

  // The day heads share one size, the largest at which each ends before its column's
  // right line.
  int size = 48;
  for (int d = 0; d < 7; ++d)
    size = std::min(size, p.SetFontToFit(FormatDateTime(QStringLiteral("ddd, dd.MM.yy"), monday.addDays(d)), 250, 48, true));
  p.SetFont(size, true);
  for (int d = 0; d < 7; ++d) {
    p.TextOut(340 + 280 * d, 205, FormatDateTime(QStringLiteral("ddd, dd.MM.yy"), monday.addDays(d)));
    p.Line(600 + 280 * d, 200, 600 + 280 * d, 3110);
  }
  p.SetFont(48);

  p.SetPen(0xBF3C3C); // $003C3CBF red: Sunday's frame
  p.Frame(2000, 200, 2280, 3110);

  const auto hourText = [&](const QString& text, int y) { p.TextOut(270 - p.TextWidth(text), y, text); };
  hourText(QStringLiteral("00"), 260);
  for (int q = 1; q <= 95; ++q) {
    const int y = 230 + 30 * q;
    if (q % 4 == 0) {
      p.SetPen(PrintColors::Grey);
      p.Line(220, y, 2280, y);
      hourText(QStringLiteral("%1").arg(q / 4, 2, 10, QLatin1Char('0')), y);
    } else if (q >= 2) {
      p.SetPen(PrintColors::Grey);
      p.Line(280, y, 320, y);
      p.SetPen(PrintColors::LightGrey);
      p.Line(321, y, 2279, y);
    }
  }
  p.SetPen(PrintColors::Grey);
}

void DrawWeekBox(TPrintCanvas& p, const TTermData& term, const QDate& date, const QTime& start)
{
  const QRect box = WeekTermBox(date, start.hour() * 60 + start.minute(), term.Period);
  const int x = box.x(), y = box.y(), height = box.height();
  const bool done = term.Stamp;
  // $00EFEDEE -> $00DFDFDF framed $00B9B9B9 when done, else $00F8F1E9 -> $00ECD7C5 framed $00D9AD8A
  p.GradientFill(QRect(x, y, 277, height), done ? 0xEEEDEF : 0xE9F1F8, done ? 0xDFDFDF : 0xC5D7EC);
  p.SetPen(done ? 0xB9B9B9 : 0x8AADD9);
  p.RoundFrame(x, y, x + 276, y + height - 1, 8);

  p.SetFont(32, true);
  p.TextOut(x + 8, y + 1, TimeSpanText(term));
  p.SetFont(30);
  const QString contact = p.Shorten(term.Contact, 261);
  const QString note = p.Shorten(term.Description, 261);
  int line = 30;
  if (!contact.isEmpty()) {
    if (height >= 60)
      p.TextOut(x + 8, y + 30, contact);
    line += 30;
  }
  if (!note.isEmpty()) {
    if (height >= line + 30)
      p.TextOut(x + 8, y + line, note);
    line += 30;
  }
  if (height >= line + 30)
    p.TextOut(x + 8, y + line, done ? QStringLiteral("erledigt") : QStringLiteral("unerledigt"));
}

} // namespace

int DrawWeekTerms(TPrintCanvas& p, const QDate& monday, const QList<TTermData>& terms)
{
  const QDate sunday = monday.addDays(6);
  int count = 0;
  for (const TTermData& term : terms) {
    QDate date;
    QTime start;
    if (!TermStart(term, date, start) || date < monday || date > sunday)
      continue;
    ++count;
    DrawWeekBox(p, term, date, start);
  }
  return count;
}

void PrintWeekPlan(TPrintPages& pages, const QDate& weekDay)
{
  // The view's day index gives the week (a week on either side, whatever weekday was
  // given) without decoding the whole file; the layout still picks its own seven days.
  PrintWeekPlan(pages, weekDay, TermsBetween(weekDay.addDays(-7), weekDay.addDays(7)));
}

void PrintWeekPlan(TPrintPages& pages, const QDate& weekDay, const QList<TTermData>& terms)
{
  TPrintCanvas& p = pages.Canvas();
  const QDate monday = weekDay.addDays(1 - weekDay.dayOfWeek());
  const QDate sunday = monday.addDays(6);
  const QString longDay = QStringLiteral("dddd, dd. MMMM yyyy");
  p.SetFont(70);
  p.TextOut(200, 100, FormatDateTime(longDay, monday) + QStringLiteral(" - ") + FormatDateTime(longDay, sunday));
  DrawWeekGrid(p, monday);
  const int count = DrawWeekTerms(p, monday, terms);
  p.SetFont(48);
  p.TextOut(200, 3120, WeekCountText(count));
  const QString week = QStringLiteral("%1. Kalenderwoche").arg(weekDay.weekNumber());
  p.TextOut(2280 - p.TextWidth(week), 3120, week);
  pages.FinishPages();
}

// --- Layout 3 ---

QList<TPeriodEntry> CollectPeriodTerms(const QList<TTermData>& terms, const QDateTime& from,
                                       const QDateTime& to)
{
  QList<TPeriodEntry> entries;
  for (const TTermData& term : terms) {
    QDate date;
    QTime start;
    if (!TermStart(term, date, start))
      continue;
    const QDateTime when(date, QTime(start.hour(), start.minute()));
    if (when < from || when > to)
      continue;
    TPeriodEntry e;
    e.When = when;
    e.Date = DateToStr(date);
    e.Time = TimeToStr(when.time());
    e.Duration = QString::number(term.Period);
    e.Status = term.Stamp ? QStringLiteral("Erledigt") : QStringLiteral("Unerledigt");
    e.Contact = term.Contact;
    e.Description = term.Description;
    e.End = start.hour() * 60 + start.minute() + term.Period;
    entries.append(e);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TPeriodEntry& a, const TPeriodEntry& b) { return CompareTermEntries(a, b) < 0; });
  return entries;
}

int CompareTermEntries(const TPeriodEntry& a, const TPeriodEntry& b)
{
  if (a.When < b.When)
    return -1;
  return a.When == b.When ? 0 : 1;
}

void DrawPeriodHeader(TPrintCanvas& p, const QDateTime& from, const QDateTime& to, int& y)
{
  p.SetFont(60);
  p.SetPen(PrintColors::Grey);
  y = 140;
  p.TextOut(200, 140,
          QStringLiteral("Terminliste vom ") + DateToStr(from.date()) + QLatin1Char(' ') + TimeToStr(from.time()) +
              QStringLiteral(" Uhr bis ") + DateToStr(to.date()) + QLatin1Char(' ') + TimeToStr(to.time()) +
              QStringLiteral(" Uhr"));
  p.SetFont(48);
  y = 280;
}

void DrawPeriodEntry(TPrintCanvas& p, const TPeriodEntry& entry, int& y)
{
  p.SetFont(42, true);
  p.TextOut(200, y, entry.Date);
  p.TextOut(p.TextWidth(entry.Date) + 250, y,
          entry.Time + QLatin1Char('-') + MinutesToStr(entry.End) + QStringLiteral(" Uhr"));
  y += 45;
  p.SetFont(42);
  p.TextOut(200, y, QStringLiteral("Status: ") + entry.Status);
  y += 45;
  p.TextOut(200, y, QStringLiteral("Kontakt: ") + entry.Contact);
  y += 45;
  y = p.WrappedTextBlock(200, y, 2260, TrimControls(entry.Description)) + 15;
  p.SetPen(PrintColors::Grey);
  p.Line(200, y, 2280, y);
  y += 20;
}

void PrintTermList(TPrintPages& pages, const QDateTime& from, const QDateTime& to,
                   const TPageLimitNotice& onLimit)
{
  // Only the records of the period's days are read; the layout still checks the times.
  PrintTermList(pages, from, to, onLimit, TermsBetween(from.date(), to.date()));
}

void PrintTermList(TPrintPages& pages, const QDateTime& from, const QDateTime& to,
                   const TPageLimitNotice& onLimit, const QList<TTermData>& terms)
{
  const QList<TPeriodEntry> entries = CollectPeriodTerms(terms, from, to);
  int y = 140;
  DrawPeriodHeader(pages.Canvas(), from, to, y);
  for (const TPeriodEntry& entry : entries) {
    // The next page is started only for an entry that needs it: no empty last page, and
    // the limit message only when entries are really left out.
    if (y > 2800) {
      if (!pages.AddPrintPage()) {
        if (onLimit)
          onLimit();
        break;
      }
      y = 140;
    }
    DrawPeriodEntry(pages.Canvas(), entry, y);
  }
  pages.FinishPages();
}
