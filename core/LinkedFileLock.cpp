#include "LinkedFileLock.h"

#include "DataFolderLock.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TLinkedFileHeld {
  int Fd = -1;
  int Count = 0;
};

// GUI thread only, like every record operation. One descriptor per locked place, shared
// by every data folder of this process that links there (two descriptors of one process
// would exclude each other).
std::map<QByteArray, TLinkedFileHeld>& LinkedFileHeldLocks()
{
  static std::map<QByteArray, TLinkedFileHeld> held;
  return held;
}

QByteArray LinkedFileRealPath(const QByteArray& path)
{
  char* resolved = ::realpath(path.constData(), nullptr);
  if (!resolved)
    return {};
  const QByteArray result(resolved);
  std::free(resolved);
  return result;
}

// The lock file of the folder, made when it is not there (readable by every user of the
// folder: flock needs no write access); where the folder cannot be written, the file.
int OpenLinkedFileLock(const QByteArray& targetFolder, const QByteArray& target)
{
  const QByteArray lockFile = targetFolder + "/Marlevio.lck";
  int fd = ::open(lockFile.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST)
      fd = ::open(lockFile.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS))
    return fd;
  return ::open(target.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

} // namespace

TLinkedFileLocks::~TLinkedFileLocks()
{
  Release();
}

TLinkedFileLocks::TLinkedFileLocks(TLinkedFileLocks&& other) noexcept
    : FHeld(std::move(other.FHeld)), FLookedAt(std::move(other.FLookedAt))
{
  other.FHeld.clear();
}

TLinkedFileLocks& TLinkedFileLocks::operator=(TLinkedFileLocks&& other) noexcept
{
  if (this != &other) {
    Release();
    FHeld = std::move(other.FHeld);
    FLookedAt = std::move(other.FLookedAt);
    other.FHeld.clear();
  }
  return *this;
}

void TLinkedFileLocks::Release()
{
  auto& table = LinkedFileHeldLocks();
  for (const QByteArray& key : FHeld) {
    const auto it = table.find(key);
    if (it == table.end() || --it->second.Count > 0)
      continue;
    ::flock(it->second.Fd, LOCK_UN);
    ::close(it->second.Fd);
    table.erase(it);
  }
  FHeld.clear();
}

void TLinkedFileLocks::Cover(const QString& fileName, const QString& folder, const THeldHere& heldHere)
{
  if (FLookedAt.contains(fileName))
    return;
  const QByteArray path = QFile::encodeName(fileName);
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    return; // looked at again at the next lock: no link now is nothing to cover now
  }
  const QByteArray target = LinkedFileRealPath(path);
  if (target.isEmpty())
    return; // away: every write to it refuses
  const QByteArray targetFolder = target.left(target.lastIndexOf('/'));
  const QByteArray own = LinkedFileRealPath(QFile::encodeName(folder));
  if (targetFolder.isEmpty() || targetFolder == own || heldHere(targetFolder)) {
    FLookedAt.insert(fileName);
    return;
  }
  auto& table = LinkedFileHeldLocks();
  for (const QByteArray& key : {targetFolder, target}) {
    if (const auto it = table.find(key); it != table.end()) {
      ++it->second.Count;
      FHeld.push_back(key);
      FLookedAt.insert(fileName);
      return;
    }
  }
  for (int attempt = 1;; ++attempt) {
    const int fd = OpenLinkedFileLock(targetFolder, target);
    if (fd < 0) {
      FLookedAt.insert(fileName); // the write itself says what is wrong there
      return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      struct stat lockStat {};
      struct stat targetStat {};
      const bool isTarget = ::fstat(fd, &lockStat) == 0 && ::stat(target.constData(), &targetStat) == 0 &&
                            lockStat.st_dev == targetStat.st_dev && lockStat.st_ino == targetStat.st_ino;
      const QByteArray key = isTarget ? target : targetFolder;
      table[key] = TLinkedFileHeld{fd, 1};
      FHeld.push_back(key);
      FLookedAt.insert(fileName);
      return;
    }
    const int err = errno;
    ::close(fd);
    if (err != EWOULDBLOCK) {
      FLookedAt.insert(fileName);
      return;
    }
    if (attempt >= TDataFolderLock::Attempts)
      throw EFolderBusy(fileName, QStringLiteral("Der Prozess kann nicht auf die Datei zugreifen, "
                                                 "da sie von einem anderen Prozess verwendet wird."));
    QThread::msleep(TDataFolderLock::RetryMs);
  }
}
