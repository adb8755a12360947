// A backup and a restore killed at every step and at random moments: after the next start
// (a restore) or the start of the next backup, each folder holds exactly its old files or
// exactly the new ones, and no temporary.
#include "DataBackup.h"
#include "RecordChildProcess.h"

#include "ExchangeTestSupport.h"
#include "FileSteps.h"
#include "FolderJournal.h"
#include "InPlaceRedo.h"
#include "TestMain.h"
#include "VarUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using TKillFiles = QMap<QString, QByteArray>;

QString KillRoot() { return TestHome() + "/backup-kill/"; }
QString KillData() { return KillRoot() + "Daten/"; }
QString KillSaved() { return KillRoot() + "Sicherung/Marlevio_Backup/"; }
QString KillPath() { return KillRoot() + "Sicherung"; }

QString KillLog(int n) { return QStringLiteral("%1.met").arg(n, 6, 10, QLatin1Char('0')); }

// The fixed files of all four kinds, each from tag and whole (a restore takes nothing
// else), the appointments about a megabyte; and the logs of the given numbers.
TKillFiles KillFiles(const QString& tag, const QStringList& fixed, const QList<int>& logs)
{
  TKillFiles files;
  for (const QString& name : fixed)
    files[name] = WholeDataFile(name, tag + name,
                                name == "Marlevio.ter"   ? 2000
                                : name == "Marlevio.tas" ? 200
                                : name == "Marlevio.pcs" ? 50
                                                         : 20);
  for (int n : logs)
    files[KillLog(n)] = WholeDataFile(KillLog(n), tag + KillLog(n), 3);
  return files;
}

const QStringList KillFixed{"Marlevio.ter", "Marlevio.con", "Marlevio.pcs", "Marlevio.gps",
                           "Marlevio.tas", "Marlevio.pns", "Marlevio.adm"};

void PutKillFile(const QString& name, const QByteArray& bytes)
{
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

void PutKillFolder(const QString& folder, const TKillFiles& files)
{
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  for (auto it = files.begin(); it != files.end(); ++it) {
    QFile f(folder + it.key());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(it.value());
  }
}

class BackupKill : public ::testing::Test {
protected:
  void SetUp() override
  {
    QDir(KillRoot()).removeRecursively();
    SetDataFolder(KillData());
  }
};

} // namespace

TEST_F(BackupKill, ARestoreKilledAnywhereLeavesTheDataFolderOldOrNew)
{
  // The backup lacks the groups and the pin board (never changed when it was made) and
  // the logs 3 to 5; it has a log 11 the data folder lacks.
  TKillFiles before = KillFiles("alt ", KillFixed, {1, 2, 3, 4, 5});
  before["Marlevio.ini"] = "Einstellungen bleiben";
  const TKillFiles backup = KillFiles("neu ", {"Marlevio.ter", "Marlevio.con", "Marlevio.pcs", "Marlevio.tas",
                                           "Marlevio.adm"},
                                  {1, 2, 11});
  TKillFiles after = backup;
  after["Marlevio.ini"] = before["Marlevio.ini"];
  const auto prepare = [&] {
    PutKillFolder(KillData(), before);
    PutKillFolder(KillSaved(), backup);
  };

  prepare();
  {
    TRecordChild whole({"restore", KillSaved()}, QStringLiteral(RECORD_CHILD));
    ASSERT_TRUE(whole.Finish()) << whole.Output().constData();
  }
  ASSERT_EQ(FolderBytes(KillData()), after);

  TKillTally tally;
  KillSweep({"restore", KillSaved()}, 12, QStringLiteral(RECORD_CHILD), prepare,
            [&](TKillTally& t) {
              TRecordChild start({"start", "-"}, QStringLiteral(RECORD_CHILD));
              EXPECT_TRUE(start.Finish()) << start.Output().constData();
              // The start makes the files a first start makes; all of them are there.
              t.Count(FolderBytes(KillData()), before, after);
              EXPECT_EQ(FolderBytes(KillSaved()), backup);
            },
            tally);
  tally.ExpectNoHarm("restore");
}

// The same restore while the contacts file and the photo store are links to a stick: the
// renames there and the data folder's are one change, old or new in both folders.
TEST_F(BackupKill, ARestoreOverLinkedFilesKilledAnywhereLeavesBothFoldersOldOrNew)
{
  const QString stick = KillRoot() + "Stick/";
  const QStringList linked{"Marlevio.con", "Marlevio.pcs"};
  const TKillFiles before = KillFiles("alt ", KillFixed, {1, 2, 3});
  const TKillFiles backup = KillFiles("neu ", KillFixed, {1, 4});
  TKillFiles here = before;
  TKillFiles there;
  for (const QString& name : linked)
    there[name] = here.take(name);
  const auto prepare = [&] {
    PutKillFolder(KillData(), here);
    PutKillFolder(stick, there);
    for (const QString& name : linked)
      QFile::link(stick + name, KillData() + name);
    PutKillFolder(KillSaved(), backup);
  };

  prepare();
  {
    TRecordChild whole({"restore", KillSaved()}, QStringLiteral(RECORD_CHILD));
    ASSERT_TRUE(whole.Finish()) << whole.Output().constData();
  }
  ASSERT_EQ(FolderBytes(KillData()), backup);

  TKillTally tally;
  KillSweep({"restore", KillSaved()}, 12, QStringLiteral(RECORD_CHILD), prepare,
            [&](TKillTally& t) {
              TRecordChild start({"start", "-"}, QStringLiteral(RECORD_CHILD));
              EXPECT_TRUE(start.Finish()) << start.Output().constData();
              // Read through the links, which stay links.
              t.Count(FolderBytes(KillData()), before, backup);
              t.Temporaries += LeftoverCount(FolderBytes(stick));
              for (const QString& name : linked)
                EXPECT_TRUE(QFileInfo(KillData() + name).isSymLink()) << name.toStdString();
            },
            tally);
  tally.ExpectNoHarm("restore over linked files");
}

TEST_F(BackupKill, ABackupKilledAnywhereLeavesTheBackupOldOrNew)
{
  // Contacts 5 and 6 were deleted since the last backup: their logs must not survive in it.
  const TKillFiles data = KillFiles("neu ", KillFixed, {1, 2, 3, 4});
  TKillFiles before = KillFiles("alt ", KillFixed, {1, 2, 3, 4, 5, 6});
  before["Notiz.txt"] = "gehört dem Benutzer";
  TKillFiles after = data;
  after["Notiz.txt"] = before["Notiz.txt"];
  const auto prepare = [&] {
    PutKillFolder(KillData(), data);
    PutKillFolder(KillSaved(), before);
  };

  prepare();
  {
    TRecordChild whole({"backup", KillSaved()}, QStringLiteral(RECORD_CHILD));
    ASSERT_TRUE(whole.Finish()) << whole.Output().constData();
  }
  ASSERT_EQ(FolderBytes(KillSaved()), after);

  TKillTally tally;
  KillSweep({"backup", KillSaved()}, 12, QStringLiteral(RECORD_CHILD), prepare,
            [&](TKillTally& t) {
              // What the next backup or restore does first with the backup folder.
              EXPECT_TRUE(RollForwardJournal(KillSaved()));
              RemoveBackupTemporaries(KillSaved());
              t.Count(FolderBytes(KillSaved()), before, after);
              EXPECT_EQ(FolderBytes(KillData()), data);
            },
            tally);
  tally.ExpectNoHarm("backup");
}

namespace {

struct TCutAfterRedo {};

// The redo record that an in-place save of the second appointment, cut by a power cut
// right after it, left beside terms: whole, naming Marlevio.ter, whose bytes are still
// the old ones.
QByteArray WholeRedoRecordOver(const QByteArray& terms)
{
  const QString folder = KillRoot() + "Kopie/";
  PutKillFolder(folder, {{"Marlevio.ter", terms}});
  QFile file(folder + "Marlevio.ter");
  EXPECT_TRUE(file.open(QIODevice::ReadWrite));
  SetRecordStepObserver([](const char* step) {
    if (QByteArray(step) == "in-place-redo-written")
      throw TCutAfterRedo();
  });
  const QByteArray fresh(504, 'n');
  EXPECT_THROW(WriteInPlace(file.handle(), folder + "Marlevio.ter", 504, fresh.constData(), fresh.size()),
               TCutAfterRedo);
  SetRecordStepObserver({});
  QFile redo(folder + "Marlevio.redo");
  return redo.open(QIODevice::ReadOnly) ? redo.readAll() : QByteArray();
}

} // namespace

// A backup folder that holds a data folder's copy taken after a power cut in the middle of
// a save: its appointment file is old, its redo record whole, the one thing that makes the
// copy whole. The backup replaces the file, and only after that may the record go: killed
// anywhere, the folder is the old backup with its record or the new one without it.
TEST_F(BackupKill, ABackupIntoAFolderWithAWholeRedoRecordKeepsItUntilTheFileIsReplaced)
{
  const TKillFiles data = KillFiles("neu ", KillFixed, {1, 2});
  TKillFiles before = KillFiles("alt ", KillFixed, {1, 2});
  before["Marlevio.redo"] = WholeRedoRecordOver(before["Marlevio.ter"]);
  ASSERT_GT(before["Marlevio.redo"].size(), 504);
  const TKillFiles after = data;
  const auto prepare = [&] {
    PutKillFolder(KillData(), data);
    PutKillFolder(KillSaved(), before);
  };

  TKillTally tally;
  KillSweep({"backup", KillSaved()}, 12, QStringLiteral(RECORD_CHILD), prepare,
            [&](TKillTally& t) {
              // What the next backup or restore does first with the backup folder.
              EXPECT_TRUE(RollForwardJournal(KillSaved(), nullptr, true));
              RemoveBackupTemporaries(KillSaved());
              const TKillFiles now = FolderBytes(KillSaved());
              t.Count(now, before, after);
              // The old backup's redo record is its own, no leftover.
              if (now == before)
                --t.Temporaries;
              EXPECT_EQ(FolderBytes(KillData()), data);
            },
            tally);
  tally.ExpectNoHarm("backup over a whole redo record");
}

TEST_F(BackupKill, ABackupUnderATypedNameKilledAnywhereRestoresOldOrNew)
{
  // Contact 3 was deleted since the last backup: its log must neither survive in the
  // backup nor come back with a restore from it. The backup folder is named as the user
  // typed it.
  const TKillFiles before = KillFiles("alt ", KillFixed, {1, 2, 3});
  const TKillFiles data = KillFiles("neu ", KillFixed, {1, 2});
  for (const char* name : {"./Sich", "Sich//"}) {
    SCOPED_TRACE(name);
    const QString folder = BackupFolder(KillPath(), name);
    ASSERT_EQ(folder, KillPath() + "/Sich/");
    const auto prepare = [&] {
      PutKillFolder(KillData(), data);
      PutKillFolder(folder, before);
    };
    // What "Daten wieder herstellen" from that folder makes of the data folder.
    const auto restoreFromIt = [&] {
      const TBackupResult r = RestoreDataFiles(folder, KillData(), {{true, true, true, true}});
      EXPECT_TRUE(r.Ok) << r.Message.toStdString();
      return FolderBytes(KillData());
    };

    prepare();
    {
      TRecordChild second({"backup", folder, "journal-renamed#2"}, QStringLiteral(RECORD_CHILD));
      ASSERT_TRUE(second.WaitFor("STOPPED")) << second.Output().constData();
      second.Kill();
    }
    // The journal finishes the run: every kind from the new backup, no log of contact 3.
    EXPECT_EQ(restoreFromIt(), data);
    EXPECT_EQ(LeftoverCount(FolderBytes(folder)), 0);

    TKillTally tally;
    KillSweep({"backup", folder}, 8, QStringLiteral(RECORD_CHILD), prepare,
              [&](TKillTally& t) {
                t.Count(restoreFromIt(), before, data);
                t.Temporaries += LeftoverCount(FolderBytes(folder));
              },
              tally);
    tally.ExpectNoHarm(name);
  }
}

TEST_F(BackupKill, TwoRunsOnOneBackupFolderAtOnceDoNotMixTheSecondIsRefused)
{
  // Two computers (two data folders) backing up to one share: the first is at its first
  // copy when the second starts.
  const QString otherData = KillRoot() + "Andere/";
  const TKillFiles first = KillFiles("erster ", KillFixed, {1, 2});
  const TKillFiles second = KillFiles("zweiter ", KillFixed, {3});
  const TKillFiles saved = KillFiles("alt ", KillFixed, {1, 2, 3});
  const TBackupChoice all{{true, true, true, true}};
  for (const char* stop : {"backup-copy#3", "backup-journal"}) {
    SCOPED_TRACE(stop);
    PutKillFolder(KillData(), first);
    PutKillFolder(otherData, second);
    PutKillFolder(KillSaved(), saved);
    TRecordChild running({"backup", KillSaved(), stop}, QStringLiteral(RECORD_CHILD));
    ASSERT_TRUE(running.WaitFor("STOPPED")) << running.Output().constData();
    const TKillFiles during = FolderBytes(KillSaved());

    struct {
      const char* what;
      std::function<TBackupResult()> run;
    } rows[] = {
        {"a backup", [&] { return BackupDataFiles(otherData, KillSaved(), all); }},
        {"a restore", [&] { return RestoreDataFiles(KillSaved(), otherData, all); }},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(row.what);
      const TBackupResult r = row.run();
      EXPECT_FALSE(r.Ok);
      EXPECT_TRUE(r.Message.contains("wird gerade von einer anderen Datensicherung oder Wiederherstellung verwendet"))
          << r.Message.toStdString();
      EXPECT_TRUE(r.Message.endsWith("Es wurde nichts geändert.")) << r.Message.toStdString();
      EXPECT_EQ(FolderBytes(KillSaved()), during) << "the other run's temporaries are not swept";
      EXPECT_EQ(FolderBytes(otherData), second);
    }
    // The first run ends as it would have: its backup whole, nothing of the second.
    running.Kill();
    const TBackupResult next = BackupDataFiles(KillData(), KillSaved(), all);
    ASSERT_TRUE(next.Ok) << next.Message.toStdString();
    EXPECT_EQ(FolderBytes(KillSaved()), first);
  }
}

// Two Unix users on one backup folder (a share, a stick): the second user's restore runs
// as an ordinary user beside the first user's run as root. The lock file is one every user
// of the folder can lock, a lock file that user cannot open is refused rather than the
// folder locked in its stead, and a folder that user may only read is never written: a
// backup left half done there is refused with the reason instead of finished.
TEST_F(BackupKill, ASecondUsersRestoreNeverPassesTheFirstUsersRunNorWritesAFolderItMayOnlyRead)
{
  const TSecondUser user = TSecondUser::Nobody();
  if (const std::string why = user.WhyNotHere(QStringLiteral(RECORD_CHILD)); !why.empty())
    GTEST_SKIP() << why;
  const TSharedScratch scratch;
  ASSERT_FALSE(scratch.Path().isEmpty());
  const QString first = scratch.Path() + "Erster/";
  const QString second = scratch.Path() + "Zweiter/";
  const QString saved = scratch.Path() + "Sicherung/";
  const TKillFiles firstFiles = KillFiles("erster ", KillFixed, {1, 2});
  const TKillFiles secondFiles = KillFiles("zweiter ", KillFixed, {3});
  const TKillFiles savedFiles = KillFiles("alt ", KillFixed, {1, 2, 3});
  const auto secondUsersFolder = [&] {
    PutKillFolder(second, secondFiles);
    ASSERT_TRUE(user.Owns(second));
    for (const QString& name : QDir(second).entryList(QDir::Files))
      ASSERT_TRUE(user.Owns(second + name));
  };
  // The second user's restore from the backup folder into that user's own data folder.
  const auto restoreAsSecondUser = [&](QByteArray* output) {
    SetDataFolder(second);
    TRecordChild restore({"restore", saved}, QStringLiteral(RECORD_CHILD), user.Become());
    const bool done = restore.WaitFor("DONE");
    *output = restore.Output();
    return done;
  };
  const struct {
    const char* name;
    // Makes the backup folder and anything that stands in it; may start the first user's run.
    std::function<std::unique_ptr<TRecordChild>()> prepare;
    const char* refusal;
  } cases[] = {
      {"during the first user's backup into a shared folder",
       [&] {
         PutKillFolder(saved, savedFiles);
         ::chmod(QFile::encodeName(saved).constData(), 0777);
         PutKillFolder(first, firstFiles);
         SetDataFolder(first);
         auto running = std::make_unique<TRecordChild>(QStringList{"backup", saved, "backup-copy#3"},
                                                       QStringLiteral(RECORD_CHILD));
         EXPECT_TRUE(running->WaitFor("STOPPED")) << running->Output().constData();
         return running;
       },
       "wird gerade von einer anderen Datensicherung oder Wiederherstellung verwendet"},
      {"a lock file a third user left that the second may not open",
       [&] {
         PutKillFolder(saved, savedFiles);
         ::chmod(QFile::encodeName(saved).constData(), 0777);
         PutKillFile(saved + "Marlevio.con.~mlvaaaaaaaa.tmp", "die Kopie eines anderen Laufs");
         PutKillFile(saved + "Marlevio.lck", QByteArray());
         EXPECT_EQ(::chown(QFile::encodeName(saved + "Marlevio.lck").constData(), 4242, 4242), 0);
         EXPECT_EQ(::chmod(QFile::encodeName(saved + "Marlevio.lck").constData(), 0600), 0);
         return std::unique_ptr<TRecordChild>();
       },
       "kann nicht gesperrt werden"},
      {"a folder the second user may only read, with a backup half done",
       [&] {
         PutKillFolder(saved, savedFiles);
         PutKillFolder(first, firstFiles);
         SetDataFolder(first);
         // Killed with its journal written and no file renamed yet.
         TRecordChild killed({"backup", saved, "rewrite-committed"}, QStringLiteral(RECORD_CHILD));
         EXPECT_TRUE(killed.WaitFor("STOPPED")) << killed.Output().constData();
         killed.Kill();
         EXPECT_TRUE(QFile::exists(saved + "Marlevio.jnl"));
         ::chmod(QFile::encodeName(saved).constData(), 0755);
         return std::unique_ptr<TRecordChild>();
       },
       "enthält eine unvollendete Änderung (eine Datensicherung)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    secondUsersFolder();
    const std::unique_ptr<TRecordChild> running = c.prepare();
    const TKillFiles during = FolderBytes(saved);
    QByteArray output;
    EXPECT_FALSE(restoreAsSecondUser(&output)) << output.constData();
    EXPECT_TRUE(output.contains(c.refusal)) << output.constData();
    EXPECT_TRUE(output.contains("Es wurde nichts geändert.")) << output.constData();
    EXPECT_EQ(FolderBytes(saved), during) << "nothing of the backup folder is swept or carried out";
    EXPECT_EQ(FolderBytes(second), secondFiles);
  }
  SetDataFolder(KillData());
}
