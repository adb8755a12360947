#include "RecordFile.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "RecordFields.h"
#include "Win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString MissingReason()
{
  return QStringLiteral("Das System kann die angegebene Datei nicht finden.");
}

// The one place where a data file is opened.
void OpenData(QFile& file, QIODevice::OpenMode mode)
{
  if (!file.exists() && !(mode & QIODevice::Truncate) && !(mode & QIODevice::NewOnly))
    throw EFOpenError(file.fileName(), MissingReason());
  if (!file.open(mode | QIODevice::Unbuffered))
    throw EFOpenError(file.fileName(), file.errorString());
}

enum class TIfMissing { Fail, Create, Skip };

// A data file opened for one operation under the folder lock: the lock is taken before
// the file is looked at and released after it is closed. Every record operation opens
// its file through this one routine.
class TLockedData {
public:
  TLockedData(const QString& fileName, QIODevice::OpenMode mode, TIfMissing missing = TIfMissing::Fail)
      : FLock(fileName), FFile(fileName)
  {
    if (missing != TIfMissing::Fail && !FFile.exists()) {
      if (missing == TIfMissing::Skip)
        return;
      mode |= QIODevice::NewOnly;
    }
    OpenData(FFile, mode);
  }

  QFile& File() { return FFile; }
  bool IsOpen() const { return FFile.isOpen(); }

private:
  TDataFolderLock FLock;
  QFile FFile;
};

QByteArray ReadAllChecked(QFile& file)
{
  QByteArray bytes = file.readAll();
  if (bytes.size() != file.size())
    throw EReadError();
  return bytes;
}

void WriteAt(QFile& file, qint64 pos, const char* data, qint64 size)
{
  if (!file.seek(pos) || file.write(data, size) != size || !file.flush())
    throw EWriteError(QStringLiteral("Datei %1 kann nicht geschrieben werden. %2")
                          .arg(file.fileName(), file.errorString()));
  RecordStep("in-place-written");
}

QByteArray Body(const QByteArray& whole, const TRecordLayout& layout)
{
  if (whole.size() <= layout.Header)
    return {};
  const qint64 count = (whole.size() - layout.Header) / layout.Size;
  return whole.mid(layout.Header, count * layout.Size);
}

constexpr qint64 ChunkRecords = 256;

// The scan on an open file; a damaged tail is left out.
void ScanDevice(QFile& file, const TRecordLayout& layout, const TRecordFile::TVisit& visit)
{
  const qint64 size = file.size();
  if (size <= layout.Header)
    return;
  const qint64 count = (size - layout.Header) / layout.Size;
  if (!file.seek(layout.Header))
    throw EReadError();
  QByteArray chunk(std::min(count, ChunkRecords) * layout.Size, '\0');
  for (qint64 index = 0; index < count;) {
    const qint64 n = std::min(ChunkRecords, count - index);
    if (file.read(chunk.data(), n * layout.Size) != n * layout.Size)
      throw EReadError();
    for (qint64 i = 0; i < n; ++i)
      if (!visit(chunk.constData() + i * layout.Size, index + i))
        return;
    index += n;
  }
}

qsizetype FindOnDevice(QFile& file, const TRecordLayout& layout, const TRecordKey& key, QByteArray* record)
{
  qsizetype found = -1;
  ScanDevice(file, layout, [&](const char* r, qsizetype index) {
    if (!key.Matches(r))
      return true;
    found = index;
    if (record)
      *record = QByteArray(r, layout.Size);
    return false;
  });
  return found;
}

// The system's reason for a failed file call, in German where users meet it most.
QString SystemReason(int err)
{
  switch (err) {
  case ENOSPC:
  case EDQUOT: return QStringLiteral("Auf dem Datenträger ist nicht genügend Speicherplatz verfügbar.");
  case EACCES:
  case EPERM: return QStringLiteral("Zugriff verweigert.");
  case EROFS: return QStringLiteral("Das Medium ist schreibgeschützt.");
  case ENOENT:
  case ENOTDIR: return QStringLiteral("Das System kann den angegebenen Pfad nicht finden.");
  case EIO: return QStringLiteral("Das Gerät hat einen Ein-/Ausgabefehler gemeldet.");
  default: return QString::fromLocal8Bit(std::strerror(err));
  }
}

[[noreturn]] void ThrowWriteError(const QString& fileName, int err)
{
  throw EWriteError(QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(fileName, SystemReason(err)));
}

// The new content of a file, written beside it under a name of its own and renamed over
// it only when every byte is on the disk. Until then the old file stays as it was; a
// replacement that is not committed removes itself. The caller holds the folder's lock.
class TReplacement {
public:
  TReplacement(const QString& fileName, qint64 total) : FFileName(fileName), FTotal(total)
  {
    // A data file that is a link to another place is replaced there, and the link stays.
    const QFileInfo info(fileName);
    FTarget = QFile::encodeName(info.isSymLink() && info.exists() ? info.canonicalFilePath() : fileName);
    const QByteArray& target = FTarget;
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    for (int attempt = 0; attempt < 16 && FFd < 0; ++attempt) {
      FTemp = target + '.' + QByteArray::number(QRandomGenerator::global()->generate() & 0xffffff, 36);
      // A new file gets the usual mode less the umask; a replaced one keeps the old mode
      // (set below), and nobody else can read the new content before that.
      FFd = ::open(FTemp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
      if (FFd < 0 && errno != EEXIST)
        break;
    }
    if (FFd < 0)
      throw EFCreateError(fileName, SystemReason(errno));
    if (exists && ::fchmod(FFd, old.st_mode & 07777) != 0) {
      const int err = errno;
      Discard();
      throw EFCreateError(fileName, SystemReason(err));
    }
  }
  ~TReplacement() { Discard(); }
  TReplacement(const TReplacement&) = delete;
  TReplacement& operator=(const TReplacement&) = delete;

  void Write(const char* data, qint64 size)
  {
    while (size > 0) {
      const qint64 n = ToHalf(size);
      WriteAll(data, n);
      data += n;
      size -= n;
      Advance(n);
    }
  }

  // Bytes of the old file, copied by the kernel without passing through this process
  // (a read and a write where the file system cannot copy itself).
  void Copy(int fromFd, qint64 offset, qint64 size)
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
          if (r < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
              errno != EBADF)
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

  // Lets the disk start on what is written so far while the caller works on; Commit
  // then waits for less.
  void StartFlush()
  {
    ::sync_file_range(FFd, 0, 0, SYNC_FILE_RANGE_WRITE);
  }

  void Commit()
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
    RecordStep("rewrite-before-commit");
    if (::rename(FTemp.constData(), FTarget.constData()) != 0)
      ThrowWriteError(FFileName, errno);
    FTemp.clear();
    // The rename itself must survive a power cut, or the old content comes back.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(FTarget)).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    RecordStep("rewrite-committed");
  }

private:
  // How much of size to write before the half-way step is due.
  qint64 ToHalf(qint64 size) const
  {
    const qint64 half = FTotal / 2;
    return !FHalfSaid && FDone < half && FDone + size > half ? half - FDone : size;
  }

  void Advance(qint64 n)
  {
    FDone += n;
    if (!FHalfSaid && FDone >= FTotal / 2) {
      FHalfSaid = true;
      RecordStep("rewrite-half");
    }
  }

  void WriteAll(const char* data, qint64 size)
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

  void CopyByReading(int fromFd, qint64 offset, qint64 size)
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

  void Discard()
  {
    if (FFd >= 0)
      ::close(FFd);
    FFd = -1;
    if (!FTemp.isEmpty())
      ::unlink(FTemp.constData());
    FTemp.clear();
  }

  QString FFileName;
  QByteArray FTarget;
  QByteArray FTemp;
  int FFd = -1;
  qint64 FTotal = 0;
  qint64 FDone = 0;
  bool FHalfSaid = false;
  bool FCopyInKernel = true;
};

// What a rewrite writes, in file order: runs of the old file's bytes, which are copied
// unchanged, and bytes from memory (changed and new records).
class TRewritePlan {
public:
  void Keep(qint64 offset, qint64 length)
  {
    if (length <= 0)
      return;
    if (!FPieces.empty() && FPieces.back().Old && FPieces.back().From + FPieces.back().Length == offset)
      FPieces.back().Length += length;
    else
      FPieces.push_back({true, offset, length});
    FSize += length;
  }

  void Put(const char* data, qint64 length)
  {
    if (length <= 0)
      return;
    if (!FPieces.empty() && !FPieces.back().Old)
      FPieces.back().Length += length;
    else
      FPieces.push_back({false, FBytes.size(), length});
    FBytes.append(data, length);
    FSize += length;
  }

  void WriteOver(const QString& fileName, int oldFd) const
  {
    TReplacement out(fileName, FSize);
    for (const TPiece& p : FPieces) {
      if (p.Old)
        out.Copy(oldFd, p.From, p.Length);
      else
        out.Write(FBytes.constData() + p.From, p.Length);
    }
    out.Commit();
  }

private:
  struct TPiece {
    bool Old;
    qint64 From; // in the old file, or in FBytes
    qint64 Length;
  };
  std::vector<TPiece> FPieces;
  QByteArray FBytes;
  qint64 FSize = 0;
};

qint64 WholeRecordsEnd(qint64 size, const TRecordLayout& layout)
{
  if (size <= layout.Header)
    return size;
  return layout.Header + (size - layout.Header) / layout.Size * layout.Size;
}

} // namespace

void TRecordFile::Scan(const TVisit& visit) const
{
  TLockedData data(FFileName, QIODevice::ReadOnly);
  QFile& file = data.File();
  ScanDevice(file, FLayout, visit);
}

TRecordKey& TRecordKey::Field(int offset, int capacity, const QString& text)
{
  QByteArray bytes = ToWin1252(text);
  if (bytes.size() > capacity || FromWin1252(bytes) != text)
    FStorable = false;
  FParts.push_back(TPart{offset, capacity, std::move(bytes)});
  return *this;
}

bool TRecordKey::Matches(const char* record) const
{
  if (!FStorable)
    return false;
  for (const TPart& part : FParts) {
    const char* field = record + part.Offset;
    const int length = std::min<int>(static_cast<unsigned char>(field[0]), part.Capacity);
    if (length != part.Text.size() || std::memcmp(field + 1, part.Text.constData(), length) != 0)
      return false;
  }
  return true;
}

qsizetype TRecordFile::Find(const QByteArray& records, qint64 size, const TRecordKey& key)
{
  const char* data = records.constData();
  const qsizetype count = records.size() / size;
  for (qsizetype i = 0; i < count; ++i)
    if (key.Matches(data + i * size))
      return i;
  return -1;
}

QByteArray TRecordFile::ReadRecords() const
{
  TLockedData data(FFileName, QIODevice::ReadOnly);
  QFile& file = data.File();
  return Body(ReadAllChecked(file), FLayout);
}

QByteArray TRecordFile::ReadHeader() const
{
  TLockedData data(FFileName, QIODevice::ReadOnly);
  QFile& file = data.File();
  return file.read(FLayout.Header);
}

std::optional<QByteArray> TRecordFile::ReadWhole() const
{
  TLockedData data(FFileName, QIODevice::ReadOnly, TIfMissing::Skip);
  if (!data.IsOpen())
    return std::nullopt;
  return ReadAllChecked(data.File());
}

bool TRecordFile::Load(const TRecordKey& key, char* out) const
{
  TLockedData data(FFileName, QIODevice::ReadOnly);
  QFile& file = data.File();
  QByteArray record;
  if (FindOnDevice(file, FLayout, key, &record) < 0)
    return false;
  std::memcpy(out, record.constData(), FLayout.Size);
  return true;
}

void TRecordFile::Save(const TRecordKey& key, const char* record, bool createIfMissing) const
{
  TLockedData data(FFileName, QIODevice::ReadWrite, createIfMissing ? TIfMissing::Create : TIfMissing::Fail);
  QFile& file = data.File();
  if (file.size() < FLayout.Header)
    throw EReadError();
  const qsizetype index = FindOnDevice(file, FLayout, key, nullptr);
  // Appending starts behind the last whole record, so a damaged tail is overwritten
  // instead of shifting every later record out of step.
  const qint64 slot = index >= 0 ? index : (file.size() - FLayout.Header) / FLayout.Size;
  WriteAt(file, FLayout.Header + slot * FLayout.Size, record, FLayout.Size);
}

bool TRecordFile::Patch(const TRecordKey& key, const std::function<void(char*)>& change) const
{
  TLockedData data(FFileName, QIODevice::ReadWrite);
  QFile& file = data.File();
  QByteArray original;
  const qsizetype index = FindOnDevice(file, FLayout, key, &original);
  if (index < 0)
    return false;
  QByteArray record = original;
  change(record.data());
  if (record != original)
    WriteAt(file, FLayout.Header + index * FLayout.Size, record.constData(), FLayout.Size);
  return true;
}

void TRecordFile::WriteHeader(const QByteArray& header) const
{
  TLockedData data(FFileName, QIODevice::ReadWrite);
  QFile& file = data.File();
  if (file.size() < header.size())
    throw EReadError();
  WriteAt(file, 0, header.constData(), header.size());
}

int TRecordFile::Rewrite(const std::function<bool(char*)>& keep, const QByteArray& appended) const
{
  TLockedData data(FFileName, QIODevice::ReadOnly);
  QFile& file = data.File();
  const qint64 size = file.size();
  TRewritePlan plan;
  // A header shorter than it should be is kept as it is; the records then start behind it.
  plan.Keep(0, std::min(size, FLayout.Header));
  QByteArray record(FLayout.Size, '\0');
  int dropped = 0;
  bool changed = false;
  ScanDevice(file, FLayout, [&](const char* original, qsizetype index) {
    std::memcpy(record.data(), original, FLayout.Size);
    if (!keep(record.data())) {
      ++dropped;
    } else if (std::memcmp(record.constData(), original, FLayout.Size) != 0) {
      changed = true;
      plan.Put(record.constData(), FLayout.Size);
    } else {
      plan.Keep(FLayout.Header + index * FLayout.Size, FLayout.Size);
    }
    return true;
  });
  if (dropped == 0 && !changed && appended.isEmpty())
    return 0;
  plan.Put(appended.constData(), appended.size());
  plan.WriteOver(FFileName, file.handle());
  return dropped;
}

void TRecordFile::Append(const QByteArray& appended, const TVisit& check) const
{
  if (appended.isEmpty())
    return;
  TLockedData data(FFileName, QIODevice::ReadOnly);
  QFile& file = data.File();
  const qint64 end = WholeRecordsEnd(file.size(), FLayout);
  TReplacement out(FFileName, end + appended.size());
  // The old bytes go first, so the disk writes them while the check reads the records;
  // a refused append only leaves the replacement behind, which removes itself.
  out.Copy(file.handle(), 0, end);
  out.StartFlush();
  if (check)
    ScanDevice(file, FLayout, check);
  out.Write(appended.constData(), appended.size());
  out.Commit();
}

bool TRecordFile::Replace(const TRecordKey& key, const char* record) const
{
  TLockedData data(FFileName, QIODevice::ReadOnly);
  QFile& file = data.File();
  const qsizetype index = FindOnDevice(file, FLayout, key, nullptr);
  if (index < 0)
    return false;
  const qint64 at = FLayout.Header + index * FLayout.Size;
  TRewritePlan plan;
  plan.Keep(0, at);
  plan.Keep(at + FLayout.Size, WholeRecordsEnd(file.size(), FLayout) - at - FLayout.Size);
  if (record)
    plan.Put(record, FLayout.Size);
  plan.WriteOver(FFileName, file.handle());
  return true;
}

void TRecordFile::WriteWhole(const QByteArray& content) const
{
  TDataFolderLock lock(FFileName);
  WriteFileAtomically(FFileName, content);
}

void WriteFileAtomically(const QString& fileName, const QByteArray& content)
{
  TReplacement out(fileName, content.size());
  out.Write(content.constData(), content.size());
  out.Commit();
}
