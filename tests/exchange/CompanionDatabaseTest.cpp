// The companion database from fixture data, checked with the sqlite3 shell: integrity,
// the seven tables as declared, keys, codes, NULLs and the photo bytes.
#include "CompanionDatabase.h"

#include "ExchangeTestSupport.h"
#include "FakeServices.h"
#include "FuncUnit.h"
#include "FolderHolder.h"
#include "GermanLocale.h"
#include "HeldFileDatabase.h"
#include "PhotoEntries.h"
#include "RecordFields.h"
#include "TestMain.h"
#include "VarUnit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Data() { return TestHome() + "/Documents/Marlevio/Daten/"; }
QString Out() { return TestHome() + "/Desktop/"; }
QString DbFile() { return Out() + "Orbisto.db"; }

// The sqlite3 shell's answer to one statement, rows as lines, columns split by "|".
QString Shell(const QString& sql)
{
  QProcess p;
  p.start("sqlite3", {"-batch", DbFile(), sql});
  EXPECT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TContactData Contact(const QString& id, const QString& firma, const QString& last, const QString& first,
                     const QString& place)
{
  TContactData c;
  c.IDNr = id;
  c.Activ = true;
  c.Category = "Privat";
  c.Priority = "Normal";
  c.Firma = firma;
  c.LastName = last;
  c.FirstName = first;
  c.Place = place;
  c.Create = "01.02.2020";
  c.Update = "";
  return c;
}

class Companion : public ::testing::Test {
protected:
  // Written as on the users' desktops.
  TGermanLocale german;

  void SetUp() override
  {
    ASSERT_TRUE(FreshFolders(Data(), Out()));
    SelfDefNames = {"Kundennummer:", "", "", "", ""};
    Export.FExportFile = DbFile();
  }

  static void PutTerm(const QString& id, const QString& date, const QString& time, const QString& contact,
                      const QString& description, bool remind = false)
  {
    CurrentTerm = TTermData();
    CurrentTerm.Termin_ID = id;
    CurrentTerm.Termin_Date = date;
    CurrentTerm.Termin_Time = time;
    CurrentTerm.Period = 90;
    CurrentTerm.Contact = contact;
    CurrentTerm.Description = description;
    CurrentTerm.Remind = remind;
    SaveTerm(id);
  }

  void Fixture()
  {
    TContactData mueller = Contact("000001", "  Müller GmbH  ", "Müller", "Hans", "Köln");
    mueller.Confession = "evangelisch ";
    mueller.MariStat = "verheiratet";
    mueller.BirthDate = "31.02.1970"; // no such day
    mueller.SelfDef[0] = "K-1";
    TContactData schmidt = Contact("000002", "", "Schmidt", "Eva", "Bonn");
    schmidt.Confession = "Evangelisch";
    schmidt.Category = "Geschäftlich";
    schmidt.Priority = "Wichtig";
    schmidt.BirthDate = "05.06.1980";
    schmidt.Activ = false;
    TContactData twin = Contact("000003", "", "Schmidt", "Eva", "Bonn"); // same display name
    TContactData nobody = Contact("000004", "", "", "", "");
    for (const TContactData& c : {mueller, schmidt, twin, nobody})
      SaveContactRecord(c, c.IDNr);

    PutTerm("000001", "16.12.2026", "09:30", "Müller GmbH, Köln", "   ", true);
    PutTerm("000002", "17.12.2026", "", "Schmidt, Eva, Bonn", "Besprechung");
    PutTerm("000003", "xx", "25:99", "Unbekannt", "Termin");

    CurrentContact = mueller;
    for (auto [typ, way] : {std::pair{"per SMS", "Unbekannt"}, {"Brieftaube", "Eingang"}, {"telefonisch", "anders"}}) {
      CurrentMeet = TMeetData();
      CurrentMeet.Date = "01.12.2026";
      CurrentMeet.Time = QString("10:0%1").arg(int(MeetListRows("000001").size()));
      CurrentMeet.Typ = typ;
      CurrentMeet.Way = way;
      CurrentMeet.User = "Ich";
      CurrentMeet.Note = "Notiz";
      SaveMeet("000001");
    }

    int n = 0;
    for (const char* complete : {"50 %", "100 %", "150 %", "-5 %", "", "viel"}) {
      CurrentTask = TTaskData();
      CurrentTask.TaskID = QString::number(++n).rightJustified(6, '0');
      CurrentTask.Description = "Aufgabe";
      CurrentTask.Priority = n == 1 ? "Dringend" : "Normal";
      CurrentTask.Complete = complete;
      CurrentTask.TaskDate = "01.12.2026";
      SaveTask(CurrentTask.TaskID);
    }

    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    CurrentContact = schmidt;
    CurrentPhoto.Link = "/home/eva/bild.jpg";
    SavePhoto("000002", picture);
    CurrentContact = Contact("000099", "", "Weg", "", "");
    CurrentPhoto.Link = "";
    SavePhoto("000099", picture); // belongs to no contact
  }

  TFakeServices fake;
  TCompanionExport Export;
};

TEST_F(Companion, FileHoldsTheSevenTablesAsDeclared)
{
  Fixture();
  ASSERT_TRUE(Export.Run());
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  EXPECT_EQ(Shell("PRAGMA integrity_check"), "ok");
  // The file is written without a journal, but that never stays with it: the phone app
  // opens it in the ordinary mode, and a WAL file would not travel along with the copy.
  EXPECT_EQ(Shell("PRAGMA journal_mode"), "delete");
  EXPECT_FALSE(QFileInfo::exists(DbFile() + "-journal"));
  EXPECT_FALSE(QFileInfo::exists(DbFile() + "-wal"));
  EXPECT_EQ(Shell("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid").split('\n'),
            QStringList({"Contacts", "Photos", "Meetings", "Groups", "Termine", "Tasks", "Sectors"}));
  EXPECT_EQ(Shell("SELECT sql FROM sqlite_master WHERE name='Groups'"),
            "CREATE TABLE Groups (Group_ID TEXT PRIMARY KEY,Title TEXT,Color TEXT)");
  EXPECT_TRUE(Shell("SELECT sql FROM sqlite_master WHERE name='Termine'").startsWith("CREATE TABLE Termine(Termin_ID"));
  EXPECT_EQ(Shell("SELECT count(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"), "0");

  struct {
    const char* table;
    int columns;
    const char* first;
    const char* last;
  } tables[] = {
      {"Contacts", 52, "0|Contact_ID|TEXT|0||1", "51|Updated|TEXT|0||0"},
      {"Photos", 4, "0|Photo_ID|TEXT|0||1", "3|Photo|BLOB|0||0"},
      {"Meetings", 8, "0|Meet_ID|TEXT|0||1", "7|Note|TEXT|0||0"},
      {"Groups", 3, "0|Group_ID|TEXT|0||1", "2|Color|TEXT|0||0"},
      {"Termine", 14, "0|Termin_ID|TEXT|0||1", "13|Color|TEXT|0||0"},
      {"Tasks", 8, "0|Task_ID|TEXT|0||1", "7|CloseDate|TEXT|0||0"},
      {"Sectors", 3, "0|Sector_ID|TEXT|0||1", "2|Color|TEXT|0||0"},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.table);
    const QStringList info = Shell(QString("PRAGMA table_info(%1)").arg(t.table)).split('\n');
    ASSERT_EQ(info.size(), t.columns);
    EXPECT_EQ(info.first(), t.first);
    EXPECT_EQ(info.last(), t.last);
  }
  EXPECT_EQ(Shell("PRAGMA table_info(Contacts)").split('\n')[21], "21|Confession|TINYINT|0||0");
}

TEST_F(Companion, RowsCarryCodesNullsAndLinks)
{
  Fixture();
  ASSERT_TRUE(Export.Run());
  EXPECT_EQ(Shell("SELECT Contact_ID, IDNr, Activ, Category, Priority, quote(BirthDate), MariStat, Confession, "
                  "SelfDefName1, SelfDefText1, Created, quote(Updated), quote(Group_ID) FROM Contacts").split('\n'),
            QStringList({"CT000001|000001|1|1|0|NULL|2|1|Kundennummer:|K-1|2020-02-01|NULL|''",
                         "CT000002|000002|0|2|1|'1980-06-05'|0|0|Kundennummer:||2020-02-01|NULL|''",
                         "CT000003|000003|1|1|0|NULL|0|0|Kundennummer:||2020-02-01|NULL|''",
                         "CT000004|000004|1|1|0|NULL|0|0|Kundennummer:||2020-02-01|NULL|''"}));
  EXPECT_EQ(Shell("SELECT quote(SelfDefName2), quote(BankIBAN), quote(Description) FROM Contacts LIMIT 1"), "''|''|''");
  // Appointments find their contact by the display name; the first of two equal names wins.
  EXPECT_EQ(Shell("SELECT Termin_ID, Contact_ID, quote(Date), quote(Time), Period, Title, Stamp, Remind, Color "
                  "FROM Termine").split('\n'),
            QStringList({"TM000001|CT000001|'2026-12-16'|'09:30:00'|90|Müller GmbH, Köln|0|0|#005499",
                         "TM000002|CT000002|'2026-12-17'|NULL|90|Besprechung|0|0|#005499",
                         "TM000003||NULL|NULL|90|Termin|0|0|#005499"}));
  EXPECT_EQ(Shell("SELECT Meet_ID, Contact_ID, Date, Time, Typ, Way FROM Meetings").split('\n'),
            QStringList({"MT000001|CT000001|2026-12-01|10:00:00|7|2", "MT000002|CT000001|2026-12-01|10:01:00|0|0",
                         "MT000003|CT000001|2026-12-01|10:02:00|4|2"}));
  EXPECT_EQ(Shell("SELECT Priority, Complete, TaskDate, quote(CloseDate) FROM Tasks").split('\n'),
            QStringList({"1|50|2026-12-01|NULL", "0|100|2026-12-01|NULL", "0|0|2026-12-01|NULL",
                         "0|0|2026-12-01|NULL", "0|0|2026-12-01|NULL", "0|0|2026-12-01|NULL"}));
  EXPECT_EQ(Shell("SELECT Group_ID || ' ' || Title || ' ' || Color FROM Groups").split('\n'),
            QStringList({"GR000001 Familie #005499", "GR000002 Freunde #026802", "GR000003 Hobby #562685",
                         "GR000004 Beruf #BC2E1B", "GR000005 Verein #1C6367"}));
  EXPECT_EQ(Shell("SELECT count(*), max(Sector_ID) FROM Sectors"), "7|SE000007");

  // The photo: the stored JPEG bytes unchanged, the link in plain text; a stray one has no contact.
  EXPECT_EQ(Shell("SELECT Photo_ID, Contact_ID, Link FROM Photos").split('\n'),
            QStringList({"PT000001|CT000002|/home/eva/bild.jpg", "PT000002||"}));
  const QList<TPhotoEntryData> stored = ReadPhotoEntries();
  ASSERT_EQ(stored.size(), 2);
  EXPECT_EQ(Shell("SELECT hex(Photo) FROM Photos WHERE Photo_ID='PT000001'"),
            QString::fromLatin1(stored[0].Jpeg.toHex().toUpper()));
}

TEST_F(Companion, KeysGrowPastSixDigits)
{
  ASSERT_TRUE(Export.CreateExportDatabase());
  sqlite3* db = Export.Database();
  EXPECT_EQ(NextPrefixedId(db, "CT", "Contacts", "Contact_ID"), "CT000001");
  for (const char* key : {"CT000009", "CT999999"}) {
    SCOPED_TRACE(key);
    ASSERT_EQ(sqlite3_exec(db, QString("INSERT INTO Contacts (Contact_ID) VALUES ('%1')").arg(key).toUtf8(), nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
  }
  EXPECT_EQ(NextPrefixedId(db, "CT", "Contacts", "Contact_ID"), "CT1000000");
  EXPECT_EQ(FormatPrefixedId("CT", "10"), "CT000010");
  EXPECT_EQ(FormatPrefixedId("CT", "12345678"), "CT12345678");
}

TEST_F(Companion, CodeTablesTrimAndCompareExactly)
{
  struct {
    int got, want;
    const char* what;
  } rows[] = {
      {ConfessionCode("evangelisch "), 1, "trailing blank"}, {ConfessionCode("Evangelisch"), 0, "capital"},
      {ConfessionCode("\tAtheist\r\n"), 5, "control characters"}, {MeetWayCode("Unbekannt"), 2, "unknown way"},
      {MeetWayCode("seitwärts"), 2, "other way"},          {MeetWayCode("Ausgang"), 1, "out"},
      {MeetTypCode("per SMS"), 7, "sms"},                  {MeetTypCode("per Brief"), 0, "other kind"},
      {CategoryCode("Allgemein"), 3, "category"},          {CategoryCode(""), 0, "no category"},
      {MariStatCode("geschieden"), 4, "divorced"},         {TaskPriorityCode("Dringend"), 1, "urgent"},
      {TaskCompleteValue("50 %"), 50, "half"},             {TaskCompleteValue("100 %"), 100, "done"},
      {TaskCompleteValue("150 %"), 0, "too much"},         {TaskCompleteValue("-5 %"), 0, "negative"},
      {TaskCompleteValue(""), 0, "empty"},                 {TaskCompleteValue("viel"), 0, "words"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.got, r.want);
  }
  EXPECT_TRUE(IsoDateOrNull("31.02.2020").isNull());
  EXPECT_EQ(IsoDateOrNull("29.02.2020"), "2020-02-29");
  EXPECT_TRUE(IsoTimeOrNull("").isNull());
  EXPECT_EQ(IsoTimeOrNull("9:05"), "09:05:00");
  // The phone app sorts the texts: four-digit years, two-digit parts, seconds always zero.
  struct {
    QString got;
    const char* want;
  } iso[] = {
      {IsoDateOrNull("5.6.1980"), "1980-06-05"}, {IsoDateOrNull("01.01.0999"), "0999-01-01"},
      {IsoDateOrNull("31.12.9999"), "9999-12-31"}, {IsoTimeOrNull("23:59:59"), "23:59:00"},
      {IsoTimeOrNull("0:00"), "00:00:00"},
  };
  for (const auto& r : iso) {
    SCOPED_TRACE(r.want);
    EXPECT_EQ(r.got, QString::fromLatin1(r.want));
  }
}

TEST_F(Companion, ASecondRunReplacesTheFileWithTheSameKeys)
{
  Fixture();
  ASSERT_TRUE(Export.Run());
  const QString first = Shell("SELECT group_concat(Contact_ID) FROM Contacts");
  // The new file replaces the old one whole: the keys start afresh, nothing is appended.
  ASSERT_TRUE(Export.Run());
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  EXPECT_EQ(Shell("SELECT group_concat(Contact_ID) FROM Contacts"), first);
  EXPECT_EQ(Shell("PRAGMA integrity_check"), "ok");
  EXPECT_FALSE(QFileInfo::exists(Export.TemporaryFile()));
  // A folder under the file's name cannot be replaced: refused without a message of its
  // own, the road says why.
  ASSERT_TRUE(QFile::remove(DbFile()));
  ASSERT_TRUE(QDir().mkpath(DbFile()));
  EXPECT_FALSE(Export.CreateExportDatabase());
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  EXPECT_FALSE(Export.Run());
  EXPECT_EQ(fake.Messages.Texts(), QStringList({"Die Datenbankdatei konnte nicht erstellt werden!"}));
}

// A run that fails on any way, before or at the rename, leaves the file a good run wrote
// byte for byte and no temporary beside it.
TEST_F(Companion, AFailedRunKeepsTheOldFileAsItWas)
{
  Fixture();
  ASSERT_TRUE(Export.Run());
  QByteArray good = FileBytes(DbFile());
  ASSERT_FALSE(good.isEmpty());
  SaveContactRecord(Contact("000005", "", "Neu", "Nina", "Ulm"), "000005");
  auto expectOldFile = [&](int contacts) {
    EXPECT_EQ(FileBytes(DbFile()), good);
    EXPECT_FALSE(QFileInfo::exists(Export.TemporaryFile()));
    EXPECT_EQ(Shell("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Shell("SELECT count(*) FROM Contacts"), QString::number(contacts));
  };
  {
    SCOPED_TRACE("the disk fails between the flush and the rename");
    Export.FCommitFault = [] { return true; };
    EXPECT_FALSE(Export.Run());
    EXPECT_EQ(fake.Messages.Texts(), QStringList({"Die Datenbankdatei konnte nicht erstellt werden!"}));
    Export.FCommitFault = nullptr;
    expectOldFile(4);
  }
  {
    SCOPED_TRACE("a leftover temporary of an interrupted run is no obstacle");
    QFile leftover(Export.TemporaryFile());
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("halb geschrieben");
    leftover.close();
    ASSERT_TRUE(Export.Run());
    EXPECT_FALSE(QFileInfo::exists(Export.TemporaryFile()));
    EXPECT_EQ(Shell("SELECT count(*) FROM Contacts"), "5");
    good = FileBytes(DbFile());
  }
  {
    SCOPED_TRACE("another program holds the data folder while the tables are read");
    QProcess holder;
    ASSERT_TRUE(StartFolderHolder(holder, Data() + "Marlevio.lck"));
    EXPECT_THROW(Export.Run(), Exception);
    holder.kill();
    holder.waitForFinished();
    expectOldFile(5);
  }
}

// In a folder others may write, a file put under the temporary's name, for SQLite's open
// or after it, is never written as the export nor renamed over it: the old export stays
// byte for byte, with its mode, and what was put there is left as it was.
TEST_F(Companion, ATemporarySwappedForAnotherFileIsNoticedAndReplacesNothing)
{
  Fixture();
  ASSERT_TRUE(Export.Run());
  ASSERT_EQ(::chmod(QFile::encodeName(DbFile()).constData(), 0640), 0);
  const QByteArray good = FileBytes(DbFile());
  const QString temp = Export.TemporaryFile();
  const QString aside = temp + ".beiseite";
  const QString planted = temp + ".fremd";
  // An empty file of someone else's: what SQLite would take for a new database and write
  // the contacts into.
  const auto swapIn = [&] {
    ASSERT_TRUE(QFile::rename(temp, aside));
    QFile other(planted);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    ASSERT_TRUE(QFile::rename(planted, temp));
  };
  const auto swapBack = [&] {
    ASSERT_TRUE(QFile::rename(temp, planted));
    ASSERT_TRUE(QFile::rename(aside, temp));
  };
  const QString replaced = "Die Datenbankdatei kann nicht angelegt werden: Die Datei " +
                           QFileInfo(Out()).canonicalFilePath() +
                           "/Orbisto.db.~tmp wurde während des Anlegens durch eine andere ersetzt.";
  // A colleague's swap of the whole export folder for a link to the user's private folder
  // (a group folder's subfolder exchanged in a loop): the export goes on in the folder it
  // walked, and in the private one nothing is made, written or removed, SQLite's
  // journal names included.
  const QString walked = QDir::cleanPath(Out());
  const QString movedAway = walked + ".weg";
  const QString privateFolder = TestHome() + "/Privat";
  QDir(privateFolder).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(privateFolder));
  const auto writeFile = [](const QString& name, const QByteArray& bytes) {
    QFile file(name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
  };
  ASSERT_TRUE(writeFile(privateFolder + "/Orbisto.db.~tmp-journal", "eigenes Journal"));
  ASSERT_TRUE(writeFile(privateFolder + "/Orbisto.db.~tmp-wal", "eigenes WAL"));
  ASSERT_TRUE(writeFile(privateFolder + "/Notiz.txt", "privat"));
  const auto privateFiles = [&] {
    QStringList files;
    for (const QFileInfo& info : QDir(privateFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
      files << info.fileName() + "=" + QString::fromLatin1(FileBytes(info.filePath()).toHex());
    return files;
  };
  const QStringList privateBefore = privateFiles();
  const auto swapFolder = [&] {
    ASSERT_TRUE(QDir().rename(walked, movedAway));
    ASSERT_TRUE(QFile::link(privateFolder, walked));
  };
  const auto folderBack = [&] {
    if (QFileInfo(walked).isSymLink()) {
      ASSERT_TRUE(QFile::remove(walked));
    }
    if (QFileInfo::exists(movedAway)) {
      ASSERT_TRUE(QDir().rename(movedAway, walked));
    }
  };
  const struct {
    const char* What;
    std::function<void(const char* step)> Step;
    bool Created;
    std::function<void()> BeforeCommit; // the commit fails after it
    QString Message;
    QString Planted; // where the file put there is afterwards; empty: none was
  } rows[] = {
      {"put there before SQLite opens it",
       [&](const char* step) {
         if (QByteArray(step) == "temporary-made")
           swapIn();
       },
       false, {}, replaced, temp},
      {"put there for SQLite's open alone, the temporary back in its place after",
       [&](const char* step) {
         if (QByteArray(step) == "temporary-made")
           swapIn();
         else
           swapBack();
       },
       true, {}, {}, planted},
      {"put there after SQLite opened it", {}, true, swapIn, "Die Datenbankdatei konnte nicht erstellt werden!",
       temp},
      {"the folder swapped for a link to a private one before SQLite opens the temporary",
       [&](const char* step) {
         if (QByteArray(step) == "temporary-made")
           swapFolder();
       },
       true, {}, {}, {}},
      {"the folder swapped for a link to a private one after SQLite opened the temporary",
       [&](const char* step) {
         if (QByteArray(step) == "sqlite-opened")
           swapFolder();
       },
       true, {}, {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    fake.Messages.Boxes.clear();
    Export.FOpenStep = row.Step;
    const bool created = Export.CreateExportDatabase();
    Export.FOpenStep = nullptr;
    EXPECT_EQ(created, row.Created);
    bool committed = false;
    if (created) {
      EXPECT_TRUE(Export.ExportContacts());
      if (row.BeforeCommit)
        row.BeforeCommit();
      committed = Export.Commit();
      EXPECT_EQ(committed, !row.BeforeCommit);
    }
    EXPECT_EQ(privateFiles(), privateBefore) << "nothing made, written or removed in the private folder";
    folderBack();
    EXPECT_EQ(fake.Messages.Texts(), row.Message.isEmpty() ? QStringList() : QStringList{row.Message});
    if (committed) {
      EXPECT_EQ(Shell("SELECT count(*) FROM Contacts"), "4") << "the new export in the folder walked";
      EXPECT_FALSE(QFileInfo::exists(temp));
    } else {
      EXPECT_EQ(FileBytes(DbFile()), good);
    }
    if (!row.Planted.isEmpty()) {
      EXPECT_TRUE(QFileInfo::exists(row.Planted));
      EXPECT_EQ(FileBytes(row.Planted), QByteArray()) << "nothing written into what was put there";
    }
    for (const QString& name : {temp, aside, planted})
      QFile::remove(name);
    // The next row starts from the export as it was.
    ASSERT_TRUE(writeFile(DbFile(), good));
    ASSERT_EQ(::chmod(QFile::encodeName(DbFile()).constData(), 0640), 0);
  }
  fake.Messages.Boxes.clear();
  ASSERT_TRUE(Export.Run());
  EXPECT_EQ(Shell("PRAGMA integrity_check"), "ok");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(DbFile()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the mode of the export it replaced";
}

// SQLite on the held descriptor reaches no other file by any name: what would make it
// open a journal, a second database or a copy fails (a write-ahead log, which needs shared
// memory the held file has not, is never taken up: the row goes in without one), the
// folder holds only the held file, and its rows read back in the shell.
TEST_F(Companion, SQLiteOnTheHeldFileOpensNothingElseByName)
{
  const QByteArray folder = QFile::encodeName(QDir::cleanPath(Out()));
  const QByteArray held = folder + "/gehalten.db";
  const int fd = ::open(held.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(OpenHeldFileDatabase(fd, held, &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE T (x); INSERT INTO T VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK);
  const struct {
    const char* What;
    QByteArray Sql;
    bool Refused;
  } rows[] = {
      {"a rollback journal", "PRAGMA journal_mode=DELETE; INSERT INTO T VALUES (2)", true},
      {"a write-ahead log", "PRAGMA journal_mode=WAL; INSERT INTO T VALUES (3)", false},
      {"a second database", "ATTACH '" + folder + "/zweite.db' AS zweite; CREATE TABLE zweite.U (y)", true},
      {"a copy", "VACUUM INTO '" + folder + "/kopie.db'", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    const int rc = sqlite3_exec(db, row.Sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    EXPECT_EQ(rc != SQLITE_OK, row.Refused);
    EXPECT_EQ(QDir(Out()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"gehalten.db"});
  }
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
  EXPECT_EQ(::close(fd), 0);
  QProcess shell;
  shell.start("sqlite3", {"-batch", QFile::decodeName(held), "SELECT group_concat(x) FROM T"});
  ASSERT_TRUE(shell.waitForFinished(30000));
  EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()).trimmed(), "1,3");
}

// A picture the phone could not read ends the photo step with its reason, for the
// default error box; the photos before it stay in the file, as every step's rows do.
// Each case damages the second of two photos in a way a JPEG decoder stops at.
TEST_F(Companion, APhotoWhoseJpegHeaderDoesNotReadEndsThePhotoStep)
{
  Fixture();
  const QByteArray good = FileBytes(PhotoFileName);
  const qsizetype second = 4 + GetInt32(good.constData()); // the first entry's length
  const qsizetype jpeg = second + 4 + TPhotoData::Size;
  ASSERT_LT(jpeg + 20, good.size());
  ASSERT_EQ(good.mid(jpeg, 2), QByteArray("\xFF\xD8"));
  const struct {
    const char* Name;
    std::function<void(QByteArray&)> Damage;
  } cases[] = {
      {"no JPEG start", [&](QByteArray& b) { b[jpeg] = 0x00; }},
      {"no marker after the start", [&](QByteArray& b) { b[jpeg + 2] = 0x00; }},
      {"no frame header before the picture data",
       [&](QByteArray& b) {
         const qsizetype sof = b.indexOf(QByteArrayView("\xFF\xC0", 2), jpeg);
         ASSERT_GT(sof, jpeg);
         b[sof + 1] = char(0xFE); // the frame header becomes a comment
       }},
      {"a segment longer than the picture",
       [&](QByteArray& b) {
         b[jpeg + 4] = char(0xFF);
         b[jpeg + 5] = char(0xF0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray damaged = good;
    c.Damage(damaged);
    {
      QFile store(PhotoFileName);
      ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(store.write(damaged), damaged.size());
    }
    ASSERT_EQ(ReadPhotoEntries().size(), 2) << "the store's walk still takes the entry";
    ASSERT_TRUE(Export.CreateExportDatabase());
    ASSERT_TRUE(Export.ExportContacts());
    QString error;
    try {
      Export.ExportPhotos();
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, "Das Foto des Kontakts 000099 kann nicht übernommen werden: "
                     "der Kopf des JPEG-Bildes ist nicht lesbar.");
    ASSERT_TRUE(Export.Commit());
    EXPECT_EQ(Shell("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Shell("SELECT Photo_ID, Contact_ID FROM Photos"), "PT000001|CT000002");
  }
}

TEST_F(Companion, NoPhotoFileLeavesThePhotosTableEmpty)
{
  SaveContactRecord(Contact("000001", "", "A", "B", "C"), "000001");
  QFile::remove(PhotoFileName);
  ASSERT_TRUE(Export.Run());
  EXPECT_EQ(Shell("SELECT count(*) FROM Photos"), "0");
  EXPECT_EQ(Shell("SELECT count(*) FROM Contacts"), "1");
}

TEST_F(Companion, ALockedDataFolderStopsAStepAndKeepsTheTablesBefore)
{
  Fixture();
  ASSERT_TRUE(Export.CreateExportDatabase());
  ASSERT_TRUE(Export.ExportContacts());
  // Another program holds the data folder when the appointments are read.
  QProcess holder;
  ASSERT_TRUE(StartFolderHolder(holder, Data() + "Marlevio.lck"));
  EXPECT_THROW(Export.ExportAppointments(), Exception);
  holder.kill();
  holder.waitForFinished();
  ASSERT_TRUE(Export.Commit());
  EXPECT_EQ(Shell("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Shell("SELECT count(*) FROM Contacts"), "4");
  EXPECT_EQ(Shell("SELECT count(*) FROM Termine"), "0");
}

} // namespace
