#include "FileSteps.h"

#include "ErrorReasons.h"
#include "Errors.h"
#include "FolderModes.h"
#include "ResolvedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <optional>
#include <set>
#include <unistd.h>
#include <vector>

namespace {

TRecordStepObserver& StepObserver()
{
  static TRecordStepObserver observer;
  return observer;
}

TFileFaultHook& FaultHook()
{
  static TFileFaultHook hook;
  return hook;
}

const QRegularExpression& ReplacementPattern()
{
  static const QRegularExpression pattern(QStringLiteral("^.+\\.~mlv[0-9a-z]{8}\\.tmp$"));
  return pattern;
}

} // namespace

const QStringList& DataFileNames()
{
  static const QStringList names{QStringLiteral("Marlevio.ter"), QStringLiteral("Marlevio.con"),
                                 QStringLiteral("Marlevio.pcs"), QStringLiteral("Marlevio.gps"),
                                 QStringLiteral("Marlevio.tas"), QStringLiteral("Marlevio.pns"),
                                 QStringLiteral("Marlevio.adm")};
  return names;
}

bool IsPerContactFileName(const QString& name)
{
  static const QRegularExpression contactLog(QStringLiteral("^[0-9]{6}\\.met$"));
  return contactLog.match(name).hasMatch();
}

bool IsDataFileName(const QString& name)
{
  return DataFileNames().contains(name) || IsPerContactFileName(name);
}

TFollowedName FollowOwnLinks(const QString& fileName)
{
  TFollowedName r;
  const QByteArray path = QFile::encodeName(fileName);
  // A contact log is opened only as itself: a link at its name is never followed.
  const bool perContact = IsPerContactFileName(QFileInfo(fileName).fileName());
  const TResolvedFile resolved = ResolveFile(path, !perContact);
  r.Link = resolved.Link;
  r.Resolved = resolved;
  if (perContact && resolved.Link && resolved.Refusal.isEmpty()) {
    r.Refusal = QStringLiteral("Sie ist eine Verknüpfung: Ein Kontaktprotokoll öffnet Marlevio nur als Datei im "
                               "Datenordner selbst, nie über eine Verknüpfung.");
    return r;
  }
  if (!resolved.Refusal.isEmpty()) {
    r.Refusal = resolved.Refusal;
    return r;
  }
  if (resolved.Err == ELOOP || resolved.Err == ENAMETOOLONG) {
    r.Refusal = SystemErrorText(resolved.Err);
    return r;
  }
  // The name as given where no link leads elsewhere (the messages and the journal speak
  // of the folder as the user set it), else where the links lead, without a link.
  r.Path = resolved.Link ? resolved.Path : path;
  return r;
}

namespace {

// Whether user uid belongs to group gid by the user's own entries (the primary group of
// the passwd entry, the groups that list the name), never by what a file says: a setgid
// folder gives every file made in it the folder's group, whoever made it.
bool FileStepsUserInGroup(uid_t uid, gid_t gid)
{
  const long bufSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size_t(bufSize > 0 ? bufSize : 16384));
  passwd entry {};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return false;
  if (found->pw_gid == gid)
    return true;
  int count = 64;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
    groups.resize(size_t(count));
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0)
      return false;
  }
  groups.resize(size_t(count));
  return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

} // namespace

bool RecordWritersMayWrite(const struct stat& record, const struct stat& file)
{
  const bool othersWrite = file.st_mode & S_IWOTH;
  const bool groupWrites = othersWrite || (file.st_mode & S_IWGRP);
  // The record's group may write the file where the two share it: they are the same users.
  const bool sameGroupWrites = record.st_gid == file.st_gid && groupWrites;
  // Its owner only by the owner's own rights: the file's owner by the owner's bit, anyone
  // else by being in the file's group, whatever group the record itself got.
  const bool ownerWrites =
      record.st_uid == file.st_uid
          ? (file.st_mode & S_IWUSR) != 0
          : (file.st_mode & S_IWGRP) && FileStepsUserInGroup(record.st_uid, file.st_gid);
  const bool owner = record.st_uid == 0 || othersWrite || ownerWrites;
  const bool group = !(record.st_mode & S_IWGRP) || othersWrite || sameGroupWrites;
  const bool others = !(record.st_mode & S_IWOTH) || othersWrite;
  return owner && group && others;
}

namespace {

// Eight random characters 0-9/a-z.
QByteArray FileStepsRandomPart()
{
  constexpr quint64 Range = 36ull * 36 * 36 * 36 * 36 * 36 * 36 * 36;
  const quint64 n = QRandomGenerator::global()->generate64() % Range;
  return QByteArray::number(n, 36).rightJustified(8, '0');
}

} // namespace

QByteArray ReplacementName(const QByteArray& target)
{
  return target + ".~mlv" + FileStepsRandomPart() + ".tmp";
}

QByteArray SaveTemporaryName(const QByteArray& target)
{
  return target + ".~sav" + FileStepsRandomPart() + ".tmp";
}

TTemporaryBeside CreateTemporaryBeside(int at, const QByteArray& name, QByteArray (*nameFor)(const QByteArray&),
                                       const QByteArray& folder)
{
  TTemporaryBeside temp;
  struct stat old {};
  const bool exists = ::fstatat(at, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
  for (int attempt = 0; attempt < 16 && temp.Fd < 0; ++attempt) {
    temp.Name = nameFor(name);
    // A new file gets the usual mode less the umask; a replaced one keeps the old mode
    // (set below), and nobody else can read the new content before that. Readable too:
    // a writer that reads back what it wrote (SQLite) works on this very descriptor.
    temp.Fd = ::openat(at, temp.Name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       exists ? 0600 : 0666);
    if (temp.Fd < 0 && errno != EEXIST)
      break;
  }
  if (temp.Fd < 0) {
    temp.Err = errno;
    temp.Name.clear();
    return temp;
  }
  int err = exists && ::fchmod(temp.Fd, old.st_mode & 07777) != 0 ? errno : 0;
  // In a group's shared folder the new content stays the group's, whoever saves it and
  // on whatever umask: renamed over the file, it is the file others write next.
  if (err == 0)
    err = at != AT_FDCWD ? ShareWithFolderGroup(at, temp.Fd) : ShareWithFolderGroup(folder, temp.Fd);
  if (err != 0) {
    ::close(temp.Fd);
    ::unlinkat(at, temp.Name.constData(), 0);
    temp = TTemporaryBeside();
    temp.Err = err;
  }
  return temp;
}

bool IsReplacementName(const QString& name)
{
  return ReplacementPattern().match(name).hasMatch();
}

QByteArray ReplacementTarget(const QString& fileName)
{
  const TFollowedName followed = FollowOwnLinks(fileName);
  if (!followed.Refusal.isEmpty())
    throw EWriteError(QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(fileName, followed.Refusal));
  RefuseUnreachableLink(fileName);
  return followed.Path;
}

namespace {

// Where a look at the end of fileName's chain is made: relative to the folder its walk
// reached (one walk per lock), or by the path where the walk did not get there.
struct TFileStepsAt {
  int At = AT_FDCWD;
  QByteArray Name;
};

TFileStepsAt FileStepsAtEnd(const TFollowedName& followed)
{
  if (followed.Resolved.Reached())
    return {followed.Resolved.Folder->Fd, followed.Resolved.Name};
  return {AT_FDCWD, followed.Path};
}

} // namespace

QString UnreachableLinkReason(const QString& fileName)
{
  return UnreachableLinkReason(fileName, FollowOwnLinks(fileName));
}

QString UnreachableLinkReason(const QString& fileName, const TFollowedName& followed)
{
  const QByteArray path = QFile::encodeName(fileName);
  struct stat st {};
  int err = 0;
  if (followed.Refusal.isEmpty()) {
    // A link of the user's own: unreachable when its chain's end is not there.
    if (!followed.Link)
      return {};
    const TFileStepsAt end = FileStepsAtEnd(followed);
    if (!followed.Resolved.Reached() && followed.Resolved.Err == 0)
      return {};
    if (followed.Resolved.Reached() && ::fstatat(end.At, end.Name.constData(), &st, 0) == 0)
      return {};
    err = followed.Resolved.Reached() ? errno : followed.Resolved.Err;
  } else {
    // One that is not followed is judged by the name alone, for the notice.
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
      return {};
    if (::stat(path.constData(), &st) == 0)
      return {};
    err = errno;
  }
  // The path as the link names it, made whole against the link's folder.
  const QString target = QFileInfo(fileName).symLinkTarget();
  return QStringLiteral("Sie ist eine Verknüpfung, deren Ziel %1 nicht erreichbar ist. %2")
      .arg(target.isEmpty() ? QFile::decodeName(path) : target, SystemErrorText(err));
}

bool NameTaken(const QString& fileName)
{
  struct stat st {};
  return ::lstat(QFile::encodeName(fileName).constData(), &st) == 0;
}

namespace {
// By the link's own place (its folder's identity and its name there): the link the start
// told of is that one, however a later call spells its path.
std::set<TNamePlace>& ToldLinks()
{
  static std::set<TNamePlace> told;
  return told;
}
} // namespace

void MarkUnreachableLinksTold(const QStringList& fileNames)
{
  for (const QString& name : fileNames)
    if (const std::optional<TNamePlace> place = NamePlaceOf(QFile::encodeName(name)))
      ToldLinks().insert(*place);
}

bool UnreachableLinkTold(const QString& fileName)
{
  // Every read asks: nothing told is nothing to look up.
  if (ToldLinks().empty())
    return false;
  const std::optional<TNamePlace> place = NamePlaceOf(QFile::encodeName(fileName));
  return place && ToldLinks().count(*place) && !UnreachableLinkReason(fileName).isEmpty();
}

void RefuseUnreachableLink(const QString& fileName)
{
  if (const QString reason = UnreachableLinkReason(fileName); !reason.isEmpty())
    throw EWriteError(QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(fileName, reason));
}

QString SecondNameReason(const QString& fileName)
{
  if (!IsDataFileName(QFileInfo(fileName).fileName()))
    return {};
  return SecondNameReason(fileName, FollowOwnLinks(fileName));
}

QString SecondNameReason(const QString& fileName, const TFollowedName& followed)
{
  struct stat st {};
  if (!IsDataFileName(QFileInfo(fileName).fileName()))
    return {};
  const TFileStepsAt end = FileStepsAtEnd(followed);
  const bool there = followed.Refusal.isEmpty() ? ::fstatat(end.At, end.Name.constData(), &st, 0) == 0
                                                : ::stat(QFile::encodeName(fileName).constData(), &st) == 0;
  if (!there || !S_ISREG(st.st_mode) || st.st_nlink < 2)
    return {};
  return SecondNameText(qulonglong(st.st_nlink));
}

QString OpenedWriteRefusal(int fd, const QString& fileName)
{
  struct stat st {};
  QString reason;
  if (::fstat(fd, &st) != 0)
    reason = SystemErrorText(errno);
  else if (!S_ISREG(st.st_mode))
    reason = NotRegularText(st.st_mode);
  else if (st.st_nlink > 1 && IsDataFileName(QFileInfo(fileName).fileName()))
    reason = SecondNameText(qulonglong(st.st_nlink));
  return reason.isEmpty() ? QString()
                          : QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(fileName, reason);
}

QString SecondNameText(qulonglong links)
{
  return QStringLiteral("Sie hat %1 Namen: Dieselbe Datei steht durch eine feste Verknüpfung (etwa von „ln“ oder "
                        "„cp -al“) auch an anderer Stelle, vielleicht in einem zweiten Datenordner. Ein Speichern "
                        "würde sie dort unbemerkt mitändern oder die Verknüpfung stillschweigend auftrennen. "
                        "Ersetzen Sie die Datei durch eine eigene Kopie, oder verknüpfen Sie sie symbolisch "
                        "(ln -s).")
      .arg(links);
}

QString WriteRefusal(const QString& fileName)
{
  return WriteRefusal(fileName, FollowOwnLinks(fileName));
}

QString WriteRefusal(const QString& fileName, const TFollowedName& followed)
{
  QString reason = followed.Refusal;
  if (reason.isEmpty())
    reason = UnreachableLinkReason(fileName, followed);
  if (reason.isEmpty())
    reason = SecondNameReason(fileName, followed);
  if (reason.isEmpty()) {
    // Through a link: the file written is its target. A read-only medium is the
    // folder's matter (the lock's, the replacement's create), not the file's.
    const TFileStepsAt end = FileStepsAtEnd(followed);
    struct stat st {};
    if (::fstatat(end.At, end.Name.constData(), &st, 0) == 0 && S_ISREG(st.st_mode) &&
        ::faccessat(end.At, end.Name.constData(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM))
      reason = SystemErrorText(errno);
  }
  return reason.isEmpty() ? QString()
                          : QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(fileName, reason);
}

void RefuseUnwritable(const QString& fileName)
{
  RefuseUnwritable(fileName, FollowOwnLinks(fileName));
}

void RefuseUnwritable(const QString& fileName, const TFollowedName& followed)
{
  if (const QString refusal = WriteRefusal(fileName, followed); !refusal.isEmpty())
    throw EWriteError(refusal);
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

void SetFileFaultHook(TFileFaultHook hook)
{
  FaultHook() = std::move(hook);
}

int FileFault(const char* call, const QByteArray& path)
{
  return FaultHook() ? FaultHook()(call, path) : 0;
}

void SyncFolder(const QByteArray& folder)
{
  SyncFolderAt(AT_FDCWD, folder);
}

void SyncFolderAt(int folderFd, const QByteArray& folder)
{
  int err = FileFault("fsync-folder", folder);
  if (err == 0) {
    const int fd = folderFd == AT_FDCWD ? ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                        : ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      err = errno;
    } else {
      if (::fsync(fd) != 0)
        err = errno;
      ::close(fd);
    }
  }
  // A file system that cannot flush a folder at all has nothing to lose by it.
  if (err != 0 && err != EINVAL && err != ENOTSUP)
    throw EWriteError(QStringLiteral("Der Ordner %1 kann nicht auf den Datenträger geschrieben werden. %2")
                          .arg(QFile::decodeName(folder), SystemErrorText(err)));
}

QByteArray RedoRecordPath(const QString& fileName)
{
  return QFile::encodeName(QFileInfo(fileName).absolutePath()) + '/' + RedoRecordName;
}

TRedoPlace RedoRecordPlace(const QString& fileName)
{
  return RedoRecordPlace(fileName, FollowOwnLinks(fileName));
}

TRedoPlace RedoRecordPlace(const QString& fileName, const TFollowedName& followed)
{
  if (!followed.Refusal.isEmpty())
    return {RedoRecordPath(fileName), QFileInfo(fileName).fileName(), {}};
  // The folder the file's own walk reached (one per lock): the record lies beside the very
  // file the write opened, whatever a name above that folder says now.
  if (!followed.Link)
    return {RedoRecordPath(fileName), QFileInfo(fileName).fileName(), followed.Resolved.Folder};
  const QFileInfo there(QFile::decodeName(followed.Path));
  return {QFile::encodeName(there.absolutePath()) + '/' + RedoRecordName, there.fileName(), followed.Resolved.Folder};
}

void SettleRedoRecord(const QString& fileName)
{
  SettleRedoRecord(fileName, FollowOwnLinks(fileName));
}

void SettleRedoRecord(const QString& fileName, const TFollowedName& followed)
{
  const TRedoPlace place = RedoRecordPlace(fileName, followed);
  const QByteArray& redo = place.Path;
  // Only a file of our own making is flushed; anything else there is the lock's business.
  const TOwnFile own = OpenOwnRegularFile(place.At(), place.AtName(), O_RDONLY);
  if (own.Fd < 0)
    return;
  const int fd = own.Fd;
  const struct stat& st = own.Stat;
  int err = 0;
  bool whole = false;
  // One whose clearing failed still holds its bytes: a write past them now would be
  // undone by its replay at the next lock, which carries it out and clears it first.
  // A first byte that cannot be read may be such a one.
  char first = 0;
  if (st.st_size > 0) {
    err = FileFault("settle-read", redo);
    errno = 0;
    if (err == 0 && ::pread(fd, &first, 1, 0) != 1)
      err = errno ? errno : EIO;
    whole = err == 0 && first != 0;
  }
  if (err == 0 && !whole && ::fdatasync(fd) != 0 && errno != EINVAL)
    err = errno;
  ::close(fd);
  const QString redoName = QFile::decodeName(redo);
  if (whole)
    // Whose it is the record's folder decides: the data folder whose program locks that
    // folder next carries it out (in a linked files' folder, the one that wrote it).
    throw EWriteError(QStringLiteral("Datei %1 kann nicht geschrieben werden. In Datei %2 wartet noch eine "
                                     "unvollendete Änderung. Sie wird ausgeführt, sobald das Programm des "
                                     "Datenordners, für den sie geschrieben ist, den Ordner %3 das nächste Mal "
                                     "sperrt; erst danach wird wieder geschrieben.")
                          .arg(fileName, redoName, QFileInfo(redoName).absolutePath()));
  if (err != 0)
    throw EWriteError(QStringLiteral("Datei %1 kann nicht geschrieben werden. Datei %2 kann nicht gelesen oder "
                                     "geschrieben werden. %3")
                          .arg(fileName, redoName, SystemErrorText(err)));
}

TOwnFile OpenOwnRegularFile(int at, const QByteArray& name, int flags, mode_t mode)
{
  TOwnFile own;
  own.Fd = ::openat(at, name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (own.Fd < 0) {
    own.Err = errno;
    own.There = own.Err != ENOENT;
    // O_NOFOLLOW says ELOOP for a link at the name; a socket there (or a FIFO opened for
    // writing) says ENXIO. What stands there is looked at only for the words.
    struct stat there {};
    if (own.Err == ENXIO || own.Err == ELOOP || own.Err == EISDIR) {
      if (::fstatat(at, name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(there.st_mode))
        there.st_mode = own.Err == ELOOP ? S_IFLNK : own.Err == EISDIR ? S_IFDIR : 0;
      if (own.Err == ENXIO)
        own.Err = EINVAL;
      own.NotRegular = NotRegularText(there.st_mode);
    } else if (own.There) {
      own.NotRegular = OwnFileReason(own.Err);
    }
    return own;
  }
  int err = 0;
  if (::fstat(own.Fd, &own.Stat) != 0)
    err = errno;
  else if (!S_ISREG(own.Stat.st_mode))
    err = S_ISDIR(own.Stat.st_mode) ? EISDIR : EINVAL;
  if (err != 0) {
    ::close(own.Fd);
    own.Fd = -1;
    own.Err = err;
    own.NotRegular = err == EISDIR || err == EINVAL ? NotRegularText(own.Stat.st_mode) : OwnFileReason(err);
  }
  return own;
}

QString TOwnFile::Reason() const
{
  return NotRegular.isEmpty() ? SystemErrorText(Err ? Err : ENOENT) : NotRegular;
}

QString NotRegularText(mode_t mode)
{
  if (S_ISDIR(mode))
    return SystemErrorText(EISDIR);
  if (S_ISLNK(mode))
    return QStringLiteral("Die Datei ist eine symbolische Verknüpfung, keine gewöhnliche Datei.");
  if (S_ISFIFO(mode))
    return QStringLiteral("Die Datei ist eine benannte Pipe, keine gewöhnliche Datei.");
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return QStringLiteral("Die Datei ist ein Gerät, keine gewöhnliche Datei.");
  if (S_ISSOCK(mode))
    return QStringLiteral("Die Datei ist ein Socket, keine gewöhnliche Datei.");
  return QStringLiteral("Die Datei ist keine gewöhnliche Datei.");
}

QString OwnFileReason(int err)
{
  switch (err) {
  case ELOOP: return NotRegularText(S_IFLNK);
  case EISDIR: return NotRegularText(S_IFDIR);
  case EINVAL: return NotRegularText(0);
  case EMLINK: return SecondNameText(2);
  default: return SystemErrorText(err);
  }
}

TSmallFile ReadSmallFile(const QByteArray& path, qint64 maxBytes)
{
  return ReadSmallFileAt(AT_FDCWD, path, path, maxBytes);
}

TSmallFile ReadSmallFileAt(int at, const QByteArray& name, const QByteArray& path, qint64 maxBytes)
{
  TSmallFile file;
  const TOwnFile own = OpenOwnRegularFile(at, name, O_RDONLY);
  file.There = own.There;
  file.NotRegular = own.NotRegular;
  if (own.Fd < 0)
    return file;
  const int fd = own.Fd;
  const struct stat& st = own.Stat;
  file.Size = st.st_size;
  file.Stat = st;
  if (st.st_size > maxBytes) {
    ::close(fd); // none of ours: the empty text; its reader judges it
    file.TooLarge = true;
    return file;
  }
  file.Text.resize(qsizetype(st.st_size));
  qsizetype done = 0;
  while (done < file.Text.size()) {
    int err = FileFault("read", path);
    const ssize_t r = err ? -1 : ::read(fd, file.Text.data() + done, size_t(file.Text.size() - done));
    if (r < 0 && !err)
      err = errno;
    if (r < 0 && err == EINTR)
      continue;
    // A file of ours that the disk fails to give back whole must wait, not be taken for
    // a cut one and set aside: its change would then never be finished.
    if (r < 0) {
      ::close(fd);
      file.Text.clear();
      file.NotRegular = SystemErrorText(err);
      return file;
    }
    if (r == 0)
      break;
    done += r;
  }
  ::close(fd);
  file.Text.truncate(done);
  return file;
}

void ThrowWriteError(const QString& fileName, int err)
{
  throw EWriteError(QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(fileName, SystemErrorText(err)));
}

TReplacement::TReplacement(const QString& fileName, qint64 total, bool settleRedo)
    : FFileName(fileName), FTotal(total)
{
  // One walk (ResolvedFile.h; under a lock, the lock's): without a lock another walk of the
  // same name may meet a colleague's link in a folder's place, or pass through it into a
  // folder of this user's that was never judged.
  const TFollowedName followed = FollowOwnLinks(fileName);
  RefuseUnwritable(fileName, followed);
  const TResolvedFile& where = followed.Resolved;
  if (!where.Reached())
    throw EFCreateError(fileName, SystemErrorText(where.Err ? where.Err : ENOENT));
  if (settleRedo)
    SettleRedoRecord(fileName, followed);
  FTarget = followed.Path;
  FFolder = where.Folder;
  FName = where.Name;
  const TTemporaryBeside temp = CreateTemporaryBeside(At(), FName, ReplacementName, FFolder->Path);
  if (temp.Fd < 0)
    throw EFCreateError(fileName, SystemErrorText(temp.Err));
  FFd = temp.Fd;
  FTempName = temp.Name;
  // By its path for the journal that may name it (the same name beside FTarget).
  FTemp = FTarget + FTempName.mid(FName.size());
}

TReplacement::~TReplacement()
{
  Discard();
}

void TReplacement::OwnerWritesOnly()
{
  struct stat st {};
  if (::fstat(FFd, &st) != 0)
    return;
  const mode_t narrower = st.st_mode & 07777 & ~(S_IWGRP | S_IWOTH);
  // A file system without modes of its own (a FAT stick) may refuse the change; it gives
  // every file there one mode, the data files' too, so the journal is no wider than they.
  if (narrower != (st.st_mode & 07777))
    (void)::fchmod(FFd, narrower);
}

void TReplacement::Write(const char* data, qint64 size)
{
  while (size > 0) {
    const qint64 n = ToHalf(size);
    WriteAll(data, n);
    data += n;
    size -= n;
    Advance(n);
  }
}

void TReplacement::Copy(int fromFd, qint64 offset, qint64 size)
{
  while (size > 0) {
    const qint64 n = ToHalf(size);
    qint64 done = 0;
    if (FCopyInKernel) {
      loff_t in = offset;
      while (done < n) {
        const ssize_t r = ::copy_file_range(fromFd, &in, FFd, nullptr, size_t(n - done), 0);
        if (r > 0) {
          done += r;
          continue;
        }
        if (r < 0 && errno == EINTR)
          continue;
        if (r < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF)
          ThrowWriteError(FFileName, errno);
        FCopyInKernel = false; // the rest goes the plain way
        break;
      }
    }
    if (done < n)
      CopyByReading(fromFd, offset + done, n - done);
    offset += n;
    size -= n;
    Advance(n);
  }
}

void TReplacement::StartFlush()
{
  ::sync_file_range(FFd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void TReplacement::Commit()
{
  FlushAndClose();
  RecordStep("rewrite-before-commit");
  if (::renameat(At(), FTempName.constData(), At(), FName.constData()) != 0)
    ThrowWriteError(FFileName, errno);
  FTemp.clear();
  FTempName.clear();
  // The rename itself must survive a power cut, or the old content comes back: a
  // folder that cannot be flushed fails the write, though the new content is in place.
  SyncFolderAt(At(), QFile::encodeName(QFileInfo(QFile::decodeName(FTarget)).absolutePath()));
  RecordStep("rewrite-committed");
}

QByteArray TReplacement::Prepare()
{
  FlushAndClose();
  RecordStep("replacement-flushed");
  QByteArray temp = FTemp;
  FTemp.clear();
  FTempName.clear();
  return temp;
}

void TReplacement::FlushAndClose()
{
  Advance(0);
  if (FDone != FTotal)
    ThrowWriteError(FFileName, EIO);
  if (::fdatasync(FFd) != 0)
    ThrowWriteError(FFileName, errno);
  const int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0)
    ThrowWriteError(FFileName, errno);
}

// How much of size to write before the half-way step is due.
qint64 TReplacement::ToHalf(qint64 size) const
{
  const qint64 half = FTotal / 2;
  return !FHalfSaid && FDone < half && FDone + size > half ? half - FDone : size;
}

void TReplacement::Advance(qint64 n)
{
  FDone += n;
  if (!FHalfSaid && FDone >= FTotal / 2) {
    FHalfSaid = true;
    RecordStep("rewrite-half");
  }
}

void TReplacement::WriteAll(const char* data, qint64 size)
{
  while (size > 0) {
    const ssize_t w = ::write(FFd, data, size_t(size));
    if (w < 0 && errno == EINTR)
      continue;
    if (w <= 0)
      ThrowWriteError(FFileName, w < 0 ? errno : ENOSPC);
    data += w;
    size -= w;
  }
}

void TReplacement::CopyByReading(int fromFd, qint64 offset, qint64 size)
{
  QByteArray buffer(qsizetype(std::min<qint64>(size, 1 << 20)), Qt::Uninitialized);
  while (size > 0) {
    const ssize_t r = ::pread(fromFd, buffer.data(), size_t(std::min<qint64>(size, buffer.size())), offset);
    if (r < 0 && errno == EINTR)
      continue;
    if (r <= 0)
      throw EReadError();
    WriteAll(buffer.constData(), r);
    offset += r;
    size -= r;
  }
}

void TReplacement::Discard()
{
  if (FFd >= 0)
    ::close(FFd);
  FFd = -1;
  if (FFolder && !FTempName.isEmpty())
    ::unlinkat(At(), FTempName.constData(), 0);
  FTemp.clear();
  FTempName.clear();
}

void ReplaceWholeFile(const QString& fileName, const QByteArray& content, bool settleRedo)
{
  TReplacement out(fileName, content.size(), settleRedo);
  out.Write(content.constData(), content.size());
  out.Commit();
}

void ReplaceJournalFile(const QString& fileName, const QByteArray& content, bool settleRedo)
{
  TReplacement out(fileName, content.size(), settleRedo);
  out.OwnerWritesOnly();
  out.Write(content.constData(), content.size());
  out.Commit();
}

namespace {

constexpr unsigned long FileStepsMsdosMagic = 0x4d44;
constexpr unsigned long FileStepsExfatMagic = 0x2011bab0;
constexpr unsigned long FileStepsFuseMagic = 0x65735546;
constexpr unsigned long FileStepsSmbMagic = 0x517b;
constexpr unsigned long FileStepsCifsMagic = 0xff534d42;
constexpr unsigned long FileStepsSmb2Magic = 0xfe534d42;

bool InodesLastOn(const struct statfs& fs)
{
  switch (static_cast<unsigned long>(fs.f_type) & 0xffffffffUL) {
  case FileStepsMsdosMagic:
  case FileStepsExfatMagic:
  case FileStepsFuseMagic:
  case FileStepsSmbMagic:
  case FileStepsCifsMagic:
  case FileStepsSmb2Magic: return false;
  default: return true;
  }
}

} // namespace

bool InodesLast(const QByteArray& path)
{
  struct statfs fs {};
  return ::statfs(path.constData(), &fs) != 0 || InodesLastOn(fs);
}

bool InodesLastFd(int fd)
{
  struct statfs fs {};
  return ::fstatfs(fd, &fs) != 0 || InodesLastOn(fs);
}
