// The appointments tab of the real main window, offscreen, on small appointment files
// written before the window starts.
#include "DataFolderLock.h"
#include "FakeServices.h"
#include "FolderHolder.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "IniFile.h"
#include "KVTMaskEdit.h"
#include "KVTSnapLine.h"
#include "MarlevioCalPage.h"
#include "MarlevioList.h"
#include "MarlevioUnit.h"
#include "PaneSplitter.h"
#include "PrintTermsUnit.h"
#include "PrintUnit.h"
#include "ScratchMount.h"
#include "TermEditUnit.h"
#include "TermNewUnit.h"
#include "TestMain.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaMenu.h"
#include "VistaTitleBar.h"
#include "VistaToolBar.h"
#include "VistaToolButton16.h"
#include "WeekPlanner.h"
#include "WeekPlannerLayout.h"

#include "KVTDateEdit.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {

// The trailing slash belongs to the value: FileBytes appends the file name straight to it, and the
// write-protection test builds the expected message text from the same string.
QString TermineData() { return TestHome() + "/Documents/Marlevio/Daten/"; }

// Wednesday; the clock says 09:03, which a new appointment rounds to 09:05.
const QDate TermineToday(2026, 12, 16);

// Builds a complete record from an id and a date in the file's own text form, dd.MM.yyyy, without
// checking either. The reminder is on and stands at 09:45 on the same day whatever the
// appointment's time is, so "09:45 Uhr" is the text several tests look for in a list row. Contact
// and note are fixed by the id alone, which lets a test rebuild an expected record and compare it
// as a whole.
TTermData Term(const QString& id, const QString& date, const QString& time = "10:00", int minutes = 60)
{
  TTermData t;
  t.Termin_ID = id;
  t.Termin_Date = date;
  t.Termin_Time = time;
  t.Period = minutes;
  t.Contact = "Berger, Anna, Kiel";
  t.Description = "Notiz " + id;
  t.Remind = true;
  t.Remind_Date = date;
  t.Remind_Time = "09:45";
  return t;
}

// Reads the file anew at each call and keeps its order, so a comparison checks the place of a
// record in the file as well as its presence.
QStringList FileIds()
{
  QStringList ids;
  for (const TTermData& t : ReadTerms())
    ids << t.Termin_ID;
  return ids;
}

// The raw content, for tests that claim nothing was written: a comparison of ids would miss a
// rewritten field or a changed order. A file that cannot be opened gives a marker text, so it is
// not mistaken for an empty file.
QByteArray FileBytes()
{
  QFile f(TermineData() + "Marlevio.ter");
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Gives the first record with this id as the file has it now, not as a view shows it. With an
// unknown id the result is a default record, so the expectations of the caller fail on its values
// instead of on a null pointer.
TTermData Stored(const QString& id)
{
  for (const TTermData& t : ReadTerms())
    if (t.Termin_ID == id)
      return t;
  return {};
}

// Month and year of the three pages, as "12/2026 1/2027 2/2027".
QString PageMonths(const TFormMarlevio& form)
{
  QStringList months;
  // The pages are numbered from 1, not from 0; the helpers and tests here all count 1 to 3.
  for (int i = 1; i <= 3; ++i)
    months << QStringLiteral("%1/%2").arg(form.CalendarPage(i)->Month()).arg(form.CalendarPage(i)->Year());
  return months.join(' ');
}

// The page that shows the month of a date, or null.
TMarlevioCalPage* PageOf(const TFormMarlevio& form, const QDate& d)
{
  for (int i = 1; i <= 3; ++i)
    if (form.CalendarPage(i)->Month() == d.month() && form.CalendarPage(i)->Year() == d.year())
      return form.CalendarPage(i);
  return nullptr;
}

// False has two meanings: the day carries no mark, or none of the three pages shows its month.
// With today in December 2026 the pages cover November to January, and the dates tested against
// that clock lie in this range.
bool Marked(const TFormMarlevio& form, const QDate& d)
{
  TMarlevioCalPage* page = PageOf(form, d);
  return page && page->DayCell(d.day())->Termin();
}

// Sets the current row and the selection, since a list widget keeps the two apart and a command
// may look at either. The row must exist: the item is used without a null check.
void SelectRow(TFormMarlevio& form, int row)
{
  form.TermsList->setCurrentRow(row);
  form.TermsList->item(row)->setSelected(true);
}

// GoogleTest builds a new fixture for each test, so the fakes with their clock, answers and
// recorded dialogs start fresh. The settings such as WorkStart or HolidayRegion are globals
// outside the fixture and live on from test to test, which is why tests that change them put them
// back at their end.
class TermsTab : public ::testing::Test {
protected:
  TermsTab()
  {
    fake.Printers.Names = {"PDF"};
    fake.Clock.Set(TermineToday, QTime(9, 3));
  }

  // Writes the appointment file and the settings file (none when ini is empty), then
  // starts and shows the main window on them.
  std::unique_ptr<TFormMarlevio> Start(const QList<TTermData>& records, const QByteArray& ini = {})
  {
    const QString iniName = TestHome() + "/.config/Marlevio/Marlevio.ini";
    // Several tests call Start once per table row, so a settings file from the row before has to
    // go first; without this a row with no ini would start on the old settings.
    QFile::remove(iniName);
    if (!ini.isEmpty()) {
      EXPECT_TRUE(QDir().mkpath(TestHome() + "/.config/Marlevio"));
      QFile f(iniName);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(ini);
    }
    EXPECT_TRUE(QDir().mkpath(TermineData()));
    // TermFileName follows the data folder, so the folder has to be set before the name is used to
    // open the file below.
    SetDataFolder(TermineData());
    QFile file(TermFileName);
    // Opening with Truncate leaves an empty file even when there are no records, and it drops
    // those of an earlier Start. AppendTerms only adds to what is there, so without this the rows
    // of a table would pile up.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    if (!records.isEmpty())
      AppendTerms(records);
    auto form = std::make_unique<TFormMarlevio>();
    EXPECT_TRUE(form->FormCreate());
    // A fixed size, because some tests compare widths, button positions and pixels.
    form->resize(1200, 800);
    form->show();
    // Messages of the start itself are dropped here, so a test can count boxes from zero. Answers
    // and dialogs queued before Start stay queued.
    fake.Messages.Boxes.clear();
    return form;
  }

  TFakeServices fake;
};

TEST_F(TermsTab, LegendCountsTodaysOpenAppointments)
{
  // The stamp takes this record out of the count, not its early hour: the third row has an
  // appointment at 08:00, also before the clock's 09:03, and it is counted. There three of the
  // four records are on the 16th, hence "3 Termine".
  TTermData done = Term("000009", "16.12.2026", "07:00");
  done.Stamp = true;
  const struct {
    const char* name;
    QList<TTermData> records;
    const char* legend;
  } rows[] = {
      {"none today", {Term("000001", "15.12.2026")}, "Es liegen keine Termine vor"},
      {"one, a done one does not count", {Term("000001", "16.12.2026"), done}, "Es liegt 1 Termin vor"},
      {"three",
       {Term("000001", "16.12.2026", "08:00"), Term("000002", "16.12.2026", "12:00"),
        Term("000003", "17.12.2026"), Term("000004", "16.12.2026", "18:00")},
       "Es liegen 3 Termine vor"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto form = Start(r.records);
    EXPECT_EQ(form->VTitleTermsList->Legende(), QString::fromUtf8(r.legend));
  }
}

// Chimewell acknowledges the alarm in its own process: the organizer's bell and the
// reminder line of "Aktuelle Termine" go at its next look at the file, not at the next
// command that refreshes the views.
TEST_F(TermsTab, AnAlarmAcknowledgedByAnotherProgramLeavesTheViewsAtTheNextLook)
{
  auto form = Start({Term("000001", "16.12.2026", "10:00"), Term("000002", "16.12.2026", "12:00")});
  ASSERT_EQ(form->TermsList->count(), 2);
  ASSERT_NE(form->TermWeekPlan->FindTermin("000001"), nullptr);
  EXPECT_TRUE(form->TermWeekPlan->FindTermin("000001")->TerminData().Remind);
  EXPECT_TRUE(form->TermsList->item(0)->text().contains("09:45 Uhr"));
  // A look at an unchanged file comes first: it must leave the row alone, so the change seen
  // further down can only come from the writer's change to the file.
  form->TermFileWatchTimer();
  EXPECT_TRUE(form->TermsList->item(0)->text().contains("09:45 Uhr")) << "nothing changed: nothing refilled";

  QProcess writer;
  // The acknowledgement runs in a real second process, as it does in use, and names only the first
  // record. The exit code is checked before the window is, so a failing writer is not mistaken for
  // a window that missed the change.
  writer.start(CHIMEWELL_TERM_WRITER, {"--ack", TermineData(), "000001"});
  ASSERT_TRUE(writer.waitForFinished(30000));
  ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
  // The window's own timer takes the look (the deadline is only a safety net).
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->TermsList->item(0)->text().contains("09:45 Uhr"); }, 10000));
  // The box is looked up again instead of being kept from above, because a refill of the planner
  // may replace its boxes.
  ASSERT_NE(form->TermWeekPlan->FindTermin("000001"), nullptr);
  EXPECT_FALSE(form->TermWeekPlan->FindTermin("000001")->TerminData().Remind);
  ASSERT_EQ(form->TermsList->count(), 2);
  EXPECT_FALSE(form->TermsList->item(0)->text().contains("09:45 Uhr")) << form->TermsList->item(0)->text().toStdString();
  // The second appointment has the same reminder time but was not acknowledged, so its line has to
  // stay.
  EXPECT_TRUE(form->TermsList->item(1)->text().contains("09:45 Uhr"));
  // Well within the second the user waits.
  EXPECT_LE(TFormMarlevio::TermFileWatchMs, 1000);
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

// Another program holds the data folder for a while (a second user's backup on a shared
// folder) and rewrites the appointment file: the window's look at the file never waits for
// the lock, so the window does not stop at every look, and the change is shown at the
// first look once the folder is free.
TEST_F(TermsTab, TheLookAtTheFileNeverWaitsForTheFolderAndShowsItsChangeOnceItIsFree)
{
  if (QStandardPaths::findExecutable("flock").isEmpty())
    GTEST_SKIP() << "flock(1) is not installed";
  // The changed version of the file, with two records, is prepared in a second folder while
  // nothing is locked. Later it only has to be moved over the real file, so no write through the
  // program's own locking is needed while the folder is held.
  const QString other = TestHome() + "/Documents/Marlevio/Anders/";
  QDir(other).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(other));
  SetDataFolder(other);
  ASSERT_TRUE(QFile(TermFileName).open(QIODevice::WriteOnly));
  AppendTerms({Term("000001", "16.12.2026", "10:00"), Term("000002", "16.12.2026", "12:00")});
  // Start sets the data folder back and TermFileName changes with it, so the path of the prepared
  // file has to be copied now.
  const QString rewritten = TermFileName;
  auto form = Start({Term("000001", "16.12.2026", "10:00")});
  ASSERT_EQ(form->TermsList->count(), 1);
  // One look before the folder is held, so that the window knows the present state of the file and
  // the later looks meet a real change.
  form->TermFileWatchTimer();
  ASSERT_EQ(form->TermsList->count(), 1);

  QProcess holder;
  ASSERT_TRUE(StartFolderHolder(holder, TermFileName));
  // A rename swaps the whole file in one step and asks for no lock. Both folders lie under the
  // test home, since rename works only within one file system.
  ASSERT_TRUE(::rename(QFile::encodeName(rewritten).constData(), QFile::encodeName(TermFileName).constData()) == 0);
  for (int look = 0; look < 3; ++look) {
    QElapsedTimer clock;
    clock.start();
    form->TermFileWatchTimer();
    // The limit is half the time a full round of lock attempts would take, Attempts times RetryMs.
    // A look that waited for the lock to the end would go well over it, while a slow machine still
    // has room.
    EXPECT_LT(clock.elapsed(), TDataFolderLock::Attempts * TDataFolderLock::RetryMs / 2) << "waited for the lock";
  }
  EXPECT_EQ(form->TermsList->count(), 1) << "read while another program held the folder";
  holder.kill();
  holder.waitForFinished();
  // The holder's flock(1) may let go of the folder a moment after the shell has ended.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // The look is repeated until it succeeds, because a single one could still meet the lock.
        form->TermFileWatchTimer();
        return form->TermsList->count() == 2;
      },
      StateDeadlineMs));
  EXPECT_NE(form->TermWeekPlan->FindTermin("000002"), nullptr);
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  QDir(other).removeRecursively();
}

TEST_F(TermsTab, StartShowsTodaysWeekAndMarksTheMonthPages)
{
  // 14.12.2026 is the Monday of today's week and 21.12. the Monday after it, so the first must
  // have a box in the planner and the last must not. 31.12. and 05.01. lie on pages 2 and 3 and
  // check the marks beyond the current week.
  auto form = Start({Term("000001", "14.12.2026"), Term("000002", "31.12.2026"), Term("000003", "05.01.2027"),
                     Term("000004", "21.12.2026")},
                    "[TERMS]\r\nViewMode=1\r\nWorkStart=19\r\nWorkEnd=22\r\n");
  EXPECT_EQ(PageMonths(*form), "11/2026 12/2026 1/2027");
  EXPECT_TRUE(Marked(*form, QDate(2026, 12, 14)));
  EXPECT_TRUE(Marked(*form, QDate(2026, 12, 31)));
  EXPECT_TRUE(Marked(*form, QDate(2027, 1, 5)));
  EXPECT_FALSE(Marked(*form, QDate(2026, 12, 15)));
  EXPECT_EQ(form->TermWeekPlan->PlanDate(), TermineToday);
  EXPECT_EQ(form->TermWeekPlan->ViewMode(), TPlanViewMode::vmWorkWeek);
  EXPECT_TRUE(form->btnViewWorkWeekPlan->Downed());
  EXPECT_EQ(form->TermWeekPlan->WorkHourStart(), 19) << "stored hours as a pair, above the default end";
  EXPECT_EQ(form->TermWeekPlan->WorkHourEnd(), 22);
  EXPECT_NE(form->TermWeekPlan->FindTermin("000001"), nullptr);
  EXPECT_EQ(form->TermWeekPlan->FindTermin("000004"), nullptr) << "next week";
  // The buttons stand where the layout puts them: view buttons left, week buttons right.
  EXPECT_EQ(form->btnWeekNext->geometry().right(), form->TermWeekPlan->width() - 3);
  // QRect::bottom() and right() name the last pixel inside the rectangle, so one is added to get
  // the edge. The button then starts 4 pixels below page 3, and its right edge is that of the page
  // column, which begins at x = 10.
  const QRect page3 = form->CalendarPage(3)->geometry();
  EXPECT_EQ(form->btnCalNext->y(), page3.bottom() + 1 + 4);
  EXPECT_EQ(form->btnCalNext->geometry().right() + 1, 10 + form->CalendarPage(1)->width());
}

// Removing the only appointment of a day clears the day's mark, whichever way it goes
// and wherever the record stood in the file; a "No" changes nothing.
TEST_F(TermsTab, DeletingTheLastAppointmentOfADayClearsItsMark)
{
  enum class Way { ListCommand, DeleteKey, BoxPopup, EditDialog };
  const struct {
    const char* name;
    Way way;
    int answer;
    bool deleted;
  } rows[] = {
      {"tool bar command", Way::ListCommand, ID::YES, true},
      {"tool bar command, answered No", Way::ListCommand, ID::NO, false},
      {"Delete key in today's list", Way::DeleteKey, ID::YES, true},
      {"pop-up menu of the box", Way::BoxPopup, ID::YES, true},
      {"pop-up menu of the box, answered No", Way::BoxPopup, ID::NO, false},
      {"delete button of the edit dialog", Way::EditDialog, ID::YES, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Today's record stands between two others in the file and in the week. This shows that only
    // its own mark goes and that the neighbours keep theirs along with their order.
    auto form = Start({Term("000001", "14.12.2026"), Term("000002", "16.12.2026"), Term("000003", "18.12.2026")});
    ASSERT_EQ(form->TermsList->count(), 1);
    ASSERT_TRUE(Marked(*form, TermineToday));
    const QByteArray before = FileBytes();
    fake.Messages.Answers = {r.answer};
    switch (r.way) {
    case Way::ListCommand:
      SelectRow(*form, 0);
      // The timer handler brings the buttons in line with the selection, as the test without a
      // selected row shows. It is called by hand so that the click does not depend on when the
      // real timer fires.
      form->Timer1Timer();
      form->VToolBarTerms->FToolButton[4]->PerformClick();
      break;
    case Way::DeleteKey:
      SelectRow(*form, 0);
      QTest::keyClick(form->TermsList, Qt::Key_Delete);
      break;
    case Way::BoxPopup:
      // The planner's callback is called directly with the box, so no pop-up menu has to be
      // opened, which would wait for the user.
      form->TermWeekPlan->OnPopupMenuTerminDelete(form->TermWeekPlan->FindTermin("000002"));
      break;
    case Way::EditDialog:
      // The pushed function plays the user while the dialog is up: it prepares the form with
      // FormShow, presses the delete button and returns the result the dialog ended with. It has
      // to be queued before the key press below, which opens the dialog and returns only after it.
      fake.Dialogs.Push([](QDialog& d) {
        auto& edit = dynamic_cast<TFormTermEdit&>(d);
        edit.FormShow();
        edit.btnDeleteClick();
        return edit.result();
      });
      SelectRow(*form, 0);
      QTest::keyClick(form->TermsList, Qt::Key_Return);
      break;
    }
    // Exactly one question on each way, the edit dialog included: its button must not ask a second
    // time when the main window carries out the delete.
    ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
    EXPECT_EQ(fake.Messages.Last().Text, "Soll dieser Termin wirklich entfernt werden?");
    EXPECT_EQ(fake.Messages.Last().Flags, MB::ICONQUESTION | MB::YESNO);
    if (r.deleted) {
      EXPECT_EQ(FileIds(), QStringList({"000001", "000003"}));
      EXPECT_FALSE(Marked(*form, TermineToday));
      EXPECT_EQ(form->TermsList->count(), 0);
      EXPECT_EQ(form->VTitleTermsList->Legende(), "Es liegen keine Termine vor");
      EXPECT_EQ(form->TermWeekPlan->FindTermin("000002"), nullptr);
    } else {
      // After "No" the bytes are compared, not the ids, so even a rewrite with the same records in
      // another form would be noticed.
      EXPECT_EQ(FileBytes(), before);
      EXPECT_TRUE(Marked(*form, TermineToday));
      EXPECT_EQ(form->TermsList->count(), 1);
    }
    EXPECT_TRUE(Marked(*form, QDate(2026, 12, 14)));
    EXPECT_TRUE(Marked(*form, QDate(2026, 12, 18)));
  }
}

// A data folder that cannot be written (a read-only medium; chmod 555 where the test is
// not root, since root writes through it): the tab fills from the files as always, and a
// delete says in German why nothing changed.
TEST_F(TermsTab, WriteProtectedDataFolderFillsTheViewsAndRefusesTheDelete)
{
  // The folder is placed on a mounted medium where the system permits it, since a read-only mount
  // also stops root. Without a mount the test falls back to the folder's permissions.
  TScratchMount medium(TermineData(), 1 << 20);
  SetDataFolder(TermineData());
  StartPassword.clear();
  // All files have to exist before the medium turns read-only. For the same reason the test does
  // without Start, which opens the appointment file for writing each time.
  CreateMissingDataFiles();
  AppendTerms({Term("000001", "14.12.2026"), Term("000002", "16.12.2026")});
  if (medium.Mounted())
    ASSERT_TRUE(medium.MakeReadOnly());
  else
    ASSERT_EQ(::chmod(QFile::encodeName(TermineData()).constData(), 0555), 0);
  const QByteArray before = FileBytes();
  {
    auto form = std::make_unique<TFormMarlevio>();
    ASSERT_TRUE(form->FormCreate());
    form->resize(1200, 800);
    form->show();
    // The start reads the folder without a word about it.
    for (const auto& box : fake.Messages.Boxes)
      EXPECT_FALSE(box.Text.contains(TermineData())) << box.Text.toStdString();
    fake.Messages.Boxes.clear();
    EXPECT_EQ(form->TermsList->count(), 1);
    EXPECT_TRUE(Marked(*form, TermineToday));
    EXPECT_TRUE(Marked(*form, QDate(2026, 12, 14)));
    EXPECT_NE(form->TermWeekPlan->FindTermin("000002"), nullptr);

    fake.Messages.Answers = {ID::YES};
    SelectRow(*form, 0);
    form->Timer1Timer();
    form->VToolBarTerms->FToolButton[4]->PerformClick();
    // Two boxes: first the question whether to delete, answered with yes, then the refusal. The
    // answer alone must not take the row from the list; the row stays because the file still has
    // the record.
    ASSERT_EQ(fake.Messages.Boxes.size(), 2u);
    EXPECT_EQ(fake.Messages.Last().Text,
              QStringLiteral("Datei %1Marlevio.ter kann nicht geschrieben werden. Der Datenordner ist "
                             "schreibgeschützt: Änderungen können nicht gespeichert werden.")
                  .arg(TermineData()));
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(form->TermsList->count(), 1);
  }
  ::chmod(QFile::encodeName(TermineData()).constData(), 0755);
}

TEST_F(TermsTab, DeleteCommandWithoutSelectedRowAsksNothing)
{
  auto form = Start({Term("000001", "16.12.2026")});
  // Row -1 means no current row in a list widget. The timer call after it passes this on to the
  // button, which then has to be disabled.
  form->TermsList->setCurrentRow(-1);
  form->Timer1Timer();
  EXPECT_FALSE(form->VToolBarTerms->FToolButton[4]->Enabled());
  form->VToolBarTerms->FToolButton[4]->PerformClick();
  // The command is also called past the disabled button, because other ways lead to it than the
  // tool bar. It has to check the selection itself and end before the question.
  form->mTermDeleteClick();
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  EXPECT_EQ(FileIds(), QStringList({"000001"}));
}

TEST_F(TermsTab, DragKeepsTheRecordsPlaceEditMovesItToTheEnd)
{
  auto form = Start({Term("000001", "14.12.2026"), Term("000002", "15.12.2026"), Term("000003", "18.12.2026")});
  TTerminItem* box = form->TermWeekPlan->FindTermin("000002");
  ASSERT_NE(box, nullptr);
  // This is a reference to the box's own data. Writing to it puts the box into the state a
  // finished drag would leave, and the handler then saves from there.
  TTerminData& d = box->TerminData();
  d.Termin_Date = QDate(2026, 12, 17);
  d.Termin_Time = QTime(14, 0);
  d.Period = 45;
  d.Remind_Date = QDate(2026, 12, 17);
  d.Remind_Time = QTime(13, 30);
  form->TermWeekPlanTerminAfterDrag(box);

  EXPECT_EQ(FileIds(), QStringList({"000001", "000002", "000003"}));
  // The expected record is built new with the new date, which also moves the reminder date, and
  // with 13:30 as reminder time. All other fields come from the defaults of Term, so comparing the
  // whole record shows that the drag touched nothing else.
  TTermData moved = Term("000002", "17.12.2026", "14:00", 45);
  moved.Remind_Time = "13:30";
  EXPECT_EQ(Stored("000002"), moved) << "contact, note and reminder flag keep their stored values";
  // The pointers are compared: a reload would have created a new box, while a drag has to leave
  // the very box the user is holding.
  EXPECT_EQ(form->TermWeekPlan->FindTermin("000002"), box) << "the planner is not reloaded after a drag";
  EXPECT_TRUE(Marked(*form, QDate(2026, 12, 17)));
  EXPECT_FALSE(Marked(*form, QDate(2026, 12, 15)));

  // A resize goes the same way: the duration changes in place.
  TTerminItem* first = form->TermWeekPlan->FindTermin("000001");
  // The box grows by 20 pixels. How many minutes that makes depends on the height of an hour, so
  // the test asks only for more than the 60 minutes it began with.
  first->resize(first->width(), first->height() + 20);
  form->TermWeekPlan->TerminResizeEnd(first);
  EXPECT_EQ(FileIds(), QStringList({"000001", "000002", "000003"}));
  EXPECT_GT(Stored("000001").Period, 60);
  EXPECT_EQ(Stored("000001").Description, "Notiz 000001");

  fake.Dialogs.Push([](QDialog& dlg) {
    auto& edit = dynamic_cast<TFormTermEdit&>(dlg);
    edit.FormShow();
    edit.EditStartTime->setText("15:00");
    edit.EditEndTime->setText("16:30");
    edit.btnOKClick();
    return edit.result();
  });
  form->TermWeekPlan->OnTerminDblClick(form->TermWeekPlan->FindTermin("000002"));
  // The edit puts the record at the end of the file, so 000002 now follows 000003. The new
  // duration comes from the two times entered, 15:00 to 16:30, which is 90 minutes.
  EXPECT_EQ(FileIds(), QStringList({"000001", "000003", "000002"}));
  EXPECT_EQ(Stored("000002").Termin_Time, "15:00");
  EXPECT_EQ(Stored("000002").Period, 90);
  ASSERT_NE(form->TermWeekPlan->FindTermin("000002"), nullptr);
  EXPECT_EQ(form->TermWeekPlan->FindTermin("000002")->TerminData().Period, 90) << "reloaded after the edit";
}

// An edit or a drag into another month re-marks the pages of both months at once.
TEST_F(TermsTab, MovingIntoAnotherMonthMarksBothMonthsPages)
{
  for (const char* how : {"edit", "drag"}) {
    SCOPED_TRACE(how);
    auto form = Start({Term("000001", "16.12.2026")});
    if (QByteArray(how) == "edit") {
      fake.Dialogs.Push([](QDialog& dlg) {
        auto& edit = dynamic_cast<TFormTermEdit&>(dlg);
        edit.FormShow();
        // 12.01.2027 is on page 3, as the pages show November to January. Both months are
        // therefore visible, and the lost mark and the new one can be checked side by side.
        edit.EditTermDate->setDate(QDate(2027, 1, 12));
        edit.btnOKClick();
        return edit.result();
      });
      SelectRow(*form, 0);
      form->TermsListDblClick();
    } else {
      TTerminItem* box = form->TermWeekPlan->FindTermin("000001");
      ASSERT_NE(box, nullptr);
      // The planner shows one week, so January cannot be reached with the mouse here. The date is
      // set in the box's data and the handler called as after a drag.
      box->TerminData().Termin_Date = QDate(2027, 1, 12);
      box->TerminData().Remind_Date = QDate(2027, 1, 12);
      form->TermWeekPlanTerminAfterDrag(box);
    }
    EXPECT_EQ(Stored("000001").Termin_Date, "12.01.2027");
    EXPECT_TRUE(Marked(*form, QDate(2027, 1, 12)));
    EXPECT_FALSE(Marked(*form, TermineToday)) << "the old month's page loses its mark at once";
    // The appointment is no longer today's, so the list beside the planner has to lose its row in
    // both cases.
    EXPECT_EQ(form->TermsList->count(), 0);
  }
}

// A drag whose save fails (the medium turned read-only) writes nothing, says why, and the
// box goes back to where the file has it.
TEST_F(TermsTab, DragWhoseSaveFailsPutsTheBoxBack)
{
  TScratchMount medium(TermineData(), 1 << 20);
  // Start writes the file, so it has to come before the medium is made read-only.
  auto form = Start({Term("000001", "14.12.2026"), Term("000002", "16.12.2026")});
  if (medium.Mounted())
    ASSERT_TRUE(medium.MakeReadOnly());
  else
    ASSERT_EQ(::chmod(QFile::encodeName(TermineData()).constData(), 0555), 0);
  // The permissions come back on every way out, also when an ASSERT leaves the test early;
  // otherwise later tests could not write to the folder. Being declared last, the guard runs
  // before the window and the medium are destroyed.
  const auto writable = qScopeGuard([] { ::chmod(QFile::encodeName(TermineData()).constData(), 0755); });
  TTerminItem* box = form->TermWeekPlan->FindTermin("000002");
  ASSERT_NE(box, nullptr);
  // The position is noted before the move, as the box has to be back at this height although its
  // data and its place on the screen were both changed.
  const int top = box->y();
  const QByteArray before = FileBytes();
  box->TerminData().Termin_Date = QDate(2026, 12, 17);
  box->TerminData().Termin_Time = QTime(15, 0);
  box->move(box->x(), top + 120); // where it was dropped
  form->TermWeekPlan->OnTerminAfterDrag(box);
  EXPECT_EQ(FileBytes(), before);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u) << "the failure is shown";
  EXPECT_TRUE(fake.Messages.Last().Text.contains("schreibgeschützt")) << fake.Messages.Last().Text.toStdString();
  // The box is looked up anew, because the planner may have built new boxes from the file and the
  // old pointer would then be gone.
  TTerminItem* shown = form->TermWeekPlan->FindTermin("000002");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->TerminData().Termin_Date, TermineToday) << "the planner shows the file again";
  EXPECT_EQ(shown->TerminData().Termin_Time, QTime(10, 0));
  EXPECT_EQ(shown->y(), top);
  EXPECT_TRUE(Marked(*form, TermineToday));
}

// The main window's today list draws every row white; the shared list class would shade
// every second one.
TEST_F(TermsTab, TodaysListShadesNoRow)
{
  auto form = Start({Term("000001", "16.12.2026", "08:00"), Term("000002", "16.12.2026", "11:00"),
                     Term("000003", "16.12.2026", "14:00")});
  ASSERT_EQ(form->TermsList->count(), 3);
  // A selected or current row may be painted in its own colours, so both are cleared to leave only
  // the plain background in the picture.
  form->TermsList->clearSelection();
  form->TermsList->setCurrentRow(-1);
  // The viewport is grabbed, not the whole list: visualItemRect gives its rectangles in viewport
  // coordinates, so they fit the picture without an offset for the frame.
  const QImage shot = form->TermsList->viewport()->grab().toImage();
  for (int row = 0; row < 3; ++row) {
    const QRect r = form->TermsList->visualItemRect(form->TermsList->item(row));
    // Right of the texts, above the bottom line: the row's background.
    EXPECT_EQ(QColor(shot.pixel(r.right() - 4, r.top() + 8)), QColor(Qt::white)) << "row " << row;
  }
}

// A box whose record another program removed meanwhile writes nothing: the views show
// the file as it is.
TEST_F(TermsTab, DragOrResizeOfARecordDeletedMeanwhileWritesNothing)
{
  for (const char* how : {"drag", "resize"}) {
    SCOPED_TRACE(how);
    auto form = Start({Term("000001", "14.12.2026"), Term("000002", "16.12.2026")});
    TTerminItem* box = form->TermWeekPlan->FindTermin("000002");
    ASSERT_NE(box, nullptr);
    // The record is taken from the file past the window, which is told nothing. The planner still
    // holds the box, and that is the state the drag or the resize then starts from.
    ASSERT_TRUE(DeleteTerm("000002"));
    const QByteArray before = FileBytes();
    if (QByteArray(how) == "drag") {
      box->TerminData().Termin_Date = QDate(2026, 12, 17);
      form->TermWeekPlan->OnTerminAfterDrag(box);
    } else {
      box->resize(box->width(), box->height() + 20);
      form->TermWeekPlan->TerminResizeEnd(box);
    }
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(form->TermWeekPlan->FindTermin("000002"), nullptr) << "the planner shows the file again";
    EXPECT_FALSE(Marked(*form, TermineToday));
    EXPECT_FALSE(Marked(*form, QDate(2026, 12, 17)));
    // The removed record was today's only one, so the refresh that follows has to empty the list
    // too. It does so without a message, since for the user nothing has failed.
    EXPECT_EQ(form->TermsList->count(), 0);
    EXPECT_TRUE(fake.Messages.Boxes.empty());
  }
}

TEST_F(TermsTab, MonthPagesAcrossYearEnds)
{
  enum Step { Back, Next, Now };
  const struct {
    const char* name;
    QDate today;
    QList<Step> steps;
    const char* months;
  } rows[] = {
      {"January starts with December of the year before", {2027, 1, 15}, {}, "12/2026 1/2027 2/2027"},
      {"February", {2027, 2, 1}, {}, "1/2027 2/2027 3/2027"},
      {"December starts with November", {2026, 12, 31}, {}, "11/2026 12/2026 1/2027"},
      {"1 Monat vor with December on page 3", {2026, 11, 15}, {Next}, "11/2026 12/2026 1/2027"},
      {"1 Monat zurück from a January page 1", {2027, 2, 10}, {Back}, "12/2026 1/2027 2/2027"},
      {"zurück twice over the year end", {2027, 1, 15}, {Back, Back}, "10/2026 11/2026 12/2026"},
      {"Aktueller Monat after walking away", {2027, 1, 15}, {Next, Next, Next, Now}, "12/2026 1/2027 2/2027"},
      {"Aktueller Monat after walking back", {2026, 12, 1}, {Back, Back, Back, Now}, "11/2026 12/2026 1/2027"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The clock is set before Start because the window chooses its three months when it is
    // created: the month before today's, today's and the one after. For 15.01.2027 that is 12/2026
    // to 2/2027, and two steps back lead to 10/2026 to 12/2026.
    fake.Clock.Set(r.today, QTime(9, 3));
    // One record in each of November, December and January, two of them on the days around the
    // turn of the year, so a mix-up of year or month shows as a wrong mark.
    auto form = Start({Term("000001", "31.12.2026"), Term("000002", "01.01.2027"), Term("000003", "30.11.2026")});
    for (Step s : r.steps) {
      TVistaToolButton16* b = s == Back ? form->btnCalBack : s == Next ? form->btnCalNext : form->btnCalNow;
      b->PerformClick();
    }
    EXPECT_EQ(PageMonths(*form), r.months);
    // Every page shown is marked for its own month.
    for (const QDate d : {QDate(2026, 12, 31), QDate(2027, 1, 1), QDate(2026, 11, 30)})
      if (PageOf(*form, d)) {
        EXPECT_TRUE(Marked(*form, d)) << d.toString().toStdString();
      }
    for (int i = 1; i <= 3; ++i) {
      TMarlevioCalPage* page = form->CalendarPage(i);
      int marked = 0;
      // All 31 cells are counted in each month, also in February, so a mark left over from the
      // month the page showed before is found as well.
      for (int day = 1; day <= 31; ++day)
        marked += page->DayCell(day)->Termin() ? 1 : 0;
      // One mark is expected for 11/2026, 12/2026 and 1/2027, which hold one record each, and none
      // for any other month. The year has to be compared too, or a January of another year would
      // count.
      const int expected = (page->Month() == 12 && page->Year() == 2026) || (page->Month() == 1 && page->Year() == 2027) ||
                                   (page->Month() == 11 && page->Year() == 2026)
                               ? 1
                               : 0;
      EXPECT_EQ(marked, expected) << "page " << i;
    }
  }
}

TEST_F(TermsTab, WeekNavigationInEachViewMode)
{
  enum Button { Back, Next, Now };
  // The expected range is given by its first and last day. In the week modes a step leads to the
  // Monday of the next or previous week whichever weekday the plan date is: Sunday 20.12. still
  // belongs to the week of the 14th, so "vor" gives the 21st. From Wednesday 30.12. the week
  // begins on the 28th, and seven days later is 04.01.2027.
  const struct {
    const char* name;
    int mode;
    QDate planDate;
    QList<Button> buttons;
    QDate first, last;
  } rows[] = {
      {"day: 1 Tag vor", 0, TermineToday, {Next}, {2026, 12, 17}, {2026, 12, 17}},
      {"day: 1 Tag zurück over the month end", 0, {2026, 12, 1}, {Back}, {2026, 11, 30}, {2026, 11, 30}},
      {"day: Heute", 0, {2026, 12, 1}, {Next, Now}, TermineToday, TermineToday},
      {"work week: vor from Wednesday", 1, TermineToday, {Next}, {2026, 12, 21}, {2026, 12, 25}},
      {"work week: vor from Monday", 1, {2026, 12, 14}, {Next}, {2026, 12, 21}, {2026, 12, 25}},
      {"work week: vor from Sunday", 1, {2026, 12, 20}, {Next}, {2026, 12, 21}, {2026, 12, 25}},
      {"work week: zurück from Friday", 1, {2026, 12, 18}, {Back}, {2026, 12, 7}, {2026, 12, 11}},
      {"work week: over the year end", 1, {2026, 12, 30}, {Next}, {2027, 1, 4}, {2027, 1, 8}},
      {"full week: vor", 2, TermineToday, {Next}, {2026, 12, 21}, {2026, 12, 27}},
      {"full week: zurück twice", 2, TermineToday, {Back, Back}, {2026, 11, 30}, {2026, 12, 6}},
      {"full week: Aktuelle Woche", 2, TermineToday, {Next, Next, Now}, {2026, 12, 14}, {2026, 12, 20}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto form = Start({Term("000001", "22.12.2026"), Term("000002", "16.12.2026")});
    // The order is that of the mode numbers 0 to 2, so a row's mode serves as index for the click
    // here and for the check of the pressed button below.
    TVistaToolButton16* views[] = {form->btnViewDayPlan, form->btnViewWorkWeekPlan, form->btnViewCompleteWeekPlan};
    views[r.mode]->PerformClick();
    // The plan date is set after the mode was chosen, so each row starts its steps from exactly
    // this date.
    form->TermWeekPlan->SetPlanDate(r.planDate);
    for (Button b : r.buttons)
      (b == Back ? form->btnWeekBack : b == Next ? form->btnWeekNext : form->btnWeekNow)->PerformClick();
    EXPECT_EQ(form->TermWeekPlan->FirstDateOfView(), r.first);
    EXPECT_EQ(form->TermWeekPlan->LastDateOfView(), r.last);
    EXPECT_EQ(PlanViewMode, r.mode);
    for (int m = 0; m < 3; ++m)
      EXPECT_EQ(views[m]->Downed(), m == r.mode) << "button " << m;
    const bool day = r.mode == 0;
    EXPECT_EQ(form->btnWeekBack->Hint(), day ? "1 Tag zurück" : "1 Woche zurück");
    EXPECT_EQ(form->btnWeekNow->Hint(), day ? "Heute" : "Aktuelle Woche");
    EXPECT_EQ(form->btnWeekNext->Hint(), day ? "1 Tag vor" : "1 Woche vor");
    // The planner holds the appointments of the range it shows now.
    const QDate a(2026, 12, 22);
    // Whether a box is expected follows from the row's range, both ends included. With 21.12. to
    // 25.12. the record of the 22nd has to be there and that of the 16th gone, so the planner must
    // have loaded new records with the step.
    EXPECT_EQ(form->TermWeekPlan->FindTermin("000001") != nullptr, a >= r.first && a <= r.last);
    EXPECT_EQ(form->TermWeekPlan->FindTermin("000002") != nullptr, TermineToday >= r.first && TermineToday <= r.last);
  }
}

TEST_F(TermsTab, DayClickMovesThePlannerOnlyOnTheAppointmentsTab)
{
  const struct {
    const char* name;
    int tab;
    QDate planDate;
  } rows[] = {
      {"appointments tab", 0, {2027, 1, 28}},
      {"contacts tab", 1, TermineToday},
      {"documents tab", 3, TermineToday},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto form = Start({Term("000001", "28.01.2027")});
    // The month pages can also be clicked while another tab is in front. The tab is chosen first,
    // since it decides whether the click may move the planner.
    form->MarlevioMenu->SetTabIndex(r.tab);
    TMarlevioCalPage* january = form->CalendarPage(3);
    ASSERT_EQ(january->Month(), 1);
    // The signal carries no argument, so the chosen day has to be set on the page before the
    // signal is sent by hand.
    january->SetItemIndex(28);
    emit january->OnItemClick();
    EXPECT_EQ(form->TermWeekPlan->PlanDate(), r.planDate);
    EXPECT_EQ(form->TermWeekPlan->FindTermin("000001") != nullptr, r.tab == 0);
  }
}

TEST_F(TermsTab, NewAppointmentOpenersHandOverDateAndTime)
{
  enum class Opener { ToolBar, BoxPopup, FreePlace };
  const struct {
    const char* name;
    Opener opener;
    QDate date;
    QTime time;
  } rows[] = {
      {"tool bar: today, the clock rounded to 5 minutes", Opener::ToolBar, TermineToday, {9, 5}},
      {"box pop-up: today and the clock, not the box's place", Opener::BoxPopup, TermineToday, {9, 5}},
      {"double click on a free place: that place", Opener::FreePlace, {2026, 12, 18}, {14, 30}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The one record lies on another day and hour than today's 09:05, so the pop-up row would show
    // a wrong date or time if the place of the box were handed on.
    auto form = Start({Term("000001", "18.12.2026", "08:00")});
    const QByteArray before = FileBytes();
    // The list of shown dialogs grows over all rows of the table, so each row compares with the
    // count it found.
    const qsizetype shown = fake.Dialogs.Shown.size();
    QDate shownDate;
    QTime shownTime;
    // The values are copied out while the dialog exists, because it is gone by the time they are
    // checked. Returning Cancel keeps the opener from saving anything.
    fake.Dialogs.Push([&](QDialog& d) {
      auto& dlg = dynamic_cast<TFormTermNew&>(d);
      shownDate = dlg.NewTermDate;
      shownTime = dlg.NewTermTime;
      return MR::Cancel;
    });
    switch (r.opener) {
    case Opener::ToolBar: form->VToolBarTerms->FToolButton[0]->PerformClick(); break;
    case Opener::BoxPopup: form->TermWeekPlan->OnPopupMenuTerminAdd(form->TermWeekPlan->FindTermin("000001")); break;
    case Opener::FreePlace:
      // The planner hands the clicked place on in its own TerminData. It is reset first, so
      // nothing from an earlier use is left in it, then filled with date and time as the double
      // click would do.
      form->TermWeekPlan->TerminData() = TTerminData();
      form->TermWeekPlan->TerminData().Termin_Date = r.date;
      form->TermWeekPlan->TerminData().Termin_Time = r.time;
      form->TermWeekPlan->OnDataFromDblClick(form->TermWeekPlan->PlanPage());
      break;
    }
    EXPECT_EQ(fake.Dialogs.Shown.size(), shown + 1);
    EXPECT_EQ(shownDate, r.date);
    EXPECT_EQ(shownTime, r.time);
    EXPECT_EQ(FileBytes(), before) << "cancelled";
  }
}

// Late in the evening an hour would run past midnight: the proposed end is the day's
// last minute, and "Speichern" takes the proposal as it stands, from the tool bar (the
// clock rounded) and from a double click into the planner's last hour.
TEST_F(TermsTab, ALateNewAppointmentIsSavedAsProposed)
{
  enum class Opener { ToolBar, FreePlace };
  const struct {
    const char* name;
    Opener opener;
    QTime at; // the clock, or the place clicked
    const char* start;
    int minutes;
  } rows[] = {
      {"tool bar at 23:05", Opener::ToolBar, {23, 5}, "23:05", 54},
      {"tool bar at 23:40", Opener::ToolBar, {23, 40}, "23:40", 19},
      {"tool bar at 23:55", Opener::ToolBar, {23, 55}, "23:55", 4},
      {"tool bar at 23:58, rounded to 23:55", Opener::ToolBar, {23, 58}, "23:55", 4},
      {"planner at 23:05", Opener::FreePlace, {23, 5}, "23:05", 54},
      {"planner at 23:40", Opener::FreePlace, {23, 40}, "23:40", 19},
      {"planner at 23:55", Opener::FreePlace, {23, 55}, "23:55", 4},
  };
  // A day of the shown week other than today, so the date saved after a double click can only come
  // from the place clicked.
  const QDate thursday(2026, 12, 17);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto form = Start({});
    QString end, hint;
    fake.Dialogs.Push([&](QDialog& d) {
      auto& dlg = dynamic_cast<TFormTermNew&>(d);
      dlg.FormShow();
      end = dlg.EditEndTime->text();
      // The hint is read before the save. It has to be empty, for the dialog must not object to an
      // end it proposed itself.
      hint = dlg.findChild<QLabel*>("LabelTimesHint")->text();
      dlg.btnOKClick();
      return dlg.result();
    });
    if (r.opener == Opener::ToolBar) {
      fake.Clock.Set(TermineToday, r.at);
      form->VToolBarTerms->FToolButton[0]->PerformClick();
    } else {
      TWeekPlanner& planner = *form->TermWeekPlan;
      QWidget* page = planner.PlanPage();
      // The point lies 5 pixels inside the day's column and 1 pixel below the line of the time, so
      // it falls clearly into that place and not on its border.
      const QPoint place(DayLeftEdge(planner.ViewMode(), thursday, planner.DaysColWidth()) + 5,
                         YOfTime(r.at.hour(), r.at.minute(), planner.TimeHourStep()) + 1);
      // A real double click is sent to the planner's page, so the way from pixels to date and time
      // is tested along with the dialog. sendEvent returns only after the event was handled, and
      // by then the dialog has been answered.
      QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(place), QPointF(page->mapToGlobal(place)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(page, &click);
    }
    EXPECT_EQ(end, "23:59");
    EXPECT_EQ(hint, "") << "no word against the proposal";
    EXPECT_TRUE(fake.Messages.Boxes.empty());
    ASSERT_EQ(FileIds(), QStringList({"000001"}));
    const TTermData t = Stored("000001");
    EXPECT_EQ(t.Termin_Date, DateToStr(r.opener == Opener::ToolBar ? TermineToday : thursday));
    EXPECT_EQ(t.Termin_Time, r.start);
    EXPECT_EQ(t.Period, r.minutes) << "ends at 23:59, on its own day";
  }
}

TEST_F(TermsTab, SavedNewAppointmentReachesEveryView)
{
  auto form = Start({});
  fake.Dialogs.Push([](QDialog& d) {
    auto& dlg = dynamic_cast<TFormTermNew&>(d);
    dlg.FormShow();
    // Only the end is entered; the start stays as proposed, the clock's 09:03 rounded to 09:05,
    // and is checked in the file below.
    dlg.EditEndTime->setText("10:35");
    dlg.MemoNotiz->setPlainText("Zahnarzt");
    dlg.btnOKClick();
    return dlg.result();
  });
  form->mTermAddClick();
  ASSERT_EQ(FileIds(), QStringList({"000001"}));
  EXPECT_EQ(Stored("000001").Termin_Time, "09:05");
  EXPECT_NE(form->TermWeekPlan->FindTermin("000001"), nullptr);
  EXPECT_EQ(form->TermsList->count(), 1);
  EXPECT_EQ(form->VTitleTermsList->Legende(), "Es liegt 1 Termin vor");
  EXPECT_TRUE(Marked(*form, TermineToday));
}

// Working hours reach the planner as one pair: a new start at or above the old end is
// not refused, as it would be if start and end were set one after the other.
TEST_F(TermsTab, SettingsGiveTheWorkingHoursAsAPair)
{
  const struct {
    const char* name;
    int start, end;
    int result;
    int wantStart, wantEnd;
  } rows[] = {
      {"start above the old end", 19, 22, MR::OK, 19, 22},
      {"start equal to the old end", 18, 20, MR::OK, 18, 20},
      {"end below the old start", 2, 5, MR::OK, 2, 5},
      {"an inverted pair is not taken", 20, 10, MR::OK, 6, 18},
      {"cancelled", 19, 22, MR::Cancel, 6, 18},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // These globals keep their values between the rows and between tests, so each row puts them at
    // 6 and 18 before its window reads them.
    WorkStart = 6;
    WorkEnd = 18;
    auto form = Start({});
    ASSERT_EQ(form->TermWeekPlan->WorkHourStart(), 6);
    // The dialog is replaced by its result alone, so the values it would leave behind are set
    // here. The planner has to keep 6 and 18 in two cases: after Cancel, even though the globals
    // hold 19 and 22, and after OK with an inverted pair.
    WorkStart = r.start;
    WorkEnd = r.end;
    fake.Dialogs.PushResult(r.result);
    const qsizetype shown = fake.Dialogs.Shown.size();
    form->VToolBarTermsConfig->FToolButton[0]->PerformClick();
    EXPECT_EQ(fake.Dialogs.Shown.size(), shown + 1);
    EXPECT_EQ(form->TermWeekPlan->WorkHourStart(), r.wantStart);
    EXPECT_EQ(form->TermWeekPlan->WorkHourEnd(), r.wantEnd);
  }
  // The hours go back to their usual values, as later tests run in the same process.
  WorkStart = 6;
  WorkEnd = 18;
}

TEST_F(TermsTab, SettingsReachPlannerPagesAndPanels)
{
  auto form = Start({Term("000001", "16.12.2026")});
  ASSERT_TRUE(form->PanelTermsList->isVisible());
  // The settings are changed as globals and ApplyTermsSettings is called directly, so the test
  // covers the way from the settings to the views without the dialog. Each value differs from the
  // one set back at the end of the test.
  HolidayRegion = 2;
  ShowSpecialDays = false;
  PlannerHintDesign = 2;
  ShowTermsList = false;
  ShowCalPages = false;
  PlannerAutoFocus = false;
  form->ApplyTermsSettings();
  EXPECT_EQ(form->TermWeekPlan->Region(), 2);
  EXPECT_FALSE(form->TermWeekPlan->SpecialDays());
  EXPECT_EQ(form->TermWeekPlan->HintDesign(), TPlanHintDesign::hdGray);
  EXPECT_FALSE(form->TermWeekPlan->AutoFocused());
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(form->CalendarPage(i)->Region(), 2);
  EXPECT_FALSE(form->PanelTermsList->isVisible());
  EXPECT_FALSE(form->SplitterTermsList->isVisible());
  EXPECT_FALSE(form->PanelCalPages->isVisible());
  // The pages were given a new region and then hidden; neither may cost them their marks.
  EXPECT_TRUE(Marked(*form, TermineToday));

  // A design number other than 1 and 2 leaves the planner's design.
  PlannerHintDesign = 7;
  ShowTermsList = true;
  ShowCalPages = true;
  form->ApplyTermsSettings();
  EXPECT_EQ(form->TermWeekPlan->HintDesign(), TPlanHintDesign::hdGray);
  EXPECT_TRUE(form->PanelTermsList->isVisible());
  EXPECT_TRUE(form->SplitterTermsList->isVisible());
  EXPECT_TRUE(form->PanelCalPages->isVisible());
  // The globals outlive the window, so the values the other tests count on are set again.
  HolidayRegion = 0;
  ShowSpecialDays = true;
  PlannerHintDesign = 1;
  PlannerAutoFocus = true;
}

TEST_F(TermsTab, PrintAsksWhatToPrintThenPreviewsIt)
{
  auto form = Start({Term("000001", "16.12.2026")});
  const QByteArray before = FileBytes();
  // Cancel in the choice: no preview.
  fake.Dialogs.PushResult(MR::Cancel);
  form->VToolBarTerms->FToolButton[2]->PerformClick();
  // Only the choice was shown, so the cancel ended the command before the preview was created.
  EXPECT_EQ(fake.Dialogs.Shown, QStringList{QStringLiteral("FormPrintTerms")});

  // The week plan of the planner's week, with today's list at hand for layout 1.
  int index = 0;
  QDate weekDay;
  QStringList items;
  QString title;
  // Two dialogs are queued and used in the order they open, first the choice and then the preview.
  // The second option is picked here, and the preview below has to receive it as index 2.
  fake.Dialogs.Push([](QDialog& d) {
    auto& choice = dynamic_cast<TFormPrintTerms&>(d);
    choice.show();
    choice.VCheckPrintOption2->SetRadioChecked();
    choice.btnOKClick();
    return choice.result();
  });
  // What the preview was given is copied out while it is open. It is then cancelled, so nothing is
  // printed.
  fake.Dialogs.Push([&](QDialog& d) {
    auto& preview = dynamic_cast<TFormPrint&>(d);
    index = preview.PrintIndex;
    weekDay = preview.PrintWeekDay;
    items = preview.PrintTermItems;
    title = preview.PrintTitle;
    return int(MR::Cancel);
  });
  form->VToolBarTerms->FToolButton[2]->PerformClick();
  EXPECT_EQ(index, 2);
  EXPECT_EQ(title, QStringLiteral("Termine drucken"));
  EXPECT_EQ(weekDay, form->TermWeekPlan->PlanDate());
  EXPECT_EQ(items, form->TermsList->Items());
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(TermsTab, EditOfARecordGoneMeanwhileRefreshesInsteadOfOpening)
{
  auto form = Start({Term("000001", "16.12.2026"), Term("000002", "17.12.2026")});
  // The record is deleted past the window, so the list still shows its row. The double click
  // therefore works with an id the file no longer has.
  ASSERT_TRUE(DeleteTerm("000001"));
  SelectRow(*form, 0);
  form->TermsListDblClick();
  EXPECT_TRUE(fake.Dialogs.Shown.isEmpty()) << "no dialog on another appointment's data";
  EXPECT_EQ(form->TermsList->count(), 0);
  EXPECT_EQ(form->TermWeekPlan->FindTermin("000001"), nullptr);
  EXPECT_FALSE(Marked(*form, TermineToday));
}

} // namespace

namespace {

// The first activation offers the clean-up from 100 past appointments on; the clean-up
// runs through the tab's command, so the views show the cleaned file.
TEST_F(TermsTab, StartUpCheckOfPastAppointmentsRunsTheCleanUpCommand)
{
  QList<TTermData> past;
  // Exactly 100 records, the smallest number that brings the offer. The ids are padded to six
  // digits, and the day runs from 1 to 28 by the remainder, so every date exists in November: i =
  // 1 gives the 2nd, i = 28 the 1st.
  for (int i = 1; i <= 100; ++i)
    past << Term(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                 QStringLiteral("%1.11.2026").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
  // Today's appointment at 18:00 is still to come, so it does not count as past and has to survive
  // the clean-up.
  past << Term("000101", "16.12.2026", "18:00");
  fake.Dialogs.PushResult(MR::OK); // the notice, closed with "Bereinigen"
  // Stands in for the cleaner dialog by doing its work on the file: records for which the function
  // returns true are kept. The views are not touched here, so a mark that goes must have been
  // removed by the command that opened the dialog.
  fake.Dialogs.Push([](QDialog&) {
    RewriteTerms([](TTermData& r) { return r.Termin_Date == "16.12.2026"; });
    return MR::OK;
  });
  auto form = Start(past);
  form->FormActivate();
  EXPECT_EQ(fake.Dialogs.Shown, QStringList({"FormTermsCheck", "FormTermsCleaner"}));
  EXPECT_EQ(FileIds(), QStringList({"000101"}));
  // November is on page 1, and the 2nd had a mark from the first record, so a view that was not
  // refreshed would still show it.
  EXPECT_FALSE(Marked(*form, QDate(2026, 11, 2))) << "the views were refreshed after the clean-up";
  EXPECT_TRUE(Marked(*form, TermineToday));
  form->FormActivate();
  EXPECT_EQ(fake.Dialogs.Shown.size(), 2) << "only the first activation checks";
}

} // namespace

// One record whose date does not convert among 50,000: the views fill all the same, say
// once per refresh how many records could not be read, and a new appointment is saved
// through the overlap check.
TEST_F(TermsTab, DamagedDateAmongFiftyThousandEmptiesNoViewAndBlocksNoSave)
{
  QList<TTermData> records;
  records.reserve(50000);
  // The remainder spreads the records over 1000 days, from 700 days before today to 299 after it,
  // 50 on each day. All run from 08:00 to 08:30, so none of them stands in the way of the new
  // appointment further down.
  for (int i = 1; i <= 50000; ++i)
    records.append(Term(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                        DateToStr(TermineToday.addDays(i % 1000 - 700)), "08:00", 30));
  // The second record, id 000002, becomes today's 10:00 to 11:00 and is the one that overlaps. The
  // 17th, id 000017, gets a month that does not exist.
  records[1].Termin_Date = DateToStr(TermineToday);
  records[1].Termin_Time = "10:00";
  records[1].Period = 60;
  records[16].Termin_Date = "31.13.2026";
  auto form = Start(records);
  ASSERT_TRUE(form->FormShow());
  // The views are filled from the event loop after FormShow has returned, so the loop has to run.
  // The number of rounds is limited, so a fill that does not finish ends in the failed ASSERT
  // below and not in an endless wait.
  for (int i = 0; i < 50 && !form->TermViewsFilled(); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(form->TermViewsFilled());

  const QString notice = "1 Termin konnte nicht gelesen werden.";
  EXPECT_EQ(fake.Messages.Texts().count(notice), 1);
  EXPECT_GT(form->TermWeekPlan->GetTermineCount(), 1);
  EXPECT_NE(form->TermWeekPlan->FindTermin("000002"), nullptr);
  EXPECT_GE(form->TermsList->count(), 2);
  EXPECT_TRUE(Marked(*form, TermineToday));
  EXPECT_TRUE(Marked(*form, TermineToday.addDays(1)));

  // 09:05 to 10:35 overlaps 10:00 to 11:00: the question comes, the answer saves.
  fake.Messages.Boxes.clear();
  // The yes is queued before the save because the question appears while the dialog's OK is still
  // being handled.
  fake.Messages.Answers.push_back(ID::YES);
  fake.Dialogs.Push([](QDialog& d) {
    auto& dlg = dynamic_cast<TFormTermNew&>(d);
    dlg.FormShow();
    dlg.EditEndTime->setText("10:35");
    dlg.btnOKClick();
    return dlg.result();
  });
  form->mTermAddClick();
  const QStringList texts = fake.Messages.Texts();
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_TRUE(texts.first().startsWith("Es wurde eine Terminüberschneidung festgestellt!"));
  EXPECT_TRUE(texts.first().contains("Zeit: 10:00-11:00 Uhr"));
  // Counted among all texts, as the overlap question stands in the same list.
  EXPECT_EQ(texts.count(notice), 1) << "the refresh after the save says it once";
  const TTermData saved = Stored("000017");
  EXPECT_EQ(saved.Termin_Date, "31.13.2026") << "the damaged record stays as it was";
  EXPECT_EQ(ReadTerms().size(), 50001);
  // The new record is appended, so it is the last one, and its id is taken from there instead of
  // being worked out from the 50,000 before it.
  EXPECT_EQ(ReadTerms().last().Termin_Time, "09:05");
  EXPECT_NE(form->TermWeekPlan->FindTermin(ReadTerms().last().Termin_ID), nullptr);
}

namespace {

// The notice runs its modal loop with the first activation already spent: an activation
// that happens inside it (the notice closing gives the window back) checks nothing again.
TEST_F(TermsTab, AnActivationInsideThePastAppointmentsNoticeDoesNotShowItAgain)
{
  QList<TTermData> past;
  for (int i = 1; i <= 100; ++i)
    past << Term(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), "02.11.2026");
  auto form = Start(past);
  bool clearedBefore = false;
  // The function activates the window again from inside the open notice. If the flag were cleared
  // only after the notice had closed, this call would find it still set and ask for a second
  // notice.
  fake.Dialogs.Push([&](QDialog&) {
    clearedBefore = !form->FirstActivation;
    form->FormActivate();
    return MR::Cancel;
  });
  form->FormActivate();
  EXPECT_TRUE(clearedBefore);
  EXPECT_EQ(fake.Dialogs.Shown, QStringList{"FormTermsCheck"});
}

} // namespace

namespace {

// Today's list is as wide as it was dragged last: SPLITTER Terms gives the width at the
// start (brought into the bar's range) and takes the dragged one at the exit.
TEST_F(TermsTab, TodaysListWidthFollowsItsSplitterAndTheSettings)
{
  // 260 lies in the bar's range and is taken as it stands, 5000 is cut to the upper limit of 400,
  // and 10 is raised to the smallest width, which is asked of the bar itself.
  struct {
    const char* stored;
    int expected; // 0: the bar's smallest width
  } rows[] = {{"260", 260}, {"5000", 400}, {"10", 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.stored);
    auto form = Start({}, QByteArray("[SPLITTER]\nTerms=") + r.stored + "\n");
    // The pending layout events have to run before widths are read.
    QCoreApplication::processEvents();
    const int expected = r.expected ? r.expected : form->SplitterTermsList->Minimum();
    EXPECT_EQ(form->PanelTermsList->width(), expected);
  }

  auto form = Start({}, "[SPLITTER]\nTerms=260\n");
  QCoreApplication::processEvents();
  const int plannerBefore = form->TermWeekPlan->width();
  TPaneSplitter* bar = form->SplitterTermsList;
  const QPoint from = bar->rect().center();
  QTest::mousePress(bar, Qt::LeftButton, {}, from);
  // The move is built by hand so that it names the left button as held down while no button has
  // just changed, which is how Qt reports a move during a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(30, 0)), QPointF(bar->mapToGlobal(from + QPoint(30, 0))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &move);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(30, 0));
  QCoreApplication::processEvents();
  // The stored 260 plus the 30 pixels dragged.
  EXPECT_EQ(form->PanelTermsList->width(), 290);
  EXPECT_EQ(form->TermWeekPlan->width(), plannerBefore - 30) << "the planner gives the room";
  // The width reaches the settings file only through the exit, so the handler is called before the
  // file is read back.
  form->FormDestroy();
  EXPECT_EQ(TIniFile(IniFileName).ReadInteger("SPLITTER", "Terms", 0), 290);
}

// The bar beside the month pages folds them away and back; its hint says what the next
// click does.
TEST_F(TermsTab, MonthPagesFoldAwayAndBack)
{
  auto form = Start({});
  QCoreApplication::processEvents();
  TKVTSnapLine* snap = form->SnapLine_Calendars;
  ASSERT_NE(snap, nullptr);
  EXPECT_EQ(snap->Hint(), "Monatskalender ausblenden");
  const int plannerBefore = form->TermWeekPlan->width();
  const int pagesBefore = form->PanelCalPages->width();
  QTest::mouseClick(snap, Qt::LeftButton, {}, snap->rect().center());
  QCoreApplication::processEvents();
  // The folded panel keeps the width of the bar itself, as the bar has to stay visible to be
  // clicked again. The planner gains the rest: the old panel width less SnapSize.
  EXPECT_EQ(form->PanelCalPages->width(), snap->SnapSize());
  EXPECT_EQ(snap->Hint(), "Monatskalender einblenden");
  EXPECT_EQ(form->TermWeekPlan->width(), plannerBefore + pagesBefore - snap->SnapSize());
  QTest::mouseClick(snap, Qt::LeftButton, {}, snap->rect().center());
  QCoreApplication::processEvents();
  // Unfolding has to bring back the exact width from before, so the panel's and the planner's
  // widths are both compared with the values noted at the start.
  EXPECT_EQ(form->PanelCalPages->width(), pagesBefore);
  EXPECT_EQ(snap->Hint(), "Monatskalender ausblenden");
  EXPECT_EQ(form->TermWeekPlan->width(), plannerBefore);
}

} // namespace
