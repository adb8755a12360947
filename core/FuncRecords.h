#pragma once

// What the record routines of the different data files share: the layouts, the key of a
// record, the scan for free numbers and the seek on an opened stream. Only the FuncUnit
// sources include this; callers use FuncUnit.h. It lies below FuncUnit.h and includes
// nothing above it.

#include "Errors.h"
#include "RecordFields.h"
#include "RecordFile.h"
#include "RecordTypes.h"
#include "VarUnit.h"

#include <QIODevice>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace FuncDetail {

constexpr TRecordLayout TermLayout{0, TTermData::Size};
constexpr TRecordLayout ContactLayout{PasswordHeaderSize, TContactData::Size};
constexpr TRecordLayout MeetLayout{0, TMeetData::Size};
constexpr TRecordLayout TaskLayout{0, TTaskData::Size};

inline TRecordFile TermFile() { return TRecordFile(TermFileName, TermLayout); }
inline TRecordFile ContactFile() { return TRecordFile(ContactFileName, ContactLayout); }
inline TRecordFile TaskFile() { return TRecordFile(TaskFileName, TaskLayout); }

inline TRecordKey IdKey(const QString& id)
{
  return TRecordKey().Field(0, 6, id);
}

inline TRecordKey MeetKey(const TMeetData& meet)
{
  return TRecordKey().Field(0, 10, meet.Date).Field(11, 5, meet.Time);
}

template <class T>
QList<T> DecodeAll(const TRecordFile& file)
{
  QList<T> out;
  // Growing a list of large records by doubling moves every record again and, past a few
  // hundred kilobytes, asks for fresh pages each time: reserve once from the file size.
  out.reserve(file.RecordCountHint());
  file.Scan([&](const char* record, qsizetype) {
    T r;
    DecodeRecord(record, r);
    out.append(std::move(r));
    return true;
  });
  return out;
}

// The stored text of a key field as every reader lists it: a damaged length byte beyond
// the six places reads as six.
inline QByteArray KeyBytes(const char* field)
{
  return QByteArray::fromRawData(field + 1, std::min<int>(static_cast<unsigned char>(field[0]), 6));
}

// The six-digit number of a key field as it is listed, or 0 when that is not six digits.
inline int KeyNumber(const char* field)
{
  if (std::min<int>(static_cast<unsigned char>(field[0]), 6) != 6)
    return 0;
  int n = 0;
  for (int i = 1; i <= 6; ++i) {
    const char c = field[i];
    if (c < '0' || c > '9')
      return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// One pass over the keys, then the lowest free numbers from `from` on; the numbers of
// alsoTaken count as used too.
inline QStringList FreeIDs(const TRecordFile& file, int count, int from, int last, const QSet<int>& alsoTaken = {})
{
  std::vector<bool> used(last + 1, false);
  for (const int n : alsoTaken)
    if (n > 0 && n <= last)
      used[n] = true;
  file.Scan([&](const char* record, qsizetype) {
    const int key = KeyNumber(record);
    if (key > 0 && key <= last)
      used[key] = true;
    return true;
  });
  QStringList ids;
  for (int k = std::max(from, 1); k <= last && ids.size() < count; ++k)
    if (!used[k])
      ids.append(QStringLiteral("%1").arg(k, 6, 10, QLatin1Char('0')));
  return ids;
}

inline QString NewID(const TRecordFile& file)
{
  const QStringList ids = FreeIDs(file, 1, 1, 100000);
  return ids.isEmpty() ? QString() : ids.first();
}

// Deletes the first record of the key through a rewrite; false when it was not there.
inline bool DeleteFirst(const TRecordFile& file, const TRecordKey& key)
{
  return file.Remove(key);
}

// The photo store without the entries of id, written and flushed under its temporary
// name (not renamed); empty when the store holds none of them or is missing.
QByteArray PreparePhotoDelete(const QString& id);
// The photo store with the entries of id replaced by one of photo and picture (or only
// removed, when photo is null), written and flushed under its temporary name (not
// renamed); empty when that leaves the store as it is. A store that cannot be read
// throws: it is never written over.
QByteArray PreparePhotoChange(const QString& id, const TPhotoData* photo, const QImage* picture);

// Seek on a stream the caller opened: record by record from `header`.
inline bool SeekOnStream(QIODevice& stream, qint64 header, qint64 size, const TRecordKey& key)
{
  QByteArray record(size, '\0');
  qint64 pos = header;
  const qint64 end = stream.size();
  while (pos + size <= end) {
    if (!stream.seek(pos) || stream.read(record.data(), size) != size)
      throw EReadError();
    if (key.Matches(record.constData())) {
      stream.seek(pos);
      return true;
    }
    pos += size;
  }
  stream.seek(end);
  return false;
}


} // namespace FuncDetail
