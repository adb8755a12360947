#include "LinkedFileLock.h"

#include "ErrorReasons.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FolderModes.h"
#include "FolderWait.h"
#include "ResolvedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenLockFile(const QByteArray& path, int flags)
{
  return OpenLockFileAt(AT_FDCWD, path, flags);
}

int OpenLockFileAt(int folderFd, const QByteArray& name, int flags)
{
  const int base = flags & ~O_CREAT;
  TOwnFile own;
  bool made = false;
  if (flags & O_CREAT) {
    own = OpenOwnRegularFile(folderFd, name, base | O_CREAT | O_EXCL, 0666);
    made = own.Fd >= 0;
    if (own.Fd < 0 && own.Err != EEXIST) {
      errno = own.Err;
      return -1;
    }
  }
  if (own.Fd < 0)
    own = OpenOwnRegularFile(folderFd, name, base);
  int err = own.Fd < 0 ? own.Err : own.Stat.st_nlink > 1 ? EMLINK : 0;
  if (err != 0) {
    if (own.Fd >= 0)
      ::close(own.Fd);
    errno = err;
    return -1;
  }
  // Every user of the folder must be able to lock the file this call made, whatever the
  // umask. One that was there keeps its mode: it may be some other file under this name.
  if (made) {
    ::fchmod(own.Fd, 0666);
    (void)(folderFd == AT_FDCWD
               ? ShareWithFolderGroup(QFile::encodeName(QFileInfo(QFile::decodeName(name)).absolutePath()), own.Fd)
               : ShareWithFolderGroup(folderFd, own.Fd));
  }
  return own.Fd;
}

QString LockFileReason(const QString& lockFile, int err)
{
  const QByteArray path = QFile::encodeName(lockFile);
  switch (err) {
  case ELOOP:
    return QStringLiteral("Die Sperrdatei %1 ist eine Verknüpfung. Marlevio sperrt einen Ordner nur mit einer "
                          "gewöhnlichen Datei an dieser Stelle: %2")
        .arg(lockFile, RemoveAdvice(path, QStringLiteral("Entfernen Sie die Verknüpfung.")));
  case EMLINK:
    return QStringLiteral("Die Sperrdatei %1 hat mehr als einen Namen (eine harte Verknüpfung) und kann eine ganz "
                          "andere Datei sein. Marlevio sperrt einen Ordner nur mit einer eigenen Datei an dieser "
                          "Stelle: %2")
        .arg(lockFile, RemoveAdvice(path, QStringLiteral("Entfernen Sie diesen Namen.")));
  case EACCES:
  case EPERM: {
    // Another user's lock file made for that user alone (0600 where the umask said so):
    // whose it is and who may remove it says whom to ask, which the bare reason does not.
    const QString owner = OwnedByText(path);
    if (owner.isEmpty())
      return OwnFileReason(err);
    return QStringLiteral("Die Sperrdatei %1 darf von Ihnen nicht geöffnet werden: %2 Marlevio sperrt den Ordner "
                          "nur mit dieser Datei, also muss jeder seiner Benutzer sie öffnen dürfen. %3")
        .arg(lockFile, SystemErrorText(err),
             RemoveAdvice(path, owner + QStringLiteral(" Entfernen Sie sie: Marlevio legt sie dann für alle Benutzer "
                                                       "neu an.")));
  }
  case EINVAL: {
    // The open judged the descriptor; the name is looked at again only for the words.
    struct stat st {};
    return NotRegularText(::lstat(path.constData(), &st) == 0 ? st.st_mode : 0);
  }
  // What stands there otherwise is told as wherever the program expects a file of its own.
  default: return OwnFileReason(err);
  }
}

namespace {

struct TLinkedFileHeld {
  int Fd = -1;
  int Count = 0;
  bool Shared = false; // held for readers only
  // A turn to exclusive that failed and could not take the shared lock back either: held
  // by nobody, so nothing more is covered by it.
  bool Lost = false;
};

// GUI thread only, like every record operation. One descriptor per locked place, shared
// by every data folder of this process that links there (two descriptors of one process
// would exclude each other), keyed by the identity of what it locks: the folder whose
// lock file it holds, or the file itself where that folder has none (a folder and a file
// never share one).
std::map<TFolderId, TLinkedFileHeld>& LinkedFileHeldLocks()
{
  static std::map<TFolderId, TLinkedFileHeld> held;
  return held;
}

// Where fileName really lives, when it is a link of this user's (all the way) that leads
// to something: its folder's descriptor and its name there, and the file as it is there;
// else nothing reached.
struct TLinkedTarget {
  TResolvedFile File;
  struct stat Stat {};
  bool Reached() const { return File.Reached(); }
  TFolderId FolderId() const { return FolderIdOf(*File.Folder); }
  TFolderId FileId() const { return {Stat.st_dev, Stat.st_ino}; }
};
TLinkedTarget LinkedTarget(const QString& fileName)
{
  const TFollowedName followed = FollowOwnLinks(fileName);
  TLinkedTarget target;
  if (!followed.Link || !followed.Refusal.isEmpty() || !followed.Resolved.Reached() ||
      ::fstatat(followed.Resolved.Folder->Fd, followed.Resolved.Name.constData(), &target.Stat,
                AT_SYMLINK_NOFOLLOW) != 0)
    return {};
  target.File = followed.Resolved;
  return target;
}

// The lock file of the target's folder, made when it is not there; where none is there
// and none can be made (a folder that cannot be written), the file itself. -1 and errno
// when it cannot be had; *theirs then says what stands in the lock file's place (a link, a
// folder, another kind of file, a second name, one this user cannot open), which the
// data folder's lock refuses too: locking the file instead, or nothing, would let a
// holder of that lock file in beside this one. *itself: the file was opened, not a lock file.
int OpenLinkedFileLock(const TResolvedFile& target, QString* theirs, bool* itself = nullptr)
{
  const int folderFd = target.Folder->Fd;
  int fd = OpenLockFileAt(folderFd, "Marlevio.lck", O_RDWR | O_CREAT);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
    fd = OpenLockFileAt(folderFd, "Marlevio.lck", O_RDONLY);
  if (fd >= 0)
    return fd;
  if (errno == ENOENT) {
    if (itself)
      *itself = true;
    return OpenOwnRegularFile(folderFd, target.Name, O_RDONLY).Fd;
  }
  *theirs = LockFileReason(QFile::decodeName(target.Folder->Path + "/Marlevio.lck"), errno);
  return -1;
}

} // namespace

bool TurnLock(int fd, int operation)
{
  for (int attempt = 1;; ++attempt) {
    if (::flock(fd, operation | LOCK_NB) == 0)
      return true;
    if (errno != EWOULDBLOCK || attempt >= FolderLockAttempts)
      return false;
    QThread::msleep(FolderLockRetryMs);
  }
}

namespace {

[[noreturn]] void ThrowLinkedBusy(const QString& fileName)
{
  throw EFolderBusy(fileName, FolderBusyReason());
}

// True while another process holds the lock of the target's folder (or of the file).
bool LinkedLockBusy(const TResolvedFile& target, bool shared)
{
  QString theirs;
  const int fd = OpenLinkedFileLock(target, &theirs);
  if (fd < 0)
    return false; // the next attempt says what is wrong there
  const bool busy = ::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd); // closing lets go of a lock taken just now
  return busy;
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
  for (const TFolderId& key : FHeld) {
    const auto it = table.find(key);
    if (it == table.end() || --it->second.Count > 0)
      continue;
    ::flock(it->second.Fd, LOCK_UN);
    ::close(it->second.Fd);
    table.erase(it);
  }
  FHeld.clear();
}

std::vector<TLinkedPlace> TLinkedFileLocks::Cover(const QStringList& fileNames, const TFolderId& folder,
                                                  const THeldHere& heldHere, bool shared)
{
  std::vector<TLinkedPlace> places;
  for (const QString& fileName : fileNames) {
    const std::optional<TCovered> covered = CoverOne(fileName, folder, heldHere, shared);
    if (!covered)
      continue;
    if (covered->Fresh) {
      places.push_back(covered->Place);
      continue;
    }
    // A second file in a folder this call locked for the first: what waits there for it is
    // finished with the first one's, or never, for no later lock here takes that folder afresh.
    for (TLinkedPlace& place : places)
      if (place.Id == covered->Place.Id)
        place.Names += covered->Place.Names;
  }
  return places;
}

std::optional<TLinkedFileLocks::TCovered> TLinkedFileLocks::CoverOne(const QString& fileName, const TFolderId& folder,
                                                                     const THeldHere& heldHere, bool shared)
{
  // No link now is nothing to cover now (looked at again at the next lock); one that leads
  // nowhere or is not followed is refused by every write.
  const TLinkedTarget target = LinkedTarget(fileName);
  if (!target.Reached())
    return std::nullopt;
  const TNamePlace lookedAt{target.FolderId(), target.File.Name};
  if (FLookedAt.count(lookedAt))
    return std::nullopt;
  const TFolderId targetFolder = target.FolderId();
  if (targetFolder == folder || heldHere(targetFolder)) {
    FLookedAt.insert(lookedAt);
    return std::nullopt;
  }
  const TLinkedPlace place{QFile::decodeName(target.File.Folder->Path), {QFile::decodeName(target.File.Name)},
                           targetFolder};
  const TFolderId targetFile = target.FileId();
  auto& table = LinkedFileHeldLocks();
  for (const TFolderId& key : {targetFolder, targetFile}) {
    if (const auto it = table.find(key); it != table.end()) {
      // A writer where readers held it: flock lets go of the shared lock on its way to the
      // exclusive one, so what waits there is looked at again as at a fresh lock.
      const bool turned = !shared && it->second.Shared;
      if (turned) {
        if (!TurnLock(it->second.Fd, LOCK_EX)) {
          if (!TurnLock(it->second.Fd, LOCK_SH))
            it->second.Lost = true;
          ThrowLinkedBusy(fileName);
        }
        it->second.Shared = false;
      }
      if (it->second.Lost)
        ThrowLinkedBusy(fileName);
      ++it->second.Count;
      FHeld.push_back(key);
      FLookedAt.insert(lookedAt);
      return TCovered{place, turned && key == targetFolder};
    }
  }
  const QByteArray lockFile = target.File.Folder->Path + "/Marlevio.lck";
  for (;;) {
    QString theirs;
    bool isTarget = false;
    const int fd = OpenLinkedFileLock(target.File, &theirs, &isTarget);
    if (fd < 0 && !theirs.isEmpty())
      throw EFOpenError(QFile::decodeName(lockFile), theirs);
    if (fd < 0) {
      FLookedAt.insert(lookedAt); // the write itself says what is wrong there
      return std::nullopt;
    }
    if (::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) {
      // The file locked in its own place is known by what was opened, not by its name.
      struct stat lockStat {};
      const TFolderId key =
          isTarget && ::fstat(fd, &lockStat) == 0 ? TFolderId{lockStat.st_dev, lockStat.st_ino} : targetFolder;
      table[key] = TLinkedFileHeld{fd, 1, shared};
      FHeld.push_back(key);
      FLookedAt.insert(lookedAt);
      // A folder that cannot be written holds no change of the file to finish.
      if (isTarget)
        return std::nullopt;
      return TCovered{place, true};
    }
    const int err = errno;
    ::close(fd);
    if (err != EWOULDBLOCK) {
      FLookedAt.insert(lookedAt);
      return std::nullopt;
    }
    // Waited for as the data folder's own lock; taken above once the wait saw it free
    // (another holder in between is waited for again).
    WaitForBusyLock(fileName, [&] { return !LinkedLockBusy(target.File, shared); });
  }
}

TLinkedFileLocks::TProbe TLinkedFileLocks::Probe(const QString& fileName, const TFolderId& folder,
                                                 const THeldHere& heldHere, QString* reason, QString* about)
{
  const TLinkedTarget target = LinkedTarget(fileName);
  if (!target.Reached())
    return TProbe::Free;
  const TFolderId targetFolder = target.FolderId();
  const auto& table = LinkedFileHeldLocks();
  if (targetFolder == folder || heldHere(targetFolder) || table.count(targetFolder) || table.count(target.FileId()))
    return TProbe::Free;
  const QByteArray lockFile = target.File.Folder->Path + "/Marlevio.lck";
  QString theirs;
  const int fd = OpenLinkedFileLock(target.File, &theirs);
  if (fd < 0 && !theirs.isEmpty()) {
    *reason = theirs;
    *about = QFile::decodeName(lockFile);
    return TProbe::Failed;
  }
  if (fd < 0)
    return TProbe::Free;
  const bool busy = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd); // closing lets go of a lock taken just now
  return busy ? TProbe::Busy : TProbe::Free;
}
