#include "DataBackup.h"
#include "ExchangeText.h"

#include "DataFolderLock.h"
#include "ErrorReasons.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FolderJournal.h"
#include "FolderModes.h"
#include "FuncUnit.h"
#include "InPlaceRedo.h"
#include "RecordFields.h"
#include "RecordTypes.h"
#include "ResolvedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <vector>

namespace {

const char* const Causes = "\n\nMögliche Ursachen:\n- Kein Datenträger vorhanden\n- Datenträger ist "
                           "schreibgeschützt\n- Es fehlen die nötigen Zugriffsrechte";

QString WithCauses(const char* text) { return S(text) + S(Causes); }

// The fixed list of causes does not tell a full disk from a missing medium: the reason the
// system gave stands before it.
QString WithCauses(const char* text, const QString& reason)
{
  return reason.isEmpty() ? WithCauses(text) : S(text) + S("\n\n") + reason + S(Causes);
}

TBackupFault FaultHook;

void Fault(const char* stage, const QString& target)
{
  if (FaultHook)
    FaultHook(stage, target);
}

QString Slashed(const QString& folder)
{
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A kind's main file, without which a folder holds no data of that kind: restoring the kind
// from there would only remove what the data folder has.
QString MainFile(TBackupKind kind)
{
  return BackupKindFiles(kind).first();
}

// The folders of a run as their locks walked them: every look, open, temporary and flush
// of the run is made relative to these descriptors, never by a path whose folders another
// user of a shared folder could swap for a link meanwhile (a folder renamed away and a
// link to this user's private folder put in its place).
struct TRunFolder {
  TFolderRef Held;
  QString Path; // cleaned, absolute, with a trailing "/": how messages and the journal name it
};

// Something stands at name in folder (a link as the link, reachable or not).
bool Present(const TRunFolder& folder, const QString& name)
{
  struct stat st {};
  return ::fstatat(folder.Held->Fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether a user other than this one may have put a name into folder: it is another
// user's, or its group or everyone may write it. Only there can a second name of a file
// (a hard link to a file of this user's elsewhere) come from someone else.
bool OthersMayWrite(const TRunFolder& folder)
{
  struct stat st {};
  if (::fstat(folder.Held->Fd, &st) != 0)
    return true;
  return st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Every name of a run is built from one spelling of each folder: "Sich//", "./Sich" and a
// relative path would otherwise give temporaries whose names the journal cannot match.
QString CleanFolder(const QString& folder)
{
  return Slashed(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

// Where a run writes a file of the target folder, as the walk reached it: a file of the
// data folder that the user linked to another place is replaced there by a restore, and
// the link stays, as every save of the record layer replaces it (the folder the link leads
// to as the lock walked it: it covers every linked data file). A backup replaces a link in
// the backup folder itself: a folder on a stick from elsewhere must not make it write
// anywhere else.
struct TWritePlace {
  TFolderRef Folder;
  QByteArray Name;
  QByteArray FolderPath; // how the journal names the folder
  QString FileName;      // the target, for messages
};

TWritePlace WrittenAt(const TRunFolder& to, const QString& name, bool restore)
{
  const QString file = to.Path + name;
  struct stat st {};
  if (restore && ::fstatat(to.Held->Fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode)) {
    const TFollowedName followed = FollowOwnLinks(file);
    if (!followed.Refusal.isEmpty())
      throw EWriteError(S("Datei %1 kann nicht geschrieben werden. %2").arg(file, followed.Refusal));
    RefuseUnreachableLink(file);
    if (!followed.Resolved.Reached())
      ThrowWriteError(file, followed.Resolved.Err ? followed.Resolved.Err : ENOENT);
    return {followed.Resolved.Folder, followed.Resolved.Name, followed.Resolved.Folder->Path,
            QFile::decodeName(followed.Path)};
  }
  return {to.Held, QFile::encodeName(name), QFile::encodeName(QDir::cleanPath(to.Path)), file};
}

// The contact logs of folder: only the names made from a six-digit ID are logs. Read from
// the walked descriptor (a folder entry, whatever kind of file it names: a link there is
// refused when it is copied).
QStringList ContactLogs(const TRunFolder& folder)
{
  QStringList logs;
  const int fd = ::openat(folder.Held->Fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0)
      ::close(fd);
    return logs;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const QString name = QFile::decodeName(entry->d_name);
    struct stat st {};
    if (!name.endsWith(QLatin1String(".met")) || !IsValidContactID(name.left(name.size() - 4)) ||
        ::fstatat(folder.Held->Fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
      continue;
    logs << name;
  }
  ::closedir(dir);
  logs.sort();
  return logs;
}

// What a run does to one file of the target folder.
struct TPlanned {
  enum TWhat { Copy, Empty, Remove } What;
  QString Name;
};

// Makes each chosen kind of `to` equal to `from`: every file of the kind that `from`
// holds is copied; one that only `to` holds is removed, except that a restore empties the
// photo store instead (an empty store is the one the first start makes, and the program
// expects one).
std::vector<TPlanned> PlanKind(const TRunFolder& from, const TRunFolder& to, TBackupKind kind, bool restore)
{
  std::vector<TPlanned> plan;
  for (const QString& name : BackupKindFiles(kind)) {
    if (Present(from, name))
      plan.push_back({TPlanned::Copy, name});
    else if (Present(to, name))
      plan.push_back({restore && name == S("Marlevio.pcs") ? TPlanned::Empty : TPlanned::Remove, name});
  }
  if (kind == TBackupKind::Kontakte) {
    const QStringList logs = ContactLogs(from);
    for (const QString& name : logs)
      plan.push_back({TPlanned::Copy, name});
    for (const QString& name : ContactLogs(to))
      if (!logs.contains(name))
        plan.push_back({TPlanned::Remove, name});
  }
  return plan;
}

// One flush of the file system that holds folder: every copy written so far is on the disk
// when it returns. A flush per file forced a journal commit per file, most of the time of a
// backup of a few hundred contact logs; one commit does the same for all of them.
void FlushFileSystem(const TWritePlace& folder)
{
  const QString name = QFile::decodeName(folder.FolderPath);
  const int fd = ::openat(folder.Folder->Fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    throw EFCreateError(name, SystemErrorText(errno));
  const int rc = ::syncfs(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0)
    throw EWriteError(S("Die Daten in %1 können nicht auf den Datenträger geschrieben werden. %2")
                          .arg(name, SystemErrorText(err)));
}

// A new temporary beside the target, in the folder as the walk reached it (the mode and
// the group of a group's folder set on its descriptor); its name there.
TTemporaryBeside NewTemporary(const TWritePlace& at)
{
  const TTemporaryBeside temp = CreateTemporaryBeside(at.Folder->Fd, at.Name, ReplacementName, at.FolderPath);
  if (temp.Fd < 0)
    throw EFCreateError(at.FileName, SystemErrorText(temp.Err));
  return temp;
}

// The temporary's path as the journal names it.
QByteArray TemporaryPath(const TWritePlace& at, const TTemporaryBeside& temp)
{
  return at.FolderPath + '/' + temp.Name;
}

// An empty replacement of the target beside it (a photo store without entries).
QByteArray EmptyTemporary(const TWritePlace& at)
{
  TTemporaryBeside temp = NewTemporary(at);
  if (::close(temp.Fd) != 0) {
    const int err = errno;
    ::unlinkat(at.Folder->Fd, temp.Name.constData(), 0);
    throw EFCreateError(at.FileName, SystemErrorText(err));
  }
  return TemporaryPath(at, temp);
}

// A source file as it was opened: its descriptor and what it was when judged.
struct TSource {
  int Fd = -1;
  struct stat Stat {};
  int Err = 0; // why it was not opened: as TOwnFile::Err, EMLINK for a second name
};

// A file of the backup folder (a restore's source, which may come from anywhere) is read
// only as the regular file it is, never through a link, and relative to the folder its
// lock walked. Judged on the very file opened: in a folder others may write, a file with a
// second name (a hard link to a file of this user's elsewhere, made by whoever may write
// that folder) is no backup's own and is never read, for its content would go into the data
// folder, which the others may read. The German reason when it may not be read (Fd -1).
TSource OpenBackupFile(const TRunFolder& folder, const QString& name, QString* why)
{
  TSource source;
  const TOwnFile own = OpenOwnRegularFile(folder.Held->Fd, QFile::encodeName(name), O_RDONLY);
  if (own.Fd < 0) {
    *why = own.There ? own.NotRegular : SystemErrorText(ENOENT);
    source.Err = own.Err;
    return source;
  }
  if (own.Stat.st_nlink > 1 && OthersMayWrite(folder)) {
    ::close(own.Fd);
    source.Err = EMLINK;
    *why = S("Sie hat %1 Namen: Dieselbe Datei steht durch eine feste Verknüpfung auch an anderer Stelle, und in "
             "den Sicherungsordner können auch andere Benutzer schreiben. Wieder hergestellt werden dort nur "
             "Dateien, die allein dem Sicherungsordner gehören.")
               .arg(qulonglong(own.Stat.st_nlink));
    return source;
  }
  source.Fd = own.Fd;
  source.Stat = own.Stat;
  return source;
}

// A source file opened for reading. A link the user made in the data folder is followed,
// as the record layer follows it (only the user's own links, on the way as at the name,
// opened in the folder that walk reached); every other file relative to the folder the
// lock walked. A backup folder's file as OpenBackupFile says. Anything but a regular file
// (a folder, a FIFO) is refused without waiting.
TSource OpenSource(const TRunFolder& from, const QString& name, bool restore)
{
  const QString file = from.Path + name;
  QString why;
  if (restore) {
    const TSource source = OpenBackupFile(from, name, &why);
    if (source.Fd < 0)
      throw EFOpenError(file, why);
    return source;
  }
  int at = from.Held->Fd;
  QByteArray there = QFile::encodeName(name);
  struct stat link {};
  if (::fstatat(at, there.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
    const TFollowedName followed = FollowOwnLinks(file);
    if (!followed.Refusal.isEmpty())
      throw EFOpenError(file, followed.Refusal);
    if (!followed.Resolved.Reached())
      throw EFOpenError(file, SystemErrorText(followed.Resolved.Err ? followed.Resolved.Err : ENOENT));
    at = followed.Resolved.Folder->Fd;
    there = followed.Resolved.Name;
  }
  const TOwnFile own = OpenOwnRegularFile(at, there, O_RDONLY);
  if (own.Fd < 0)
    throw EFOpenError(file, own.There ? own.NotRegular : SystemErrorText(ENOENT));
  return {own.Fd, own.Stat};
}

// Copies the opened source to a new temporary beside the target; the temporary's path.
// *copied receives the bytes copied.
QByteArray CopyToTemporary(const TSource& source, const QString& sourceName, const TWritePlace& at, qint64* copied)
{
  const int in = source.Fd;
  const TTemporaryBeside temp = NewTemporary(at);
  const int out = temp.Fd;
  const auto drop = [&] {
    ::close(out);
    ::unlinkat(at.Folder->Fd, temp.Name.constData(), 0);
  };
  const auto fail = [&](int err) {
    drop();
    throw EFCreateError(at.FileName, SystemErrorText(err));
  };
  *copied = 0;
  // The kernel copies where it can; a file system that cannot takes the read loop.
  for (;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n > 0) {
      *copied += n;
      continue;
    }
    if (n == 0)
      break;
    if (errno == EINTR)
      continue;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
      fail(errno);
    break;
  }
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      const int err = errno;
      drop();
      throw EFOpenError(sourceName, SystemErrorText(err));
    }
    if (n == 0)
      break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
      if (w < 0 && errno == EINTR)
        continue;
      if (w <= 0)
        fail(w < 0 ? errno : ENOSPC);
      done += w;
    }
    *copied += n;
  }
  // The flush to the disk comes once for all copies (FlushFileSystem) before any rename.
  if (::fchmod(out, source.Stat.st_mode & 0666) != 0)
    fail(errno);
  // A data file restored into a group's shared folder stays the group's to write.
  if (const int err = ShareWithFolderGroup(at.Folder->Fd, out))
    fail(err);
  if (::close(out) != 0) {
    const int err = errno;
    ::unlinkat(at.Folder->Fd, temp.Name.constData(), 0);
    throw EFCreateError(at.FileName, SystemErrorText(err));
  }
  return TemporaryPath(at, temp);
}

// What a run does, kind by kind in the order of the choice.
using TRunPlan = std::vector<std::pair<TBackupKind, std::vector<TPlanned>>>;

TRunPlan PlanRun(const TRunFolder& from, const TRunFolder& to, const TBackupChoice& choice, bool restore)
{
  TRunPlan plan;
  for (int k = 0; k < 4; ++k)
    if (choice.Kinds[k])
      plan.push_back({BackupKindOrder[k], PlanKind(from, to, BackupKindOrder[k], restore)});
  return plan;
}

// The backup folder's redo record finished on the copy of the file it names, the
// temporary opened again in the folder where it was made.
QString FinishRedoInTemporary(const TRunFolder& from, const TWritePlace& at, const QByteArray& temp)
{
  const QByteArray name = temp.mid(temp.lastIndexOf('/') + 1);
  const TOwnFile copy = OpenOwnRegularFile(at.Folder->Fd, name, O_RDWR);
  if (copy.Fd < 0)
    return S("Datei %1 kann nicht geöffnet werden. %2")
        .arg(QFile::decodeName(temp), copy.There ? copy.NotRegular : SystemErrorText(ENOENT));
  const QString why = FinishRedoRecordInCopyFd(from.Path, copy.Fd, QFile::decodeName(temp));
  ::close(copy.Fd);
  return why;
}

// A backup's file as a restore looked at it before anything changed: a copy of another file
// (the name swapped since) or of another size read a file that changed since.
struct TChecked {
  qint64 Size = 0;
  dev_t Dev = 0;
  ino_t Ino = 0;
};

// Carries the plan out in one step that neither a failure nor a crash can split: every new
// file is copied under a temporary name and put on the disk, then the journal of the
// renames and removals; only then is a file of `to` touched (FolderJournal.h). A failure
// before the journal leaves `to` as it was. checked (a restore's) holds each source as it
// was looked at. clearRedo (a backup's): the redo record of `to` names a file the run
// replaces whole; the journal removes it as its last step, after the renames, so that a
// run that fails or is killed before leaves it whole over the file it names, and one
// killed after has it removed by the roll forward that finishes the renames.
void CarryOutRun(const TRunFolder& from, const TRunFolder& to, const TRunPlan& plan, const TBackupStep& step,
                 bool restore, const std::map<QString, TChecked>* checked = nullptr, bool clearRedo = false)
{
  // A folder copied in the middle of an in-place save: its redo record is finished on the
  // restored copy (RedoRecordProblems looked at it first).
  const QString redoName = restore ? FindRedoRecord(from.Path).Name : QString();
  TFolderChanges changes(to.Path, restore ? TFolderChange::Restore : TFolderChange::Backup);
  // The folders holding temporaries: the target, and where its linked files lie.
  std::map<TFolderId, TWritePlace> written;
  for (const auto& [kind, files] : plan) {
    if (step)
      step();
    for (const TPlanned& p : files) {
      switch (p.What) {
      case TPlanned::Copy: {
        const TWritePlace at = WrittenAt(to, p.Name, restore);
        Fault("copy", at.FileName);
        const TSource source = OpenSource(from, p.Name, restore);
        qint64 copied = 0;
        QByteArray temp;
        try {
          temp = CopyToTemporary(source, from.Path + p.Name, at, &copied);
        } catch (...) {
          ::close(source.Fd);
          throw;
        }
        ::close(source.Fd);
        changes.Replace(temp);
        written.emplace(FolderIdOf(*at.Folder), at);
        if (checked && checked->count(p.Name)) {
          const TChecked& was = checked->at(p.Name);
          if (was.Size != copied || was.Dev != source.Stat.st_dev || was.Ino != source.Stat.st_ino)
            throw EReadError(S("Datei %1 hat sich während des Kopierens geändert.").arg(from.Path + p.Name));
        }
        if (p.Name == redoName)
          if (const QString why = FinishRedoInTemporary(from, at, temp); !why.isEmpty())
            throw EReadError(why);
        break;
      }
      case TPlanned::Empty: {
        const TWritePlace at = WrittenAt(to, p.Name, restore);
        Fault("copy", at.FileName);
        changes.Replace(EmptyTemporary(at));
        written.emplace(FolderIdOf(*at.Folder), at);
        break;
      }
      case TPlanned::Remove: changes.Remove(p.Name); break;
      }
    }
  }
  if (!written.empty()) {
    Fault("flush", to.Path);
    for (const auto& [id, folder] : written)
      FlushFileSystem(folder);
  }
  for (std::size_t k = 0; k < plan.size(); ++k)
    if (step)
      step();
  if (clearRedo)
    changes.Remove(QString::fromLatin1(RedoRecordName));
  Fault("journal", to.Path);
  changes.Commit();
}

// The backup folder's own lock, held for a whole backup or restore: two runs on one
// folder (two computers or two users backing up to one share or stick, a restore while
// another backs up) would otherwise roll it forward and sweep it under each other, and
// both say ok over a mix. The data folder's lock routine with the backup's policy: no
// wait (another run may hold the folder for minutes), and shared only where a restore
// reads a folder it cannot write (a read-only medium), which still keeps a backup out;
// nothing is written to the folder under that shared lock.
class TBackupFolderLock {
public:
  TBackupFolderLock(const QString& folder, bool restore)
  {
    const TFolderFlock r = FlockFolder(folder, TFolderLockPolicy{restore, 1});
    FFd = r.Fd;
    FShared = r.Shared;
    FFolder = r.Folder;
    if (r.State == TFolderFlock::TState::Busy)
      FProblem = S("Der Sicherungsordner %1 wird gerade von einer anderen Datensicherung oder Wiederherstellung "
                   "verwendet (auf diesem oder einem anderen Rechner). Bitte versuchen Sie es später noch einmal.")
                     .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)));
    else if (r.State == TFolderFlock::TState::Failed)
      FProblem = S("Der Sicherungsordner %1 kann nicht gesperrt werden. %2")
                     .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)),
                          r.FileName.isEmpty() || r.Reason.contains(r.FileName)
                              ? r.Reason
                              : S("Die Sperrdatei %1 kann nicht geöffnet werden. %2")
                                    .arg(QDir::toNativeSeparators(r.FileName), r.Reason));
  }
  ~TBackupFolderLock()
  {
    if (FFd >= 0)
      ::close(FFd);
  }
  TBackupFolderLock(const TBackupFolderLock&) = delete;
  TBackupFolderLock& operator=(const TBackupFolderLock&) = delete;

  // Why the folder is not locked (German), empty when it is.
  const QString& Problem() const { return FProblem; }
  // Held shared: the folder may be read, not written.
  bool Shared() const { return FShared; }
  // The folder as the lock walked it.
  const TFolderRef& Folder() const { return FFolder; }

private:
  int FFd = -1;
  TFolderRef FFolder;
  bool FShared = false;
  QString FProblem;
};

const char* const NothingChanged = "\n\nEs wurde nichts geändert.";

// The two folders of a run as their locks walked them. Every spelling of each is known by
// those walks while the run lasts, so that what the journal, the roll forward, the sweep
// and the redo record do by a folder's name acts in these folders too (ResolveFolder
// answers from this scope): each folder is walked once per run, by its lock.
class TRunFolders {
public:
  // data: the data folder, whose lock the caller holds; backup: the backup folder and
  // its lock's walk.
  TRunFolders(const QString& data, const QString& backup, const TFolderRef& backupHeld)
  {
    // The data folder's lock knows it by the folder of the file it was taken for.
    const TResolvedFolder held = ResolveFolder(QFile::encodeName(QDir::cleanPath(data)));
    if (!held.Folder || !backupHeld)
      throw EFOpenError(held.Folder ? backup : data,
                        held.Refusal.isEmpty() ? SystemErrorText(held.Err ? held.Err : ENOENT) : held.Refusal);
    Data = {held.Folder, data};
    Backup = {backupHeld, backup};
    for (const TRunFolder* folder : {&Data, &Backup}) {
      FScope.Know(QFile::encodeName(folder->Path), folder->Held);
      FScope.Know(QFile::encodeName(QDir::cleanPath(folder->Path)), folder->Held);
    }
  }

  TRunFolder Data;
  TRunFolder Backup;

private:
  TResolveScope FScope;
};

} // namespace

QString BackupKindCaption(TBackupKind kind)
{
  switch (kind) {
  case TBackupKind::Termine: return S("Termine");
  case TBackupKind::Kontakte: return S("Kontakte");
  case TBackupKind::Aufgaben: return S("Aufgaben");
  case TBackupKind::PersoenlicheDaten: return S("Persönliche Daten");
  }
  return {};
}

QStringList BackupKindFiles(TBackupKind kind)
{
  switch (kind) {
  case TBackupKind::Termine: return {S("Marlevio.ter")};
  case TBackupKind::Kontakte: return {S("Marlevio.con"), S("Marlevio.pcs"), S("Marlevio.gps")};
  case TBackupKind::Aufgaben: return {S("Marlevio.tas"), S("Marlevio.pns")};
  case TBackupKind::PersoenlicheDaten: return {S("Marlevio.adm")};
  }
  return {};
}

int TBackupChoice::Count() const
{
  int n = 0;
  for (bool k : Kinds)
    n += k ? 1 : 0;
  return n;
}

QString TBackupChoice::ListText() const
{
  QString text;
  for (int k = 0; k < 4; ++k) {
    if (!Kinds[k])
      continue;
    if (k > 0)
      text += QLatin1Char('\n');
    text += S("- ") + BackupKindCaption(BackupKindOrder[k]);
  }
  return text;
}

QString BackupFolder(const QString& path, const QString& name)
{
  return CleanFolder(Slashed(path) + name);
}

QString BackupNameProblem(const QString& path, const QString& name)
{
  if (name.trimmed().isEmpty())
    return S("Bitte geben Sie einen Namen für die Datensicherung ein.");
  const QString base = CleanFolder(path);
  const QString folder = BackupFolder(path, name);
  if (folder.startsWith(base) && folder.size() > base.size())
    return {};
  return S("Der Name der Datensicherung \"%1\" bezeichnet keinen Ordner in %2.\n\nBitte geben Sie einen "
           "Namen wie \"Marlevio_Backup\" ein.")
      .arg(name, QDir::cleanPath(base));
}

bool SameFolder(const QString& a, const QString& b)
{
  auto canonical = [](const QString& f) {
    const QFileInfo info(f);
    const QString c = info.canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : c;
  };
  return canonical(a) == canonical(b);
}

void SetBackupFaultHook(TBackupFault hook)
{
  FaultHook = std::move(hook);
}

int RemoveBackupTemporaries(const QString& folder)
{
  return RemoveLeftoverReplacements(folder);
}

namespace {

bool PlanWrites(const TRunPlan& plan, const QString& name)
{
  for (const auto& [kind, files] : plan)
    for (const TPlanned& p : files)
      if (p.Name == name)
        return true;
  return false;
}

// The redo records a backup meets. The data folder's is carried out by its lock; one still
// waiting there (its old bytes could not be put back, or a write-protected folder) leaves
// a file that is neither old nor new. The backup folder's was left by a data folder copied there: the run replaces the
// file it names whole, so it is cleared (*clear: by the run, once its copies are on the
// disk); one naming a file this run leaves alone, or one that cannot be read, stops the
// run. The German reason, or empty.
QString BackupRedoProblem(const QString& d, const QString& b, const TRunPlan& plan, bool* clear)
{
  // (Bytes the data files already hold wait for nothing: the copy takes them.)
  if (RedoWaiting(d))
    return S("Im Datenordner wartet in Datei %1 noch eine unvollendete Änderung; der nächste Zugriff auf den "
             "Datenordner führt sie zu Ende.")
        .arg(QFile::decodeName(RedoRecordPath(d + S("Marlevio.ter"))));
  const TRedoFound redo = FindRedoRecord(b);
  if (!redo.Whole)
    return {};
  const QString file = QFile::decodeName(RedoRecordPath(b + S("Marlevio.ter")));
  if (!redo.Problem.isEmpty())
    return redo.Problem + S(" Entfernen Sie die Datei %1 aus dem Sicherungsordner.").arg(file);
  if (!PlanWrites(plan, redo.Name))
    return S("Im Sicherungsordner hält Datei %1 eine unvollendete Änderung an %2, die diese Datensicherung nicht "
             "ersetzt. Sichern Sie diese Daten mit, oder entfernen Sie die Datei %1 aus dem Sicherungsordner.")
        .arg(file, redo.Name);
  *clear = true;
  return {};
}

// Data files the user linked into the folder a run backs up to or restores from, one
// line each, or empty. Such a run would overwrite the file with itself, and the data
// folder's lock, which is taken where a linked file lives, would hold the backup folder's
// own lock: every run there would wait for itself ("wird gerade von einer anderen
// Datensicherung ... verwendet") for as long as the link stays.
QStringList LinkedIntoBackupFolder(const QString& d, const QString& b)
{
  const QString backup = QFileInfo(b).canonicalFilePath();
  if (backup.isEmpty())
    return {};
  QStringList names;
  for (const TBackupKind kind : BackupKindOrder)
    names += BackupKindFiles(kind);
  if (const TResolvedFolder data = ResolveFolder(QFile::encodeName(d)); data.Folder)
    names += ContactLogs(TRunFolder{data.Folder, d});
  QStringList lines;
  for (const QString& name : names) {
    const QFileInfo file(d + name);
    if (!file.isSymLink())
      continue;
    const QString target = file.canonicalFilePath();
    if (!target.isEmpty() && QFileInfo(target).absolutePath() == backup)
      lines << S("Datei %1 ist eine Verknüpfung auf %2 im Sicherungsordner: Eine Datensicherung oder "
                 "Wiederherstellung mit diesem Ordner würde die Datei mit sich selbst überschreiben, und der "
                 "Datenordner hielte dabei den Sicherungsordner selbst gesperrt. Wählen Sie einen anderen "
                 "Sicherungsordner, oder legen Sie die Datei selbst in den Datenordner.")
                   .arg(QDir::toNativeSeparators(d + name), QDir::toNativeSeparators(target));
  }
  return lines;
}

} // namespace

TBackupResult BackupDataFiles(const QString& dataDir, const QString& backupFolder, const TBackupChoice& choice,
                              const TBackupStep& step)
{
  const QString d = CleanFolder(dataDir);
  const QString b = CleanFolder(backupFolder);
  if (SameFolder(d, b))
    return {false, S("Das Backup- und Datenverzeichnis dürfen nicht identisch sein!")};
  if (!QFileInfo(d).isDir())
    return {false, S("Datenverzeichnis wurde nicht gefunden!")};
  if (!QFileInfo(b).isDir() && !QDir().mkpath(b))
    return {false, WithCauses("Verzeichnis für die Datensicherung konnte nicht angelegt werden!")};
  if (const QStringList linked = LinkedIntoBackupFolder(d, b); !linked.isEmpty())
    return {false, S("Fehler beim Kopieren der Sicherungsdaten!\n\n") + linked.join(QLatin1Char('\n')) +
                       S("\n\nEs wurde nichts gesichert.")};
  try {
    // No record may change while the copies are taken.
    TDataFolderLock lock(d + S("Marlevio.ter"), TDataFolderLock::TAccess::Read);
    // A data folder with a change left waiting is neither old nor new: no state to keep.
    if (const QString waiting = UnfinishedChangeNotice(d + S("Marlevio.ter")); !waiting.isEmpty())
      return {false, S("Fehler beim Kopieren der Sicherungsdaten!\n\n") + waiting + S("\n\nEs wurde nichts gesichert.")};
    const TBackupFolderLock folderLock(b, false);
    if (!folderLock.Problem().isEmpty())
      return {false, folderLock.Problem() + S(NothingChanged)};
    const TRunFolders run(d, b, folderLock.Folder());
    // A backup that was killed half way is finished first, so this one starts from whole
    // files.
    QString reason;
    if (!RollForwardJournal(b, &reason, true))
      return {false, WithCauses("Fehler beim Kopieren der Sicherungsdaten!", reason)};
    RemoveLeftoverReplacements(b);
    const TRunPlan plan = PlanRun(run.Data, run.Backup, choice, false);
    bool clearRedo = false;
    if (const QString redo = BackupRedoProblem(d, b, plan, &clearRedo); !redo.isEmpty())
      return {false, S("Fehler beim Kopieren der Sicherungsdaten!\n\n") + redo + S("\n\nEs wurde nichts gesichert.")};
    CarryOutRun(run.Data, run.Backup, plan, step, false, nullptr, clearRedo);
  } catch (const EChangeCommitted& e) {
    // The copies are all there and the journal stands: the next run into this folder
    // finishes the renames before it copies anything.
    return {false, S("Die Datensicherung ist noch nicht ganz abgeschlossen.\n\n") + e.Reason() +
                       S("\n\nSie ist festgehalten: Die nächste Datensicherung in diesen Ordner oder die nächste "
                         "Wiederherstellung aus ihm führt sie zu Ende.")};
  } catch (const Exception& e) {
    return {false, WithCauses("Fehler beim Kopieren der Sicherungsdaten!", e.Message())};
  }
  return {true, {}};
}

namespace {

// How a data file is built, for the look a restore takes at a backup's file before it
// copies it: a header and then whole records, or exactly one record.
struct TFileShape {
  qint64 Header = 0;
  qint64 Record = 0;
  bool Single = false;
};

// The photo store and the groups and pin-board line files have no fixed records.
std::optional<TFileShape> ShapeOf(const QString& name)
{
  if (name == S("Marlevio.ter"))
    return TFileShape{0, TTermData::Size, false};
  if (name == S("Marlevio.con"))
    return TFileShape{PasswordHeaderSize, TContactData::Size, false};
  if (name == S("Marlevio.tas"))
    return TFileShape{0, TTaskData::Size, false};
  if (name == S("Marlevio.adm"))
    return TFileShape{0, TOwnData::Size, true};
  if (name.endsWith(S(".met")))
    return TFileShape{0, TMeetData::Size, false};
  return std::nullopt;
}

// Why size cannot be a whole file of this shape, or empty. An empty file is a whole one: the
// record layer writes its header at the first save.
QString ShapeProblem(qint64 size, const TFileShape& shape)
{
  if (shape.Single)
    return size == shape.Record ? QString() : S("%1 Bytes statt der %2 Bytes ihres Datensatzes").arg(size).arg(shape.Record);
  if (size == 0)
    return {};
  if (size < shape.Header)
    return S("%1 Bytes sind kürzer als ihr Kopf von %2 Bytes").arg(size).arg(shape.Header);
  if ((size - shape.Header) % shape.Record == 0)
    return {};
  if (shape.Header > 0)
    return S("hinter ihrem Kopf von %1 Bytes stehen %2 Bytes, keine ganze Zahl von Datensätzen zu je %3 Bytes")
        .arg(shape.Header)
        .arg(size - shape.Header)
        .arg(shape.Record);
  return S("%1 Bytes sind keine ganze Zahl von Datensätzen zu je %2 Bytes").arg(size).arg(shape.Record);
}

// The photo store is a chain of entries, each a 32-bit length and that many bytes (the
// photo's record, then the picture), up to the end of the file: a cut copy breaks the chain.
QString PhotoStoreProblem(int fd, qint64 size)
{
  for (qint64 pos = 0; pos < size;) {
    char length[4];
    if (size - pos < 4)
      return S("der Eintrag ab Byte %1 ist abgeschnitten").arg(pos);
    if (::pread(fd, length, 4, pos) != 4)
      return S("sie kann nicht gelesen werden. %1").arg(SystemErrorText(errno));
    const qint64 l = GetInt32(length);
    if (l < TPhotoData::Size)
      return S("der Eintrag ab Byte %1 hat keine gültige Länge").arg(pos);
    if (l > size - pos - 4)
      return S("der Eintrag ab Byte %1 ist abgeschnitten").arg(pos);
    pos += 4 + l;
  }
  return {};
}

// The line that refuses the backup's file `name` in folder, or empty when it can be
// copied; *checked receives it as it was looked at. A link in a backup folder could bring
// any readable file in (the groups and pin-board files have no shape to check): only the
// folder's own regular files are read (OpenBackupFile).
QString SourceProblem(const TRunFolder& folder, const QString& name, TBackupKind kind, TChecked* checked)
{
  const QString head = S("- %1: ").arg(BackupKindCaption(kind));
  QString why;
  const TSource source = OpenBackupFile(folder, name, &why);
  switch (source.Err) {
  case 0: break;
  case ELOOP:
    return head + S("die Datei %1 ist eine Verknüpfung; wieder hergestellt werden nur gewöhnliche Dateien des "
                    "Sicherungsordners").arg(name);
  case EISDIR:
  case EINVAL: return head + S("%1 ist keine Datei").arg(name);
  case EMLINK: return head + S("die Datei %1 wird nicht wieder hergestellt. %2").arg(name, why);
  default: return head + S("die Datei %1 kann nicht gelesen werden. %2").arg(name, why);
  }
  const struct stat& st = source.Stat;
  *checked = {qint64(st.st_size), st.st_dev, st.st_ino};
  QString problem;
  if (const auto shape = ShapeOf(name))
    problem = ShapeProblem(st.st_size, *shape);
  else if (name == S("Marlevio.pcs"))
    problem = PhotoStoreProblem(source.Fd, st.st_size);
  ::close(source.Fd);
  return problem.isEmpty() ? QString() : head + S("die Datei %1 ist beschädigt: %2").arg(name, problem);
}

// Every reason the chosen kinds cannot come from the backup folder r, one line each, in
// the order of the kinds: a missing main file, a file that is no whole file of its kind.
// *checked receives every file that passed. The own data are written at their first save
// only, so a real backup may lack them: their file counts as missing only in a folder that
// holds no main file of another kind (no backup at all).
QStringList RestoreProblems(const TRunFolder& r, const TRunPlan& plan, std::map<QString, TChecked>* checked)
{
  bool anyMain = false;
  for (const TBackupKind kind : {TBackupKind::Termine, TBackupKind::Kontakte, TBackupKind::Aufgaben})
    anyMain = anyMain || Present(r, MainFile(kind));
  QStringList lines;
  for (const auto& [kind, files] : plan) {
    if (!Present(r, MainFile(kind)) && (kind != TBackupKind::PersoenlicheDaten || !anyMain)) {
      lines << S("- %1: die Datei %2 fehlt").arg(BackupKindCaption(kind), MainFile(kind));
      continue;
    }
    for (const TPlanned& p : files) {
      if (p.What != TPlanned::Copy)
        continue;
      TChecked was;
      if (const QString line = SourceProblem(r, p.Name, kind, &was); !line.isEmpty())
        lines << line;
      else
        (*checked)[p.Name] = was;
    }
  }
  return lines;
}

// The size of the data file name as the record layer reads it (through a link of the
// user's own), or -1 where there is none.
qint64 DataFileSize(const TRunFolder& d, const QString& name)
{
  int at = d.Held->Fd;
  QByteArray there = QFile::encodeName(name);
  struct stat st {};
  if (::fstatat(at, there.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return -1;
  if (S_ISLNK(st.st_mode)) {
    const TFollowedName followed = FollowOwnLinks(d.Path + name);
    if (!followed.Refusal.isEmpty() || !followed.Resolved.Reached() ||
        ::fstatat(followed.Resolved.Folder->Fd, followed.Resolved.Name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return -1;
  }
  return S_ISREG(st.st_mode) ? qint64(st.st_size) : -1;
}

// The chosen kinds whose main file in the backup holds no record while the data folder's
// holds some: restoring them empties what the user has, which a cut copy of the old kind
// did as well. The own data are one record or none (their file is then missing).
std::vector<TBackupKind> EmptiedKinds(const TRunFolder& d, const TRunPlan& plan,
                                      const std::map<QString, TChecked>& checked)
{
  std::vector<TBackupKind> kinds;
  for (const auto& [kind, files] : plan) {
    const QString main = MainFile(kind);
    const auto shape = ShapeOf(main);
    if (kind == TBackupKind::PersoenlicheDaten || !shape || !checked.count(main))
      continue;
    const qint64 whole = shape->Header + shape->Record;
    if (checked.at(main).Size < whole && DataFileSize(d, main) >= whole)
      kinds.push_back(kind);
  }
  return kinds;
}

// Whether the backup folder's redo record fits its copy of the file name, looked at as a
// restore reads that file (OpenBackupFile); the German reason when not.
QString RedoFitsBackupFile(const TRunFolder& folder, const QString& name)
{
  QString why;
  const TSource source = OpenBackupFile(folder, name, &why);
  if (source.Fd < 0)
    return S("Datei %1 kann nicht geöffnet werden. %2").arg(folder.Path + name, why);
  why = FinishRedoRecordInCopyFd(folder.Path, source.Fd, folder.Path + name, false);
  ::close(source.Fd);
  return why;
}

// The line that refuses a kind of a folder copied in the middle of an in-place save, whose
// redo record does not fit the copy of the file it names (or cannot be read); else empty.
QStringList RedoRecordProblems(const TRunFolder& folder, const TRunPlan& plan)
{
  const QString& r = folder.Path;
  const TRedoFound redo = FindRedoRecord(r);
  if (!redo.Whole)
    return {};
  const QString file = QFile::decodeName(RedoRecordPath(r + S("Marlevio.ter")));
  if (!redo.Problem.isEmpty())
    return {S("- die Datei %1 lässt sich nicht beurteilen: %2").arg(file, redo.Problem)};
  for (const auto& [kind, files] : plan)
    for (const TPlanned& p : files)
      if (p.What == TPlanned::Copy && p.Name == redo.Name)
        if (const QString why = RedoFitsBackupFile(folder, p.Name); !why.isEmpty())
          return {S("- %1: in der Datei %2 wartet eine unvollendete Änderung, die sich nicht zu Ende führen lässt: %3")
                      .arg(BackupKindCaption(kind), file, why)};
  return {};
}

// Every file of the data folder the restore would replace or remove that no save of the
// record layer may change now, one line each: a link whose target cannot be reached
// (renamed over or removed, the link would be gone and the user's file, back later,
// orphaned) and a file this user may not write (read-only, another user's on a shared
// folder).
QStringList TargetProblems(const QString& d, const TRunPlan& plan)
{
  QStringList lines;
  for (const auto& [kind, files] : plan)
    for (const TPlanned& p : files)
      if (const QString problem = WriteRefusal(d + p.Name); !problem.isEmpty())
        lines << problem;
  return lines;
}

const char* const NotFromHere = "Die gewählten Daten können aus diesem Verzeichnis nicht wieder hergestellt werden:\n";

} // namespace

TBackupResult RestoreDataFiles(const QString& restoreFolder, const QString& dataDir, const TBackupChoice& choice,
                               const TBackupStep& step, const TBackupConfirm& confirm)
{
  if (restoreFolder.trimmed().isEmpty() || !QFileInfo(Slashed(restoreFolder)).isDir())
    return {false, S("Backupverzeichnis wurde nicht gefunden!")};
  const QString r = CleanFolder(restoreFolder);
  const QString d = CleanFolder(dataDir);
  if (SameFolder(r, d))
    return {false, S("Das Backup- und Datenverzeichnis dürfen nicht identisch sein!")};
  if (!QFileInfo(d).isDir() && !QDir().mkpath(d))
    return {false, WithCauses("Fehler beim Wiederherstellen der Sicherungsdaten!")};
  if (const QStringList linked = LinkedIntoBackupFolder(d, r); !linked.isEmpty())
    return {false, S("Fehler beim Wiederherstellen der Sicherungsdaten!\n\n") + linked.join(QLatin1Char('\n')) +
                       S(NothingChanged)};
  try {
    // Held to the end: the reminder waits instead of reading a half-restored folder, and a
    // backup of this data folder, which holds the lock for its whole run, is not writing
    // the files read here.
    TDataFolderLock lock(d + S("Marlevio.ter"), TDataFolderLock::TAccess::Write);
    // A change that waits for a linked folder that is away holds the journal's place: the
    // notice says which and how the wait ends.
    if (const QString waiting = UnfinishedChangeNotice(d + S("Marlevio.ter")); !waiting.isEmpty())
      return {false, S("Fehler beim Wiederherstellen der Sicherungsdaten!\n\n") + waiting + S(NothingChanged)};
    const TBackupFolderLock folderLock(r, true);
    if (!folderLock.Problem().isEmpty())
      return {false, folderLock.Problem() + S(NothingChanged)};
    const TRunFolders run(d, r, folderLock.Folder());
    // A backup killed half way is finished first, so the files read are whole; what it
    // left before its journal goes, as the next backup would remove it. A folder held
    // shared (one this user cannot write) is only read: a backup's leftover temporaries
    // are no files a restore reads, but a backup waiting half done there is neither the
    // old backup nor the new one, and only a run with write access can finish it.
    QString reason;
    if (folderLock.Shared()) {
      if (QString change; JournalWaiting(r, &change))
        return {false, S("Der Sicherungsordner %1 enthält eine unvollendete Änderung (%2). Sie kann nur mit "
                         "Schreibzugriff auf diesen Ordner zu Ende geführt werden: Er ist für Sie schreibgeschützt. "
                         "Geben Sie ihn zum Schreiben frei und versuchen Sie es noch einmal.")
                           .arg(QDir::toNativeSeparators(QDir::cleanPath(r)), change) +
                           S(NothingChanged)};
    } else if (!RollForwardJournal(r, &reason, true)) {
      return {false, WithCauses("Fehler beim Wiederherstellen der Sicherungsdaten!", reason)};
    }
    if (!RollForwardJournal(d, &reason))
      return {false, WithCauses("Fehler beim Wiederherstellen der Sicherungsdaten!", reason)};
    if (!folderLock.Shared())
      RemoveLeftoverReplacements(r);
    const TRunPlan plan = PlanRun(run.Backup, run.Data, choice, true);
    // A folder without a kind's main file is no backup of that kind (a wrong folder, a
    // backup of other kinds): restoring from it would only remove what the data folder
    // holds, the contact logs first of all. A cut file would pass its damage on to every
    // later step.
    std::map<QString, TChecked> checked;
    if (const QStringList problems = RestoreProblems(run.Backup, plan, &checked) + RedoRecordProblems(run.Backup, plan);
        !problems.isEmpty())
      return {false, S(NotFromHere) + problems.join(QLatin1Char('\n')) + S(NothingChanged)};
    if (const QStringList problems = TargetProblems(d, plan); !problems.isEmpty())
      return {false, S("Fehler beim Wiederherstellen der Sicherungsdaten!\n\n") + problems.join(QLatin1Char('\n')) +
                         S(NothingChanged)};
    if (const auto emptied = EmptiedKinds(run.Data, plan, checked); !emptied.empty()) {
      QStringList lines;
      for (const TBackupKind kind : emptied)
        lines << S("- %1 (%2)").arg(BackupKindCaption(kind), MainFile(kind));
      const QString question = S("Die Sicherung in diesem Verzeichnis enthält keine Datensätze für:\n") +
                               lines.join(QLatin1Char('\n')) +
                               S("\n\nIhre vorhandenen Daten dieser Art gehen beim Wiederherstellen verloren.\n\n"
                                 "Trotzdem wieder herstellen?");
      if (!confirm) {
        QStringList refused;
        for (const TBackupKind kind : emptied)
          refused << S("- %1: die Datei %2 enthält keinen Datensatz, die vorhandenen gingen verloren")
                         .arg(BackupKindCaption(kind), MainFile(kind));
        return {false, S(NotFromHere) + refused.join(QLatin1Char('\n')) + S(NothingChanged)};
      }
      if (!confirm(question))
        return {false, {}};
    }
    CarryOutRun(run.Backup, run.Data, plan, step, true, &checked);
  } catch (const EChangeCommitted& e) {
    return {false, S("Die Sicherungsdaten sind noch nicht ganz wiederhergestellt.\n\n") + e.Reason() +
                       S("\n\nDie Wiederherstellung ist festgehalten: Marlevio führt sie beim nächsten Zugriff auf "
                         "den Datenordner zu Ende, bis dahin wird dort nichts geschrieben.")};
  } catch (const Exception& e) {
    return {false, WithCauses("Fehler beim Wiederherstellen der Sicherungsdaten!", e.Message())};
  }
  return {true, {}};
}
