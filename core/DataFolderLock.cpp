#include "DataFolderLock.h"

#include "Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct THeld {
  int Fd = -1;
  int Depth = 0;
};

// GUI thread only, like every record operation; the map only lets nested operations of
// one process (a photo store inside a contact delete) share the folder's lock.
std::map<QString, THeld>& HeldLocks()
{
  static std::map<QString, THeld> held;
  return held;
}

TRecordStepObserver& StepObserver()
{
  static TRecordStepObserver observer;
  return observer;
}

QString FolderOf(const QString& fileName)
{
  if (!QDir::isAbsolutePath(fileName))
    throw EFOpenError(fileName, QStringLiteral("Der Datenordner ist nicht festgelegt."));
  return QFileInfo(fileName).absolutePath();
}

const QString LockName = QStringLiteral("Marlevio.lck");

// -1: could not open the lock file (reason in errno); else the locked descriptor or
// -2 when another holder has it.
int OpenAndLock(const QString& folder)
{
  const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + LockName);
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0)
    return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
    return fd;
  const int err = errno;
  ::close(fd);
  errno = err;
  return err == EWOULDBLOCK ? -2 : -1;
}

QString ReasonOfErrno(int err)
{
  switch (err) {
  case ENOENT: return QStringLiteral("Das System kann den angegebenen Pfad nicht finden.");
  case EACCES:
  case EPERM: return QStringLiteral("Zugriff verweigert.");
  case EROFS: return QStringLiteral("Das Medium ist schreibgeschützt.");
  default: return QString::fromLocal8Bit(strerror(err));
  }
}

} // namespace

QString TDataFolderLock::LockFileName(const QString& fileName)
{
  return FolderOf(fileName) + QLatin1Char('/') + LockName;
}

TDataFolderLock::TDataFolderLock(const QString& fileName) : FFolder(FolderOf(fileName))
{
  auto& held = HeldLocks();
  if (auto it = held.find(FFolder); it != held.end()) {
    ++it->second.Depth;
    return;
  }
  for (int attempt = 1;; ++attempt) {
    const int fd = OpenAndLock(FFolder);
    if (fd >= 0) {
      held[FFolder] = THeld{fd, 1};
      return;
    }
    if (fd == -1)
      throw EFOpenError(fileName, ReasonOfErrno(errno));
    if (attempt >= Attempts)
      throw EFOpenError(fileName, QStringLiteral("Der Prozess kann nicht auf die Datei zugreifen, "
                                                 "da sie von einem anderen Prozess verwendet wird."));
    QThread::msleep(RetryMs);
  }
}

TDataFolderLock::~TDataFolderLock()
{
  auto& held = HeldLocks();
  auto it = held.find(FFolder);
  if (it == held.end())
    return;
  if (--it->second.Depth == 0) {
    ::flock(it->second.Fd, LOCK_UN);
    ::close(it->second.Fd);
    held.erase(it);
  }
}

bool TDataFolderLock::TryLockNow(const QString& fileName)
{
  const QString folder = FolderOf(fileName);
  if (HeldLocks().count(folder))
    return true;
  const int fd = OpenAndLock(folder);
  if (fd < 0)
    return false;
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return true;
}

void SetRecordStepObserver(TRecordStepObserver observer)
{
  StepObserver() = std::move(observer);
}

void RecordStep(const char* step)
{
  if (StepObserver())
    StepObserver()(step);
}
