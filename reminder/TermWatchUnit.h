#pragma once

// The reminder's watch on the shared appointment file, free of widgets so that tests and
// benchmarks drive it with a fake clock. Tick() is the one-second poll: it rebuilds
// today's list when the file (or the day) changed and then, in the same tick and on what
// that read gave, asks whether a reminder is due and runs the alarm road for it. A file
// that changes every second therefore never holds an alarm back. The file is never
// created here and no ID is ever made: new appointments come only from the organizer.

#include "RecordTypes.h"
#include "TermView.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

// TTermFileStamp and ReadTermFileStamp (the file's identity) come with the file's view.

// The "dd.mm.yyyy hh:nn:ss" text of a stamp, for display only.
QString TermFileStampText(const TTermFileStamp& stamp);

// True while the organizer's main window exists (its window-title lock is held).
bool IsMainProgramActive();

// A list-box item of a record: ID#date#start#minutes#contact#note.
QString ReminderListItem(const TTermData& term);

// The alarm shown for a record must still be that record when it is acknowledged: same
// ID, day, start and reminder, reminder still on. Anything else was changed or replaced
// by someone else meanwhile.
bool SameAlarmIdentity(const TTermData& shown, const TTermData& stored);

// Clears the reminder flag of the record that was alarmed, in place, under the data
// folder's lock. Writes nothing and answers false when the record is gone or is no longer
// the one that was shown.
bool AcknowledgeAlarm(const TTermData& shown);

// Milliseconds from `now` to the next poll: just after the next full second of the
// clock, so the tick that sees a reminder minute comes within a few milliseconds of that
// minute's start, whatever moment the program was started at.
int MsecsToNextPoll(const QTime& now);
inline constexpr int PollMarginMs = 5;

class TTermWatch {
public:
  // Rebuilt: the lists were read again and nothing rang; Alarm: an alarm was shown (after
  // a rebuild of the same tick or not); Skipped: the other program held the file, the
  // next tick catches up; Failed: a failure other than a held file, told through OnError
  // (a file that cannot be opened also stays in ReadFailure until it reads again).
  enum class TTickResult { Idle, Rebuilt, Skipped, Alarm, Missing, Failed };

  // Shows the alarm for the loaded record and returns once the user closed it. The
  // program opens its alarm window modally here; tests answer at once.
  std::function<void(const TTermData& term)> OnAlarm;
  // A short notice for the user (tray balloon); at most one per missing-file episode.
  std::function<void(const QString& text)> OnNotice;
  // Called after every rebuild of the lists.
  std::function<void()> OnListChanged;
  // A failure other than a held file (a short read, an acknowledgement that could not be
  // written on a full disk): told once, when a tick fails after one that did not; the
  // poll goes on and tries again at the next tick.
  std::function<void(const QString& text)> OnError;
  // Reads the records a rebuild needs for the given day; the record layer's read. A test
  // puts a failing reader here.
  std::function<QList<TTermData>(const QDate& today)> ReadTermFile;

  TTermWatch();

  // Alarms ring only while monitoring is on; the list keeps being kept up to date.
  bool MonitorActive = true;

  TTickResult Tick();
  // Reads the lists again now, without the due test (at start and after an own edit);
  // failures are told as a tick's are. The next tick rings what is due.
  TTickResult Rebuild();

  // True when the file's stamp or the day differs from the last rebuild, or the stamp was
  // young then (a write in the same step of a coarse stamp leaves it alike). A missing
  // file counts as a change once (the lists are emptied); a locked file is no change.
  bool TermsFileChanged();
  // Rebuilds Items and DueList from the file; false when the file could not be read now
  // (locked or gone), leaving both as they were.
  bool FillTodayList();
  // ID of the first due entry of DueList, or empty. An entry whose acknowledgement is
  // still to be written has rung already and is passed over.
  QString GetDueTermID() const;
  // The alarm road for one due ID: load, show, acknowledge. Answers whether an alarm was
  // shown.
  bool ShowAlarm(const QString& id);

  // Today's appointments with an active reminder, not done, sorted by date and start.
  const QStringList& Items() const { return FItems; }
  // ID#reminder date#reminder time of every active reminder that rings today, file order.
  const QStringList& DueList() const { return FDueList; }
  QString TermFileStamp() const { return TermFileStampText(FStamp); }
  // Why the file could not be opened or read at the last look ("Datei ... kann nicht
  // geöffnet werden. Zugriff verweigert."), empty once it reads again. A held file is no
  // failure.
  const QString& ReadFailure() const { return FReadFailure; }
  int AlarmsShown() const { return FAlarms; }
  // Alarms shown whose reminder flag could not be cleared yet (file held, disk full);
  // written at a later tick.
  int PendingAcknowledgements() const { return FPendingAcks.size(); }

  // True while another program holds the data folder (a colleague's backup or restore)
  // for longer than HeldNoticeMs, or since before the first read: Items are the last ones
  // read, or none yet; what falls due rings at the first tick that reads again.
  bool FolderHeld() const;
  static constexpr int HeldNoticeMs = 2000;

  // Forgets the stamp so that the next tick rebuilds (after an own edit or delete).
  void Invalidate() { FValid = false; }

  static const QString MissingFileNotice;

private:
  QDate Today() const;
  void Clear();
  // Runs one step of a tick: false when the file was held (EFolderBusy) or the step
  // failed otherwise (told once through OnError; FFailed set). A step that reads the
  // file and cannot open it fails the read (FailRead).
  bool Step(const std::function<void()>& step, bool& held, bool reads = true);
  void ReportError(const QString& text);
  // The file cannot be opened: told once, kept in ReadFailure, and read again next tick.
  void FailRead(const QString& text);
  void RetryAcknowledgements();
  // The change test and the rebuild (always when forced) as one step of a tick.
  TTickResult ReadStep(bool force);
  bool IsAcknowledgementPending(const QString& dueEntry) const;
  TTickResult TickNow();
  TTickResult RebuildNow();
  // Keeps when the folder was first found held, until a tick that was not skipped.
  TTickResult NoteHeld(TTickResult result);

  QStringList FItems;
  QStringList FDueList;
  TTermFileStamp FStamp;
  QDate FListDate;
  bool FValid = false;
  bool FYoung = false;     // FStamp was young when read: the next tick reads again
  bool FRecheck = false;   // this read is only that second look
  bool FQuietRead = false; // the last read was a second look that found nothing new
  QString FReadFailure;
  bool FMissingNoticed = false;
  TTermFileStamp FPending;
  int FAlarms = 0;
  QList<TTermData> FPendingAcks;
  bool FFailed = false;     // this tick failed
  bool FErrorTold = false;  // the failures since the last good tick were told
  QDateTime FHeldSince;     // invalid while the folder is not held
  bool FEverRead = false;   // a tick or rebuild found the folder free once
};
