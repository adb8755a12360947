#pragma once

// The mechanics every fixed-record data file shares: an optional header, then records of
// one size back to back. Each call takes the data folder's lock, opens the file, works
// and closes it. Single records are written in place; everything that changes more than
// one record writes a replacement file beside the old one and renames it over it, so a
// crash leaves the old or the new content. The replacement takes the old file's unchanged
// bytes as they are (copied by the kernel, never decoded and encoded again) and only the
// changed or new records from memory, so a series appended to a large file costs little
// more than copying that file. An incomplete last record (a damaged tail) is never read
// as a record; before a write overwrites it or leaves it out, its bytes are kept beside
// the file ("<file>.rest-<time>").

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QFile;

struct TRecordLayout {
  qint64 Header = 0;
  qint64 Size = 0;
};

// A record key: one or two string fields that must equal the given texts exactly.
class TRecordKey {
public:
  TRecordKey& Field(int offset, int capacity, const QString& text);
  // A damaged length byte beyond the field's capacity reads as the capacity, the way
  // every reader lists the field, so the record a list shows is the record its key finds.
  bool Matches(const char* record) const;

private:
  struct TPart {
    int Offset;
    int Capacity;
    QByteArray Text; // as stored, without the length byte
  };
  std::vector<TPart> FParts;
  bool FStorable = true; // a text the field cannot hold never matches
};

// What TRecordFile::SetAsideDamage found and did.
struct TDamageSetAside {
  qint64 Bytes = 0;      // damaged bytes: a cut last record, or the whole of a cut header
  bool InHeader = false; // the file is shorter than its header
  QString KeptAs;        // where they are kept now; empty when the folder cannot be written
};

class TRecordFile {
public:
  TRecordFile(QString fileName, TRecordLayout layout) : FFileName(std::move(fileName)), FLayout(layout) {}

  const QString& FileName() const { return FFileName; }
  // How many whole records the file holds now (0 when it is missing): a size to reserve
  // before a scan, not a promise, since the file may change before the scan locks it.
  qsizetype RecordCountHint() const;

  // Calls visit(record, index) for every whole record behind the header, in file order,
  // until it answers false. Reads in chunks: one pass, little memory. The file must exist.
  using TVisit = std::function<bool(const char* record, qsizetype index)>;
  void Scan(const TVisit& visit) const;
  // Calls visit(record, index) for the records at the given indices, in the order given,
  // until it answers false. An index beyond the whole records is the read failure.
  void ScanAt(const std::vector<qint64>& indices, const TVisit& visit) const;
  // The whole records behind the header. The file must exist.
  QByteArray ReadRecords() const;
  // The header bytes (shorter when the file is).
  QByteArray ReadHeader() const;
  // The whole file; nullopt when it does not exist.
  std::optional<QByteArray> ReadWhole() const;

  // Fills out (Size bytes) with the first record of the key; false when there is none.
  bool Load(const TRecordKey& key, char* out) const;
  // Overwrites the first record of the key in place, or appends. A missing file is an
  // open failure unless createIfMissing. *slot (when given) receives the record's index.
  void Save(const TRecordKey& key, const char* record, bool createIfMissing = false, qint64* slot = nullptr) const;
  // Changes the first record of the key in place; writes nothing and answers false when
  // the key is not there.
  // *at (when given) receives the record's index, -1 when there is none.
  bool Patch(const TRecordKey& key, const std::function<void(char* record)>& change, qsizetype* at = nullptr) const;
  // Overwrites the header bytes in place (the file must exist and be long enough).
  void WriteHeader(const QByteArray& header) const;
  // Keeps the records for which keep() answers true (keep may change them) and appends
  // `appended` (whole records); rewrites the file atomically only when something changed.
  // Answers the number of records dropped.
  int Rewrite(const std::function<bool(char* record)>& keep, const QByteArray& appended = {}) const;
  // Appends whole records in one atomic step: all of them or none. check() sees every
  // existing record first and may throw to refuse the append before anything is written.
  void Append(const QByteArray& appended, const TVisit& check = {}) const;
  // The first record of the key leaves its place and `record` (Size bytes, or none when
  // null) ends the file, in one atomic step; false and nothing written when the key is
  // not there.
  // *at (when given) receives the index the record had, -1 when there was none.
  // With prepared, the new file is left written and flushed under the temporary name
  // *prepared receives, for the caller to rename together with other files.
  bool Replace(const TRecordKey& key, const char* record, qsizetype* at = nullptr, QByteArray* prepared = nullptr) const;
  bool Remove(const TRecordKey& key) const { return Replace(key, nullptr); }
  // Remove's new file under its temporary name, not renamed; empty when the key is not
  // there. The caller holds the folder's lock until it renamed or removed the temporary.
  QByteArray PrepareRemove(const TRecordKey& key) const;
  // Save's new file under its temporary name, not renamed: the first record of the key
  // overwritten where it stands, or `record` appended. The file must exist and hold its
  // header; the caller holds the folder's lock until it renamed or removed the temporary.
  QByteArray PrepareSave(const TRecordKey& key, const char* record) const;
  // A last record cut short (or a file shorter than its header): its bytes are written
  // whole to "<file>.rest-<yyyyMMdd-HHmmss>" beside the file, then the file is replaced by
  // its whole records (by an empty header where the header itself was cut). Where the
  // folder cannot be written now it stays as it is. Bytes is 0 when nothing is damaged.
  TDamageSetAside SetAsideDamage() const;
  // Replaces the whole file atomically by content (creates it when missing).
  void WriteWhole(const QByteArray& content) const;

  static qsizetype Find(const QByteArray& records, qint64 size, const TRecordKey& key);

private:
  QString FFileName;
  TRecordLayout FLayout;
};

// The one routine that opens a data file (also the settings file): only a regular file,
// never waiting on the open (a FIFO or device named like a data file is refused with the
// open failure, not waited on). A missing file is an open failure unless mode creates it
// (WriteOnly with Truncate or NewOnly). Throws EFOpenError with the German reason. The
// file is opened through its descriptor, so its fileName() is empty afterwards.
void OpenRegularFile(QFile& file, QIODevice::OpenMode mode);

// Atomic whole-file write under the caller's lock: temporary file, every return checked,
// rename. Reports the steps to the record step observer.
void WriteFileAtomically(const QString& fileName, const QByteArray& content);
// The same up to the rename: the temporary's name, written and flushed, for the caller to
// rename together with other files (under the caller's lock).
QByteArray PrepareReplacement(const QString& fileName, const QByteArray& content);
