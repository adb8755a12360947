#include "InPlaceRedo.h"

#include "ErrorReasons.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FolderModes.h"
#include "ResolvedFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "Marlevio-Redo 3", the data file's name, the file it was written for
// ("<device>-<inode>-<size before the write>"), the offset and the length, one line each;
// then the new bytes, the old bytes they overwrite (those below the old size, as many as
// the stretch lies over the file), and the SHA-256 of everything before it. The second
// version held one SHA-256 of the old bytes per sector piece instead of the old bytes,
// the first neither the file nor the old bytes; both are still read and finished by
// their own rules, for a record an earlier version of the program left before an upgrade.
const QByteArray RedoHeadFirst = "Marlevio-Redo 1\n";
const QByteArray RedoHeadSecond = "Marlevio-Redo 2\n";
const QByteArray RedoHead = "Marlevio-Redo 3\n";
constexpr qsizetype RedoDigestBytes = 32;
// A line of the record: the data file's name at most as long as a file name may be (a
// linked file's own name, where it lives, may be long), a number far shorter. Longer
// ones are none of ours.
constexpr qsizetype RedoNameMax = 255;
constexpr qsizetype RedoLineMax = 96;
// An in-place write is one record and a header at most; the file keeps the length of
// the longest record written, which stays far below this.
constexpr qint64 RedoMaxBytes = 1 << 20;
// The longest write a redo record is written for: its new and its old bytes, the head
// (16 bytes, the name's line and three of numbers) and the checksum still fit in
// RedoMaxBytes, so every record written is one that is read.
constexpr qint64 RedoMaxWrite =
    (RedoMaxBytes - 16 - (RedoNameMax + 1) - 3 * (RedoLineMax + 1) - RedoDigestBytes) / 2;
// The smallest sector a disk writes whole; a larger one is made of whole small ones.
constexpr qint64 RedoSector = 512;
// Far beyond any data file, far below the 64-bit limit: offset plus length cannot overflow.
constexpr qint64 RedoMaxOffset = qint64(1) << 52;

struct TRedo {
  QString Name;
  bool Proved = false;  // from the second version on: which file, and its old bytes
  bool OldKept = false; // the third version: the old bytes themselves, not their digests
  quint64 Device = 0;
  quint64 Inode = 0;
  qint64 OldSize = 0;
  qint64 Offset = 0;
  QByteArray Bytes;
  QByteArray OldDigests; // the second version: RedoDigestBytes per piece
  QByteArray Old;        // the third version: the bytes of [Offset, min(End(), OldSize))
  qint64 End() const { return Offset + Bytes.size(); }
};

QByteArray RedoDigest(const QByteArray& bytes)
{
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The pieces of [offset, end) cut at sector boundaries; f(start, length, index).
template <typename F> void ForEachRedoPiece(qint64 offset, qint64 end, F f)
{
  qsizetype index = 0;
  for (qint64 start = offset; start < end; ++index) {
    const qint64 stop = std::min(end, (start / RedoSector + 1) * RedoSector);
    f(start, stop - start, index);
    start = stop;
  }
}

qsizetype RedoPieceCount(qint64 offset, qint64 size)
{
  return size <= 0 ? 0 : qsizetype((offset + size - 1) / RedoSector - offset / RedoSector + 1);
}

// The old bytes of a piece: those below the file's old size.
qint64 RedoOldPart(qint64 start, qint64 length, qint64 oldSize)
{
  return std::clamp<qint64>(oldSize - start, 0, length);
}

QByteArray RedoText(const QString& name, const struct stat& st, qint64 pos, const char* bytes, qint64 size,
                    const QByteArray& old)
{
  QByteArray text = RedoHead + QFile::encodeName(name) + '\n' + QByteArray::number(quint64(st.st_dev)) + '-' +
                    QByteArray::number(quint64(st.st_ino)) + '-' + QByteArray::number(qint64(st.st_size)) + '\n' +
                    QByteArray::number(pos) + '\n' + QByteArray::number(size) + '\n';
  text.append(bytes, size);
  text += old;
  return text + RedoDigest(text);
}

// A cleared redo record begins with a zero byte (or is empty): nothing waits.
bool RedoTextCleared(const QByteArray& text)
{
  return text.isEmpty() || text[0] == '\0';
}

// A number from the disk: digits only, at most 20 (a device or inode number may take all
// 64 bits: a union mount's hashed inodes, a share's server numbers, FUSE), no overflow.
std::optional<quint64> RedoNumber(const QByteArray& text)
{
  if (text.isEmpty() || text.size() > 20)
    return std::nullopt;
  for (const char c : text)
    if (c < '0' || c > '9')
      return std::nullopt;
  bool ok = false;
  const qulonglong value = text.toULongLong(&ok);
  if (!ok)
    return std::nullopt;
  return quint64(value);
}

// A count from the disk: at most max, so nothing computed from it overflows.
std::optional<qint64> RedoCount(const QByteArray& text, qint64 max)
{
  const std::optional<quint64> value = RedoNumber(text);
  if (!value || *value > quint64(max))
    return std::nullopt;
  return qint64(*value);
}

enum class TRedoParsed {
  Cut,        // cut or torn (its write had not begun) or none of ours
  OutOfRange, // checksum-valid, but no save writes such a record: none of ours either
  Whole,
};

// What follows the checksum is left from a longer earlier record and not read.
TRedoParsed ParseRedo(const QByteArray& text, TRedo* redo)
{
  const bool oldKept = text.startsWith(RedoHead);
  const bool proved = oldKept || text.startsWith(RedoHeadSecond);
  if (!proved && !text.startsWith(RedoHeadFirst))
    return TRedoParsed::Cut;
  qsizetype at = RedoHead.size();
  QByteArray lines[4];
  const int count = proved ? 4 : 3;
  for (int i = 0; i < count; ++i) {
    const qsizetype end = text.indexOf('\n', at);
    if (end < 0 || end - at > (i == 0 ? RedoNameMax : RedoLineMax))
      return TRedoParsed::Cut;
    lines[i] = text.mid(at, end - at);
    at = end + 1;
  }
  redo->Name = QFile::decodeName(lines[0]);
  redo->Proved = proved;
  redo->OldKept = oldKept;
  const QByteArray* numbers = lines + 1;
  bool inRange = true;
  if (proved) {
    const QList<QByteArray> file = lines[1].split('-');
    std::optional<quint64> device, inode;
    std::optional<qint64> oldSize;
    if (file.size() == 3) {
      device = RedoNumber(file[0]);
      inode = RedoNumber(file[1]);
      oldSize = RedoCount(file[2], RedoMaxOffset);
    }
    if (!device || !inode || !oldSize)
      return TRedoParsed::Cut;
    redo->Device = *device;
    redo->Inode = *inode;
    redo->OldSize = *oldSize;
    numbers = lines + 2;
  }
  const std::optional<qint64> offset = RedoCount(numbers[0], RedoMaxOffset);
  const std::optional<qint64> size = RedoCount(numbers[1], RedoMaxBytes);
  if (!offset || !size)
    return TRedoParsed::Cut;
  // A real record never starts past its file's end.
  if (proved && *offset > redo->OldSize)
    inRange = false;
  // What proves the old bytes: their digests per piece, or the old bytes below the old size
  // (none for a record past its file's end). Offset and size are bounded: no overflow.
  qint64 proof = 0;
  if (oldKept)
    proof = std::clamp<qint64>(redo->OldSize - *offset, 0, *size);
  else if (proved)
    proof = qint64(RedoPieceCount(*offset, *size)) * RedoDigestBytes;
  if (text.size() - at < *size + proof + RedoDigestBytes)
    return TRedoParsed::Cut;
  const qsizetype body = at + qsizetype(*size + proof);
  if (RedoDigest(text.left(body)) != text.mid(body, RedoDigestBytes))
    return TRedoParsed::Cut;
  if (!inRange)
    return TRedoParsed::OutOfRange;
  redo->Offset = *offset;
  redo->Bytes = text.mid(at, qsizetype(*size));
  (oldKept ? redo->Old : redo->OldDigests) = text.mid(at + qsizetype(*size), qsizetype(proof));
  return TRedoParsed::Whole;
}

// 0, or the errno of the write (ENOSPC for a write that took nothing).
int WriteAllAt(int fd, const char* bytes, qint64 size, qint64 pos)
{
  for (qint64 done = 0; done < size;) {
    const ssize_t w = ::pwrite(fd, bytes + done, size_t(size - done), pos + done);
    if (w < 0 && errno == EINTR)
      continue;
    if (w <= 0)
      return w < 0 ? errno : ENOSPC;
    done += w;
  }
  return 0;
}

int Flushed(int fd)
{
  return ::fdatasync(fd) == 0 ? 0 : errno;
}

QString RedoWriteRefusal(const QString& fileName, const QByteArray& path, const QString& why)
{
  return QStringLiteral("Datei %1 kann nicht geschrieben werden: Datei %2, in der jedes Speichern zuerst "
                        "festgehalten wird, kann nicht geschrieben werden. %3")
      .arg(fileName, QFile::decodeName(path), why);
}

// A cleared redo record this user may not write (a colleague's, made on a narrower umask
// or by an earlier version) holds nothing to finish: where this user may remove it, it
// goes and a record of this user's own takes its place, for else every in-place save of
// the folder would be refused for good. The caller holds the folder's lock, so nobody's
// save writes a record between the look and the removal. Where it may not be removed (a
// sticky folder, only its owner may) the refusal says whose it is and who may remove it.
// A record that still holds a change is left alone and refused as every writer refuses
// it. The new record's descriptor, opened for writing.
int ReplaceUnwritableRedo(const TRedoPlace& place, const QString& fileName, int openErr)
{
  const QByteArray& path = place.Path;
  const int at = place.At();
  const QByteArray name = place.AtName();
  const TOwnFile ro = OpenOwnRegularFile(at, name, O_RDONLY);
  if (ro.Fd < 0 && (ro.Err == ELOOP || ro.Err == EISDIR || ro.Err == EINVAL))
    throw EWriteError(RedoWriteRefusal(fileName, path, ro.NotRegular));
  if (ro.Fd < 0) {
    // Not even to be read: whether it still holds a change cannot be told.
    const QString who = WhoMayRemoveText(path);
    throw EWriteError(RedoWriteRefusal(fileName, path,
                                       SystemErrorText(openErr) + QLatin1Char(' ') +
                                           (who.isEmpty() ? OwnedByText(path) : who)));
  }
  const struct stat& st = ro.Stat;
  struct stat there {};
  char first = 0;
  const bool cleared = st.st_size == 0 || (::pread(ro.Fd, &first, 1, 0) == 1 && first == 0);
  ::close(ro.Fd);
  if (!cleared) {
    SettleRedoRecord(fileName);
    throw EWriteError(RedoWriteRefusal(fileName, path, SystemErrorText(openErr)));
  }
  const bool same = cleared && ::fstatat(at, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                    there.st_ino == st.st_ino && there.st_dev == st.st_dev;
  if (!same || !MayRemoveFile(path) || ::unlinkat(at, name.constData(), 0) != 0) {
    QString why = SystemErrorText(openErr);
    if (const QString who = WhoMayRemoveText(path); same && !who.isEmpty())
      why += QLatin1Char(' ') + who +
             QStringLiteral(" Sie hält keine Änderung mehr fest: Ist sie entfernt, speichert Marlevio wieder.");
    throw EWriteError(RedoWriteRefusal(fileName, path, why));
  }
  const TOwnFile made = OpenOwnRegularFile(at, name, O_RDWR | O_CREAT | O_EXCL, 0666);
  if (made.Fd < 0)
    throw EWriteError(RedoWriteRefusal(fileName, path, made.Reason()));
  return made.Fd;
}

// The redo record opened for writing: only a regular file, never through a link. Made
// (and its folder flushed, so that its name survives a power cut) when it is not there,
// with the mode a new data file gets (less the umask, and the group's in a group's folder):
// every user who may write the data files of a shared folder must be able to write and
// replay it.
// One that still holds a whole record is not written over: its change is not finished.
int OpenRedoForWrite(const TRedoPlace& place, const QString& fileName)
{
  const QByteArray& path = place.Path;
  // Relative to the folder of the data file's own walk: beside the very file written.
  const int at = place.At();
  const QByteArray name = place.AtName();
  TOwnFile own;
  bool made = false;
  if (const int fault = FileFault("open-redo", path)) {
    own.Err = fault;
    own.NotRegular = SystemErrorText(fault);
  } else {
    own = OpenOwnRegularFile(at, name, O_RDWR);
    if (own.Fd < 0 && own.Err == ENOENT) {
      own = OpenOwnRegularFile(at, name, O_RDWR | O_CREAT | O_EXCL, 0666);
      made = own.Fd >= 0;
    } else if (own.Fd < 0 && (own.Err == EACCES || own.Err == EPERM)) {
      own.Fd = ReplaceUnwritableRedo(place, fileName, own.Err);
      made = true;
      if (::fstat(own.Fd, &own.Stat) != 0) {
        ::close(own.Fd);
        throw EWriteError(RedoWriteRefusal(fileName, path, SystemErrorText(errno)));
      }
    }
  }
  if (own.Fd < 0)
    throw EWriteError(RedoWriteRefusal(fileName, path, own.Reason()));
  int fd = own.Fd;
  const struct stat& st = own.Stat;
  char first = 0;
  if (st.st_size > 0 && (::pread(fd, &first, 1, 0) != 1 || first != 0)) {
    ::close(fd);
    // The same refusal as every other writer's.
    SettleRedoRecord(fileName);
    throw EWriteError(RedoWriteRefusal(fileName, path, SystemErrorText(EIO)));
  }
  if (st.st_nlink > 1) {
    // A cleared record with a second name (a folder copied with hard links) is shared with
    // another folder, whose writes would put their records over this one's: this folder
    // gets a record file of its own. Only the name here goes; the other stays as it is.
    ::close(fd);
    struct stat there {};
    if (::fstatat(at, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_ino == st.st_ino &&
        there.st_dev == st.st_dev)
      ::unlinkat(at, name.constData(), 0);
    const TOwnFile fresh = OpenOwnRegularFile(at, name, O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fresh.Fd < 0)
      throw EWriteError(RedoWriteRefusal(fileName, path, fresh.Reason()));
    fd = fresh.Fd;
    made = true;
  }
  if (made) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    if (const int err = at == AT_FDCWD ? ShareWithFolderGroup(folder, fd) : ShareWithFolderGroup(at, fd)) {
      ::close(fd);
      throw EWriteError(RedoWriteRefusal(fileName, path, SystemErrorText(err)));
    }
    try {
      SyncFolderAt(at, folder);
    } catch (...) {
      ::close(fd);
      throw;
    }
  }
  return fd;
}

struct TRedoFd {
  int Fd = -1;
  TRedoFd() = default;
  TRedoFd(const TRedoFd&) = delete;
  TRedoFd& operator=(const TRedoFd&) = delete;
  ~TRedoFd()
  {
    if (Fd >= 0)
      ::close(Fd);
  }
};

// A cleared redo record begins with a zero byte. Its length stays, so that the next
// record is written over blocks the file has, and its flush has no length to write.
// Flushed where asked: after a failed write nothing may bring its bytes back.
// The errno when it could not be cleared. A redo record left whole would be carried out
// again at a later lock, over whatever was written there since: the writes after it
// refuse (SettleRedoRecord) and a replay waits, until it is cleared.
int ClearRedo(int fd, bool flush)
{
  const ssize_t w = ::pwrite(fd, "", 1, 0);
  int err = w == 1 ? 0 : (w < 0 ? errno : EIO);
  if (err == 0 && flush && ::fdatasync(fd) != 0)
    err = errno;
  if (err != 0)
    qWarning("Der Wiederholungssatz kann nicht geleert werden: %s", qPrintable(SystemErrorText(err)));
  return err;
}

// The folder of a redo record as the lock reached it: the record and the file it names
// are read, written and cleared relative to it, never by a path whose folders could have
// been swapped since the lock walked them.
struct TRedoDir {
  TFolderRef Folder;
  QString FolderText; // the folder as the caller named it, for messages
  QByteArray Path;    // the record's path, for messages and the fault hook
  int Fd() const { return Folder->Fd; }
};

QByteArray RedoPathOf(const QString& folder)
{
  return RedoRecordPath(folder + QStringLiteral("/Marlevio.ter"));
}

// folder as the lock holding it walked it (ResolveFolder answers from the lock's scope),
// else walked once now. Nothing, and *problem empty, where there is no such folder (so no
// record either); *problem (German) where it cannot be reached.
std::optional<TRedoDir> RedoDirOf(const QString& folder, QString* problem)
{
  const TResolvedFolder resolved = ResolveFolder(QFile::encodeName(folder));
  TRedoDir dir{resolved.Folder, folder, RedoPathOf(folder)};
  if (resolved.Folder)
    return dir;
  if (!resolved.Refusal.isEmpty())
    *problem = QStringLiteral("Datei %1 wird nicht gelesen. %2").arg(QFile::decodeName(dir.Path), resolved.Refusal);
  else if (resolved.Err != ENOENT && resolved.Err != ENOTDIR)
    *problem = QStringLiteral("Datei %1 wird nicht gelesen. %2")
                   .arg(QFile::decodeName(dir.Path), SystemErrorText(resolved.Err));
  return std::nullopt;
}

int ClearRedoAt(const TRedoDir& dir)
{
  if (const int fault = FileFault("clear-redo", dir.Path))
    return fault;
  const TOwnFile own = OpenOwnRegularFile(dir.Fd(), RedoRecordName, O_WRONLY);
  if (own.Fd < 0)
    return own.Err;
  const int err = ClearRedo(own.Fd, true);
  ::close(own.Fd);
  return err;
}

QString ChangeText(const QString& name)
{
  return name.isEmpty() ? QStringLiteral("das Speichern eines Datensatzes")
                        : QStringLiteral("das Speichern eines Datensatzes in %1").arg(name);
}

// How a wait ends, for the notice: by itself at a later access, or when the user acts.
QString RedoRetryEnds()
{
  return QStringLiteral("Jeder weitere Zugriff auf den Datenordner versucht es erneut.");
}

QString RedoDiscardEnds(const QString& redoName)
{
  return DiscardRecordHint(QFile::encodeName(redoName));
}

QString RedoForeignEnds(const QString& redoName)
{
  return QStringLiteral("Sie wird ausgeführt, sobald dort wieder die Datei liegt, für die sie geschrieben wurde. ") +
         RedoDiscardEnds(redoName);
}

QString WaitingReason(const QString& name, const QString& why, const QString& ends)
{
  return QStringLiteral("Eine unvollendete Änderung (%1) kann jetzt nicht zu Ende geführt werden: %2 %3")
      .arg(ChangeText(name), why, ends);
}

// The first step: what lies in the folder's redo record.
struct TRedoRead {
  enum TState { Nothing, Cut, OutOfRange, Whole, Unusable } State = Nothing;
  TRedo Redo;
  QString Problem;    // of an unusable one
  struct stat Stat {}; // of the file the record was read from
};

TRedoRead ReadRedo(const TRedoDir& dir)
{
  TRedoRead read;
  const QByteArray& path = dir.Path;
  const TSmallFile file = ReadSmallFileAt(dir.Fd(), RedoRecordName, path, RedoMaxBytes);
  const QString redoName = QFile::decodeName(path);
  if (!file.There)
    return read;
  if (!file.NotRegular.isEmpty()) {
    read.State = TRedoRead::Unusable;
    read.Problem = QStringLiteral("Datei %1 wird nicht gelesen. %2").arg(redoName, file.NotRegular);
    return read;
  }
  if (file.TooLarge) {
    // Judged as every writer judges it (SettleRedoRecord): by its first byte.
    char first = 0;
    const TOwnFile own = OpenOwnRegularFile(dir.Fd(), RedoRecordName, O_RDONLY);
    const bool read1 = own.Fd >= 0 && ::pread(own.Fd, &first, 1, 0) == 1;
    if (own.Fd >= 0)
      ::close(own.Fd);
    if (read1 && first == 0)
      return read;
    read.State = TRedoRead::Unusable;
    read.Problem = QStringLiteral("Datei %1 wird nicht gelesen: Mit %2 Bytes ist sie zu groß für eine Änderung "
                                  "von Marlevio.")
                       .arg(redoName)
                       .arg(file.Size);
    return read;
  }
  if (RedoTextCleared(file.Text))
    return read;
  read.Stat = file.Stat;
  switch (ParseRedo(file.Text, &read.Redo)) {
  case TRedoParsed::Cut: read.State = TRedoRead::Cut; break;
  case TRedoParsed::OutOfRange: read.State = TRedoRead::OutOfRange; break;
  case TRedoParsed::Whole: read.State = TRedoRead::Whole; break;
  }
  return read;
}

// The second step: the record's data file, a regular file in the record's own folder and
// never a link: a record acts on nothing outside its folder, whoever put the two there.
// A save through a link writes its record where the file lives (RedoRecordPlace).
struct TRedoTarget {
  int Fd = -1;
  bool Gone = false; // nothing at the name: removed since
  bool Link = false; // a link at the name: never followed, waits until it is removed
  QString Path;
  QString Why; // why it cannot be opened
  TRedoTarget() = default;
  TRedoTarget(const TRedoTarget&) = delete;
  TRedoTarget& operator=(const TRedoTarget&) = delete;
  ~TRedoTarget()
  {
    if (Fd >= 0)
      ::close(Fd);
  }
};

// A record can make this program do nothing that those who may write the record could
// not do themselves (RecordWritersMayWrite): in a shared folder another user's record never
// has this user's program write a file of this user's that the other cannot write. The
// record is judged as the file it was read from, not as whatever lies at its name now.
void OpenRedoTarget(const TRedoDir& dir, const TRedoRead& read, int mode, TRedoTarget* target)
{
  const TRedo& redo = read.Redo;
  target->Path = QFileInfo(dir.FolderText + QLatin1Char('/') + redo.Name).absoluteFilePath();
  const QByteArray name = QFile::encodeName(redo.Name);
  struct stat st {};
  // Only a name in the folder itself: one with a slash would lead out of it.
  if (name.isEmpty() || name.contains('/') || name == "." || name == "..") {
    target->Link = true;
    target->Why = QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(target->Path, NotRegularText(0));
    return;
  }
  if (::fstatat(dir.Fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
    target->Gone = true;
    return;
  }
  if (S_ISLNK(st.st_mode)) {
    target->Link = true;
    target->Why = QStringLiteral("Datei %1 ist eine Verknüpfung; eine unvollendete Änderung wird nie über eine "
                                 "Verknüpfung ausgeführt.")
                      .arg(target->Path);
    return;
  }
  const TOwnFile own = OpenOwnRegularFile(dir.Fd(), name, mode);
  if (own.Fd < 0) {
    target->Why = own.Err == ENOENT ? QStringLiteral("Datei %1 ist eine Verknüpfung, deren Ziel nicht erreichbar ist. %2")
                                          .arg(target->Path, SystemErrorText(own.Err))
                                    : QStringLiteral("Datei %1 kann nicht geöffnet werden. %2")
                                          .arg(target->Path, own.Reason());
    return;
  }
  target->Fd = own.Fd;
  st = own.Stat;
  if (!RecordWritersMayWrite(read.Stat, st)) {
    ::close(target->Fd);
    target->Fd = -1;
    target->Link = true; // waits, like a link, until someone removes the record
    target->Why = QStringLiteral("Datei %1 kann von Benutzern geschrieben werden, die Datei %2 nicht schreiben "
                                 "dürfen; was sie festhält, führt Marlevio nicht aus.")
                      .arg(QFile::decodeName(dir.Path), target->Path);
  }
}

// What the bytes in the file say about the record.
struct TRedoFit {
  enum TState {
    Done,    // every sector holds the new bytes
    Apply,   // each sector holds the old bytes or the new ones
    NotOurs, // a record of the first version past the file's end
    Foreign, // the file or the bytes are not the ones it was written for
  } State = Done;
  QString Why;
};

QByteArray ReadRedoStretch(int fd, qint64 offset, qint64 size)
{
  QByteArray bytes(qsizetype(size), Qt::Uninitialized);
  qint64 done = 0;
  while (done < size) {
    const ssize_t r = ::pread(fd, bytes.data() + done, size_t(size - done), offset + done);
    if (r < 0 && errno == EINTR)
      continue;
    if (r <= 0)
      break;
    done += r;
  }
  bytes.truncate(qsizetype(done));
  return bytes;
}

bool RedoAllZero(const QByteArray& bytes, qsizetype from)
{
  return std::all_of(bytes.begin() + std::min(from, bytes.size()), bytes.end(), [](char c) { return c == 0; });
}

// Whether one piece that does not hold its new bytes holds a state this record's write can
// have left, so that writing the new bytes finishes it (old: the piece's old bytes, those
// below the old size): the new bytes from the piece's start up to a stop k, then the old
// bytes from k up to the old size, and behind both nothing or zeros. The stop may lie
// anywhere: at the start (the old bytes, also behind a power cut, which keeps a sector
// whole), inside the old bytes (a short write of an edit, whose put-back failed too), or
// behind them (a write that grew the file and stopped there, a full disk, a file size
// limit, whose cut back to the old size failed too). The zeros are a length the file
// system put on the disk before the bytes behind it. Bytes of anyone else's in the
// piece (neither new up to a point nor old from there on) do not fit.
bool RedoPieceFits(const QByteArray& there, const QByteArray& fresh, const QByteArray& old)
{
  if (there.size() < old.size())
    return false;
  qsizetype stop = 0; // the new bytes reach up to here
  while (stop < there.size() && stop < fresh.size() && there[stop] == fresh[stop])
    ++stop;
  qsizetype from = old.size(); // the old bytes stand from here up to the old size
  while (from > 0 && there[from - 1] == old[from - 1])
    --from;
  return from <= stop && RedoAllZero(there, std::max(stop, old.size()));
}

// The same for a record of the second version, which knows only the digest of a piece's
// old bytes: the old bytes, or the new ones up to a stop at or behind the old size, then
// nothing or zeros. A stop inside the old bytes cannot be told from someone else's bytes
// there and does not fit.
bool RedoPieceFitsDigest(const QByteArray& there, const QByteArray& fresh, qint64 old, const QByteArray& oldDigest)
{
  if (there.size() >= old && RedoDigest(there.left(qsizetype(old))) == oldDigest && RedoAllZero(there, qsizetype(old)))
    return true;
  qsizetype stop = 0;
  while (stop < there.size() && stop < fresh.size() && there[stop] == fresh[stop])
    ++stop;
  return stop >= old && RedoAllZero(there, stop);
}

// The third step. checkFile: the file must be the very one (a copy, a restore's, is not).
TRedoFit LocateRedo(int fd, const QString& path, const TRedo& redo, bool checkFile)
{
  TRedoFit fit;
  const auto foreign = [&](const QString& why) {
    fit.State = TRedoFit::Foreign;
    fit.Why = QStringLiteral("Datei %1 ist nicht die Datei, für die sie geschrieben wurde: %2").arg(path, why);
    return fit;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return foreign(SystemErrorText(errno));
  const QByteArray now = ReadRedoStretch(fd, redo.Offset, redo.Bytes.size());
  if (!redo.Proved) {
    if (redo.Offset > st.st_size) {
      fit.State = TRedoFit::NotOurs;
      return fit;
    }
    if (now == redo.Bytes)
      return fit;
    return foreign(QStringLiteral("Die Änderung stammt von einer früheren Fassung, die nicht festhielt, welche Datei "
                                  "und welche Bytes sie überschreibt."));
  }
  // Bytes that all stand already need nothing, whichever file holds them: a folder copied
  // after the write had ended keeps a record that its copy no longer needs.
  if (now == redo.Bytes)
    return fit;
  if (checkFile && quint64(st.st_ino) != redo.Inode && InodesLastFd(fd))
    return foreign(QStringLiteral("Sie ist eine andere Datei (ersetzt oder eine andere Verknüpfung)."));
  if (st.st_size < redo.OldSize || st.st_size > std::max(redo.OldSize, redo.End()))
    return foreign(QStringLiteral("Sie ist %1 Bytes lang, beim Speichern waren es %2.").arg(st.st_size).arg(redo.OldSize));
  bool fits = true;
  ForEachRedoPiece(redo.Offset, redo.End(), [&](qint64 start, qint64 length, qsizetype index) {
    const QByteArray there = now.mid(qsizetype(start - redo.Offset), qsizetype(length));
    const QByteArray fresh = redo.Bytes.mid(qsizetype(start - redo.Offset), qsizetype(length));
    const qint64 old = RedoOldPart(start, length, redo.OldSize);
    if (fits && there != fresh)
      fits = redo.OldKept ? RedoPieceFits(there, fresh, redo.Old.mid(qsizetype(start - redo.Offset), qsizetype(old)))
                          : RedoPieceFitsDigest(there, fresh, old,
                                                redo.OldDigests.mid(index * RedoDigestBytes, RedoDigestBytes));
  });
  if (!fits)
    return foreign(QStringLiteral("An der Stelle %1 stehen weder die alten noch die neuen Bytes.").arg(redo.Offset));
  fit.State = TRedoFit::Apply;
  return fit;
}

// What is left of the redo record of an in-place write that failed after its old bytes
// were put back.
enum class TRedoAfterPutBack {
  Gone,       // cleared, or removed and that removal on the disk
  Unflushed,  // removed, but a power cut may bring it back
  Kept,       // still whole: the next lock carries it out
};

// The data file holds its old bytes (again after a put-back, or still, when the record's
// own flush failed) and the user is told the save failed: the redo record must not carry
// it out later, at the next access (a read too). Cleared as after a write; where the
// record file takes no byte, removed, the folder flushed.
TRedoAfterPutBack ForgetRedoAfterPutBack(int fd, const TRedoPlace& place)
{
  const QByteArray& path = place.Path;
  const QByteArray name = place.AtName();
  int err = FileFault("clear-redo", path);
  if (err == 0)
    err = ClearRedo(fd, true);
  if (err == 0)
    return TRedoAfterPutBack::Gone;
  struct stat mine {};
  struct stat there {};
  err = FileFault("unlink", path);
  if (err == 0 && (::fstat(fd, &mine) != 0 ||
                   ::fstatat(place.At(), name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
                   mine.st_ino != there.st_ino || mine.st_dev != there.st_dev))
    err = ENOENT; // not ours at that name any more: nothing to remove
  if (err == 0 && ::unlinkat(place.At(), name.constData(), 0) != 0)
    err = errno;
  if (err != 0) {
    qWarning("Datei %s kann nicht entfernt werden: %s", path.constData(), qPrintable(SystemErrorText(err)));
    return TRedoAfterPutBack::Kept;
  }
  try {
    SyncFolderAt(place.At(), QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath()));
  } catch (const Exception&) {
    return TRedoAfterPutBack::Unflushed;
  }
  return TRedoAfterPutBack::Gone;
}

// A failed in-place write whose redo record is left: the user is told that the change
// will still be made, not that it failed for good.
QString RedoStillToComeText(const QString& fileName, int err, const QByteArray& path, TRedoAfterPutBack left)
{
  const QString failed =
      QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(fileName, SystemErrorText(err));
  if (left == TRedoAfterPutBack::Unflushed)
    return failed + QStringLiteral(" Die Änderung war in Datei %1 festgehalten, die entfernt, aber nicht sicher auf "
                                   "den Datenträger geschrieben ist: Nach einem Stromausfall kann der nächste Zugriff "
                                   "auf den Datenordner die Änderung doch noch speichern.")
                        .arg(QFile::decodeName(path));
  return failed + QStringLiteral(" Die Änderung bleibt in Datei %1 festgehalten: Der nächste Zugriff auf den "
                                 "Datenordner speichert sie doch noch.")
                      .arg(QFile::decodeName(path));
}

// The fourth step: the new bytes written and flushed. 0 or the errno.
int ApplyRedo(int fd, const TRedo& redo)
{
  const int err = WriteAllAt(fd, redo.Bytes.constData(), redo.Bytes.size(), redo.Offset);
  return err != 0 ? err : Flushed(fd);
}

} // namespace

void WriteInPlace(int fd, const QString& fileName, qint64 pos, const char* bytes, qint64 size)
{
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    ThrowWriteError(fileName, errno);
  const qint64 oldSize = st.st_size;
  // Every in-place write lies over the file or right behind it; the redo record holds
  // no other.
  if (pos < 0 || pos > oldSize || size <= 0 || size > RedoMaxWrite)
    ThrowWriteError(fileName, EINVAL);
  const QByteArray dataPath = QFile::encodeName(fileName);
  // The bytes it overwrites, to put back when the write fails part way.
  QByteArray old(qsizetype(std::clamp<qint64>(oldSize - pos, 0, size)), Qt::Uninitialized);
  errno = 0;
  if (!old.isEmpty() && ::pread(fd, old.data(), size_t(old.size()), pos) != old.size())
    ThrowWriteError(fileName, errno ? errno : EIO);
  const bool oneSector = size == 1 && pos < oldSize;
  TRedoFd redo;
  TRedoPlace redoPlace;
  if (oneSector) {
    SettleRedoRecord(fileName);
    RecordStep("in-place-redo-settled");
  } else {
    redoPlace = RedoRecordPlace(fileName);
    const TRedoPlace& place = redoPlace;
    const QByteArray& path = place.Path;
    // No file system gives a longer name; a record naming one would be read as cut.
    if (QFile::encodeName(place.Name).size() > RedoNameMax)
      throw EWriteError(RedoWriteRefusal(fileName, path, SystemErrorText(ENAMETOOLONG)));
    // The name is one line of the record; one that breaks it would be read as cut, the
    // torn write left torn. Refused as a journal refuses it.
    if (place.Name.contains(QLatin1Char('\n')))
      throw EWriteError(QStringLiteral("Datei %1 kann nicht geschrieben werden: Ihr Pfad enthält einen Zeilenumbruch.")
                            .arg(QFileInfo(QFile::decodeName(path)).absolutePath() + QLatin1Char('/') + place.Name));
    redo.Fd = OpenRedoForWrite(place, fileName);
    const QByteArray text = RedoText(place.Name, st, pos, bytes, size, old);
    int err = FileFault("write-redo", path);
    if (err == 0)
      err = WriteAllAt(redo.Fd, text.constData(), text.size(), 0);
    const bool whole = err == 0;
    if (err == 0)
      err = FileFault("flush-redo", path);
    if (err == 0)
      err = Flushed(redo.Fd);
    if (err != 0) {
      // The data file is untouched and the user is told the save failed: a record written
      // whole whose flush failed must not write it at the next access (a read too), so it
      // goes as after a put-back. A cut one would fail its checksum. One that stays whole
      // is said to be still to come.
      if (const TRedoAfterPutBack left = ForgetRedoAfterPutBack(redo.Fd, place);
          whole && left != TRedoAfterPutBack::Gone)
        throw EWriteError(RedoStillToComeText(fileName, err, path, left));
      throw EWriteError(RedoWriteRefusal(fileName, path, SystemErrorText(err)));
    }
    RecordStep("in-place-redo-written");
  }
  int err = FileFault("write-in-place", dataPath);
  if (err == 0)
    err = WriteAllAt(fd, bytes, size, pos);
  if (err == 0) {
    RecordStep("in-place-written");
    // The length too when the file grew: fdatasync writes what reading the data needs.
    err = FileFault("flush-in-place", dataPath);
    if (err == 0)
      err = Flushed(fd);
  }
  if (err != 0) {
    int back = FileFault("put-back", dataPath);
    if (back == 0)
      back = WriteAllAt(fd, old.constData(), old.size(), pos);
    if (back == 0 && pos + size > oldSize && ::ftruncate(fd, oldSize) != 0)
      back = errno;
    if (back == 0)
      back = Flushed(fd);
    if (back != 0) {
      // Neither the old bytes nor the new ones are sure to stand: the redo record stays
      // whole, and the next lock writes the new ones whole.
      qWarning("Datei %s: der Stand vor dem Schreiben ist nicht wiederhergestellt; der nächste Zugriff schreibt "
               "den neuen Datensatz ganz.",
               qPrintable(fileName));
      if (redo.Fd >= 0)
        throw EWriteError(RedoStillToComeText(fileName, err, redoPlace.Path, TRedoAfterPutBack::Kept));
    } else if (redo.Fd >= 0) {
      if (const TRedoAfterPutBack left = ForgetRedoAfterPutBack(redo.Fd, redoPlace); left != TRedoAfterPutBack::Gone)
        throw EWriteError(RedoStillToComeText(fileName, err, redoPlace.Path, left));
    }
    ThrowWriteError(fileName, err);
  }
  RecordStep("in-place-flushed");
  if (redo.Fd >= 0) {
    ClearRedo(redo.Fd, false);
    RecordStep("in-place-redo-cleared");
  }
}

bool ReplayRedoRecord(const QString& folder, QString* reason, const QSet<QString>& onlyNames)
{
  const QByteArray path = RedoPathOf(folder);
  const QString redoName = QFile::decodeName(path);
  const auto refuse = [&](const QString& name, const QString& why, const QString& ends) {
    if (reason)
      *reason = WaitingReason(name, why, ends);
    return false;
  };
  QString unreached;
  const std::optional<TRedoDir> dir = RedoDirOf(folder, &unreached);
  if (!dir)
    return unreached.isEmpty() || refuse(QString(), unreached, RedoRetryEnds());
  const TRedoRead read = ReadRedo(*dir);
  const auto cleared = [&](const QString& name) {
    if (const int err = ClearRedoAt(*dir))
      return refuse(name, QStringLiteral("Datei %1 kann nicht geleert werden. %2").arg(redoName, SystemErrorText(err)),
                    RedoRetryEnds());
    return true;
  };
  switch (read.State) {
  case TRedoRead::Nothing: return true;
  case TRedoRead::Unusable: return refuse(QString(), read.Problem, RedoDiscardEnds(redoName));
  case TRedoRead::Cut:
    // Cut before its flush ended: the data file was not touched yet.
    qWarning("Datei %s ist unvollständig und wird verworfen; die Datei, die sie nennt, war noch unverändert.",
             path.constData());
    return cleared(QString());
  case TRedoRead::OutOfRange:
    qWarning("Datei %s nennt eine Stelle hinter dem Ende ihrer Datei; sie ist keine Änderung von Marlevio und wird "
             "verworfen.",
             path.constData());
    return cleared(QString());
  case TRedoRead::Whole: break;
  }
  const TRedo& redo = read.Redo;
  // In linked files' folder only those files' changes are this holder's to finish. Another
  // data folder's record there is that one's program's; an in-place write of one of these
  // files would put its own record over it, so they wait, and the lock says for whom.
  if (!onlyNames.isEmpty() && !onlyNames.contains(redo.Name)) {
    const QString owner = LoginName(read.Stat.st_uid);
    return refuse(QFileInfo(folder + QLatin1Char('/') + redo.Name).absoluteFilePath(),
                  QStringLiteral("Datei %1 hält sie für einen anderen Datenordner, der dort %2 verknüpft (geschrieben "
                                 "von Benutzer %3); sie wartet darauf, dass das Programm jenes Datenordners sie zu Ende "
                                 "führt.")
                      .arg(redoName, redo.Name,
                           owner.isEmpty() ? QString::number(read.Stat.st_uid) : owner),
                  RedoDiscardEnds(redoName));
  }
  if (onlyNames.isEmpty() && !IsDataFileName(redo.Name))
    return refuse(redo.Name,
                  QStringLiteral("Datei %1 wird nicht ausgeführt: Sie nennt keine Datendatei dieses Ordners.").arg(redoName),
                  RedoDiscardEnds(redoName));
  TRedoTarget target;
  OpenRedoTarget(*dir, read, O_RDWR, &target);
  if (target.Gone) {
    // The file is gone (removed since): nothing is left to finish in it.
    qWarning("Datei %s nennt die Datei %s, die es nicht mehr gibt; sie wird verworfen.", path.constData(),
             qPrintable(target.Path));
    return cleared(redo.Name);
  }
  if (target.Fd < 0)
    return refuse(redo.Name, target.Why, target.Link ? RedoDiscardEnds(redoName) : RedoRetryEnds());
  const TRedoFit fit = LocateRedo(target.Fd, target.Path, redo, true);
  switch (fit.State) {
  case TRedoFit::NotOurs:
    qWarning("Datei %s nennt eine Stelle hinter dem Ende von %s; sie wird verworfen.", path.constData(),
             qPrintable(target.Path));
    return cleared(redo.Name);
  case TRedoFit::Foreign: return refuse(redo.Name, fit.Why, RedoForeignEnds(redoName));
  case TRedoFit::Apply:
    if (const int err = ApplyRedo(target.Fd, redo))
      return refuse(redo.Name,
                    QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(target.Path, SystemErrorText(err)),
                    RedoRetryEnds());
    break;
  case TRedoFit::Done: break;
  }
  RecordStep("in-place-redo-replayed");
  return cleared(redo.Name);
}

bool RedoWaiting(const QString& folder, QString* change)
{
  const auto waiting = [&](const QString& name) {
    if (change)
      *change = ChangeText(name);
    return true;
  };
  QString unreached;
  const std::optional<TRedoDir> dir = RedoDirOf(folder, &unreached);
  if (!dir)
    return !unreached.isEmpty() && waiting(QString());
  const TRedoRead read = ReadRedo(*dir);
  if (read.State == TRedoRead::Nothing || read.State == TRedoRead::Cut || read.State == TRedoRead::OutOfRange)
    return false;
  if (read.State == TRedoRead::Unusable)
    return waiting(QString());
  const TRedo& redo = read.Redo;
  if (!IsDataFileName(redo.Name))
    return waiting(redo.Name);
  TRedoTarget target;
  OpenRedoTarget(*dir, read, O_RDONLY, &target);
  if (target.Gone)
    return false;
  if (target.Fd < 0)
    return waiting(redo.Name);
  // Only bytes the file does not hold yet wait: a record written whole before the
  // folder became write-protected changes nothing.
  const TRedoFit fit = LocateRedo(target.Fd, target.Path, redo, true);
  if (fit.State == TRedoFit::Done || fit.State == TRedoFit::NotOurs)
    return false;
  return waiting(redo.Name);
}

TRedoFound FindRedoRecord(const QString& folder)
{
  TRedoFound found;
  QString unreached;
  const std::optional<TRedoDir> dir = RedoDirOf(folder, &unreached);
  if (!dir) {
    found.Whole = !unreached.isEmpty();
    found.Problem = unreached;
    return found;
  }
  const TRedoRead read = ReadRedo(*dir);
  if (read.State == TRedoRead::Unusable) {
    found.Whole = true;
    found.Problem = read.Problem;
  } else if (read.State == TRedoRead::Whole) {
    found.Whole = true;
    found.Name = read.Redo.Name;
  }
  return found;
}

namespace {

// The record's bytes written into the open copy fd (named copyName), where they fit.
QString FinishRedoInOpenCopy(const QString& folder, const TRedo& redo, int fd, const QString& copyName, bool write)
{
  const QString name = QFileInfo(folder + QLatin1Char('/') + redo.Name).absoluteFilePath();
  const TRedoFit fit = LocateRedo(fd, name, redo, false);
  if (fit.State == TRedoFit::Foreign)
    return fit.Why;
  if (fit.State == TRedoFit::Apply && write)
    if (const int err = ApplyRedo(fd, redo))
      return QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(copyName, SystemErrorText(err));
  return {};
}

} // namespace

namespace {

// The whole redo record of folder a copy of it is to be finished with, if there is one;
// why not where it cannot be read (empty when there is simply none to finish).
std::optional<TRedo> WholeRedoOfCopy(const QString& folder, QString* why)
{
  const std::optional<TRedoDir> dir = RedoDirOf(folder, why);
  if (!dir)
    return std::nullopt;
  TRedoRead read = ReadRedo(*dir);
  if (read.State == TRedoRead::Unusable)
    *why = read.Problem;
  if (read.State != TRedoRead::Whole)
    return std::nullopt;
  return std::move(read.Redo);
}

} // namespace

QString FinishRedoRecordInCopy(const QString& folder, const QByteArray& copy, bool write)
{
  QString why;
  const std::optional<TRedo> redo = WholeRedoOfCopy(folder, &why);
  if (!redo)
    return why;
  const TOwnFile own = OpenOwnRegularFile(AT_FDCWD, copy, write ? O_RDWR : O_RDONLY);
  const int fd = own.Fd;
  if (fd < 0)
    return QStringLiteral("Datei %1 kann nicht geöffnet werden. %2")
        .arg(QFile::decodeName(copy), own.There ? own.NotRegular : SystemErrorText(ENOENT));
  why = FinishRedoInOpenCopy(folder, *redo, fd, QFile::decodeName(copy), write);
  ::close(fd);
  return why;
}

QString FinishRedoRecordInCopyFd(const QString& folder, int copyFd, const QString& copyName, bool write)
{
  QString why;
  const std::optional<TRedo> redo = WholeRedoOfCopy(folder, &why);
  return redo ? FinishRedoInOpenCopy(folder, *redo, copyFd, copyName, write) : why;
}
