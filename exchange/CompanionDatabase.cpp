#include "CompanionDatabase.h"
#include "DataBackup.h"
#include "ExchangeText.h"
#include "HeldFileDatabase.h"

#include "DataFolderLock.h"
#include "ErrorReasons.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "KVT_Utils.h"
#include "PhotoEntries.h"
#include "SafeSave.h"
#include "Services.h"
#include "VarUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <variant>
#include <vector>

const char* const CompanionFileName = "Orbisto.db";

namespace {

// Blanks and control characters off both ends, as the code tables compare.
QString TrimControls(const QString& text)
{
  qsizetype first = 0, last = text.size();
  while (first < last && text[first].unicode() <= ' ')
    ++first;
  while (last > first && text[last - 1].unicode() <= ' ')
    --last;
  return text.mid(first, last - first);
}

int Code(const QString& text, std::initializer_list<std::pair<const char*, int>> table, int other)
{
  const QString t = TrimControls(text);
  for (const auto& [name, code] : table)
    if (t == QString::fromUtf8(name))
      return code;
  return other;
}

const char* const CreateStatements[] = {
    "CREATE TABLE IF NOT EXISTS Contacts (Contact_ID TEXT PRIMARY KEY,Group_ID TEXT,IDNr TEXT,Activ TINYINT,"
    "Category TINYINT,Priority TINYINT,Firma TEXT,Salut TEXT,Title TEXT,Salutation TEXT,FirstName TEXT,"
    "LastName TEXT,Street TEXT,PLZ TEXT,Place TEXT,State TEXT,Country TEXT,BirthDate TEXT,BirthName TEXT,"
    "MariStat TINYINT,National TEXT,Confession TINYINT,Job TEXT,TelName1 TEXT,TelName2 TEXT,TelName3 TEXT,"
    "TelName4 TEXT,TelName5 TEXT,TelNumber1 TEXT,TelNumber2 TEXT,TelNumber3 TEXT,TelNumber4 TEXT,"
    "TelNumber5 TEXT,EMail TEXT,Website TEXT,BankHolder TEXT,BankName TEXT,BankIBAN TEXT,BankBIC TEXT,"
    "Description TEXT,SelfDefName1 TEXT,SelfDefName2 TEXT,SelfDefName3 TEXT,SelfDefName4 TEXT,"
    "SelfDefName5 TEXT,SelfDefText1 TEXT,SelfDefText2 TEXT,SelfDefText3 TEXT,SelfDefText4 TEXT,"
    "SelfDefText5 TEXT,Created TEXT,Updated TEXT)",
    "CREATE TABLE IF NOT EXISTS Photos (Photo_ID TEXT PRIMARY KEY,Contact_ID TEXT,Link TEXT,Photo BLOB)",
    "CREATE TABLE IF NOT EXISTS Meetings (Meet_ID TEXT PRIMARY KEY,Contact_ID TEXT,Date TEXT,Time TEXT,"
    "Typ TINYINT,Way TINYINT,User TEXT,Note TEXT)",
    "CREATE TABLE IF NOT EXISTS Groups (Group_ID TEXT PRIMARY KEY,Title TEXT,Color TEXT)",
    "CREATE TABLE IF NOT EXISTS Termine(Termin_ID TEXT PRIMARY KEY,Contact_ID TEXT,Date TEXT,Time TEXT,"
    "Period TINYINT,Contact TEXT,Title TEXT,Location TEXT,Description TEXT,Stamp TINYINT,Remind TINYINT,"
    "RemDate TEXT,RemTime TEXT,Color TEXT)",
    "CREATE TABLE IF NOT EXISTS Tasks (Task_ID TEXT PRIMARY KEY,Contact_ID TEXT,Sector_ID TEXT,"
    "Description TEXT,Priority TINYINT,Complete INTEGER,TaskDate TEXT,CloseDate TEXT)",
    "CREATE TABLE IF NOT EXISTS Sectors (Sector_ID TEXT PRIMARY KEY,Title TEXT,Color TEXT)",
};

// Whether a JPEG decoder could read the picture's header: the start marker, then marker
// segments that fit the bytes up to a frame header with a size and its components, and
// the start of the picture data after it. Walking the markers costs nothing beside the
// insert, where a decoder per photo would.
bool CompanionJpegHeaderReadable(QByteArrayView jpeg)
{
  const auto* b = reinterpret_cast<const unsigned char*>(jpeg.data());
  const qsizetype n = jpeg.size();
  if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
    return false;
  bool frame = false;
  qsizetype pos = 2;
  while (pos + 1 < n) {
    if (b[pos] != 0xFF)
      return false;
    while (pos + 1 < n && b[pos + 1] == 0xFF) // fill bytes before a marker
      ++pos;
    if (pos + 1 >= n)
      return false;
    const unsigned char marker = b[pos + 1];
    pos += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
      continue; // no segment follows these
    if (marker == 0xD8 || marker == 0xD9 || pos + 2 > n)
      return false;
    const qsizetype length = (qsizetype(b[pos]) << 8) | b[pos + 1];
    if (length < 2 || pos + length > n)
      return false;
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (length < 8)
        return false;
      const int height = (b[pos + 3] << 8) | b[pos + 4];
      const int width = (b[pos + 5] << 8) | b[pos + 6];
      const int components = b[pos + 7];
      if (height == 0 || width == 0 || components < 1 || components > 4 || length < 8 + 3 * components)
        return false;
      frame = true;
    }
    if (marker == 0xDA)
      return frame;
    pos += length;
  }
  return false;
}

struct TFixedRow {
  const char* Title;
  const char* Color;
};
constexpr TFixedRow DefaultGroups[] = {
    {"Familie", "#005499"}, {"Freunde", "#026802"}, {"Hobby", "#562685"}, {"Beruf", "#BC2E1B"}, {"Verein", "#1C6367"},
};
constexpr TFixedRow DefaultSectors[] = {
    {"Kunden", "#005499"},  {"Organisation", "#BC2E1B"}, {"Marketing", "#026802"}, {"Service", "#562685"},
    {"Vertrieb", "#1C6367"}, {"Medien", "#80275D"},      {"Forschung", "#5C6A22"},
};

[[noreturn]] void ThrowSql(sqlite3* db)
{
  throw Exception(S("Fehler in der Datenbank: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

// A bound value: text (a null QString binds NULL), a whole number or bytes.
using TValue = std::variant<QString, qint64, QByteArray>;

class TStatement {
public:
  TStatement(sqlite3* db, const QString& sql) : FDb(db)
  {
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &FStmt, nullptr) != SQLITE_OK)
      ThrowSql(db);
  }
  ~TStatement() { sqlite3_finalize(FStmt); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  void Run(const std::vector<TValue>& values)
  {
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
    for (int i = 0; i < int(values.size()); ++i) {
      const int n = i + 1;
      int rc = SQLITE_OK;
      if (const auto* text = std::get_if<QString>(&values[i])) {
        if (text->isNull()) {
          rc = sqlite3_bind_null(FStmt, n);
        } else {
          const QByteArray utf8 = text->toUtf8();
          rc = sqlite3_bind_text(FStmt, n, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
      } else if (const auto* number = std::get_if<qint64>(&values[i])) {
        rc = sqlite3_bind_int64(FStmt, n, *number);
      } else {
        const auto& bytes = std::get<QByteArray>(values[i]);
        // values outlive the step, and the next Run clears the bindings before it binds:
        // the photo bytes need no second copy.
        rc = sqlite3_bind_blob64(FStmt, n, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_STATIC);
      }
      if (rc != SQLITE_OK)
        ThrowSql(FDb);
    }
    if (sqlite3_step(FStmt) != SQLITE_DONE)
      ThrowSql(FDb);
  }

private:
  sqlite3* FDb;
  sqlite3_stmt* FStmt = nullptr;
};

// One transaction per table, committed whichever way the step ends.
class TTableTransaction {
public:
  explicit TTableTransaction(sqlite3* db) : FDb(db)
  {
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
      ThrowSql(db);
  }
  ~TTableTransaction() { sqlite3_exec(FDb, "COMMIT", nullptr, nullptr, nullptr); }
  TTableTransaction(const TTableTransaction&) = delete;
  TTableTransaction& operator=(const TTableTransaction&) = delete;

private:
  sqlite3* FDb;
};

// The keys of one table: the first from the table itself, each next one counted on.
class TKeys {
public:
  TKeys(sqlite3* db, const char* prefix, const char* table, const char* column, const char* message)
      : FDb(db), FPrefix(QString::fromLatin1(prefix)), FTable(QString::fromLatin1(table)),
        FColumn(QString::fromLatin1(column)), FMessage(S(message))
  {
  }
  // The next key; empty text after the key message when there is none.
  QString Next(bool withMessage = true)
  {
    if (!FNumber) {
      const QString first = NextPrefixedId(FDb, FPrefix, FTable, FColumn);
      bool ok = false;
      const qint64 n = first.mid(FPrefix.size()).toLongLong(&ok);
      if (first.isEmpty() || !ok) {
        if (withMessage)
          ShowMessageBox(FMessage, MB::ICONSTOP, MB::OK);
        return {};
      }
      FNumber = n;
      return first;
    }
    ++*FNumber;
    return FormatPrefixedId(FPrefix, QString::number(*FNumber));
  }

private:
  sqlite3* FDb;
  QString FPrefix, FTable, FColumn, FMessage;
  std::optional<qint64> FNumber;
};

// A text column's value: empty text, never NULL.
QString Text(const QString& s)
{
  return s.isNull() ? QString(QLatin1String("")) : s;
}

QString Placeholders(int n)
{
  QStringList marks;
  for (int i = 0; i < n; ++i)
    marks << QStringLiteral("?");
  return marks.join(QLatin1Char(','));
}

QString InsertSql(const char* table, const QStringList& columns)
{
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
      .arg(QString::fromLatin1(table), columns.join(QLatin1Char(',')), Placeholders(int(columns.size())));
}

QStringList ContactColumns()
{
  QStringList c = {"Contact_ID", "Group_ID", "IDNr", "Activ", "Category", "Priority", "Firma", "Salut", "Title",
                   "Salutation", "FirstName", "LastName", "Street", "PLZ", "Place", "State", "Country", "BirthDate",
                   "BirthName", "MariStat", "National", "Confession", "Job"};
  for (int i = 1; i <= 5; ++i)
    c << QStringLiteral("TelName%1").arg(i);
  for (int i = 1; i <= 5; ++i)
    c << QStringLiteral("TelNumber%1").arg(i);
  c << "EMail" << "Website" << "BankHolder" << "BankName" << "BankIBAN" << "BankBIC" << "Description";
  for (int i = 1; i <= 5; ++i)
    c << QStringLiteral("SelfDefName%1").arg(i);
  for (int i = 1; i <= 5; ++i)
    c << QStringLiteral("SelfDefText%1").arg(i);
  c << "Created" << "Updated";
  return c;
}

} // namespace

// =======================================================================================

int CategoryCode(const QString& t)
{
  return Code(t, {{"Keine", 0}, {"Privat", 1}, {"Geschäftlich", 2}, {"Allgemein", 3}}, 0);
}
int ContactPriorityCode(const QString& t) { return Code(t, {{"Normal", 0}, {"Wichtig", 1}}, 0); }
int MariStatCode(const QString& t)
{
  return Code(t, {{"ledig", 1}, {"verheiratet", 2}, {"verwitwet", 3}, {"geschieden", 4}}, 0);
}
int ConfessionCode(const QString& t)
{
  return Code(t, {{"evangelisch", 1}, {"katholisch", 2}, {"protestantisch", 3}, {"Islam", 4}, {"Atheist", 5}}, 0);
}
int MeetTypCode(const QString& t)
{
  return Code(t, {{"mündlich", 1}, {"schriftlich", 2}, {"persönlich", 3}, {"telefonisch", 4}, {"per E-Mail", 5},
                  {"per Fax", 6}, {"per SMS", 7}}, 0);
}
int MeetWayCode(const QString& t) { return Code(t, {{"Eingang", 0}, {"Ausgang", 1}, {"Unbekannt", 2}}, 2); }
int TaskPriorityCode(const QString& t) { return Code(t, {{"Normal", 0}, {"Dringend", 1}}, 0); }

int TaskCompleteValue(const QString& text)
{
  QString t = text;
  t.remove(QLatin1Char('%'));
  bool ok = false;
  const int n = TrimControls(t).toInt(&ok);
  return ok && n >= 0 && n <= 100 ? n : 0;
}

QString IsoDateOrNull(const QString& text)
{
  QDate d;
  if (TrimControls(text).isEmpty() || !TryStrToDate(text, d) || !d.isValid())
    return {};
  // The ISO form needs no locale: a format pattern asks the calendar and the locale for
  // every one of the fifty thousand appointments' dates.
  if (d.year() >= 0 && d.year() <= 9999)
    return d.toString(Qt::ISODate);
  return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString IsoTimeOrNull(const QString& text)
{
  QTime t;
  if (TrimControls(text).isEmpty() || !TryStrToTime(text, t) || !t.isValid())
    return {};
  return QTime(t.hour(), t.minute()).toString(Qt::ISODate);
}

QString FormatPrefixedId(const QString& prefix, const QString& numberText)
{
  return prefix + numberText.rightJustified(6, QLatin1Char('0'));
}

QString NextPrefixedId(sqlite3* db, const QString& prefix, const QString& table, const QString& keyColumn)
{
  // The names are the program's own constants; the prefix is bound as a value.
  sqlite3_stmt* stmt = nullptr;
  const QByteArray sql = QStringLiteral("SELECT MAX(CAST(ltrim(%1, ?) AS INTEGER)) + 1 AS ID FROM %2")
                             .arg(keyColumn, table)
                             .toUtf8();
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
    ThrowSql(db);
  const QByteArray p = prefix.toUtf8();
  sqlite3_bind_text(stmt, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
  QString number = QStringLiteral("1");
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))).trimmed();
    if (!text.isEmpty())
      number = text;
  } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    sqlite3_finalize(stmt);
    ThrowSql(db);
  }
  sqlite3_finalize(stmt);
  return FormatPrefixedId(prefix, number);
}

TCompanionExport::~TCompanionExport()
{
  Close();
}

QString TCompanionExport::TemporaryFile() const
{
  return FExportFile + QStringLiteral(".~tmp");
}

namespace {

QByteArray CompanionTemporaryName(const QByteArray& name)
{
  return name + ".~tmp";
}

} // namespace

bool TCompanionExport::TemporaryIsOurs() const
{
  struct stat st {};
  return FFolder && ::fstatat(FFolder->Fd, FTempName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(st.st_mode) && st.st_dev == FTempDev && st.st_ino == FTempIno;
}

void TCompanionExport::Close()
{
  // SQLite first: closing another descriptor of its file would drop its locks.
  if (FDb)
    sqlite3_close_v2(FDb);
  FDb = nullptr;
  // What was written without a commit never replaces the old file; what stands under
  // the temporary's name now is removed only when it is still this run's.
  if (FOpen && TemporaryIsOurs())
    ::unlinkat(FFolder->Fd, FTempName.constData(), 0);
  FOpen = false;
  if (FFd >= 0)
    ::close(FFd);
  FFd = -1;
  FFolder.reset();
}

bool TCompanionExport::Commit()
{
  if (!FOpen)
    return false;
  const bool closed = !FDb || sqlite3_close(FDb) == SQLITE_OK;
  if (closed)
    FDb = nullptr;
  // The commits waited for no disk flush; the whole file reaches the disk once, before the
  // rename makes it the one the phone app finds.
  bool ok = closed && ::fsync(FFd) == 0;
  ok = ok && !(FCommitFault && FCommitFault());
  // Renamed by its name: only while that name still holds the file SQLite wrote.
  ok = ok && TemporaryIsOurs();
  ok = ok && ::renameat(FFolder->Fd, FTempName.constData(), FFolder->Fd, FName.constData()) == 0;
  if (!ok) {
    Close();
    ShowMessageBox(S("Die Datenbankdatei konnte nicht erstellt werden!"), MB::ICONSTOP, MB::OK);
    return false;
  }
  FOpen = false;
  // The file is whole and in place; a folder that cannot be flushed risks only the rename
  // at a power cut, after which the former export stands and can be made again.
  try {
    SyncFolderAt(FFolder->Fd, FFolder->Path);
  } catch (const Exception&) {
  }
  Close();
  return true;
}

bool TCompanionExport::CreateExportDatabase()
{
  Close();
  const auto refuse = [this](const QString& reason) {
    Close();
    ShowMessageBox(S("Die Datenbankdatei kann nicht angelegt werden: %1").arg(reason), MB::ICONSTOP, MB::OK);
    return false;
  };
  // The folder walked once; the file's own name is not followed (a link there is
  // replaced by the new file, as a rename does).
  const TResolvedFile where = ResolveFile(QFile::encodeName(FExportFile), false);
  if (const QString why = UnreachedReason(where); !why.isEmpty())
    return refuse(why);
  const int at = where.Folder->Fd;
  // The old file stays where it is until the new one is complete; only a folder under its
  // name cannot be replaced.
  struct stat st {};
  if (::fstatat(at, where.Name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode) &&
      !S_ISLNK(st.st_mode))
    return false;
  // A leftover of an interrupted run, or a link someone put there: gone, never followed.
  const QByteArray tempName = CompanionTemporaryName(where.Name);
  if (::fstatat(at, tempName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      ((!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) || ::unlinkat(at, tempName.constData(), 0) != 0))
    return false;
  const TTemporaryBeside temp = CreateTemporaryBeside(at, where.Name, CompanionTemporaryName, where.Folder->Path);
  if (temp.Fd < 0)
    return refuse(SystemErrorText(temp.Err));
  FFolder = where.Folder;
  FName = where.Name;
  FTempName = temp.Name;
  FFd = temp.Fd;
  FOpen = true;
  if (::fstat(FFd, &st) != 0)
    return refuse(SystemErrorText(errno));
  FTempDev = st.st_dev;
  FTempIno = st.st_ino;
  if (FOpenStep)
    FOpenStep("temporary-made");
  const QByteArray path = (FFolder->Path == "/" ? QByteArray() : FFolder->Path) + '/' + FTempName;
  // SQLite works on the held descriptor itself and opens, looks for and removes nothing by
  // any name (HeldFileDatabase.h): whatever the folder's path or the temporary's name
  // lead to meanwhile, the contacts go into the file this run made, and no other file
  // anywhere is made, touched or removed for it.
  sqlite3* db = nullptr;
  int rc = OpenHeldFileDatabase(FFd, path, &db);
  if (FOpenStep)
    FOpenStep("sqlite-opened");
  // A new file under a temporary name that every failure throws away: a crash or a failed
  // step leaves the old file as it was, so no journal is kept and the commits wait for no
  // disk flush; Commit flushes the whole file once. The page cache stays small: the pages
  // go on to the file (the system's cache) as they fill instead of first into 30 MB of
  // fresh process memory, whose page faults made a process's first export twice as slow
  // as the next. Pages of 16 KB hold the contact rows and photos with a quarter of the
  // page bookkeeping; any SQLite reads them. The connection is the file's only one: in
  // exclusive locking mode it never reads its first page anew at a transaction.
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(db,
                      "PRAGMA page_size=16384; PRAGMA synchronous=OFF; PRAGMA cache_size=-512; "
                      "PRAGMA locking_mode=EXCLUSIVE",
                      nullptr, nullptr, nullptr);
  // A name exchanged since the making would have the rename put someone else's file in
  // the export's place: the run stops here, before a row is written.
  if (rc == SQLITE_OK && !TemporaryIsOurs()) {
    sqlite3_close_v2(db);
    return refuse(S("Die Datei %1 wurde während des Anlegens durch eine andere ersetzt.")
                      .arg(QFile::decodeName(path)));
  }
  for (const char* statement : CreateStatements) {
    if (rc != SQLITE_OK)
      break;
    rc = sqlite3_exec(db, statement, nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : S("Zu wenig Arbeitsspeicher.");
    sqlite3_close_v2(db);
    return refuse(text);
  }
  FDb = db;
  return true;
}

bool TCompanionExport::ExportContacts()
{
  FIDList.clear();
  FIDNamesList.clear();
  FKeyById.clear();
  FKeyByName.clear();
  const QList<TContactData> contacts = ReadContacts();
  TTableTransaction transaction(FDb);
  TStatement insert(FDb, InsertSql("Contacts", ContactColumns()));
  TKeys keys(FDb, "CT", "Contacts", "Contact_ID", "Fehler beim Erstellen einer \"Contact_ID\"!");
  for (const TContactData& c : contacts) {
    const QString key = keys.Next();
    if (key.isEmpty())
      return false;
    std::vector<TValue> v = {key, Text({}), Text(c.IDNr), qint64(c.Activ ? 1 : 0), qint64(CategoryCode(c.Category)),
                             qint64(ContactPriorityCode(c.Priority))};
    for (const QString* s : {&c.Firma, &c.Salut, &c.Title, &c.Salutation, &c.FirstName, &c.LastName, &c.Street,
                             &c.PLZ, &c.Place, &c.State, &c.Country})
      v.emplace_back(Text(*s));
    v.emplace_back(IsoDateOrNull(c.BirthDate));
    v.emplace_back(Text(c.BirthName));
    v.emplace_back(qint64(MariStatCode(c.MariStat)));
    v.emplace_back(Text(c.National));
    v.emplace_back(qint64(ConfessionCode(c.Confession)));
    v.emplace_back(Text(c.Job));
    for (const QString& s : c.TelNames)
      v.emplace_back(Text(s));
    for (const QString& s : c.TelNumbers)
      v.emplace_back(Text(s));
    for (const QString* s : {&c.EMail, &c.Website, &c.BankHolder, &c.BankName, &c.BankIBAN, &c.BankBIC, &c.Description})
      v.emplace_back(Text(*s));
    for (const QString& s : SelfDefNames)
      v.emplace_back(Text(s));
    for (const QString& s : c.SelfDef)
      v.emplace_back(Text(s));
    v.emplace_back(IsoDateOrNull(c.Create));
    v.emplace_back(IsoDateOrNull(c.Update));
    insert.Run(v);
    const QString id = c.IDNr.trimmed();
    const QString name = ContactDisplayName(c);
    FIDList << id + QLatin1Char('#') + key;
    FIDNamesList << name + QLatin1Char('#') + key;
    // The first contact of an ID or a name keeps it, as a walk from the top finds it first.
    if (!FKeyById.contains(id))
      FKeyById.insert(id, key);
    const QString nameKey = ContactNameKey(name);
    if (!FKeyByName.contains(nameKey))
      FKeyByName.insert(nameKey, key);
  }
  return true;
}

QString TCompanionExport::FindContactIdByIdNr(const QString& idNr) const
{
  return FKeyById.value(idNr);
}

QString TCompanionExport::FindContactIdByName(const QString& name) const
{
  // An appointment stored before the display name lost its separator before an empty
  // place still finds its contact.
  return FKeyByName.value(ContactNameKey(name));
}

bool TCompanionExport::ExportPhotos()
{
  TTableTransaction transaction(FDb);
  TStatement insert(FDb, InsertSql("Photos", {"Photo_ID", "Contact_ID", "Link", "Photo"}));
  TKeys keys(FDb, "PT", "Photos", "Photo_ID", "Fehler beim Erstellen einer \"Photo_ID\"!");
  bool ok = true;
  // The pictures are bound where they lie in the store's bytes: five thousand copies cost
  // more than the inserts.
  ForEachPhotoEntry([&](const TPhotoData& photo, QByteArrayView jpeg) {
    if (!ok)
      return;
    // The bytes go over unchanged, so the phone must be able to read them: a damaged
    // picture ends the step with its reason instead of vanishing from the export.
    if (!CompanionJpegHeaderReadable(jpeg))
      throw Exception(S("Das Foto des Kontakts %1 kann nicht übernommen werden: "
                        "der Kopf des JPEG-Bildes ist nicht lesbar.")
                          .arg(photo.IDNr));
    const QString key = keys.Next();
    if (key.isEmpty()) {
      ok = false;
      return;
    }
    insert.Run({key, FindContactIdByIdNr(photo.IDNr), Text(photo.Link),
                QByteArray::fromRawData(jpeg.data(), jpeg.size())});
  });
  return ok;
}

bool TCompanionExport::ExportAppointments()
{
  const QList<TTermData> terms = ReadTerms();
  TTableTransaction transaction(FDb);
  TStatement insert(FDb, InsertSql("Termine", {"Termin_ID", "Contact_ID", "Date", "Time", "Period", "Contact", "Title",
                                               "Location", "Description", "Stamp", "Remind", "RemDate", "RemTime",
                                               "Color"}));
  TKeys keys(FDb, "TM", "Termine", "Termin_ID", "Fehler beim Erstellen einer \"Termin_ID\"!");
  for (const TTermData& t : terms) {
    const QString key = keys.Next();
    if (key.isEmpty())
      return false;
    const QString contact = Text(t.Contact);
    const QString title = TrimControls(t.Description).isEmpty() ? contact : t.Description;
    insert.Run({key, FindContactIdByName(t.Contact), IsoDateOrNull(t.Termin_Date), IsoTimeOrNull(t.Termin_Time),
                qint64(t.Period), contact, title, Text({}), Text({}), qint64(t.Stamp ? 1 : 0), qint64(0),
                Text({}), Text({}), QString("#005499")});
  }
  return true;
}

bool TCompanionExport::ExportMeetings()
{
  TTableTransaction transaction(FDb);
  TStatement insert(FDb, InsertSql("Meetings", {"Meet_ID", "Contact_ID", "Date", "Time", "Typ", "Way", "User", "Note"}));
  TKeys keys(FDb, "MT", "Meetings", "Meet_ID", "Fehler beim Erstellen einer \"Meet_ID\"!");
  // One look at the folder instead of a locked look per contact: most have no log. The
  // folder stays locked for the whole step, so the log reads share that one lock instead
  // of taking and giving it back hundreds of times.
  const TDataFolderLock lock(ContactFileName);
  const QStringList logNames = QDir(DataDir).entryList({QStringLiteral("*.met")}, QDir::Files);
  const QSet<QString> logs(logNames.begin(), logNames.end());
  for (const QString& entry : FIDList) {
    const QString idNr = entry.left(entry.size() - 9);
    const QString contactKey = entry.right(8);
    // Only a six-digit ID ever becomes part of a path.
    if (!IsValidContactID(idNr) || !logs.contains(idNr + QStringLiteral(".met")))
      continue;
    for (const QStringList& m : MeetListRows(idNr)) {
      const QString key = keys.Next();
      if (key.isEmpty())
        return false;
      insert.Run({key, contactKey, IsoDateOrNull(m[0]), IsoTimeOrNull(m[1]), qint64(MeetTypCode(m[2])),
                  qint64(MeetWayCode(m[3])), Text(m[4]), Text(m[5])});
    }
  }
  return true;
}

bool TCompanionExport::ExportTasks()
{
  const QList<TTaskData> tasks = QFileInfo::exists(TaskFileName) ? ReadTasks() : QList<TTaskData>();
  TTableTransaction transaction(FDb);
  TStatement insert(FDb, InsertSql("Tasks", {"Task_ID", "Contact_ID", "Sector_ID", "Description", "Priority",
                                             "Complete", "TaskDate", "CloseDate"}));
  TKeys keys(FDb, "TK", "Tasks", "Task_ID", "Fehler beim Erstellen einer \"TaskID\"!");
  for (const TTaskData& t : tasks) {
    const QString key = keys.Next();
    if (key.isEmpty())
      return false;
    insert.Run({key, Text({}), Text({}), Text(t.Description),
                qint64(TaskPriorityCode(t.Priority)), qint64(TaskCompleteValue(t.Complete)),
                IsoDateOrNull(t.TaskDate), IsoDateOrNull(t.CloseDate)});
  }
  return true;
}

namespace {

void ExportFixedRows(sqlite3* db, const char* table, const char* prefix, const char* column,
                     const TFixedRow* rows, int count)
{
  TTableTransaction transaction(db);
  TStatement insert(db, InsertSql(table, {QString::fromLatin1(column), "Title", "Color"}));
  TKeys keys(db, prefix, table, column, "");
  for (int i = 0; i < count; ++i) {
    const QString key = keys.Next(false);
    if (key.isEmpty())
      continue;
    insert.Run({key, QString::fromUtf8(rows[i].Title), QString::fromLatin1(rows[i].Color)});
  }
}

} // namespace

bool TCompanionExport::ExportDefaultGroups()
{
  ExportFixedRows(FDb, "Groups", "GR", "Group_ID", DefaultGroups, int(std::size(DefaultGroups)));
  return true;
}

bool TCompanionExport::ExportDefaultSectors()
{
  ExportFixedRows(FDb, "Sectors", "SE", "Sector_ID", DefaultSectors, int(std::size(DefaultSectors)));
  return true;
}

bool TCompanionExport::Run()
{
  struct TCloser {
    TCompanionExport& E;
    ~TCloser() { E.Close(); }
  } closer{*this};
  auto fail = [](const char* message) {
    ShowMessageBox(S(message), MB::ICONSTOP, MB::OK);
    return false;
  };
  if (!CreateExportDatabase())
    return fail("Die Datenbankdatei konnte nicht erstellt werden!");
  if (QFileInfo::exists(ContactFileName) && !ExportContacts())
    return fail("Kontakte konnten nicht in die Datenbank übernommen werden!");
  if (QFileInfo::exists(PhotoFileName) && !ExportPhotos())
    return fail("Fotos konnten nicht in die Datenbank übernommen werden!");
  if (QFileInfo::exists(TermFileName) && !ExportAppointments())
    return fail("Termine konnten nicht in die Datenbank übernommen werden!");
  if (!ExportMeetings())
    return fail("Dokumentationen konnten nicht in die Datenbank übernommen werden!");
  if (!ExportTasks())
    return fail("Aufgaben konnten nicht in die Datenbank übernommen werden!");
  if (!ExportDefaultGroups())
    return fail("Die Kontaktgruppen konnten nicht gespeichert werden!");
  if (!ExportDefaultSectors())
    return fail("Die Aufgabenbereiche konnten nicht gespeichert werden!");
  return Commit();
}
