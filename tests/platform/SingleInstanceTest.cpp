// Named locks between real processes: the helper platform_lock_holder takes a lock in a
// process of its own, the same way the second program would.
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace {

// A second process holding (or trying to take) a lock until it is told to end or killed.
class TLockHolder {
public:
  TLockHolder(const QString& mode, const QString& name)
  {
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start(QStringLiteral(LOCK_HOLDER_PATH), {mode, name});
  }
  ~TLockHolder()
  {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.kill();
      FProcess.waitForFinished(5000);
    }
  }
  // The helper's first line: "READY", "BUSY", "OPEN", "CLOSED".
  QString Answer()
  {
    // Generous waits: a sanitized helper on a loaded machine can take seconds to start.
    if (!FProcess.waitForStarted(30000))
      return QStringLiteral("NOT STARTED");
    while (!FProcess.canReadLine())
      if (!FProcess.waitForReadyRead(60000))
        break;
    return QString::fromUtf8(FProcess.readLine()).trimmed();
  }
  // Ends the helper the normal way: it releases its lock and exits.
  void End()
  {
    FProcess.closeWriteChannel();
    ASSERT_TRUE(FProcess.waitForFinished(10000));
    EXPECT_EQ(FProcess.exitCode(), 0);
  }
  // What the helper printed after the lines read so far, once it has ended.
  QStringList RestAfterEnd()
  {
    End();
    return QString::fromUtf8(FProcess.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  // SIGKILL: the helper gets no chance to clean up; its lock file stays behind.
  void Kill()
  {
    FProcess.kill();
    ASSERT_TRUE(FProcess.waitForFinished(10000));
  }

private:
  QProcess FProcess;
};

QString Probe(const QString& title)
{
  TLockHolder probe(QStringLiteral("probe"), title);
  return probe.Answer();
}

} // namespace

TEST(SingleInstance, LockLivesInTheUsersRuntimeFolderUnderASafeName)
{
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  ASSERT_FALSE(runtime.isEmpty());
  EXPECT_EQ(TSingleInstance::LockPath("Marlevio"), runtime + "/marlevio-locks/Marlevio.lock");
  // A name never reaches another folder.
  const QString odd = TSingleInstance::LockPath("../../etc/x y");
  EXPECT_EQ(QFileInfo(odd).absolutePath(), runtime + "/marlevio-locks");
  EXPECT_EQ(QFileInfo(odd).fileName(), "______etc_x_y.lock");
}

TEST(SingleInstance, SecondProcessIsRefusedWhileTheFirstRuns)
{
  TSingleInstance first("Marlevio");
  ASSERT_TRUE(first.TryAcquire());
  {
    TLockHolder second("hold", "Marlevio");
    EXPECT_EQ(second.Answer(), "BUSY");
  }
  // The reminder's lock is a different name and is not blocked by the organizer's.
  TLockHolder reminder("hold", "Chimewell");
  EXPECT_EQ(reminder.Answer(), "READY");
  reminder.End();

  first.Release();
  TLockHolder after("hold", "Marlevio");
  EXPECT_EQ(after.Answer(), "READY");
  after.End();
}

TEST(SingleInstance, LockOfAnEndedOrKilledProcessDoesNotBlock)
{
  const struct {
    const char* How;
    bool Kill;
  } rows[] = {{"ended", false}, {"killed", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.How);
    TLockHolder holder("hold", "Marlevio");
    ASSERT_EQ(holder.Answer(), "READY");
    TSingleInstance mine("Marlevio");
    EXPECT_FALSE(mine.TryAcquire());
    EXPECT_TRUE(mine.HeldElsewhere());
    if (row.Kill) {
      holder.Kill();
      EXPECT_TRUE(QFileInfo::exists(TSingleInstance::LockPath("Marlevio")))
          << "a killed holder leaves its lock file behind";
    } else {
      holder.End();
    }
    EXPECT_TRUE(mine.TryAcquire());
    EXPECT_TRUE(mine.IsHeld());
    mine.Release();
  }
}

TEST(SingleInstance, LivingHolderKeepsAnOldLockAndABrokenLeftoverDoesNotBlock)
{
  const QString path = TSingleInstance::LockPath("Marlevio");
  {
    TLockHolder holder("hold", "Marlevio");
    ASSERT_EQ(holder.Answer(), "READY");
    // Make the holder's lock look an hour old: age alone must not take it away.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    file.close();
    TSingleInstance mine("Marlevio");
    EXPECT_FALSE(mine.TryAcquire());
    EXPECT_TRUE(mine.HeldElsewhere());
    holder.End();
  }
  // A lock file without a readable owner, left by a crash while it was being written.
  QFile broken(path);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("\x01\x02");
  ASSERT_TRUE(broken.flush());
  ASSERT_TRUE(broken.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
  broken.close();
  TSingleInstance mine("Marlevio");
  EXPECT_TRUE(mine.TryAcquire());
}

TEST(WindowTitleLock, OtherProcessesSeeTheWindowWhileItExists)
{
  const QString title = "Marlevio Organizer";
  EXPECT_FALSE(IsWindowTitleOpen(title));
  EXPECT_EQ(Probe(title), "CLOSED");
  {
    TWindowTitleLock window(title);
    ASSERT_TRUE(window.IsHeld());
    EXPECT_EQ(Probe(title), "OPEN");
    EXPECT_EQ(Probe(title), "OPEN") << "a probe must not take the window's lock away";
    EXPECT_TRUE(IsWindowTitleOpen(title));
    // Only the exact title counts.
    EXPECT_EQ(Probe("Marlevio Organizer (64-bit)"), "CLOSED");
  }
  EXPECT_EQ(Probe(title), "CLOSED");

  // Held by another process, ended by a kill.
  TLockHolder organizer("window", title);
  ASSERT_EQ(organizer.Answer(), "READY");
  EXPECT_TRUE(IsWindowTitleOpen(title));
  // The single-instance lock of the same program is a separate lock.
  TSingleInstance instance("Marlevio");
  EXPECT_TRUE(instance.TryAcquire());
  organizer.Kill();
  EXPECT_FALSE(IsWindowTitleOpen(title));
}

TEST(WindowTitleLock, ProbingNeverLeavesTheTitleTaken)
{
  const QString title = "Marlevio Organizer";
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(IsWindowTitleOpen(title));
  TWindowTitleLock window(title);
  EXPECT_TRUE(window.IsHeld());
}

// A running instance's doorbell hears a later start of the same program (another process
// of the same program file) and nobody else: not this test program, not a stranger that
// speaks its very words. Nobody listening: no ring is heard.
TEST(InstanceDoorbell, HeardFromALaterStartOfTheSameProgramOnly)
{
  const QString name = QStringLiteral("doorbell-%1").arg(QCoreApplication::applicationPid());
  EXPECT_FALSE(RingRunningInstance(name, 500)) << "nobody listens yet";

  TLockHolder bell(QStringLiteral("bell"), name);
  ASSERT_EQ(bell.Answer(), "READY");
  {
    TLockHolder later(QStringLiteral("ring"), name);
    EXPECT_EQ(later.Answer(), "HEARD");
  }
  EXPECT_EQ(bell.Answer(), "RUNG");

  // Another program of the same user: its ring is not heard, and it believes no answer.
  EXPECT_FALSE(RingRunningInstance(name, 1000));
  // A stranger that says the ring's words gets no answer either.
  QProcess stranger;
  stranger.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import socket, sys\n"
                                 "s = socket.socket(socket.AF_UNIX)\n"
                                 "s.connect(sys.argv[1])\n"
                                 "s.settimeout(5)\n"
                                 // The doorbell may hang up before the words are sent.
                                 "try:\n"
                                 "    s.sendall(b'marlevio-doorbell ring\\n')\n"
                                 "    sys.stdout.write(s.recv(64).decode() or 'NOTHING')\n"
                                 "except Exception:\n    sys.stdout.write('NOTHING')\n"),
                  TInstanceDoorbell::SocketPath(name)});
  ASSERT_TRUE(stranger.waitForFinished(30000));
  EXPECT_EQ(QString::fromUtf8(stranger.readAllStandardOutput()), "NOTHING");

  // The socket is the user's alone: no one else may even connect to it.
  struct stat socket{};
  ASSERT_EQ(::stat(QFile::encodeName(TInstanceDoorbell::SocketPath(name)).constData(), &socket), 0);
  EXPECT_TRUE(S_ISSOCK(socket.st_mode));
  EXPECT_EQ(socket.st_mode & 077, 0u);
  struct stat folder{};
  ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(TInstanceDoorbell::SocketPath(name)).absolutePath()).constData(),
                   &folder),
            0);
  EXPECT_EQ(folder.st_mode & 022, 0u);

  // Only the one ring of the same program was heard; the doorbell goes with its holder.
  EXPECT_TRUE(bell.RestAfterEnd().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(TInstanceDoorbell::SocketPath(name)));
}
