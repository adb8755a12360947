// The appointment file "Marlevio.ter". The views read it through the process's view of
// the file (TermView): a lookup while the file is unchanged, one pass after a change.
// Writes go through the record layer as always and tell the view what they wrote.
#include "FuncUnit.h"
#include "FuncRecords.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "GermanFormats.h"
#include "RecordFields.h"
#include "RecordFile.h"
#include "Services.h"
#include "TermView.h"
#include "Win1252.h"

#include <array>
#include <cstring>
#include <vector>

using namespace FuncDetail;

namespace {

constexpr int TermRemindAt = 486;

QString NoLineBreaks(const QString& text)
{
  QString s = text;
  s.remove(QLatin1Char('\r'));
  s.remove(QLatin1Char('\n'));
  return s;
}

// Runs one write of the appointment file under the folder's lock and brings the view
// along: apply() tells it what was written when it held the file as it was before; a view
// that was behind, or a write that failed, only makes the next use read the file.
template <class Write, class Apply>
auto WriteTerms(Write write, Apply apply)
{
  TDataFolderLock lock(TermFileName, TDataFolderLock::TAccess::Write);
  TTermView& view = TermView();
  const bool current = view.IsCurrent();
  try {
    auto result = write();
    if (current && apply(view, result))
      view.Settle();
    else
      view.Forget();
    return result;
  } catch (...) {
    view.Forget();
    throw;
  }
}

// The view, current, under the caller's lock.
TTermView& CurrentView()
{
  TTermView& view = TermView();
  view.Refresh();
  return view;
}

} // namespace

// =======================================================================================
// Appointments

QString NewTermID()
{
  return NewID(TermFile());
}

QStringList NewTermIDs(int count, int from)
{
  return FreeIDs(TermFile(), count, from, 999999);
}

bool GetTermIDs(QStringList* ids)
{
  if (!ids)
    return false;
  QStringList read;
  TermFile().Scan([&](const char* record, qsizetype) {
    read.append(GetShortString(record, 6));
    return true;
  });
  *ids = read;
  return true;
}

bool SeekTerm(QIODevice& stream, const QString& id)
{
  return SeekOnStream(stream, 0, TTermData::Size, IdKey(id));
}

void SaveTerm(const QString& id)
{
  SaveTermRecord(CurrentTerm, id);
}

void SaveTermRecord(const TTermData& term, const QString& id)
{
  const QByteArray record = EncodeRecord(term);
  WriteTerms(
      [&] {
        qint64 slot = -1;
        TermFile().Save(IdKey(id), record.constData(), false, &slot);
        return slot;
      },
             [&](TTermView& view, qint64 slot) {
               view.PutRecord(slot, record.constData());
               return true;
             });
}

std::optional<TTermData> FindTerm(const QString& id)
{
  QByteArray record(TTermData::Size, '\0');
  if (!TermFile().Load(IdKey(id), record.data()))
    return std::nullopt;
  TTermData t;
  DecodeRecord(record.constData(), t);
  return t;
}

bool LoadTerm(const QString& id)
{
  const std::optional<TTermData> t = FindTerm(id);
  if (t)
    CurrentTerm = *t;
  return t.has_value();
}

bool DeleteTerm(const QString& id)
{
  return WriteTerms(
             [&] {
               qsizetype at = -1;
               TermFile().Replace(IdKey(id), nullptr, &at);
               return at;
             },
                    [](TTermView& view, qsizetype at) {
                      if (at >= 0)
                        view.RemoveRecord(at);
                      return true;
                    }) >= 0;
}

namespace {

// A rewrite reads every record under the lock: the view is what it kept, whatever the
// view held before.
int RewriteTermRecords(const std::function<bool(char* record)>& keep)
{
  TDataFolderLock lock(TermFileName, TDataFolderLock::TAccess::Write);
  TTermView& view = TermView();
  std::vector<TTermEntry> kept;
  try {
    const int dropped = TermFile().Rewrite([&](char* record) {
      if (!keep(record))
        return false;
      kept.push_back(TermEntryOf(record, qint32(kept.size())));
      return true;
    });
    view.Reset(std::move(kept));
    view.Settle();
    return dropped;
  } catch (...) {
    view.Forget();
    throw;
  }
}

} // namespace

int DeleteTerms(const QSet<QString>& ids)
{
  if (ids.isEmpty())
    return 0;
  // Compared as stored bytes, so the scan makes no text of the records it keeps.
  QSet<QByteArray> stored;
  for (const QString& id : ids) {
    const QByteArray bytes = ToWin1252(id);
    if (bytes.size() <= 6 && FromWin1252(bytes) == id)
      stored.insert(bytes);
  }
  if (stored.isEmpty())
    return 0;
  return RewriteTermRecords([&](char* record) { return !stored.contains(KeyBytes(record)); });
}

bool ReplaceTerm(const QString& id, const TTermData& record)
{
  // One locked step: the record leaves its place and the new one ends the file, or
  // nothing is written when the record is gone.
  const QByteArray bytes = EncodeRecord(record);
  return WriteTerms(
             [&] {
               qsizetype at = -1;
               TermFile().Replace(IdKey(id), bytes.constData(), &at);
               return at;
             },
                    [&](TTermView& view, qsizetype at) {
                      if (at >= 0) {
                        view.RemoveRecord(at);
                        view.AppendRecords(bytes.constData(), 1);
                      }
                      return true;
                    }) >= 0;
}

void AppendTerms(const QList<TTermData>& records)
{
  if (records.isEmpty())
    return;
  QByteArray appended;
  appended.reserve(records.size() * TTermData::Size);
  // The keys as they will be stored (a longer text is cut), checked against each other
  // and against every record of the file: the layer never writes a second record of one key.
  QSet<QByteArray> fresh;
  fresh.reserve(records.size());
  const auto refuse = [](const QByteArray& key) {
    throw Exception(QStringLiteral("Die Termin-Nummer %1 ist bereits vergeben. "
                                   "Es wurde kein Termin gespeichert.").arg(FromWin1252(key)));
  };
  for (const TTermData& r : records) {
    appended.append(EncodeRecord(r));
    const QByteArray view = KeyBytes(appended.constData() + appended.size() - TTermData::Size);
    const QByteArray key(view.constData(), view.size()); // its own bytes, not a view
    if (fresh.contains(key))
      refuse(key);
    fresh.insert(key);
  }
  WriteTerms(
      [&] {
        TermFile().Append(appended, [&](const char* record, qsizetype) {
          if (fresh.contains(KeyBytes(record)))
            refuse(KeyBytes(record));
          return true;
        });
        return true;
      },
      [&](TTermView& view, bool) {
        view.AppendRecords(appended.constData(), appended.size() / TTermData::Size);
        return true;
      });
}

int RewriteTerms(const std::function<bool(TTermData&)>& keep)
{
  return RewriteTermRecords([&](char* record) {
    TTermData r;
    DecodeRecord(record, r);
    const TTermData before = r;
    if (!keep(r))
      return false;
    if (!(r == before))
      EncodeRecord(r, record);
    return true;
  });
}

bool ClearTermRemind(const QString& id)
{
  QByteArray changed;
  return WriteTerms(
             [&] {
               qsizetype at = -1;
               TermFile().Patch(
                   IdKey(id),
                   [&](char* record) {
                     PutBool(record + TermRemindAt, false);
                     changed = QByteArray(record, TTermData::Size);
                   },
                   &at);
               return at;
             },
             [&](TTermView& view, qsizetype at) {
               if (at >= 0)
                 view.PutRecord(at, changed.constData());
               return true;
             }) >= 0;
}

QList<TTermData> ReadTerms()
{
  return DecodeAll<TTermData>(TermFile());
}

QStringList TodayTermItems(const QDate& today)
{
  TDataFolderLock lock(TermFileName);
  TTermView& view = CurrentView();
  const int day = TermDayKey(today);
  std::vector<const TTermEntry*> open;
  for (const TTermEntry* e : view.Between(day, day))
    if (!e->Done)
      open.push_back(e);
  QStringList items;
  for (const TTermData& r : view.Records(open)) {
    QString item = r.Termin_ID + QLatin1Char('#') + r.Termin_Date + QLatin1Char('#') +
                   r.Termin_Time + QLatin1Char('#') + QString::number(r.Period) + QLatin1Char('#');
    item += r.Contact.isEmpty() ? QStringLiteral("-#") : r.Contact + QLatin1Char('#');
    if (r.Description.isEmpty()) {
      item += QStringLiteral("-#");
    } else {
      QString note = r.Description;
      note.replace(QLatin1Char('\n'), QLatin1Char(' '));
      note.remove(QLatin1Char('\r'));
      item += note.size() <= 25 ? note + QLatin1Char('#') : note.left(25) + QStringLiteral("...#");
    }
    item += r.Remind ? r.Remind_Date + QStringLiteral(" / ") + r.Remind_Time + QStringLiteral(" Uhr")
                     : QStringLiteral("-");
    items.append(item);
  }
  return items;
}

QStringList TodayTermItems()
{
  return TodayTermItems(ClockToday());
}

namespace {

// Periods read ahead (ReadTermsAhead), with the view's change count and file they were
// read at: a week step then takes its records from memory, once the stamp check has
// shown the file unchanged.
struct TTermsReadAhead {
  int From = 0;
  int To = 0;
  qint64 Changes = -1;
  QString FileName;
  QList<TTermData> Records;
};
std::array<TTermsReadAhead, 2> TermsAhead;

} // namespace

QList<TTermData> TermsBetween(const QDate& first, const QDate& last)
{
  TDataFolderLock lock(TermFileName);
  TTermView& view = CurrentView();
  const int from = TermDayKey(first);
  const int to = TermDayKey(last);
  for (const TTermsReadAhead& ahead : TermsAhead)
    if (ahead.From == from && ahead.To == to && ahead.Changes == view.Changes() && ahead.FileName == TermFileName)
      return ahead.Records;
  return view.Records(view.Between(from, to));
}

void ReadTermsAhead(const QList<std::pair<QDate, QDate>>& periods)
{
  for (TTermsReadAhead& ahead : TermsAhead)
    ahead = TTermsReadAhead();
  try {
    TDataFolderLock lock(TermFileName);
    TTermView& view = CurrentView();
    for (qsizetype i = 0; i < periods.size() && i < qsizetype(TermsAhead.size()); ++i) {
      TTermsReadAhead& ahead = TermsAhead[std::size_t(i)];
      ahead.From = TermDayKey(periods[i].first);
      ahead.To = TermDayKey(periods[i].second);
      ahead.Records = view.Records(view.Between(ahead.From, ahead.To));
      ahead.FileName = TermFileName;
      ahead.Changes = view.Changes();
    }
  } catch (...) {
    // Only a guess at the next step: a file that cannot be read now is reported by the
    // read the step itself makes.
    for (TTermsReadAhead& ahead : TermsAhead)
      ahead = TTermsReadAhead();
  }
}

QList<int> TermDaysOfMonth(int year, int month)
{
  TDataFolderLock lock(TermFileName);
  TTermView& view = CurrentView();
  const int first = year * 10000 + month * 100 + 1;
  std::array<bool, 32> marked{};
  for (const TTermEntry* e : view.Between(first, first + 30))
    marked[std::size_t(e->Day % 100)] = true;
  QList<int> days;
  for (int d = 1; d <= 31; ++d)
    if (marked[std::size_t(d)])
      days.append(d);
  return days;
}

int DamagedTermCount()
{
  TDataFolderLock lock(TermFileName);
  return CurrentView().DamagedCount();
}

QList<TTermData> ReminderTermsOf(const QDate& today)
{
  TDataFolderLock lock(TermFileName);
  TTermView& view = CurrentView();
  const int day = TermDayKey(today);
  std::vector<const TTermEntry*> wanted;
  for (const TTermEntry& e : view.Entries())
    if (e.Remind && !e.Done && !e.Damaged() && (e.Day == day || e.RemindDay == day))
      wanted.push_back(&e);
  return view.Records(wanted);
}

QString CheckTermConflict(const QString& id, const QString& date, const QString& time, int duration)
{
  const QDate day = StrToDate(date);
  const QTime start = StrToTime(time);
  // 64 bits: a duration of any stored size added to a start never overflows.
  const qint64 s = start.hour() * 60 + start.minute();
  const qint64 e = s + std::max<qint64>(duration, 0);
  const TRecordKey self = IdKey(id);
  TDataFolderLock lock(TermFileName);
  TTermView& view = CurrentView();
  const int key = TermDayKey(day);
  for (const TTermEntry* entry : view.Between(key, key)) {
    // The record being edited is never its own conflict, whatever else it holds.
    if (self.Matches(entry->Key.data()))
      continue;
    const qint64 rs = entry->Start;
    const qint64 re = rs + entry->Period;
    // Half-open spans: identical spans overlap, spans that only touch do not.
    if (!(s < re && rs < e))
      continue;
    const TTermData r = view.Records(std::vector<const TTermEntry*>{entry}).value(0);
    QStringList lines{QStringLiteral("Datum: ") + r.Termin_Date,
                      QStringLiteral("Zeit: ") + r.Termin_Time + QLatin1Char('-') +
                          MinutesToStr(int(re)) + QStringLiteral(" Uhr")};
    if (!r.Contact.isEmpty())
      lines.append(r.Contact);
    if (!r.Description.isEmpty()) {
      const QString note = NoLineBreaks(r.Description);
      lines.append(note.size() > 25 ? note.left(25) + QStringLiteral("...") : note);
    }
    return lines.join(QLatin1Char('\n'));
  }
  return {};
}

int CountExpiredTerms(const QDateTime& now)
{
  TDataFolderLock lock(TermFileName);
  const TTermView& view = CurrentView();
  const int today = TermDayKey(now.date());
  const qint64 nowMs = now.time().msecsSinceStartOfDay();
  int count = 0;
  for (const TTermEntry& e : view.Entries()) {
    if (e.Damaged())
      continue;
    if (e.Day < today)
      ++count;
    else if (e.Day == today && (qint64(e.Start) + e.Period) * 60000 < nowMs)
      ++count;
  }
  return count;
}

int CountExpiredTerms()
{
  return CountExpiredTerms(ClockNow());
}

bool IsDamagedTerm(const TTermData& record)
{
  QDate day;
  QTime start;
  return !TryStrToDate(record.Termin_Date, day) || !TryStrToTime(record.Termin_Time, start) ||
         !start.isValid() || !IsStoredTermPeriod(record.Period);
}

QString DamagedTermsNotice(int count)
{
  if (count == 1)
    return QStringLiteral("1 Termin konnte nicht gelesen werden.");
  return QStringLiteral("%1 Termine konnten nicht gelesen werden.").arg(count);
}
