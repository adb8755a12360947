#include "DataFolderLock.h"

#include "ErrorReasons.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FolderJournal.h"
#include "InPlaceRedo.h"
#include "LinkedFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <utility>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct THeld {
  int Fd = -1;
  int Depth = 0;
  bool Shared = false;
  TLinkedFileLocks Linked; // where the folder's linked data files really live
};

// GUI thread only, like every record operation; the map only lets nested operations of
// one process (a photo store inside a contact delete) share the folder's lock.
std::map<QString, THeld>& HeldLocks()
{
  static std::map<QString, THeld> held;
  return held;
}

// Folders whose leftover replacements this process removed already: the first exclusive
// lock of a folder is the start of the program's work on it.
std::set<QString>& SweptFolders()
{
  static std::set<QString> swept;
  return swept;
}

// The notice of each folder's unfinished change as this process's last fresh lock found it.
std::map<QString, QString>& WaitingNotices()
{
  static std::map<QString, QString> notices;
  return notices;
}

QString WaitingNotice(const QString& folder)
{
  const auto& notices = WaitingNotices();
  const auto it = notices.find(folder);
  return it == notices.end() ? QString() : it->second;
}

[[noreturn]] void ThrowChangeWaiting(const QString& fileName, const QString& notice)
{
  throw EWriteError(QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(fileName, notice));
}

// What a killed process committed to but did not finish comes first, at every fresh
// lock: also a program that started before the crash (the reminder) then never reads the
// folder half changed without being told. The notice when it cannot be finished now.
QString RollForwardAtLock(const QString& folder, bool exclusive)
{
  QString notice;
  // An in-place write a power cut interrupted comes before any journal: every change over
  // several files flushes the redo record empty before it begins.
  if (exclusive) {
    QString reason;
    if (!ReplayRedoRecord(folder, &reason) || !RollForwardJournal(folder, &reason))
      notice = reason + QStringLiteral(" Bis sie ausgeführt ist, wird nichts in den Datenordner geschrieben.");
  } else if (QString change; RedoWaiting(folder, &change) || JournalWaiting(folder, &change)) {
    notice = QStringLiteral("Eine unvollendete Änderung (%1) wartet auf Schreibzugriff: Der Datenordner ist "
                            "schreibgeschützt. Bis sie ausgeführt ist, zeigen die Programme die Daten, wie sie "
                            "gerade sind, und schreiben nichts.")
                 .arg(change);
  }
  if (notice.isEmpty())
    WaitingNotices().erase(folder);
  else
    WaitingNotices()[folder] = notice;
  return notice;
}

QString FolderOf(const QString& fileName)
{
  if (!QDir::isAbsolutePath(fileName))
    throw EFOpenError(fileName, QStringLiteral("Der Datenordner ist nicht festgelegt."));
  return QFileInfo(fileName).absolutePath();
}

const QString LockName = QStringLiteral("Marlevio.lck");

bool IsWriteProtection(int err)
{
  return err == EACCES || err == EPERM || err == EROFS;
}

QString FolderLockPath(const QString& folder)
{
  return QDir::cleanPath(folder) + QLatin1Char('/') + LockName;
}

// A failed attempt, with the reason about the lock file, or about the folder (one that
// is not there, one that cannot be written where no shared lock will do).
TFolderFlock FolderLockFailure(const QString& folder, int err, bool aboutLockFile = true)
{
  TFolderFlock r;
  r.State = TFolderFlock::TState::Failed;
  if (err == ENOENT && !QFileInfo(folder).isDir()) {
    r.Reason = SystemErrorText(ENOTDIR);
    return r;
  }
  if (!aboutLockFile) {
    r.Reason = SystemErrorText(err);
    return r;
  }
  r.FileName = FolderLockPath(folder);
  if (err == EINVAL) // what OpenLockFile says of a FIFO, a device or a socket in its place
    r.Reason = QStringLiteral("Die Datei ist keine gewöhnliche Datei.");
  else if (err == ELOOP)
    r.Reason = QStringLiteral("Die Sperrdatei %1 ist eine Verknüpfung. Marlevio sperrt den Datenordner nur mit einer "
                              "gewöhnlichen Datei an dieser Stelle: Entfernen Sie die Verknüpfung.")
                   .arg(r.FileName);
  else
    r.Reason = SystemErrorText(err);
  return r;
}

// The lock file, never waiting (a FIFO in its place) and never through a link: one in its
// place would have the lock create or lock a file wherever it leads (another folder,
// another user's file). -1 and errno when it cannot be opened, also when something other
// than a regular file stands there.
int OpenLockFile(const QByteArray& path, int flags)
{
  const int fd = ::open(path.constData(), flags | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
  if (fd < 0)
    return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = err;
    return -1;
  }
  // Every user of the folder must be able to open it: the umask of whoever made it
  // first (0600 in earlier versions) would let a second user's run pass without it.
  if (st.st_uid == ::geteuid() && (st.st_mode & 0666) != 0666)
    ::fchmod(fd, 0666);
  return fd;
}

// One try at the lock of folder.
TFolderFlock FlockFolderOnce(const QString& folder, const TFolderLockPolicy& policy)
{
  const QByteArray dir = QFile::encodeName(folder);
  const QByteArray path = QFile::encodeName(FolderLockPath(folder));
  // Where the folder itself cannot be written (chmod 555, a read-only medium) a lock
  // file that happens to be writable must not let writes begin that cannot end.
  const int accessErr = ::faccessat(AT_FDCWD, dir.constData(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
  bool writable = accessErr == 0;
  if (!writable && (!IsWriteProtection(accessErr) || !policy.SharedWhereReadOnly))
    return FolderLockFailure(folder, accessErr, false);
  int fd = -1;
  if (writable) {
    fd = OpenLockFile(path, O_RDWR | O_CREAT);
    // Another user's lock file that this one may not write is locked all the same: flock
    // needs no write access.
    if (fd < 0 && (errno == EACCES || errno == EPERM))
      fd = OpenLockFile(path, O_RDONLY);
    if (fd < 0 && errno == EROFS && policy.SharedWhereReadOnly)
      writable = false;
    else if (fd < 0)
      return FolderLockFailure(folder, errno);
  }
  if (!writable) {
    fd = OpenLockFile(path, O_RDONLY);
    // Only where no lock file exists is the folder itself locked: nobody can take the
    // lock file's lock there without making it first.
    if (fd < 0 && errno == ENOENT)
      fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
      return FolderLockFailure(folder, errno);
  }
  TFolderFlock r;
  r.Shared = !writable;
  if (::flock(fd, (writable ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
    r.State = TFolderFlock::TState::Locked;
    r.Fd = fd;
    return r;
  }
  const int err = errno;
  ::close(fd);
  if (err == EWOULDBLOCK) {
    r.State = TFolderFlock::TState::Busy;
    return r;
  }
  return FolderLockFailure(folder, err);
}

// --- Linked data files: the lock where the real file lives as well -------------------

bool HeldHereAsDataFolder(const QByteArray& canonical)
{
  for (const auto& [folder, held] : HeldLocks())
    if (QFileInfo(folder).canonicalFilePath() == QFile::decodeName(canonical))
      return true;
  return false;
}

// What another data folder's program, killed while it held a linked file's folder, left
// in its own folder (its redo record, its journal) goes into the file before this write:
// replayed after it, it would undo this save. Its folder's fresh lock carries it out; a
// folder held now is its live program waiting for the linked file's folder, which goes
// first and does so itself (EFolderBusy: the caller lets go and tries again).
void FinishKilledLinker(const QString& other, const QString& fileName)
{
  const QString anyFile = other + QStringLiteral("/Marlevio.ter");
  if (TDataFolderLock::TryLockNow(anyFile).State == TDataFolderLock::TTry::TState::Busy)
    throw EFolderBusy(fileName, QStringLiteral("Der Prozess kann nicht auf die Datei zugreifen, "
                                               "da sie von einem anderen Prozess verwendet wird."));
  try {
    TDataFolderLock lock(anyFile);
  } catch (const EFolderBusy&) {
    throw EFolderBusy(fileName, QStringLiteral("Der Prozess kann nicht auf die Datei zugreifen, "
                                               "da sie von einem anderen Prozess verwendet wird."));
  } catch (const Exception& e) {
    // That folder cannot be locked at all (away, no access): its redo record's own
    // check of the bytes it overwrites is what stands then.
    qWarning("%s", qPrintable(e.Message()));
  }
}

// The folder where a linked file lives, locked through its lock file: when it is a data
// folder whose program was killed in a change (its redo record, its journal), that change
// is finished now, as its own next lock would. One that cannot be finished now waits for
// that folder's program; its redo record's own check of the bytes it overwrites stands.
void FinishLinkedFilesFolder(const QString& targetFolder)
{
  QString reason;
  if (!ReplayRedoRecord(targetFolder, &reason) || !RollForwardJournal(targetFolder, &reason, true))
    qWarning("%s", qPrintable(reason));
}

void CoverLinkedFile(TLinkedFileLocks& linked, const QString& folder, const QString& fileName)
{
  linked.Cover(fileName, folder, HeldHereAsDataFolder, FinishKilledLinker, FinishLinkedFilesFolder);
}

void CoverLinkedDataFiles(TLinkedFileLocks& linked, const QString& folder, const QString& fileName)
{
  // The data files of fixed names, looked at before the roll forward writes (a contact
  // log is looked at when it is locked or replaced itself).
  for (const QString& name : DataFileNames())
    CoverLinkedFile(linked, folder, folder + QLatin1Char('/') + name);
  CoverLinkedFile(linked, folder, fileName);
}

// The descriptor of a fresh lock until the held table owns it: a roll forward or a cover
// that throws must not leave the folder locked by nobody's descriptor.
struct TFreshLockFd {
  int Fd = -1;
  ~TFreshLockFd()
  {
    if (Fd >= 0)
      ::close(Fd);
  }
  int Release() { return std::exchange(Fd, -1); }
};

// --- end of linked data files -------------------------------------------------------

} // namespace

QString TDataFolderLock::LockFileName(const QString& fileName)
{
  return FolderOf(fileName) + QLatin1Char('/') + LockName;
}

TDataFolderLock::TDataFolderLock(const QString& fileName, TAccess access) : FFolder(FolderOf(fileName))
{
  auto& held = HeldLocks();
  if (auto it = held.find(FFolder); it != held.end()) {
    if (access == TAccess::Write && it->second.Shared)
      ThrowWriteProtected(fileName);
    // Under a shared lock a waiting change is only told: its writes are refused above.
    const QString waiting = it->second.Shared ? QString() : WaitingNotice(FFolder);
    if (access == TAccess::Write && !waiting.isEmpty())
      ThrowChangeWaiting(fileName, waiting);
    if (!it->second.Shared)
      CoverLinkedFile(it->second.Linked, FFolder, fileName);
    ++it->second.Depth;
    FShared = it->second.Shared;
    FBlocked = !waiting.isEmpty();
    return;
  }
  const TFolderFlock r = FlockFolder(FFolder, TFolderLockPolicy{true, Attempts});
  if (r.State == TFolderFlock::TState::Locked) {
    TFreshLockFd fd{r.Fd};
    if (r.Shared && access == TAccess::Write)
      ThrowWriteProtected(fileName);
    // Before the roll forward, which may write into a linked file too.
    TLinkedFileLocks linked;
    if (!r.Shared)
      CoverLinkedDataFiles(linked, FFolder, fileName);
    const QString waiting = RollForwardAtLock(FFolder, !r.Shared);
    // A folder that is neither old nor new may be read (with the notice), never written.
    if (!r.Shared && !waiting.isEmpty() && access == TAccess::Write)
      ThrowChangeWaiting(fileName, waiting);
    held[FFolder] = THeld{fd.Release(), 1, r.Shared, std::move(linked)};
    FShared = r.Shared;
    FBlocked = !r.Shared && !waiting.isEmpty();
    // The temporaries of a change still waiting stay until it is carried out.
    if (!r.Shared && waiting.isEmpty() && SweptFolders().insert(FFolder).second)
      RemoveLeftoverReplacements(FFolder);
    return;
  }
  if (r.State == TFolderFlock::TState::Failed)
    throw EFOpenError(r.FileName.isEmpty() ? fileName : r.FileName, r.Reason);
  throw EFolderBusy(fileName, QStringLiteral("Der Prozess kann nicht auf die Datei zugreifen, "
                                             "da sie von einem anderen Prozess verwendet wird."));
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

TDataFolderLock::TTry TDataFolderLock::TryLockNow(const QString& fileName)
{
  const QString folder = FolderOf(fileName);
  if (HeldLocks().count(folder))
    return {};
  const TFolderFlock r = FlockFolder(folder, TFolderLockPolicy{true, 1});
  if (r.State == TFolderFlock::TState::Busy)
    return {TTry::TState::Busy, {}, {}};
  if (r.State == TFolderFlock::TState::Failed)
    return {TTry::TState::Failed, r.Reason, r.FileName.isEmpty() ? fileName : r.FileName};
  ::flock(r.Fd, LOCK_UN);
  ::close(r.Fd);
  return {};
}

void TDataFolderLock::RequireWritable(const QString& fileName)
{
  auto& held = HeldLocks();
  if (auto it = held.find(FolderOf(fileName)); it != held.end()) {
    if (it->second.Shared)
      ThrowWriteProtected(fileName);
    if (const QString waiting = WaitingNotice(it->first); !waiting.isEmpty())
      ThrowChangeWaiting(fileName, waiting);
    // A file replaced under its caller's lock is held where it really lives as well.
    CoverLinkedFile(it->second.Linked, it->first, fileName);
  }
}

TFolderFlock FlockFolder(const QString& folder, const TFolderLockPolicy& policy)
{
  for (int attempt = 1;; ++attempt) {
    TFolderFlock r = FlockFolderOnce(folder, policy);
    if (r.State != TFolderFlock::TState::Busy || attempt >= policy.Attempts)
      return r;
    QThread::msleep(TDataFolderLock::RetryMs);
  }
}

QString UnfinishedChangeNotice(const QString& fileName)
{
  return WaitingNotice(FolderOf(fileName));
}

void ThrowWriteProtected(const QString& fileName)
{
  throw EWriteError(QStringLiteral("Datei %1 kann nicht geschrieben werden. Der Datenordner ist "
                                   "schreibgeschützt: Änderungen können nicht gespeichert werden.")
                        .arg(fileName));
}

int RemoveLeftoverReplacements(const QString& folder, const QString& target)
{
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (!dir)
    return 0;
  const QString prefix = target.isEmpty() ? QString() : target + QStringLiteral(".~mlv");
  // A journal whose changes could not all be done yet still needs its temporaries.
  const QSet<QString> kept = JournalTemporaries(folder);
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const QString name = QFile::decodeName(entry->d_name);
    if (!IsReplacementName(name) ||
        (!prefix.isEmpty() && (!name.startsWith(prefix) || name.size() != prefix.size() + 12)) || kept.contains(name))
      continue;
    // Only a file of our own making: never a link (its target lies elsewhere) or a folder.
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
      ++removed;
  }
  ::closedir(dir);
  return removed;
}
