// The routines every data file shares: the scrambler and the creation of missing files.
#include "FuncUnit.h"
#include "FuncRecords.h"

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
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <cstring>
#include <vector>

#include <sys/file.h>
#include <unistd.h>

using namespace FuncDetail;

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

constexpr unsigned char ScrambleByteByRule(unsigned char b, std::size_t position)
{
  const TAlphabet& a = position == 1 ? FirstAlphabet : OtherAlphabet;
  const int i = a.Index[b];
  if (i < 0)
    return b;
  const int k = Keys[(position - 1) % Keys.size()];
  return a.Chars[((k - i) % a.Size + a.Size) % a.Size];
}

// The rule above as tables, worked out when compiling: the list reads some 150 scrambled
// characters per contact, and two divisions per character were most of the unscrambling.
// Row 0 is position 1; row p (1..64) serves every position q >= 2 with (q - 1) % 64 == p % 64.
struct TScrambleTables {
  std::array<std::array<unsigned char, 256>, 65> Rows{};
};

constexpr TScrambleTables MakeScrambleTables()
{
  TScrambleTables t{};
  for (std::size_t row = 0; row < t.Rows.size(); ++row)
    for (int b = 0; b < 256; ++b)
      t.Rows[row][b] = ScrambleByteByRule(static_cast<unsigned char>(b), row + 1);
  return t;
}

constexpr TScrambleTables ScrambleTables = MakeScrambleTables();

unsigned char ScrambleByte(unsigned char b, qsizetype position)
{
  // Position 65 has the key of position 1 but the full alphabet: rows 1..64 repeat.
  const std::size_t row = position == 1 ? 0 : std::size_t(position - 2) % 64 + 1;
  return ScrambleTables.Rows[row][b];
}


} // namespace

// =======================================================================================
// Scrambling

namespace {
// In place: a contact has some forty texts, and the whole file is read for the list, so a
// new string per text (most of them empty) cost more than the scrambling.
void ScrambleInPlace(QString& text)
{
  if (text.isEmpty()) {
    // Empty, never null, as a scrambled text has always been.
    if (text.isNull())
      text = QString(0, Qt::Uninitialized);
    return;
  }
  QChar* chars = text.data();
  for (qsizetype i = 0; i < text.size(); ++i)
    chars[i] = Win1252Char(ScrambleByte(Win1252Byte(chars[i].unicode()), i + 1));
}
} // namespace

QString ScrambleText(const QString& text)
{
  QString out = text;
  ScrambleInPlace(out);
  return out;
}

void ScrambleContact(TContactData& c)
{
  for (QString* f : {&c.Category, &c.Priority, &c.Firma, &c.Salut, &c.Title, &c.Salutation,
                     &c.FirstName, &c.LastName, &c.Street, &c.PLZ, &c.Place, &c.State, &c.Country,
                     &c.BirthDate, &c.BirthName, &c.MariStat, &c.National, &c.Confession, &c.Job})
    ScrambleInPlace(*f);
  for (int i = 0; i < 5; ++i) {
    ScrambleInPlace(c.TelNames[i]);
    ScrambleInPlace(c.TelNumbers[i]);
  }
  for (QString* f : {&c.EMail, &c.Website, &c.BankHolder, &c.BankName, &c.BankCode,
                     &c.BankNumber, &c.BankIBAN, &c.BankBIC})
    ScrambleInPlace(*f);
  for (QString& f : c.SelfDef)
    ScrambleInPlace(f);
  ScrambleInPlace(c.Create);
  ScrambleInPlace(c.Update);
}

void ScrambleContactListFields(TContactData& c)
{
  // The list's pass decodes eleven of some fifty fields; making the thirty left empty
  // into empty texts cost an allocation each, more than the pass's unscrambling.
  for (QString* f : {&c.Category, &c.Priority, &c.Firma, &c.FirstName, &c.LastName, &c.Street, &c.PLZ,
                     &c.Place, &c.TelNumbers[0]})
    ScrambleInPlace(*f);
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

void ShowSaveFitNotice(const TWin1252Fit& fit, TFitPlace place)
{
  if (fit.Replaced > 0)
    ShowMessageBox(Win1252SaveNotice(fit, place), MB::ICONINFORMATION, MB::OK);
}

namespace {

// Whether nobody holds the data folder at this moment, not even a reader. The start's first
// lock is exclusive then, as it always was (the sweep of what a killed run left goes with
// it); while another program reads the folder, a colleague's backup say, the start reads
// beside it and takes the exclusive lock only for what it must change.
bool DataFolderFreeNow()
{
  const TFolderFlock probe = FlockFolder(QFileInfo(TermFileName).path(), TFolderLockPolicy{true, 1, false});
  if (probe.State != TFolderFlock::TState::Locked)
    return false;
  ::flock(probe.Fd, LOCK_UN);
  ::close(probe.Fd);
  return true;
}

} // namespace

void CreateMissingDataFiles()
{
  // Only a file that is missing is made, under the exclusive lock, where everything is
  // looked at again; nearly every start beside a colleague's backup finds every file there.
  if (!DataFolderFreeNow()) {
    const TDataFolderLock look(TermFileName, TDataFolderLock::TAccess::Read);
    if (look.ReadOnly() || (NameTaken(TermFileName) && NameTaken(TaskFileName) && NameTaken(PhotoFileName) &&
                            NameTaken(ContactFileName)))
      return;
  }
  TDataFolderLock lock(TermFileName, TDataFolderLock::TAccess::Change);
  // A write-protected folder is only read; what is missing there stays missing.
  if (lock.ReadOnly())
    return;
  // A link whose target is away is no missing file: a new one in its place would take
  // the saves that belong in the user's own file, which comes back beside it later.
  for (const QString& name : {TermFileName, TaskFileName, PhotoFileName})
    if (!NameTaken(name))
      WriteFileAtomically(name, QByteArray());
  if (!NameTaken(ContactFileName)) {
    QByteArray header(PasswordHeaderSize, '\0');
    PutShortString(header.data(), 20, ScrambleText(StartPassword));
    WriteFileAtomically(ContactFileName, header);
  }
}

namespace {

// Every data file of the data folder, for the start's notices: the fixed files and the
// contact logs.
QStringList FolderDataFiles()
{
  QStringList names{TermFileName, ContactFileName, TaskFileName, PhotoFileName, OwnDataFileName, GroupsFileName, PinBoardFileName};
  static const QRegularExpression logName(QStringLiteral("^[0-9]{6}\\.met$"));
  for (const QString& name : QDir(DataDir).entryList(QDir::System | QDir::Files | QDir::Hidden, QDir::Name))
    if (logName.match(name).hasMatch())
      names << DataDir + name;
  return names;
}

} // namespace

QString UnreachableDataFilesNotice(QStringList* unreachable)
{
  QStringList lines;
  for (const QString& name : FolderDataFiles())
    if (!name.isEmpty())
      if (const QString reason = UnreachableLinkReason(name); !reason.isEmpty()) {
        lines << QStringLiteral("Datei %1 kann nicht gelesen werden. %2").arg(name, reason);
        if (unreachable)
          *unreachable << name;
      }
  if (lines.isEmpty())
    return {};
  return lines.join(QLatin1Char('\n')) +
         QStringLiteral("\n\nBis das Ziel wieder erreichbar ist, erscheinen diese Dateien leer, es wird nichts "
                        "in sie geschrieben und an ihrer Stelle nichts Neues angelegt.");
}

QString SecondNameDataFilesNotice()
{
  QStringList lines;
  for (const QString& name : FolderDataFiles())
    if (!name.isEmpty())
      if (const QString reason = SecondNameReason(name); !reason.isEmpty())
        lines << QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(name, reason);
  if (lines.isEmpty())
    return {};
  return lines.join(QLatin1Char('\n')) +
         QStringLiteral("\n\nDiese Dateien werden gelesen; geschrieben wird in sie erst wieder, wenn sie nur noch einen "
                        "Namen haben.");
}

namespace {

// "1 Termin konnte nicht gelesen werden." as the appointment tab says it.
QString OneUnreadable(const TRecordFile& file)
{
  const QString name = file.FileName();
  if (name == TermFileName)
    return DamagedTermsNotice(1);
  if (name == ContactFileName)
    return DamagedContactsNotice(1);
  if (name == TaskFileName)
    return QStringLiteral("1 Aufgabe konnte nicht gelesen werden.");
  return QStringLiteral("1 Eintrag der Kontaktdokumentation konnte nicht gelesen werden.");
}

QString DamageNotice(const TRecordFile& file, qint64 recordSize, const TDamageSetAside& damage)
{
  const QString kept = damage.KeptAs.isEmpty()
                           ? QStringLiteral("Der Datenordner kann jetzt nicht geschrieben werden: Die Datei bleibt, "
                                            "wie sie ist.")
                           : QStringLiteral("Die beschädigten Bytes sind in %1 aufbewahrt.").arg(damage.KeptAs);
  if (damage.InHeader)
    return QStringLiteral("Die Kontaktdatei %1 ist beschädigt: Sie ist %2 Bytes lang, ihr Kennwortkopf allein braucht "
                          "%3 Bytes. Kontakte und ein Kennwortschutz sind darin nicht zu lesen. %4%5")
        .arg(file.FileName())
        .arg(damage.Bytes)
        .arg(PasswordHeaderSize)
        .arg(kept, damage.KeptAs.isEmpty() ? QStringLiteral(" Sie wird gelesen, als wäre sie leer.")
                                           : QStringLiteral(" Die Kontaktdatei ist neu angelegt, ohne Kennwort."));
  return QStringLiteral("%1 Der letzte Eintrag der Datei %2 ist unvollständig (%3 von %4 Bytes). %5")
      .arg(OneUnreadable(file), file.FileName())
      .arg(damage.Bytes)
      .arg(recordSize)
      .arg(kept);
}

} // namespace

QStringList SetAsideDamagedRecordFiles()
{
  // Beside another program's read, a read: a file turns the lock exclusive only where it
  // has a damaged tail to set aside.
  TDataFolderLock lock(TermFileName,
                       DataFolderFreeNow() ? TDataFolderLock::TAccess::Change : TDataFolderLock::TAccess::Read);
  std::vector<std::pair<TRecordFile, qint64>> files{{TermFile(), TTermData::Size},
                                                    {ContactFile(), TContactData::Size},
                                                    {TaskFile(), TTaskData::Size}};
  static const QRegularExpression logName(QStringLiteral("^[0-9]{6}\\.met$"));
  for (const QString& name : QDir(DataDir).entryList(QDir::Files | QDir::Hidden, QDir::Name))
    if (logName.match(name).hasMatch())
      files.push_back({TRecordFile(DataDir + name, MeetLayout), TMeetData::Size});
  QStringList notices;
  for (const auto& [file, recordSize] : files) {
    // Only regular files (also through a link): a link that leads nowhere has its own
    // notice, and what is no file is refused by the first read that needs it.
    if (!QFileInfo(file.FileName()).isFile())
      continue;
    try {
      if (const TDamageSetAside damage = file.SetAsideDamage(); damage.Bytes > 0)
        notices << DamageNotice(file, recordSize, damage);
    } catch (const Exception& e) {
      // Nothing changed then; a write that would go over the damage keeps it first.
      notices << e.Message();
    }
  }
  return notices;
}

bool IsFileUnavailable(const QString& fileName)
{
  return !QFile::exists(fileName) || !TDataFolderLock::TryLockNow(fileName);
}

