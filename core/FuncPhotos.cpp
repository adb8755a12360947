// The photo store "Marlevio.pcs".
#include "FuncUnit.h"
#include "KVT_Utils.h"
#include "FuncRecords.h"
#include "PhotoEntries.h"

#include "DataFolderLock.h"
#include "FileSteps.h"
#include "Errors.h"
#include "GermanFormats.h"
#include "RecordFields.h"
#include "RecordFile.h"
#include "Services.h"
#include "Win1252.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <array>
#include <cstring>
#include <utility>
#include <unistd.h>
#include <vector>

using namespace FuncDetail;

namespace {

// --- Photo entries ---------------------------------------------------------------------

// A stretch of the store: an entry whose length field fits (Sound), an entry whose head is
// whole but whose length field is damaged (Damaged: too large, past the end, too small, or
// a tail cut off), or bytes no entry starts (Unknown). A damaged entry runs up to the next
// entry or the end of the file, which is where its picture ends when only the length
// field was hit; its bytes are the contact's, so a rewrite for another contact keeps them
// as they are.
enum class TStretch { Sound, Damaged, Unknown };

struct TPhotoEntry {
  qsizetype Offset; // of the length field
  qsizetype Length; // bytes after the length field (for a damaged one up to its stretch's end)
  TStretch Kind = TStretch::Sound;
  const char* Data(const QByteArray& file) const { return file.constData() + Offset + 4; }
  qsizetype End() const { return Offset + 4 + Length; }
};

// The bytes of an entry's start that tell whether one starts there.
constexpr qsizetype EntryHead = 4 + TPhotoData::Size + 2;

// The record and picture start of an entry, the length field aside: the ID's length byte
// fits its field and the picture starts like a JPEG. record points at the record.
bool PlausibleRecordHead(const char* record)
{
  const auto* p = reinterpret_cast<const unsigned char*>(record);
  return p[0] <= 6 && p[TPhotoData::Size] == 0xFF && p[TPhotoData::Size + 1] == 0xD8;
}

// The start of an entry is plausible when its length fits the file (remaining bytes from
// the start on), the two strings' length bytes fit their fields and the picture starts
// like a JPEG. head holds the EntryHead bytes of the start.
bool PlausibleHead(const char* head, qint64 remaining, qsizetype* length)
{
  if (remaining < EntryHead)
    return false;
  const qint64 l = GetInt32(head);
  if (l < TPhotoData::Size + 2 || l > remaining - 4)
    return false;
  if (!PlausibleRecordHead(head + 4))
    return false;
  *length = l;
  return true;
}

bool PlausibleStart(const QByteArray& file, qsizetype pos, qsizetype* length)
{
  return pos + EntryHead <= file.size() && PlausibleHead(file.constData() + pos, file.size() - pos, length);
}

// An entry ending at end ends plausibly: its picture ends like a JPEG, or the file ends,
// or another entry starts there.
bool PlausibleEnd(const QByteArray& file, qsizetype end)
{
  if (end == file.size())
    return true;
  if (static_cast<unsigned char>(file[end - 2]) == 0xFF && static_cast<unsigned char>(file[end - 1]) == 0xD9)
    return true;
  qsizetype next = 0;
  return PlausibleStart(file, end, &next);
}

// A whole entry is plausible when, besides its start, its end is one too. A length
// damaged into a larger one thus cannot swallow the entries behind it.
bool PlausibleEntry(const QByteArray& file, qsizetype pos, qsizetype* length)
{
  return PlausibleStart(file, pos, length) && PlausibleEnd(file, pos + 4 + *length);
}

// An entry whose length field alone may be damaged starts here.
bool DamagedEntryStart(const QByteArray& file, qsizetype pos)
{
  return pos + EntryHead <= file.size() && PlausibleRecordHead(file.constData() + pos + 4);
}

// An entry whose picture no longer starts like a JPEG stands here, where the previous
// entry ended (never looked for while stepping through damaged bytes): its length fits,
// its ID has its six characters and its end is an entry's end. It is its contact's photo
// that cannot be read, and is said so; taken for bytes no entry starts, it left the
// placeholder without a word.
bool PictureStartDamagedEntry(const QByteArray& file, qsizetype pos, qsizetype* length)
{
  if (pos + EntryHead > file.size())
    return false;
  const char* head = file.constData() + pos;
  const qint64 l = GetInt32(head);
  if (l < TPhotoData::Size + 2 || l > file.size() - pos - 4)
    return false;
  const auto* record = reinterpret_cast<const unsigned char*>(head + 4);
  if (record[0] != 6)
    return false;
  for (int i = 1; i <= 6; ++i)
    if (record[i] < 0x20)
      return false;
  if (!PlausibleEnd(file, pos + 4 + l))
    return false;
  *length = l;
  return true;
}

// The whole store in stretches, in file order, their bytes end to end. A damaged stretch
// is stepped over byte by byte up to the next entry, so it never takes the entries behind
// it along.
std::vector<TPhotoEntry> PhotoStretches(const QByteArray& file)
{
  std::vector<TPhotoEntry> stretches;
  qsizetype pos = 0;
  while (pos < file.size()) {
    qsizetype length = 0;
    if (PlausibleEntry(file, pos, &length) || PictureStartDamagedEntry(file, pos, &length)) {
      stretches.push_back({pos, length, TStretch::Sound});
      pos += 4 + length;
      continue;
    }
    qsizetype end = pos + 1;
    while (end < file.size() && !PlausibleEntry(file, end, &length) && !DamagedEntryStart(file, end))
      ++end;
    const bool damaged = DamagedEntryStart(file, pos) && end - pos >= EntryHead;
    stretches.push_back({pos, end - pos - 4, damaged ? TStretch::Damaged : TStretch::Unknown});
    pos = end;
  }
  return stretches;
}

// Every entry of a contact in file order, the damaged ones included.
std::vector<TPhotoEntry> PhotoEntries(const QByteArray& file)
{
  std::vector<TPhotoEntry> entries;
  for (const TPhotoEntry& e : PhotoStretches(file))
    if (e.Kind != TStretch::Unknown)
      entries.push_back(e);
  return entries;
}

QString EntryID(const QByteArray& file, const TPhotoEntry& e)
{
  return GetShortString(e.Data(file), 6);
}

// One pass of EntriesWithout.
QByteArray EntriesWithoutOnce(const QByteArray& file, const QString& id, int* removed)
{
  QByteArray out;
  out.reserve(file.size());
  *removed = 0;
  for (const TPhotoEntry& e : PhotoStretches(file)) {
    if (e.Kind != TStretch::Unknown && EntryID(file, e) == id) {
      ++*removed;
      continue;
    }
    out.append(file.constData() + e.Offset, 4 + e.Length);
  }
  return out;
}

// The store without id's entries; every other byte stays as it is, a damaged entry of
// another contact and bytes no entry starts included. Taking an entry out can join a
// damaged stretch before it to what followed, and that stretch may be this contact's as
// well: out until none of the contact's is left, so that a save puts its entry first of
// the contact's and a delete leaves none behind.
QByteArray EntriesWithout(const QByteArray& file, const QString& id, int* removed)
{
  *removed = 0;
  QByteArray content = file;
  for (;;) {
    int now = 0;
    QByteArray rest = EntriesWithoutOnce(content, id, &now);
    if (now == 0 || rest.size() >= content.size())
      return content;
    *removed += now;
    content = std::move(rest);
  }
}

QByteArray ReadExistingWhole(const QString& fileName)
{
  const auto whole = TRecordFile(fileName, {}).ReadWhole();
  if (!whole)
    throw EFOpenError(fileName, QStringLiteral("Das System kann die angegebene Datei nicht finden."));
  return *whole;
}

} // namespace

// =======================================================================================
// Photos

QImage PlaceholderPhoto()
{
  QImage blank = LoadResourceImage(QStringLiteral(":/res/BLANCO_PHOTO"));
  if (blank.isNull()) {
    blank = QImage(125, 125, QImage::Format_RGB888);
    blank.fill(Qt::white);
  }
  return blank;
}

namespace {

// Qt's image writer words its failures in English.
QString ImageWriterReason(QImageWriter::ImageWriterError error)
{
  switch (error) {
  case QImageWriter::DeviceError: return QStringLiteral("Das Bild kann nicht geschrieben werden.");
  case QImageWriter::UnsupportedFormatError: return QStringLiteral("Das JPEG-Format wird nicht unterstützt.");
  case QImageWriter::InvalidImageError: return QStringLiteral("Das Bild ist ungültig.");
  case QImageWriter::UnknownError: break;
  }
  return QStringLiteral("Unbekannter Fehler.");
}

} // namespace

namespace {

// One entry of the store: its length, the photo record with the link scrambled, the
// picture as JPEG.
QByteArray PhotoEntryBytes(const TPhotoData& photo, const QImage& picture)
{
  TPhotoData stored = photo;
  stored.Link = ScrambleText(stored.Link);

  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(90);
    if (picture.isNull())
      throw Exception(QStringLiteral("Das Foto kann nicht als JPEG-Bild gespeichert werden. Das Bild ist leer."));
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB888)))
      throw Exception(QStringLiteral("Das Foto kann nicht als JPEG-Bild gespeichert werden. %1")
                          .arg(ImageWriterReason(writer.error())));
  }
  QByteArray entry(4, '\0');
  PutInt32(entry.data(), TPhotoData::Size + jpeg.size());
  entry.append(EncodeRecord(stored));
  entry.append(jpeg);
  return entry;
}

// The entries of id replaced by one of photo: the entry is encoded before the store is
// read, so a picture that cannot be encoded touches nothing.
void WritePhotoEntry(const QString& id, const TPhotoData& photo, const QImage& picture)
{
  const QByteArray entry = PhotoEntryBytes(photo, picture);
  TDataFolderLock lock(PhotoFileName, TDataFolderLock::TAccess::Write);
  int removed = 0;
  QByteArray content = EntriesWithout(ReadExistingWhole(PhotoFileName), id, &removed);
  content.append(entry);
  WriteFileAtomically(PhotoFileName, content);
}

} // namespace

void SavePhotoEntry(const TPhotoData& photo, const QImage& picture)
{
  WritePhotoEntry(photo.IDNr, photo, picture);
}

void SavePhoto(const QString& id, const QImage& picture)
{
  // The entry's number and the entries it replaces are one: those of the argument.
  CurrentPhoto.IDNr = id.left(6);
  WritePhotoEntry(CurrentPhoto.IDNr, CurrentPhoto, picture);
}

QByteArray FuncDetail::PreparePhotoChange(const QString& id, const TPhotoData* photo, const QImage* picture)
{
  // Encoded first: a picture that cannot be encoded leaves nothing behind.
  const QByteArray entry = photo ? PhotoEntryBytes(*photo, *picture) : QByteArray();
  TDataFolderLock lock(PhotoFileName, TDataFolderLock::TAccess::Write);
  // A store that cannot be read is not written over: the other contacts' photos are in it.
  const QByteArray file = ReadExistingWhole(PhotoFileName);
  int removed = 0;
  QByteArray content = EntriesWithout(file, id, &removed);
  content.append(entry);
  return content == file ? QByteArray() : PrepareReplacement(PhotoFileName, content);
}

std::optional<TStoredPhoto> FindPhoto(const QString& id)
{
  const QByteArray file = ReadExistingWhole(PhotoFileName);
  for (const TPhotoEntry& e : PhotoEntries(file)) {
    if (EntryID(file, e) != id)
      continue;
    const QByteArray jpeg(e.Data(file) + TPhotoData::Size, e.Length - TPhotoData::Size);
    TStoredPhoto found;
    if (!found.Picture.loadFromData(jpeg, "JPEG"))
      throw EPhotoDamaged(QStringLiteral("Das Foto des Kontakts %1 kann nicht gelesen werden: "
                                     "die Bilddaten sind beschädigt.").arg(id));
    DecodeRecord(e.Data(file), found.Photo);
    found.Photo.Link = ScrambleText(found.Photo.Link);
    return found;
  }
  return std::nullopt;
}

bool LoadPhoto(const QString& id, QImage& picture)
{
  if (std::optional<TStoredPhoto> found = FindPhoto(id)) {
    picture = found->Picture;
    CurrentPhoto = found->Photo;
    return true;
  }
  CurrentPhoto.IDNr = id.left(6);
  CurrentPhoto.Link.clear();
  picture = PlaceholderPhoto();
  return false;
}

void ForEachPhotoEntry(const std::function<void(const TPhotoData&, QByteArrayView)>& visit)
{
  const QByteArray file = ReadExistingWhole(PhotoFileName);
  for (const TPhotoEntry& e : PhotoEntries(file)) {
    TPhotoData photo;
    DecodeRecord(e.Data(file), photo);
    photo.Link = ScrambleText(photo.Link);
    visit(photo, QByteArrayView(e.Data(file) + TPhotoData::Size, e.Length - TPhotoData::Size));
  }
}

QList<TPhotoEntryData> ReadPhotoEntries()
{
  QList<TPhotoEntryData> all;
  ForEachPhotoEntry([&all](const TPhotoData& photo, QByteArrayView jpeg) { all.append({photo, jpeg.toByteArray()}); });
  return all;
}

QStringList PhotoEntryIDs()
{
  TDataFolderLock lock(PhotoFileName);
  QFile file(PhotoFileName);
  if (!NameTaken(PhotoFileName))
    return {};
  OpenRegularFile(file, QIODevice::ReadOnly | QIODevice::Unbuffered);
  // A sound store is a chain of plausible starts from length to length up to its end,
  // which is exactly what the entry walk accepts; only the starts are read then. Anything
  // else takes the walk itself over the whole store.
  const qint64 size = file.size();
  QStringList ids;
  QByteArray head(EntryHead, '\0');
  qint64 pos = 0;
  while (pos < size) {
    qsizetype length = 0;
    if (::pread(file.handle(), head.data(), size_t(EntryHead), pos) != EntryHead ||
        !PlausibleHead(head.constData(), size - pos, &length))
      break;
    ids.append(GetShortString(head.constData() + 4, 6));
    pos += 4 + length;
  }
  if (pos == size)
    return ids;
  ids.clear();
  file.seek(0);
  const QByteArray whole = file.readAll();
  for (const TPhotoEntry& e : PhotoEntries(whole))
    ids.append(EntryID(whole, e));
  return ids;
}

QByteArray FuncDetail::PreparePhotoDelete(const QString& id)
{
  TDataFolderLock lock(PhotoFileName, TDataFolderLock::TAccess::Write);
  const auto file = TRecordFile(PhotoFileName, {}).ReadWhole();
  if (!file)
    return {};
  int removed = 0;
  const QByteArray content = EntriesWithout(*file, id, &removed);
  return removed == 0 ? QByteArray() : PrepareReplacement(PhotoFileName, content);
}

int DeletePhoto(const QString& id)
{
  TDataFolderLock lock(PhotoFileName, TDataFolderLock::TAccess::Change);
  const QByteArray file = ReadExistingWhole(PhotoFileName);
  int removed = 0;
  const QByteArray content = EntriesWithout(file, id, &removed);
  if (content != file)
    WriteFileAtomically(PhotoFileName, content);
  return removed;
}

