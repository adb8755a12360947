#include "TermWatchFixture.h"

#include "DataFolderLock.h"

#include <QProcess>
#include <QThread>

#include <sys/file.h>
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
  EXPECT_EQ(Watch.Tick(), R::Rebuilt);
  EXPECT_TRUE(Watch.Items().isEmpty()); // not today's appointment
  EXPECT_EQ(Watch.Tick(), R::Alarm);
  EXPECT_EQ(Alarmed, QStringList{"000001"});
}

TEST_F(TTermWatchFixture, StartedLateRingsOnceButPastDaysNeverFloodIn)
{
  Put(Term("000001", Yesterday, "10:00", Yesterday, "09:00"));
  Put(Term("000002", Yesterday, "11:00", Yesterday, "10:00"));
  Put(Term("000003", Today, "10:00", Today, "07:00"));
  At(QTime(11, 0));
  Watch.Tick();
  EXPECT_EQ(Watch.Tick(), R::Alarm);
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
  EXPECT_EQ(Watch.Tick(), R::Rebuilt);
  EXPECT_EQ(Watch.Items().size(), 1);
  EXPECT_EQ(Watch.Tick(), R::Alarm);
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
  EXPECT_EQ(Watch.Tick(), R::Rebuilt);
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
  EXPECT_EQ(Watch.Tick(), R::Rebuilt);
  EXPECT_EQ(Watch.Tick(), R::Alarm);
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
  Watch.Tick();
  EXPECT_EQ(Watch.Tick(), R::Alarm);
  EXPECT_EQ(Watch.Tick(), R::Rebuilt);
  EXPECT_EQ(Watch.Tick(), R::Alarm);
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
    Watch.Tick();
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
    Watch.Tick();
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
