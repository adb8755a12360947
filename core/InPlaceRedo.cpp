#include "InPlaceRedo.h"

#include "ErrorReasons.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FolderJournal.h"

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

// "Marlevio-Redo 1", the data file's name, the offset and the length, one line each, then
// the bytes and the SHA-256 of everything before it.
const QByteArray RedoHead = "Marlevio-Redo 1\n";
constexpr qsizetype RedoDigestBytes = 32;
// An in-place write is one record and a header at most.
constexpr qint64 RedoMaxBytes = 1 << 20;

struct TRedo {
  QString Name;
  qint64 Offset = 0;
  QByteArray Bytes;
};

QByteArray Digest(const QByteArray& bytes)
{
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QByteArray RedoText(const QString& name, qint64 pos, const char* bytes, qint64 size)
{
  QByteArray text = RedoHead + QFile::encodeName(name) + '\n' + QByteArray::number(pos) + '\n' +
                    QByteArray::number(size) + '\n';
  text.append(bytes, size);
  return text + Digest(text);
}

// A cleared redo record begins with a zero byte (or is empty): nothing waits.
bool Cleared(const QByteArray& text)
{
  return text.isEmpty() || text[0] == '\0';
}

// nullopt for a record that is cut or torn (its write had not begun) or none of ours.
// What follows the checksum is left from a longer earlier record and not read.
std::optional<TRedo> ParseRedo(const QByteArray& text)
{
  if (!text.startsWith(RedoHead))
    return std::nullopt;
  qsizetype at = RedoHead.size();
  QByteArray lines[3];
  for (QByteArray& line : lines) {
    const qsizetype end = text.indexOf('\n', at);
    if (end < 0 || end - at > 64)
      return std::nullopt;
    line = text.mid(at, end - at);
    at = end + 1;
  }
  bool okOffset = false;
  bool okSize = false;
  TRedo redo;
  redo.Name = QFile::decodeName(lines[0]);
  redo.Offset = lines[1].toLongLong(&okOffset);
  const qint64 size = lines[2].toLongLong(&okSize);
  if (!okOffset || !okSize || redo.Offset < 0 || size < 0 || text.size() - at < size + RedoDigestBytes)
    return std::nullopt;
  if (Digest(text.left(at + size)) != text.mid(at + size, RedoDigestBytes))
    return std::nullopt;
  redo.Bytes = text.mid(at, size);
  return redo;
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

// The redo record opened for writing: only a regular file, never through a link. Made
// (and its folder flushed, so that its name survives a power cut) when it is not there.
int OpenRedoForWrite(const QByteArray& path, const QString& fileName)
{
  int fd = ::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  bool made = false;
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    made = fd >= 0;
  }
  if (fd < 0)
    ThrowWriteError(fileName, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw EWriteError(QStringLiteral("Datei %1 kann nicht geschrieben werden. Datei %2 ist keine gewöhnliche Datei.")
                          .arg(fileName, QFile::decodeName(path)));
  }
  if (made) {
    try {
      SyncFolder(QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath()));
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
  if (::pwrite(fd, "", 1, 0) == 1 && (!flush || ::fdatasync(fd) == 0))
    return 0;
  const int err = errno ? errno : EIO;
  qWarning("Der Wiederholungssatz kann nicht geleert werden: %s", qPrintable(SystemErrorText(err)));
  return err;
}

int ClearRedoAt(const QByteArray& path)
{
  if (const int fault = FileFault("clear-redo", path))
    return fault;
  const int fd = ::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return errno;
  const int err = ClearRedo(fd, true);
  ::close(fd);
  return err;
}

QString ChangeText(const QString& name)
{
  return name.isEmpty() ? QStringLiteral("das Speichern eines Datensatzes")
                        : QStringLiteral("das Speichern eines Datensatzes in %1").arg(name);
}

QString WaitingReason(const QString& name, const QString& why)
{
  return QStringLiteral("Eine unvollendete Änderung (%1) kann jetzt nicht zu Ende geführt werden: %2")
      .arg(ChangeText(name), why);
}

QByteArray RedoPathOf(const QString& folder)
{
  return RedoRecordPath(folder + QStringLiteral("/Marlevio.ter"));
}

} // namespace

void WriteInPlace(int fd, const QString& fileName, qint64 pos, const char* bytes, qint64 size)
{
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    ThrowWriteError(fileName, errno);
  const qint64 oldSize = st.st_size;
  // The bytes it overwrites, to put back when the write fails part way.
  QByteArray old(qsizetype(std::clamp<qint64>(oldSize - pos, 0, size)), Qt::Uninitialized);
  errno = 0;
  if (!old.isEmpty() && ::pread(fd, old.data(), size_t(old.size()), pos) != old.size())
    ThrowWriteError(fileName, errno ? errno : EIO);
  const bool oneSector = size == 1 && pos < oldSize;
  TRedoFd redo;
  if (oneSector) {
    SettleRedoRecord(fileName);
    RecordStep("in-place-redo-settled");
  } else {
    const QByteArray path = RedoRecordPath(fileName);
    redo.Fd = OpenRedoForWrite(path, fileName);
    const QByteArray text = RedoText(QFileInfo(fileName).fileName(), pos, bytes, size);
    int err = FileFault("write-redo", path);
    if (err == 0)
      err = WriteAllAt(redo.Fd, text.constData(), text.size(), 0);
    if (err == 0)
      err = Flushed(redo.Fd);
    if (err != 0) {
      // The data file is untouched; a cut record would fail its checksum, a whole one
      // must not be carried out.
      ClearRedo(redo.Fd, true);
      ThrowWriteError(fileName, err);
    }
    RecordStep("in-place-redo-written");
  }
  int err = WriteAllAt(fd, bytes, size, pos);
  if (err == 0) {
    RecordStep("in-place-written");
    // The length too when the file grew: fdatasync writes what reading the data needs.
    err = Flushed(fd);
  }
  if (err != 0) {
    if (WriteAllAt(fd, old.constData(), old.size(), pos) != 0 || (pos + size > oldSize && ::ftruncate(fd, oldSize) != 0))
      qWarning("Datei %s: der Stand vor dem Schreiben ist nicht wiederhergestellt.", qPrintable(fileName));
    ::fdatasync(fd);
    if (redo.Fd >= 0)
      ClearRedo(redo.Fd, true);
    ThrowWriteError(fileName, err);
  }
  RecordStep("in-place-flushed");
  if (redo.Fd >= 0) {
    ClearRedo(redo.Fd, false);
    RecordStep("in-place-redo-cleared");
  }
}

bool ReplayRedoRecord(const QString& folder, QString* reason)
{
  const QByteArray path = RedoPathOf(folder);
  const TSmallFile file = ReadSmallFile(path, RedoMaxBytes);
  if (!file.There)
    return true;
  const auto refuse = [&](const QString& name, const QString& why) {
    if (reason)
      *reason = WaitingReason(name, why);
    return false;
  };
  const QString redoName = QFile::decodeName(path);
  const auto cleared = [&](const QString& name) {
    if (const int err = ClearRedoAt(path))
      return refuse(name, QStringLiteral("Datei %1 kann nicht geleert werden. %2").arg(redoName, SystemErrorText(err)));
    return true;
  };
  if (!file.NotRegular.isEmpty())
    return refuse(QString(), QStringLiteral("Datei %1 wird nicht gelesen. %2").arg(redoName, file.NotRegular));
  if (Cleared(file.Text))
    return true;
  const std::optional<TRedo> redo = ParseRedo(file.Text);
  if (!redo) {
    // Cut before its flush ended: the data file was not touched yet.
    qWarning("Datei %s ist unvollständig und wird verworfen; die Datei, die sie nennt, war noch unverändert.",
             path.constData());
    return cleared(QString());
  }
  if (!IsDataFileName(redo->Name))
    return refuse(redo->Name, QStringLiteral("Datei %1 wird nicht ausgeführt: Sie nennt keine Datendatei dieses Ordners.")
                                  .arg(redoName));
  const QString dataName = QFileInfo(folder + QLatin1Char('/') + redo->Name).absoluteFilePath();
  const QByteArray data = QFile::encodeName(dataName);
  struct stat st {};
  if (::lstat(data.constData(), &st) != 0 && errno == ENOENT) {
    // The file is gone (removed since): nothing is left to finish in it.
    qWarning("Datei %s nennt die Datei %s, die es nicht mehr gibt; sie wird verworfen.", path.constData(),
             data.constData());
    return cleared(redo->Name);
  }
  // Opened as every save opens it: through a link the user made, a regular file only.
  const int fd = ::open(data.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT)
      return refuse(redo->Name, QStringLiteral("Datei %1 ist eine Verknüpfung, deren Ziel nicht erreichbar ist. %2")
                                    .arg(dataName, SystemErrorText(err)));
    return refuse(redo->Name, QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(dataName, SystemErrorText(err)));
  }
  int err = 0;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse(redo->Name, QStringLiteral("Datei %1 ist keine gewöhnliche Datei.").arg(dataName));
  }
  err = WriteAllAt(fd, redo->Bytes.constData(), redo->Bytes.size(), redo->Offset);
  if (err == 0)
    err = Flushed(fd);
  ::close(fd);
  if (err != 0)
    return refuse(redo->Name, QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(dataName, SystemErrorText(err)));
  RecordStep("in-place-redo-replayed");
  return cleared(redo->Name);
}

bool RedoWaiting(const QString& folder, QString* change)
{
  const QByteArray path = RedoPathOf(folder);
  const TSmallFile file = ReadSmallFile(path, RedoMaxBytes);
  if (!file.There || (file.NotRegular.isEmpty() && Cleared(file.Text)))
    return false;
  const std::optional<TRedo> redo = ParseRedo(file.Text);
  if (file.NotRegular.isEmpty() && !redo)
    return false;
  if (redo) {
    // Only bytes the file does not hold yet wait: a record written whole before the
    // folder became write-protected changes nothing.
    const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + redo->Name).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QByteArray there(redo->Bytes.size(), Qt::Uninitialized);
    const bool same = fd >= 0 && ::pread(fd, there.data(), size_t(there.size()), redo->Offset) == there.size() &&
                      there == redo->Bytes;
    if (fd >= 0)
      ::close(fd);
    if (same)
      return false;
  }
  if (change)
    *change = ChangeText(redo ? redo->Name : QString());
  return true;
}
