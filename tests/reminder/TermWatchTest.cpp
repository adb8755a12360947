#include "ScratchMount.h"
#include "TermWatchFixture.h"

#include "DataFolderLock.h"
#include "Errors.h"

#include <QProcess>
#include <QThread>

#include <map>

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

using R = TTermWatch::TTickResult;

namespace {
const QString Today = QStringLiteral("15.12.2026");
const QString Tomorrow = QStringLiteral("16.12.2026");
const QString Yesterday = QStringLiteral("14.12.2026");
} // namespace

// Which records are listed and which ring, by their appointment and reminder days.
TEST_F(TTermWatchFixture, ListAndDueListFollowTheirOwnDays)
{
  struct TCase {
    TTermData Term;
    bool Listed;
    bool InDue;
  };
  TTermData done = Term("000005", Today, "11:00", Today, "08:00");
  done.Stamp = true;
  const std::vector<TCase> cases{
      {Term("000001", Today, "10:00", Today, "09:30"), true, true},
      {Term("000002", Today, "12:00", Today, "09:30", false), false, false}, // reminder off
      {Term("000003", Today, "13:00", Yesterday, "09:30"), true, false},     // rang yesterday
      {Term("000004", Tomorrow, "10:00", Today, "09:45"), false, true},      // the day before
      {done, false, false},
      {Term("000006", "31.02.2026", "10:00", Today, "08:00"), false, false}, // no such day
      {Term("000007", Today, "25:99", Today, "08:00"), false, false},        // no such time
      {Term("000008", Today, "14:00", Today, "xx:00"), true, false},         // reminder unreadable
  };
  for (const TCase& c : cases)
    Put(c.Term);
  EXPECT_EQ(Watch.Tick(), R::Rebuilt);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Term.Termin_ID.toStdString());
    const QString prefix = c.Term.Termin_ID + QLatin1Char('#');
    EXPECT_EQ(std::any_of(Watch.Items().begin(), Watch.Items().end(),
                          [&](const QString& s) { return s.startsWith(prefix); }),
              c.Listed);
    EXPECT_EQ(std::any_of(Watch.DueList().begin(), Watch.DueList().end(),
                          [&](const QString& s) { return s.startsWith(prefix); }),
              c.InDue);
  }
}

TEST_F(TTermWatchFixture, RingsFromTheReminderMinuteOnAndClearsTheFlagInTheFile)
{
  Put(Term("000001", Today, "10:00", Today, "09:30"));
  At(QTime(9, 29, 59));
  EXPECT_EQ(Watch.Tick(), R::Rebuilt);
  EXPECT_EQ(Watch.Tick(), R::Idle);
  EXPECT_TRUE(Alarmed.isEmpty());
  At(QTime(9, 30, 0));
  EXPECT_EQ(Watch.Tick(), R::Alarm);
  EXPECT_EQ(Alarmed, QStringList{"000001"});
  const TTermData after = Stored("000001");
  EXPECT_FALSE(after.Remind);
  EXPECT_EQ(after.Description, QStringLiteral("Besprechung")); // only the flag changed
  // The write is seen, the list drops the appointment, and it never rings again.
  EXPECT_EQ(Watch.Tick(), R::Rebuilt);
  EXPECT_TRUE(Watch.Items().isEmpty());
  At(QTime(9, 31));
  EXPECT_EQ(Watch.Tick(), R::Idle);
  EXPECT_EQ(Alarmed.size(), 1);
}

TEST_F(TTermWatchFixture, ReminderOfTheDayBeforeRingsOnItsOwnDay)
{
  Put(Term("000001", Tomorrow, "10:00", Today, "18:00"));
  At(QTime(18, 0));
  EXPECT_EQ(Watch.Tick(), R::Alarm);
  EXPECT_TRUE(Watch.Items().isEmpty()); // not today's appointment
  EXPECT_EQ(Alarmed, QStringList{"000001"});
}

TEST_F(TTermWatchFixture, StartedLateRingsOnceButPastDaysNeverFloodIn)
{
  Put(Term("000001", Yesterday, "10:00", Yesterday, "09:00"));
  Put(Term("000002", Yesterday, "11:00", Yesterday, "10:00"));
  Put(Term("000003", Today, "10:00", Today, "07:00"));
  At(QTime(11, 0));
  EXPECT_EQ(Watch.Tick(), R::Alarm); // the first tick's rebuild rings it at once
  for (int i = 0; i < 5; ++i)
    Watch.Tick();
  EXPECT_EQ(Alarmed, QStringList{"000003"});
}

TEST_F(TTermWatchFixture, MidnightRebuildsTheListsWithoutAChangeOfTheFile)
{
  Put(Term("000001", Tomorrow, "08:00", Tomorrow, "00:00"));
  At(QDate(2026, 12, 15), QTime(23, 59, 59));
  Watch.Tick();
  EXPECT_TRUE(Watch.Items().isEmpty());
  EXPECT_EQ(Watch.Tick(), R::Idle);
  At(QDate(2026, 12, 16), QTime(0, 0, 0));
  EXPECT_EQ(Watch.Tick(), R::Alarm); // the midnight rebuild and its alarm in one tick
  EXPECT_EQ(Watch.Items().size(), 1);
  EXPECT_EQ(Watch.Tick(), R::Rebuilt);
}

TEST_F(TTermWatchFixture, TwoWritesWithinOneSecondAreBothSeen)
{
  Put(Term("000001", Today, "10:00", Today, "15:00"));
  EXPECT_EQ(Watch.Tick(), R::Rebuilt);
  // Same size, same inode: only the fine modification time tells the second write.
  QThread::msleep(20);
  TTermData t = Term("000001", Today, "10:00", Today, "15:00", false);
  Put(t);
  EXPECT_EQ(Watch.Tick(), R::Rebuilt);
  EXPECT_TRUE(Watch.Items().isEmpty());
  QThread::msleep(20);
  Put(Term("000001", Today, "10:00", Today, "15:00"));
  EXPECT_EQ(Watch.Tick(), R::Rebuilt);
  EXPECT_EQ(Watch.Items().size(), 1);
  EXPECT_EQ(Watch.Tick(), R::Idle);
}

TEST_F(TTermWatchFixture, MissingFileEmptiesTheListsWithOneNotice)
{
  Put(Term("000001", Today, "10:00", Today, "09:30"));
  Watch.Tick();
  ASSERT_EQ(Watch.Items().size(), 1);
  QFile::remove(TermFileName);
  At(QTime(9, 45));
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(Watch.Tick(), R::Missing);
  EXPECT_TRUE(Watch.Items().isEmpty());
  EXPECT_TRUE(Watch.DueList().isEmpty());
  EXPECT_EQ(Notices.size(), 1);
  EXPECT_TRUE(Alarmed.isEmpty());
  EXPECT_FALSE(QFile::exists(TermFileName)); // never created by the reminder
  // The file comes back: picked up, and a second loss gives one more notice.
  QFile f(TermFileName);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  Put(Term("000001", Today, "10:00", Today, "09:30"));
  EXPECT_EQ(Watch.Tick(), R::Alarm); // due since 09:30: rings with the rebuild
  EXPECT_EQ(Watch.Items().size(), 1);
  QFile::remove(TermFileName);
  Watch.Tick();
  Watch.Tick();
  EXPECT_EQ(Notices.size(), 2);
}

TEST_F(TTermWatchFixture, LockedFileSkipsTheTick)
{
  Put(Term("000001", Today, "10:00", Today, "09:00"));
  // Another process holds the data folder: flock on a separate open file description
  // of this process conflicts just like another process would.
  const QByteArray lockPath = QFile::encodeName(TDataFolderLock::LockFileName(TermFileName));
  const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(Watch.Tick(), R::Skipped);
  EXPECT_EQ(Watch.Tick(), R::Skipped);
  EXPECT_TRUE(Watch.Items().isEmpty());
  EXPECT_TRUE(Alarmed.isEmpty());
  ::flock(fd, LOCK_UN);
  ::close(fd);
  EXPECT_EQ(Watch.Tick(), R::Alarm); // the first free tick reads and rings
  EXPECT_EQ(Alarmed, QStringList{"000001"});
}

TEST_F(TTermWatchFixture, MonitoringOffRingsNothing)
{
  Put(Term("000001", Today, "10:00", Today, "09:00"));
  Watch.MonitorActive = false;
  Watch.Tick();
  EXPECT_EQ(Watch.Items().size(), 1);
  EXPECT_EQ(Watch.Tick(), R::Idle);
  EXPECT_TRUE(Alarmed.isEmpty());
  EXPECT_TRUE(Stored("000001").Remind);
}

TEST_F(TTermWatchFixture, TwoDueAtOnceComeOneAfterTheOtherInFileOrder)
{
  Put(Term("000002", Today, "10:00", Today, "10:00"));
  Put(Term("000001", Today, "10:00", Today, "10:00"));
  At(QTime(10, 0));
  EXPECT_EQ(Watch.Tick(), R::Alarm);
  // The acknowledgement changed the file: the next tick reads it and rings the second.
  EXPECT_EQ(Watch.Tick(), R::Alarm);
  EXPECT_EQ(Watch.Tick(), R::Rebuilt);
  EXPECT_EQ(Alarmed, (QStringList{"000002", "000001"}));
}

// The other program deletes the record, or deletes it and gives its ID to a new one,
// while the alarm window is open: the acknowledgement writes nothing.
TEST_F(TTermWatchFixture, RecordGoneOrReplacedWhileItsAlarmIsOpen)
{
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replaced" : "deleted");
    QFile f(TermFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Put(Term("000001", Today, "10:00", Today, "09:00"));
    Put(Term("000002", Today, "11:00", Today, "12:00"));
    At(QTime(9, 5));
    Watch.Invalidate();
    // The snapshot is taken as the other program leaves the file, before the
    // acknowledgement could write.
    QByteArray before;
    Watch.OnAlarm = [&](const TTermData& t) {
      Alarmed.append(t.Termin_ID);
      DeleteTerm(t.Termin_ID);
      if (replace)
        Put(Term("000001", Today, "16:00", Today, "15:00"));
      before = FileBytes(TermFileName);
    };
    // The rebuild and the alarm come in the same tick.
    EXPECT_EQ(Watch.Tick(), R::Alarm);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(FileBytes(TermFileName), before);
    if (replace)
      EXPECT_TRUE(Stored("000001").Remind); // the new appointment keeps its reminder
    else
      EXPECT_FALSE(LoadTerm("000001"));
  }
}

TEST_F(TTermWatchFixture, NoAlarmForARecordThatIsNoLongerThere)
{
  Put(Term("000001", Today, "10:00", Today, "09:00"));
  Watch.MonitorActive = false;
  Watch.Tick();
  // Deleted between the rebuild and the due test, within the same file stamp as far as
  // the lists know: the alarm is not shown.
  Watch.MonitorActive = true;
  const TTermFileStamp stamp = ReadTermFileStamp(TermFileName);
  DeleteTerm("000001");
  ASSERT_FALSE(stamp == ReadTermFileStamp(TermFileName));
  EXPECT_FALSE(Watch.ShowAlarm("000001"));
  EXPECT_TRUE(Alarmed.isEmpty());
}

TEST(ReminderListItem, CutsContactAndNoteAtAHundredAndJoinsNoteLines)
{
  struct TCase {
    QString Contact, Note, ContactPart, NotePart;
  };
  const QString c100(100, QLatin1Char('k'));
  const std::vector<TCase> cases{
      {"", "", "-", "-"},
      {c100, "zwei\r\nWorte", c100, "zweiWorte"},
      {c100 + "x", "\r\n\r\n", c100 + "...", ""},
      {"A", QString(101, QLatin1Char('n')), "A", QString(100, QLatin1Char('n')) + "..."},
  };
  for (const TCase& c : cases) {
    TTermData t;
    t.Termin_ID = "000042";
    t.Termin_Date = "15.12.2026";
    t.Termin_Time = "09:05";
    t.Period = 45;
    t.Contact = c.Contact;
    t.Description = c.Note;
    EXPECT_EQ(ReminderListItem(t), "000042#15.12.2026#09:05#45#" + c.ContactPart + "#" + c.NotePart);
  }
}

namespace {

QString TimeText(int hour, int minute)
{
  return QTime(hour, minute).toString(QStringLiteral("hh:mm"));
}

} // namespace

// Another program changes the file ten times a second while alarms fall due, one a
// minute: new records at its end, now and then a rewrite that replaces the file. Every
// tick reads the changed file, and each alarm rings in the tick of its minute, once. At
// one of those ticks the other program holds the file: that alarm rings at the next tick.
TEST_F(TTermWatchFixture, AlarmsRingInTheirTickWhileTheFileChangesEveryTenthOfASecond)
{
  std::map<QString, QTime> due;
  for (int m = 0; m < 10; ++m) {
    const QString id = QStringLiteral("%1").arg(10 + m, 6, 10, QLatin1Char('0'));
    Put(Term(id, Today, "11:00", Today, TimeText(10, m)));
    due[id] = QTime(10, m);
  }
  const QTime heldAt(10, 5);
  int rebuilds = 0;
  Watch.OnListChanged = [&] { ++rebuilds; };
  std::map<QString, std::vector<QTime>> rang;
  Watch.OnAlarm = [&](const TTermData& t) { rang[t.Termin_ID].push_back(Fake.Clock.Now().time()); };
  int written = 0;
  auto otherProgramWrites = [&] {
    ++written;
    if (written % 50 == 0) {
      // The organizer's clean-up: a rewrite renamed over the file (a new inode).
      RewriteTerms([](TTermData& r) { return r.Termin_ID.startsWith(QLatin1Char('0')); });
      return;
    }
    Put(Term(QStringLiteral("5%1").arg(written, 5, 10, QLatin1Char('0')), Today, "15:00", Today, "15:00", false));
  };
  const QByteArray lockPath = QFile::encodeName(TDataFolderLock::LockFileName(TermFileName));
  At(QTime(9, 59, 50));
  int ticks = 0;
  while (Fake.Clock.Now().time() < QTime(10, 10, 5)) {
    otherProgramWrites();
    Fake.Clock.Advance(std::chrono::milliseconds(100));
    const QTime now = Fake.Clock.Now().time();
    if (now.msec() != 0)
      continue;
    ++ticks;
    SCOPED_TRACE(now.toString().toStdString());
    if (now == heldAt) {
      const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0600);
      ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
      EXPECT_EQ(Watch.Tick(), R::Skipped);
      ::close(fd);
      continue;
    }
    const int before = rebuilds;
    const R result = Watch.Tick();
    EXPECT_TRUE(result == R::Rebuilt || result == R::Alarm);
    EXPECT_EQ(rebuilds, before + 1) << "every tick reads the changed file";
  }
  EXPECT_EQ(ticks, 615);
  ASSERT_EQ(rang.size(), due.size());
  for (const auto& [id, time] : due) {
    SCOPED_TRACE(id.toStdString());
    const QTime expected = time == heldAt ? time.addSecs(1) : time;
    EXPECT_EQ(rang[id], std::vector<QTime>{expected});
    EXPECT_FALSE(Stored(id).Remind);
  }
}

// A read of the file that fails (here a short read) is told once, however many ticks it
// lasts; the lists of the last good read still ring, and the poll reads again each tick.
TEST_F(TTermWatchFixture, AReadErrorIsToldOnceAndTheAlarmsGoOn)
{
  Put(Term("000001", Today, "11:00", Today, "10:00"));
  Put(Term("000002", Today, "12:00", Today, "10:02"));
  QStringList errors;
  Watch.OnError = [&](const QString& text) { errors.append(text); };
  std::map<QString, QTime> rangAt;
  Watch.OnAlarm = [&](const TTermData& t) { rangAt[t.Termin_ID] = Fake.Clock.Now().time(); };
  At(QTime(9, 59, 0));
  EXPECT_EQ(Watch.Tick(), R::Rebuilt);
  bool failing = true;
  Watch.ReadTermFile = [&](const QDate&) {
    if (failing)
      throw EReadError();
    return ReadTerms();
  };
  int n = 0;
  auto changeAndTick = [&] {
    Put(Term(QStringLiteral("5%1").arg(++n, 5, 10, QLatin1Char('0')), Today, "15:00", Today, "15:00", false));
    Fake.Clock.Advance(std::chrono::seconds(1));
    return Watch.Tick();
  };
  std::vector<R> results;
  for (int s = 0; s < 70; ++s) // up to 10:00:10
    results.push_back(changeAndTick());
  EXPECT_EQ(errors, QStringList{QStringLiteral("Stream-Lesefehler")});
  EXPECT_EQ(rangAt.size(), 1u);
  EXPECT_EQ(rangAt["000001"], QTime(10, 0));
  EXPECT_EQ(std::count(results.begin(), results.end(), R::Alarm), 1);
  EXPECT_EQ(std::count(results.begin(), results.end(), R::Failed), 69);
  // The read works again: the next alarm rings in its minute.
  failing = false;
  while (Fake.Clock.Now().time() < QTime(10, 2, 30))
    changeAndTick();
  EXPECT_EQ(rangAt["000002"], QTime(10, 2));
  EXPECT_EQ(errors.size(), 1);
  // A new failure after good ticks is told again, once.
  failing = true;
  EXPECT_EQ(changeAndTick(), R::Failed);
  EXPECT_EQ(changeAndTick(), R::Failed);
  EXPECT_EQ(errors.size(), 2);
}

// The acknowledgement cannot be written (the disk refuses): told once, retried at every
// tick without ringing the same alarm again; the next alarm rings; once the disk takes
// writes again both flags are cleared in the file.
TEST_F(TTermWatchFixture, AnAcknowledgementThatCannotBeWrittenIsRetriedAndNeverRingsTwice)
{
  Put(Term("000001", Today, "08:00", Today, "08:00", false)); // the first 504 bytes
  Put(Term("000002", Today, "11:00", Today, "10:00"));
  Put(Term("000003", Today, "12:00", Today, "10:01"));
  QStringList errors;
  Watch.OnError = [&](const QString& text) { errors.append(text); };
  std::map<QString, std::vector<QTime>> rang;
  Watch.OnAlarm = [&](const TTermData& t) { rang[t.Termin_ID].push_back(Fake.Clock.Now().time()); };
  At(QTime(9, 59, 59));
  EXPECT_EQ(Watch.Tick(), R::Rebuilt);
  {
    const TFileSizeLimit full(TTermData::Size);
    At(QTime(10, 0));
    EXPECT_EQ(Watch.Tick(), R::Alarm);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Datei "))) << errors[0].toStdString();
    EXPECT_EQ(Watch.PendingAcknowledgements(), 1);
    for (int s = 1; s <= 65; ++s) {
      Fake.Clock.Advance(std::chrono::seconds(1));
      Watch.Tick();
    }
    EXPECT_EQ(rang["000002"], std::vector<QTime>{QTime(10, 0)});
    EXPECT_EQ(rang["000003"], std::vector<QTime>{QTime(10, 1)});
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(Watch.PendingAcknowledgements(), 2);
    EXPECT_TRUE(Stored("000002").Remind);
  }
  Fake.Clock.Advance(std::chrono::seconds(1));
  Watch.Tick();
  EXPECT_EQ(Watch.PendingAcknowledgements(), 0);
  EXPECT_FALSE(Stored("000002").Remind);
  EXPECT_FALSE(Stored("000003").Remind);
  for (int s = 0; s < 5; ++s) {
    Fake.Clock.Advance(std::chrono::seconds(1));
    Watch.Tick();
  }
  EXPECT_EQ(rang.size(), 2u);
  EXPECT_EQ(rang["000002"].size(), 1u);
  EXPECT_EQ(rang["000003"].size(), 1u);
  EXPECT_EQ(errors.size(), 1);
}

TEST_F(TTermWatchFixture, WriteProtectedFolderRingsOnceAndSaysWhyTheFlagStaysSet)
{
  const QString folder = TestHome() + QStringLiteral("/watch-ro%1").arg(Counter);
  TScratchMount medium(folder, 256 * 1024);
  SetDataFolder(folder);
  CreateMissingDataFiles();
  Put(Term("000001", Today, "10:00", Today, "09:00"));
  if (medium.Mounted())
    ASSERT_TRUE(medium.MakeReadOnly());
  else
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
  QFile file(TermFileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray stored = file.readAll();
  file.close();

  QStringList errors;
  Watch.OnError = [&](const QString& text) { errors.append(text); };
  Watch.Tick();
  EXPECT_EQ(Watch.Items().size(), 1);
  for (int s = 1; s <= 5; ++s) {
    At(QTime(9, 0, s));
    Watch.Tick();
  }
  EXPECT_EQ(Alarmed, QStringList{"000001"});
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("schreibgeschützt"))) << errors[0].toStdString();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), stored);
  ::chmod(QFile::encodeName(folder).constData(), 0755);
}

namespace {

// The message the record layer gives for a file it cannot open.
QString OpenFailure(const QString& reason)
{
  return EFOpenError(TermFileName, reason).Message();
}

} // namespace

// The file cannot be opened for a reason other than the organizer holding it: the tick
// fails, the user is told once with the file and the system's reason, the reason stays
// in ReadFailure while the ticks go on failing, and the first tick that reads rings what
// is due. Root opens any file whatever its mode, so a file left root's with mode 0600 is
// the open refused with EACCES; a disk error is EIO at the open.
TEST_F(TTermWatchFixture, AFileThatCannotBeOpenedIsToldOnceAndShownUntilItReads)
{
  const QString aside = TermFileName + QStringLiteral(".aside");
  const QString lockFile = TDataFolderLock::LockFileName(TermFileName);
  const auto failOpen = [](int err) {
    return [err] {
      SetFileFaultHook([err](const char* call, const QByteArray& path) {
        return QByteArray(call) == "open" && path == QFile::encodeName(TermFileName) ? err : 0;
      });
    };
  };
  const struct {
    const char* Name;
    std::function<void()> Break;
    std::function<void()> Mend;
    QString Message;
  } cases[] = {
      {"left root's with mode 0600", failOpen(EACCES), [] { SetFileFaultHook({}); },
       OpenFailure(QStringLiteral("Zugriff verweigert."))},
      {"disk error", failOpen(EIO), [] { SetFileFaultHook({}); },
       OpenFailure(QStringLiteral("Das Gerät hat einen Ein-/Ausgabefehler gemeldet."))},
      {"a folder in the file's place",
       [&] {
         ASSERT_TRUE(QFile::rename(TermFileName, aside));
         ASSERT_TRUE(QDir().mkdir(TermFileName));
       },
       [&] {
         ASSERT_TRUE(QDir().rmdir(TermFileName));
         ASSERT_TRUE(QFile::rename(aside, TermFileName));
       },
       OpenFailure(QStringLiteral("Die Datei ist ein Ordner."))},
      // The organizer's word for it too: there, not missing, and why it cannot be read.
      {"a link whose target is away",
       [&] {
         ASSERT_TRUE(QFile::rename(TermFileName, aside));
         ASSERT_TRUE(QFile::link(Folder + QStringLiteral("Stick/Marlevio.ter"), TermFileName));
       },
       [&] {
         ASSERT_TRUE(QFile::remove(TermFileName));
         ASSERT_TRUE(QFile::rename(aside, TermFileName));
       },
       OpenFailure(QStringLiteral("Sie ist eine Verknüpfung, deren Ziel %1Stick/Marlevio.ter nicht erreichbar ist. "
                                  "Das System kann die angegebene Datei nicht finden.")
                       .arg(Folder))},
      {"a folder in the lock file's place",
       [&] {
         QFile::remove(lockFile);
         ASSERT_TRUE(QDir().mkdir(lockFile));
       },
       // The lock file is what cannot be opened, and the notice names it.
       [&] { ASSERT_TRUE(QDir().rmdir(lockFile)); },
       EFOpenError(lockFile, QStringLiteral("Die Datei ist ein Ordner.")).Message()},
  };
  struct TNoFaults {
    ~TNoFaults() { SetFileFaultHook({}); }
  } noFaults; // also when a case fails half way
  Put(Term("000001", Today, "10:00", Today, "09:30"));
  At(QTime(9, 45));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTermWatch watch;
    QStringList alarmed, errors, notices;
    watch.OnAlarm = [&](const TTermData& t) { alarmed.append(t.Termin_ID); };
    watch.OnError = [&](const QString& text) { errors.append(text); };
    watch.OnNotice = [&](const QString& text) { notices.append(text); };
    c.Break();
    for (int s = 0; s < 3; ++s) {
      Fake.Clock.Advance(std::chrono::seconds(1));
      EXPECT_EQ(watch.Tick(), R::Failed);
    }
    EXPECT_EQ(errors, QStringList{c.Message});
    EXPECT_EQ(watch.ReadFailure(), c.Message);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(' ').toStdString();
    EXPECT_TRUE(alarmed.isEmpty());
    c.Mend();
    EXPECT_EQ(watch.Tick(), R::Alarm);
    EXPECT_EQ(alarmed, QStringList{"000001"});
    EXPECT_TRUE(watch.ReadFailure().isEmpty());
    EXPECT_EQ(errors.size(), 1);
    Put(Term("000001", Today, "10:00", Today, "09:30")); // rings again in the next case
  }
}

// Only the organizer holding the folder is waited out in silence.
TEST_F(TTermWatchFixture, AHeldFolderIsNoFailure)
{
  Put(Term("000001", Today, "10:00", Today, "09:30"));
  QStringList errors;
  Watch.OnError = [&](const QString& text) { errors.append(text); };
  const int fd = ::open(QFile::encodeName(TDataFolderLock::LockFileName(TermFileName)).constData(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0); // its own open file: a holder the watch must wait for
  EXPECT_EQ(TDataFolderLock::TryLockNow(TermFileName).State, TDataFolderLock::TTry::TState::Busy);
  EXPECT_EQ(Watch.Tick(), R::Skipped);
  ::close(fd);
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_TRUE(Watch.ReadFailure().isEmpty());
}

namespace {

// The stamp a file system whose stamps have the given step gives a write now (the start
// of the step the clock is in), after waiting until the clock stands a fifth to two
// fifths into a step: the rest of the step is room for the test's own steps.
qint64 CoarseStampNow(qint64 stepNs)
{
  for (;;) {
    const qint64 now = RealTimeNs();
    const qint64 into = now % stepNs;
    if (into >= stepNs / 5 && into <= 2 * stepNs / 5)
      return now - into;
    QThread::msleep(5);
  }
}

void SetStamp(qint64 ns)
{
  const timespec times[2] = {{0, UTIME_OMIT}, {time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(TermFileName).constData(), times, 0), 0);
}

// Another program's save of the first record in place (the organizer's planner).
void SaveInPlaceElsewhere(const TTermData& t)
{
  QByteArray bytes(TTermData::Size, '\0');
  EncodeRecord(t, bytes.data());
  const int fd = ::open(QFile::encodeName(TermFileName).constData(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0), bytes.size());
  ::close(fd);
}

} // namespace

// On file systems with coarse stamps (FAT and exFAT keep even seconds, others whole
// seconds) two in-place saves within one step leave the file with one stamp, one size
// and one inode. The stamps are set here as such a file system keeps them. A tick between
// the saves must not take the second for no change: the reminder the planner switched
// on rings.
TEST_F(TTermWatchFixture, ASecondInPlaceSaveWithinOneCoarseStampStepIsSeen)
{
  const struct {
    const char* Name;
    qint64 StepNs;
  } systems[] = {{"FAT, exFAT: 2 s", 2'000'000'000}, {"whole seconds", 1'000'000'000}};
  At(QTime(9, 45));
  for (const auto& fs : systems) {
    SCOPED_TRACE(fs.Name);
    TTermWatch watch;
    QStringList alarmed;
    watch.OnAlarm = [&](const TTermData& t) { alarmed.append(t.Termin_ID); };
    TTermData t = Term("000001", Today, "10:00", Today, "09:30", false);
    Put(t);
    const qint64 stamp = CoarseStampNow(fs.StepNs);
    SetStamp(stamp);
    EXPECT_EQ(watch.Tick(), R::Rebuilt);
    EXPECT_TRUE(watch.Items().isEmpty());
    t.Remind = true;
    SaveInPlaceElsewhere(t);
    SetStamp(stamp);
    EXPECT_EQ(watch.Tick(), R::Alarm);
    EXPECT_EQ(alarmed, QStringList{"000001"});
    // A stamp whose step has passed is trusted again: the ticks stop reading.
    SetStamp(stamp - 10 * fs.StepNs);
    EXPECT_EQ(watch.Tick(), R::Rebuilt);
    EXPECT_EQ(watch.Tick(), R::Idle);
  }
}

// The damaged file of the calendar's views (tests/calendar/fixtures/period-overflow.ter:
// overlong fields, a duration of 2^31 - 1 minutes today, a torn last record): the poll
// reads it without a fault, lists nothing and rings nothing, and stays quiet after.
TEST_F(TTermWatchFixture, ADamagedFileWithAnEndlessDurationListsAndRingsNothing)
{
  ASSERT_TRUE(QFile::remove(TermFileName));
  ASSERT_TRUE(QFile::copy(MARLEVIO_SOURCE_DIR "/tests/calendar/fixtures/period-overflow.ter", TermFileName));
  ASSERT_TRUE(QFile::setPermissions(TermFileName, QFile::ReadOwner | QFile::WriteOwner));
  At(QDate(2026, 12, 15), QTime(9, 45));
  EXPECT_EQ(Watch.Tick(), R::Rebuilt);
  EXPECT_TRUE(Watch.Items().isEmpty());
  EXPECT_TRUE(Watch.DueList().isEmpty());
  EXPECT_TRUE(Alarmed.isEmpty());
  EXPECT_EQ(Watch.Tick(), R::Idle);
}
