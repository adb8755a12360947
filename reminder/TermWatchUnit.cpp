#include "TermWatchUnit.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "FolderWait.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Services.h"
#include "SingleInstance.h"
#include "VarUnit.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <utility>

#include <sys/stat.h>

const QString TTermWatch::MissingFileNotice =
    QStringLiteral("Die Termindatei wurde nicht gefunden. Die Terminliste bleibt leer, bis die Datei wieder vorhanden ist.");

QString TermFileStampText(const TTermFileStamp& stamp)
{
  if (!stamp.Exists)
    return {};
  return QDateTime::fromMSecsSinceEpoch(stamp.MTimeNs / 1000000).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

bool IsMainProgramActive()
{
  return IsWindowTitleOpen(QStringLiteral("Marlevio Organizer"));
}

namespace {

QString CutPart(const QString& text)
{
  if (text.isEmpty())
    return QStringLiteral("-");
  return text.size() > 100 ? text.left(100) + QStringLiteral("...") : text;
}

// The note on one line: line breaks vanish, they do not become blanks.
QString NotePart(const QString& description)
{
  if (description.isEmpty())
    return QStringLiteral("-");
  QString note = description;
  note.remove(QLatin1Char('\n'));
  note.remove(QLatin1Char('\r'));
  return note.size() > 100 ? note.left(100) + QStringLiteral("...") : note;
}

struct TEntry {
  QDate Day;
  QTime Start;
  QString Item;
};

} // namespace

QString ReminderListItem(const TTermData& term)
{
  return term.Termin_ID + QLatin1Char('#') + term.Termin_Date + QLatin1Char('#') + term.Termin_Time +
         QLatin1Char('#') + QString::number(term.Period) + QLatin1Char('#') + CutPart(term.Contact) +
         QLatin1Char('#') + NotePart(term.Description);
}

bool SameAlarmIdentity(const TTermData& shown, const TTermData& stored)
{
  return stored.Remind && !stored.Stamp && stored.Termin_ID == shown.Termin_ID &&
         stored.Termin_Date == shown.Termin_Date && stored.Termin_Time == shown.Termin_Time &&
         stored.Remind_Date == shown.Remind_Date && stored.Remind_Time == shown.Remind_Time;
}

bool AcknowledgeAlarm(const TTermData& shown)
{
  // One lock around the check and the write: nobody can replace the record in between.
  TDataFolderLock lock(TermFileName, TDataFolderLock::TAccess::Change);
  const std::optional<TTermData> stored = FindTerm(shown.Termin_ID);
  if (!stored || !SameAlarmIdentity(shown, *stored))
    return false;
  return ClearTermRemind(shown.Termin_ID);
}

// Only today's and the due records are decoded: the file's view finds them by the dates
// at their fixed places.
TTermWatch::TTermWatch() : ReadTermFile([](const QDate& today) { return ReminderTermsOf(today); }) {}

QDate TTermWatch::Today() const
{
  return ClockToday();
}

void TTermWatch::Clear()
{
  FItems.clear();
  FDueList.clear();
}

bool TTermWatch::TermsFileChanged()
{
  const TTermFileStamp stamp = ReadTermFileStamp(TermFileName);
  const QDate today = Today();
  if (!stamp.Exists) {
    if (FValid && !FStamp.Exists && FListDate == today)
      return false;
    FPending = stamp;
    return true;
  }
  if (FValid && stamp == FStamp && FListDate == today) {
    if (!FYoung)
      return false;
    // Seen while a write could still leave the same stamp: read once more.
    FRecheck = true;
  }
  FPending = stamp;
  return true;
}

bool TTermWatch::FillTodayList()
{
  const QDate today = Today();
  const bool recheck = std::exchange(FRecheck, false);
  FQuietRead = false;
  // A link whose target is away is there, not missing: its read says why it fails.
  if (!NameTaken(TermFileName)) {
    Clear();
    FStamp = TTermFileStamp{};
    FYoung = false;
    FReadFailure.clear();
    FListDate = today;
    FValid = true;
    if (!FMissingNoticed) {
      FMissingNoticed = true;
      if (OnNotice)
        OnNotice(MissingFileNotice);
    }
    if (OnListChanged)
      OnListChanged();
    return true;
  }
  FMissingNoticed = false;
  QList<TTermData> terms;
  TTermFileStamp stamp;
  bool young = false;
  try {
    TDataFolderLock lock(TermFileName);
    // The stamp is read under the lock: a write after it is seen by the next tick, as
    // long as its stamp differs. One in the same step of a coarse stamp would not: while
    // the stamp is that young, the next tick reads again.
    stamp = ReadTermFileStamp(TermFileName);
    young = IsYoungTermStamp(stamp, RealTimeNs());
    terms = ReadTermFile(today);
  } catch (const EFolderBusy&) {
    return false; // held by the other program: the next tick tries again
  }
  std::vector<TEntry> entries;
  QStringList due;
  for (const TTermData& t : terms) {
    if (!t.Remind || t.Stamp)
      continue;
    QDate day;
    QTime start;
    const bool termOk = TryStrToDate(t.Termin_Date, day) && TryStrToTime(t.Termin_Time, start);
    if (!termOk)
      continue; // a record that does not convert is neither listed nor due
    if (day == today)
      entries.push_back({day, start, ReminderListItem(t)});
    QDate remindDay;
    QTime remindTime;
    if (TryStrToDate(t.Remind_Date, remindDay) && TryStrToTime(t.Remind_Time, remindTime) &&
        remindDay == today)
      due.append(t.Termin_ID + QLatin1Char('#') + t.Remind_Date + QLatin1Char('#') + t.Remind_Time);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    return a.Day != b.Day ? a.Day < b.Day : a.Start < b.Start;
  });
  QStringList items;
  for (const TEntry& e : entries)
    items.append(e.Item);
  // A second look at a young stamp that found nothing new is no rebuild.
  FQuietRead = recheck && items == FItems && due == FDueList;
  FItems = items;
  FDueList = due;
  FStamp = stamp;
  FYoung = young;
  FReadFailure.clear();
  FListDate = today;
  FValid = true;
  if (OnListChanged && !FQuietRead)
    OnListChanged();
  return true;
}

QString TTermWatch::GetDueTermID() const
{
  if (!Services().Clock && FDueList.isEmpty())
    return {};
  const QDateTime now = ClockNow();
  for (const QString& entry : FDueList) {
    const QStringList parts = entry.split(QLatin1Char('#'));
    if (parts.size() < 3)
      continue;
    QDate day;
    QTime time;
    if (!TryStrToDate(parts[1], day) || !TryStrToTime(parts[2], time))
      continue;
    if (day == now.date() && now.time() >= time && !IsAcknowledgementPending(entry))
      return parts[0];
  }
  return {};
}

bool TTermWatch::IsAcknowledgementPending(const QString& dueEntry) const
{
  return std::any_of(FPendingAcks.begin(), FPendingAcks.end(), [&](const TTermData& t) {
    return dueEntry == t.Termin_ID + QLatin1Char('#') + t.Remind_Date + QLatin1Char('#') + t.Remind_Time;
  });
}

bool TTermWatch::ShowAlarm(const QString& id)
{
  const std::optional<TTermData> stored = FindTerm(id);
  // Only a record that is still there, still reminding, rings; anything else means our
  // lists are behind the file.
  if (!stored || !stored->Remind || stored->Stamp) {
    Invalidate();
    return false;
  }
  // The buffer holds the alarmed record, as the alarm road's load leaves it.
  CurrentTerm = *stored;
  const TTermData term = *stored;
  ++FAlarms;
  if (OnAlarm)
    OnAlarm(term);
  try {
    AcknowledgeAlarm(term);
  } catch (const EFolderBusy&) {
    // Held too long by the other program: written at a later tick, never rung twice.
    FPendingAcks.append(term);
  } catch (const Exception& e) {
    // Not written (a full disk): the same, and the user is told once.
    FPendingAcks.append(term);
    ReportError(e.Message());
  }
  // Whatever became of the record, this entry has rung; the rebuild after the write
  // takes the file's word for the rest.
  FDueList.removeIf([&](const QString& e) { return e.startsWith(id + QLatin1Char('#')); });
  Invalidate();
  return true;
}

void TTermWatch::ReportError(const QString& text)
{
  FFailed = true;
  if (FErrorTold)
    return;
  FErrorTold = true;
  if (OnError)
    OnError(text);
}

void TTermWatch::FailRead(const QString& text)
{
  FReadFailure = text;
  // The next tick reads again, whatever the stamp says: only a good read ends the notice.
  Invalidate();
  ReportError(text);
}

bool TTermWatch::Step(const std::function<void()>& step, bool& held, bool reads)
{
  try {
    step();
    return true;
  } catch (const EFolderBusy&) {
    held = true; // the organizer held the file beyond the lock's short wait
  } catch (const EFOpenError& e) {
    // No access, a disk error, a folder in the file's place. A write that cannot open
    // the file (one left another user's, readable for all) is told as any failed write.
    if (reads)
      FailRead(e.Message());
    else
      ReportError(e.Message());
  } catch (const Exception& e) {
    ReportError(e.Message());
  }
  return false;
}

void TTermWatch::RetryAcknowledgements()
{
  // Each pending acknowledgement on its own: one that still fails stays, the others are
  // written, and none of them holds up the rest of the tick.
  for (qsizetype i = 0; i < FPendingAcks.size();) {
    bool held = false;
    if (Step([&] { AcknowledgeAlarm(FPendingAcks[i]); }, held, false)) {
      FPendingAcks.removeAt(i);
      Invalidate();
    } else {
      ++i;
    }
  }
}

TTermWatch::TTickResult TTermWatch::ReadStep(bool force)
{
  bool held = false;
  bool rebuilt = false;
  Step([&] {
    if (force || TermsFileChanged()) {
      rebuilt = FillTodayList();
      held = !rebuilt;
    }
  }, held);
  if (held)
    return TTickResult::Skipped;
  if (!NameTaken(TermFileName))
    return TTickResult::Missing;
  return rebuilt && !FQuietRead ? TTickResult::Rebuilt : TTickResult::Idle;
}

TTermWatch::TTickResult TTermWatch::Rebuild()
{
  // The reminder never shows a wait: a held folder is a skipped read, told in its window.
  const TQuietFolderWait quiet;
  return NoteHeld(RebuildNow());
}

TTermWatch::TTickResult TTermWatch::Tick()
{
  const TQuietFolderWait quiet;
  return NoteHeld(TickNow());
}

TTermWatch::TTickResult TTermWatch::NoteHeld(TTickResult result)
{
  if (result != TTickResult::Skipped) {
    FHeldSince = {};
    FEverRead = true;
  } else if (!FHeldSince.isValid()) {
    FHeldSince = ClockNow();
  }
  return result;
}

bool TTermWatch::FolderHeld() const
{
  // A moment's hold (the organizer's save) is no news; a list never read is none to show.
  return FHeldSince.isValid() && (!FEverRead || FHeldSince.msecsTo(ClockNow()) >= HeldNoticeMs);
}

TTermWatch::TTickResult TTermWatch::RebuildNow()
{
  FFailed = false;
  Invalidate(); // stays so when the read fails: the next tick reads again
  const TTickResult result = ReadStep(true);
  return FFailed ? TTickResult::Failed : result;
}

TTermWatch::TTickResult TTermWatch::TickNow()
{
  FFailed = false;
  // A file held by the organizer right now is looked at again at the next tick; a lock
  // that cannot be had at all is a failure like any other of the file.
  if (NameTaken(TermFileName)) {
    const TDataFolderLock::TTry lock = TDataFolderLock::TryLockNow(TermFileName);
    if (lock.State == TDataFolderLock::TTry::TState::Busy)
      return TTickResult::Skipped;
    if (lock.State == TDataFolderLock::TTry::TState::Failed) {
      FailRead(EFOpenError(lock.FileName, lock.Reason).Message());
      return TTickResult::Failed;
    }
  }
  RetryAcknowledgements();
  TTickResult result = ReadStep(false);
  if (result == TTickResult::Skipped)
    return result;
  // The due test works on the lists of this very tick: a rebuild does not end the tick.
  // After a failed read the lists of the last good one still ring.
  if (result != TTickResult::Missing && MonitorActive) {
    bool held = false;
    Step([&] {
      const QString id = GetDueTermID();
      if (!id.isEmpty())
        result = ShowAlarm(id) ? TTickResult::Alarm : TTickResult::Rebuilt;
    }, held);
    if (held && result != TTickResult::Alarm)
      return TTickResult::Skipped;
  }
  if (FFailed)
    return result == TTickResult::Alarm ? result : TTickResult::Failed;
  FErrorTold = false; // a good tick ends the run of failures: the next failure is told again
  return result;
}

int MsecsToNextPoll(const QTime& now)
{
  return 1000 - now.msec() + PollMarginMs;
}
