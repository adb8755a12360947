// Backup and restore on temporary folders: which files go where, what stays, and that a
// failure at any point leaves the target folder byte for byte as it was.
#include "DataBackup.h"

#include "DataFolderLock.h"
#include "ExchangeTestSupport.h"
#include "ErrorReasons.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FakeServices.h"
#include "FileSteps.h"
#include "RecordFields.h"
#include "ScratchMount.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

QString Root() { return TestHome() + "/backup-test/"; }
QString BackupData() { return Root() + "Daten/"; }
QString Save() { return Root() + "Sicherung/Marlevio_Backup/"; }

void Put(const QString& file, const QByteArray& bytes)
{
  QDir().mkpath(QFileInfo(file).absolutePath());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Every file of a folder with its bytes; the empty lock file is left out (every start
// makes it, and a restore takes the lock before it looks at the backup).
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
  QMap<QString, QByteArray> files;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (name != "Marlevio.lck" || !FileBytes(folder + name).isEmpty())
      files[name] = FileBytes(folder + name);
  return files;
}

TBackupChoice All() { return {{true, true, true, true}}; }
TBackupChoice Only(int k)
{
  TBackupChoice c;
  c.Kinds[k] = true;
  return c;
}

class Backup : public ::testing::Test {
protected:
  void SetUp() override
  {
    QDir(Root()).removeRecursively();
    for (const char* name : {"Marlevio.ter", "Marlevio.con", "Marlevio.pcs", "Marlevio.gps", "Marlevio.tas",
                             "Marlevio.pns", "Marlevio.adm", "000001.met", "000002.met"})
      Put(BackupData() + name, WholeDataFile(name, "neu"));
    Put(BackupData() + "Marlevio.ini", "settings stay out");
  }
  void TearDown() override { SetBackupFaultHook({}); }
  TFakeServices fake;
};

TEST_F(Backup, CopiesTheChosenKindsAndKeepsTheRest)
{
  Put(Save() + "Marlevio.ter", WholeDataFile("Marlevio.ter", "alt"));
  Put(Save() + "Marlevio.tas", WholeDataFile("Marlevio.tas", "alt"));
  int steps = 0;
  const TBackupResult r = BackupDataFiles(BackupData(), Save(), Only(2), [&] { ++steps; });
  ASSERT_TRUE(r.Ok) << r.Message.toStdString();
  EXPECT_EQ(steps, 2); // the bar's maximum is twice the number of kinds
  const auto saved = Snapshot(Save());
  EXPECT_EQ(saved.keys(), QStringList({"Marlevio.pns", "Marlevio.tas", "Marlevio.ter"}));
  EXPECT_EQ(saved["Marlevio.tas"], WholeDataFile("Marlevio.tas", "neu"));
  EXPECT_EQ(saved["Marlevio.ter"], WholeDataFile("Marlevio.ter", "alt")); // not chosen: stays

  EXPECT_EQ(Only(2).ListText(), "\n- Aufgaben");
  EXPECT_EQ(All().ListText(), "- Termine\n- Kontakte\n- Aufgaben\n- Persönliche Daten");
}

TEST_F(Backup, ContactLogsOfDeletedContactsLeaveTheBackup)
{
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
  QFile::remove(BackupData() + "000002.met");
  QFile::remove(BackupData() + "Marlevio.gps");
  Put(BackupData() + "000003.met", WholeDataFile("000003.met", "neu 3"));
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), Only(1)).Ok);
  const auto saved = Snapshot(Save());
  EXPECT_FALSE(saved.contains("000002.met"));
  EXPECT_FALSE(saved.contains("Marlevio.gps"));
  EXPECT_EQ(saved["000003.met"], WholeDataFile("000003.met", "neu 3"));
  EXPECT_FALSE(saved.contains("Marlevio.ini"));
  for (const QString& name : saved.keys())
    EXPECT_FALSE(IsReplacementName(name)) << name.toStdString();
}

TEST_F(Backup, RestoreReplacesTheKindsAndDropsLogsTheBackupLacks)
{
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
  QFile::remove(Save() + "000001.met");
  QFile::remove(Save() + "000002.met");
  Put(BackupData() + "Marlevio.con", "geändert");
  Put(BackupData() + "Marlevio.ter", "geändert");
  int steps = 0;
  const TBackupResult r = RestoreDataFiles(Save(), BackupData(), Only(1), [&] { ++steps; });
  ASSERT_TRUE(r.Ok) << r.Message.toStdString();
  EXPECT_EQ(steps, 2);
  const auto data = Snapshot(BackupData());
  EXPECT_EQ(data["Marlevio.con"], WholeDataFile("Marlevio.con", "neu"));
  EXPECT_EQ(data["Marlevio.ter"], "geändert"); // not chosen
  EXPECT_FALSE(data.contains("000001.met"));    // a backup without logs removes them all
  EXPECT_FALSE(data.contains("000002.met"));
  EXPECT_EQ(data["Marlevio.ini"], "settings stay out");
}

TEST_F(Backup, RefusalsChangeNothing)
{
  QFile::link(QDir::cleanPath(BackupData()), Root() + "Link");
  struct {
    const char* what;
    std::function<TBackupResult()> run;
    const char* message;
  } cases[] = {
      {"same folder", [] { return BackupDataFiles(BackupData(), Root() + "Daten", All()); },
       "Das Backup- und Datenverzeichnis dürfen nicht identisch sein!"},
      {"same with dots", [] { return BackupDataFiles(BackupData(), Root() + "Sicherung/../Daten/", All()); },
       "Das Backup- und Datenverzeichnis dürfen nicht identisch sein!"},
      {"linked backup folder", [] { return BackupDataFiles(BackupData(), Root() + "Link", All()); },
       "Das Backup- und Datenverzeichnis dürfen nicht identisch sein!"},
      {"linked restore folder", [] { return RestoreDataFiles(Root() + "Link/", BackupData(), All()); },
       "Das Backup- und Datenverzeichnis dürfen nicht identisch sein!"},
      {"no data folder", [] { return BackupDataFiles(Root() + "fehlt/", Save(), All()); },
       "Datenverzeichnis wurde nicht gefunden!"},
      {"no backup folder", [] { return RestoreDataFiles(Root() + "fehlt/", BackupData(), All()); },
       "Backupverzeichnis wurde nicht gefunden!"},
      {"empty restore path", [] { return RestoreDataFiles("", BackupData(), All()); },
       "Backupverzeichnis wurde nicht gefunden!"},
  };
  const auto before = Snapshot(BackupData());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TBackupResult r = c.run();
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message, QString::fromUtf8(c.message));
    EXPECT_EQ(Snapshot(BackupData()), before);
  }
  EXPECT_FALSE(QFileInfo::exists(Save()));
}

TEST_F(Backup, AFailureAtAnyStepLeavesTheTargetAsItWas)
{
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
  Put(BackupData() + "Marlevio.con", WholeDataFile("Marlevio.con", "neuer"));
  Put(BackupData() + "000003.met", WholeDataFile("000003.met", "neu 3"));
  const auto savedBefore = Snapshot(Save());
  const auto dataBefore = Snapshot(BackupData());
  struct {
    const char* stage;
    const char* file;
    bool inBackup; // the restore meets the fault only with a file the backup holds
  } faults[] = {{"copy", "Marlevio.con", true},
                {"copy", "000003.met", false},
                {"copy", "000001.met", true},
                {"copy", "Marlevio.adm", true},
                {"flush", "/", true},    // the one flush of all copies fails: nothing renamed
                {"journal", "/", true}}; // the journal of the renames cannot be written
  for (const auto& f : faults) {
    SCOPED_TRACE(std::string(f.stage) + " " + f.file);
    SetBackupFaultHook([&](const char* stage, const QString& target) {
      if (QString(stage) == f.stage && target.endsWith(f.file))
        throw EWriteError();
    });
    const TBackupResult b = BackupDataFiles(BackupData(), Save(), All());
    EXPECT_FALSE(b.Ok);
    EXPECT_TRUE(b.Message.startsWith("Fehler beim Kopieren der Sicherungsdaten!\n\n"));
    EXPECT_TRUE(b.Message.contains("\n\nMögliche Ursachen:\n")) << b.Message.toStdString();
    EXPECT_EQ(Snapshot(Save()), savedBefore);
    if (!f.inBackup)
      continue;
    const TBackupResult r = RestoreDataFiles(Save(), BackupData(), All());
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Message.startsWith("Fehler beim Wiederherstellen der Sicherungsdaten!"));
    EXPECT_EQ(Snapshot(BackupData()), dataBefore);
  }
}

TEST_F(Backup, AnUnreadableSourceFileFailsTheRunCleanly)
{
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
  const auto savedBefore = Snapshot(Save());
  // Something that is no file under a data file's name cannot be read, also by root.
  QFile::remove(BackupData() + "Marlevio.pns");
  QDir().mkpath(BackupData() + "Marlevio.pns");
  EXPECT_FALSE(BackupDataFiles(BackupData(), Save(), All()).Ok);
  EXPECT_EQ(Snapshot(Save()), savedBefore);
}

TEST_F(Backup, AFullDiskLeavesTheTargetByteIdenticalWithoutTemporariesAndSaysSo)
{
  const QString disk = Root() + "Stick/";
  TScratchMount mount(disk, 64 * 1024);
  if (!mount.Mounted())
    GTEST_SKIP() << "no tmpfs for a full disk";
  const QString full = QString::fromUtf8("Auf dem Datenträger ist nicht genügend Speicherplatz verfügbar.");
  {
    SCOPED_TRACE("backup onto the full stick");
    const QString target = disk + "Marlevio_Backup/";
    ASSERT_TRUE(BackupDataFiles(BackupData(), target, All()).Ok);
    Put(BackupData() + "Marlevio.con", WholeDataFile("Marlevio.con", "x", 64)); // more than the stick holds
    const auto before = Snapshot(target);
    const TBackupResult r = BackupDataFiles(BackupData(), target, All());
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(Snapshot(target), before);
    // The system's reason first, then the fixed list.
    EXPECT_TRUE(r.Message.startsWith("Fehler beim Kopieren der Sicherungsdaten!\n\nDatei " + target)) << r.Message.toStdString();
    EXPECT_TRUE(r.Message.contains(full + "\n\nMögliche Ursachen:\n- Kein Datenträger vorhanden")) << r.Message.toStdString();
    QDir(target).removeRecursively();
  }
  {
    SCOPED_TRACE("restore into a data folder on the full stick");
    const QString data = disk + "Daten/";
    Put(BackupData() + "Marlevio.con", WholeDataFile("Marlevio.con", "klein", 0));
    ASSERT_TRUE(RestoreDataFiles(BackupData(), data, All()).Ok);
    Put(BackupData() + "Marlevio.con", WholeDataFile("Marlevio.con", "x", 64));
    ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
    const auto before = Snapshot(data);
    const TBackupResult r = RestoreDataFiles(Save(), data, All());
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(Snapshot(data), before);
    EXPECT_TRUE(r.Message.startsWith("Fehler beim Wiederherstellen der Sicherungsdaten!\n\n")) << r.Message.toStdString();
    EXPECT_TRUE(r.Message.contains(full + "\n\nMögliche Ursachen:")) << r.Message.toStdString();
  }
}

TEST_F(Backup, AKindWhoseMainFileTheFolderLacksIsRefusedAndNothingChanges)
{
  // A folder that holds contact logs but no contacts file is no backup of the contacts:
  // restoring from it must not remove the data folder's logs.
  Put(Root() + "Fremd/000007.met", QByteArray(221, 'f'));
  Put(Root() + "Fremd/Marlevio.ter", WholeDataFile("Marlevio.ter", "fremde Termine"));
  Put(Root() + "Leer/Notiz.txt", "keine Sicherung");
  struct {
    const char* what;
    const char* folder;
    TBackupChoice choice;
    const char* lines;
  } cases[] = {
      {"contacts", "Fremd", Only(1), "- Kontakte: die Datei Marlevio.con fehlt"},
      // Own data are written at their first save: a backup may lack them, this one has the
      // appointments.
      {"all kinds", "Fremd", All(),
       "- Kontakte: die Datei Marlevio.con fehlt\n- Aufgaben: die Datei Marlevio.tas fehlt"},
      {"own data from no backup at all", "Leer", Only(3), "- Persönliche Daten: die Datei Marlevio.adm fehlt"},
  };
  const auto before = Snapshot(BackupData());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TBackupResult r = RestoreDataFiles(Root() + c.folder, BackupData(), c.choice);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message, QString::fromUtf8("Die gewählten Daten können aus diesem Verzeichnis nicht wieder "
                                           "hergestellt werden:\n") +
                             QString::fromUtf8(c.lines) + QString::fromUtf8("\n\nEs wurde nichts geändert."));
    EXPECT_EQ(Snapshot(BackupData()), before);
  }
  // With the contacts file there, the logs the backup lacks go, as the restore says.
  Put(Root() + "Fremd/Marlevio.con", WholeDataFile("Marlevio.con", "Kontakte"));
  ASSERT_TRUE(RestoreDataFiles(Root() + "Fremd", BackupData(), Only(1)).Ok);
  const auto data = Snapshot(BackupData());
  EXPECT_EQ(data["000007.met"], QByteArray(221, 'f'));
  EXPECT_FALSE(data.contains("000001.met"));
  EXPECT_FALSE(data.contains("000002.met"));
}

TEST_F(Backup, ARestoreMakesEachRestoredKindEqualToTheBackup)
{
  // Made while the groups and the pin board had never been changed (no files yet) and
  // before any photo: the groups, notes and photos added since must not stay beside the
  // restored contacts and tasks.
  for (const char* name : {"Marlevio.gps", "Marlevio.pns", "Marlevio.pcs"})
    QFile::remove(BackupData() + name);
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
  Put(BackupData() + "Marlevio.gps", "Gruppe seither");
  Put(BackupData() + "Marlevio.pns", "Notiz seither");
  Put(BackupData() + "Marlevio.pcs", "Fotos seither");
  Put(BackupData() + "Marlevio.con", "Kontakte seither");
  // Made before the own data were first saved: a restore of every kind takes them away.
  QFile::remove(Save() + "Marlevio.adm");
  ASSERT_TRUE(RestoreDataFiles(Save(), BackupData(), All()).Ok);
  const auto data = Snapshot(BackupData());
  EXPECT_EQ(data["Marlevio.con"], WholeDataFile("Marlevio.con", "neu"));
  EXPECT_FALSE(data.contains("Marlevio.gps")); // the default groups again
  EXPECT_FALSE(data.contains("Marlevio.pns")); // an empty pin board
  ASSERT_TRUE(data.contains("Marlevio.pcs"));  // the store a first start makes: empty
  EXPECT_EQ(data["Marlevio.pcs"], QByteArray());
  EXPECT_FALSE(data.contains("Marlevio.adm"));
  for (const QString& name : data.keys())
    EXPECT_FALSE(IsReplacementName(name) || name == "Marlevio.jnl") << name.toStdString();
}

TEST_F(Backup, TheTypedNameGivesOneCleanFolderInsideTheChosenOne)
{
  const QString path = Root() + "Sicherung";
  const QString inside = QString::fromUtf8("\"%1\" bezeichnet keinen Ordner in ") + QDir::cleanPath(path);
  struct {
    const char* name;
    QString folder;  // what BackupFolder gives
    QString problem; // part of BackupNameProblem's text, empty when the name is taken
  } cases[] = {
      {"Sich", Root() + "Sicherung/Sich/", {}},
      {"./Sich", Root() + "Sicherung/Sich/", {}},
      {"Sich//", Root() + "Sicherung/Sich/", {}},
      {"Sich/./2026", Root() + "Sicherung/Sich/2026/", {}},
      {"../Sich", Root() + "Sich/", inside.arg("../Sich")},
      {"Sich/../..", Root(), inside.arg("Sich/../..")},
      {".", Root() + "Sicherung/", inside.arg(".")},
      {"/", Root() + "Sicherung/", inside.arg("/")},
      {"", Root() + "Sicherung/", QString::fromUtf8("Bitte geben Sie einen Namen für die Datensicherung ein.")},
      {"   ", Root() + "Sicherung/   /", QString::fromUtf8("Bitte geben Sie einen Namen für die Datensicherung ein.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BackupFolder(path, c.name), c.folder);
    EXPECT_EQ(BackupFolder(path + "/", c.name), c.folder);
    const QString problem = BackupNameProblem(path, c.name);
    if (c.problem.isEmpty())
      EXPECT_EQ(problem, QString());
    else
      EXPECT_TRUE(problem.contains(c.problem)) << problem.toStdString();
  }
}

TEST_F(Backup, ARestoreLooksAtEveryFileFirstAndRefusesWhatIsNoWholeFile)
{
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
  const auto dataBefore = Snapshot(BackupData());
  const QByteArray store = WholeDataFile("Marlevio.pcs", "neu");
  QByteArray shortEntry(4, '\0');
  PutInt32(shortEntry.data(), TPhotoData::Size - 1);
  struct {
    const char* file;
    QByteArray bytes;
    const char* line;
  } cases[] = {
      {"Marlevio.con", "abc", "- Kontakte: die Datei Marlevio.con ist beschädigt: 3 Bytes sind kürzer als ihr Kopf von 21 Bytes"},
      {"Marlevio.con", WholeDataFile("Marlevio.con", "cut", 1) + "12345",
       "- Kontakte: die Datei Marlevio.con ist beschädigt: hinter ihrem Kopf von 21 Bytes stehen 3201 Bytes, keine "
       "ganze Zahl von Datensätzen zu je 3196 Bytes"},
      {"Marlevio.ter", WholeDataFile("Marlevio.ter", "cut").chopped(1),
       "- Termine: die Datei Marlevio.ter ist beschädigt: 1007 Bytes sind keine ganze Zahl von Datensätzen zu je 504 Bytes"},
      {"Marlevio.tas", WholeDataFile("Marlevio.tas", "cut", 1) + "x",
       "- Aufgaben: die Datei Marlevio.tas ist beschädigt: 318 Bytes sind keine ganze Zahl von Datensätzen zu je 317 Bytes"},
      {"000002.met", WholeDataFile("000002.met", "cut").chopped(7),
       "- Kontakte: die Datei 000002.met ist beschädigt: 435 Bytes sind keine ganze Zahl von Datensätzen zu je 221 Bytes"},
      {"Marlevio.adm", WholeDataFile("Marlevio.adm", "cut").chopped(1),
       "- Persönliche Daten: die Datei Marlevio.adm ist beschädigt: 1780 Bytes statt der 1781 Bytes ihres Datensatzes"},
      {"Marlevio.adm", "", "- Persönliche Daten: die Datei Marlevio.adm ist beschädigt: 0 Bytes statt der 1781 Bytes ihres Datensatzes"},
      {"Marlevio.pcs", store.chopped(1), "- Kontakte: die Datei Marlevio.pcs ist beschädigt: der Eintrag ab Byte 1267 ist abgeschnitten"},
      {"Marlevio.pcs", store + "ab", "- Kontakte: die Datei Marlevio.pcs ist beschädigt: der Eintrag ab Byte 2534 ist abgeschnitten"},
      {"Marlevio.pcs", shortEntry + QByteArray(TPhotoData::Size - 1, 'p'),
       "- Kontakte: die Datei Marlevio.pcs ist beschädigt: der Eintrag ab Byte 0 hat keine gültige Länge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.line);
    const QByteArray good = FileBytes(Save() + c.file);
    Put(Save() + c.file, c.bytes);
    const TBackupResult r = RestoreDataFiles(Save(), BackupData(), All());
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message, QString::fromUtf8("Die gewählten Daten können aus diesem Verzeichnis nicht wieder "
                                           "hergestellt werden:\n") +
                             QString::fromUtf8(c.line) + QString::fromUtf8("\n\nEs wurde nichts geändert."));
    EXPECT_EQ(Snapshot(BackupData()), dataBefore);
    Put(Save() + c.file, good);
  }

  // Something that is no file, and every damaged file at once, named in the kinds' order.
  QFile::remove(Save() + "Marlevio.pns");
  QDir().mkpath(Save() + "Marlevio.pns");
  Put(Save() + "Marlevio.con", "abc");
  const TBackupResult r = RestoreDataFiles(Save(), BackupData(), All());
  EXPECT_EQ(r.Message, QString::fromUtf8("Die gewählten Daten können aus diesem Verzeichnis nicht wieder "
                                         "hergestellt werden:\n- Kontakte: die Datei Marlevio.con ist beschädigt: 3 "
                                         "Bytes sind kürzer als ihr Kopf von 21 Bytes\n- Aufgaben: Marlevio.pns ist "
                                         "keine Datei\n\nEs wurde nichts geändert."));
  EXPECT_EQ(Snapshot(BackupData()), dataBefore);
  // A kind that is not chosen is not looked at.
  EXPECT_TRUE(RestoreDataFiles(Save(), BackupData(), Only(0)).Ok);
}

TEST_F(Backup, AnEmptyMainFileOverDataThatHoldRecordsIsAskedAbout)
{
  // The backup of a time without appointments and contacts, or a copy that lost them: the
  // data folder holds some now.
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
  Put(Save() + "Marlevio.ter", "");
  Put(Save() + "Marlevio.con", WholeDataFile("Marlevio.con", "leer", 0)); // the header only
  const auto dataBefore = Snapshot(BackupData());
  const QString question = QString::fromUtf8(
      "Die Sicherung in diesem Verzeichnis enthält keine Datensätze für:\n- Termine (Marlevio.ter)\n- Kontakte "
      "(Marlevio.con)\n\nIhre vorhandenen Daten dieser Art gehen beim Wiederherstellen verloren.\n\nTrotzdem "
      "wieder herstellen?");
  {
    SCOPED_TRACE("nobody to ask");
    const TBackupResult r = RestoreDataFiles(Save(), BackupData(), All());
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message, QString::fromUtf8("Die gewählten Daten können aus diesem Verzeichnis nicht wieder "
                                           "hergestellt werden:\n- Termine: die Datei Marlevio.ter enthält keinen "
                                           "Datensatz, die vorhandenen gingen verloren\n- Kontakte: die Datei "
                                           "Marlevio.con enthält keinen Datensatz, die vorhandenen gingen "
                                           "verloren\n\nEs wurde nichts geändert."));
    EXPECT_EQ(Snapshot(BackupData()), dataBefore);
  }
  QStringList asked;
  {
    SCOPED_TRACE("answered no");
    const TBackupResult r = RestoreDataFiles(Save(), BackupData(), All(), {}, [&](const QString& q) {
      asked << q;
      return false;
    });
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message, QString());
    EXPECT_EQ(asked, QStringList{question});
    EXPECT_EQ(Snapshot(BackupData()), dataBefore);
  }
  {
    SCOPED_TRACE("the tasks only: nothing to ask");
    ASSERT_TRUE(RestoreDataFiles(Save(), BackupData(), Only(2), {}, [&](const QString& q) {
                  asked << q;
                  return false;
                }).Ok);
    EXPECT_EQ(asked.size(), 1);
  }
  {
    SCOPED_TRACE("answered yes");
    ASSERT_TRUE(RestoreDataFiles(Save(), BackupData(), All(), {}, [](const QString&) { return true; }).Ok);
    EXPECT_EQ(FileBytes(BackupData() + "Marlevio.ter"), QByteArray());
    EXPECT_EQ(FileBytes(BackupData() + "Marlevio.con"), WholeDataFile("Marlevio.con", "leer", 0));
  }
  {
    SCOPED_TRACE("empty over empty: nothing to ask");
    ASSERT_TRUE(RestoreDataFiles(Save(), BackupData(), All()).Ok);
  }
}

TEST_F(Backup, DataFilesTheUserLinkedElsewhereAreReadAndWrittenThroughTheLink)
{
  // The record layer writes a linked contacts file at the link's target; backup and
  // restore do the same, and the link stays.
  const QString elsewhere = Root() + "Anderswo/";
  Put(elsewhere + "Marlevio.con", WholeDataFile("Marlevio.con", "verknüpft", 3));
  QFile::remove(BackupData() + "Marlevio.con");
  ASSERT_TRUE(QFile::link(elsewhere + "Marlevio.con", BackupData() + "Marlevio.con"));

  // A link in the backup folder is replaced there: a stick from elsewhere must not make a
  // backup write outside it.
  Put(Root() + "Fremd/Marlevio.tas", "gehört nicht zur Sicherung");
  QDir().mkpath(Save());
  ASSERT_TRUE(QFile::link(Root() + "Fremd/Marlevio.tas", Save() + "Marlevio.tas"));
  const TBackupResult b = BackupDataFiles(BackupData(), Save(), All());
  ASSERT_TRUE(b.Ok) << b.Message.toStdString();
  EXPECT_FALSE(QFileInfo(Save() + "Marlevio.con").isSymLink());
  EXPECT_EQ(FileBytes(Save() + "Marlevio.con"), WholeDataFile("Marlevio.con", "verknüpft", 3));
  EXPECT_FALSE(QFileInfo(Save() + "Marlevio.tas").isSymLink());
  EXPECT_EQ(FileBytes(Save() + "Marlevio.tas"), WholeDataFile("Marlevio.tas", "neu"));
  EXPECT_EQ(FileBytes(Root() + "Fremd/Marlevio.tas"), "gehört nicht zur Sicherung");
  EXPECT_EQ(Snapshot(Root() + "Fremd/").keys(), QStringList{"Marlevio.tas"});

  Put(Save() + "Marlevio.con", WholeDataFile("Marlevio.con", "gesichert", 4));
  const TBackupResult r = RestoreDataFiles(Save(), BackupData(), All());
  ASSERT_TRUE(r.Ok) << r.Message.toStdString();
  EXPECT_TRUE(QFileInfo(BackupData() + "Marlevio.con").isSymLink());
  EXPECT_EQ(FileBytes(elsewhere + "Marlevio.con"), WholeDataFile("Marlevio.con", "gesichert", 4));
  // No temporary or journal left there; the lock file that guards the linked file where
  // it lives holds nothing (and an empty one is not listed).
  EXPECT_EQ(Snapshot(elsewhere).keys(), (QStringList{"Marlevio.con"}));
  EXPECT_TRUE(QFileInfo::exists(elsewhere + "Marlevio.lck"));
  for (const QString& name : Snapshot(BackupData()).keys())
    EXPECT_FALSE(IsReplacementName(name) || name == "Marlevio.jnl") << name.toStdString();

  // The link's target named otherwise: the restore writes it all the same.
  QFile::remove(BackupData() + "Marlevio.con");
  QFile::rename(elsewhere + "Marlevio.con", elsewhere + "kontakte.dat");
  ASSERT_TRUE(QFile::link(elsewhere + "kontakte.dat", BackupData() + "Marlevio.con"));
  Put(Save() + "Marlevio.con", WholeDataFile("Marlevio.con", "zurück", 2));
  const TBackupResult other = RestoreDataFiles(Save(), BackupData(), All());
  ASSERT_TRUE(other.Ok) << other.Message.toStdString();
  EXPECT_TRUE(QFileInfo(BackupData() + "Marlevio.con").isSymLink());
  EXPECT_EQ(FileBytes(elsewhere + "kontakte.dat"), WholeDataFile("Marlevio.con", "zurück", 2));
  EXPECT_EQ(Snapshot(elsewhere).keys(), (QStringList{"kontakte.dat"}));
}

// A data file the user linked into the backup folder itself: the run would overwrite the
// file with itself, and the data folder's lock, which is taken where a linked file lives,
// would hold the backup folder's own lock, so that every run there waited for itself.
// Both runs say at once which file it is and why, and change nothing.
TEST_F(Backup, ADataFileLinkedIntoTheBackupFolderIsRefusedAtOnceNamingIt)
{
  const auto backup = [] { return BackupDataFiles(BackupData(), Save(), All()); };
  const auto restore = [] { return RestoreDataFiles(Save(), BackupData(), All()); };
  struct {
    const char* what;
    const char* file;   // the data file that is the link
    const char* target; // its target in the backup folder
    std::function<TBackupResult()> run;
    const char* head;
    const char* tail;
  } rows[] = {
      {"a backup, the appointments linked to the backup's own", "Marlevio.ter", "Marlevio.ter", backup,
       "Fehler beim Kopieren der Sicherungsdaten!\n\n", "Es wurde nichts gesichert."},
      {"a backup, a contact log linked", "000001.met", "Notizen.dat", backup,
       "Fehler beim Kopieren der Sicherungsdaten!\n\n", "Es wurde nichts gesichert."},
      {"a restore, the contacts linked", "Marlevio.con", "Kontakte.dat", restore,
       "Fehler beim Wiederherstellen der Sicherungsdaten!\n\n", "Es wurde nichts geändert."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    ASSERT_TRUE(backup().Ok);
    const QString file = BackupData() + row.file;
    const QString target = Save() + row.target;
    QFile::remove(target);
    ASSERT_TRUE(QFile::rename(file, target));
    ASSERT_TRUE(QFile::link(target, file));
    const auto dataBefore = Snapshot(BackupData());
    const auto savedBefore = Snapshot(Save());
    const TBackupResult r = row.run();
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Message.startsWith(row.head)) << r.Message.toStdString();
    EXPECT_TRUE(r.Message.contains(QStringLiteral("Datei %1 ist eine Verknüpfung auf %2 im Sicherungsordner")
                                       .arg(file, target)))
        << r.Message.toStdString();
    EXPECT_TRUE(r.Message.endsWith(row.tail)) << r.Message.toStdString();
    EXPECT_EQ(Snapshot(BackupData()), dataBefore);
    EXPECT_EQ(Snapshot(Save()), savedBefore);
  }
}

TEST_F(Backup, AChangeLeftWaitingInTheDataFolderStopsBackupAndRestore)
{
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
  const auto savedBefore = Snapshot(Save());
  // A journal of ours that cannot be carried out now: the file to be replaced and its
  // temporary are both gone. The folder is neither old nor new.
  QFile::remove(BackupData() + "Marlevio.tas");
  Put(BackupData() + "Marlevio.jnl", "Marlevio-Journal 1\nR Marlevio.tas.~mlvabcdefgh.tmp\nEnde\n");
  const auto dataBefore = Snapshot(BackupData());
  const TBackupResult b = BackupDataFiles(BackupData(), Save(), All());
  EXPECT_FALSE(b.Ok);
  EXPECT_TRUE(b.Message.startsWith("Fehler beim Kopieren der Sicherungsdaten!\n\nEine unvollendete Änderung"))
      << b.Message.toStdString();
  EXPECT_TRUE(b.Message.endsWith("Es wurde nichts gesichert.")) << b.Message.toStdString();
  EXPECT_EQ(Snapshot(Save()), savedBefore);
  const TBackupResult r = RestoreDataFiles(Save(), BackupData(), All());
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Message.contains("Eine unvollendete Änderung")) << r.Message.toStdString();
  EXPECT_EQ(Snapshot(BackupData()), dataBefore);
}

// A rename that fails once the run's journal stands: the run is no plain failure, for the
// journal finishes it (a restore at the data folder's next lock, a backup at the next run
// into its folder), and the message says so instead of "Fehler ...".
TEST_F(Backup, ARunWhoseRenameFailsAfterItsJournalStandsSaysItWillBeFinished)
{
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
  const auto putNewer = [] {
    for (const char* name : {"Marlevio.ter", "Marlevio.con", "Marlevio.pcs", "Marlevio.gps", "Marlevio.tas",
                             "Marlevio.pns", "Marlevio.adm", "000001.met", "000002.met"})
      Put(BackupData() + name, WholeDataFile(name, "neuer"));
  };
  putNewer();
  const auto newer = Snapshot(BackupData());
  struct {
    const char* what;
    bool restore;
    const char* headline;
    const char* later;
  } rows[] = {
      {"restore", true, "Die Sicherungsdaten sind noch nicht ganz wiederhergestellt.\n\n",
       "Marlevio führt sie beim nächsten Zugriff auf den Datenordner zu Ende"},
      {"backup", false, "Die Datensicherung ist noch nicht ganz abgeschlossen.\n\n",
       "Die nächste Datensicherung in diesen Ordner oder die nächste Wiederherstellung aus ihm führt sie zu Ende."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const QString target = row.restore ? BackupData() : Save();
    putNewer();
    bool failing = true;
    SetFileFaultHook([&](const char* call, const QByteArray& path) {
      return failing && QByteArray(call) == "rename" && path.contains("Marlevio.tas.~mlv") &&
                     QFileInfo::exists(target + "Marlevio.jnl")
                 ? EIO
                 : 0;
    });
    const TBackupResult r =
        row.restore ? RestoreDataFiles(Save(), BackupData(), All()) : BackupDataFiles(BackupData(), Save(), All());
    failing = false;
    SetFileFaultHook({});
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Message.startsWith(row.headline)) << r.Message.toStdString();
    EXPECT_TRUE(r.Message.contains(SystemErrorText(EIO))) << r.Message.toStdString();
    EXPECT_TRUE(r.Message.contains(row.later)) << r.Message.toStdString();
    EXPECT_FALSE(r.Message.contains("Fehler beim")) << r.Message.toStdString();
    // Finished as said: by the data folder's next lock, or by the next run into the folder.
    if (row.restore) {
      { TDataFolderLock lock(BackupData() + "Marlevio.ter"); }
      const auto saved = Snapshot(Save());
      for (auto it = saved.begin(); it != saved.end(); ++it)
        EXPECT_TRUE(FileBytes(BackupData() + it.key()) == it.value()) << it.key().toStdString();
    } else {
      ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
      EXPECT_EQ(FileBytes(Save() + "Marlevio.tas"), newer["Marlevio.tas"]);
    }
    EXPECT_FALSE(QFileInfo::exists(target + "Marlevio.jnl"));
  }
}

TEST_F(Backup, RestoreWaitsForNobodyButHoldsTheLock)
{
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
  // Up to the journal of the renames another process cannot take the data folder.
  bool heldDuringCopy = true;
  SetBackupFaultHook([&](const char* stage, const QString&) {
    if (QString(stage) == "journal")
      heldDuringCopy = heldDuringCopy && QProcess::execute("flock", {"-n", BackupData() + "Marlevio.lck", "true"}) != 0;
  });
  ASSERT_TRUE(RestoreDataFiles(Save(), BackupData(), All()).Ok);
  EXPECT_TRUE(heldDuringCopy);
  EXPECT_EQ(QProcess::execute("flock", {"-n", BackupData() + "Marlevio.lck", "true"}), 0);
}

} // namespace

namespace {

TEST_F(Backup, ACraftedBackupFolderReachesNothingOutsideIt)
{
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
  const QString outside = Root() + "Draussen/";
  const auto dataBefore = Snapshot(BackupData());
  struct {
    const char* what;
    std::function<void()> craft;
    const char* refusal; // in the message
  } rows[] = {
      // Its journal renames a planted file over one outside the folder.
      {"a journal's linked-file line",
       [&] {
         Put(outside + "Marlevio.gps", "fremd");
         Put(outside + "Marlevio.gps.~mlvaaaaaaaa.tmp", "untergeschoben");
         QFile::remove(Save() + "Marlevio.gps");
         ASSERT_TRUE(QFile::link(outside + "Marlevio.gps", Save() + "Marlevio.gps"));
         Put(Save() + "Marlevio.jnl", "Marlevio-Journal 2\nArt Sicherung\nL Marlevio.gps " +
                                          QFile::encodeName(outside) + "Marlevio.gps.~mlvaaaaaaaa.tmp\nEnde\n");
       },
       "außerhalb"},
      // Files that are links to any readable file: the groups and the pin board have no
      // shape to check, the others pass it with a file of the right size.
      {"the groups file a link", [&] {
         Put(outside + "Marlevio.gps", "fremd");
         QFile::remove(Save() + "Marlevio.gps");
         ASSERT_TRUE(QFile::link(outside + "Marlevio.gps", Save() + "Marlevio.gps"));
       }, "Marlevio.gps ist eine Verknüpfung"},
      {"the pin board a link", [&] {
         Put(outside + "Marlevio.pns", "fremd");
         QFile::remove(Save() + "Marlevio.pns");
         ASSERT_TRUE(QFile::link(outside + "Marlevio.pns", Save() + "Marlevio.pns"));
       }, "Marlevio.pns ist eine Verknüpfung"},
      {"a contact log a link", [&] {
         Put(outside + "log", WholeDataFile("000001.met", "fremd"));
         QFile::remove(Save() + "000001.met");
         ASSERT_TRUE(QFile::link(outside + "log", Save() + "000001.met"));
       }, "000001.met ist eine Verknüpfung"},
      {"the appointments a link", [&] {
         Put(outside + "ter", WholeDataFile("Marlevio.ter", "fremd"));
         QFile::remove(Save() + "Marlevio.ter");
         ASSERT_TRUE(QFile::link(outside + "ter", Save() + "Marlevio.ter"));
       }, "Marlevio.ter ist eine Verknüpfung"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QDir(Save()).removeRecursively();
    QDir(outside).removeRecursively();
    ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
    row.craft();
    const auto outsideBefore = Snapshot(outside);
    const TBackupResult r = RestoreDataFiles(Save(), BackupData(), All());
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Message.contains(QString::fromUtf8(row.refusal))) << r.Message.toStdString();
    EXPECT_EQ(Snapshot(BackupData()), dataBefore);
    EXPECT_EQ(Snapshot(outside), outsideBefore);
    // A backup into it does not carry the journal out either.
    if (QFileInfo::exists(Save() + "Marlevio.jnl")) {
      EXPECT_FALSE(BackupDataFiles(BackupData(), Save(), All()).Ok);
      EXPECT_EQ(Snapshot(outside), outsideBefore);
    }
  }
}

} // namespace

namespace {

// Thrown from the step observer: the save "dies" there and the files stay as they are.
struct TBackupTestCut {};

QString RedoCopiedFolder() { return Root() + "Kopie/"; }

TTermData BackupTestTerm(int n, const QString& contact = QStringLiteral("Alt"))
{
  TTermData t;
  t.Termin_ID = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
  t.Termin_Date = QStringLiteral("14.03.2016");
  t.Termin_Time = QStringLiteral("09:30");
  t.Period = 60;
  t.Contact = contact;
  // A note that reaches over the sector boundary of the ninth appointment.
  if (contact != QStringLiteral("Alt"))
    t.Description = QString(200, QLatin1Char('n'));
  return t;
}

// Ten appointments in folder, then the ninth saved anew up to its redo record: the power
// went there. The ninth lies across a sector boundary; *before and *after are the file
// without and with the save.
void CutNinthSave(const QString& folder, QByteArray* before, QByteArray* after)
{
  SetDataFolder(folder);
  CreateMissingDataFiles();
  for (int n = 1; n <= 10; ++n)
    SaveTermRecord(BackupTestTerm(n), BackupTestTerm(n).Termin_ID);
  *before = FileBytes(folder + "Marlevio.ter");
  SaveTermRecord(BackupTestTerm(9, "Neu"), "000009");
  *after = FileBytes(folder + "Marlevio.ter");
  Put(folder + "Marlevio.ter", *before);
  SetRecordStepObserver([](const char* step) {
    if (QByteArray(step) == "in-place-redo-written")
      throw TBackupTestCut();
  });
  EXPECT_THROW(SaveTermRecord(BackupTestTerm(9, "Neu"), "000009"), TBackupTestCut);
  SetRecordStepObserver({});
}

} // namespace

// A data folder copied after a power cut in the middle of a save: its redo record is whole
// and the appointment half new. A restore from it finishes the save on the restored copy,
// or refuses that kind when the record does not fit the copied file.
TEST_F(Backup, ARestoreFromACopiedFolderFinishesItsRedoRecordOrRefusesTheKind)
{
  QByteArray before, after;
  QDir(RedoCopiedFolder()).removeRecursively();
  QDir().mkpath(RedoCopiedFolder());
  CutNinthSave(RedoCopiedFolder(), &before, &after);
  // Half new: the disk wrote the first sector of the ninth appointment.
  QByteArray torn = after.left(4096) + before.mid(4096);
  ASSERT_NE(torn, before);
  ASSERT_NE(torn, after);
  struct {
    const char* what;
    QByteArray copiedTerms;
    TBackupChoice choice;
    bool ok;
  } rows[] = {
      {"half new", torn, Only(0), true},
      {"the save not begun", before, Only(0), true},
      {"done already", after, Only(0), true},
      {"a file the record was not written for", WholeDataFile("Marlevio.ter", "fremd", 10), Only(0), false},
      {"the kind it names not chosen", WholeDataFile("Marlevio.ter", "fremd", 10), Only(2), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Copied file by file (a copy from a stick): no inode is the one the record names.
    QDir(Save()).removeRecursively();
    QDir().mkpath(Save());
    for (const QString& name : QDir(RedoCopiedFolder()).entryList(QDir::Files))
      if (name != "Marlevio.lck")
        Put(Save() + name, FileBytes(RedoCopiedFolder() + name));
    Put(Save() + "Marlevio.ter", row.copiedTerms);
    Put(Save() + "Marlevio.tas", WholeDataFile("Marlevio.tas", "kopiert"));
    Put(BackupData() + "Marlevio.ter", WholeDataFile("Marlevio.ter", "neu"));
    const auto dataBefore = Snapshot(BackupData());
    const TBackupResult r = RestoreDataFiles(Save(), BackupData(), row.choice);
    ASSERT_EQ(r.Ok, row.ok) << r.Message.toStdString();
    if (!row.ok) {
      EXPECT_TRUE(r.Message.contains(Save() + "Marlevio.redo")) << r.Message.toStdString();
      EXPECT_TRUE(r.Message.contains("- Termine: ")) << r.Message.toStdString();
      EXPECT_EQ(Snapshot(BackupData()), dataBefore);
    } else if (row.choice.Kinds[0]) {
      EXPECT_EQ(FileBytes(BackupData() + "Marlevio.ter"), after);
    }
    EXPECT_EQ(FileBytes(Save() + "Marlevio.ter"), row.copiedTerms) << "the backup folder is only read";
  }
}

// A backup folder that holds a whole redo record (a data folder was copied there): the
// backup replaces the file it names whole and clears it; one that names a file this run
// does not replace stops the run with the file and the reason.
TEST_F(Backup, ABackupIntoAFolderHoldingAWholeRedoRecordClearsItOrSaysWhy)
{
  QByteArray before, after;
  QDir(RedoCopiedFolder()).removeRecursively();
  QDir().mkpath(RedoCopiedFolder());
  CutNinthSave(RedoCopiedFolder(), &before, &after);
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
  const QByteArray redo = FileBytes(RedoCopiedFolder() + "Marlevio.redo");
  Put(Save() + "Marlevio.redo", redo);
  const auto savedBefore = Snapshot(Save());

  const TBackupResult tasks = BackupDataFiles(BackupData(), Save(), Only(2));
  EXPECT_FALSE(tasks.Ok);
  EXPECT_TRUE(tasks.Message.contains(Save() + "Marlevio.redo")) << tasks.Message.toStdString();
  EXPECT_TRUE(tasks.Message.contains("Marlevio.ter")) << tasks.Message.toStdString();
  EXPECT_FALSE(tasks.Message.contains("Ein-/Ausgabefehler")) << tasks.Message.toStdString();
  EXPECT_TRUE(tasks.Message.endsWith("Es wurde nichts gesichert.")) << tasks.Message.toStdString();
  EXPECT_EQ(Snapshot(Save()), savedBefore);

  // A run that fails before its journal replaced the file named leaves the record whole:
  // cleared, the half-new copy there would pass a later restore as whole.
  for (const char* stage : {"copy", "flush", "journal"}) {
    SCOPED_TRACE(stage);
    SetBackupFaultHook([stage](const char* now, const QString&) {
      if (QByteArray(now) == stage)
        throw EWriteError();
    });
    const TBackupResult failed = BackupDataFiles(BackupData(), Save(), All());
    SetBackupFaultHook({});
    EXPECT_FALSE(failed.Ok);
    EXPECT_EQ(Snapshot(Save()), savedBefore);
  }

  const TBackupResult all = BackupDataFiles(BackupData(), Save(), All());
  ASSERT_TRUE(all.Ok) << all.Message.toStdString();
  EXPECT_EQ(FileBytes(Save() + "Marlevio.ter"), FileBytes(BackupData() + "Marlevio.ter"));
  EXPECT_FALSE(QFileInfo::exists(Save() + "Marlevio.redo")) << "removed by the journal, after the renames";
  EXPECT_TRUE(RestoreDataFiles(Save(), BackupData(), All()).Ok);
}

// Backup and restore among the writers that meet a whole redo record of the data folder:
// a fresh lock carries it out first; where it stays whole (its old bytes could not be put
// back, the lock still held) both refuse and change nothing.
TEST_F(Backup, BackupAndRestoreSettleTheDataFoldersRedoRecordOrRefuse)
{
  struct {
    const char* what;
    std::function<TBackupResult()> run;
    QString written; // the folder the run writes
  } rows[] = {
      {"a backup", [] { return BackupDataFiles(RedoCopiedFolder(), Save(), All()); }, Save()},
      {"a restore", [] { return RestoreDataFiles(Save(), RedoCopiedFolder(), All()); }, RedoCopiedFolder()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QByteArray before, after;
    QDir(RedoCopiedFolder()).removeRecursively();
    QDir().mkpath(RedoCopiedFolder());
    QDir(Save()).removeRecursively();
    CutNinthSave(RedoCopiedFolder(), &before, &after);
    // The restore's source: the data folder as it was before the save.
    ASSERT_TRUE(QDir().mkpath(Save()));
    for (const QString& name : QDir(RedoCopiedFolder()).entryList(QDir::Files))
      if (name != "Marlevio.lck" && name != "Marlevio.redo")
        Put(Save() + name, FileBytes(RedoCopiedFolder() + name));
    {
      SCOPED_TRACE("settled by the fresh lock");
      const TBackupResult r = row.run();
      ASSERT_TRUE(r.Ok) << r.Message.toStdString();
      EXPECT_EQ(FileBytes(RedoCopiedFolder() + "Marlevio.redo").left(1), QByteArray(1, '\0'));
    }
    {
      SCOPED_TRACE("refused while it stays whole");
      TDataFolderLock held(RedoCopiedFolder() + "Marlevio.ter");
      // The write fails before a byte reached the file, and so does the put-back: the
      // file holds the old record under a whole redo record.
      SetFileFaultHook([](const char* call, const QByteArray&) {
        const QByteArray c(call);
        return c == "write-in-place" || c == "put-back" ? EIO : 0;
      });
      EXPECT_THROW(SaveTermRecord(BackupTestTerm(9, "Später"), "000009"), EWriteError);
      SetFileFaultHook({});
      const auto writtenBefore = Snapshot(row.written);
      const TBackupResult r = row.run();
      EXPECT_FALSE(r.Ok);
      EXPECT_TRUE(r.Message.contains("Marlevio.redo")) << r.Message.toStdString();
      EXPECT_EQ(Snapshot(row.written), writtenBefore);
    }
    { TDataFolderLock lock(RedoCopiedFolder() + "Marlevio.ter"); }
  }
}

// A restore into a data folder an office shares as its group's (setgid, 2770): the restored
// files are the group's to write, whatever modes the backup's copies had, so that no
// colleague's next save is refused.
TEST_F(Backup, ARestoreIntoAGroupsFolderLeavesEveryFileTheGroupsToWrite)
{
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
  for (const QString& name : QDir(Save()).entryList(QDir::Files))
    ASSERT_EQ(::chmod(QFile::encodeName(Save() + name).constData(), 0644), 0);
  const QByteArray data = QFile::encodeName(BackupData());
  ASSERT_EQ(::chown(data.constData(), ::geteuid(), 61000), 0);
  ASSERT_EQ(::chmod(data.constData(), 02770), 0);
  for (const QString& name : QDir(BackupData()).entryList(QDir::Files))
    ASSERT_EQ(::chown(QFile::encodeName(BackupData() + name).constData(), ::geteuid(), 61000), 0);
  Put(BackupData() + "Marlevio.ter", "geändert");

  const TBackupResult r = RestoreDataFiles(Save(), BackupData(), All());
  ASSERT_TRUE(r.Ok) << r.Message.toStdString();
  EXPECT_EQ(FileBytes(BackupData() + "Marlevio.ter"), WholeDataFile("Marlevio.ter", "neu"));
  for (const QString& name : QDir(BackupData()).entryList(QDir::Files)) {
    if (!IsDataFileName(name))
      continue;
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(BackupData() + name).constData(), &st), 0);
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(st.st_mode & 0666, mode_t(0664));
  }
}

namespace {

// The names a run handles here, with the same sizes in every folder (a copy of another
// size is refused as changed while copied, which would hide where it was read).
const char* const HeldRunNames[] = {"Marlevio.ter", "Marlevio.con", "Marlevio.pcs", "Marlevio.gps", "Marlevio.tas",
                                    "Marlevio.pns", "Marlevio.adm", "000001.met", "000002.met"};

void PutAll(const QString& folder, const char* tag)
{
  for (const char* name : HeldRunNames)
    Put(folder + name, WholeDataFile(name, tag));
}

} // namespace

// A folder of a run swapped after its locks walked it: renamed away, and in its place a
// link of the user's own to another folder of theirs (a colleague who may write the folder
// above does it with a link to the user's private folder, which the walk would refuse;
// the own link is what a second walk by the path follows). Every read, temporary, flush
// and the journal stay in the folders the locks walked, the run is done there, and the
// other folder keeps every byte and gets no file.
TEST_F(Backup, AFolderSwappedAfterTheLocksWalkedItLeadsNoStepIntoAnotherFolder)
{
  const QString other = Root() + "Privat/";
  const struct {
    const char* what;
    bool restore;
    bool dataSwapped; // else the backup folder
    const char* stage; // the step before which it is swapped
  } rows[] = {
      {"backup, backup folder swapped before the first copy", false, false, "copy"},
      {"backup, backup folder swapped before the flush", false, false, "flush"},
      {"backup, backup folder swapped before the journal", false, false, "journal"},
      {"restore, backup folder swapped before the first copy", true, false, "copy"},
      {"restore, data folder swapped before the first copy", true, true, "copy"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    PutAll(BackupData(), "neu");
    PutAll(Save(), "gesichert");
    QDir(other).removeRecursively();
    PutAll(other, "privat");
    const auto otherBefore = Snapshot(other);
    const QString swapped = QDir::cleanPath(row.dataSwapped ? BackupData() : Save());
    const QString held = swapped + ".gehalten";
    bool done = false;
    SetBackupFaultHook([&](const char* stage, const QString&) {
      if (done || QByteArray(stage) != row.stage)
        return;
      done = true;
      ASSERT_EQ(::rename(QFile::encodeName(swapped).constData(), QFile::encodeName(held).constData()), 0);
      ASSERT_TRUE(QFile::link(QDir::cleanPath(other), swapped));
    });
    const TBackupResult r = row.restore ? RestoreDataFiles(Save(), BackupData(), All())
                                        : BackupDataFiles(BackupData(), Save(), All());
    SetBackupFaultHook({});
    ASSERT_TRUE(done);
    ASSERT_EQ(::unlink(QFile::encodeName(swapped).constData()), 0);
    ASSERT_EQ(::rename(QFile::encodeName(held).constData(), QFile::encodeName(swapped).constData()), 0);
    EXPECT_TRUE(r.Ok) << r.Message.toStdString();
    EXPECT_EQ(Snapshot(other), otherBefore);
    const auto target = Snapshot(row.restore ? BackupData() : Save());
    for (const char* name : HeldRunNames)
      EXPECT_EQ(target.value(name), WholeDataFile(name, row.restore ? "gesichert" : "neu")) << name;
    for (const QString& name : target.keys())
      EXPECT_FALSE(IsReplacementName(name) || name.startsWith("Marlevio.jnl")) << name.toStdString();
  }
}

// A backup's file with a second name, a hard link to a file elsewhere: where others may
// write the backup folder, it may be anyone's way to bring a file of this user's (their
// private appointments) into the data folder, which the office reads, and it is refused
// with its name before anything changes. A folder only this user writes (a backup tool
// that links equal files between its copies) is restored as before.
TEST_F(Backup, ABackupFileWithASecondNameIsRestoredOnlyFromAFolderNobodyElseMayWrite)
{
  const QString elsewhere = Root() + "Privat/";
  const struct {
    const char* what;
    mode_t mode; // of the backup folder
    bool restored;
  } rows[] = {
      {"only the user writes the folder", 0755, true},
      {"the group writes the folder", 0775, false},
      {"everyone writes the sticky folder", 01777, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    PutAll(BackupData(), "neu");
    PutAll(Save(), "gesichert");
    Put(elsewhere + "Termine.privat", WholeDataFile("Marlevio.ter", "privat"));
    QFile::remove(Save() + "Marlevio.ter");
    ASSERT_EQ(::link(QFile::encodeName(elsewhere + "Termine.privat").constData(),
                     QFile::encodeName(Save() + "Marlevio.ter").constData()),
              0);
    ASSERT_EQ(::chmod(QFile::encodeName(Save()).constData(), row.mode), 0);
    const auto before = Snapshot(BackupData());

    const TBackupResult r = RestoreDataFiles(Save(), BackupData(), All());
    ASSERT_EQ(::chmod(QFile::encodeName(Save()).constData(), 0755), 0);
    EXPECT_EQ(r.Ok, row.restored) << r.Message.toStdString();
    if (row.restored) {
      EXPECT_EQ(FileBytes(BackupData() + "Marlevio.ter"), WholeDataFile("Marlevio.ter", "privat"));
      continue;
    }
    EXPECT_TRUE(r.Message.startsWith("Die gewählten Daten können aus diesem Verzeichnis nicht wieder hergestellt werden:\n"
                                     "- Termine: die Datei Marlevio.ter wird nicht wieder hergestellt. Sie hat 2 Namen"))
        << r.Message.toStdString();
    EXPECT_TRUE(r.Message.endsWith("Es wurde nichts geändert.")) << r.Message.toStdString();
    EXPECT_EQ(Snapshot(BackupData()), before);
  }
}
