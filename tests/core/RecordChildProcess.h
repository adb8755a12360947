#pragma once

// The second process of the two-process record tests (tests_core_child, and the backup
// tests' tests_exchange_child) on the test's data folder: one operation, optionally
// stopped at a step of the record layer, where the test kills it; and the kill tests'
// sweep over every step and random moments of an operation.

#include "VarUnit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A program of the build as a second user can start it wherever the build lies. A build
// in a folder only root may enter (a clone in a private temporary folder, as CI makes
// one) stops that user on the way to the program; and a sanitized program reads the
// suppression files named in *SAN_OPTIONS, which lie in the source tree, before it
// reports a leak (one it cannot read ends it with "failed to read suppressions file"
// instead of the report). So each program is copied, once per test process, into a fresh
// folder under /tmp that everyone may enter, as a file of mode 0755 (a build under umask
// 077 has programs only root may run, and a hard link would keep that mode), and so are
// the suppression files; the child's options name the copies. The project's libraries
// are linked into its programs, so a program needs nothing else of the build. The folder
// goes with the process that made it.
class TSecondUserPrograms {
public:
  static TSecondUserPrograms& Get()
  {
    static TSecondUserPrograms programs;
    return programs;
  }
  TSecondUserPrograms(const TSecondUserPrograms&) = delete;
  TSecondUserPrograms& operator=(const TSecondUserPrograms&) = delete;

  // Sets process up to start the copy of program as another user (its folder as working
  // folder, the options naming the copies) and returns the copy's path; empty with why
  // where a copy could not be made.
  QString Prepare(QProcess& process, const QString& program, std::string* why = nullptr)
  {
    if (FFolder.isEmpty()) {
      if (why)
        *why = "no folder for the second user's programs under /tmp: " + FProblem;
      return {};
    }
    auto it = FCopies.find(program);
    if (it == FCopies.end()) {
      const QString copy = FFolder + QString::number(FCopies.size() + 1) + QLatin1Char('-') +
                           QFileInfo(program).fileName();
      if (const std::string problem = CopyForSecondUser(program, copy, 0755); !problem.empty()) {
        if (why)
          *why = "cannot copy " + program.toStdString() + " for the second user: " + problem;
        return {};
      }
      it = FCopies.emplace(program, copy).first;
    }
    process.setWorkingDirectory(FFolder);
    process.setProcessEnvironment(FEnvironment);
    return it->second;
  }

private:
  TSecondUserPrograms()
  {
    // Not TMPDIR: it may lie in a folder of root's own.
    QByteArray pattern = "/tmp/marlevio-zweitstart-XXXXXX";
    if (!::mkdtemp(pattern.data()) || ::chmod(pattern.constData(), 0755) != 0) {
      FProblem = std::strerror(errno);
      return;
    }
    FFolder = QFile::decodeName(pattern) + QLatin1Char('/');
    FEnvironment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : FEnvironment.keys()) {
      if (!name.endsWith(QLatin1String("SAN_OPTIONS")))
        continue;
      QStringList options = FEnvironment.value(name).split(QLatin1Char(':'));
      for (QString& option : options) {
        if (!option.startsWith(QLatin1String("suppressions=")))
          continue;
        const QString copy = FFolder + name + QStringLiteral(".supp");
        if (CopyForSecondUser(option.mid(13), copy, 0644).empty())
          option = QStringLiteral("suppressions=") + copy;
      }
      FEnvironment.insert(name, options.join(QLatin1Char(':')));
    }
  }
  ~TSecondUserPrograms()
  {
    // A forked child that ends through exit() must not take the parent's folder.
    if (!FFolder.isEmpty() && ::getpid() == FMaker)
      QDir(FFolder).removeRecursively();
  }

  // The bytes of from in a new file to of exactly mode (whatever the umask); empty, or
  // what went wrong (a half copy is removed).
  static std::string CopyForSecondUser(const QString& from, const QString& to, mode_t mode)
  {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
      return in.errorString().toStdString();
    const QByteArray name = QFile::encodeName(to);
    const int out = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (out < 0)
      return std::strerror(errno);
    std::string problem = ::fchmod(out, mode) == 0 ? std::string() : std::strerror(errno);
    while (problem.empty() && !in.atEnd()) {
      const QByteArray chunk = in.read(1 << 20);
      if (chunk.isEmpty())
        problem = in.errorString().toStdString();
      else if (::write(out, chunk.constData(), size_t(chunk.size())) != chunk.size())
        problem = std::strerror(errno);
    }
    if (::close(out) != 0 && problem.empty())
      problem = std::strerror(errno);
    if (!problem.empty())
      ::unlink(name.constData());
    return problem;
  }

  const pid_t FMaker = ::getpid();
  QString FFolder; // with a trailing slash; empty when it could not be made
  std::string FProblem;
  QProcessEnvironment FEnvironment;
  std::map<QString, QString> FCopies; // the build's path -> the copy
};

class TRecordChild {
public:
  // inChild runs in the child before the program starts: a second user's switch
  // (TSecondUser::Become), so the child is started from that user's copy of program.
  explicit TRecordChild(const QStringList& args, const QString& program = QStringLiteral(RECORD_CHILD),
                        const std::function<void()>& inChild = {})
  {
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QString start = program;
    if (inChild) {
      FProcess.setChildProcessModifier(inChild);
      std::string why;
      start = TSecondUserPrograms::Get().Prepare(FProcess, program, &why);
      if (start.isEmpty())
        ADD_FAILURE() << why;
    }
    FProcess.start(start, QStringList{DataDir} + args);
  }
  ~TRecordChild()
  {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.kill();
      FProcess.waitForFinished(5000);
    }
  }

  // Waits until the child printed a line starting with marker.
  bool WaitFor(const QByteArray& marker)
  {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
      while (FProcess.canReadLine()) {
        const QByteArray line = FProcess.readLine();
        FOutput += line;
        if (line.startsWith(marker))
          return true;
      }
      if (FProcess.state() == QProcess::NotRunning && !FProcess.canReadLine())
        return false;
      FProcess.waitForReadyRead(200);
    }
    return false;
  }

  void Kill() // SIGKILL
  {
    FProcess.kill();
    FProcess.waitForFinished(5000);
  }

  // True when the child was still at work when it was killed.
  bool KilledAtWork() const { return FProcess.exitStatus() == QProcess::CrashExit; }

  bool Finish() { return FProcess.waitForFinished(20000) && FProcess.exitCode() == 0; }
  const QByteArray& Output() const { return FOutput; }

private:
  QProcess FProcess;
  QByteArray FOutput;
};

// Why a two-user test skips, as given. CI runs as root where the second user exists, so a
// reason there would skip every two-user test without a word: under CI it is a failure.
inline std::string TwoUserTestReason(std::string why)
{
  const QByteArray ci = qgetenv("CI");
  if (!why.empty() && !ci.isEmpty() && ci != "0" && ci != "false")
    ADD_FAILURE() << "CI runs every two-user test, but here: " << why;
  return why;
}

// The ordinary user the two-user tests run their second process as (the tests run as
// root, who may write any file): "nobody", which every system has.
struct TSecondUser {
  uid_t Uid = 0;
  gid_t Gid = 0;
  bool Known() const { return Uid != 0; }
  static TSecondUser Nobody()
  {
    const passwd* pw = ::getpwnam("nobody");
    return pw ? TSecondUser{pw->pw_uid, pw->pw_gid} : TSecondUser{};
  }
  // The child's switch to that user, before it runs anything; a child that cannot switch
  // ends at once rather than run as root.
  std::function<void()> Become() const
  {
    return [uid = Uid, gid = Gid] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
        ::_exit(126);
    };
  }
  bool CanRun(const QString& program) const { return WhyCannotRun(program).empty(); }
  // Why that user cannot start program (its copy, as TRecordChild starts it), empty where
  // it can: the child without arguments answers with its usage.
  std::string WhyCannotRun(const QString& program) const
  {
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.setChildProcessModifier(Become());
    std::string why;
    const QString copy = TSecondUserPrograms::Get().Prepare(probe, program, &why);
    if (copy.isEmpty())
      return why;
    probe.start(copy, {});
    const bool ended = probe.waitForFinished(20000);
    if (ended && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 2)
      return {};
    const std::string what = !ended || probe.error() == QProcess::FailedToStart
                                 ? probe.errorString().toStdString()
                                 : "exit " + std::to_string(probe.exitCode()) + ", " + probe.readAll().left(2000).toStdString();
    return "user nobody cannot start " + copy.toStdString() + " (copied from " + program.toStdString() + "): " + what;
  }
  // Why a two-user test cannot run here, empty where it can: only root starts a process as
  // another user, and that user must be able to start program (TwoUserTestReason).
  std::string WhyNotHere(const QString& program) const
  {
    if (::geteuid() != 0)
      return TwoUserTestReason("the second user's process needs root to start it");
    if (!Known())
      return TwoUserTestReason("no user nobody here");
    return TwoUserTestReason(WhyCannotRun(program));
  }
  // Hands path to that user (chown, no link followed).
  bool Owns(const QString& path) const { return ::lchown(QFile::encodeName(path).constData(), Uid, Gid) == 0; }
};

// A folder outside the test's own HOME (which only root may enter), which the second user
// can reach; removed with everything in it at the end.
class TSharedScratch {
public:
  TSharedScratch()
  {
    // Not TMPDIR: it may lie in a folder of root's own.
    QByteArray pattern = "/tmp/marlevio-zwei-XXXXXX";
    if (::mkdtemp(pattern.data()) && ::chmod(pattern.constData(), 0755) == 0)
      FPath = QFile::decodeName(pattern) + QLatin1Char('/');
  }
  ~TSharedScratch()
  {
    if (!FPath.isEmpty())
      QDir(FPath).removeRecursively();
  }
  TSharedScratch(const TSharedScratch&) = delete;
  TSharedScratch& operator=(const TSharedScratch&) = delete;
  // With a trailing slash; empty when it could not be made.
  const QString& Path() const { return FPath; }

private:
  QString FPath;
};

// What a kill test counts for one kind of operation: each run read back after the next
// start by the test's own reader of the files.
struct TKillTally {
  int Kills = 0;     // runs killed while at work
  int Finished = 0;  // random moments that came after the end
  int Old = 0;       // the folder as before
  int New = 0;       // the folder as after a whole run
  int Mixed = 0;     // anything else
  int Inherited = 0; // a new contact that would show another one's photo or log
  int EmptyLogs = 0; // contact-log files without a whole entry
  int Temporaries = 0; // temporaries and journals left after the next start

  // One run's folder as it is now, against the folder before and after a whole run.
  void Count(const QMap<QString, QByteArray>& now, const QMap<QString, QByteArray>& before,
             const QMap<QString, QByteArray>& after);

  // Prints the figures and expects no harm of any kind.
  void ExpectNoHarm(const char* kind) const
  {
    std::printf("[ kill test ] %s\n", Text(kind).c_str());
    EXPECT_EQ(Mixed, 0);
    EXPECT_EQ(Inherited, 0);
    EXPECT_EQ(EmptyLogs, 0);
    EXPECT_EQ(Temporaries, 0);
  }

  std::string Text(const char* kind) const
  {
    return std::string(kind) + ": " + std::to_string(Kills) + " kills (+" + std::to_string(Finished) +
           " after the end), old " + std::to_string(Old) + ", new " + std::to_string(New) + ", mixed " +
           std::to_string(Mixed) + ", inherited photo or log " + std::to_string(Inherited) + ", empty logs " +
           std::to_string(EmptyLogs) + ", temporaries left " + std::to_string(Temporaries);
  }
};

// Kills the operation (the child's arguments) at each of its steps, then at random
// moments within the time a whole run takes (MARLEVIO_KILL_RANDOM of them, else
// randomKills). prepare() sets the folders up before each run; readBack() looks at them
// after the kill (it runs the next start itself) and counts into the tally.
inline void KillSweep(const QStringList& args, int randomKills, const QString& program,
                      const std::function<void()>& prepare, const std::function<void(TKillTally&)>& readBack,
                      TKillTally& tally)
{
  prepare();
  int steps = 0;
  qint64 micros = 0;
  {
    TRecordChild whole(args + QStringList{"list"}, program);
    if (!whole.WaitFor("DONE"))
      ADD_FAILURE() << "the whole run failed: " << whole.Output().constData();
    for (const QByteArray& line : whole.Output().split('\n')) {
      if (line.startsWith("STEP "))
        ++steps;
      else if (line.startsWith("DONE "))
        micros = line.mid(5).trimmed().toLongLong();
    }
  }
  if (const char* env = std::getenv("MARLEVIO_KILL_RANDOM"))
    randomKills = std::atoi(env);
  for (int run = 1; run <= steps + randomKills; ++run) {
    prepare();
    TRecordChild child(args + QStringList{run <= steps ? QStringLiteral("#%1").arg(run) : QString()}, program);
    if (run <= steps) {
      if (!child.WaitFor("STOPPED"))
        ADD_FAILURE() << "step " << run << " not reached: " << child.Output().constData();
    } else {
      if (!child.WaitFor("READY"))
        ADD_FAILURE() << child.Output().constData();
      QThread::usleep(QRandomGenerator::global()->bounded(quint32(micros + micros / 5 + 1)));
    }
    child.Kill();
    ++(child.KilledAtWork() ? tally.Kills : tally.Finished);
    readBack(tally);
  }
  // Both ends must have been met, or the sweep did not cover the operation.
  EXPECT_GT(steps, 0);
  EXPECT_GT(tally.Old, 0);
  EXPECT_GT(tally.New, 0);
}

// Every file of a folder with its bytes; the lock file is left out (any start makes it),
// and so is a cleared redo record (any in-place save leaves it empty).
inline QMap<QString, QByteArray> FolderBytes(const QString& folder)
{
  QMap<QString, QByteArray> files;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (name == QLatin1String("Marlevio.lck"))
      continue;
    QFile f(QDir(folder).filePath(name));
    files[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    if (name == QLatin1String("Marlevio.redo") && (files[name].isEmpty() || files[name][0] == '\0'))
      files.remove(name);
  }
  return files;
}

// Temporaries of rewrites, copies and journals and a redo record not cleared among the files.
inline int LeftoverCount(const QMap<QString, QByteArray>& files)
{
  int n = 0;
  for (const QString& name : files.keys())
    n += name.contains(QLatin1String(".~mlv")) || name == QLatin1String("Marlevio.jnl") ||
                 name == QLatin1String("Marlevio.redo")
             ? 1
             : 0;
  return n;
}

// Contact-log files that hold no whole entry (empty or cut).
inline int EmptyLogCount(const QMap<QString, QByteArray>& files)
{
  int n = 0;
  for (auto it = files.begin(); it != files.end(); ++it)
    if (it.key().endsWith(QLatin1String(".met")) && (it.value().isEmpty() || it.value().size() % 221 != 0))
      ++n;
  return n;
}

inline void TKillTally::Count(const QMap<QString, QByteArray>& now, const QMap<QString, QByteArray>& before,
                              const QMap<QString, QByteArray>& after)
{
  ++(now == before ? Old : now == after ? New : Mixed);
  EmptyLogs += EmptyLogCount(now);
  Temporaries += LeftoverCount(now);
}
