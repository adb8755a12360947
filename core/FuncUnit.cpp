#include "FuncUnit.h"

#include "DataFolderLock.h"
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
#include <vector>

namespace {

// --- Scrambler table -------------------------------------------------------------------
//
// The alphabet is every defined printable Windows-1252 byte: 0x20-0x7E and 0x80-0xFF
// without the five undefined bytes, 218 characters. Control characters (CR, LF, TAB ...)
// lie outside and stay as they are, so line files can be split before unscrambling.
// At position p the character with alphabet index i becomes index (k - i) mod n, a
// reflection: its own inverse, and with an odd k on an even n it has no fixed point.
// At position 1 the alphabet also leaves out 0xEF, 0xFE, 0xFF (so a scrambled line
// starts like a byte-order mark only when the plain one did) and 0xA4 (which keeps n even).
// The keys repeat every 64 positions. Never change any of this: stored files depend on it.

constexpr std::array<int, 64> Keys = {
    31,  125, 69,  135, 163, 85,  137, 163, 35,  17,  141, 67,  73,  183, 197, 207,
    193, 145, 39,  115, 85,  73,  17,  135, 179, 147, 119, 175, 23,  205, 143, 61,
    57,  165, 61,  81,  21,  127, 127, 29,  169, 175, 183, 19,  39,  179, 15,  23,
    77,  119, 9,   195, 207, 105, 153, 167, 133, 83,  45,  113, 73,  53,  79,  159};

struct TAlphabet {
  std::array<unsigned char, 256> Chars{};
  std::array<int, 256> Index{};
  int Size = 0;
};

constexpr bool Undefined(int b)
{
  return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

constexpr TAlphabet MakeAlphabet(bool first)
{
  TAlphabet a{};
  for (int b = 0; b < 256; ++b)
    a.Index[b] = -1;
  for (int b = 0x20; b < 256; ++b) {
    if (b == 0x7F || Undefined(b))
      continue;
    if (first && (b == 0xA4 || b == 0xEF || b == 0xFE || b == 0xFF))
      continue;
    a.Index[b] = a.Size;
    a.Chars[a.Size++] = static_cast<unsigned char>(b);
  }
  return a;
}

constexpr TAlphabet FirstAlphabet = MakeAlphabet(true);
constexpr TAlphabet OtherAlphabet = MakeAlphabet(false);

unsigned char ScrambleByte(unsigned char b, qsizetype position)
{
  const TAlphabet& a = position == 1 ? FirstAlphabet : OtherAlphabet;
  const int i = a.Index[b];
  if (i < 0)
    return b;
  const int k = Keys[(position - 1) % Keys.size()];
  return a.Chars[((k - i) % a.Size + a.Size) % a.Size];
}

// --- Record files ----------------------------------------------------------------------

constexpr TRecordLayout TermLayout{0, TTermData::Size};
constexpr TRecordLayout ContactLayout{PasswordHeaderSize, TContactData::Size};
constexpr TRecordLayout MeetLayout{0, TMeetData::Size};
constexpr TRecordLayout TaskLayout{0, TTaskData::Size};

TRecordFile TermFile() { return TRecordFile(TermFileName, TermLayout); }
TRecordFile ContactFile() { return TRecordFile(ContactFileName, ContactLayout); }
TRecordFile TaskFile() { return TRecordFile(TaskFileName, TaskLayout); }

TRecordKey IdKey(const QString& id)
{
  return TRecordKey().Field(0, 6, id);
}

TRecordKey MeetKey(const TMeetData& meet)
{
  return TRecordKey().Field(0, 10, meet.Date).Field(11, 5, meet.Time);
}

template <class T>
QList<T> DecodeAll(const TRecordFile& file)
{
  QList<T> out;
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
QByteArray KeyBytes(const char* field)
{
  return QByteArray::fromRawData(field + 1, std::min<int>(static_cast<unsigned char>(field[0]), 6));
}

// The six-digit number of a key field as it is listed, or 0 when that is not six digits.
int KeyNumber(const char* field)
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

// One pass over the keys, then the lowest free numbers from `from` on.
QStringList FreeIDs(const TRecordFile& file, int count, int from, int last)
{
  std::vector<bool> used(last + 1, false);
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

QString NewID(const TRecordFile& file)
{
  const QStringList ids = FreeIDs(file, 1, 1, 100000);
  return ids.isEmpty() ? QString() : ids.first();
}

// Deletes the first record of the key through a rewrite; false when it was not there.
bool DeleteFirst(const TRecordFile& file, const TRecordKey& key)
{
  return file.Remove(key);
}

// Seek on a stream the caller opened: record by record from `header`.
bool SeekOnStream(QIODevice& stream, qint64 header, qint64 size, const TRecordKey& key)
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

// --- Dates and times of appointment records --------------------------------------------

constexpr int DayKey(int y, int m, int d)
{
  return y * 10000 + m * 100 + d;
}

int DayKey(const QDate& date)
{
  return DayKey(date.year(), date.month(), date.day());
}

constexpr bool ValidDay(int y, int m, int d)
{
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1)
    return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// A stored date as yyyymmdd, which orders like the dates. Stored dates are "dd.mm.yyyy"
// nearly always; that form is read straight from the bytes (scans of large files spend
// their time here), anything else goes through the lenient German reading, which fails
// with the conversion error for a damaged date.
int FieldDayKey(const char* field, int capacity)
{
  const auto* b = reinterpret_cast<const unsigned char*>(field);
  const auto digit = [&](int i) { return b[i] >= '0' && b[i] <= '9'; };
  if (b[0] == 10 && digit(1) && digit(2) && b[3] == '.' && digit(4) && digit(5) && b[6] == '.' &&
      digit(7) && digit(8) && digit(9) && digit(10)) {
    const int d = (b[1] - '0') * 10 + (b[2] - '0');
    const int m = (b[4] - '0') * 10 + (b[5] - '0');
    const int y = (b[7] - '0') * 1000 + (b[8] - '0') * 100 + (b[9] - '0') * 10 + (b[10] - '0');
    if (ValidDay(y, m, d))
      return DayKey(y, m, d);
  }
  return DayKey(StrToDate(GetShortString(field, capacity)));
}

// Minutes of the day of a stored "hh:nn".
int FieldMinutes(const char* field, int capacity)
{
  const auto* b = reinterpret_cast<const unsigned char*>(field);
  const auto digit = [&](int i) { return b[i] >= '0' && b[i] <= '9'; };
  if (b[0] == 5 && digit(1) && digit(2) && b[3] == ':' && digit(4) && digit(5)) {
    const int h = (b[1] - '0') * 10 + (b[2] - '0');
    const int m = (b[4] - '0') * 10 + (b[5] - '0');
    if (h < 24 && m < 60)
      return h * 60 + m;
  }
  const QTime time = StrToTime(GetShortString(field, capacity));
  return time.hour() * 60 + time.minute();
}

constexpr int TermDateAt = 7;
constexpr int TermTimeAt = 18;
constexpr int TermPeriodAt = 24;
constexpr int TermStampAt = 485;
constexpr int TermRemindAt = 486;

QString NoLineBreaks(const QString& text)
{
  QString s = text;
  s.remove(QLatin1Char('\r'));
  s.remove(QLatin1Char('\n'));
  return s;
}

// --- Start-up password -----------------------------------------------------------------

// Stored form: a marker that no typed password can hold, then base64 (no padding) of a
// 6-byte salt and the first 8 bytes of PBKDF2-SHA256: 1 + 19 characters, exactly the
// capacity of the header's string[20].
constexpr QChar HashMarker(0x01);
constexpr int SaltBytes = 6;
constexpr int DigestBytes = 8;
constexpr int Iterations = 100000;

QByteArray PasswordDigest(const QString& plain, const QByteArray& salt)
{
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain.toUtf8(), salt,
                                            Iterations, DigestBytes);
}

QString HashForm(const QString& plain)
{
  QByteArray salt(SaltBytes, '\0');
  for (char& c : salt)
    c = static_cast<char>(QRandomGenerator::system()->bounded(256));
  const QByteArray blob = salt + PasswordDigest(plain, salt);
  return HashMarker + QString::fromLatin1(blob.toBase64(QByteArray::OmitTrailingEquals));
}

bool IsHashForm(const QString& stored, QByteArray* blob)
{
  if (stored.size() != 20 || stored[0] != HashMarker)
    return false;
  const auto decoded = QByteArray::fromBase64Encoding(stored.mid(1).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors |
                                                          QByteArray::OmitTrailingEquals);
  if (!decoded || decoded.decoded.size() != SaltBytes + DigestBytes)
    return false;
  *blob = decoded.decoded;
  return true;
}

bool SameBytes(const QByteArray& a, const QByteArray& b)
{
  if (a.size() != b.size())
    return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// --- Photo entries ---------------------------------------------------------------------

struct TPhotoEntry {
  qsizetype Offset; // of the length field
  qsizetype Length; // bytes after the length field
  const char* Data(const QByteArray& file) const { return file.constData() + Offset + 4; }
  qsizetype End() const { return Offset + 4 + Length; }
};

// The start of an entry is plausible when its length fits the file, the two strings'
// length bytes fit their fields and the picture starts like a JPEG.
bool PlausibleStart(const QByteArray& file, qsizetype pos, qsizetype* length)
{
  if (pos + 4 + TPhotoData::Size + 2 > file.size())
    return false;
  const qint64 l = GetInt32(file.constData() + pos);
  if (l < TPhotoData::Size + 2 || l > file.size() - pos - 4)
    return false;
  const auto* p = reinterpret_cast<const unsigned char*>(file.constData() + pos + 4);
  if (p[0] > 6 || p[TPhotoData::Size] != 0xFF || p[TPhotoData::Size + 1] != 0xD8)
    return false;
  *length = l;
  return true;
}

// A whole entry is plausible when, besides its start, its end is one too: the picture
// ends like a JPEG, or the file ends, or another entry starts there. A length damaged
// into a larger one thus cannot swallow the entries behind it.
bool PlausibleEntry(const QByteArray& file, qsizetype pos, qsizetype* length)
{
  if (!PlausibleStart(file, pos, length))
    return false;
  const qsizetype end = pos + 4 + *length;
  if (end == file.size())
    return true;
  if (static_cast<unsigned char>(file[end - 2]) == 0xFF && static_cast<unsigned char>(file[end - 1]) == 0xD9)
    return true;
  qsizetype next = 0;
  return PlausibleStart(file, end, &next);
}

// Every plausible entry in file order. A damaged stretch is stepped over byte by byte up to
// the next plausible entry, so it never takes the entries behind it along.
std::vector<TPhotoEntry> PhotoEntries(const QByteArray& file)
{
  std::vector<TPhotoEntry> entries;
  qsizetype pos = 0;
  while (pos < file.size()) {
    qsizetype length = 0;
    if (PlausibleEntry(file, pos, &length)) {
      entries.push_back({pos, length});
      pos += 4 + length;
    } else {
      ++pos;
    }
  }
  return entries;
}

QString EntryID(const QByteArray& file, const TPhotoEntry& e)
{
  return GetShortString(e.Data(file), 6);
}

QByteArray EntriesWithout(const QByteArray& file, const QString& id, int* removed)
{
  QByteArray out;
  out.reserve(file.size());
  *removed = 0;
  for (const TPhotoEntry& e : PhotoEntries(file)) {
    if (EntryID(file, e) == id) {
      ++*removed;
      continue;
    }
    out.append(file.constData() + e.Offset, 4 + e.Length);
  }
  return out;
}

QByteArray ReadExistingWhole(const QString& fileName)
{
  const auto whole = TRecordFile(fileName, {}).ReadWhole();
  if (!whole)
    throw EFOpenError(fileName, QStringLiteral("Das System kann die angegebene Datei nicht finden."));
  return *whole;
}

QImage PlaceholderPhoto()
{
  QImage blank(QStringLiteral(":/res/BLANCO_PHOTO"));
  if (blank.isNull()) {
    blank = QImage(125, 125, QImage::Format_RGB888);
    blank.fill(Qt::white);
  }
  return blank;
}

// --- Contact logs ----------------------------------------------------------------------

QString MeetFileOf(const QString& contactId)
{
  if (!IsValidContactID(contactId))
    throw Exception(QStringLiteral("„%1“ ist keine gültige Kontakt-ID.").arg(contactId));
  MeetFileName = DataDir + contactId + QStringLiteral(".met");
  return MeetFileName;
}

} // namespace

// =======================================================================================
// Scrambling

QString ScrambleText(const QString& text)
{
  QString out(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const unsigned char b = Win1252Byte(text[i].unicode());
    out[i] = Win1252Char(ScrambleByte(b, i + 1));
  }
  return out;
}

void ScrambleContact(TContactData& c)
{
  for (QString* f : {&c.Category, &c.Priority, &c.Firma, &c.Salut, &c.Title, &c.Salutation,
                     &c.FirstName, &c.LastName, &c.Street, &c.PLZ, &c.Place, &c.State, &c.Country,
                     &c.BirthDate, &c.BirthName, &c.MariStat, &c.National, &c.Confession, &c.Job})
    *f = ScrambleText(*f);
  for (int i = 0; i < 5; ++i) {
    c.TelNames[i] = ScrambleText(c.TelNames[i]);
    c.TelNumbers[i] = ScrambleText(c.TelNumbers[i]);
  }
  for (QString* f : {&c.EMail, &c.Website, &c.BankHolder, &c.BankName, &c.BankCode,
                     &c.BankNumber, &c.BankIBAN, &c.BankBIC})
    *f = ScrambleText(*f);
  for (QString& f : c.SelfDef)
    f = ScrambleText(f);
  c.Create = ScrambleText(c.Create);
  c.Update = ScrambleText(c.Update);
}

void ScrambleOwnData(TOwnData& d)
{
  for (QString* f : {&d.Firma, &d.Name, &d.Street, &d.Place, &d.Phone, &d.Fax, &d.Mail, &d.Web,
                     &d.Logo, &d.BankName, &d.BankCode, &d.BankNumber, &d.BankIBAN, &d.BankBIC,
                     &d.UStIdNr, &d.From, &d.FromName, &d.Host, &d.User, &d.Password})
    *f = ScrambleText(*f);
}

void ScrambleOwnData()
{
  ScrambleOwnData(OwnData);
}

// =======================================================================================
// Data files in general

void CreateMissingDataFiles()
{
  TDataFolderLock lock(TermFileName);
  for (const QString& name : {TermFileName, TaskFileName, PhotoFileName})
    if (!QFile::exists(name))
      WriteFileAtomically(name, QByteArray());
  if (!QFile::exists(ContactFileName)) {
    QByteArray header(PasswordHeaderSize, '\0');
    PutShortString(header.data(), 20, ScrambleText(StartPassword));
    WriteFileAtomically(ContactFileName, header);
  }
}

bool IsFileUnavailable(const QString& fileName)
{
  return !QFile::exists(fileName) || !TDataFolderLock::TryLockNow(fileName);
}

// =======================================================================================
// Appointments

QString NewTermID()
{
  return NewID(TermFile());
}

QStringList NewTermIDs(int count, int from)
{
  return FreeIDs(TermFile(), count, from, 999999);
}

bool GetTermIDs(QStringList* ids)
{
  if (!ids)
    return false;
  QStringList read;
  TermFile().Scan([&](const char* record, qsizetype) {
    read.append(GetShortString(record, 6));
    return true;
  });
  *ids = read;
  return true;
}

bool SeekTerm(QIODevice& stream, const QString& id)
{
  return SeekOnStream(stream, 0, TTermData::Size, IdKey(id));
}

void SaveTerm(const QString& id)
{
  TermFile().Save(IdKey(id), EncodeRecord(CurrentTerm).constData());
}

bool LoadTerm(const QString& id)
{
  QByteArray record(TTermData::Size, '\0');
  if (!TermFile().Load(IdKey(id), record.data()))
    return false;
  DecodeRecord(record.constData(), CurrentTerm);
  return true;
}

bool DeleteTerm(const QString& id)
{
  return DeleteFirst(TermFile(), IdKey(id));
}

int DeleteTerms(const QSet<QString>& ids)
{
  if (ids.isEmpty())
    return 0;
  // Compared as stored bytes, so the scan makes no text of the records it keeps.
  QSet<QByteArray> stored;
  for (const QString& id : ids) {
    const QByteArray bytes = ToWin1252(id);
    if (bytes.size() <= 6 && FromWin1252(bytes) == id)
      stored.insert(bytes);
  }
  if (stored.isEmpty())
    return 0;
  return TermFile().Rewrite([&](char* record) { return !stored.contains(KeyBytes(record)); });
}

bool ReplaceTerm(const QString& id, const TTermData& record)
{
  // One locked step: the record leaves its place and the new one ends the file, or
  // nothing is written when the record is gone.
  return TermFile().Replace(IdKey(id), EncodeRecord(record).constData());
}

void AppendTerms(const QList<TTermData>& records)
{
  if (records.isEmpty())
    return;
  QByteArray appended;
  appended.reserve(records.size() * TTermData::Size);
  // The keys as they will be stored (a longer text is cut), checked against each other
  // and against every record of the file: the layer never writes a second record of one key.
  QSet<QByteArray> fresh;
  fresh.reserve(records.size());
  const auto refuse = [](const QByteArray& key) {
    throw Exception(QStringLiteral("Die Termin-Nummer %1 ist bereits vergeben. "
                                   "Es wurde kein Termin gespeichert.").arg(FromWin1252(key)));
  };
  for (const TTermData& r : records) {
    appended.append(EncodeRecord(r));
    const QByteArray view = KeyBytes(appended.constData() + appended.size() - TTermData::Size);
    const QByteArray key(view.constData(), view.size()); // its own bytes, not a view
    if (fresh.contains(key))
      refuse(key);
    fresh.insert(key);
  }
  TermFile().Append(appended, [&](const char* record, qsizetype) {
    if (fresh.contains(KeyBytes(record)))
      refuse(KeyBytes(record));
    return true;
  });
}

int RewriteTerms(const std::function<bool(TTermData&)>& keep)
{
  return TermFile().Rewrite([&](char* record) {
    TTermData r;
    DecodeRecord(record, r);
    const TTermData before = r;
    if (!keep(r))
      return false;
    if (!(r == before))
      EncodeRecord(r, record);
    return true;
  });
}

bool ClearTermRemind(const QString& id)
{
  return TermFile().Patch(IdKey(id), [](char* record) { PutBool(record + TermRemindAt, false); });
}

QList<TTermData> ReadTerms()
{
  return DecodeAll<TTermData>(TermFile());
}

QStringList TodayTermItems(const QDate& today)
{
  const int todayKey = DayKey(today);
  QStringList items;
  TermFile().Scan([&](const char* p, qsizetype) {
    if (GetBool(p + TermStampAt) || FieldDayKey(p + TermDateAt, 10) != todayKey)
      return true;
    TTermData r;
    DecodeRecord(p, r);
    QString item = r.Termin_ID + QLatin1Char('#') + r.Termin_Date + QLatin1Char('#') +
                   r.Termin_Time + QLatin1Char('#') + QString::number(r.Period) + QLatin1Char('#');
    item += r.Contact.isEmpty() ? QStringLiteral("-#") : r.Contact + QLatin1Char('#');
    if (r.Description.isEmpty()) {
      item += QStringLiteral("-#");
    } else {
      QString note = r.Description;
      note.replace(QLatin1Char('\n'), QLatin1Char(' '));
      note.remove(QLatin1Char('\r'));
      item += note.size() <= 25 ? note + QLatin1Char('#') : note.left(25) + QStringLiteral("...#");
    }
    item += r.Remind ? r.Remind_Date + QStringLiteral(" / ") + r.Remind_Time + QStringLiteral(" Uhr")
                     : QStringLiteral("-");
    items.append(item);
    return true;
  });
  return items;
}

QStringList TodayTermItems()
{
  return TodayTermItems(Services().Clock ? Services().Clock->Today() : QDate::currentDate());
}

QList<TTermData> TermsBetween(const QDate& first, const QDate& last)
{
  const int from = DayKey(first);
  const int to = DayKey(last);
  QList<TTermData> out;
  TermFile().Scan([&](const char* p, qsizetype) {
    const int day = FieldDayKey(p + TermDateAt, 10);
    if (day < from || day > to)
      return true;
    TTermData r;
    DecodeRecord(p, r);
    out.append(std::move(r));
    return true;
  });
  return out;
}

QList<int> TermDaysOfMonth(int year, int month)
{
  std::array<bool, 32> marked{};
  TermFile().Scan([&](const char* p, qsizetype) {
    const int day = FieldDayKey(p + TermDateAt, 10);
    if (day / 100 == year * 100 + month)
      marked[day % 100] = true;
    return true;
  });
  QList<int> days;
  for (int d = 1; d <= 31; ++d)
    if (marked[d])
      days.append(d);
  return days;
}

QString CheckTermConflict(const QString& id, const QString& date, const QString& time, int duration)
{
  const int day = DayKey(StrToDate(date));
  const QTime start = StrToTime(time);
  const int s = start.hour() * 60 + start.minute();
  const int e = s + duration;
  const TRecordKey self = IdKey(id);
  QString result;
  TermFile().Scan([&](const char* p, qsizetype) {
    if (FieldDayKey(p + TermDateAt, 10) != day || self.Matches(p))
      return true;
    const int rs = FieldMinutes(p + TermTimeAt, 5);
    const int re = rs + GetInt32(p + TermPeriodAt);
    // Half-open spans: identical spans overlap, spans that only touch do not.
    if (!(s < re && rs < e))
      return true;
    TTermData r;
    DecodeRecord(p, r);
    QStringList lines{QStringLiteral("Datum: ") + r.Termin_Date,
                      QStringLiteral("Zeit: ") + r.Termin_Time + QLatin1Char('-') +
                          MinutesToStr(re) + QStringLiteral(" Uhr")};
    if (!r.Contact.isEmpty())
      lines.append(r.Contact);
    if (!r.Description.isEmpty()) {
      const QString note = NoLineBreaks(r.Description);
      lines.append(note.size() > 25 ? note.left(25) + QStringLiteral("...") : note);
    }
    result = lines.join(QLatin1Char('\n'));
    return false;
  });
  return result;
}

int CountExpiredTerms(const QDateTime& now)
{
  const int today = DayKey(now.date());
  const qint64 nowMs = now.time().msecsSinceStartOfDay();
  int count = 0;
  TermFile().Scan([&](const char* p, qsizetype) {
    const int date = FieldDayKey(p + TermDateAt, 10);
    if (date < today) {
      ++count;
    } else if (date == today) {
      const qint64 endMs =
          (qint64(FieldMinutes(p + TermTimeAt, 5)) + GetInt32(p + TermPeriodAt)) * 60000;
      if (endMs < nowMs)
        ++count;
    }
    return true;
  });
  return count;
}

int CountExpiredTerms()
{
  return CountExpiredTerms(Services().Clock ? Services().Clock->Now() : QDateTime::currentDateTime());
}

// =======================================================================================
// Contacts

void ReadPasswordHeader()
{
  if (!QFile::exists(ContactFileName)) {
    StartPassword.clear();
    return;
  }
  const QByteArray header = ContactFile().ReadHeader();
  if (header.size() < PasswordHeaderSize)
    throw EReadError();
  StartPassword = ScrambleText(GetShortString(header.constData(), 20)).left(20);
}

void WritePasswordHeader()
{
  QByteArray header(PasswordHeaderSize, '\0');
  PutShortString(header.data(), 20, ScrambleText(StartPassword.left(20)));
  ContactFile().WriteHeader(header);
}

void SetStartPassword(const QString& plain)
{
  // The password dialog starts with the stored form in its edits: handed back unchanged,
  // it keeps the password instead of becoming a password itself.
  if (!plain.isEmpty() && plain == StartPassword)
    return;
  StartPassword = plain.isEmpty() ? QString() : HashForm(plain.left(20));
}

bool VerifyStartPassword(const QString& typed)
{
  if (StartPassword.isEmpty())
    return true;
  QByteArray blob;
  if (IsHashForm(StartPassword, &blob))
    return SameBytes(PasswordDigest(typed, blob.left(SaltBytes)), blob.mid(SaltBytes));
  // A header of an older version holds the password itself.
  return typed == StartPassword;
}

bool CheckStartPassword(const std::function<bool(QString&)>& askPassword)
{
  if (StartPassword.isEmpty())
    return true;
  QString typed;
  if (!askPassword || !askPassword(typed))
    return false;
  return VerifyStartPassword(typed);
}

QString NewContactID()
{
  return NewID(ContactFile());
}

bool ContactExists(const QString& id)
{
  const TRecordKey key = IdKey(id);
  bool found = false;
  ContactFile().Scan([&](const char* record, qsizetype) {
    found = key.Matches(record);
    return !found;
  });
  return found;
}

QString ContactDisplayName(const TContactData& c)
{
  const QString firma = c.Firma.trimmed();
  if (!firma.isEmpty())
    return firma + QStringLiteral(", ") + c.Place;
  QString name;
  if (!c.LastName.trimmed().isEmpty())
    name += c.LastName + QStringLiteral(", ");
  if (!c.FirstName.trimmed().isEmpty())
    name += c.FirstName + QStringLiteral(", ");
  return name + c.Place;
}

QList<QStringList> ContactListRows(const QString& category)
{
  QList<QStringList> rows;
  for (TContactData c : DecodeAll<TContactData>(ContactFile())) {
    ScrambleContact(c);
    if (!category.isEmpty() && c.Category != category)
      continue;
    rows.append({c.IDNr, ContactDisplayName(c), c.Firma, c.LastName, c.FirstName,
                 c.PLZ + QLatin1Char(' ') + c.Place, c.Street, c.TelNumbers[0], c.Category,
                 c.Priority, c.Activ ? QStringLiteral("x") : QString()});
  }
  return rows;
}

bool SeekContact(QIODevice& stream, const QString& id)
{
  return SeekOnStream(stream, PasswordHeaderSize, TContactData::Size, IdKey(id));
}

void SaveContactRecord(const TContactData& contact, const QString& id)
{
  TContactData stored = contact;
  ScrambleContact(stored);
  ContactFile().Save(IdKey(id), EncodeRecord(stored).constData());
}

void SaveContact(const QString& id)
{
  SaveContactRecord(CurrentContact, id);
}

bool LoadContact(const QString& id, bool* found)
{
  if (found)
    *found = false;
  QByteArray record(TContactData::Size, '\0');
  bool there = false;
  try {
    there = ContactFile().Load(IdKey(id), record.data());
  } catch (const Exception&) {
    return false;
  }
  if (there) {
    DecodeRecord(record.constData(), CurrentContact);
    ScrambleContact(CurrentContact);
  }
  if (found)
    *found = there;
  return true;
}

bool DeleteContact(const QString& id)
{
  return DeleteFirst(ContactFile(), IdKey(id));
}

QList<TContactData> ReadContacts()
{
  QList<TContactData> all = DecodeAll<TContactData>(ContactFile());
  for (TContactData& c : all)
    ScrambleContact(c);
  return all;
}

// =======================================================================================
// Photos

void SavePhoto(const QString& id, const QImage& picture)
{
  CurrentPhoto.IDNr = CurrentContact.IDNr;
  TPhotoData stored = CurrentPhoto;
  stored.Link = ScrambleText(stored.Link);

  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(90);
    if (picture.isNull() || !writer.write(picture.convertToFormat(QImage::Format_RGB888)))
      throw Exception(QStringLiteral("Das Foto kann nicht als JPEG-Bild gespeichert werden. %1")
                          .arg(writer.errorString()));
  }
  QByteArray entry(4, '\0');
  PutInt32(entry.data(), TPhotoData::Size + jpeg.size());
  entry.append(EncodeRecord(stored));
  entry.append(jpeg);

  TDataFolderLock lock(PhotoFileName);
  int removed = 0;
  QByteArray content = EntriesWithout(ReadExistingWhole(PhotoFileName), id, &removed);
  content.append(entry);
  WriteFileAtomically(PhotoFileName, content);
}

bool LoadPhoto(const QString& id, QImage& picture)
{
  const QByteArray file = ReadExistingWhole(PhotoFileName);
  for (const TPhotoEntry& e : PhotoEntries(file)) {
    if (EntryID(file, e) != id)
      continue;
    const QByteArray jpeg(e.Data(file) + TPhotoData::Size, e.Length - TPhotoData::Size);
    QImage image;
    if (!image.loadFromData(jpeg, "JPEG"))
      throw Exception(QStringLiteral("Das Foto des Kontakts %1 kann nicht gelesen werden: "
                                     "die Bilddaten sind beschädigt.").arg(id));
    picture = image;
    DecodeRecord(e.Data(file), CurrentPhoto);
    CurrentPhoto.Link = ScrambleText(CurrentPhoto.Link);
    return true;
  }
  CurrentPhoto.IDNr = id.left(6);
  CurrentPhoto.Link.clear();
  picture = PlaceholderPhoto();
  return false;
}

int DeletePhoto(const QString& id)
{
  TDataFolderLock lock(PhotoFileName);
  const QByteArray file = ReadExistingWhole(PhotoFileName);
  int removed = 0;
  const QByteArray content = EntriesWithout(file, id, &removed);
  if (content != file)
    WriteFileAtomically(PhotoFileName, content);
  return removed;
}

// =======================================================================================
// Contact logs

bool IsValidContactID(const QString& id)
{
  if (id.size() != 6)
    return false;
  for (QChar c : id)
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return false;
  return true;
}

bool SeekMeet(QIODevice& stream)
{
  return SeekOnStream(stream, 0, TMeetData::Size, MeetKey(CurrentMeet));
}

void SaveMeet(const QString& contactId)
{
  TRecordFile(MeetFileOf(contactId), MeetLayout)
      .Save(MeetKey(CurrentMeet), EncodeRecord(CurrentMeet).constData(), true);
}

bool LoadMeet(const QString& contactId)
{
  const TRecordFile file(MeetFileOf(contactId), MeetLayout);
  TDataFolderLock lock(file.FileName());
  if (!QFile::exists(file.FileName()))
    return false;
  QByteArray record(TMeetData::Size, '\0');
  if (!file.Load(MeetKey(CurrentMeet), record.data()))
    return false;
  DecodeRecord(record.constData(), CurrentMeet);
  return true;
}

bool DeleteMeet(const QString& contactId)
{
  const TRecordFile file(MeetFileOf(contactId), MeetLayout);
  TDataFolderLock lock(file.FileName());
  if (!QFile::exists(file.FileName()))
    return false;
  return DeleteFirst(file, MeetKey(CurrentMeet));
}

bool DeleteMeetFile(const QString& contactId)
{
  const QString name = MeetFileOf(contactId);
  TDataFolderLock lock(name);
  return QFile::remove(name);
}

QList<QStringList> MeetListRows(const QString& contactId)
{
  const TRecordFile file(MeetFileOf(contactId), MeetLayout);
  TDataFolderLock lock(file.FileName());
  QList<QStringList> rows;
  if (!QFile::exists(file.FileName()))
    return rows;
  for (const TMeetData& m : DecodeAll<TMeetData>(file))
    rows.append({m.Date, m.Time, m.Typ, m.Way, m.User, m.Note});
  return rows;
}

// =======================================================================================
// Tasks

QString NewTaskID()
{
  return NewID(TaskFile());
}

QList<QStringList> TaskListRows(const QString& priority, bool hideClosed)
{
  QList<QStringList> rows;
  for (const TTaskData& t : DecodeAll<TTaskData>(TaskFile())) {
    if (!priority.isEmpty() && t.Priority != priority)
      continue;
    if (hideClosed && !t.CloseDate.isEmpty())
      continue;
    rows.append({t.TaskID, t.Description, t.Priority + QLatin1Char('#') + t.Complete, t.TaskDate,
                 t.CloseDate});
  }
  return rows;
}

bool SeekTask(QIODevice& stream, const QString& id)
{
  return SeekOnStream(stream, 0, TTaskData::Size, IdKey(id));
}

void SaveTask(const QString& id)
{
  TaskFile().Save(IdKey(id), EncodeRecord(CurrentTask).constData());
}

bool LoadTask(const QString& id)
{
  QByteArray record(TTaskData::Size, '\0');
  if (!TaskFile().Load(IdKey(id), record.data()))
    return false;
  DecodeRecord(record.constData(), CurrentTask);
  return true;
}

bool DeleteTask(const QString& id)
{
  return DeleteFirst(TaskFile(), IdKey(id));
}

QList<TTaskData> ReadTasks()
{
  return DecodeAll<TTaskData>(TaskFile());
}

// =======================================================================================
// Own data

void SaveOwnData()
{
  // A scrambled copy is written, so OwnData stays plain also when the write fails.
  TOwnData stored = OwnData;
  ScrambleOwnData(stored);
  TRecordFile(OwnDataFileName, {0, TOwnData::Size}).WriteWhole(EncodeRecord(stored));
}

bool LoadOwnData()
{
  const auto whole = TRecordFile(OwnDataFileName, {0, TOwnData::Size}).ReadWhole();
  if (!whole) {
    const QString faxLogo = OwnData.FaxLogo;
    OwnData = TOwnData();
    OwnData.FaxLogo = faxLogo;
    return false;
  }
  if (whole->size() < TOwnData::Size)
    throw EReadError();
  TOwnData loaded;
  DecodeRecord(whole->constData(), loaded);
  ScrambleOwnData(loaded);
  OwnData = loaded;
  return true;
}

// =======================================================================================
// Contact routines

QString SingleLineText(const QString& text)
{
  QString result = text;
  result.remove(QLatin1Char('\r'));
  result.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return result;
}

bool IsValidDate(const QString& text)
{
  QDate date;
  return TryStrToDate(text, date);
}

QDate BirthdayInYear(const QDate& birth, int year)
{
  if (birth.month() == 2 && birth.day() == 29 && !QDate::isLeapYear(year))
    return QDate(year, 2, 28);
  return QDate(year, birth.month(), birth.day());
}

int CalendarAge(const QDate& birth, const QDate& today)
{
  QDate from = birth;
  QDate to = today;
  if (from > to)
    std::swap(from, to);
  int years = to.year() - from.year();
  if (to < BirthdayInYear(from, to.year()))
    --years;
  return years;
}

bool HasBirthdayToday(const QDate& today)
{
  for (const TContactData& contact : ReadContacts()) {
    QDate birth;
    if (contact.BirthDate.isEmpty() || !TryStrToDate(contact.BirthDate, birth))
      continue;
    if (BirthdayInYear(birth, today.year()) == today)
      return true;
  }
  return false;
}

bool HasBirthdayToday()
{
  return HasBirthdayToday(Services().Clock->Today());
}

QString AgeText(const QString& dateText, bool withParens, const QDate& today)
{
  QDate birth;
  if (!TryStrToDate(dateText, birth))
    return {};
  const QString n = QString::number(CalendarAge(birth, today));
  return withParens ? QStringLiteral("(") + n + QStringLiteral(" Jahre)") : n;
}

QString AgeText(const QString& dateText, bool withParens)
{
  return AgeText(dateText, withParens, Services().Clock->Today());
}

QString MapServiceUrl = QStringLiteral("https://maps.google.com/maps");

QString MapQueryUrl(const QString& place, const QString& street)
{
  // Encoded as a whole, so "&", "#" or "?" in an address stay part of the query.
  const QByteArray query = QUrl::toPercentEncoding(place + QLatin1Char(',') + street);
  return MapServiceUrl + QStringLiteral("?q=") + QString::fromLatin1(query);
}
// --- end of the contact routines ---
