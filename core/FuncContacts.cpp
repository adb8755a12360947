// The contact file "Marlevio.con" with its password header, and the contact routines.
#include "FuncUnit.h"
#include "FuncRecords.h"

#include "ContactScan.h"
#include "DataFolderLock.h"
#include "FileSteps.h"
#include "Errors.h"
#include "FolderJournal.h"
#include "GermanFormats.h"
#include "RecordFields.h"
#include "RecordFile.h"
#include "Services.h"
#include "Win1252.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <array>
#include <cstring>
#include <vector>

using namespace FuncDetail;

namespace {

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


} // namespace

// =======================================================================================
// Contacts

void ReadPasswordHeader()
{
  if (!NameTaken(ContactFileName)) {
    StartPassword.clear();
    return;
  }
  const QByteArray header = ContactFile().ReadHeader();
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

QSet<int> ContactNumbersWithPhotoOrLog()
{
  TDataFolderLock lock(ContactFileName);
  QSet<int> numbers;
  const auto add = [&](const QString& id) {
    if (IsValidContactID(id))
      numbers.insert(id.toInt());
  };
  for (const QString& id : PhotoEntryIDs())
    add(id);
  static const QRegularExpression logName(QStringLiteral("^[0-9]{6}\\.met$"));
  for (const QString& name : QDir(DataDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
    if (logName.match(name).hasMatch())
      add(name.left(6));
  return numbers;
}

QString NewContactID()
{
  // A photo or a log that outlived its contact (an older version, a copy by hand) must not
  // pass to the next new contact: its number is not given out while they are there.
  TDataFolderLock lock(ContactFileName);
  const QStringList ids = FreeIDs(ContactFile(), 1, 1, 100000, ContactNumbersWithPhotoOrLog());
  return ids.isEmpty() ? QString() : ids.first();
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
  return ContactShownName(c);
}

QString ContactNameKey(const QString& name)
{
  qsizetype end = name.size();
  while (end > 0 && (name[end - 1] == QLatin1Char(',') || name[end - 1].isSpace()))
    --end;
  return name.left(end);
}

QString JoinShownParts(const QStringList& parts, const QString& separator)
{
  QStringList kept;
  for (const QString& part : parts)
    if (!part.trimmed().isEmpty())
      kept << part;
  return kept.join(separator);
}

QString ContactShownName(const TContactData& c)
{
  const QString firma = c.Firma.trimmed();
  if (!firma.isEmpty())
    return JoinShownParts({firma, c.Place}, QStringLiteral(", "));
  return JoinShownParts({c.LastName, c.FirstName, c.Place}, QStringLiteral(", "));
}

QString ContactEntry(const QString& id, const QString& company, const QString& lastName,
                     const QString& firstName)
{
  QString name;
  if (!company.trimmed().isEmpty()) {
    name = company.trimmed();
  } else {
    if (!lastName.trimmed().isEmpty())
      name = lastName + QLatin1Char(' ');
    if (!firstName.trimmed().isEmpty())
      name += firstName;
  }
  return QStringLiteral("ID ") + id + QStringLiteral(" - ") + name;
}

namespace {
// What the last list scan left out as damaged (GUI thread, like every record operation).
int LastDamagedContacts = 0;
} // namespace

int DamagedContactCount()
{
  return LastDamagedContacts;
}

QString DamagedContactsNotice(int count)
{
  if (count == 1)
    return QStringLiteral("1 Kontakt konnte nicht gelesen werden.");
  return QStringLiteral("%1 Kontakte konnten nicht gelesen werden.").arg(count);
}

QList<QStringList> ContactListRows(const QString& category)
{
  QList<QStringList> rows;
  ScanContactListFields([&](const TContactData& c) {
    if (!category.isEmpty() && c.Category != category)
      return;
    rows.append({c.IDNr, ContactDisplayName(c), c.Firma, c.LastName, c.FirstName,
                 JoinShownParts({c.PLZ, c.Place}, QStringLiteral(" ")), c.Street, c.TelNumbers[0], c.Category,
                 c.Priority, c.Activ ? QStringLiteral("x") : QString()});
  });
  return rows;
}

void ScanContactListFields(const std::function<void(const TContactData& contact)>& visit)
{
  // Decoding whole records and keeping them all was most of a fill of thousands of rows
  // (some fifty texts per contact, a list of megabytes in fresh pages): one record at a
  // time, and only the fields a row shows.
  int damaged = 0;
  ContactFile().Scan([&](const char* record, qsizetype) {
    // Garbage would show as a row of odd characters; it is counted and told instead.
    if (ContactRecordDamaged(record)) {
      ++damaged;
      return true;
    }
    TContactData c;
    DecodeContactListFields(record, c);
    ScrambleContactListFields(c);
    visit(c);
    return true;
  });
  LastDamagedContacts = damaged;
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
  std::optional<TContactData> contact;
  try {
    contact = FindContact(id);
  } catch (const Exception&) {
    return false;
  }
  if (contact)
    CurrentContact = *contact;
  if (found)
    *found = contact.has_value();
  return true;
}

std::optional<TContactData> FindContact(const QString& id)
{
  QByteArray record(TContactData::Size, '\0');
  if (!ContactFile().Load(IdKey(id), record.data()))
    return std::nullopt;
  TContactData contact;
  DecodeRecord(record.constData(), contact);
  ScrambleContact(contact);
  return contact;
}

bool DeleteContact(const QString& id)
{
  return DeleteFirst(ContactFile(), IdKey(id));
}

bool DeleteContactWithData(const QString& id, const TContentEdit& groupsEdit)
{
  TDataFolderLock lock(ContactFileName, TDataFolderLock::TAccess::Write);
  // A log that is a link to a place away lies there: removing the link would leave it
  // without its contact, and its number would pass to the next new one. A log this user
  // may not write is not removed either, as no save may change it.
  if (IsValidContactID(id))
    RefuseUnwritable(DataDir + id + QStringLiteral(".met"));
  TFolderChanges changes(DataDir, TFolderChange::ContactDelete);
  const QByteArray contacts = ContactFile().PrepareRemove(IdKey(id));
  if (contacts.isEmpty())
    return false;
  changes.Replace(contacts);
  if (const QByteArray photos = PreparePhotoDelete(id); !photos.isEmpty())
    changes.Replace(photos);
  if (groupsEdit) {
    if (const auto groups = TRecordFile(GroupsFileName, {}).ReadWhole())
      if (const std::optional<QByteArray> edited = groupsEdit(*groups))
        changes.Replace(PrepareReplacement(GroupsFileName, *edited));
  }
  if (IsValidContactID(id)) {
    const QFileInfo log(DataDir + id + QStringLiteral(".met"));
    if (log.exists() || log.isSymLink())
      changes.Remove(log.fileName());
  }
  changes.Commit();
  return true;
}

void SaveContactWithPhoto(const TContactData& contact, const TPhotoChange& photo)
{
  TDataFolderLock lock(ContactFileName, TDataFolderLock::TAccess::Write);
  TFolderChanges changes(DataDir, TFolderChange::ContactSave);
  TContactData stored = contact;
  ScrambleContact(stored);
  changes.Replace(ContactFile().PrepareSave(IdKey(contact.IDNr), EncodeRecord(stored).constData()));
  const TPhotoData entry{contact.IDNr, photo.Link};
  const QByteArray photos = photo.Remove ? PreparePhotoChange(contact.IDNr, nullptr, nullptr)
                                         : PreparePhotoChange(contact.IDNr, &entry, &photo.Picture);
  if (!photos.isEmpty())
    changes.Replace(photos);
  changes.Commit();
}

int ContactRecordCount()
{
  return int(ContactFile().RecordCountHint());
}

void ScanContacts(const std::function<bool(const TContactData& contact, qsizetype index, qsizetype count)>& visit)
{
  const TRecordFile file = ContactFile();
  const qsizetype count = file.RecordCountHint();
  file.Scan([&](const char* record, qsizetype index) {
    TContactData c;
    DecodeRecord(record, c);
    ScrambleContact(c);
    return visit(c, index, count);
  });
}

QList<TContactData> ReadContacts()
{
  QList<TContactData> all = DecodeAll<TContactData>(ContactFile());
  for (TContactData& c : all)
    ScrambleContact(c);
  return all;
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

QStringList TextLines(const QString& text)
{
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n')
      continue;
    lines << text.mid(start, i - start);
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
      ++i;
    start = i + 1;
  }
  lines << text.mid(start);
  // A line break at the end (an import's "Hauptstraße 2=0D=0A") starts no empty line.
  while (lines.size() > 1 && lines.last().trimmed().isEmpty())
    lines.removeLast();
  return lines;
}

bool IsValidDate(const QString& text)
{
  QDate date;
  return TryStrToDate(text, date);
}

bool TryStrToBirthDate(const QString& text, QDate& date)
{
  return TryStrToDate(text, date, TTwoDigitYear::NotAfterToday);
}

bool IsValidBirthDate(const QString& text)
{
  QDate date;
  return TryStrToBirthDate(text, date) && date <= ClockToday();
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
    if (contact.BirthDate.isEmpty() || !TryStrToBirthDate(contact.BirthDate, birth))
      continue;
    if (BirthdayInYear(birth, today.year()) == today)
      return true;
  }
  return false;
}

bool HasBirthdayToday()
{
  return HasBirthdayToday(ClockToday());
}

QString AgeText(const QString& dateText, bool withParens, const QDate& today)
{
  QDate birth;
  if (!TryStrToBirthDate(dateText, birth))
    return {};
  const QString n = QString::number(CalendarAge(birth, today));
  return withParens ? QStringLiteral("(") + n + QStringLiteral(" Jahre)") : n;
}

QString AgeText(const QString& dateText, bool withParens)
{
  return AgeText(dateText, withParens, ClockToday());
}

QString MapServiceUrl = QStringLiteral("https://maps.google.com/maps");
QString MapServiceName = QStringLiteral("Google Maps");

QString MapQueryUrl(const QString& place, const QString& street)
{
  // Encoded as a whole, so "&", "#" or "?" in an address stay part of the query.
  const QByteArray query = QUrl::toPercentEncoding(place + QLatin1Char(',') + street);
  return MapServiceUrl + QStringLiteral("?q=") + QString::fromLatin1(query);
}
