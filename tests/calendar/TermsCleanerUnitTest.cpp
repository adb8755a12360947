/*
 * Checks the clean-up of the appointment file on three levels: the rules that judge a single
 * appointment, CleanUpTerms working through the whole file, and the dialog that asks first or
 * passes on to the list dialog. The rules get the current moment as an argument, while the levels
 * above run with the faked clock set to the same noon. Nine fixture records cover past, running,
 * future and done appointments. Expected survivors are built again from the same rows and compared
 * as raw bytes, so a changed record is noticed as well as a missing one.
 */
#include "TermsCleanerUnit.h"

#include "Errors.h"
#include "FuncUnit.h"
#include "Guard.h"
#include "Services.h"
#include "TermsCleanerFixture.h"
#include "TermsCleanerListUnit.h"
#include "VistaCheckBox.h"
#include "VistaQuadButton.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace TermsCleanerFixture;

namespace {

// The fixture file at noon of 10 June 2024: what each row is, and what each mode does.
const TRow CleanerRows[] = {
    {"000001", "09.06.2024", "10:00", 60, 0},  // yesterday
    {"000002", "10.06.2024", "10:00", 60, 2},  // over this morning, done (stored as 2)
    {"000003", "10.06.2024", "11:00", 60, 0},  // ends exactly now
    {"000004", "10.06.2024", "11:30", 60, 0},  // running
    {"000005", "11.06.2024", "08:00", 30, 1},  // tomorrow, done
    {"000006", "09.06.2024", "23:00", 180, 0}, // yesterday, into today's night
    {"000007", "10.06.2024", "11:00", 59, 0},  // ended a minute ago
    {"000008", "10.06.2024", "23:00", 120, 0}, // tonight, past midnight
    {"000009", "1.6.2025", "8:05", 15, 0},     // next year, written leniently
};

// The rows are spelled out because WriteTermFile takes an initializer_list, which cannot be made
// from an array.
QByteArray WriteFixture()
{
  return WriteTermFile({CleanerRows[0], CleanerRows[1], CleanerRows[2], CleanerRows[3], CleanerRows[4], CleanerRows[5], CleanerRows[6], CleanerRows[7], CleanerRows[8]});
}

// The fixture's records of these IDs, in file order, as they were written.
QByteArray FixtureRecords(const QStringList& ids)
{
  // The order follows CleanerRows, not the list of IDs, and an ID missing from the fixture is
  // skipped without notice.
  QByteArray bytes;
  for (const TRow& row : CleanerRows)
    if (ids.contains(QString::fromLatin1(row.Id)))
      bytes += Record(row);
  return bytes;
}

// Takes the texts as they are, so that an impossible date such as 31.02.2024 reaches the rules
// unchanged.
TTermData CleanerTerm(const char* date, const char* time, int period)
{
  TTermData t;
  t.Termin_ID = QStringLiteral("000001");
  t.Termin_Date = QString::fromLatin1(date);
  t.Termin_Time = QString::fromLatin1(time);
  t.Period = period;
  return t;
}

TEST(TermsCleanerRules, OverAndStillComingAroundNow)
{
  // Over and coming are separate columns because both can be false. Starting at 11:00, lengths of
  // 59, 60 and 61 minutes end at 11:59, 12:00 and 12:01: over, neither, coming. An appointment of
  // 0 minutes at noon is neither as well.
  struct Case {
    const char* date;
    const char* time;
    int period;
    bool over;
    bool coming;
  } cases[] = {
      {"09.06.2024", "10:00", 60, true, false},
      {"09.06.2024", "23:00", 180, true, false}, // the day decides, not the end after midnight
      {"10.06.2024", "11:00", 59, true, false},
      {"10.06.2024", "11:00", 60, false, false}, // ends exactly now: neither listed nor kept
      {"10.06.2024", "11:00", 61, false, true},
      {"10.06.2024", "12:00", 0, false, false},
      {"10.06.2024", "23:00", 120, false, true},
      {"11.06.2024", "00:00", 0, false, true},
      {"10.6.2024", "9:0", 30, true, false}, // lenient texts read like the dialogs write them
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time + " +" + std::to_string(c.period));
    const TTermData t = CleanerTerm(c.date, c.time, c.period);
    EXPECT_EQ(IsTermOver(t, Now()), c.over);
    EXPECT_EQ(IsTermStillComing(t, Now()), c.coming);
  }
  // A second after the exact end the appointment is over.
  EXPECT_TRUE(IsTermOver(CleanerTerm("10.06.2024", "11:00", 60), Now().addSecs(1)));
}

// A record that does not read as an appointment is neither listed as past nor removed.
TEST(TermsCleanerRules, UnreadableRecordIsNeitherOverNorGone)
{
  // An impossible day, an impossible hour, a negative length and the largest 32-bit length, which
  // is about 4083 years in minutes.
  const TTermData damaged[] = {CleanerTerm("31.02.2024", "10:00", 60), CleanerTerm("10.06.2024", "25:00", 60),
                               CleanerTerm("09.06.2024", "10:00", -5), CleanerTerm("09.06.2024", "10:00", 2147483647)};
  for (const TTermData& t : damaged) {
    SCOPED_TRACE((t.Termin_Date + " " + t.Termin_Time + " +" + QString::number(t.Period)).toStdString());
    EXPECT_FALSE(IsTermOver(t, Now()));
    // An unreadable record falls on the coming side, so the clean-up errs towards keeping it.
    EXPECT_TRUE(IsTermStillComing(t, Now()));
    EXPECT_TRUE(KeptByCleanUp(TCleanMode::cmPast, t, Now()));
    // A copy, as the table is const. Even a done mark must not get an unreadable record removed.
    TTermData done = t;
    done.Stamp = true;
    EXPECT_TRUE(KeptByCleanUp(TCleanMode::cmDone, done, Now()));
  }
}

// Also the base of the dialog tests, so both start from the same nine records. Original keeps the
// bytes as written, for putting the file back between cases and for checking that nothing changed.
class TermsCleanUp : public ::testing::Test {
protected:
  void SetUp() override
  {
    fake.Clock.Set(Now());
    Original = WriteFixture();
  }

  TFakeServices fake;
  QByteArray Original;
};

TEST_F(TermsCleanUp, EachModeKeepsTheRightRecordsByteForByte)
{
  // cmPast removes five: 000001, 000002, 000003, 000006 and 000007. 000003 ends exactly at noon
  // and goes too, although IsTermOver is false for it. cmDone removes 000002, whose mark is stored
  // as 2, and 000005, although that one is still to come.
  struct Case {
    TCleanMode mode;
    QStringList kept;
  } cases[] = {
      {TCleanMode::cmPast, {"000004", "000005", "000008", "000009"}},
      {TCleanMode::cmDone, {"000001", "000003", "000004", "000006", "000007", "000008", "000009"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    // Without this the second mode would start from the four survivors of the first.
    WriteBytes(Original);
    const int removed = CleanUpTerms(c.mode);
    EXPECT_EQ(removed, 9 - c.kept.size());
    const QByteArray after = FileBytes();
    EXPECT_EQ(IdsOf(after), c.kept);
    // 000009 survives both modes and must still read 1.6.2025 with its filler bytes behind it;
    // writing the date anew in the usual form would show here.
    EXPECT_TRUE(after == FixtureRecords(c.kept)) << "a survivor's bytes changed";
  }
}

TEST_F(TermsCleanUp, OnlyPastAppointmentsLeaveAnEmptyFile)
{
  // The three rows are 000001, 000002 and 000007. With no survivor the file has to remain, at a
  // size of 0, rather than be deleted.
  WriteTermFile({CleanerRows[0], CleanerRows[1], CleanerRows[6]});
  EXPECT_EQ(CleanUpTerms(TCleanMode::cmPast), 3);
  EXPECT_TRUE(QFile::exists(TermFileName));
  EXPECT_EQ(QFileInfo(TermFileName).size(), 0);
}

TEST_F(TermsCleanUp, NothingToRemoveWritesNothing)
{
  // 000004 is running and 000008 is tonight; neither is done, so both modes find nothing to
  // remove.
  const QByteArray before = WriteTermFile({CleanerRows[3], CleanerRows[7]});
  int rewrites = 0;
  SetRecordStepObserver([&](const char* step) { rewrites += QByteArray(step) == "rewrite-committed"; });
  EXPECT_EQ(CleanUpTerms(TCleanMode::cmPast), 0);
  EXPECT_EQ(CleanUpTerms(TCleanMode::cmDone), 0);
  SetRecordStepObserver({});
  // Comparing bytes alone would miss a rewrite with the same content, so the commits are counted
  // too.
  EXPECT_EQ(rewrites, 0);
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(TermsCleanUp, DamagedDateDoesNotStopTheCleanUpAndIsKept)
{
  // Marked as done, so only its unreadable date keeps cmDone from taking it. It stands between a
  // past and a running record, so the clean-up has to carry on beyond it.
  const TRow damaged{"000010", "99.99.9999", "10:00", 60, 1};
  WriteTermFile({CleanerRows[0], damaged, CleanerRows[3]});
  EXPECT_EQ(CleanUpTerms(TCleanMode::cmPast), 1);
  EXPECT_EQ(FileBytes(), Record(damaged) + Record(CleanerRows[3]));
  // Done, but not readable: the done clean-up keeps it too.
  EXPECT_EQ(CleanUpTerms(TCleanMode::cmDone), 0);
  EXPECT_EQ(FileBytes(), Record(damaged) + Record(CleanerRows[3]));
}

// --- the dialog ---

class TermsCleanerDialog : public TermsCleanUp {
protected:
  // The base class is built first, so the fakes are there before the dialog and outlive it.
  TFormTermsCleaner Form;
};

TEST_F(TermsCleanerDialog, LooksAsGivenAndStartsWithAllPastAppointments)
{
  EXPECT_EQ(Form.windowTitle(), "Termine bereinigen");
  EXPECT_TRUE(Form.VCheckCleaner1->Checked());
  EXPECT_FALSE(Form.VCheckCleaner2->Checked());
  EXPECT_FALSE(Form.VCheckCleaner3->Checked());
  EXPECT_EQ(Form.VCheckCleaner2->Caption(), "Nur Termine mit Erledigungsvermerk entfernen");
  EXPECT_TRUE(Form.btnOK->Default());
  EXPECT_TRUE(Form.btnCancel->Cancel());
  // The boxes behave as one radio group.
  Form.VCheckCleaner3->PerformClick();
  EXPECT_FALSE(Form.VCheckCleaner1->Checked());
  EXPECT_TRUE(Form.VCheckCleaner3->Checked());
  Form.btnHelpClick();
  EXPECT_EQ(fake.Help.Contexts, std::vector<int>{1006});
  // Fires the button's own signal instead of calling a handler, so the connection to the dialog's
  // end is tested as well.
  emit Form.btnCancel->OnClick();
  EXPECT_EQ(Form.result(), MR::Cancel);
}

TEST_F(TermsCleanerDialog, WholeFileModesAskFirst)
{
  struct Case {
    // A pointer to member, because each case builds its own form and its box does not exist yet
    // when the table is filled.
    TVistaCheckBox* TFormTermsCleaner::*box;
    int answer;
    const char* question;
    int result;
    QStringList kept;
  } cases[] = {
      {&TFormTermsCleaner::VCheckCleaner1, ID::CANCEL, "Alle vergangenen Termine werden entfernt!", 0,
       IdsOf(Original)},
      {&TFormTermsCleaner::VCheckCleaner1, ID::OK, "Alle vergangenen Termine werden entfernt!", MR::OK,
       {"000004", "000005", "000008", "000009"}},
      {&TFormTermsCleaner::VCheckCleaner2, ID::CANCEL, "Alle erledigten Termine werden entfernt!", 0,
       IdsOf(Original)},
      {&TFormTermsCleaner::VCheckCleaner2, ID::OK, "Alle erledigten Termine werden entfernt!", MR::OK,
       {"000001", "000003", "000004", "000006", "000007", "000008", "000009"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.question) + (c.answer == ID::OK ? " OK" : " Abbrechen"));
    WriteBytes(Original);
    // Boxes and sounds add up over the cases; cleared here, a size of 1 means this case alone.
    fake.Messages.Boxes.clear();
    fake.Sound.Plays.clear();
    fake.Messages.Answers = {c.answer};
    // VCheckCleaner1 is ticked from the start, so clicking it must leave it ticked instead of
    // switching it off.
    TFormTermsCleaner form;
    (form.*c.box)->PerformClick();
    form.btnOKClick();
    ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
    EXPECT_EQ(fake.Messages.Last().Text, c.question);
    EXPECT_EQ(fake.Messages.Last().Flags, MB::ICONQUESTION | MB::OKCANCEL);
    ASSERT_EQ(fake.Sound.Plays.size(), 1u);
    EXPECT_EQ(fake.Sound.Plays[0].Name, "WAVE_01");
    EXPECT_EQ(form.result(), c.result);
    // After OK this gives 9 - 4 = 5 for the past and 9 - 7 = 2 for the done appointments; a
    // declined question must leave it at 0.
    EXPECT_EQ(form.Removed(), c.result == MR::OK ? 9 - c.kept.size() : 0);
    EXPECT_EQ(IdsOf(FileBytes()), c.kept);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TermsCleanerDialog, ListChoiceEndsWithTheListsResult)
{
  // Cancel in the list leaves the cleaner's result at 0, so the person can still choose another
  // mode; OK is passed on.
  struct Case {
    int listResult;
    int result;
  } cases[] = {{MR::Cancel, 0}, {MR::OK, MR::OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listResult);
    TFormTermsCleaner form;
    form.VCheckCleaner3->PerformClick();
    // The pushed result stands in for the list dialog, so no removal happens and the file can be
    // compared with Original at the end.
    fake.Dialogs.PushResult(c.listResult);
    form.btnOKClick();
    EXPECT_EQ(fake.Dialogs.Shown.last(), "FormTermsCleanerList");
    EXPECT_EQ(form.result(), c.result);
  }
  // Choosing from the list asks nothing here and leaves the file to the list.
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  EXPECT_EQ(FileBytes(), Original);
}

TEST_F(TermsCleanerDialog, LockedFolderLeavesFileAndDialogAsTheyWere)
{
  TCleanerLockHolder holder;
  if (!holder.Holding())
    GTEST_SKIP() << "no second process could take the lock (flock(1) missing?)";
  fake.Messages.Answers = {ID::OK};
  // No box is clicked, so the starting choice applies: all past appointments, with a question
  // first. Guard returns false because the removal failed.
  const bool ran = Guard([&] { Form.btnOKClick(); });
  EXPECT_FALSE(ran);
  EXPECT_EQ(Form.result(), 0);
  // The answered question, then the error about the folder.
  ASSERT_EQ(fake.Messages.Boxes.size(), 2u);
  EXPECT_TRUE(fake.Messages.Last().Text.contains("kann nicht geöffnet werden"));
  EXPECT_TRUE(fake.Messages.Last().Text.contains("Datensicherung oder Wiederherstellung"));
  EXPECT_EQ(FileBytes(), Original);
  // The wait cursor has to be taken back on the failing path too, or it would stay for the whole
  // application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TermsCleanerDialog, Screenshot)
{
  Form.show();
  // Lets the shown dialog settle before its picture is taken.
  QApplication::processEvents();
  EXPECT_TRUE(Form.grab().save(ScreenshotPath("TermsCleaner")));
  Form.hide();
}

} // namespace
