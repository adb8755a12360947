#pragma once

// The appointment file as this process last read it: one entry per record with what the
// views ask first (key, day, start, duration, flags, the reminder's day) and a day index,
// so a week, a month or today is a lookup instead of a pass over the file. Before each
// use the file's stamp (modification time in nanoseconds, size, inode) is compared under
// the data folder's lock; only a changed stamp reads the file again. The rest of a record
// (contact, note, reminder texts) is read from the file when a view shows the record.
// Changes this process makes go through the record layer, which tells the view what it
// wrote, so they need no reread; the view itself never writes.

#include "RecordTypes.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// Identity of the file as a whole: a full-resolution modification time, the size and the
// inode. Two writes in one second, a replace by rename or a cut are all seen.
struct TTermFileStamp {
  bool Exists = false;
  qint64 MTimeNs = 0;
  qint64 Size = 0;
  quint64 Inode = 0;
  bool operator==(const TTermFileStamp&) const = default;
};
TTermFileStamp ReadTermFileStamp(const QString& fileName);

// The step of the file system's modification times as far as a stamp shows it: FAT and
// exFAT keep even seconds, some file systems whole seconds or hundredths; a stamp with
// finer digits comes from a fine one (0). A fine stamp that happens to look round costs
// no more than one read too many.
qint64 TermStampStepNs(const TTermFileStamp& stamp);
// True while a later write could still leave the file with this very stamp (same size,
// same inode: an in-place save): the stamp's step has not passed by nowNs (the real
// clock), with the kernel clock's own tick as slack. A reader that saw such a stamp reads
// the file again at its next look, however the stamp compares then.
bool IsYoungTermStamp(const TTermFileStamp& stamp, qint64 nowNs);
// The real clock in nanoseconds, the one file stamps are taken from.
qint64 RealTimeNs();

// The longest duration the program itself stores: a whole day in minutes. A stored
// duration outside 0 .. this makes its record unreadable for the views.
inline constexpr int MaxTermPeriod = 24 * 60;
inline bool IsStoredTermPeriod(int minutes) { return minutes >= 0 && minutes <= MaxTermPeriod; }

// What the views need of one record before they show it.
struct TTermEntry {
  qint32 Index = 0;     // record number in the file
  qint32 Day = 0;       // yyyymmdd, 0 when the date does not read
  qint32 RemindDay = 0; // yyyymmdd of the reminder date, 0 when it does not read
  qint32 Period = 0;    // minutes as stored
  qint16 Start = -1;    // minutes of the day, -1 when the time does not read
  bool Done = false;
  bool Remind = false;
  std::array<char, 7> Key{}; // the key field as stored: length byte (at most 6), text

  // A record whose date or time does not read, or whose duration lies outside what the
  // program stores, is left out of every view and counted instead.
  bool Damaged() const { return Day == 0 || Start < 0 || !IsStoredTermPeriod(Period); }
};

// yyyymmdd of a date; orders like the dates.
int TermDayKey(const QDate& date);

// The entry of one stored record (504 bytes) at position index.
TTermEntry TermEntryOf(const char* record, qint32 index);

class TTermView {
public:
  // Brings the view up to the file (taking the folder's lock): nothing when the stamp is
  // the one last seen, else one pass over the file. Throws the record layer's open and
  // read failures; the view is then empty and reads again next time.
  void Refresh();
  // Whether Refresh would read the file: its stamp is not the one last seen (or that one
  // was too young to trust, or nothing was read yet). Only a stat, without the lock: a
  // caller that looks often spares the lock while nothing changed.
  bool StampMoved() const;

  const std::vector<TTermEntry>& Entries() const { return FEntries; }
  // Entries dated from .. to (yyyymmdd, both included), damaged ones left out, in file order.
  std::vector<const TTermEntry*> Between(int from, int to) const;
  // Records that could not be read as appointments (see TTermEntry::Damaged).
  int DamagedCount() const { return FDamaged; }

  // The whole records of the given entries, in the order given, read from the file under
  // the caller's lock (the view must be current: call Refresh in the same lock).
  QList<TTermData> Records(const std::vector<const TTermEntry*>& entries) const;

  // How often the file was read as a whole since the process started (for tests and
  // benchmarks: a lookup of a current view reads nothing).
  qint64 Loads() const { return FLoads; }
  // Counts every change of what the view holds (a load, a write told to it, a reset), so
  // records read while it had one count are the file's as long as the count is the same.
  qint64 Changes() const { return FChanges; }

  // Forgets everything: the next use reads the file.
  void Forget();

  // --- told by the record layer, under the folder's lock ---
  // True when the view holds exactly the file as it is now, so a change written now can
  // be applied to it.
  bool IsCurrent() const;
  // After a write that the view was current for: the new stamp is read here.
  void PutRecord(qint64 index, const char* record); // in place, or appended at the end
  void RemoveRecord(qint64 index);                   // the records behind move up
  void AppendRecords(const char* records, qint64 count);
  // After a rewrite that read every record: the file now holds these records.
  void Reset(std::vector<TTermEntry> entries);
  void Settle(); // reads the stamp after the change and rebuilds the day index

private:
  void Load();
  void BuildIndex();

  QString FFileName;
  TTermFileStamp FStamp;
  bool FValid = false;
  // Set when the stamp was read so soon after the file's last change that a write in the
  // same clock tick would leave it alike: the next use reads the file once more.
  bool FRacy = false;
  std::vector<TTermEntry> FEntries;
  std::vector<qint32> FByDay; // positions in FEntries ordered by day, then file order
  int FDamaged = 0;
  qint64 FLoads = 0;
  qint64 FChanges = 0;
};

// The view of this process, for TermFileName.
TTermView& TermView();

// Reads the records of up to two periods ahead (the weeks next to the one shown), for
// TermsBetween to take while the file and the view stay as they are. Never throws.
void ReadTermsAhead(const QList<std::pair<QDate, QDate>>& periods);
