/*
 * Drives the reminder's appointment editor against a real appointment file in a fresh folder, with
 * clock, sound, message boxes and modal dialogs replaced by fakes. A test stores records, opens
 * one through Open, changes the editor's fields, calls its timer and button handlers directly, and
 * then compares the file, the dialog's result and Outcome. Answers to questions are queued before
 * the click that raises them. Several tests change the file or take the organizer's lock while the
 * editor is open, because both programs work on the same records.
 */
#include "TermWatchFixture.h"

#include "AttentionUnit.h"
#include "ChimewellTermEditUnit.h"
#include "KVTMaskEdit.h"
#include "MessagesMeanwhile.h"
#include "RemindFollowCases.h"
#include "SingleInstance.h"
#include "DateFieldTyping.h"
#include "TypedTextCases.h"
#include "VistaCheckBox.h"
#include "VistaQuadButton.h"

#include <QComboBox>
#include "KVTDateEdit.h"
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <functional>
#include <memory>

using Chimewell::TFormTermEdit;

// Three appointments of one day, the middle one opened in the reminder's editor as the
// main window opens it (LoadTerm, then the editor takes CurrentTerm).
class TReminderEditFixture : public TTermWatchFixture {
protected:
  // Open hands its address to each editor, so the choice made in one notice is still known at the
  // next opening. Declared before Editor, it is destroyed after it and the pointer stays valid.
  bool HideAttention = false;
  std::unique_ptr<TFormTermEdit> Editor;

  void SetUp() override
  {
    // Has to run first: it creates the folder and the empty file that Put writes to, and sets the
    // clock to 15 December 2026, 09:00, ahead of the three reminders only where they are later
    // than that.
    TTermWatchFixture::SetUp();
    Put(Term("000001", "15.12.2026", "08:00", "15.12.2026", "07:45"));
    TTermData b = Term("000002", "15.12.2026", "10:00", "15.12.2026", "09:45");
    b.Period = 60;
    b.Contact = "Frau Özdemir";
    // Stored with CR LF, as the file keeps line breaks; the tests rely on the two characters when
    // they count the note's length.
    b.Description = "Vertrag\r\nmitbringen";
    Put(b);
    Put(Term("000003", "15.12.2026", "14:00", "15.12.2026", "13:45"));
  }

  // Replaces the editor of an earlier call, so a reference returned before is dangling afterwards.
  // FormShow is called directly: the fields are filled but the window stays hidden, which is why
  // the tests ask isVisibleTo and not isVisible.
  TFormTermEdit& Open(const QString& id)
  {
    EXPECT_TRUE(LoadTerm(id));
    Editor = std::make_unique<TFormTermEdit>();
    // Has to be set before FormShow, which may raise the notice that reads and writes the flag.
    Editor->HideAttention = &HideAttention;
    Editor->FormShow();
    return *Editor;
  }

  // The fields alone change nothing else; the timer's handler updates the buttons, the hint and
  // the duration. It is called by hand because the tests run no event loop to fire it.
  static void SetTimes(TFormTermEdit& ed, const QString& start, const QString& end)
  {
    ed.EditStartTime->setText(start);
    ed.EditEndTime->setText(end);
    ed.Timer1Timer();
  }

  // The raw bytes, so that a test for an untouched file also notices a rewrite that would decode
  // to the same records.
  static QByteArray FileBytes()
  {
    QFile f(TermFileName);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }

  // In file order, which shows whether a save kept a record's place or moved it to the end.
  static QStringList FileIDs()
  {
    QStringList ids;
    for (const TTermData& t : ReadTerms())
      ids << t.Termin_ID;
    return ids;
  }
};

TEST_F(TReminderEditFixture, OpensWithTheRecordsFields)
{
  TFormTermEdit& ed = Open("000002");
  EXPECT_EQ(ed.windowTitle(), "Termin");
  EXPECT_EQ(ed.size(), QSize(409, 383));
  EXPECT_EQ(ed.TermID, "000002");
  EXPECT_EQ(ed.EditTermDate->date(), QDate(2026, 12, 15));
  EXPECT_EQ(ed.EditStartTime->text(), "10:00");
  EXPECT_EQ(ed.EditEndTime->text(), "11:00");
  EXPECT_EQ(ed.LabelPeriodTime->text(), "01:00");
  EXPECT_EQ(ed.ComboContact->currentText(), "Frau Özdemir");
  EXPECT_EQ(ed.MemoNotiz->toPlainText(), "Vertrag\nmitbringen");
  // 7 letters, 2 for the line break and 10 letters make 19, and 255 - 19 = 236.
  EXPECT_EQ(ed.LabelNotizCount->text(), "(Noch 236 Zeichen)"); // CR LF counts two
  EXPECT_EQ(ed.EditRemindTime->text(), "09:45");
  EXPECT_TRUE(ed.CheckRemind->Checked());
  EXPECT_FALSE(ed.CheckStamp->Checked());
  EXPECT_TRUE(ed.btnSave->isVisibleTo(&ed));
  EXPECT_TRUE(ed.btnDelete->isVisibleTo(&ed));
  EXPECT_TRUE(Fake.Dialogs.Shown.isEmpty()); // no notice while the organizer is closed
}

TEST_F(TReminderEditFixture, SaveWritesInPlaceAndCloses)
{
  TFormTermEdit& ed = Open("000002");
  SetTimes(ed, "10:30", "12:15");
  ed.EditTermDate->setDate(QDate(2026, 12, 16));
  // 250 characters are typed, and the first 200 are what the record holds after the save.
  ed.ComboContact->setEditText(QString(250, QLatin1Char('k')));
  ed.MemoNotiz->setPlainText("Zeile eins\nZeile zwei");
  ed.EditRemindTime->setText("  :  "); // no time: the appointment's end reminds
  ed.CheckRemind->SetChecked(false);
  ed.CheckStamp->SetChecked(true);
  // This tick carries the cleared reminder check box over to the date and time fields, which are
  // then disabled.
  ed.Timer1Timer();
  EXPECT_FALSE(ed.EditRemindDate->isEnabled());
  EXPECT_FALSE(ed.EditRemindTime->isEnabled());
  ed.btnSaveClick();

  EXPECT_EQ(ed.result(), MR::OK);
  EXPECT_EQ(ed.Outcome(), TFormTermEdit::TOutcome::Saved);
  EXPECT_EQ(FileIDs(), (QStringList{"000001", "000002", "000003"})); // kept its place
  const TTermData t = Stored("000002");
  EXPECT_EQ(t.Termin_Date, "16.12.2026");
  EXPECT_EQ(t.Termin_Time, "10:30");
  // From 10:30 to 12:15 are 105 minutes; the record stores a start and a length, not an end.
  EXPECT_EQ(t.Period, 105);
  EXPECT_EQ(t.Contact, QString(200, QLatin1Char('k')));
  EXPECT_EQ(t.Description, "Zeile eins\r\nZeile zwei");
  // Switched off, the values are still saved: the day as it followed the appointment's
  // date until the user cleared the time.
  EXPECT_EQ(t.Remind_Date, "16.12.2026");
  // The reminder time was left blank, so the end of the appointment, 12:15, was stored.
  EXPECT_EQ(t.Remind_Time, "12:15");
  EXPECT_FALSE(t.Remind);
  EXPECT_TRUE(t.Stamp);
  EXPECT_TRUE(Fake.Messages.Boxes.empty());
}

// Letters the file cannot hold: the nearest ones are stored, and the save says so once.
TEST_F(TReminderEditFixture, TypedLettersTheFileLacksAreStoredAsTheNearestWithOneNotice)
{
  for (const TypedText::TCase& kind : TypedText::Cases) {
    SCOPED_TRACE(kind.Name);
    // The fake keeps its boxes across the loop, so they are cleared for the count below to be that
    // of one save.
    Fake.Messages.Boxes.clear();
    TFormTermEdit& ed = Open("000002");
    ed.ComboContact->setEditText(kind.Typed);
    ed.MemoNotiz->setPlainText(kind.Typed);
    ed.btnSaveClick();
    EXPECT_EQ(ed.Outcome(), TFormTermEdit::TOutcome::Saved);
    const TTermData t = Stored("000002");
    EXPECT_EQ(t.Contact, kind.Stored);
    EXPECT_EQ(t.Description, kind.Stored);
    // Empty for the kinds of text the file can hold as typed; for those the save has to stay
    // silent.
    const QString notice = TypedText::Notice(kind, "Im Termin");
    if (notice.isEmpty()) {
      EXPECT_TRUE(Fake.Messages.Boxes.empty());
    } else {
      ASSERT_EQ(Fake.Messages.Boxes.size(), 1u);
      EXPECT_EQ(Fake.Messages.Last().Text, notice);
    }
  }
}

TEST_F(TReminderEditFixture, TimesThatFormNoDurationAreRefusedWithTheFileUntouched)
{
  const QString notAfter = "Das Ende liegt nicht nach dem Beginn.";
  // Two kinds of bad input behave differently. Readable times without a positive duration leave
  // the button enabled and are refused on the click, while a missing or impossible time disables
  // it. The last row is valid: 9:05 to 10:20 are 75 minutes, with a space in place of the first
  // digit.
  struct TCase {
    QString Start, End;
    bool SaveEnabled;
    int Minutes;
    QString Hint; // beside the date: why "Speichern" is grey or the duration 00:00
  } cases[] = {
      {"10:00", "09:00", true, 0, notAfter},  // end before start
      {"10:00", "10:00", true, 0, notAfter},  // no length
      {"23:00", "00:30", true, 0, notAfter},  // past midnight
      {"10:00", "  :  ", false, 0, "Ende: bitte eine Uhrzeit eingeben"},  // no end at all
      {"25:99", "11:00", false, 0, "Beginn: keine gültige Uhrzeit"},
      {"10:00", "12:60", false, 0, "Ende: keine gültige Uhrzeit"},
      {" 9:05", "10:20", true, 75, ""},  // one-digit hour
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE((c.Start + " - " + c.End).toStdString());
    TFormTermEdit& ed = Open("000002");
    // Taken after Open and before the input, so it is the state the refused save has to leave
    // behind.
    const QByteArray before = FileBytes();
    Fake.Messages.Boxes.clear();
    SetTimes(ed, c.Start, c.End);
    EXPECT_EQ(ed.GetPeriodMinutes(), c.Minutes);
    EXPECT_EQ(ed.btnSave->Enabled(), c.SaveEnabled);
    const auto* hint = ed.findChild<QLabel*>("LabelTimesHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), c.Hint);
    if (c.Start == "25:99") {
      // The fields have to be typed again after this, and the hint's isVisible needs a window that
      // is really shown.
      ed.show(); // fills the fields from the record again
      SetTimes(ed, c.Start, c.End);
      EXPECT_EQ(hint->text(), c.Hint);
      EXPECT_TRUE(hint->isVisible());
      QDir().mkpath(TestBinaryDir() + "/screenshots");
      EXPECT_TRUE(ed.grab().save(TestBinaryDir() + "/screenshots/chimewell-edit-bad-time.png"));
      ed.hide();
    }
    if (c.Minutes > 0)
      continue;
    // Calls the handler even where the button is disabled, so the refusal is shown to rest on the
    // handler's own check and not on the grey button.
    ed.btnSaveClick();
    ASSERT_EQ(Fake.Messages.Boxes.size(), 1u);
    EXPECT_EQ(Fake.Messages.Last().Text,
              "Bitte überprüfen Sie die Zeitangaben des Termins!\n\n"
              "Beachten Sie auch, dass das Ende nicht vor dem Beginn liegt.");
    EXPECT_EQ(Fake.Messages.Last().Type, TMsgDlgType::mtError);
    // 0 is the result of a dialog that has not been closed through done().
    EXPECT_EQ(ed.result(), 0); // stays open with the input
    EXPECT_EQ(ed.EditStartTime->text(), c.Start);
    EXPECT_EQ(FileBytes(), before);
  }
  // The loop clears the boxes but not the beeps, so this is a sum over the rows.
  EXPECT_GE(Fake.Messages.Beeps, 4);
}

// Existing appointment 10:00 for 60 minutes (000002); 000001 is moved around it.
TEST_F(TReminderEditFixture, OverlapAsksAndNoKeepsTheFile)
{
  At(QTime(7, 0)); // the reminders that follow the moved start lie ahead
  // Spans overlap when each starts before the other ends, so a shared end point does not count:
  // 09:00 to 10:00 ends where 000002 begins and is saved without a question, while 10:30 to 11:30
  // lies partly inside it.
  struct TCase {
    QString Start, End;
    bool Asked;
  } cases[] = {
      {"11:00", "11:30", false}, // after it
      {"09:00", "10:00", false}, // touching
      {"10:30", "11:30", true},
      {"09:00", "12:00", true},  // spanning it
      {"10:00", "11:00", true},  // identical spans overlap, as in the organizer
  };
  for (const TCase& c : cases) {
    for (const int answer : {ID::NO, ID::YES}) {
      SCOPED_TRACE((c.Start + " - " + c.End + (answer == ID::YES ? " yes" : " no")).toStdString());
      // Puts 000001 back to 08:00, because an earlier round may have saved it at the time under
      // test.
      Put(Term("000001", "15.12.2026", "08:00", "15.12.2026", "07:45"));
      TFormTermEdit& ed = Open("000001");
      const QByteArray before = FileBytes();
      Fake.Messages.Boxes.clear();
      // Emptied so that the first sound found below belongs to this save.
      Fake.Sound.Plays.clear();
      Fake.Messages.Answers = {answer};
      SetTimes(ed, c.Start, c.End);
      ed.btnSaveClick();
      if (!c.Asked) {
        EXPECT_TRUE(Fake.Messages.Boxes.empty());
        EXPECT_EQ(Stored("000001").Termin_Time, c.Start);
        // No question came, so the queued answer is still there and must not be left for a later
        // one.
        Fake.Messages.Answers.clear();
        continue;
      }
      ASSERT_EQ(Fake.Messages.Boxes.size(), 1u);
      // The note's line break is dropped without a space, so "Vertrag" and "mitbringen" run
      // together.
      EXPECT_EQ(Fake.Messages.Last().Text, "Es wurde eine Terminüberschneidung festgestellt!\n\n"
                                           "Datum: 15.12.2026\nZeit: 10:00-11:00 Uhr\nFrau Özdemir\n"
                                           "Vertragmitbringen\n\n"
                                           "Soll der Termin trotzdem gespeichert werden?");
      EXPECT_EQ(Fake.Messages.Last().Type, TMsgDlgType::mtConfirmation);
      ASSERT_FALSE(Fake.Sound.Plays.empty());
      EXPECT_EQ(Fake.Sound.Plays.front().Name, "WAVE_WARNING");
      if (answer == ID::NO) {
        EXPECT_EQ(ed.result(), 0);
        EXPECT_EQ(FileBytes(), before);
      } else {
        EXPECT_EQ(ed.result(), MR::OK);
        EXPECT_EQ(Stored("000001").Termin_Time, c.Start);
      }
    }
  }
}

// The organizer moves the appointment the question names while the user reads it: the
// save asks again about what it would write now, and "Nein" then writes nothing.
TEST_F(TReminderEditFixture, AnOverlapThatChangesWhileAskedIsAskedAgain)
{
  TFormTermEdit& ed = Open("000001");
  // The first answer belongs to the question about 10:00, the second to the one about 10:15.
  Fake.Messages.Answers = {ID::YES, ID::NO};
  SetTimes(ed, "10:30", "11:30");
  {
    // Runs while the question is open and is in force for this block. The moved appointment lasts
    // from 10:15 to 11:15 and still overlaps 10:30 to 11:30. Put also leaves CurrentTerm on
    // 000002, so the editor's save goes on with that global changed underneath it.
    const TMessagesMeanwhile meanwhile([] {
      TTermData moved = Stored("000002");
      moved.Termin_Time = "10:15";
      Put(moved);
    });
    ed.btnSaveClick();
  }
  ASSERT_EQ(Fake.Messages.Boxes.size(), 2u);
  EXPECT_TRUE(Fake.Messages.Boxes[0].Text.contains("Zeit: 10:00-11:00 Uhr"));
  EXPECT_TRUE(Fake.Messages.Boxes[1].Text.contains("Zeit: 10:15-11:15 Uhr")) << Fake.Messages.Last().Text.toStdString();
  EXPECT_EQ(ed.result(), 0);
  EXPECT_EQ(Stored("000001").Termin_Time, "08:00");
}

// The record in the file occupies the very span being saved, so the overlap test has to leave out
// the record with the editor's own ID.
TEST_F(TReminderEditFixture, UnchangedSlotNeverOverlapsItself)
{
  TFormTermEdit& ed = Open("000002");
  ed.btnSaveClick();
  EXPECT_TRUE(Fake.Messages.Boxes.empty());
  EXPECT_EQ(ed.Outcome(), TFormTermEdit::TOutcome::Saved);
}

// Another program removed the record while the editor was open: neither save nor delete
// writes anything (a save must not bring it back by appending it); the caller refreshes.
TEST_F(TReminderEditFixture, RecordGoneMeanwhileWritesNothing)
{
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "save" : "delete");
    // Needed in the second round, because the first one deleted the record.
    Put(Term("000002", "15.12.2026", "10:00", "15.12.2026", "09:45"));
    TFormTermEdit& ed = Open("000002");
    // Comes after Open, so the editor still holds an ID that the file no longer has.
    ASSERT_TRUE(DeleteTerm("000002"));
    const QByteArray before = FileBytes();
    // Agrees to the deletion if it is asked about, so that an unchanged file is not merely the
    // effect of a "Nein".
    Fake.Messages.Answers = {ID::YES};
    if (save)
      ed.btnSaveClick();
    else
      ed.btnDeleteClick();
    // The dialog closes with OK as after a real save; the caller can tell the two apart through
    // Outcome alone.
    EXPECT_EQ(ed.result(), MR::OK);
    EXPECT_EQ(ed.Outcome(), TFormTermEdit::TOutcome::Gone);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_FALSE(FileIDs().contains("000002"));
  }
}

// The organizer changed the appointment while the editor was open (and ended again): a
// save writes what the user changed and keeps the organizer's change everywhere else. The
// record in place as the file holds it when the editor opened; how the save differs.
TEST_F(TReminderEditFixture, ASaveKeepsWhatTheOrganizerChangedMeanwhile)
{
  const struct {
    const char* Name;
    // Organizer changes the stored record, User the open editor, and Expected applies both changes
    // to the record as it was opened.
    std::function<void(TTermData&)> Organizer;
    std::function<void(TFormTermEdit&)> User;
    std::function<void(TTermData&)> Expected;
  } cases[] = {
      {"marked done there, note changed here", [](TTermData& t) { t.Stamp = true; },
       [](TFormTermEdit& ed) { ed.MemoNotiz->setPlainText("Unterlagen"); },
       [](TTermData& t) {
         t.Stamp = true;
         t.Description = "Unterlagen";
       }},
      {"reminder switched off there, contact changed here", [](TTermData& t) { t.Remind = false; },
       [](TFormTermEdit& ed) { ed.ComboContact->setEditText("Herr Brandt"); },
       [](TTermData& t) {
         t.Remind = false;
         t.Contact = "Herr Brandt";
       }},
      {"moved there, reminder time changed here", [](TTermData& t) { t.Termin_Time = "10:30"; },
       [](TFormTermEdit& ed) { ed.EditRemindTime->setText("10:15"); },
       [](TTermData& t) {
         // The editor still shows the start 10:00, but the user did not touch it, so 10:30 from
         // the file has to survive. The reminder at 10:15 fits that later start and would lie
         // after the old one.
         t.Termin_Time = "10:30";
         t.Remind_Time = "10:15";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTermData opened = Term("000002", "15.12.2026", "10:00", "15.12.2026", "09:45");
    opened.Period = 60;
    Put(opened);
    TFormTermEdit& ed = Open("000002");
    TTermData there = opened;
    c.Organizer(there);
    // Written after Open, so the editor's fields are out of date when the user's change is made.
    Put(there);
    c.User(ed);
    ed.btnSaveClick();
    EXPECT_EQ(ed.Outcome(), TFormTermEdit::TOutcome::Saved);
    TTermData expected = opened;
    c.Expected(expected);
    // Compares whole records, so an untouched field written back from the editor's old state fails
    // as well.
    EXPECT_EQ(Stored("000002"), expected);
  }
}

TEST_F(TReminderEditFixture, TheReminderFollowsDateAndStart)
{
  // The shared cases count from this moment, so the clock is set before the record is stored and
  // opened.
  Fake.Clock.Set(RemindFollow::Now);
  Put(RemindFollow::OpenedTerm("000009"));
  // The cases open the editor themselves through this function. The explicit return type matters:
  // without it the lambda would try to return the form by value.
  RemindFollow::ExpectReminderFollows<TFormTermEdit>([&]() -> TFormTermEdit& { return Open("000009"); });
}

TEST_F(TReminderEditFixture, AReminderInThePastOrAfterTheStartIsAskedAbout)
{
  Fake.Clock.Set(RemindFollow::Now);
  RemindFollow::ExpectReminderAsked<TFormTermEdit>(
      Fake, {[&]() -> TFormTermEdit& {
               // Starts from the original record at each opening, even after a case that saved it.
               // The result is ignored because there is nothing to delete the first time.
               DeleteTerm("000009");
               Put(RemindFollow::OpenedTerm("000009"));
               return Open("000009");
             },
             [](TFormTermEdit& ed) { ed.btnSaveClick(); }, [] { return FindTerm("000009"); }});
}

TEST_F(TReminderEditFixture, DeleteAsksFirst)
{
  TFormTermEdit& ed = Open("000002");
  Fake.Messages.Answers = {ID::NO};
  ed.btnDeleteClick();
  EXPECT_EQ(ed.result(), 0);
  EXPECT_EQ(FileIDs().size(), 3);
  EXPECT_EQ(Fake.Messages.Last().Text, "Soll dieser Termin wirklich entfernt werden?");
  EXPECT_EQ(Fake.Sound.Plays.back().Name, "WAVE_WARNING");
  // The same editor is used again: the "Nein" must have left it open and able to delete.
  Fake.Messages.Answers = {ID::YES};
  ed.btnDeleteClick();
  EXPECT_EQ(ed.result(), MR::OK);
  EXPECT_EQ(ed.Outcome(), TFormTermEdit::TOutcome::Deleted);
  EXPECT_EQ(FileIDs(), (QStringList{"000001", "000003"}));
}

// The organizer holds its window lock: the notice comes (unless switched off), save and
// delete disappear and, pressed anyway, write nothing.
TEST_F(TReminderEditFixture, OrganizerRunningBlocksSaveAndDelete)
{
  // Held in this process; the editor notices it just as it would another program's lock.
  TWindowTitleLock organizer(QStringLiteral("Marlevio Organizer"));
  ASSERT_TRUE(organizer.IsHeld());
  // Starts as true, so the check for false further down also proves that the notice was really
  // opened.
  bool noticeSawFlag = true;
  // Takes the place of the modal loop: the function plays the user and its return value is the
  // dialog's result. The notice's done() carries the check box over, and from there it reaches
  // HideAttention of the fixture.
  Fake.Dialogs.Push([&](QDialog& d) {
    auto& notice = static_cast<TFormAttention&>(d);
    notice.FormShow(); // what showing it runs
    noticeSawFlag = notice.CheckBoxAttention->Checked();
    notice.CheckBoxAttention->SetChecked(true);
    notice.done(MR::OK);
    return notice.result();
  });
  TFormTermEdit& ed = Open("000002");
  EXPECT_EQ(Fake.Dialogs.Shown, QStringList{"TFormAttention"});
  EXPECT_FALSE(noticeSawFlag);
  EXPECT_TRUE(HideAttention);
  ASSERT_FALSE(Fake.Sound.Plays.empty());
  EXPECT_EQ(Fake.Sound.Plays.back().Name, "WAVE_WARNING");
  EXPECT_FALSE(ed.btnSave->isVisibleTo(&ed));
  EXPECT_FALSE(ed.btnDelete->isVisibleTo(&ed));
  const QByteArray before = FileBytes();
  // Would agree to any question; the empty list of boxes below shows that the handlers gave up
  // before asking one.
  Fake.Messages.Answers = {ID::YES};
  SetTimes(ed, "10:30", "11:00");
  ed.btnSaveClick();
  ed.btnDeleteClick();
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(ed.result(), 0);
  EXPECT_TRUE(Fake.Messages.Boxes.empty());

  // Switched off: the next opening shows no notice.
  Open("000002");
  // The list still holds the notice of the first opening, so a size of 1 means that no second one
  // came.
  EXPECT_EQ(Fake.Dialogs.Shown.size(), 1);
}

TEST_F(TReminderEditFixture, OrganizerStartingWhileOpenHidesTheButtonsAtTheNextStateTick)
{
  TFormTermEdit& ed = Open("000002");
  EXPECT_TRUE(ed.btnSave->isVisibleTo(&ed));
  {
    // Held to the end of this block; the tick after it finds the lock free and brings the buttons
    // back.
    TWindowTitleLock organizer(QStringLiteral("Marlevio Organizer"));
    ed.Timer1Timer();
    EXPECT_FALSE(ed.btnSave->isVisibleTo(&ed));
    EXPECT_FALSE(ed.btnDelete->isVisibleTo(&ed));
    EXPECT_FALSE(ed.btnSave->Enabled());
  }
  ed.Timer1Timer();
  EXPECT_TRUE(ed.btnSave->isVisibleTo(&ed));
  EXPECT_TRUE(ed.btnSave->Enabled());
}

TEST(ReminderAttention, EveryWayOutTakesTheCheckBox)
{
  TFakeServices fake;
  // Cancel has to keep the choice too, so that closing the notice with Escape does not lose it.
  for (const int result : {MR::OK, MR::Cancel}) {
    TFormAttention notice;
    EXPECT_EQ(notice.windowTitle(), "Hinweis");
    notice.HideAttention = false;
    notice.FormShow();
    notice.CheckBoxAttention->SetChecked(true);
    notice.done(result); // OK, Enter, Escape and the close all end in done()
    EXPECT_TRUE(notice.HideAttention);
  }
  TFormAttention shown;
  // Here the window is really shown and the sound comes without a call to FormShow by the test.
  shown.show();
  EXPECT_EQ(fake.Sound.Plays.back().Name, "WAVE_WARNING");
  shown.CheckBoxAttention->SetChecked(true);
  shown.btnOK->PerformClick();
  EXPECT_EQ(shown.result(), MR::OK);
  EXPECT_FALSE(shown.isVisible());
  EXPECT_TRUE(shown.HideAttention);
}

namespace {

// The reminder's editor keeps the note within what the record stores, as the organizer's.
TEST_F(TReminderEditFixture, NoteTakesNoMoreThanTheRecordStores)
{
  TFormTermEdit& ed = Open("000002"); // "Vertrag\r\nmitbringen": 19 stored characters
  ed.MemoNotiz->moveCursor(QTextCursor::End);
  // Of the 300 characters 236 fit, since 19 of 255 are taken. The rest is cut off rather than the
  // whole insertion refused, with one beep for all of it.
  ed.MemoNotiz->insertPlainText(QString(300, 'x'));
  EXPECT_EQ(ed.MemoNotiz->toPlainText(), "Vertrag\nmitbringen" + QString(236, 'x'));
  EXPECT_EQ(ed.LabelNotizCount->text(), "(Noch 0 Zeichen)");
  EXPECT_EQ(Fake.Messages.Beeps, 1);
}

} // namespace

TEST_F(TReminderEditFixture, DatesWithTwoDigitYearsLieAroundToday)
{
  // Sets the day the expected years are reckoned from, so the cases do not depend on the day the
  // test runs.
  Fake.Clock.Set(QDateTime(TwoDigitYear::Today(), QTime(10, 0)));
  TFormTermEdit& ed = Open("000002");
  ed.show();
  // Both date fields go through the same cases, and the trace names the field that failed.
  for (TKVTDateEdit* field : {ed.EditTermDate, ed.EditRemindDate}) {
    for (const TwoDigitYear::TCase& c : TwoDigitYear::Cases) {
      SCOPED_TRACE(std::string(field == ed.EditTermDate ? "Datum" : "Erinnerung") + ": " + c.Typed);
      EXPECT_EQ(TwoDigitYear::TypedInto(field, c.Typed), c.AroundToday);
    }
  }
  ed.hide();
}
