// The note dialog's "Speichern" while another program holds the data folder longer than a
// moment: the wait is shown; "Abbrechen" writes nothing and keeps the typed note in its
// open dialog; a folder that becomes free saves the note and closes the dialog.
#include "FakeFolderWait.h"
#include "FakeServices.h"
#include "FolderHolder.h"
#include "TestMain.h"

#include "Errors.h"
#include "FuncUnit.h"
#include "PinBoardEditUnit.h"
#include "PinRules.h"
#include "VarUnit.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

TEST(PinNoteWait, SavingWhileTheFolderIsHeldWaitsAndKeepsTheNoteWhenCancelled)
{
  struct TRow {
    const char* Name;
    TFakeFolderWait::TAnswer Answer;
    bool Saved;
  };
  TFakeServices fake;
  const QString folder = TestHome() + QStringLiteral("/pinwait/");
  for (const TRow& row : {TRow{"Abbrechen", TFakeFolderWait::TAnswer::Cancel, false},
                          TRow{"free again", TFakeFolderWait::TAnswer::UntilFree, true}}) {
    SCOPED_TRACE(row.Name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    SetDataFolder(folder);
    CreateMissingDataFiles();
    fake.Messages.Boxes.clear();
    QProcess holder;
    ASSERT_TRUE(StartFolderHolder(holder, PinBoardFileName));
    TFakeFolderWaiting waiting;
    waiting.Wait.Answer = row.Answer;
    waiting.Wait.CancelAfterTries = 2;
    waiting.Wait.DuringWait = [&] {
      if (waiting.Wait.Tries == 2) { // the colleague's backup ends
        holder.kill();
        holder.waitForFinished();
      }
    };
    TFormPinBoardEdit note;
    note.PinBoardMode = 1;
    note.OnStore = [&note] {
      TPinChange add;
      add.Line = note.PinBoardString;
      const TPinChangeResult r = ChangePinBoardFile(PinBoardFileName, add);
      if (!r.Notice.isEmpty())
        throw Exception(r.Notice);
    };
    note.show();
    note.MemoPin->setPlainText(QStringLiteral("Zahnarzt anrufen"));
    note.btnOKClick();
    EXPECT_EQ(waiting.Wait.Texts.size(), 1);
    EXPECT_EQ(note.isVisible(), !row.Saved);
    EXPECT_EQ(note.MemoPin->toPlainText(), QStringLiteral("Zahnarzt anrufen"));
    const QStringList stored = LoadPinBoardFile(PinBoardFileName);
    EXPECT_EQ(stored, row.Saved ? QStringList{QStringLiteral("1#10#10#Zahnarzt anrufen")} : QStringList{});
    if (row.Saved) {
      EXPECT_TRUE(fake.Messages.Boxes.empty());
    } else {
      ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
      EXPECT_TRUE(fake.Messages.Last().Text.contains(QStringLiteral("nicht ausgeführt")))
          << fake.Messages.Last().Text.toStdString();
    }
    holder.kill();
    holder.waitForFinished();
  }
}
