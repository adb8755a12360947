/*
 * Computes repeated appointments and the stored form of their notes, without widgets or file
 * access. BuildTermSeries is the main path: it reads the dates of the first record, gets the
 * further days from TermSeriesOccurrences, reserves an ID for each through RepeatTermIDs and then
 * copies the first record once per day. IDs are settled before any copy is made, so a shortage
 * ends the series as a whole. The note functions share one way of counting, in which a line break
 * takes two characters.
 */
#include "TermSeries.h"

#include "Errors.h"
#include "GermanFormats.h"


#include <algorithm>
#include <vector>

QStringList TermRepeatNames()
{
  // The position in this list is the value of TTermRepeat, so both must keep the same order and
  // length.
  return {QStringLiteral("täglich"),      QStringLiteral("werktags"),
          QStringLiteral("wöchentlich"),  QStringLiteral("14-tägig"),
          QStringLiteral("alle 4 Wochen"), QStringLiteral("monatlich")};
}

bool IsValidTermRepeat(int index)
{
  return index >= 0 && index < TermRepeatKindCount;
}

int RepeatStepDays(TTermRepeat kind)
{
  switch (kind) {
  case TTermRepeat::Daily:
  case TTermRepeat::WorkDays:
    return 1;
  case TTermRepeat::Weekly:
    return 7;
  case TTermRepeat::Fortnightly:
    return 14;
  case TTermRepeat::FourWeekly:
    return 28;
  case TTermRepeat::Monthly:
    return 31;
  }
  // Reached only by a value outside the enum. It has to stay positive, because
  // TermSeriesOccurrences divides by the step and advances its loop with it.
  return 1;
}

// A weekly series from 1 March can end on 8 March at the earliest; a monthly one from 31 January
// 2025 on 28 February.
QDate EarliestUntilDate(const QDate& date, TTermRepeat kind)
{
  if (!date.isValid())
    return {};
  // QDate::addMonths lands on the last day of a shorter month.
  if (kind == TTermRepeat::Monthly)
    return date.addMonths(1);
  return date.addDays(RepeatStepDays(kind));
}

bool IsUntilDateValid(const QDate& date, const QDate& until, TTermRepeat kind)
{
  const QDate earliest = EarliestUntilDate(date, kind);
  return earliest.isValid() && until.isValid() && until >= earliest;
}

namespace {

bool IsWorkDay(const QDate& day, const std::function<bool(const QDate&)>& isHoliday)
{
  // Qt counts Monday as 1, Saturday as 6 and Sunday as 7, so one comparison covers the weekend.
  if (day.dayOfWeek() >= Qt::Saturday)
    return false;
  // An empty isHoliday means that no holidays are left out.
  return !(isHoliday && isHoliday(day));
}

} // namespace

QList<TTermOccurrence> TermSeriesOccurrences(const QDate& date, const QDate& remindDate,
                                             const QDate& until, TTermRepeat kind,
                                             const std::function<bool(const QDate&)>& isHoliday)
{
  QList<TTermOccurrence> result;
  if (!date.isValid() || !until.isValid() || until <= date)
    return result;
  const QDate remind = remindDate.isValid() ? remindDate : date;
  if (kind == TTermRepeat::Monthly) {
    // Each month counts from the first date, never from the month before, so a short
    // month cannot pull the later days of month down with it.
    for (int k = 1;; ++k) {
      const QDate month = date.addMonths(k);
      // Testing the first of the month ends the loop even in a month that lacks the day and would
      // otherwise be skipped below.
      if (!month.isValid() || QDate(month.year(), month.month(), 1) > until)
        break;
      // From 31 January until 30 April, February and April are skipped and only 31 March is added.
      if (month.daysInMonth() < date.day())
        continue;
      const QDate day(month.year(), month.month(), date.day());
      if (day > until)
        break;
      // The reminder also counts from its first date. For 5 February with a reminder on 31 January
      // 2025, the next ones are 28 February and then 31 March.
      result.append({day, remind.addMonths(k)});
    }
    return result;
  }
  const int step = RepeatStepDays(kind);
  // An upper bound: from 1 to 22 March weekly gives 21 / 7 = 3, the 8th, 15th and 22nd. Working
  // days may need fewer.
  result.reserve(static_cast<qsizetype>(date.daysTo(until) / step));
  for (qint64 offset = step; date.addDays(offset) <= until; offset += step) {
    const QDate day = date.addDays(offset);
    // A day off is dropped, not moved to the next working day.
    if (kind == TTermRepeat::WorkDays && !IsWorkDay(day, isHoliday))
      continue;
    result.append({day, remind.addDays(offset)});
  }
  return result;
}

QStringList RepeatTermIDs(const QStringList& used, const QString& firstId, int count)
{
  QStringList ids;
  if (count <= 0)
    return ids;
  // Indexed directly by the ID number, so each lookup is a single access however many IDs are in
  // use.
  std::vector<bool> taken(LastRepeatTermID + 1, false);
  const auto take = [&](const QString& id) {
    bool ok = false;
    const int n = QStringView(id).trimmed().toInt(&ok);
    // Text that is no number, or a number outside the range, cannot collide with a new ID and is
    // ignored.
    if (ok && n >= FirstRepeatTermID && n <= LastRepeatTermID)
      taken[n] = true;
  };
  for (const QString& id : used)
    take(id);
  take(firstId);
  ids.reserve(count);
  // Takes the lowest free numbers first. With 100000 and 100002 used and 100001 as firstId, the
  // first new ID is 100003.
  for (int n = FirstRepeatTermID; n <= LastRepeatTermID && ids.size() < count; ++n) {
    if (!taken[n])
      ids.append(QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')));
  }
  if (ids.size() < count)
    ids.clear();
  return ids;
}

QList<TTermData> BuildTermSeries(const TTermData& first, TTermRepeat kind, const QDate& until,
                                 const QStringList& usedIds,
                                 const std::function<bool(const QDate&)>& isHoliday,
                                 const TTermSeriesProgress& progress)
{
  QList<TTermData> records{first};
  QDate date;
  // Without a readable date nothing can be repeated; the result is just the first record.
  if (!TryStrToDate(first.Termin_Date, date))
    return records;
  QDate remind;
  if (!TryStrToDate(first.Remind_Date, remind))
    remind = date;
  const QList<TTermOccurrence> occurrences =
      TermSeriesOccurrences(date, remind, until, kind, isHoliday);
  if (occurrences.isEmpty())
    return records;
  const QStringList ids = RepeatTermIDs(usedIds, first.Termin_ID, int(occurrences.size()));
  // At least one ID was asked for, so an empty list can only mean that too few are free.
  if (ids.isEmpty())
    throw Exception(QString::fromUtf8(NoFreeTermIDError));
  records.reserve(occurrences.size() + 1);
  const qsizetype total = occurrences.size() + 1;
  for (qsizetype i = 0; i < occurrences.size(); ++i) {
    // Asked at i = 0, 64, 128 and so on. The first record is already in the list, so at i = 64 it
    // reports 65.
    if (progress && i % TermSeriesProgressStep == 0 && !progress(records.size(), total))
      return {};
    TTermData r = first;
    r.Termin_ID = ids[i];
    r.Termin_Date = DateToStr(occurrences[i].Date);
    r.Remind_Date = DateToStr(occurrences[i].RemindDate);
    records.append(r);
  }
  // The final call reports done equal to total, and it can still abandon the series.
  if (progress && !progress(records.size(), total))
    return {};
  return records;
}

QString StoredTermNote(const QString& text)
{
  QString stored = text;
  // CR LF must be reduced first; replacing single CRs before it would turn one break into two.
  stored.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  stored.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  stored.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  if (stored.size() > MaxTermNoteLength) {
    stored.truncate(MaxTermNoteLength);
    // Half a line break would show as a stray character in every list.
    if (stored.endsWith(QLatin1Char('\r')))
      stored.chop(1);
  }
  return stored;
}

int StoredTermNoteLength(const QString& text)
{
  QString stored = text;
  stored.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  stored.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Each break is one LF at this point and counts once more for its CR: "a", break, "b" gives 3 +
  // 1 = 4. Nothing is cut, so the result can exceed MaxTermNoteLength.
  return int(stored.size() + stored.count(QLatin1Char('\n')));
}

qsizetype FittingTermNoteInsert(const QString& rest, const QString& inserted)
{
  // Negative when rest is already over the limit; the loop then stops at the first character and
  // returns 0.
  int room = MaxTermNoteLength - StoredTermNoteLength(rest);
  qsizetype fits = 0;
  while (fits < inserted.size()) {
    const QChar c = inserted.at(fits);
    // A line break is stored as CR LF; a character outside the code page is stored as one
    // "?", also when it takes two UTF-16 units here.
    const int stored = (c == QLatin1Char('\n') || c == QLatin1Char('\r')) ? 2 : 1;
    // A surrogate pair is taken or refused as a whole, so the returned length does not split one.
    const qsizetype units = c.isHighSurrogate() && fits + 1 < inserted.size() ? 2 : 1;
    if (stored > room)
      break;
    room -= stored;
    fits += units;
  }
  return fits;
}

QString TermNoteCountText(const QString& text)
{
  // Text over the limit shows 0 instead of a negative number.
  const int left = std::max(0, MaxTermNoteLength - StoredTermNoteLength(text));
  return QStringLiteral("(Noch %1 Zeichen)").arg(left);
}
