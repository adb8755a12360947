// Named locks between real processes: the helper platform_lock_holder takes a lock in a
// process of its own, the same way the second program would.
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include "TestMain.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A second process holding (or trying to take) a lock until it is told to end or killed.
class TLockHolder {
public:
  // env: the helper's environment where it is not this test's; its error output is then
  // kept for Errors() instead of passed on.
  TLockHolder(const QString& mode, const QString& name, const QProcessEnvironment* env = nullptr)
  {
    if (env) {
      FProcess.setProcessEnvironment(*env);
      FProcess.setStandardErrorFile(FErrorFile.filePath("errors"));
    } else {
      FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    FProcess.start(QStringLiteral(LOCK_HOLDER_PATH), {mode, name});
  }
  qint64 Pid() const { return FProcess.processId(); }
  void Say(const char* line)
  {
    FProcess.write(line);
    FProcess.waitForBytesWritten(5000);
  }
  // Everything the helper wrote to its error output so far.
  QString Errors()
  {
    QFile file(FErrorFile.filePath("errors"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  bool Finished(int ms) { return FProcess.waitForFinished(ms); }
  // What an ended helper printed, trimmed.
  QString Printed() { return QString::fromUtf8(FProcess.readAllStandardOutput()).trimmed(); }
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
  QTemporaryDir FErrorFile;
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
  EXPECT_EQ(RingRunningInstance(name, 500), TRingResult::NoInstance) << "nobody listens yet";

  TLockHolder bell(QStringLiteral("bell"), name);
  ASSERT_EQ(bell.Answer(), "READY");
  {
    TLockHolder later(QStringLiteral("ring"), name);
    EXPECT_EQ(later.Answer(), "HEARD");
  }
  EXPECT_EQ(bell.Answer(), "RUNG");

  // Another program of the same user: its ring is not heard, and it believes no answer.
  EXPECT_EQ(RingRunningInstance(name, 1000), TRingResult::NoInstance);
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

namespace {

mode_t ModeOf(const QString& path)
{
  struct stat st{};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The CPU time a process has used, in clock ticks (user and system).
long CpuTicks(qint64 pid)
{
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly))
    return -1;
  const QByteArray line = stat.readAll();
  // The fields after the command's name, which stands in brackets and may hold spaces.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 12 ? fields[11].toLong() + fields[12].toLong() : -1;
}

// Whether a thread of the process is running or waits for a CPU to run on ("R"), rather
// than sleeping.
bool AnyThreadRunning(qint64 pid)
{
  const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
  for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat(tasks + QLatin1Char('/') + task + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
      continue;
    const QByteArray line = stat.readAll();
    if (line.mid(line.lastIndexOf(')') + 2, 1) == "R")
      return true;
  }
  return false;
}

} // namespace

// Without a runtime folder the locks live in a folder under the temporary folder, where
// any user may have made that folder (or a link in its place) first. Such a folder is not
// used: the start is told why and goes on without the lock; a folder of the user's own is
// closed to others. Qt's own fallback folder belongs to the other user too, as one who
// plants the first would plant the second.
TEST(SingleInstance, WithoutARuntimeFolderOnlyAPrivateFolderOfTheUsersOwnHoldsTheLocks)
{
  if (::geteuid() != 0)
    GTEST_SKIP() << "another user's folder needs root to be made";
  const passwd* user = ::getpwuid(::geteuid());
  ASSERT_NE(user, nullptr);
  enum class TPlant { None, Foreign, Link, OwnOpen };
  const struct {
    const char* What;
    TPlant Plant;
    bool Used;
  } rows[] = {
      {"none there yet", TPlant::None, true},
      {"another user's folder, open to all", TPlant::Foreign, false},
      {"a link to a folder of the user's own", TPlant::Link, false},
      {"the user's own folder, open to all", TPlant::OwnOpen, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString locks = tmp.path() + QStringLiteral("/marlevio-locks-%1").arg(::geteuid());
    const QString qtFolder = tmp.path() + "/runtime-" + QString::fromLocal8Bit(user->pw_name);
    ASSERT_EQ(::mkdir(QFile::encodeName(qtFolder).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(qtFolder).constData(), 65534, 65534), 0);
    const QString target = tmp.path() + "/elsewhere";
    switch (row.Plant) {
    case TPlant::None:
      break;
    case TPlant::Foreign:
      ASSERT_EQ(::mkdir(QFile::encodeName(locks).constData(), 0777), 0);
      ASSERT_EQ(::chmod(QFile::encodeName(locks).constData(), 0777), 0);
      ASSERT_EQ(::chown(QFile::encodeName(locks).constData(), 65534, 65534), 0);
      break;
    case TPlant::Link:
      ASSERT_EQ(::mkdir(QFile::encodeName(target).constData(), 0700), 0);
      ASSERT_TRUE(QFile::link(target, locks));
      break;
    case TPlant::OwnOpen:
      ASSERT_EQ(::mkdir(QFile::encodeName(locks).constData(), 0777), 0);
      ASSERT_EQ(::chmod(QFile::encodeName(locks).constData(), 0777), 0);
      break;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    TLockHolder holder(QStringLiteral("hold"), QStringLiteral("Marlevio"), &env);
    const QString answer = holder.Answer();
    if (row.Used) {
      EXPECT_EQ(answer, "READY");
      EXPECT_TRUE(QFileInfo::exists(locks + "/Marlevio.lock"));
      EXPECT_EQ(ModeOf(locks), 0700u);
      holder.End();
    } else {
      EXPECT_TRUE(answer.startsWith("UNSAFE ")) << qPrintable(answer);
      EXPECT_TRUE(answer.contains(locks)) << "the message names the folder: " << qPrintable(answer);
      EXPECT_TRUE(answer.contains("anderen Benutzer")) << qPrintable(answer);
      EXPECT_TRUE(QDir(locks).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
          << "nothing put into the planted folder";
      EXPECT_TRUE(QDir(qtFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
  }
}

// A doorbell that cannot take a ringer for want of a descriptor: the ringer stays queued
// and the socket readable. The doorbell rests instead of spinning, says so once, and hears
// the next ring once descriptors are free again.
TEST(InstanceDoorbell, RestsWhileNoDescriptorIsFreeAndHearsAgainAfter)
{
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' check of an object's type looks at memory through a pipe it opens: in
  // a process without a free descriptor that look fails and a sound object is reported as
  // broken, which ends the doorbell. The plain build (SANITIZE=0 scripts/test) runs this.
  GTEST_SKIP() << "a process starved of descriptors cannot host the sanitizers' type check";
#endif
  const QString name = QStringLiteral("starved-%1").arg(QCoreApplication::applicationPid());
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  TLockHolder bell(QStringLiteral("starved"), name, &env);
  ASSERT_EQ(bell.Answer(), "READY");

  // A caller left in the queue: the listening socket stays readable from now on.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = QFile::encodeName(TInstanceDoorbell::SocketPath(name));
  ASSERT_LT(std::size_t(path.size()), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
  const int caller = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(caller, 0);
  ASSERT_EQ(::connect(caller, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  // The doorbell has met the ringer it cannot take once it says so.
  QElapsedTimer waited;
  waited.start();
  while (!bell.Errors().contains("Türklingel") && waited.elapsed() < StateDeadlineMs)
    QThread::msleep(20);
  ASSERT_TRUE(bell.Errors().contains("Türklingel")) << qPrintable(bell.Errors());
  // From then on a second of a readable socket: a doorbell that spins spends it on the
  // CPU, and where the machine is too busy to give it any, it still waits to run all the
  // while instead of sleeping.
  const long before = CpuTicks(bell.Pid());
  ASSERT_GE(before, 0);
  int samples = 0;
  int running = 0;
  QElapsedTimer interval;
  interval.start();
  do {
    ++samples;
    running += AnyThreadRunning(bell.Pid()) ? 1 : 0;
    QThread::msleep(10);
  } while (interval.elapsed() < 1000);
  const long spent = CpuTicks(bell.Pid()) - before;
  EXPECT_LT(spent, ::sysconf(_SC_CLK_TCK) / 5) << "the doorbell spun on the socket it cannot answer";
  EXPECT_LT(running, samples / 2) << "the doorbell kept running on the socket it cannot answer";
  EXPECT_EQ(bell.Errors().count("Türklingel"), 1) << qPrintable(bell.Errors());
  ::close(caller);

  bell.Say("free\n");
  {
    TLockHolder later(QStringLiteral("ring"), name);
    EXPECT_EQ(later.Answer(), "HEARD");
  }
  EXPECT_EQ(bell.Answer(), "RUNG");
  bell.End();
}

// A frozen instance (stopped, hung) that never takes its callers: once its queue is full,
// a blocking connect would wait for as long as it stays frozen. A later start gives up
// within its time and knows that an instance is there but does not answer.
TEST(InstanceDoorbell, RingGivesUpOnAFrozenInstanceWithAFullQueue)
{
  const QString name = QStringLiteral("frozen-%1").arg(QCoreApplication::applicationPid());
  const QString socketPath = TInstanceDoorbell::SocketPath(name);
  ASSERT_TRUE(QDir().mkpath(QFileInfo(socketPath).absolutePath()));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = QFile::encodeName(socketPath);
  std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  std::vector<int> queued;
  for (int i = 0; i < 64; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      break;
    }
    queued.push_back(fd);
  }
  ASSERT_FALSE(queued.empty());

  TLockHolder later(QStringLiteral("ring"), name);
  const bool ended = later.Finished(20000);
  EXPECT_TRUE(ended) << "the ring waits for the frozen instance without a limit";
  if (ended) {
    EXPECT_EQ(later.Printed(), "UNANSWERED");
  }
  for (const int fd : queued)
    ::close(fd);
  ::close(listener);
  ::unlink(path.constData());
}
