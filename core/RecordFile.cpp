#include "RecordFile.h"

#include "DataFolderLock.h"
#include "ErrorReasons.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FolderModes.h"
#include "InPlaceRedo.h"
#include "RecordFields.h"
#include "Win1252.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class TIfMissing { Fail, Skip };

using TAccess = TDataFolderLock::TAccess;

// A data file opened for one operation under the folder lock: the lock is taken before
// the file is looked at and released after it is closed. Every record operation opens
// its file through this one routine; the ones that write ask for write access, which a
// write-protected folder refuses before anything is opened.
class TLockedData {
public:
  TLockedData(const QString& fileName, QIODevice::OpenMode mode, TAccess access, TIfMissing missing = TIfMissing::Fail)
      : FLock(fileName, access), FName(fileName), FFile(fileName)
  {
    // A link whose target is away is there all the same: never taken for missing.
    if (missing == TIfMissing::Skip && !NameTaken(fileName))
      return;
    if (access == TAccess::Write)
      RefuseUnwritable(fileName);
    // Told once at the start: a read finds nothing there (IsOpen false).
    else if (UnreachableLinkTold(fileName))
      return;
    // A writer opens for writing, so that the open proves on the very file that this user
    // may write it, and judges what it opened before anything is read or written.
    OpenRegularFile(FFile, access == TAccess::Write ? mode | QIODevice::ReadWrite | QIODevice::Unbuffered
                                                    : mode | QIODevice::Unbuffered);
    if (access == TAccess::Write)
      if (const QString refusal = OpenedWriteRefusal(FFile.handle(), fileName); !refusal.isEmpty()) {
        FFile.close();
        throw EWriteError(refusal);
      }
  }

  QFile& File() { return FFile; }
  // The file is opened by its descriptor, which leaves QFile without a name.
  const QString& Name() const { return FName; }
  bool IsOpen() const { return FFile.isOpen(); }
  bool ReadOnlyFolder() const { return FLock.ReadOnly(); }

private:
  TDataFolderLock FLock;
  QString FName;
  QFile FFile;
};

// Into a buffer of exactly the file's size. readAll() of an unbuffered file grows its
// buffer by doubling: from 16 to 32 MiB that passes the size above which the C library
// maps every allocation afresh, so each read of a 25 MB file had the kernel clear and
// charge 32 MiB of new pages (80 ms on a virtual machine) instead of reusing memory.
QByteArray ReadAllChecked(QFile& file)
{
  const qint64 size = file.size();
  QByteArray bytes(qsizetype(size), Qt::Uninitialized);
  if (file.read(bytes.data(), size) != size)
    throw EReadError();
  return bytes;
}

// One write in place, on the disk when it returns: what the user saw saved must survive a
// power cut a moment later, as a replaced file does, and a power cut during the write
// leaves the old bytes or the new ones (InPlaceRedo.h). One that fails puts the old bytes
// and length back, so no piece of a record is left for other readers.
void WriteAt(TLockedData& data, qint64 pos, const char* bytes, qint64 size)
{
  WriteInPlace(data.File().handle(), data.Name(), pos, bytes, size);
}

// A file shorter than its header holds no header to keep: an empty one gets an empty
// header (zero bytes, for the contacts file an empty password) when it is written, and
// one holding bytes is damaged and refused by every write, naming the file, before
// records could be put behind a header of the wrong length. Reads find no record in it
// (the start sets such a file aside where it can, and says so).
void CheckHeader(TLockedData& data, const TRecordLayout& layout)
{
  const qint64 size = data.File().size();
  if (size > 0 && size < layout.Header)
    throw EReadError(QStringLiteral("Datei %1 kann nicht gelesen werden. Sie ist beschädigt: Sie ist %2 Bytes "
                                    "lang, ihr Kopf allein braucht %3 Bytes.")
                         .arg(data.Name())
                         .arg(size)
                         .arg(layout.Header));
}

// The header an empty file gets before its first record.
QByteArray MissingHeader(TLockedData& data, const TRecordLayout& layout)
{
  return data.File().size() == 0 ? QByteArray(layout.Header, '\0') : QByteArray();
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


// Before a data file is replaced: the folder must be writable now, and what a killed
// process left of an earlier rewrite of this file goes first.
void ReadyToReplace(const QString& fileName)
{
  TDataFolderLock::RequireWritable(fileName);
  const QFileInfo target(QFile::decodeName(ReplacementTarget(fileName)));
  RemoveLeftoverReplacements(target.absolutePath(), target.fileName());
}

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
    ReadyToReplace(fileName);
    TReplacement out(fileName, FSize);
    WriteInto(out, oldFd);
    out.Commit();
  }

  // The replacement's temporary, written and flushed, not renamed.
  QByteArray Prepare(const QString& fileName, int oldFd) const
  {
    ReadyToReplace(fileName);
    TReplacement out(fileName, FSize);
    WriteInto(out, oldFd);
    return out.Prepare();
  }

private:
  void WriteInto(TReplacement& out, int oldFd) const
  {
    for (const TPiece& p : FPieces) {
      if (p.Old)
        out.Copy(oldFd, p.From, p.Length);
      else
        out.Write(FBytes.constData() + p.From, p.Length);
    }
  }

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

// A free name beside fileName for its damaged bytes: "<file>.rest-<yyyyMMdd-hhmmss>".
QString RestFileName(const QString& fileName)
{
  const QString base = fileName + QStringLiteral(".rest-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString name = base;
  for (int n = 2; NameTaken(name); ++n)
    name = base + QLatin1Char('-') + QString::number(n);
  return name;
}

// The bytes from..size of the open file written whole, under a new name beside it; the
// caller holds the folder's lock for writing. Answers that name.
QString KeepBytesAside(TLockedData& data, qint64 from, qint64 size)
{
  QByteArray bytes(qsizetype(size - from), Qt::Uninitialized);
  if (::pread(data.File().handle(), bytes.data(), size_t(bytes.size()), from) != bytes.size())
    throw EReadError();
  const QString rest = RestFileName(data.Name());
  WriteFileAtomically(rest, bytes);
  return rest;
}

// A last record cut short may be all that is left of an appointment or a contact: before
// a write goes over it or leaves it out, its bytes are kept beside the file.
void KeepDamagedTail(TLockedData& data, const TRecordLayout& layout)
{
  const qint64 size = data.File().size();
  const qint64 end = WholeRecordsEnd(size, layout);
  if (end == size)
    return;
  const QString rest = KeepBytesAside(data, end, size);
  qWarning("Datei %s: der unvollständige letzte Eintrag (%lld Bytes) ist in %s aufbewahrt.", qPrintable(data.Name()),
           static_cast<long long>(size - end), qPrintable(rest));
}

} // namespace

qsizetype TRecordFile::RecordCountHint() const
{
  const qint64 size = QFileInfo(FFileName).size();
  return size > FLayout.Header ? qsizetype((size - FLayout.Header) / FLayout.Size) : 0;
}

void TRecordFile::Scan(const TVisit& visit) const
{
  TLockedData data(FFileName, QIODevice::ReadOnly, TAccess::Read);
  if (!data.IsOpen())
    return;
  QFile& file = data.File();
  ScanDevice(file, FLayout, visit);
}

void TRecordFile::ScanAt(const std::vector<qint64>& indices, const TVisit& visit) const
{
  if (indices.empty())
    return;
  TLockedData data(FFileName, QIODevice::ReadOnly, TAccess::Read);
  if (!data.IsOpen())
    throw EReadError();
  QFile& file = data.File();
  const qint64 count = file.size() <= FLayout.Header ? 0 : (file.size() - FLayout.Header) / FLayout.Size;
  QByteArray record(FLayout.Size, Qt::Uninitialized);
  for (const qint64 index : indices) {
    if (index < 0 || index >= count ||
        ::pread(file.handle(), record.data(), size_t(FLayout.Size), FLayout.Header + index * FLayout.Size) !=
            FLayout.Size)
      throw EReadError();
    if (!visit(record.constData(), qsizetype(index)))
      return;
  }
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
  TLockedData data(FFileName, QIODevice::ReadOnly, TAccess::Read);
  if (!data.IsOpen())
    return {};
  QFile& file = data.File();
  return Body(ReadAllChecked(file), FLayout);
}

QByteArray TRecordFile::ReadHeader() const
{
  // A reader that finds the header missing reads once more under the lock of a writer, so
  // that nobody writes the file between the look and the mend.
  for (const TAccess access : {TAccess::Read, TAccess::Change}) {
    TLockedData data(FFileName, QIODevice::ReadOnly, access);
    if (!data.IsOpen())
      return QByteArray(FLayout.Header, '\0');
    // A cut header on a folder that cannot be written reads as none, the way the start
    // has said it; where the folder can be written the start set it aside.
    if (data.ReadOnlyFolder() && data.File().size() < FLayout.Header)
      return QByteArray(FLayout.Header, '\0');
    CheckHeader(data, FLayout);
    const QByteArray missing = MissingHeader(data, FLayout);
    if (!missing.isEmpty()) {
      if (access == TAccess::Read && !data.ReadOnlyFolder())
        continue;
      // Mended where the folder can be written; a write-protected one reads it empty.
      if (!data.ReadOnlyFolder())
        WriteFileAtomically(FFileName, missing);
      return missing;
    }
    QByteArray header = data.File().read(FLayout.Header);
    if (header.size() != FLayout.Header)
      throw EReadError();
    return header;
  }
  Q_UNREACHABLE();
  return {};
}

std::optional<QByteArray> TRecordFile::ReadWhole() const
{
  TLockedData data(FFileName, QIODevice::ReadOnly, TAccess::Read, TIfMissing::Skip);
  if (!data.IsOpen())
    return std::nullopt;
  return ReadAllChecked(data.File());
}

bool TRecordFile::Load(const TRecordKey& key, char* out) const
{
  TLockedData data(FFileName, QIODevice::ReadOnly, TAccess::Read);
  if (!data.IsOpen())
    return false;
  QFile& file = data.File();
  QByteArray record;
  if (FindOnDevice(file, FLayout, key, &record) < 0)
    return false;
  std::memcpy(out, record.constData(), FLayout.Size);
  return true;
}

void TRecordFile::Save(const TRecordKey& key, const char* record, bool createIfMissing, qint64* slotOut) const
{
  TLockedData data(FFileName, QIODevice::ReadWrite, TAccess::Write,
                   createIfMissing ? TIfMissing::Skip : TIfMissing::Fail);
  if (!data.IsOpen()) {
    // A new file appears whole with its first record, never empty: a file created first
    // and written then is an empty log after a crash in between.
    WriteFileAtomically(FFileName, QByteArray(FLayout.Header, '\0') + QByteArray(record, FLayout.Size));
    if (slotOut)
      *slotOut = 0;
    return;
  }
  CheckHeader(data, FLayout);
  QFile& file = data.File();
  const QByteArray header = MissingHeader(data, FLayout);
  if (!header.isEmpty()) {
    const QByteArray first = header + QByteArray(record, FLayout.Size);
    WriteAt(data, 0, first.constData(), first.size());
    if (slotOut)
      *slotOut = 0;
    return;
  }
  const qsizetype index = FindOnDevice(file, FLayout, key, nullptr);
  // Appending starts behind the last whole record, so a damaged tail is overwritten
  // instead of shifting every later record out of step; its bytes are kept first.
  if (index < 0)
    KeepDamagedTail(data, FLayout);
  const qint64 slot = index >= 0 ? index : (file.size() - FLayout.Header) / FLayout.Size;
  WriteAt(data, FLayout.Header + slot * FLayout.Size, record, FLayout.Size);
  if (slotOut)
    *slotOut = slot;
}

bool TRecordFile::Patch(const TRecordKey& key, const std::function<void(char*)>& change, qsizetype* at) const
{
  TLockedData data(FFileName, QIODevice::ReadWrite, TAccess::Write);
  CheckHeader(data, FLayout);
  QFile& file = data.File();
  QByteArray original;
  const qsizetype index = FindOnDevice(file, FLayout, key, &original);
  if (at)
    *at = index;
  if (index < 0)
    return false;
  QByteArray record = original;
  change(record.data());
  // Only the bytes that changed: a flag (the reminder's acknowledgement) is one byte,
  // which the disk writes whole, and needs no redo record.
  qsizetype first = 0;
  while (first < record.size() && record[first] == original[first])
    ++first;
  if (first == record.size())
    return true;
  qsizetype end = record.size();
  while (record[end - 1] == original[end - 1])
    --end;
  WriteAt(data, FLayout.Header + index * FLayout.Size + first, record.constData() + first, end - first);
  return true;
}

void TRecordFile::WriteHeader(const QByteArray& header) const
{
  TLockedData data(FFileName, QIODevice::ReadWrite, TAccess::Write);
  CheckHeader(data, FLayout);
  QFile& file = data.File();
  if (file.size() > 0 && file.size() < header.size())
    throw EReadError();
  WriteAt(data, 0, header.constData(), header.size());
}

int TRecordFile::Rewrite(const std::function<bool(char*)>& keep, const QByteArray& appended) const
{
  TLockedData data(FFileName, QIODevice::ReadOnly, TAccess::Write);
  CheckHeader(data, FLayout);
  QFile& file = data.File();
  const qint64 size = file.size();
  TRewritePlan plan;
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
  if (!appended.isEmpty()) {
    const QByteArray header = MissingHeader(data, FLayout);
    plan.Put(header.constData(), header.size());
  }
  plan.Put(appended.constData(), appended.size());
  KeepDamagedTail(data, FLayout);
  plan.WriteOver(FFileName, file.handle());
  return dropped;
}

void TRecordFile::Append(const QByteArray& appended, const TVisit& check) const
{
  if (appended.isEmpty())
    return;
  TLockedData data(FFileName, QIODevice::ReadOnly, TAccess::Write);
  CheckHeader(data, FLayout);
  KeepDamagedTail(data, FLayout);
  QFile& file = data.File();
  const qint64 end = WholeRecordsEnd(file.size(), FLayout);
  const QByteArray header = MissingHeader(data, FLayout);
  TReplacement out(FFileName, header.size() + end + appended.size());
  out.Write(header.constData(), header.size());
  // The old bytes go first, so the disk writes them while the check reads the records;
  // a refused append only leaves the replacement behind, which removes itself.
  out.Copy(file.handle(), 0, end);
  out.StartFlush();
  if (check)
    ScanDevice(file, FLayout, check);
  out.Write(appended.constData(), appended.size());
  out.Commit();
}

bool TRecordFile::Replace(const TRecordKey& key, const char* record, qsizetype* indexOut, QByteArray* prepared) const
{
  TLockedData data(FFileName, QIODevice::ReadOnly, TAccess::Write);
  CheckHeader(data, FLayout);
  QFile& file = data.File();
  const qsizetype index = FindOnDevice(file, FLayout, key, nullptr);
  if (indexOut)
    *indexOut = index;
  if (index < 0)
    return false;
  const qint64 at = FLayout.Header + index * FLayout.Size;
  TRewritePlan plan;
  plan.Keep(0, at);
  plan.Keep(at + FLayout.Size, WholeRecordsEnd(file.size(), FLayout) - at - FLayout.Size);
  if (record)
    plan.Put(record, FLayout.Size);
  KeepDamagedTail(data, FLayout);
  if (prepared)
    *prepared = plan.Prepare(FFileName, file.handle());
  else
    plan.WriteOver(FFileName, file.handle());
  return true;
}

QByteArray TRecordFile::PrepareRemove(const TRecordKey& key) const
{
  QByteArray prepared;
  Replace(key, nullptr, nullptr, &prepared);
  return prepared;
}

QByteArray TRecordFile::PrepareSave(const TRecordKey& key, const char* record) const
{
  TLockedData data(FFileName, QIODevice::ReadOnly, TAccess::Write);
  CheckHeader(data, FLayout);
  QFile& file = data.File();
  TRewritePlan plan;
  // An empty file gets its header with the first record, as Save gives it.
  const QByteArray header = MissingHeader(data, FLayout);
  plan.Put(header.constData(), header.size());
  const qsizetype index = FindOnDevice(file, FLayout, key, nullptr);
  const qint64 end = WholeRecordsEnd(file.size(), FLayout);
  const qint64 at = index >= 0 ? FLayout.Header + index * FLayout.Size : end;
  plan.Keep(0, at);
  plan.Put(record, FLayout.Size);
  plan.Keep(at + FLayout.Size, end - at - FLayout.Size);
  KeepDamagedTail(data, FLayout);
  return plan.Prepare(FFileName, file.handle());
}

TDamageSetAside TRecordFile::SetAsideDamage() const
{
  // Nearly every file is whole: that look is a read, beside other readers such as a
  // colleague's backup; only a damaged tail is kept aside and cut, under the exclusive lock.
  {
    TLockedData look(FFileName, QIODevice::ReadOnly, TAccess::Read, TIfMissing::Skip);
    if (!look.IsOpen())
      return {};
    const qint64 size = look.File().size();
    if (!(size > 0 && size < FLayout.Header) && WholeRecordsEnd(size, FLayout) == size)
      return {};
  }
  TDamageSetAside result;
  // Reads what it may then keep aside and cut: nobody writes in between.
  TLockedData data(FFileName, QIODevice::ReadOnly, TAccess::Change, TIfMissing::Skip);
  if (!data.IsOpen())
    return result;
  const qint64 size = data.File().size();
  result.InHeader = size > 0 && size < FLayout.Header;
  // What stays: the whole records, or, where the header itself is cut, an empty header.
  const qint64 end = result.InHeader ? 0 : WholeRecordsEnd(size, FLayout);
  result.Bytes = size - end;
  if (result.Bytes == 0 || data.ReadOnlyFolder())
    return result;
  result.KeptAs = KeepBytesAside(data, end, size);
  TRewritePlan plan;
  if (result.InHeader) {
    const QByteArray header(FLayout.Header, '\0');
    plan.Put(header.constData(), header.size());
  } else {
    plan.Keep(0, end);
  }
  plan.WriteOver(FFileName, data.File().handle());
  return result;
}

void TRecordFile::WriteWhole(const QByteArray& content) const
{
  TDataFolderLock lock(FFileName, TAccess::Write);
  WriteFileAtomically(FFileName, content);
}

void WriteFileAtomically(const QString& fileName, const QByteArray& content)
{
  ReadyToReplace(fileName);
  ReplaceWholeFile(fileName, content);
}

QByteArray PrepareReplacement(const QString& fileName, const QByteArray& content)
{
  ReadyToReplace(fileName);
  TReplacement out(fileName, content.size());
  out.Write(content.constData(), content.size());
  return out.Prepare();
}

void OpenRegularFile(QFile& file, QIODevice::OpenMode mode)
{
  const QString name = file.fileName();
  // Only as itself or through a link of this user's (FileSteps.h), and never through a
  // link swapped in after that look: the end of the chain is opened without following,
  // relative to the folder the walk reached, so no name above it is looked at again.
  const TFollowedName followed = FollowOwnLinks(name);
  if (!followed.Refusal.isEmpty())
    throw EFOpenError(name, followed.Refusal);
  const QByteArray path = followed.Path;
  const int at = followed.Resolved.Reached() ? followed.Resolved.Folder->Fd : AT_FDCWD;
  const QByteArray atName = followed.Resolved.Reached() ? followed.Resolved.Name : path;
  const bool creates = (mode & QIODevice::WriteOnly) && (mode & (QIODevice::Truncate | QIODevice::NewOnly));
  // The type first: opening a FIFO would wait for a writer, a device may act on the open.
  struct stat st {};
  bool created = false;
  if (::fstatat(at, atName.constData(), &st, 0) != 0) {
    const int statErr = errno;
    created = true;
    // Created through a link that leads nowhere, the file would appear on whatever holds
    // the target's place now (an empty mount point), not where the user's file is.
    if (const QString reason = UnreachableLinkReason(name); !reason.isEmpty())
      throw EFOpenError(name, reason);
    if (statErr != ENOENT || !creates)
      throw EFOpenError(name, SystemErrorText(statErr));
  } else if (!S_ISREG(st.st_mode)) {
    throw EFOpenError(name, NotRegularText(st.st_mode));
  }
  int flags = 0;
  if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
    flags |= O_RDWR;
  else if (mode & QIODevice::WriteOnly)
    flags |= O_WRONLY;
  else
    flags |= O_RDONLY;
  if (mode & QIODevice::NewOnly)
    flags |= O_CREAT | O_EXCL;
  else if ((mode & QIODevice::WriteOnly) && (mode & QIODevice::Truncate))
    flags |= O_CREAT | O_TRUNC;
  // The one open of a file of our own, judged again on what it opened: the name may have
  // been replaced since the look.
  const int fault = FileFault("open", path);
  const TOwnFile own = fault ? TOwnFile{} : OpenOwnRegularFile(at, atName, flags, 0666);
  if (own.Fd < 0)
    throw EFOpenError(name, fault ? SystemErrorText(fault) : own.Reason());
  const int fd = own.Fd;
  st = own.Stat;
  // A file this open made (one that came in between is another's, or was ours already).
  if (created && st.st_uid == ::geteuid()) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    if (const int err = at == AT_FDCWD ? ShareWithFolderGroup(folder, fd) : ShareWithFolderGroup(at, fd)) {
      ::close(fd);
      throw EFOpenError(name, SystemErrorText(err));
    }
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (!file.open(fd, mode & ~(QIODevice::Truncate | QIODevice::NewOnly), QFileDevice::AutoCloseHandle)) {
    const QString reason = FileErrorText(file);
    ::close(fd);
    throw EFOpenError(name, reason);
  }
}
