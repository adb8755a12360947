#include "LinkedFileLock.h"

#include "ErrorReasons.h"
#include "FileSteps.h"
#include "Errors.h"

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
// folder: flock needs no write access); where no lock file is there and none can be made
// (a folder that cannot be written), the file. -1 and errno when it cannot be had; *theirs
// then says what stands in the lock file's place (a link, a folder, another kind of file,
// one this user cannot open), which the data folder's lock refuses too: locking the file
// instead, or nothing, would let a holder of that lock file in beside this one.
int OpenLinkedFileLock(const QByteArray& targetFolder, const QByteArray& target, QString* theirs)
{
  const QByteArray lockFile = targetFolder + "/Marlevio.lck";
  int fd = ::open(lockFile.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
    fd = ::open(lockFile.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  bool absent = false;
  if (fd < 0 && errno == ENOENT) {
    absent = true;
    // Lockable by every user of that folder, as the data folder's own lock file is.
    fd = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::fchmod(fd, 0666);
    } else if (errno == EEXIST) {
      absent = false;
      fd = ::open(lockFile.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
  }
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
      return fd;
    ::close(fd);
    *theirs = QStringLiteral("Die Datei ist keine gewöhnliche Datei.");
    errno = EINVAL;
    return -1;
  }
  const int err = errno;
  if (!absent || (err != EACCES && err != EPERM && err != EROFS)) {
    if (err == ELOOP)
      *theirs = QStringLiteral("Die Sperrdatei %1 ist eine Verknüpfung. Marlevio sperrt den Ordner einer "
                               "verknüpften Datendatei nur mit einer gewöhnlichen Datei an dieser Stelle: Entfernen "
                               "Sie die Verknüpfung.")
                    .arg(QFile::decodeName(lockFile));
    else if (err != ENOENT)
      *theirs = SystemErrorText(err);
    errno = err;
    return -1;
  }
  return ::open(target.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// The lock file of a linked file's folder names the data folder whose program held it
// last ("<canonical folder>\n", written when the holder changes). That program may have
// been killed while it held it: an in-place write or a change over several files it
// began in the linked file is finished from its own folder (its redo record, its
// journal), which only that folder's lock carries out, and is taken once before another
// folder writes there (cheap where nothing waits).
QByteArray LinkedFileHolderNamed(int fd)
{
  char buffer[4096];
  const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
  if (n <= 1 || buffer[n - 1] != '\n')
    return {};
  return QByteArray(buffer, n - 1);
}

// Only a data folder that links a file into this folder is one to finish: a name of
// anything else there is none of ours.
bool LinksInto(const QByteArray& folder, const QByteArray& targetFolder)
{
  if (!folder.startsWith('/') || folder.contains('\n'))
    return false;
  for (const QString& name : DataFileNames()) {
    const QByteArray link = folder + '/' + QFile::encodeName(name);
    struct stat st {};
    if (::lstat(link.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
      continue;
    const QByteArray target = LinkedFileRealPath(link);
    if (!target.isEmpty() && target.left(target.lastIndexOf('/')) == targetFolder)
      return true;
  }
  return false;
}

void MarkLinkedFileHolder(int fd, const QByteArray& own)
{
  if (own.isEmpty() || ::ftruncate(fd, 0) != 0)
    return; // opened for reading only: the lock alone
  const QByteArray line = own + '\n';
  if (::pwrite(fd, line.constData(), size_t(line.size()), 0) != line.size())
    (void)::ftruncate(fd, 0);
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

void TLinkedFileLocks::DropNewest(const QByteArray& key)
{
  auto& table = LinkedFileHeldLocks();
  FHeld.pop_back();
  FLookedAt.clear();
  if (const auto it = table.find(key); it != table.end() && --it->second.Count <= 0) {
    ::flock(it->second.Fd, LOCK_UN);
    ::close(it->second.Fd);
    table.erase(it);
  }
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

void TLinkedFileLocks::Cover(const QString& fileName, const QString& folder, const THeldHere& heldHere,
                             const TFinishKilled& finishKilled, const TFinishHere& finishHere)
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
    QString theirs;
    const int fd = OpenLinkedFileLock(targetFolder, target, &theirs);
    if (fd < 0 && !theirs.isEmpty())
      throw EFOpenError(QFile::decodeName(targetFolder + "/Marlevio.lck"), theirs);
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
      if (isTarget)
        return;
      // Held in the table first: the other folder's lock, which finishes what its
      // program left, shares this one instead of waiting for it.
      const QByteArray holder = LinkedFileHolderNamed(fd);
      bool yield = false;
      if (!holder.isEmpty() && holder != own && LinksInto(holder, targetFolder)) {
        try {
          finishKilled(QFile::decodeName(holder), fileName);
        } catch (const EFolderBusy&) {
          yield = true; // that folder's program waits for this lock: it goes first
        } catch (...) {
          DropNewest(key);
          throw;
        }
      }
      if (!yield) {
        if (holder != own)
          MarkLinkedFileHolder(fd, own);
        // Held now, the lock file of that folder is its data folder's lock as well: what a
        // program killed there left in the file goes in before this write, which would
        // otherwise copy a half-new record or leave a redo record that fits no more.
        try {
          finishHere(QFile::decodeName(targetFolder));
        } catch (...) {
          DropNewest(key);
          throw;
        }
        return;
      }
      DropNewest(key);
    } else {
      const int err = errno;
      ::close(fd);
      if (err != EWOULDBLOCK) {
        FLookedAt.insert(fileName);
        return;
      }
    }
    if (attempt >= FolderLockAttempts)
      throw EFolderBusy(fileName, QStringLiteral("Der Prozess kann nicht auf die Datei zugreifen, "
                                                 "da sie von einem anderen Prozess verwendet wird."));
    QThread::msleep(FolderLockRetryMs);
  }
}
