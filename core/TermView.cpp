/*
 * Keeps a table of the appointment file in memory, one small entry per record in file order, with
 * a list of positions sorted by day beside it. Raw record bytes pass through TermEntryOf into
 * FEntries, BuildIndex derives FByDay from them, and Between searches that. Refresh lets the
 * file's stamp decide whether Load runs. A writer asks IsCurrent before its write, reports the
 * change through PutRecord, RemoveRecord, AppendRecords or Reset, and ends with Settle, because
 * until then the stamp and the day index describe the earlier state.
 */
#include "TermView.h"

#include "DataFolderLock.h"
#include "GermanFormats.h"
#include "RecordFields.h"
#include "RecordFile.h"
#include "VarUnit.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <ctime>

#include <sys/stat.h>

namespace {

// Byte offsets in a stored record. A text field is a length byte and its characters, so the date
// takes bytes 7 to 17 and the time 18 to 23, right up to the number at 24.
constexpr int DateAt = 7;
constexpr int TimeAt = 18;
constexpr int PeriodAt = 24;
constexpr int StampAt = 485;
constexpr int RemindAt = 486;
constexpr int RemindDateAt = 487;

// A stamp read this soon after the file's last change may not tell a write in the same
// tick of the kernel's clock from the one seen: such a view reads the file once more at
// its next use. On file systems with coarse stamps the stamp's step comes on top.
constexpr qint64 RacyNs = 50'000'000;

constexpr bool ValidDay(int y, int m, int d)
{
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
    return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// A stored date as yyyymmdd, 0 when it is no date. Stored dates are "dd.mm.yyyy" nearly
// always; that form is read straight from the bytes (a load of a large file spends its
// time here), anything else goes through the lenient German reading.
int FieldDay(const char* field)
{
  const auto* b = reinterpret_cast<const unsigned char*>(field);
  const auto digit = [&](int i) { return b[i] >= '0' && b[i] <= '9'; };
  if (b[0] == 10 && digit(1) && digit(2) && b[3] == '.' && digit(4) && digit(5) && b[6] == '.' &&
      digit(7) && digit(8) && digit(9) && digit(10)) {
    const int d = (b[1] - '0') * 10 + (b[2] - '0');
    const int m = (b[4] - '0') * 10 + (b[5] - '0');
    const int y = (b[7] - '0') * 1000 + (b[8] - '0') * 100 + (b[9] - '0') * 10 + (b[10] - '0');
    // A well-formed text that names no real day, such as 31.02.2024, ends here as 0 and does not
    // reach the lenient reading. 05.03.2024 gives 20240305.
    return ValidDay(y, m, d) ? y * 10000 + m * 100 + d : 0;
  }
  QDate date;
  if (!TryStrToDate(GetShortString(field, 10), date))
    return 0;
  return TermDayKey(date);
}

// Minutes of the day of a stored "hh:nn", -1 when it is no time.
int FieldMinutes(const char* field)
{
  const auto* b = reinterpret_cast<const unsigned char*>(field);
  const auto digit = [&](int i) { return b[i] >= '0' && b[i] <= '9'; };
  if (b[0] == 5 && digit(1) && digit(2) && b[3] == ':' && digit(4) && digit(5)) {
    const int h = (b[1] - '0') * 10 + (b[2] - '0');
    const int m = (b[4] - '0') * 10 + (b[5] - '0');
    return h < 24 && m < 60 ? h * 60 + m : -1;
  }
  QTime time;
  if (!TryStrToTime(GetShortString(field, 5), time) || !time.isValid())
    return -1;
  return time.hour() * 60 + time.minute();
}

// A dense, ordered number of a yyyymmdd key (31 slots a month, 372 a year): the day
// index is a counting sort over these.
int DaySlot(int day)
{
  // 5 March 2024 gives 2024 * 372 + 2 * 31 + 4 = 752994. Short months leave unused slots, which
  // the counting sort treats as empty days.
  return (day / 10000) * 372 + (day / 100 % 100 - 1) * 31 + (day % 100 - 1);
}

TRecordFile TermRecords()
{
  return TRecordFile(TermFileName, {0, TTermData::Size});
}

} // namespace

TTermFileStamp ReadTermFileStamp(const QString& fileName)
{
  TTermFileStamp stamp;
  struct stat st {};
  // A missing file, a failed stat and anything but a regular file give the default stamp, so two
  // such results compare equal.
  if (::stat(QFile::encodeName(fileName).constData(), &st) != 0 || !S_ISREG(st.st_mode))
    return stamp;
  stamp.Exists = true;
  stamp.MTimeNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
  stamp.Size = st.st_size;
  stamp.Inode = st.st_ino;
  return stamp;
}

qint64 RealTimeNs()
{
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return qint64(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

qint64 TermStampStepNs(const TTermFileStamp& stamp)
{
  // The coarsest step comes first because a multiple of 2 s is also one of 1 s and 10 ms. A stamp
  // ending in .25 s gives 10 ms.
  for (const qint64 step : {2'000'000'000LL, 1'000'000'000LL, 10'000'000LL})
    if (stamp.MTimeNs % step == 0)
      return step;
  return 0;
}

bool IsYoungTermStamp(const TTermFileStamp& stamp, qint64 nowNs)
{
  // With a 10 ms step the stamp stays young for 60 ms. A modification time ahead of the clock
  // counts as young too.
  return stamp.Exists && stamp.MTimeNs > nowNs - TermStampStepNs(stamp) - RacyNs;
}

int TermDayKey(const QDate& date)
{
  return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0;
}

TTermEntry TermEntryOf(const char* record, qint32 index)
{
  TTermEntry e;
  e.Index = index;
  e.Day = FieldDay(record + DateAt);
  e.Start = qint16(FieldMinutes(record + TimeAt));
  e.Period = GetInt32(record + PeriodAt);
  e.Done = GetBool(record + StampAt);
  e.Remind = GetBool(record + RemindAt);
  e.RemindDay = FieldDay(record + RemindDateAt);
  std::memcpy(e.Key.data(), record, e.Key.size());
  return e;
}

void TTermView::Refresh()
{
  // Taken before the comparison, so no other holder of the lock can write between the stamp check
  // and the scan.
  TDataFolderLock lock(TermFileName);
  if (!StampMoved())
    return;
  Load();
}

bool TTermView::StampMoved() const
{
  // The cheap tests come first and spare the stat. The name is compared as well because
  // SetDataFolder can point TermFileName at another folder's file.
  return !FValid || FRacy || FFileName != TermFileName || ReadTermFileStamp(TermFileName) != FStamp;
}

void TTermView::Load()
{
  // Empties the view first: if the scan throws, nothing old remains and FValid stays false. It
  // also supplies this load's one step in FChanges.
  Forget();
  const TTermFileStamp stamp = ReadTermFileStamp(TermFileName);
  // Read before the scan, because a later reading would add the scan's duration to the stamp's age
  // and could make a young stamp look old.
  const qint64 readAt = RealTimeNs();
  std::vector<TTermEntry> entries;
  entries.reserve(std::size_t(std::max<qint64>(0, stamp.Size / TTermData::Size)));
  TermRecords().Scan([&](const char* record, qsizetype index) {
    entries.push_back(TermEntryOf(record, qint32(index)));
    return true;
  });
  ++FLoads;
  FEntries = std::move(entries);
  FFileName = TermFileName;
  FStamp = stamp;
  FRacy = IsYoungTermStamp(stamp, readAt);
  FValid = true;
  BuildIndex();
}

void TTermView::BuildIndex()
{
  FByDay.clear();
  FDamaged = 0;
  int low = 0;
  int high = -1;
  for (const TTermEntry& e : FEntries) {
    if (e.Damaged()) {
      ++FDamaged;
      continue;
    }
    const int slot = DaySlot(e.Day);
    if (high < low) {
      low = high = slot;
    } else {
      low = std::min(low, slot);
      high = std::max(high, slot);
    }
  }
  const qsizetype valid = qsizetype(FEntries.size()) - FDamaged;
  FByDay.reserve(std::size_t(valid));
  if (valid == 0)
    return;
  const qint64 range = qint64(high) - low + 1;
  // Keeps the counting table in proportion to the entries: 100 valid ones allow 4496 slots, about
  // 12 years. One far-off date can widen the range enough to need the comparison sort.
  if (range <= 4 * qint64(valid) + 4096) {
    // Counting sort: stable, so one day's entries stay in file order.
    std::vector<qint32> starts(std::size_t(range + 1), 0);
    // Each count goes one slot up, so the running sum leaves in starts[s] the first place of slot
    // s. Days at slots 5, 7, 5 give the sums 0, 2, 2, 3 and the order 0, 2, 1.
    for (const TTermEntry& e : FEntries)
      if (!e.Damaged())
        ++starts[std::size_t(DaySlot(e.Day) - low + 1)];
    for (std::size_t i = 1; i < starts.size(); ++i)
      starts[i] += starts[i - 1];
    FByDay.resize(std::size_t(valid));
    for (std::size_t p = 0; p < FEntries.size(); ++p)
      if (!FEntries[p].Damaged())
        FByDay[std::size_t(starts[std::size_t(DaySlot(FEntries[p].Day) - low)]++)] = qint32(p);
  } else {
    for (std::size_t p = 0; p < FEntries.size(); ++p)
      if (!FEntries[p].Damaged())
        FByDay.push_back(qint32(p));
    std::stable_sort(FByDay.begin(), FByDay.end(),
                     [&](qint32 a, qint32 b) { return FEntries[a].Day < FEntries[b].Day; });
  }
}

std::vector<const TTermEntry*> TTermView::Between(int from, int to) const
{
  const auto dayOf = [&](qint32 p) { return FEntries[std::size_t(p)].Day; };
  const auto first = std::lower_bound(FByDay.begin(), FByDay.end(), from,
                                      [&](qint32 p, int day) { return dayOf(p) < day; });
  // Searching from first onwards keeps last from falling before it. When from lies after to, both
  // are equal and the result is empty.
  const auto last = std::upper_bound(first, FByDay.end(), to,
                                     [&](int day, qint32 p) { return day < dayOf(p); });
  // These pointers lead into FEntries, so they hold only until the view next changes.
  std::vector<const TTermEntry*> out;
  out.reserve(std::size_t(last - first));
  for (auto it = first; it != last; ++it)
    out.push_back(&FEntries[std::size_t(*it)]);
  std::sort(out.begin(), out.end(), [](const TTermEntry* a, const TTermEntry* b) { return a->Index < b->Index; });
  return out;
}

QList<TTermData> TTermView::Records(const std::vector<const TTermEntry*>& entries) const
{
  QList<TTermData> out;
  if (entries.empty())
    return out;
  std::vector<qint64> indices;
  indices.reserve(entries.size());
  for (const TTermEntry* e : entries)
    indices.push_back(e->Index);
  out.reserve(qsizetype(entries.size()));
  TermRecords().ScanAt(indices, [&](const char* record, qsizetype) {
    TTermData r;
    DecodeRecord(record, r);
    out.append(std::move(r));
    return true;
  });
  return out;
}

void TTermView::Forget()
{
  ++FChanges;
  FValid = false;
  FRacy = false;
  FStamp = {};
  FEntries.clear();
  FByDay.clear();
  FDamaged = 0;
}

bool TTermView::IsCurrent() const
{
  return FValid && !FRacy && FFileName == TermFileName && ReadTermFileStamp(TermFileName) == FStamp;
}

void TTermView::PutRecord(qint64 index, const char* record)
{
  ++FChanges;
  // An index past the end would leave a gap in the table, so the view gives up and the next
  // Refresh reads the file.
  if (index >= 0 && index < qint64(FEntries.size()))
    FEntries[std::size_t(index)] = TermEntryOf(record, qint32(index));
  else if (index == qint64(FEntries.size()))
    FEntries.push_back(TermEntryOf(record, qint32(index)));
  else
    Forget();
}

void TTermView::RemoveRecord(qint64 index)
{
  ++FChanges;
  if (index < 0 || index >= qint64(FEntries.size())) {
    Forget();
    return;
  }
  FEntries.erase(FEntries.begin() + index);
  // Keeps Index equal to the position in FEntries: after record 2 of 0 to 4 is removed, 3 and 4
  // become 2 and 3.
  for (std::size_t p = std::size_t(index); p < FEntries.size(); ++p)
    --FEntries[p].Index;
}

void TTermView::AppendRecords(const char* records, qint64 count)
{
  ++FChanges;
  FEntries.reserve(FEntries.size() + std::size_t(count));
  for (qint64 i = 0; i < count; ++i)
    FEntries.push_back(TermEntryOf(records + i * TTermData::Size, qint32(FEntries.size())));
}

void TTermView::Reset(std::vector<TTermEntry> entries)
{
  ++FChanges;
  FEntries = std::move(entries);
  FFileName = TermFileName;
  FValid = true;
  FRacy = false;
}

void TTermView::Settle()
{
  ++FChanges;
  // The view is invalid when an earlier step gave up through Forget or nothing was loaded yet. No
  // stamp is taken then, as the next Refresh reads the file anyway.
  if (!FValid)
    return;
  FStamp = ReadTermFileStamp(TermFileName);
  // On coarse stamps another program's in-place save in the same step as this write
  // would leave the stamp alike. A fine stamp is trusted: this process wrote it just now.
  FRacy = TermStampStepNs(FStamp) > 0 && IsYoungTermStamp(FStamp, RealTimeNs());
  BuildIndex();
}

TTermView& TermView()
{
  static TTermView view;
  return view;
}
