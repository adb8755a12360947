// A second process holds the data folder for seconds (a colleague's backup or restore)
// while this one writes: the write waits, shown after a moment, and is done once the
// folder is free; a cancelled wait writes nothing; the quiet road of the polls keeps the
// bounded wait and shows nothing.
#include "CoreTestSupport.h"
#include "FakeFolderWait.h"
#include "RecordChildProcess.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "FolderWait.h"
#include "FuncUnit.h"
#include "VarUnit.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace {

enum class TFolderWaitRoad { Shown, Quiet, NoService };
enum class TFolderWaitEnd { Saved, Busy, Cancelled };

struct TFolderWaitCase {
  const char* Name;
  int HoldMs; // 0: until killed
  TFolderWaitRoad Road;
  TFakeFolderWait::TAnswer Answer;
  bool ReadDuringWait; // a timer of the waiting window reads the folder
  TFolderWaitEnd End;
  int WaitsShown;
  bool InReader = false; // the write is nested in this process's reader, the other one reads
};

const TFolderWaitCase FolderWaitCases[] = {
    {"long hold: shown, saved when free", 3000, TFolderWaitRoad::Shown, TFakeFolderWait::TAnswer::UntilFree, false,
     TFolderWaitEnd::Saved, 1},
    {"a moment's hold is silent", 100, TFolderWaitRoad::Shown, TFakeFolderWait::TAnswer::UntilFree, false,
     TFolderWaitEnd::Saved, 0},
    {"cancelled: nothing written", 0, TFolderWaitRoad::Shown, TFakeFolderWait::TAnswer::Cancel, false,
     TFolderWaitEnd::Cancelled, 1},
    {"a read inside the wait opens no second one", 1500, TFolderWaitRoad::Shown, TFakeFolderWait::TAnswer::UntilFree,
     true, TFolderWaitEnd::Saved, 1},
    {"quiet road: bounded, nothing shown", 0, TFolderWaitRoad::Quiet, TFakeFolderWait::TAnswer::UntilFree, false,
     TFolderWaitEnd::Busy, 0},
    {"no wait service yet: bounded", 0, TFolderWaitRoad::NoService, TFakeFolderWait::TAnswer::UntilFree, false,
     TFolderWaitEnd::Busy, 0},
    {"in a reader, beside a backup: shown, saved when free", 3000, TFolderWaitRoad::Shown,
     TFakeFolderWait::TAnswer::UntilFree, false, TFolderWaitEnd::Saved, 1, true},
    {"in a reader, cancelled: the reader reads on", 0, TFolderWaitRoad::Shown, TFakeFolderWait::TAnswer::Cancel,
     false, TFolderWaitEnd::Cancelled, 1, true},
    {"in a reader, quiet road: bounded", 0, TFolderWaitRoad::Quiet, TFakeFolderWait::TAnswer::UntilFree, false,
     TFolderWaitEnd::Busy, 0, true},
};

class FolderWait : public TDataFolderTest {};

} // namespace

TEST_F(FolderWait, AWriteWaitsForAnotherProcessAsItsRoadSays)
{
  for (const TFolderWaitCase& c : FolderWaitCases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    StoreTerm(Term("000001"));
    const QByteArray before = FileBytes(TermFileName);
    std::optional<TFakeFolderWaiting> waiting;
    if (c.Road != TFolderWaitRoad::NoService) {
      waiting.emplace();
      waiting->Wait.Answer = c.Answer;
      waiting->Wait.CancelAfterTries = 3;
    }
    int nestedBusy = 0;
    if (c.ReadDuringWait)
      waiting->Wait.DuringWait = [&] {
        try {
          LoadTerm("000001");
        } catch (const EFolderBusy&) {
          ++nestedBusy;
        }
      };
    TRecordChild holder({c.InReader ? "hold-read" : "hold", QString::number(c.HoldMs)});
    ASSERT_TRUE(holder.WaitFor("LOCKED")) << holder.Output().constData();
    std::optional<TDataFolderLock> reader;
    if (c.InReader)
      reader.emplace(TermFileName, TDataFolderLock::TAccess::Read);

    std::optional<TQuietFolderWait> quiet;
    if (c.Road == TFolderWaitRoad::Quiet)
      quiet.emplace();
    CurrentTerm = Term("000002");
    TFolderWaitEnd end = TFolderWaitEnd::Saved;
    QString message;
    try {
      SaveTerm("000002");
    } catch (const EFolderWaitCancelled& e) {
      end = TFolderWaitEnd::Cancelled;
      message = e.Message();
    } catch (const EFolderBusy& e) {
      end = TFolderWaitEnd::Busy;
      message = e.Message();
    }
    quiet.reset();
    if (reader && end != TFolderWaitEnd::Saved) {
      // The shared lock was taken back: the reader's next read is not refused.
      EXPECT_NO_THROW(LoadTerm("000001"));
    }
    reader.reset();
    EXPECT_EQ(end, c.End) << message.toStdString();
    EXPECT_EQ(waiting ? waiting->Wait.Texts.size() : 0, c.WaitsShown);
    if (end == TFolderWaitEnd::Saved) {
      EXPECT_EQ(ReadTerms().size(), 2);
    } else {
      EXPECT_EQ(FileBytes(TermFileName), before);
      // What is going on and what the user can do, never the system's bare words.
      EXPECT_TRUE(message.contains(QStringLiteral("wiederholt werden"))) << message.toStdString();
      EXPECT_FALSE(message.contains(QStringLiteral("Der Prozess kann nicht"))) << message.toStdString();
    }
    if (end == TFolderWaitEnd::Cancelled) {
      EXPECT_TRUE(message.contains(QStringLiteral("nicht ausgeführt"))) << message.toStdString();
    }
    if (c.WaitsShown > 0) {
      const QString text = waiting->Wait.Texts.front();
      EXPECT_TRUE(text.contains(TermFileName)) << text.toStdString();
      EXPECT_TRUE(text.contains(QStringLiteral("Kollegen"))) << text.toStdString();
    }
    if (c.ReadDuringWait) {
      EXPECT_GT(nestedBusy, 0);
    }
    if (c.HoldMs == 0)
      holder.Kill();
    else
      EXPECT_TRUE(holder.Finish());
  }
}
