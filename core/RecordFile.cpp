#include "RecordFile.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "RecordFields.h"
#include "Win1252.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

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

} // namespace

void TRecordFile::Scan(const TVisit& visit) const
{
  TDataFolderLock lock(FFileName);
  QFile file(FFileName);
  OpenData(file, QIODevice::ReadOnly);
  ScanDevice(file, FLayout, visit);
}

TRecordKey& TRecordKey::Field(int offset, int capacity, const QString& text)
{
  const QByteArray bytes = ToWin1252(text);
  if (bytes.size() > capacity || FromWin1252(bytes) != text)
    FStorable = false;
  TPart part{offset, QByteArray(1, char(bytes.size())) + bytes};
  FParts.push_back(std::move(part));
  return *this;
}

bool TRecordKey::Matches(const char* record) const
{
  if (!FStorable)
    return false;
  for (const TPart& part : FParts)
    if (std::memcmp(record + part.Offset, part.Bytes.constData(), part.Bytes.size()) != 0)
      return false;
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
  TDataFolderLock lock(FFileName);
  QFile file(FFileName);
  OpenData(file, QIODevice::ReadOnly);
  return Body(ReadAllChecked(file), FLayout);
}

QByteArray TRecordFile::ReadHeader() const
{
  TDataFolderLock lock(FFileName);
  QFile file(FFileName);
  OpenData(file, QIODevice::ReadOnly);
  return file.read(FLayout.Header);
}

std::optional<QByteArray> TRecordFile::ReadWhole() const
{
  TDataFolderLock lock(FFileName);
  QFile file(FFileName);
  if (!file.exists())
    return std::nullopt;
  OpenData(file, QIODevice::ReadOnly);
  return ReadAllChecked(file);
}

bool TRecordFile::Load(const TRecordKey& key, char* out) const
{
  TDataFolderLock lock(FFileName);
  QFile file(FFileName);
  OpenData(file, QIODevice::ReadOnly);
  QByteArray record;
  if (FindOnDevice(file, FLayout, key, &record) < 0)
    return false;
  std::memcpy(out, record.constData(), FLayout.Size);
  return true;
}

void TRecordFile::Save(const TRecordKey& key, const char* record, bool createIfMissing) const
{
  TDataFolderLock lock(FFileName);
  QFile file(FFileName);
  OpenData(file, createIfMissing && !file.exists() ? QIODevice::ReadWrite | QIODevice::NewOnly
                                                   : QIODevice::ReadWrite);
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
  TDataFolderLock lock(FFileName);
  QFile file(FFileName);
  OpenData(file, QIODevice::ReadWrite);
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
  TDataFolderLock lock(FFileName);
  QFile file(FFileName);
  OpenData(file, QIODevice::ReadWrite);
  if (file.size() < header.size())
    throw EReadError();
  WriteAt(file, 0, header.constData(), header.size());
}

int TRecordFile::Rewrite(const std::function<bool(char*)>& keep, const QByteArray& appended) const
{
  TDataFolderLock lock(FFileName);
  QByteArray whole;
  {
    QFile file(FFileName);
    OpenData(file, QIODevice::ReadOnly);
    whole = ReadAllChecked(file);
  }
  const QByteArray header = whole.left(FLayout.Header);
  const QByteArray records = Body(whole, FLayout);
  QByteArray kept = header;
  kept.reserve(whole.size() + appended.size());
  QByteArray record(FLayout.Size, '\0');
  int dropped = 0;
  bool changed = false;
  const qsizetype count = records.size() / FLayout.Size;
  for (qsizetype i = 0; i < count; ++i) {
    const char* original = records.constData() + i * FLayout.Size;
    std::memcpy(record.data(), original, FLayout.Size);
    if (!keep(record.data())) {
      ++dropped;
      continue;
    }
    if (std::memcmp(record.constData(), original, FLayout.Size) != 0)
      changed = true;
    kept.append(record);
  }
  kept.append(appended);
  if (dropped == 0 && !changed && appended.isEmpty())
    return 0;
  WriteFileAtomically(FFileName, kept);
  return dropped;
}

void TRecordFile::WriteWhole(const QByteArray& content) const
{
  TDataFolderLock lock(FFileName);
  WriteFileAtomically(FFileName, content);
}

void WriteFileAtomically(const QString& fileName, const QByteArray& content)
{
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EFCreateError(fileName, file.errorString());
  const auto fail = [&] {
    const QString reason = file.errorString();
    file.cancelWriting();
    throw EWriteError(QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(fileName, reason));
  };
  const qint64 half = content.size() / 2;
  if (file.write(content.constData(), half) != half)
    fail();
  RecordStep("rewrite-half");
  const qint64 rest = content.size() - half;
  if (file.write(content.constData() + half, rest) != rest || !file.flush())
    fail();
  RecordStep("rewrite-before-commit");
  if (!file.commit())
    throw EWriteError(QStringLiteral("Datei %1 kann nicht geschrieben werden. %2")
                          .arg(fileName, file.errorString()));
  RecordStep("rewrite-committed");
}
