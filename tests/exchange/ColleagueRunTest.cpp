// A colleague's backup or restore in a second process, slowed at each copy, while this
// process works in the same data folder: a write waits (shown) and is done once the run
// ends; during a restore a read waits and then gives the restored data; a cancelled wait
// changes nothing.
#include "DataBackup.h"
#include "RecordChildProcess.h"

#include "Errors.h"
#include "FakeFolderWait.h"
#include "FolderWait.h"
#include "FuncUnit.h"
#include "TestMain.h"
#include "VarUnit.h"

#include <QDir>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace {

TTermData ColleagueTerm(const QString& id, const QString& description)
{
  TTermData t;
  t.Termin_ID = id;
  t.Termin_Date = QStringLiteral("16.12.2026");
  t.Termin_Time = QStringLiteral("09:00");
  t.Period = 30;
  t.Description = description;
  return t;
}

QStringList ColleagueDescriptions(const QList<TTermData>& terms)
{
  QStringList texts;
  for (const TTermData& t : terms)
    texts << t.Description;
  return texts;
}

enum class TColleagueStep { Write, Read };

struct TColleagueCase {
  const char* Name;
  const char* Run; // the colleague's
  TColleagueStep Step;      // this process's, while the run holds the folder
  TFakeFolderWait::TAnswer Answer;
  bool Cancelled;
  QStringList Data;   // the data folder's appointments afterwards
  QStringList Backup; // the backup folder's afterwards
  QStringList Read;   // what the read gave
};

} // namespace

TEST(ColleagueRun, StepsDuringABackupOrRestoreWaitAndGoOn)
{
  const TColleagueCase cases[] = {
      {"write during a backup: done after it", "slow-backup", TColleagueStep::Write, TFakeFolderWait::TAnswer::UntilFree,
       false, {"alt", "neu"}, {"alt"}, {}},
      {"read during a restore: the restored data", "slow-restore", TColleagueStep::Read, TFakeFolderWait::TAnswer::UntilFree,
       false, {"gesichert"}, {"gesichert"}, {"gesichert"}},
      {"write during a restore, cancelled: nothing written", "slow-restore", TColleagueStep::Write,
       TFakeFolderWait::TAnswer::Cancel, true, {"gesichert"}, {"gesichert"}, {}},
  };
  const QString root = TestHome() + QStringLiteral("/colleague/");
  for (const TColleagueCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QDir(root).removeRecursively();
    const QString backup = root + QStringLiteral("Sicherung/");
    const QString data = root + QStringLiteral("Daten/");
    QDir().mkpath(backup);
    QDir().mkpath(data);
    const bool restore = QByteArray(c.Run) == "slow-restore";
    if (restore) {
      // A backup made before: its files as a backup leaves them.
      SetDataFolder(root + QStringLiteral("Vorher/"));
      QDir().mkpath(DataDir);
      CreateMissingDataFiles();
      AppendTerms({ColleagueTerm("000001", QStringLiteral("gesichert"))});
      TBackupChoice all;
      all.Kinds = {true, true, true, true};
      ASSERT_TRUE(BackupDataFiles(DataDir, backup, all).Ok);
    }
    SetDataFolder(data);
    CreateMissingDataFiles();
    AppendTerms({ColleagueTerm("000001", QStringLiteral("alt"))});

    TFakeFolderWaiting waiting;
    waiting.Wait.Answer = c.Answer;
    waiting.Wait.CancelAfterTries = 2;
    TRecordChild colleague({c.Run, backup + QStringLiteral("@700")});
    ASSERT_TRUE(colleague.WaitFor("COPYING")) << colleague.Output().constData();
    bool cancelled = false;
    QList<TTermData> read;
    try {
      if (c.Step == TColleagueStep::Write) {
        CurrentTerm = ColleagueTerm("000002", QStringLiteral("neu"));
        SaveTerm("000002");
      } else {
        read = ReadTerms();
      }
    } catch (const EFolderWaitCancelled&) {
      cancelled = true;
    }
    ASSERT_TRUE(colleague.Finish()) << colleague.Output().constData();
    EXPECT_EQ(cancelled, c.Cancelled);
    EXPECT_EQ(waiting.Wait.Texts.size(), 1);
    EXPECT_EQ(ColleagueDescriptions(read), c.Read);
    EXPECT_EQ(ColleagueDescriptions(ReadTerms()), c.Data);
    SetDataFolder(backup);
    EXPECT_EQ(ColleagueDescriptions(ReadTerms()), c.Backup);
  }
}
