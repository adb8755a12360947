#include "DataFolderLock.h"

#include "ErrorReasons.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FolderJournal.h"
#include "FolderWait.h"
#include "InPlaceRedo.h"
#include "LinkedFileLock.h"
#include "ResolvedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder this process holds, for as long as it holds it: what its fresh lock took.
struct THeld {
  int Fd = -1;
  int Depth = 0;
  bool Shared = false; // a folder this process cannot write: read only
  bool Reader = false; // a reader's shared lock of a folder this process can write
  // A turn to exclusive that failed and could not take the shared lock back either, or
  // found a change left meanwhile: nothing more is done under it.
  bool Lost = false;
  TLinkedFileLocks Linked; // where the folder's linked data files really live
  // Each data file resolved once while the lock stands, and the folder as it was locked.
  std::unique_ptr<TResolveScope> Resolved;
  TFolderRef Folder;
};

// What this process keeps about one folder, by the folder's identity, never by a way of
// spelling its path (a trailing "/.", "x/../x", a link of the user's own, a relative path):
// its lock while it holds it, and what outlives the lock.
struct TFolderRecord {
  std::optional<THeld> Held;
  // What its last fresh lock found waiting (the German notice), also once the lock is gone.
  QString Notice;
  // What that lock found waiting without keeping the folder from being written: the tie of
  // a change over linked files whose linked folder is away. Told as the notice is.
  QString Told;
  // What a killed run left went: the whole folder's at its first exclusive lock as a data
  // folder (the start of the program's work on it), or only that beside the linked files
  // there, which the whole sweep covers too.
  bool Swept = false;
  bool LinkedSwept = false;
};

// GUI thread only, like every record operation; nested operations of one process (a
// photo store inside a contact delete) share the folder's lock through it.
std::map<TFolderId, TFolderRecord>& FolderRecords()
{
  static std::map<TFolderId, TFolderRecord> records;
  return records;
}

// The record of the folder reached, when the process keeps one.
TFolderRecord* RecordOf(const TResolvedFolder& reached)
{
  if (!reached.Folder)
    return nullptr;
  const auto it = FolderRecords().find(FolderIdOf(*reached.Folder));
  return it == FolderRecords().end() ? nullptr : &it->second;
}

bool HoldsDataFolder(const TFolderId& folder)
{
  const auto it = FolderRecords().find(folder);
  return it != FolderRecords().end() && it->second.Held;
}

[[noreturn]] void ThrowChangeWaiting(const QString& fileName, const QString& notice)
{
  throw EWriteError(QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(fileName, notice));
}

// What a killed process committed to but did not finish comes first, at every fresh
// lock: also a program that started before the crash (the reminder) then never reads the
// folder half changed without being told. The notice when it cannot be finished now.
// linkedWaiting: what a change of a linked file left in that file's folder and this lock
// could not finish there (the same wait). *told: what waits without keeping the folder
// from being written.
QString RollForwardAtLock(const QString& folder, bool exclusive, const QString& linkedWaiting, QString* told)
{
  QString notice;
  // An in-place write a power cut interrupted comes before any journal: every change over
  // several files flushes the redo record empty before it begins.
  if (exclusive) {
    QString reason;
    const bool own = ReplayRedoRecord(folder, &reason) && RollForwardJournal(folder, &reason, false, told);
    if (!own || !linkedWaiting.isEmpty())
      notice = (own ? linkedWaiting : reason) +
               QStringLiteral(" Bis sie ausgeführt ist, wird nichts in den Datenordner geschrieben.");
  } else if (QString change; RedoWaiting(folder, &change) || JournalWaiting(folder, &change)) {
    notice = QStringLiteral("Eine unvollendete Änderung (%1) wartet auf Schreibzugriff: Der Datenordner ist "
                            "schreibgeschützt. Bis sie ausgeführt ist, zeigen die Programme die Daten, wie sie "
                            "gerade sind, und schreiben nichts.")
                 .arg(change);
  }
  return notice;
}

// The folder of fileName as written: its walk, not its text, says which folder it is (the
// folder of "link/../Marlevio.ter" lies where the link's target's parent lies). A name
// without any folder is what a data folder that was never set gives: never the current
// folder by chance.
QString FolderOf(const QString& fileName)
{
  const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
  if (slash < 0)
    throw EFOpenError(fileName, QStringLiteral("Der Datenordner ist nicht festgelegt."));
  const QString folder = slash == 0 ? QStringLiteral("/") : fileName.left(slash);
  return QDir::isAbsolutePath(folder) ? folder : QDir::currentPath() + QLatin1Char('/') + folder;
}

// The folder of fileName as this process reaches it: from the scope of a lock that walked
// that spelling already, else walked now name by name.
TResolvedFolder ReachFolder(const QString& folder)
{
  return ResolveFolder(QFile::encodeName(folder));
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
  r.Reason = LockFileReason(r.FileName, err);
  return r;
}

// One try at the lock of folder, reached name by name (ResolvedFile.h): the lock file is
// opened in the folder that was judged, never through a link of another user's on the way.
TFolderFlock FlockFolderOnce(const QString& folder, const TResolvedFolder& resolved, const TFolderLockPolicy& policy)
{
  if (!resolved.Refusal.isEmpty()) {
    TFolderFlock r;
    r.Reason = resolved.Refusal;
    return r;
  }
  if (!resolved.Folder)
    return FolderLockFailure(folder, resolved.Err == ENOTDIR ? ENOENT : resolved.Err, false);
  const int dir = resolved.Folder->Fd;
  // Where the folder itself cannot be written (chmod 555, a read-only medium) a lock
  // file that happens to be writable must not let writes begin that cannot end.
  const int accessErr = ::faccessat(dir, ".", W_OK, AT_EACCESS) == 0 ? 0 : errno;
  bool writable = accessErr == 0;
  if (!writable && (!IsWriteProtection(accessErr) || !policy.SharedWhereReadOnly))
    return FolderLockFailure(folder, accessErr, false);
  const QByteArray name = QFile::encodeName(LockName);
  int fd = -1;
  if (writable) {
    fd = OpenLockFileAt(dir, name, O_RDWR | O_CREAT);
    // Another user's lock file that this one may not write is locked all the same: flock
    // needs no write access.
    if (fd < 0 && (errno == EACCES || errno == EPERM))
      fd = OpenLockFileAt(dir, name, O_RDONLY);
    if (fd < 0 && errno == EROFS && policy.SharedWhereReadOnly)
      writable = false;
    else if (fd < 0)
      return FolderLockFailure(folder, errno);
  }
  if (!writable) {
    fd = OpenLockFileAt(dir, name, O_RDONLY);
    // Only where no lock file exists is the folder itself locked: nobody can take the
    // lock file's lock there without making it first.
    if (fd < 0 && errno == ENOENT)
      fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
      return FolderLockFailure(folder, errno);
  }
  TFolderFlock r;
  r.Shared = !writable;
  r.Reader = writable && policy.Reader;
  r.Folder = resolved.Folder;
  if (::flock(fd, (writable && !policy.Reader ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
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

// The lock of folder as reached already (a walk once per attempt, the first one the
// caller's); reached again for each later attempt, as another holder may have swapped it.
TFolderFlock FlockReachedFolder(const QString& folder, TResolvedFolder reached, const TFolderLockPolicy& policy)
{
  for (int attempt = 1;; ++attempt) {
    TFolderFlock r = FlockFolderOnce(folder, reached, policy);
    if (r.State != TFolderFlock::TState::Busy || attempt >= policy.Attempts)
      return r;
    QThread::msleep(FolderLockRetryMs);
    reached = ReachFolder(folder);
  }
}

// The folder where linked files live, locked afresh through its lock file: what a change
// of those files left there (its redo record, its journal, from whichever data folder it
// was written) is finished now, before this program writes them, and nothing else of that
// folder is touched. The reason when it cannot be finished now.
QString FinishLinkedChange(const TLinkedPlace& place, const QString& dataFolder)
{
  QString reason;
  if (!ReplayRedoRecord(place.Folder, &reason, place.Names) ||
      !RollForwardLinkedFile(place.Folder, place.Names, &reason, dataFolder))
    return reason;
  return {};
}

// The folders where fileName and the data files of fixed names live, when they are links
// (a contact log never is). The first reason a change there cannot be finished now. A
// folder found with nothing waiting is swept once per process, as the data folder is at
// its start: what a killed rewrite or journal left beside those files goes.
// folder: the data folder as its lock reached it.
QString CoverLinkedDataFiles(TLinkedFileLocks& linked, const TFolderRef& folder, const QStringList& fileNames)
{
  QString waiting;
  const QString dataFolder = QFile::decodeName(folder->Path);
  for (const TLinkedPlace& place : linked.Cover(fileNames, FolderIdOf(*folder), HoldsDataFolder, false)) {
    const QString reason = FinishLinkedChange(place, dataFolder);
    if (TFolderRecord& there = FolderRecords()[place.Id];
        reason.isEmpty() && !there.Swept && !std::exchange(there.LinkedSwept, true))
      RemoveLinkedLeftovers(place.Folder, place.Names);
    if (waiting.isEmpty())
      waiting = reason;
  }
  return waiting;
}

// Whether a fresh exclusive lock would find anything to do in the folder (as reached): a
// redo record that is not cleared, anything where the journal lies, a done journal of this
// process's put aside. Only where nothing is does a reader read beside other readers; the
// look is the cheap one (no record is read), so a cut or foreign record sends the reader
// to the exclusive lock too, which clears it or says why it waits, as before.
bool ChangeWaitingAt(const TFolderRef& folder)
{
  if (!folder)
    return false;
  struct stat st {};
  if (::fstatat(folder->Fd, "Marlevio.jnl", &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
    return true;
  const TOwnFile redo = OpenOwnRegularFile(folder->Fd, RedoRecordName, O_RDONLY);
  if (redo.Fd < 0 && redo.There)
    return true;
  if (redo.Fd >= 0) {
    char first = 0;
    const bool cleared = redo.Stat.st_size == 0 || (::pread(redo.Fd, &first, 1, 0) == 1 && first == '\0');
    ::close(redo.Fd);
    if (!cleared)
      return true;
  }
  return DoneJournalsAsideIn(FolderIdOf(*folder));
}

// A reader's cover: the folders where linked data files live, locked shared. True when
// something waits there (a redo record or a journal, whoever's): then the reader takes the
// exclusive lock, which finishes it or tells why it waits. The look is made in the folder
// the cover locked: where its path now leads to another folder or nowhere, nothing proves
// that nothing waits there, and the exclusive lock's cover judges that folder in full.
bool CoverLinkedForReading(TLinkedFileLocks& linked, const TFolderRef& folder, const QStringList& fileNames)
{
  bool waiting = false;
  for (const TLinkedPlace& place : linked.Cover(fileNames, FolderIdOf(*folder), HoldsDataFolder, true)) {
    if (waiting)
      break;
    const TFolderRef there = ReachFolder(place.Folder).Folder;
    waiting = !there || FolderIdOf(*there) != place.Id || ChangeWaitingAt(there);
  }
  return waiting;
}

[[noreturn]] void ThrowHeldBusy(const QString& fileName)
{
  throw EFolderBusy(fileName, FolderBusyReason());
}

QStringList FixedDataFiles(const QString& folder, const QString& fileName)
{
  QStringList names;
  for (const QString& name : DataFileNames())
    names << folder + QLatin1Char('/') + name;
  if (!names.contains(fileName))
    names << fileName;
  return names;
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

// What a fresh exclusive lock does once it holds the folder's lock file: the linked data
// files' folders, then what a killed process left (the notice when it cannot be finished
// now), then the first sweep of the process. Also where a reader's shared lock turned
// exclusive, for another process may have written, and been killed, in between.
QString FinishAtExclusiveLock(TFolderRecord& record, TLinkedFileLocks& linked, const TFolderRef& reached,
                              const QString& folder, const QString& fileName)
{
  const QString linkedWaiting = CoverLinkedDataFiles(linked, reached, FixedDataFiles(folder, fileName));
  record.Told.clear();
  const QString waiting = record.Notice = RollForwardAtLock(folder, true, linkedWaiting, &record.Told);
  // The first exclusive lock of a process on the folder (its start, or its first write)
  // sweeps what a killed rewrite left; the temporaries of a change still waiting stay
  // until it is done.
  if (waiting.isEmpty() && !std::exchange(record.Swept, true))
    RemoveLeftoverReplacements(folder);
  return waiting;
}

// A reader's shared lock turned exclusive, for a nested write or a change found waiting.
// flock lets go of the shared lock on its way: where the exclusive one cannot be had the
// shared one is taken back, and where even that fails, or a change was left in between,
// the lock is lost and nothing more is done under it.
void TurnExclusive(TFolderRecord& record, const QString& fileName)
{
  THeld& held = *record.Held;
  const QString folder = FolderOf(fileName);
  // Waited for as every write waits (a moment silently, then shown): the write was not
  // decided by what the reader read, and what was left in between is looked at again below.
  int failed = 0;
  const auto turnOnce = [&] {
    failed = ::flock(held.Fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    return failed != EWOULDBLOCK;
  };
  try {
    if (!turnOnce())
      WaitForBusyLock(fileName, turnOnce);
    if (failed != 0)
      ThrowHeldBusy(fileName);
  } catch (const EFolderBusy&) {
    if (!TurnLock(held.Fd, LOCK_SH) || ChangeWaitingAt(held.Folder))
      held.Lost = true;
    throw;
  }
  TLinkedFileLocks linked;
  try {
    FinishAtExclusiveLock(record, linked, held.Folder, folder, fileName);
  } catch (...) {
    // Back to what the reader held: a writer never gets in between, for an exclusive
    // lock turns shared without waiting.
    (void)TurnLock(held.Fd, LOCK_SH);
    throw;
  }
  held.Linked = std::move(linked);
  held.Reader = false;
}

} // namespace

QString TDataFolderLock::LockFileName(const QString& fileName)
{
  return FolderOf(fileName) + QLatin1Char('/') + LockName;
}

// Everything one lock of a data folder does, in its order: no other data folder's lock is
// ever taken, and in a linked file's folder nothing is touched but that file's own change.
TDataFolderLock::TDataFolderLock(const QString& fileName, TAccess access)
{
  const QString folder = FolderOf(fileName);
  const TResolvedFolder reached = ReachFolder(folder);
  // 1. Nested operations of this process share the first lock, however they spell the
  //    folder; a file named now that lives elsewhere (given here for the first time) is
  //    covered as at a fresh lock.
  if (TFolderRecord* record = RecordOf(reached); record && record->Held) {
    THeld& held = *record->Held;
    if (held.Lost)
      ThrowHeldBusy(fileName);
    if (access == TAccess::Write && held.Shared)
      ThrowWriteProtected(fileName);
    // A file named now for the first time that lives elsewhere: a reader covers it shared,
    // and turns exclusive where a change waits there.
    if (held.Reader && (access != TAccess::Read || CoverLinkedForReading(held.Linked, held.Folder, {fileName})))
      TurnExclusive(*record, fileName);
    // Under a shared lock a waiting change is only told: its writes are refused above.
    QString waiting = held.Shared ? QString() : record->Notice;
    if (access == TAccess::Write && !waiting.isEmpty())
      ThrowChangeWaiting(fileName, waiting);
    if (!held.Shared && !held.Reader)
      if (const QString linked = CoverLinkedDataFiles(held.Linked, held.Folder, {fileName}); !linked.isEmpty()) {
        if (access == TAccess::Write)
          ThrowChangeWaiting(fileName, linked);
        waiting = linked;
      }
    ++held.Depth;
    FFolder = FolderIdOf(*held.Folder);
    FWriteProtected = held.Shared;
    FBlocked = !waiting.isEmpty();
    return;
  }
  // 2. The folder's own lock file, shared to read; while another program holds it, waited
  //    for as the folder wait says (a moment silently, then shown, or bounded on the quiet road).
  const TFolderLockPolicy policy{true, 1, access == TAccess::Read};
  TFolderFlock r = FlockReachedFolder(folder, reached, policy);
  if (r.State == TFolderFlock::TState::Busy)
    WaitForBusyLock(fileName, [&] {
      r = FlockFolder(folder, policy);
      return r.State != TFolderFlock::TState::Busy;
    });
  if (r.State == TFolderFlock::TState::Failed)
    throw EFOpenError(r.FileName.isEmpty() ? fileName : r.FileName, r.Reason);
  TFreshLockFd fd{r.Fd};
  if (r.Shared && access == TAccess::Write)
    ThrowWriteProtected(fileName);
  auto resolved = std::make_unique<TResolveScope>();
  resolved->Know(QFile::encodeName(folder), r.Folder);
  TFolderRecord& record = FolderRecords()[FolderIdOf(*r.Folder)];
  TLinkedFileLocks linked;
  // 3. A reader shares the lock with other readers, and the linked data files' folders
  //    too, as long as nothing a killed writer left waits there or here. Something that
  //    waits is finished first, under the exclusive lock (looked at again once it is held).
  if (r.Reader) {
    if (!CoverLinkedForReading(linked, r.Folder, FixedDataFiles(folder, fileName)) && !ChangeWaitingAt(r.Folder)) {
      record.Notice.clear();
      record.Told.clear();
      record.Held.emplace(THeld{fd.Release(), 1, false, true, false, std::move(linked), std::move(resolved), r.Folder});
      FFolder = FolderIdOf(*r.Folder);
      return;
    }
    linked = TLinkedFileLocks();
    if (!TurnLock(fd.Fd, LOCK_EX))
      ThrowHeldBusy(fileName);
  }
  // 4. Before anything is written: the lock file of each folder where a linked data file
  //    lives, and there what a change of that file left (that folder's own change of it);
  //    then what a killed process left in this folder: its redo record, then its journal.
  record.Told.clear();
  const QString waiting = r.Shared ? (record.Notice = RollForwardAtLock(folder, false, {}, &record.Told))
                                   : FinishAtExclusiveLock(record, linked, r.Folder, folder, fileName);
  // A folder that is neither old nor new may be read (with the notice), never written.
  if (!r.Shared && !waiting.isEmpty() && access == TAccess::Write)
    ThrowChangeWaiting(fileName, waiting);
  record.Held.emplace(THeld{fd.Release(), 1, r.Shared, false, false, std::move(linked), std::move(resolved), r.Folder});
  FFolder = FolderIdOf(*r.Folder);
  FWriteProtected = r.Shared;
  FBlocked = !r.Shared && !waiting.isEmpty();
}

TDataFolderLock::~TDataFolderLock()
{
  auto& records = FolderRecords();
  const auto it = records.find(FFolder);
  if (it == records.end() || !it->second.Held)
    return;
  THeld& held = *it->second.Held;
  if (--held.Depth == 0) {
    ::flock(held.Fd, LOCK_UN);
    ::close(held.Fd);
    it->second.Held.reset();
  }
}

TDataFolderLock::TTry TDataFolderLock::TryLockNow(const QString& fileName)
{
  const QString folder = FolderOf(fileName);
  const TResolvedFolder reached = ReachFolder(folder);
  if (const TFolderRecord* record = RecordOf(reached); record && record->Held)
    return {};
  const TFolderFlock r = FlockReachedFolder(folder, reached, TFolderLockPolicy{true, 1, true});
  if (r.State == TFolderFlock::TState::Busy)
    return {TTry::TState::Busy, {}, {}};
  if (r.State == TFolderFlock::TState::Failed)
    return {TTry::TState::Failed, r.Reason, r.FileName.isEmpty() ? fileName : r.FileName};
  // A lock also waits for the folders where its linked data files live: held by another
  // data folder's program, they would keep it waiting just as long.
  TTry result;
  if (!r.Shared)
    for (const QString& name : FixedDataFiles(folder, fileName)) {
      QString reason, about;
      const TLinkedFileLocks::TProbe probe =
          TLinkedFileLocks::Probe(name, FolderIdOf(*r.Folder), HoldsDataFolder, &reason, &about);
      if (probe == TLinkedFileLocks::TProbe::Busy) {
        result = {TTry::TState::Busy, {}, {}};
        break;
      }
      if (probe == TLinkedFileLocks::TProbe::Failed) {
        result = {TTry::TState::Failed, reason, about};
        break;
      }
    }
  ::flock(r.Fd, LOCK_UN);
  ::close(r.Fd);
  return result;
}

void TDataFolderLock::RequireWritable(const QString& fileName)
{
  TFolderRecord* record = RecordOf(ReachFolder(FolderOf(fileName)));
  if (!record || !record->Held)
    return;
  THeld& held = *record->Held;
  if (held.Lost)
    ThrowHeldBusy(fileName);
  if (held.Shared)
    ThrowWriteProtected(fileName);
  if (held.Reader)
    TurnExclusive(*record, fileName);
  if (!record->Notice.isEmpty())
    ThrowChangeWaiting(fileName, record->Notice);
  // A file replaced under its caller's lock is held where it really lives as well.
  if (const QString linked = CoverLinkedDataFiles(held.Linked, held.Folder, {fileName}); !linked.isEmpty())
    ThrowChangeWaiting(fileName, linked);
}

TFolderFlock FlockFolder(const QString& folder, const TFolderLockPolicy& policy)
{
  return FlockReachedFolder(folder, ReachFolder(folder), policy);
}

QString UnfinishedChangeNotice(const QString& fileName)
{
  const TFolderRecord* record = RecordOf(ReachFolder(FolderOf(fileName)));
  return !record ? QString() : record->Notice.isEmpty() ? record->Told : record->Notice;
}

void ThrowWriteProtected(const QString& fileName)
{
  throw EWriteError(QStringLiteral("Datei %1 kann nicht geschrieben werden. Der Datenordner ist "
                                   "schreibgeschützt: Änderungen können nicht gespeichert werden.")
                        .arg(fileName));
}

namespace {

// "Marlevio.jnl.erledigt-<yyyyMMdd-hhmmss-zzz>": a journal whose change was done, put aside
// because it could not be removed.
bool IsDoneJournalName(const QString& name)
{
  static const QRegularExpression done(QStringLiteral("^Marlevio\\.jnl\\.erledigt-[0-9]{8}-[0-9]{6}(-[0-9]{3})?$"));
  return done.match(name).hasMatch();
}

// Removes the entries of folder that wanted picks, only files of our own making: never a
// link (its target lies elsewhere) or a folder. The folder is read and its entries removed
// relative to its descriptor as the lock reached it: a name above it swapped since (the
// folder renamed away, another put in its place) never turns the sweep to another folder.
int RemoveRegularFilesWhere(const TFolderHandle& folder, const std::function<bool(const QString& name)>& wanted)
{
  const int fd = ::openat(folder.Fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (!wanted(QFile::decodeName(entry->d_name)))
      continue;
    struct stat st {};
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (::unlinkat(fd, entry->d_name, 0) == 0)
      ++removed;
  }
  ::closedir(dir); // closes fd too
  return removed;
}

} // namespace

int RemoveLinkedLeftovers(const QString& folder, const QSet<QString>& names)
{
  const TResolvedFolder held = ResolveFolder(QFile::encodeName(folder));
  if (!held.Folder)
    return 0;
  // A journal there still needs its temporaries, whoever's it is.
  struct stat st {};
  if (::fstatat(held.Folder->Fd, "Marlevio.jnl", &st, AT_SYMLINK_NOFOLLOW) == 0)
    return 0;
  // The temporaries of those files and of a journal about them, and a done journal that
  // names nothing else: never another file of that folder.
  return RemoveRegularFilesWhere(*held.Folder, [&](const QString& name) {
    if (IsReplacementName(name))
      return names.contains(name.left(name.size() - 17)) || name.startsWith(QStringLiteral("Marlevio.jnl.~mlv"));
    return IsDoneJournalName(name) && DoneJournalNamesOnly(held.Folder, folder, name, names);
  });
}

int RemoveLeftoverReplacements(const QString& folder, const QString& target)
{
  const TResolvedFolder held = ResolveFolder(QFile::encodeName(folder));
  if (!held.Folder)
    return 0;
  const QString prefix = target.isEmpty() ? QString() : target + QStringLiteral(".~mlv");
  // A journal whose changes could not all be done yet still needs its temporaries.
  const QSet<QString> kept = JournalTemporaries(held.Folder, folder);
  return RemoveRegularFilesWhere(*held.Folder, [&](const QString& name) {
    // A done journal put aside is never read again: the sweep of the whole folder takes it.
    if (prefix.isEmpty() && IsDoneJournalName(name))
      return true;
    return IsReplacementName(name) &&
           (prefix.isEmpty() || (name.startsWith(prefix) && name.size() == prefix.size() + 12)) && !kept.contains(name);
  });
}
