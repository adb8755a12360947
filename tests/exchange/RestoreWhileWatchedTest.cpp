// The reminder's watch ticking at every step of a restore: it meets the old appointment
// file or the restored one, never a missing or half-written one.
#include "DataBackup.h"

#include "FakeServices.h"
#include "FuncUnit.h"
#include "TermWatchUnit.h"
#include "TestMain.h"
#include "VarUnit.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TTermData Term(const QString& id, const QString& description)
{
  TTermData t;
  t.Termin_ID = id;
  t.Termin_Date = "16.12.2026";
  t.Termin_Time = "09:00";
  t.Period = 30;
  t.Description = description;
  return t;
}

TEST(RestoreWhileWatched, EveryTickSeesAWholeAppointmentFile)
{
  TFakeServices fake;
  fake.Clock.Set(QDate(2026, 12, 16), QTime(8, 0));
  const QString root = TestHome() + "/watched/";
  QDir(root).removeRecursively();
  const QString backup = root + "Sicherung/";
  QDir().mkpath(backup);
  SetDataFolder(backup);
  QFile::remove(TermFileName);
  CreateMissingDataFiles();
  QList<TTermData> saved;
  // Three hundred entries against the single one in the live file: the two sizes tell which file a
  // reader met, and a cut-off copy would show some other number.
  for (int i = 1; i <= 300; ++i)
    saved << Term(QString::number(i).rightJustified(6, '0'), "gesichert");
  AppendTerms(saved);

  const QString data = root + "Daten/";
  QDir().mkpath(data);
  SetDataFolder(data);
  CreateMissingDataFiles();
  AppendTerms({Term("000001", "alt")});

  TTermWatch watch;
  int ticks = 0;
  QList<TTermWatch::TTickResult> results;
  // Handed to the restore as its hook. The watch and a plain ReadTerms both look at the file at
  // that moment; 1 entry means the old file, 300 the restored one.
  auto tick = [&](const char*, const QString&) {
    ++ticks;
    results << watch.Tick();
    const QList<TTermData> seen = ReadTerms();
    EXPECT_TRUE(seen.size() == 1 || seen.size() == 300) << seen.size();
  };
  tick("before", {});
  SetBackupFaultHook(tick);
  const TBackupResult r = RestoreDataFiles(backup, data, {{true, false, false, false}});
  // Taken out before the assertion below, which may leave the test early: the hook refers to
  // locals of this test.
  SetBackupFaultHook({});
  ASSERT_TRUE(r.Ok) << r.Message.toStdString();
  tick("after", {});
  // The two direct calls count 2, so a third proves that the restore itself called the hook.
  EXPECT_GE(ticks, 3);
  for (TTermWatch::TTickResult t : results) {
    EXPECT_NE(t, TTermWatch::TTickResult::Missing);
    EXPECT_NE(t, TTermWatch::TTickResult::Failed);
  }
  EXPECT_EQ(ReadTerms().size(), 300);
}

} // namespace
