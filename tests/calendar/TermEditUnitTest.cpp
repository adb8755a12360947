/*
 * Tests the dialog that edits one stored appointment, against a real file in the test's home
 * folder. A record is loaded into CurrentTerm, FormShow fills the fields from it, a script plays
 * the user, and the tests then look at the result, the outcome, the message boxes and the file.
 * Several of them change the file while the dialog is open, as another program could, and check
 * what the save makes of both changes. File, folder and ShowLapInfo are shared state, so SetUp
 * puts them back before a test, and some tests call it again for each case.
 */
#include "TermEditUnit.h"

#include "DataFolderLock.h"
#include "FakeServices.h"
#include "FolderHolder.h"
#include "FuncUnit.h"
#include "Guard.h"
#include "KVTMaskEdit.h"
#include "MessagesMeanwhile.h"
#include "RemindFollowCases.h"
#include "Services.h"
#include "TestMain.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaQuadButton.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace {

TTermData EditTerm(const QString& id, const QString& date, const QString& time, int minutes)
{
  TTermData r;
  r.Termin_ID = id;
  r.Termin_Date = date;
  r.Termin_Time = time;
  r.Period = minutes;
  r.Contact = "Kontakt " + id;
  // The file holds line breaks as CR LF while the memo shows a plain line feed; a save that
  // changes nothing has to bring back the CR.
  r.Description = "Notiz\r\n" + id;
  // The reminder's date and time equal the start, but Remind itself is left at its default; tests
  // that need an active reminder set it themselves.
  r.Remind_Date = date;
  r.Remind_Time = time;
  return r;
}

class TermEditDialog : public ::testing::Test {
protected:
  void SetUp() override
  {
    const QString dir = TestHome() + "/Documents/Marlevio/Daten/";
    ASSERT_TRUE(QDir().mkpath(dir));
    SetDataFolder(dir);
    QFile file(TermFileName);
    // Truncating makes SetUp repeatable: a second call within a test starts again from the three
    // records below.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    // Turns on the question about overlapping appointments. It is a global that some tests switch
    // off, so it has to be set again here.
    ShowLapInfo = true;
    // None of the three overlap: 09:00 to 10:00 and 11:00 to 11:30 on the first day, 23:00 to
    // 01:00 from the second day on.
    AppendTerms({EditTerm("000001", "10.06.2024", "09:00", 60), EditTerm("000002", "10.06.2024", "11:00", 30),
                 EditTerm("000003", "11.06.2024", "23:00", 120)});
  }

  static QStringList IdsInFile()
  {
    // The ids come in the order of the file, which shows whether a save has moved a record.
    QStringList ids;
    GetTermIDs(&ids);
    return ids;
  }

  static QByteArray FileBytes()
  {
    QFile file(TermFileName);
    // A file that cannot be opened gives an empty array. Tests compare the bytes from before and
    // after to prove that nothing was written.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Loads the record as the openers do and runs the dialog through the dialogs service.
  int Run(TFormTermEdit& form, const QString& id, const std::function<void(TFormTermEdit&)>& act)
  {
    // Has to come before FormShow, which fills the fields from the loaded record.
    EXPECT_TRUE(LoadTerm(id));
    // The script runs inside RunModal, so capturing form and act by reference is enough. It calls
    // FormShow itself and returns the form's result: 0 means that the user's action has not closed
    // the dialog.
    fake.Dialogs.Push([&](QDialog&) {
      form.FormShow();
      act(form);
      return form.result();
    });
    return Services().Dialogs->RunModal(form);
  }

  TFakeServices fake;
};

// 1440 minutes are exactly one day, so the end is 09:00 again; 1441 is the first length without an
// end. The largest int would overflow if it were simply added to the start, and -1 would put the
// end before the start.
TEST_F(TermEditDialog, AStoredDurationOutsideADayShowsNoEnd)
{
  const struct {
    int Minutes;
    const char* End;
  } rows[] = {{60, "10:00"}, {1440, "09:00"}, {1441, ":"}, {std::numeric_limits<int>::max(), ":"}, {-1, ":"}};
  // ":" is the empty time field: its mask's separator alone.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Minutes);
    AppendTerms({EditTerm("000009", "10.06.2024", "09:00", r.Minutes)});
    TFormTermEdit form;
    Run(form, "000009", [&](TFormTermEdit& f) {
      EXPECT_EQ(f.EditStartTime->text(), "09:00");
      EXPECT_EQ(f.EditEndTime->text(), r.End);
      f.reject();
    });
    // Removed at the end of a turn, so that the next one appends the only record with this id.
    ASSERT_TRUE(DeleteTerm("000009"));
  }
}

TEST_F(TermEditDialog, SaveIsOneReplaceThatMovesTheRecordLast)
{
  TFormTermEdit form;
  const int result = Run(form, "000001", [](TFormTermEdit& f) {
    EXPECT_EQ(f.windowTitle(), "Termin bearbeiten");
    EXPECT_EQ(f.EditEndTime->text(), "10:00");
    EXPECT_EQ(f.MemoNotiz->toPlainText(), "Notiz\n000001");
    EXPECT_EQ(f.LabelNotizCount->text(), "(Noch 242 Zeichen)");
    f.CheckStamp->SetChecked(true);
    f.btnOKClick();
  });
  EXPECT_EQ(result, MR::OK);
  EXPECT_EQ(form.Outcome(), TTermEditOutcome::Changed);
  // The saved record is taken out of its place and written at the end, so 000001 now follows
  // 000003.
  EXPECT_EQ(IdsInFile(), (QStringList{"000002", "000003", "000001"}));
  ASSERT_TRUE(LoadTerm("000001"));
  TTermData expected = EditTerm("000001", "10.06.2024", "09:00", 60);
  expected.Stamp = true;
  // Compares the whole record, so a field lost or altered on the way through the dialog shows up,
  // the CR LF of the note included.
  EXPECT_EQ(CurrentTerm, expected);
  // An appointment never overlaps with itself.
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

TEST_F(TermEditDialog, PastMidnightEndCannotBeSavedUnchanged)
{
  TFormTermEdit form;
  const QByteArray before = FileBytes();
  const int result = Run(form, "000003", [](TFormTermEdit& f) {
    // 23:00 plus 120 minutes. Read as times of one day, the end lies before the start, so the
    // check refuses even untouched fields.
    EXPECT_EQ(f.EditEndTime->text(), "01:00");
    f.btnOKClick();
  });
  // Still 0, because the dialog stays open for a correction.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(fake.Messages.Beeps, 1);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.startsWith("Bitte überprüfen Sie die Zeitangaben"));
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(TermEditDialog, DeleteAsksFirst)
{
  struct Case {
    int answer;
    int result;
    TTermEditOutcome outcome;
    QStringList ids;
  };
  // The refusal comes first, as the second case removes the record and both work on the same file.
  const Case cases[] = {
      {ID::NO, 0, TTermEditOutcome::None, {"000001", "000002", "000003"}},
      {ID::YES, MR::OK, TTermEditOutcome::Deleted, {"000001", "000003"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    fake.Messages.Answers = {c.answer};
    TFormTermEdit form;
    EXPECT_EQ(Run(form, "000002", [](TFormTermEdit& f) { f.btnDeleteClick(); }), c.result);
    EXPECT_EQ(form.Outcome(), c.outcome);
    EXPECT_EQ(fake.Messages.Last().Text, "Soll dieser Termin wirklich entfernt werden?");
    EXPECT_EQ(IdsInFile(), c.ids);
  }
}

TEST_F(TermEditDialog, RecordGoneMeanwhileWritesNothingAndSaysSo)
{
  for (const bool deleting : {false, true}) {
    SCOPED_TRACE(deleting ? "delete" : "save");
    // Brings back 000002, which the first turn removed.
    SetUp();
    // The fake lives through both turns, so old boxes are cleared before Last() is read again.
    fake.Messages.Boxes.clear();
    fake.Messages.Answers = {ID::YES};
    TFormTermEdit form;
    const int result = Run(form, "000002", [&](TFormTermEdit& f) {
      // Runs after FormShow, so the dialog has its fields filled but finds no record when it acts.
      ASSERT_TRUE(DeleteTerm("000002")); // another program removes it
      if (deleting)
        f.btnDeleteClick();
      else
        f.btnOKClick();
    });
    EXPECT_EQ(result, MR::OK); // so the opener refreshes
    EXPECT_EQ(form.Outcome(), TTermEditOutcome::Gone);
    EXPECT_EQ(fake.Messages.Last().Text, QString::fromUtf8(TermGoneText));
    EXPECT_EQ(IdsInFile(), (QStringList{"000001", "000003"}));
  }
}

TEST_F(TermEditDialog, OverlapWithAnotherAppointmentAsks)
{
  fake.Messages.Answers = {ID::NO};
  TFormTermEdit form;
  const QByteArray before = FileBytes();
  Run(form, "000002", [](TFormTermEdit& f) {
    // 09:30 to 10:30 runs into 000001, which lasts from 09:00 to 10:00.
    f.EditStartTime->setText("09:30");
    f.EditEndTime->setText("10:30");
    f.btnOKClick();
  });
  EXPECT_EQ(form.result(), 0);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.startsWith("Es wurde eine Terminüberschneidung festgestellt!"));
  EXPECT_EQ(fake.Sound.Plays.size(), 1u);
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(TermEditDialog, LockedFolderLeavesTheFileUnchanged)
{
  const QString flock = QStandardPaths::findExecutable("flock");
  if (flock.isEmpty())
    GTEST_SKIP() << "flock(1) is not installed";
  // Keeps the overlap question out of the way, so the one thing that can stop the save is the
  // lock.
  ShowLapInfo = false;
  // Reading the file, loading the record and filling the form all happen before the lock is taken;
  // just the save meets it.
  const QByteArray before = FileBytes();
  ASSERT_TRUE(LoadTerm("000001"));
  TFormTermEdit form;
  form.FormShow();
  QProcess holder;
  // The shell becomes the sleeping holder itself, so killing it frees the lock.
  holder.start("/bin/sh", {"-c", "exec 9>\"$0\" && flock 9 && exec sleep 20",
                           TDataFolderLock::LockFileName(TermFileName)});
  ASSERT_TRUE(holder.waitForStarted());
  // A started process need not hold the lock yet; without this wait the save could win the race
  // and succeed.
  ASSERT_TRUE(WaitUntilFolderHeld(TermFileName));
  const bool saved = Guard([&] { form.btnOKClick(); });
  // Ends the holder before the checks, so that a failing assertion cannot leave the folder locked.
  holder.kill();
  holder.waitForFinished();
  EXPECT_FALSE(saved);
  EXPECT_EQ(form.result(), 0);
  ASSERT_FALSE(fake.Messages.Boxes.empty());
  EXPECT_TRUE(fake.Messages.Last().Text.contains("kann nicht geöffnet werden"));
  EXPECT_EQ(FileBytes(), before);
}

} // namespace

namespace {

// Another program writes the record in place while the dialog is open, as the reminder
// does when it acknowledges an alarm.
void ChangeElsewhere(const QString& id, const std::function<void(TTermData&)>& change)
{
  std::optional<TTermData> t = FindTerm(id);
  ASSERT_TRUE(t);
  change(*t);
  // SaveTerm writes the global CurrentTerm, which belongs to the open dialog's side. It is put
  // back afterwards, so that the dialog notices the change through the file alone.
  const TTermData keep = CurrentTerm;
  CurrentTerm = *t;
  SaveTerm(id);
  CurrentTerm = keep;
}

} // namespace

// What the user did not change in the dialog keeps what the file holds at the save; what
// the user changed is written. Cases: what happened elsewhere while the dialog was open,
// what the user did, and how the saved record differs from the one the dialog opened with.
TEST_F(TermEditDialog, FieldsTheUserLeftAloneKeepWhatTheFileHoldsNow)
{
  ShowLapInfo = false;
  // Before the reminders, so that a reminder set here is not asked about.
  fake.Clock.Set(QDate(2024, 6, 12), QTime(8, 0));
  TTermData opened = EditTerm("000004", "12.06.2024", "14:00", 60);
  opened.Remind = true;
  opened.Remind_Time = "13:45";
  // Expected starts from the opened record and applies just the differences. In the third case
  // Remind stays true although it was cleared elsewhere, because the user's new time counts as a
  // fresh reminder.
  const struct {
    const char* Name;
    std::function<void(TTermData&)> Elsewhere; // empty: ClearTermRemind, as the reminder writes it
    std::function<void(TFormTermEdit&)> User;
    std::function<void(TTermData&)> Expected;
  } cases[] = {
      {"alarm acknowledged, saved unchanged", {}, [](TFormTermEdit&) {},
       [](TTermData& t) { t.Remind = false; }},
      {"alarm acknowledged, note changed", {}, [](TFormTermEdit& f) { f.MemoNotiz->setPlainText("Neu"); },
       [](TTermData& t) {
         t.Remind = false;
         t.Description = "Neu";
       }},
      {"alarm acknowledged, reminder set anew", {}, [](TFormTermEdit& f) { f.EditRemindTime->setText("13:55"); },
       [](TTermData& t) { t.Remind_Time = "13:55"; }},
      {"done and contact changed elsewhere, start changed",
       [](TTermData& t) {
         t.Stamp = true;
         t.Contact = "Frau Özdemir";
       },
       [](TFormTermEdit& f) { f.EditStartTime->setText("14:30"); },
       [](TTermData& t) {
         t.Stamp = true;
         t.Contact = "Frau Özdemir";
         t.Termin_Time = "14:30";
         // The end stays at 15:00, so moving the start from 14:00 to 14:30 leaves 30 minutes. The
         // reminder keeps its 15 minutes ahead: 13:45 becomes 14:15.
         t.Period = 30;
         t.Remind_Time = "14:15"; // the reminder moved with the start
       }},
      {"contact changed on both sides", [](TTermData& t) { t.Contact = "Herr Brandt"; },
       [](TFormTermEdit& f) { f.ComboContact->setEditText("Frau Lindner"); },
       [](TTermData& t) { t.Contact = "Frau Lindner"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    DeleteTerm("000004"); // the last case's
    AppendTerms({opened});
    TFormTermEdit form;
    const int result = Run(form, "000004", [&](TFormTermEdit& f) {
      if (c.Elsewhere)
        ChangeElsewhere("000004", c.Elsewhere);
      else
        EXPECT_TRUE(ClearTermRemind("000004"));
      c.User(f);
      f.btnOKClick();
    });
    EXPECT_EQ(result, MR::OK);
    TTermData expected = opened;
    c.Expected(expected);
    // Read back from the file, not from CurrentTerm, so it shows what was really stored.
    const std::optional<TTermData> saved = FindTerm("000004");
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, expected);
  }
}

TEST_F(TermEditDialog, TheReminderFollowsDateAndStart)
{
  fake.Clock.Set(RemindFollow::Now);
  AppendTerms({RemindFollow::OpenedTerm("000009")});
  // Lives outside the lambda because the shared cases work on the reference it returns; opening
  // the dialog again replaces the previous form.
  std::unique_ptr<TFormTermEdit> form;
  RemindFollow::ExpectReminderFollows<TFormTermEdit>([&]() -> TFormTermEdit& {
    EXPECT_TRUE(LoadTerm("000009"));
    form = std::make_unique<TFormTermEdit>();
    form->FormShow();
    return *form;
  });
}

// A reminder set a quarter of an hour ahead of a start just after midnight keeps that
// distance, back over midnight and on to another day.
TEST_F(TermEditDialog, AStoredReminderKeepsItsDistanceToTheStart)
{
  TTermData t = EditTerm("000009", "17.12.2026", "00:10", 60);
  t.Remind = true;
  t.Remind_Date = "16.12.2026";
  t.Remind_Time = "23:55";
  AppendTerms({t});
  ASSERT_TRUE(LoadTerm("000009"));
  TFormTermEdit form;
  form.FormShow();
  // The end is moved first: with the old end of 01:10, a start at 08:00 would lie behind it.
  form.EditEndTime->setText("09:00");
  form.EditStartTime->setText("08:00");
  // 15 minutes before 08:00 is 07:45 on the same day, so the reminder leaves the day before.
  EXPECT_EQ(form.EditRemindDate->date(), QDate(2026, 12, 17));
  EXPECT_EQ(form.EditRemindTime->text(), "07:45");
  form.EditTermDate->setDate(QDate(2026, 12, 21));
  EXPECT_EQ(form.EditRemindDate->date(), QDate(2026, 12, 21));
  EXPECT_EQ(form.EditRemindTime->text(), "07:45");
  // Crosses midnight the other way: 15 minutes before 00:05 on the 21st is 23:50 on the 20th.
  form.EditStartTime->setText("00:05");
  EXPECT_EQ(form.EditRemindDate->date(), QDate(2026, 12, 20));
  EXPECT_EQ(form.EditRemindTime->text(), "23:50");
}

TEST_F(TermEditDialog, AReminderInThePastOrAfterTheStartIsAskedAbout)
{
  fake.Clock.Set(RemindFollow::Now);
  std::unique_ptr<TFormTermEdit> form;
  // The shared cases get three functions: one opens the dialog on a fresh record, one confirms it,
  // one reads the stored record back.
  RemindFollow::ExpectReminderAsked<TFormTermEdit>(
      fake, {[&]() -> TFormTermEdit& {
               // Clears what an earlier case has left. On the first call there is nothing to
               // delete, so the result is not checked.
               DeleteTerm("000009");
               AppendTerms({RemindFollow::OpenedTerm("000009")});
               EXPECT_TRUE(LoadTerm("000009"));
               form = std::make_unique<TFormTermEdit>();
               form->FormShow();
               return *form;
             },
             [](TFormTermEdit& f) { f.btnOKClick(); }, [] { return FindTerm("000009"); }});
}

// The user moves 000002 onto 000001 (09:30-10:30) and says "Ja" to the overlap; while the
// question is open another program changes the file. What is written is what the user was
// asked about: a merge that now overlaps something else is asked about again.
TEST_F(TermEditDialog, TheOverlapQuestionIsAboutTheRecordThatIsWritten)
{
  // In the last case the user changed just the times, so the new date from the file is merged in:
  // 11.06. from 09:30 to 10:30 meets 000005 from 10:00 to 11:00. After the "no" the file keeps the
  // other program's version, with the new date and the old start of 11:00.
  const struct {
    const char* Name;
    std::function<void()> Meanwhile;
    std::deque<int> Answers;
    int Questions;
    const char* SecondNames; // a text the second question holds
    bool Written;
    const char* Date; // of 000002 in the file afterwards
    const char* Time;
  } cases[] = {
      {"nothing changes", [] {}, {ID::YES}, 1, "", true, "10.06.2024", "09:30"},
      {"the other appointment removed", [] { DeleteTerm("000001"); }, {ID::YES}, 1, "", true, "10.06.2024", "09:30"},
      {"the other appointment moved: asked again, yes",
       [] { ChangeElsewhere("000001", [](TTermData& t) { t.Termin_Time = "09:15"; }); }, {ID::YES, ID::YES}, 2,
       "Zeit: 09:15-10:15 Uhr", true, "10.06.2024", "09:30"},
      {"moved to another day there, where it overlaps a third: asked again, no",
       [] { ChangeElsewhere("000002", [](TTermData& t) { t.Termin_Date = "11.06.2024"; }); }, {ID::YES, ID::NO}, 2,
       "Datum: 11.06.2024\nZeit: 10:00-11:00 Uhr", false, "11.06.2024", "11:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Restores the three records, since a case may have moved or deleted some; 000005 is then
    // added as the third party of the last case.
    SetUp();
    AppendTerms({EditTerm("000005", "11.06.2024", "10:00", 60)});
    fake.Messages.Boxes.clear();
    fake.Messages.Answers = c.Answers;
    TFormTermEdit form;
    const int result = [&] {
      // Lives just as long as this inner function, so the change can strike while the dialog runs
      // but not during the checks below.
      const TMessagesMeanwhile meanwhile(c.Meanwhile);
      return Run(form, "000002", [](TFormTermEdit& f) {
        f.EditStartTime->setText("09:30");
        f.EditEndTime->setText("10:30");
        f.btnOKClick();
      });
    }();
    // Has to stop the test on a mismatch, as the boxes are read by index below; the message lists
    // the texts that did appear.
    ASSERT_EQ(int(fake.Messages.Boxes.size()), c.Questions) << fake.Messages.Texts().join("\n---\n").toStdString();
    EXPECT_TRUE(fake.Messages.Boxes[0].Text.contains("Kontakt 000001"));
    if (c.Questions == 2) {
      EXPECT_TRUE(fake.Messages.Boxes[1].Text.startsWith("Es wurde eine Terminüberschneidung festgestellt!"));
      EXPECT_TRUE(fake.Messages.Boxes[1].Text.contains(QString::fromUtf8(c.SecondNames)))
          << fake.Messages.Boxes[1].Text.toStdString();
    }
    EXPECT_EQ(result, c.Written ? MR::OK : 0);
    const std::optional<TTermData> saved = FindTerm("000002");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Termin_Date, c.Date);
    EXPECT_EQ(saved->Termin_Time, c.Time);
  }
}
