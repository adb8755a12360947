// The appointment file "Marlevio.ter".
#include "FuncUnit.h"
#include "FuncRecords.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "GermanFormats.h"
#include "RecordFields.h"
#include "RecordFile.h"
#include "Services.h"
#include "Win1252.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <array>
#include <cstring>
#include <vector>

using namespace FuncDetail;

namespace {

// --- Dates and times of appointment records --------------------------------------------

constexpr int DayKey(int y, int m, int d)
{
  return y * 10000 + m * 100 + d;
}

int DayKey(const QDate& date)
{
  return DayKey(date.year(), date.month(), date.day());
}

constexpr bool ValidDay(int y, int m, int d)
{
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1)
    return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// A stored date as yyyymmdd, which orders like the dates. Stored dates are "dd.mm.yyyy"
// nearly always; that form is read straight from the bytes (scans of large files spend
// their time here), anything else goes through the lenient German reading, which fails
// with the conversion error for a damaged date.
int FieldDayKey(const char* field, int capacity)
{
  const auto* b = reinterpret_cast<const unsigned char*>(field);
  const auto digit = [&](int i) { return b[i] >= '0' && b[i] <= '9'; };
  if (b[0] == 10 && digit(1) && digit(2) && b[3] == '.' && digit(4) && digit(5) && b[6] == '.' &&
      digit(7) && digit(8) && digit(9) && digit(10)) {
    const int d = (b[1] - '0') * 10 + (b[2] - '0');
    const int m = (b[4] - '0') * 10 + (b[5] - '0');
    const int y = (b[7] - '0') * 1000 + (b[8] - '0') * 100 + (b[9] - '0') * 10 + (b[10] - '0');
    if (ValidDay(y, m, d))
      return DayKey(y, m, d);
  }
  return DayKey(StrToDate(GetShortString(field, capacity)));
}

// Minutes of the day of a stored "hh:nn".
int FieldMinutes(const char* field, int capacity)
{
  const auto* b = reinterpret_cast<const unsigned char*>(field);
  const auto digit = [&](int i) { return b[i] >= '0' && b[i] <= '9'; };
  if (b[0] == 5 && digit(1) && digit(2) && b[3] == ':' && digit(4) && digit(5)) {
    const int h = (b[1] - '0') * 10 + (b[2] - '0');
    const int m = (b[4] - '0') * 10 + (b[5] - '0');
    if (h < 24 && m < 60)
      return h * 60 + m;
  }
  const QTime time = StrToTime(GetShortString(field, capacity));
  return time.hour() * 60 + time.minute();
}

constexpr int TermDateAt = 7;
constexpr int TermTimeAt = 18;
constexpr int TermPeriodAt = 24;
constexpr int TermStampAt = 485;
constexpr int TermRemindAt = 486;

QString NoLineBreaks(const QString& text)
{
  QString s = text;
  s.remove(QLatin1Char('\r'));
  s.remove(QLatin1Char('\n'));
  return s;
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
  TermFile().Save(IdKey(id), EncodeRecord(CurrentTerm).constData());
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
  return DeleteFirst(TermFile(), IdKey(id));
}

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
  return TermFile().Rewrite([&](char* record) { return !stored.contains(KeyBytes(record)); });
}

bool ReplaceTerm(const QString& id, const TTermData& record)
{
  // One locked step: the record leaves its place and the new one ends the file, or
  // nothing is written when the record is gone.
  return TermFile().Replace(IdKey(id), EncodeRecord(record).constData());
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
  TermFile().Append(appended, [&](const char* record, qsizetype) {
    if (fresh.contains(KeyBytes(record)))
      refuse(KeyBytes(record));
    return true;
  });
}

int RewriteTerms(const std::function<bool(TTermData&)>& keep)
{
  return TermFile().Rewrite([&](char* record) {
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
  return TermFile().Patch(IdKey(id), [](char* record) { PutBool(record + TermRemindAt, false); });
}

QList<TTermData> ReadTerms()
{
  return DecodeAll<TTermData>(TermFile());
}

QStringList TodayTermItems(const QDate& today)
{
  const int todayKey = DayKey(today);
  QStringList items;
  TermFile().Scan([&](const char* p, qsizetype) {
    if (GetBool(p + TermStampAt) || FieldDayKey(p + TermDateAt, 10) != todayKey)
      return true;
    TTermData r;
    DecodeRecord(p, r);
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
    return true;
  });
  return items;
}

QStringList TodayTermItems()
{
  return TodayTermItems(ClockToday());
}

QList<TTermData> TermsBetween(const QDate& first, const QDate& last)
{
  const int from = DayKey(first);
  const int to = DayKey(last);
  QList<TTermData> out;
  TermFile().Scan([&](const char* p, qsizetype) {
    const int day = FieldDayKey(p + TermDateAt, 10);
    if (day < from || day > to)
      return true;
    TTermData r;
    DecodeRecord(p, r);
    out.append(std::move(r));
    return true;
  });
  return out;
}

QList<int> TermDaysOfMonth(int year, int month)
{
  std::array<bool, 32> marked{};
  TermFile().Scan([&](const char* p, qsizetype) {
    const int day = FieldDayKey(p + TermDateAt, 10);
    if (day / 100 == year * 100 + month)
      marked[day % 100] = true;
    return true;
  });
  QList<int> days;
  for (int d = 1; d <= 31; ++d)
    if (marked[d])
      days.append(d);
  return days;
}

QString CheckTermConflict(const QString& id, const QString& date, const QString& time, int duration)
{
  const int day = DayKey(StrToDate(date));
  const QTime start = StrToTime(time);
  const int s = start.hour() * 60 + start.minute();
  const int e = s + duration;
  const TRecordKey self = IdKey(id);
  QString result;
  TermFile().Scan([&](const char* p, qsizetype) {
    if (FieldDayKey(p + TermDateAt, 10) != day || self.Matches(p))
      return true;
    const int rs = FieldMinutes(p + TermTimeAt, 5);
    const int re = rs + GetInt32(p + TermPeriodAt);
    // Half-open spans: identical spans overlap, spans that only touch do not.
    if (!(s < re && rs < e))
      return true;
    TTermData r;
    DecodeRecord(p, r);
    QStringList lines{QStringLiteral("Datum: ") + r.Termin_Date,
                      QStringLiteral("Zeit: ") + r.Termin_Time + QLatin1Char('-') +
                          MinutesToStr(re) + QStringLiteral(" Uhr")};
    if (!r.Contact.isEmpty())
      lines.append(r.Contact);
    if (!r.Description.isEmpty()) {
      const QString note = NoLineBreaks(r.Description);
      lines.append(note.size() > 25 ? note.left(25) + QStringLiteral("...") : note);
    }
    result = lines.join(QLatin1Char('\n'));
    return false;
  });
  return result;
}

int CountExpiredTerms(const QDateTime& now)
{
  const int today = DayKey(now.date());
  const qint64 nowMs = now.time().msecsSinceStartOfDay();
  int count = 0;
  TermFile().Scan([&](const char* p, qsizetype) {
    const int date = FieldDayKey(p + TermDateAt, 10);
    if (date < today) {
      ++count;
    } else if (date == today) {
      const qint64 endMs =
          (qint64(FieldMinutes(p + TermTimeAt, 5)) + GetInt32(p + TermPeriodAt)) * 60000;
      if (endMs < nowMs)
        ++count;
    }
    return true;
  });
  return count;
}

int CountExpiredTerms()
{
  return CountExpiredTerms(ClockNow());
}

