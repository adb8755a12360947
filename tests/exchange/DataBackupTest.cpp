// Backup and restore on temporary folders: which files go where, what stays, and that a
// failure at any point leaves the target folder byte for byte as it was.
#include "DataBackup.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "FakeServices.h"
#include "ScratchMount.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>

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

// Every file of a folder with its bytes.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
  QMap<QString, QByteArray> files;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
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
      Put(BackupData() + name, QByteArray("neu ") + name);
    Put(BackupData() + "Marlevio.ini", "settings stay out");
  }
  void TearDown() override { SetBackupFaultHook({}); }
  TFakeServices fake;
};

TEST_F(Backup, CopiesTheChosenKindsAndKeepsTheRest)
{
  Put(Save() + "Marlevio.ter", "alt ter");
  Put(Save() + "Marlevio.tas", "alt tas");
  int steps = 0;
  const TBackupResult r = BackupDataFiles(BackupData(), Save(), Only(2), [&] { ++steps; });
  ASSERT_TRUE(r.Ok) << r.Message.toStdString();
  EXPECT_EQ(steps, 2); // the bar's maximum is twice the number of kinds
  const auto saved = Snapshot(Save());
  EXPECT_EQ(saved.keys(), QStringList({"Marlevio.pns", "Marlevio.tas", "Marlevio.ter"}));
  EXPECT_EQ(saved["Marlevio.tas"], "neu Marlevio.tas");
  EXPECT_EQ(saved["Marlevio.ter"], "alt ter"); // not chosen: stays

  EXPECT_EQ(Only(2).ListText(), "\n- Aufgaben");
  EXPECT_EQ(All().ListText(), "- Termine\n- Kontakte\n- Aufgaben\n- Persönliche Daten");
}

TEST_F(Backup, ContactLogsOfDeletedContactsLeaveTheBackup)
{
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
  QFile::remove(BackupData() + "000002.met");
  QFile::remove(BackupData() + "Marlevio.gps");
  Put(BackupData() + "000003.met", "neu 3");
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), Only(1)).Ok);
  const auto saved = Snapshot(Save());
  EXPECT_FALSE(saved.contains("000002.met"));
  EXPECT_FALSE(saved.contains("Marlevio.gps"));
  EXPECT_EQ(saved["000003.met"], "neu 3");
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
  EXPECT_EQ(data["Marlevio.con"], "neu Marlevio.con");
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
  Put(BackupData() + "Marlevio.con", "neuer");
  Put(BackupData() + "000003.met", "neu 3");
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
                {"flush", "/", true}, // the one flush of all copies fails: nothing renamed
                {"rename", "Marlevio.ter", true}};
  for (const auto& f : faults) {
    SCOPED_TRACE(std::string(f.stage) + " " + f.file);
    SetBackupFaultHook([&](const char* stage, const QString& target) {
      if (QString(stage) == f.stage && target.endsWith(f.file))
        throw EWriteError();
    });
    const TBackupResult b = BackupDataFiles(BackupData(), Save(), All());
    EXPECT_FALSE(b.Ok);
    EXPECT_TRUE(b.Message.startsWith("Fehler beim Kopieren der Sicherungsdaten!\n\nMögliche Ursachen:"));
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

TEST_F(Backup, AFullDiskLeavesTheBackupByteIdenticalWithoutTemporaries)
{
  const QString disk = Root() + "Stick/";
  TScratchMount mount(disk, 64 * 1024);
  if (!mount.Mounted())
    GTEST_SKIP() << "no tmpfs for a full disk";
  const QString target = disk + "Marlevio_Backup/";
  ASSERT_TRUE(BackupDataFiles(BackupData(), target, All()).Ok);
  Put(BackupData() + "Marlevio.con", QByteArray(200 * 1024, 'x')); // more than the stick holds
  const auto before = Snapshot(target);
  const TBackupResult r = BackupDataFiles(BackupData(), target, All());
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(Snapshot(target), before);
}

TEST_F(Backup, RestoreWaitsForNobodyButHoldsTheLock)
{
  ASSERT_TRUE(BackupDataFiles(BackupData(), Save(), All()).Ok);
  // During the copies another process cannot take the data folder.
  bool heldDuringCopy = true;
  SetBackupFaultHook([&](const char* stage, const QString&) {
    if (QString(stage) == "rename")
      heldDuringCopy = heldDuringCopy && QProcess::execute("flock", {"-n", BackupData() + "Marlevio.lck", "true"}) != 0;
  });
  ASSERT_TRUE(RestoreDataFiles(Save(), BackupData(), All()).Ok);
  EXPECT_TRUE(heldDuringCopy);
  EXPECT_EQ(QProcess::execute("flock", {"-n", BackupData() + "Marlevio.lck", "true"}), 0);
}

} // namespace
