/*
 * Drives TFormTermNew end to end: a script fills the fields, OK or Cancel is clicked, and the term
 * file is read back from disk. The fixture points the program at a folder under the test home,
 * empties the term file and sets a fake clock, while fake services record message boxes, sounds
 * and dialog runs. A result of 0 means that the dialog stayed open, so refused saves are checked
 * together with an unchanged file. The later tests cover aborting a long series, the overlap
 * warning and the length limit of the note.
 */
#include "TermNewUnit.h"

#include "DataFolderLock.h"
#include "FakeServices.h"
#include "FolderHolder.h"
#include "FuncUnit.h"
#include "KVTMaskEdit.h"
#include "RemindFollowCases.h"
#include "Services.h"
#include "TestMain.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaProgress.h"
#include "VistaQuadButton.h"

#include <QComboBox>
#include "KVTDateEdit.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QTextCursor>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// ShowLapInfo and HolidayRegion are globals that outlive a test, so SetUp assigns them each time.
// The overlap test changes ShowLapInfo and relies on this to leave the next test unaffected.
class TermNewDialog : public ::testing::Test {
protected:
  void SetUp() override
  {
    const QString dir = TestHome() + "/Documents/Marlevio/Daten/";
    // The folder has to exist first, because QFile creates a missing file but not a missing
    // directory. A fatal failure here makes GoogleTest skip the test body.
    ASSERT_TRUE(QDir().mkpath(dir));
    SetDataFolder(dir);
    EmptyFile();
    ShowLapInfo = true;
    HolidayRegion = 0;
    // Before the appointments of the tests, so that their reminders lie ahead.
    fake.Clock.Set(QDate(2017, 12, 1), QTime(9, 0));
  }

  // Truncate creates the file or cuts an existing one to nothing. Tests that run several rows call
  // this again between them, so that each row starts without records and numbering begins anew.
  static void EmptyFile()
  {
    QFile file(TermFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  }

  // Puts a record straight into the file, past the dialog. The reminder is given the appointment's
  // own date and time, and Remind keeps its default.
  void Put(const QString& id, const QString& date, const QString& time, int minutes)
  {
    TTermData r;
    r.Termin_ID = id;
    r.Termin_Date = date;
    r.Termin_Time = time;
    r.Period = minutes;
    r.Description = "vorhanden " + id;
    r.Remind_Date = date;
    r.Remind_Time = time;
    AppendTerms({r});
  }

  // Raw bytes show more than parsed records: comparing them before and after proves that not even
  // the form of an old record was rewritten. A file that cannot be opened yields an empty array,
  // just like an empty one.
  static QByteArray FileBytes()
  {
    QFile file(TermFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Runs the dialog through the dialogs service; the script fills it and clicks.
  int Run(const std::function<void(TFormTermNew&)>& fill)
  {
    // With these values the proposal is 15.12.2017 from 09:30 to 10:30. Tests that leave the
    // fields alone count on exactly this hour.
    TFormTermNew form;
    form.NewTermDate = QDate(2017, 12, 15);
    form.NewTermTime = QTime(9, 30);
    // The script is queued first and runs inside RunModal, where a user would otherwise act. It
    // may hold references to the form and to fill, since both live until RunModal has returned.
    fake.Dialogs.Push([&](QDialog&) {
      form.FormShow();
      fill(form);
      // A script that cancelled has already set a result, so OK is not clicked on top of it. If
      // the result is still 0 after the click, the save was refused and the caller sees 0.
      if (form.result() == 0)
        form.btnOKClick();
      return form.result();
    });
    return Services().Dialogs->RunModal(form);
  }

  // GoogleTest builds a new fixture object for each test, so recorded boxes, queued answers and
  // the clock never carry over from one test to the next.
  TFakeServices fake;
};

TEST_F(TermNewDialog, ShowFillsTheFieldsFromTheOpener)
{
  // Takes the first number, so the new appointment has to be offered 000002.
  Put("000001", "01.01.2017", "08:00", 30);
  TFormTermNew form;
  form.NewTermDate = QDate(2017, 12, 15);
  form.NewTermTime = QTime(23, 30);
  form.FormShow();
  EXPECT_EQ(form.windowTitle(), "Neuer Termin");
  EXPECT_EQ(form.TermID(), "000002");
  EXPECT_EQ(form.EditStartTime->text(), "23:30");
  // An hour would run past midnight: the end stays on the day.
  EXPECT_EQ(form.EditEndTime->text(), "23:59");
  EXPECT_EQ(form.LabelPeriodTime->text(), "00:29");
  EXPECT_EQ(form.ComboTermRepeatDays->currentText(), "werktags");
  // The proposed end of a series lies two weeks after the appointment: 15 + 14 = 29 December.
  EXPECT_EQ(form.EditTermRepeatDate->date(), QDate(2017, 12, 29));
  EXPECT_EQ(form.LabelNotizCount->text(), "(Noch 255 Zeichen)");
  EXPECT_FALSE(form.EditRemindDate->isEnabled());
  EXPECT_FALSE(form.ComboTermRepeatDays->isEnabled());
}

// The organizer's dialog says as Chimewell's does why "Speichern" is grey (the times'
// rules are one, TermFieldChecks): the hint beside the date.
TEST_F(TermNewDialog, AnInvalidTimeIsNamedBesideTheDate)
{
  TFormTermNew form;
  form.NewTermDate = QDate(2017, 12, 15);
  form.NewTermTime = QTime(9, 30);
  // The form is really shown here, because isVisible() on the hint is true only when its parent
  // windows are visible too.
  form.show();
  const auto* hint = form.findChild<QLabel*>("LabelTimesHint");
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->text(), "");
  form.EditStartTime->setText("25:99");
  // Called by hand instead of waiting for the timer. The state of the OK button is brought up to
  // date in this handler.
  form.Timer1Timer();
  EXPECT_FALSE(form.btnOK->Enabled()) << "drawn grey, not only deaf to clicks";
  EXPECT_EQ(hint->text(), "Beginn: keine gültige Uhrzeit");
  EXPECT_TRUE(hint->isVisible());
  QDir().mkpath(TestBinaryDir() + "/screenshots");
  EXPECT_TRUE(form.grab().save(TestBinaryDir() + "/screenshots/term-new-bad-time.png"));
  form.EditStartTime->setText("09:30");
  // The hint is expected to be empty before the next timer call, so it follows the text itself,
  // whereas the button is checked only after Timer1Timer.
  EXPECT_EQ(hint->text(), "");
  form.Timer1Timer();
  EXPECT_TRUE(form.btnOK->Enabled());
  form.hide();
}

TEST_F(TermNewDialog, SavesOneAppointmentWithAllFields)
{
  const int result = Run([](TFormTermNew& f) {
    f.EditStartTime->setText("10:15");
    f.EditEndTime->setText("11:45");
    f.ComboContact->setEditText("Berger, Anna, Kiel");
    f.MemoNotiz->setPlainText("Zeile 1\nZeile 2");
    f.CheckRemind->SetChecked(true);
    f.EditRemindDate->setDate(QDate(2017, 12, 14));
    f.EditRemindTime->setText("18:00");
  });
  EXPECT_EQ(result, MR::OK);
  const QList<TTermData> all = ReadTerms();
  ASSERT_EQ(all.size(), 1);
  TTermData expected;
  expected.Termin_ID = "000001";
  expected.Termin_Date = "15.12.2017";
  expected.Termin_Time = "10:15";
  // The record stores a length and not an end: 10:15 to 11:45 is 90 minutes.
  expected.Period = 90;
  expected.Contact = "Berger, Anna, Kiel";
  // The editor separates lines with a bare LF, the record with CR LF.
  expected.Description = "Zeile 1\r\nZeile 2";
  expected.Remind = true;
  expected.Remind_Date = "14.12.2017";
  expected.Remind_Time = "18:00";
  EXPECT_EQ(all[0], expected);
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

TEST_F(TermNewDialog, TheProposedReminderFollowsDateAndStart)
{
  fake.Clock.Set(RemindFollow::Now);
  // Declared outside the lambda, so that the reference the lambda returns stays valid after it
  // ends. The next opening replaces the form and destroys the previous one.
  std::unique_ptr<TFormTermNew> form;
  RemindFollow::ExpectReminderFollows<TFormTermNew>([&]() -> TFormTermNew& {
    form = std::make_unique<TFormTermNew>();
    form->NewTermDate = RemindFollow::Opened;
    form->NewTermTime = QTime(22, 50);
    form->FormShow();
    return *form;
  });
}

TEST_F(TermNewDialog, AReminderInThePastOrAfterTheStartIsAskedAbout)
{
  fake.Clock.Set(RemindFollow::Now);
  std::unique_ptr<TFormTermNew> form;
  // The shared cases get three callables: open a dialog, save it, and fetch the saved record. The
  // file is emptied at each opening, so the saved record is always number 000001, the one that the
  // last callable looks up.
  RemindFollow::ExpectReminderAsked<TFormTermNew>(
      fake, {[&]() -> TFormTermNew& {
               EmptyFile();
               form = std::make_unique<TFormTermNew>();
               form->NewTermDate = RemindFollow::Opened;
               form->NewTermTime = QTime(22, 50);
               form->FormShow();
               return *form;
             },
             [](TFormTermNew& f) { f.btnOKClick(); }, [] { return FindTerm("000001"); }});
}

TEST_F(TermNewDialog, CancelWritesNothing)
{
  const int result = Run([](TFormTermNew& f) {
    f.MemoNotiz->setPlainText("verworfen");
    // Emitting the signal instead of calling a handler also checks that the button is connected.
    emit f.btnCancel->OnClick();
  });
  EXPECT_EQ(result, MR::Cancel);
  EXPECT_TRUE(FileBytes().isEmpty());
}

TEST_F(TermNewDialog, WithoutAFreeNumberNothingIsWritten)
{
  QList<TTermData> full;
  // Occupies 000001 to 100000 without a gap. A single appointment gets no number beyond that,
  // although a series may number its repeats above 100000.
  for (int n = 1; n <= 100000; ++n) {
    TTermData r;
    r.Termin_ID = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    r.Termin_Date = "01.01.2000";
    r.Termin_Time = "08:00";
    r.Period = 10;
    full.append(r);
  }
  AppendTerms(full);
  const QByteArray before = FileBytes();
  const int result = Run([](TFormTermNew&) {});
  // The save is refused with one message and the dialog stays open, so what was typed is not lost.
  EXPECT_EQ(result, 0);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.startsWith("Es ist keine freie Termin-Nummer mehr vorhanden."));
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(TermNewDialog, BlankReminderTimeStoresTheEndTime)
{
  // Only the reminder time is cleared. The proposed hour from 09:30 remains, so the stored
  // reminder time is its end, 10:30.
  Run([](TFormTermNew& f) { f.EditRemindTime->setText(""); });
  const QList<TTermData> all = ReadTerms();
  ASSERT_EQ(all.size(), 1);
  EXPECT_EQ(all[0].Remind_Time, "10:30");
}

TEST_F(TermNewDialog, WorkDaySeriesIsWrittenInOneAppendAroundChristmas)
{
  Put("000001", "01.01.2017", "08:00", 30);
  // Takes the first number of the range for repeats. The first record still fills the low gap at
  // 000002, while the repeats have to begin at 100001.
  Put("100000", "02.01.2017", "08:00", 30);
  const QByteArray before = FileBytes();
  const int result = Run([](TFormTermNew& f) {
    f.VCheckTermRepeat->SetChecked(true);
    // The entries of the drop-down stand in the order of TTermRepeat, so the enum value serves as
    // the index. Reordering either one alone would select another kind.
    f.ComboTermRepeatDays->setCurrentIndex(int(TTermRepeat::WorkDays));
    f.EditTermRepeatDate->setDate(QDate(2017, 12, 29));
  });
  EXPECT_EQ(result, MR::OK);
  const QByteArray after = FileBytes();
  ASSERT_TRUE(after.startsWith(before)); // the old records stay as they were
  const QList<TTermData> all = ReadTerms();
  // The 15th is a Friday. The weekends of the 16th and 23rd and the holidays on the 25th and 26th
  // drop out, which leaves the 15th, five days from the 18th and three from the 27th: nine records
  // beside the two old ones.
  ASSERT_EQ(all.size(), 2 + 9);
  QStringList ids, dates;
  for (qsizetype i = 2; i < all.size(); ++i) {
    ids.append(all[i].Termin_ID);
    dates.append(all[i].Termin_Date.left(2));
  }
  EXPECT_EQ(ids, (QStringList{"000002", "100001", "100002", "100003", "100004", "100005",
                              "100006", "100007", "100008"}));
  EXPECT_EQ(dates, (QStringList{"15", "18", "19", "20", "21", "22", "27", "28", "29"}));
}

TEST_F(TermNewDialog, TooEarlyUntilDateIsRefusedAndNothingWritten)
{
  const int result = Run([](TFormTermNew& f) {
    f.VCheckTermRepeat->SetChecked(true);
    f.ComboTermRepeatDays->setCurrentIndex(int(TTermRepeat::Weekly));
    // Six days after the 15th. A weekly series needs at least the 22nd, so even the first record
    // is not written.
    f.EditTermRepeatDate->setDate(QDate(2017, 12, 21));
  });
  EXPECT_EQ(result, 0);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, QString::fromUtf8(UntilDateError));
  EXPECT_TRUE(FileBytes().isEmpty());
}

TEST_F(TermNewDialog, OverlapAsksOnlyWhenTheSettingIsOn)
{
  struct Case {
    const char* name;
    bool setting;
    int answer;
    int expectedBoxes;
    // Includes the record that is in the file beforehand, so 1 means that nothing was added.
    int expectedRecords;
  };
  const Case cases[] = {
      {"setting on, answer no", true, ID::NO, 1, 1},
      {"setting on, answer yes", true, ID::YES, 1, 2},
      {"setting off", false, ID::NO, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyFile();
    Put("000001", "15.12.2017", "09:00", 60);
    ShowLapInfo = c.setting;
    // The rows share one set of fakes, so boxes left from the row before would be counted again.
    fake.Messages.Boxes.clear();
    fake.Messages.Answers = {c.answer};
    Run([](TFormTermNew&) {}); // 09:30..10:30 against 09:00..10:00
    ASSERT_EQ(int(fake.Messages.Boxes.size()), c.expectedBoxes);
    if (c.expectedBoxes) {
      EXPECT_TRUE(fake.Messages.Last().Text.startsWith(
          "Es wurde eine Terminüberschneidung festgestellt!\n\n"));
    }
    EXPECT_EQ(ReadTerms().size(), c.expectedRecords);
  }
}

TEST_F(TermNewDialog, LockedFolderLeavesTheFileUnchangedAndSaysSo)
{
  Put("000001", "01.01.2017", "08:00", 30);
  const QByteArray before = FileBytes();
  TFormTermNew form;
  form.NewTermDate = QDate(2017, 12, 15);
  form.NewTermTime = QTime(9, 30);
  // The dialog opens before the folder is locked, so that the save is the first step to meet the
  // lock.
  form.FormShow();
  const QString flock = QStandardPaths::findExecutable("flock");
  if (flock.isEmpty())
    GTEST_SKIP() << "flock(1) is not installed";
  QProcess holder;
  // The shell becomes the sleeping holder itself, so killing it frees the lock.
  holder.start("/bin/sh", {"-c", "exec 9>\"$0\" && flock 9 && exec sleep 20",
                           TDataFolderLock::LockFileName(TermFileName)});
  ASSERT_TRUE(holder.waitForStarted());
  // waitForStarted() tells only that the shell is running, not that flock has succeeded. Without
  // this wait the save could get in before the lock is held.
  ASSERT_TRUE(WaitUntilFolderHeld(TermFileName));

  form.btnOKClick();
  // The holder goes before the checks, since FileBytes and the next test need the folder free
  // again. The 20 seconds of sleep are just the upper bound should the kill never happen.
  holder.kill();
  holder.waitForFinished();

  EXPECT_EQ(form.result(), 0);
  ASSERT_FALSE(fake.Messages.Boxes.empty());
  EXPECT_TRUE(fake.Messages.Last().Text.contains("kann nicht geöffnet werden"))
      << fake.Messages.Last().Text.toStdString();
  // After a failed save the user must still be able to leave the dialog.
  EXPECT_TRUE(form.btnCancel->isEnabled());
  EXPECT_EQ(FileBytes(), before);
}

} // namespace

namespace {

// A long series shows its progress and can be stopped with "Abbrechen": then nothing of
// it is written and the dialog stays open for another try.
TEST_F(TermNewDialog, LongSeriesShowsItsProgressAndAnAbortWritesNothing)
{
  Put("000001", "01.01.2017", "08:00", 30);
  const QByteArray before = FileBytes();
  auto daily = [](TFormTermNew& f) {
    f.VCheckTermRepeat->SetChecked(true);
    f.ComboTermRepeatDays->setCurrentIndex(int(TTermRepeat::Daily));
    // Ten years are 3,650 days plus the leap days of 2020 and 2024, and the first day itself
    // counts as well: 3,653.
    f.EditTermRepeatDate->setDate(QDate(2027, 12, 15)); // ten years: 3,653 records
  };
  TFormTermNew form;
  form.NewTermDate = QDate(2017, 12, 15);
  form.NewTermTime = QTime(9, 30);
  form.show();
  daily(form);
  // The click arrives while the series is computed, as the user's would.
  const QPoint centre = form.btnAbort->rect().center();
  // Posted events wait in the queue until the save processes events while it computes, so the
  // abort works only if the series code lets the event loop run. Qt takes ownership of posted
  // events, hence new without delete. Both press and release are needed for a click.
  QCoreApplication::postEvent(form.btnAbort, new QMouseEvent(QEvent::MouseButtonPress, centre, form.btnAbort->mapToGlobal(centre),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(form.btnAbort, new QMouseEvent(QEvent::MouseButtonRelease, centre, form.btnAbort->mapToGlobal(centre),
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  form.btnOKClick();
  EXPECT_EQ(form.result(), 0) << "the dialog stays open";
  EXPECT_EQ(FileBytes(), before);
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  EXPECT_FALSE(form.PanelProgress->isVisible());
  // The controls have to come back after an abort, or the second try below could not be made by a
  // user.
  EXPECT_TRUE(form.btnOK->isEnabled());
  EXPECT_LT(form.VProgress1->Position(), form.VProgress1->Max()) << "stopped on the way";

  // Without the click the whole series is written, the bar at its end.
  form.btnOKClick();
  // The abort must not stick: the same form saves the whole series now that the queued click is
  // used up.
  EXPECT_EQ(form.result(), MR::OK);
  EXPECT_EQ(ReadTerms().size(), 1 + 3653);
  EXPECT_EQ(form.VProgress1->Position(), 3653);
  EXPECT_EQ(form.VProgress1->Max(), 3653);
}

// The overlap question comes after the warning sound, as in the edit dialog.
TEST_F(TermNewDialog, OverlapQuestionIsPrecededByTheWarningSound)
{
  Put("000001", "15.12.2017", "09:00", 60);
  // The proposed 09:30 to 10:30 overlaps the stored 09:00 to 10:00, and SetUp has switched the
  // question on. The queued No answers it.
  fake.Messages.Answers = {ID::NO};
  Run([](TFormTermNew&) {});
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  ASSERT_EQ(fake.Sound.Plays.size(), 1u);
  EXPECT_EQ(fake.Sound.Plays[0].Name, "WAVE_01");
}

// The note takes at most what the record stores, counted as stored (a line break is CR
// LF): typed or pasted text stops at the limit with a beep, so the save cuts nothing.
TEST_F(TermNewDialog, NoteTakesNoMoreThanTheRecordStores)
{
  // The limit is 255 stored characters. A break after 253 characters fills it exactly, so the "b"
  // behind it is dropped; after 254 the break would need 256 and is left out whole. Of six umlauts
  // after 250 characters five fit, which shows that characters are counted and not UTF-8 bytes.
  struct {
    const char* name;
    QString before;
    QString typed; // pasted at the end
    QString kept;  // what the note holds afterwards
    int beeps;
  } rows[] = {
      {"fits", "", QString(255, 'a'), QString(255, 'a'), 0},
      {"too long", "", QString(300, 'a'), QString(255, 'a'), 1},
      {"line break counts two", QString(253, 'a'), "\nb", QString(253, 'a') + "\n", 1},
      {"no room for a line break", QString(254, 'a'), "\n", QString(254, 'a'), 1},
      {"umlauts count one", QString(250, 'a'), QString::fromUtf8("äöüßÄÖ"), QString(250, 'a') + QString::fromUtf8("äöüßÄ"), 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TFormTermNew form;
    form.FormShow();
    form.MemoNotiz->setPlainText(r.before);
    // Reset after the text is preset, so that only beeps from the insertion count. One paste gives
    // one beep, however much of it is cut.
    fake.Messages.Beeps = 0;
    // setPlainText() leaves the cursor at the start, so without this move the text would be
    // inserted in front.
    form.MemoNotiz->moveCursor(QTextCursor::End);
    form.MemoNotiz->insertPlainText(r.typed);
    EXPECT_EQ(form.MemoNotiz->toPlainText(), r.kept);
    EXPECT_EQ(fake.Messages.Beeps, r.beeps);
    EXPECT_LE(StoredTermNoteLength(form.MemoNotiz->toPlainText()), MaxTermNoteLength);
    EXPECT_EQ(StoredTermNote(form.MemoNotiz->toPlainText()), QString(r.kept).replace("\n", "\r\n")) << "the save keeps it all";
  }
  // Typed key by key: the keys beyond the limit do nothing.
  TFormTermNew form;
  form.FormShow();
  form.MemoNotiz->setPlainText(QString(254, 'x'));
  form.MemoNotiz->moveCursor(QTextCursor::End);
  // The "y" is character 255 and the last one taken; the "z" finds no room.
  QTest::keyClicks(form.MemoNotiz, "yz");
  EXPECT_EQ(form.MemoNotiz->toPlainText(), QString(254, 'x') + "y");
  EXPECT_EQ(form.LabelNotizCount->text(), "(Noch 0 Zeichen)");
}

} // namespace
