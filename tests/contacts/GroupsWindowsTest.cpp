// The windows of the contact log, the groups, the tasks, the pin board and the owner
// data, offscreen, on real files in the test's own data folder.
#include "AdminUnit.h"
#include "FakeServices.h"
#include "FullTaskFile.h"
#include "FuncUnit.h"
#include "GroupsEditUnit.h"
#include "KVTHintWindow.h"
#include "KVTMaskEdit.h"
#include "MarlevioGroupsPics.h"
#include "MarlevioGroupsTree.h"
#include "MarlevioMeetList.h"
#include "MarlevioPinBoard.h"
#include "MarlevioPinBox.h"
#include "MarlevioTaskLW.h"
#include "MeetEditUnit.h"
#include "PinBoardEditUnit.h"
#include "RecordFields.h"
#include "TasksEditUnit.h"
#include "TestMain.h"
#include "TextInk.h"
#include "TypedInput.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"
#include "KVT_Utils.h"

#include <QApplication>
#include <QComboBox>
#include "KVTDateEdit.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The path ends in a slash because callers append bare file names to it, as MeetFile() does.
QString GroupsData() { return TestHome() + "/Documents/Marlevio/Daten/"; }

// The return type has to be void: ASSERT_TRUE leaves a failing function with a plain return. That
// return ends only this helper, not the SetUp() that called it.
void FreshGroupsDataFolder()
{
  // The order matters. Files left by an earlier test go first, then the empty folder is made and
  // set as the data folder, and only then does CreateMissingDataFiles() run, so that it works on
  // the new folder. StartPassword is a global and would otherwise carry over from an earlier test.
  QDir(GroupsData()).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(GroupsData()));
  SetDataFolder(GroupsData());
  StartPassword.clear();
  CreateMissingDataFiles();
}

// Each test gets a new fixture object, so the fakes start fresh, while CurrentContact and the data
// folder are global state that SetUp() has to put back. Tests that expect "14:05", "Berg, Anna" or
// the file 000012.met depend on the values set there.
class Windows : public ::testing::Test {
protected:
  void SetUp() override
  {
    FreshGroupsDataFolder();
    fake.Clock.Set(QDate(2017, 4, 3), QTime(14, 5));
    // Assigning a default TContactData first clears fields an earlier test may have filled; only
    // the three set below then differ from the defaults.
    CurrentContact = TContactData();
    CurrentContact.IDNr = "000012";
    CurrentContact.LastName = "Berg";
    CurrentContact.FirstName = "Anna";
  }
  // The name has to match the IDNr that SetUp() gives to CurrentContact, because the log dialog
  // writes to that contact's file.
  QString MeetFile() const { return GroupsData() + "000012.met"; }
  TFakeServices fake;
};

} // namespace

// --- Contact log ----------------------------------------------------------------------------

TEST_F(Windows, ANewLogEntryAtAFixedClockAndASecondInThatMinute)
{
  {
    // The mode is set before show(), and the title, the clock values and the counter are checked
    // straight after it. The inner block destroys the dialog before the second one opens on the
    // same file.
    TFormMeetEdit form;
    form.MeetEditMode = 1;
    form.show();
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Dokumentation hinzufügen"));
    EXPECT_EQ(form.VTitleMeet->Caption(), "Neue Dokumentation...");
    EXPECT_EQ(form.VTitleMeet->Legende(), "Berg, Anna");
    EXPECT_EQ(form.EditMeetTime->displayText(), "14:05");
    EXPECT_EQ(form.EditMeetDate->date(), QDate(2017, 4, 3));
    EXPECT_TRUE(form.rbMeetToNone->Checked());
    EXPECT_EQ(form.ComboMeetUser->currentText(), "Benutzer");
    EXPECT_EQ(form.LabelMeetNotizCount->text(), "(Noch 100 Zeichen)");
    form.ComboMeetTyp->setEditText(QString(40, QLatin1Char('T')));
    // The text has 7 + 1 + 7 = 15 characters with its line break counted once, so 100 - 15 leaves
    // the 85 expected below. Counting the break as CR LF would give 84.
    form.MemoMeetNotiz->setPlainText("Zeile 1\nZeile 2");
    EXPECT_EQ(form.LabelMeetNotizCount->text(), "(Noch 85 Zeichen)");
    form.btnOKClick();
    EXPECT_EQ(form.result(), MR::OK);
  }
  const QByteArray one = FileBytes(MeetFile());
  // The size is asserted, not just expected, because the next lines read at fixed offsets and must
  // not run past a shorter file. The type starts at byte 17 and takes a length byte plus 30
  // characters, so the direction follows at 17 + 31 = 48.
  ASSERT_EQ(one.size(), 221);
  EXPECT_EQ(GetShortString(one.constData() + 17, 30), QString(30, QLatin1Char('T'))); // Typ cut to 30
  EXPECT_EQ(GetShortString(one.constData() + 48, 10), "Unbekannt");

  // The clock has not moved, so this dialog proposes the same date and time as the stored entry.
  // Saving must be refused with a message that names the time, and the byte comparison at the end
  // shows that the refusal left the file as it was.
  TFormMeetEdit second;
  second.MeetEditMode = 1;
  second.show();
  second.btnOKClick();
  EXPECT_NE(second.result(), MR::OK); // the dialog stays open
  ASSERT_FALSE(fake.Messages.Boxes.empty());
  EXPECT_TRUE(fake.Messages.Last().Text.contains("14:05"));
  EXPECT_EQ(FileBytes(MeetFile()), one);
}

// Date and time together identify an entry. The test edits the first of two entries, tries to move
// it onto the second one's time, then gives it a free time, and reads both records back from the
// file.
TEST_F(Windows, ALogEditMovesItsRecordInPlaceAndKeepsAnUnknownDirection)
{
  TMeetData a;
  a.Date = "03.04.2017";
  a.Time = "14:05";
  a.Way = "Telefon"; // no box has this caption
  a.Note = "alt";
  ASSERT_TRUE(AddMeet("000012", a));
  TMeetData b = a;
  b.Time = "16:00";
  ASSERT_TRUE(AddMeet("000012", b));
  // The edit dialog takes the entry to change from this global, so it must be set before the
  // dialog is shown. Its date and time also tell which stored record is to be replaced.
  CurrentMeet = a;
  {
    TFormMeetEdit form;
    form.MeetEditMode = 2;
    form.show();
    EXPECT_EQ(form.VTitleMeet->Caption(), QString::fromUtf8("Dokumentation ändern..."));
    EXPECT_FALSE(form.rbMeetToIn->Checked() || form.rbMeetToOut->Checked() || form.rbMeetToNone->Checked());
    EXPECT_EQ(form.LabelMeetNotizCount->text(), "(Noch 97 Zeichen)") << "the entry's own text counts";
    // The first try collides with entry b and has to leave the dialog usable, since the second try
    // goes through the same form object.
    form.EditMeetTime->setText("16:00");
    form.btnOKClick(); // onto the other entry's key
    EXPECT_NE(form.result(), MR::OK);
    form.EditMeetTime->setText("09:15");
    form.btnOKClick();
    EXPECT_EQ(form.result(), MR::OK);
  }
  const QList<QStringList> rows = MeetListRows("000012");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0][1], "09:15"); // the old offset
  // None of the three direction boxes was checked, so the dialog has no choice of its own to store
  // and must write back the text it was opened with.
  EXPECT_EQ(rows[0][3], "Telefon");
  EXPECT_EQ(rows[1][1], "16:00");
}

// Timer1Timer() is called by hand so that the button state is brought up to date without waiting
// for the timer.
TEST_F(Windows, SaveIsOffWhileATimeDigitIsMissing)
{
  TFormMeetEdit form;
  form.MeetEditMode = 1;
  form.show();
  form.Timer1Timer();
  EXPECT_TRUE(form.btnOK->Enabled());
  form.EditMeetTime->setFocus();
  // Position 5 lies behind the last digit of "14:05", so the backspace takes away the 5 and leaves
  // the time incomplete.
  form.EditMeetTime->setCursorPosition(5);
  QTest::keyClick(form.EditMeetTime, Qt::Key_Backspace);
  form.Timer1Timer();
  EXPECT_FALSE(form.btnOK->Enabled());
  // Calling the handler directly goes round the disabled button. The handler itself must refuse an
  // incomplete time, which shows in the contact's log file never being created.
  form.btnOKClick();
  EXPECT_FALSE(QFile::exists(MeetFile()));
}

// The rows are painted straight into an image, two bands of 32 pixels, so colours can be read at
// known places without showing the list. The values of a row are date, time, type, direction, user
// and note, in that order.
TEST_F(Windows, TheLogListShowsDirectionsAndWrapsTheNote)
{
  TMarlevioMeetList list;
  list.resize(700, 200);
  list.SetRows({{"03.04.2017", "14:05", "telefonisch", "Eingang", "Benutzer", "a\r\nb"},
                {"03.04.2017", "15:05", "per Fax", "Unbekannt", "Benutzer", ""}});
  EXPECT_FALSE(TMarlevioMeetList::WayIcon("Eingang").isNull());
  EXPECT_FALSE(TMarlevioMeetList::WayIcon("Ausgang").isNull());
  EXPECT_TRUE(TMarlevioMeetList::WayIcon("Unbekannt").isNull());
  EXPECT_EQ(list.sizeHintForRow(0), TMarlevioMeetList::RowHeight);
  QImage image(700, 64, QImage::Format_RGB32);
  QPainter p(&image);
  list.PaintMeetRow(p, QRect(0, 0, 700, 32), list.Row(0), 0, false);
  list.PaintMeetRow(p, QRect(0, 32, 700, 32), list.Row(1), 1, false);
  p.end();
  // The direction column (200 ... 220) holds the symbol only in the first row.
  auto nonWhite = [&](int top) {
    // Counts the pixels in an 11 by 11 square of the direction column that have neither of the two
    // ground colours. Leaving out both white and grey lets one count serve an even and an odd row:
    // anything left over is part of a symbol.
    int n = 0;
    for (int y = top + 2; y < top + 13; ++y)
      for (int x = 206; x < 217; ++x)
        if (image.pixel(x, y) != qRgb(255, 255, 255) && image.pixel(x, y) != qRgb(0xF0, 0xF0, 0xF0))
          ++n;
    return n;
  };
  EXPECT_GT(nonWhite(0), 5);
  EXPECT_EQ(nonWhite(32), 0);
  EXPECT_EQ(image.pixel(3, 40), qRgb(0xF0, 0xF0, 0xF0)); // the second row is grey
  EXPECT_EQ(TMarlevioMeetList::RowMeet(list.Row(0)).Note, "a\r\nb");
  // The row hint names every column, not only the date.
  EXPECT_EQ(list.ItemHint(list.Row(1)), QString::fromUtf8("Datum: 03.04.2017\nUhrzeit: 15:05\nTyp: per Fax\n"
                                                          "Unbekannt\nBenutzer: Benutzer\nVermerk: "));
  // The same row item gets new data, and its hint must follow at once; a text kept from SetRows()
  // would still show the old date and type here.
  list.SetRow(list.Row(1), TMeetData{"04.04.2017", "09:00", "per SMS", "Ausgang", "Anna", "neu"});
  EXPECT_EQ(list.ItemHint(list.Row(1)), QString::fromUtf8("Datum: 04.04.2017\nUhrzeit: 09:00\nTyp: per SMS\n"
                                                          "Ausgang\nBenutzer: Anna\nVermerk: neu"));
}

// --- Groups ---------------------------------------------------------------------------------

TEST_F(Windows, GroupDialogChangesAGroupAndRefusesNamesTheFileCannotHold)
{
  TFormGroupsEdit form;
  // A group is passed as picture number, hash and name, so this opens the dialog with picture 10
  // and the name "Beruf". The result comes back in the same field and form, with the picture
  // number kept when only the name changes.
  form.GroupsDiaName = "10#Beruf";
  form.show();
  EXPECT_EQ(form.GroupsDiaTitle->Caption(), QString::fromUtf8("Gruppe ändern..."));
  EXPECT_EQ(form.GroupSymbols->PicIndex(), 10);
  EXPECT_TRUE(form.GroupSymbols->Pic(10)->Downed());
  EXPECT_EQ(form.EditGroupName->text(), "Beruf");
  // A tab inside the name and an empty name must each switch OK off. The valid name after them
  // shows that the button comes back on once the name is acceptable.
  form.EditGroupName->setText("A\tB");
  form.Timer1Timer();
  EXPECT_FALSE(form.btnOK->Enabled());
  form.EditGroupName->setText("");
  form.Timer1Timer();
  EXPECT_FALSE(form.btnOK->Enabled());
  form.EditGroupName->setText("Arbeit");
  form.Timer1Timer();
  EXPECT_TRUE(form.btnOK->Enabled());
  form.btnOKClick();
  EXPECT_EQ(form.result(), MR::OK);
  EXPECT_EQ(form.GroupsDiaName, "10#Arbeit");

  // With no GroupsDiaName given, the dialog opens for a new group and starts at picture 0.
  TFormGroupsEdit fresh;
  fresh.show();
  EXPECT_EQ(fresh.GroupsDiaTitle->Caption(), "Neue Gruppe erstellen...");
  EXPECT_EQ(fresh.GroupSymbols->PicIndex(), 0);
  // A hash is allowed inside a name. In the result "0#A#B" only the first hash ends the picture
  // number, so code that splits this text must not cut at the later ones.
  fresh.EditGroupName->setText("A#B");
  fresh.btnOKClick();
  EXPECT_EQ(fresh.GroupsDiaName, "0#A#B");
}

// Enter right after the last key of the name creates the group: OK follows the typed text
// at once, not with the next tick of its timer.
TEST_F(Windows, GroupDialogTakesEnterRightAfterTheName)
{
  TFormGroupsEdit form;
  form.show();
  form.activateWindow();
  // The focus check below needs an active window, and activation may arrive some time after
  // show(), hence the wait. Both are asserted because the typing that follows is meant to start
  // where a user's would.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, StateDeadlineMs));
  ASSERT_EQ(QApplication::focusWidget(), form.EditGroupName);
  EXPECT_FALSE(form.btnOK->Enabled());
  QTest::keyClicks(form.EditGroupName, "Kunden");
  // No Timer1Timer() call stands between the typing and this key. If OK were switched on only by
  // the timer, the button could still be off here and Return would not close the dialog.
  QTest::keyClick(form.EditGroupName, Qt::Key_Return);
  EXPECT_EQ(form.result(), MR::OK);
  EXPECT_EQ(form.GroupsDiaName, "0#Kunden");
}

// A window manager shows a dialog again when it is restored after minimising: what was
// typed and picked stays, and OK still follows the name.
TEST_F(Windows, GroupDialogKeepsItsInputOverARestore)
{
  TFormGroupsEdit form;
  form.GroupsDiaName = "10#Beruf";
  form.show();
  form.EditGroupName->setText("Arbeit");
  // The picture is changed as well as the name, because a show handler that filled the form again
  // from GroupsDiaName would bring back picture 10 and "Beruf".
  form.GroupSymbols->SetPicIndex(3);
  form.showMinimized();
  form.showNormal();
  // Sending a show event by hand makes the check independent of which events the minimise and
  // restore calls deliver on the platform in use.
  QShowEvent restored;
  QApplication::sendEvent(&form, &restored); // as the window manager sends it
  EXPECT_EQ(form.EditGroupName->text(), "Arbeit");
  EXPECT_EQ(form.GroupSymbols->PicIndex(), 3);
  EXPECT_TRUE(form.Timer1.isActive());
  form.btnCancelClick();
  EXPECT_FALSE(form.Timer1.isActive());
  EXPECT_EQ(form.GroupsDiaName, "10#Beruf"); // Cancel gives nothing back
}

// The picker holds 21 pictures, numbered 0 to 20, so a step left from 0 lands on 20 and a step
// right from 20 lands on 0.
TEST_F(Windows, ThePicturePickerWrapsRoundAndMarksOnlyTheChosenPicture)
{
  TMarlevioGroupPics picker;
  picker.show();
  picker.SetPicIndex(0);
  QTest::keyClick(&picker, Qt::Key_Left);
  EXPECT_EQ(picker.PicIndex(), 20);
  QTest::keyClick(&picker, Qt::Key_Right);
  EXPECT_EQ(picker.PicIndex(), 0);
  QTest::mouseClick(picker.Pic(13), Qt::LeftButton);
  EXPECT_EQ(picker.PicIndex(), 13);
  // All pictures are counted, not just number 13, so a former choice that stayed pressed after the
  // click would be noticed.
  int downed = 0;
  for (int i = 0; i < 21; ++i)
    downed += picker.Pic(i)->Downed() ? 1 : 0;
  EXPECT_EQ(downed, 1);
  // 25 lies outside 0 to 20. The picker must not fall back to marking picture 0 for such a number.
  picker.SetPicIndex(25);
  EXPECT_FALSE(picker.Pic(0)->Downed());
  // Pictures lie seven to a row, 24 pixels apart, with a margin of 4. Picture 13 = 1 * 7 + 6 is in
  // row 1, column 6, which puts its corner at x = 4 + 144 = 148 and y = 4 + 24 = 28.
  EXPECT_EQ(TMarlevioGroupPics::PicRect(13), QRect(4 + 24 * 6, 4 + 24, 20, 20));
}

// The first group is drawn unselected in the upper 32 pixels and the second one selected below it.
// The colours are read in the top pixel line of each row, where the gradient begins.
TEST_F(Windows, TheGroupsTreeDrawsCountsAndPictures)
{
  TMarlevioGroupsTree tree;
  tree.resize(200, 300);
  tree.SetGroups({{"1#Familie", {"000001#Anna Berg#24103 Kiel#"}}, {"99#Kaputt", {}}});
  EXPECT_EQ(tree.GroupCount(), 2);
  EXPECT_EQ(tree.sizeHintForRow(0), TMarlevioGroupsTree::RowHeight);
  QImage image(200, 64, QImage::Format_RGB32);
  QPainter p(&image);
  tree.PaintGroupRow(p, QRect(0, 0, 200, 32), tree.GroupNode(0), false);
  tree.PaintGroupRow(p, QRect(0, 32, 200, 32), tree.GroupNode(1), true);
  p.end();
  EXPECT_EQ(image.pixel(150, 0), QColor(0xD9E9FF).rgb());   // a collapsed group's gradient starts here
  EXPECT_EQ(image.pixel(150, 32), QColor(0xCBEFDE).rgb());  // a selected one's here
  // The unreadable picture number still draws a picture (picture 0) at (2, 2).
  int picture = 0;
  // The second row starts at y = 32, so its picture covers y 34 to 49 and x 2 to 17. Each pixel is
  // compared with the one at x = 19 on the same line, which lies between picture and name and
  // shows the bare ground; this way the gradient from top to bottom does not count as picture.
  for (int y = 34; y < 50; ++y)
    for (int x = 2; x < 18; ++x)
      picture += image.pixel(x, y) != image.pixel(19, y) ? 1 : 0;
  EXPECT_GT(picture, 20);
}

// Group and member names longer than the tree is wide end in "..." four pixels before the
// row's edge instead of running out of it.
TEST_F(Windows, TheGroupsTreeEndsLongNamesInDotsInsideTheRow)
{
  TMarlevioGroupsTree tree;
  tree.resize(200, 300);
  tree.SetGroups({{"1#Familienfeier bei Großeltern Jürgen und Birgit Pöppelbürger",
                   {"000001#Großmann-Pöppelbürger, Jürgen-Günther#24103 Kiel-Gaarden, Hafenstraße gegenüber#"}}});
  const QTreeWidgetItem* group = tree.GroupNode(0);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->childCount(), 1);
  // Each case limits the search to the strip of one text line. A member row has two of them, the
  // name above the place, so each line is checked for its own cut. QRect built from two points
  // includes both corners.
  struct {
    const char* what;
    const QTreeWidgetItem* node;
    QRect band;
  } rows[] = {
      {"group name", group, QRect(QPoint(22, 2), QPoint(199, 15))},
      {"member name", group->child(0), QRect(QPoint(22, 1), QPoint(199, 14))},
      {"member place", group->child(0), QRect(QPoint(22, 15), QPoint(199, 28))},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    QImage image(200, 32, QImage::Format_RGB32);
    QPainter p(&image);
    tree.PaintGroupRow(p, QRect(0, 0, 200, 32), r.node, false);
    p.end();
    // The row's last column is 199, so text must end at 195 or before. The lower bound of 179
    // catches the opposite mistake, a text shortened far earlier than the space requires.
    const int ink = RightmostInkColumn(image, r.band);
    EXPECT_LE(ink, 199 - 4);
    EXPECT_GT(ink, 199 - 4 - 16);
  }
  const QString dir = TestBinaryDir() + QStringLiteral("/gallery");
  QDir().mkpath(dir);
  QImage both(200, 64, QImage::Format_RGB32);
  QPainter p(&both);
  tree.PaintGroupRow(p, QRect(0, 0, 200, 32), group, false);
  tree.PaintGroupRow(p, QRect(0, 32, 200, 32), group->child(0), true);
  p.end();
  EXPECT_TRUE(both.save(dir + QStringLiteral("/TMarlevioGroupsTree-long-names.png")));
}

// --- Tasks ----------------------------------------------------------------------------------

TEST_F(Windows, ANewTaskTakesTheFirstFreeIDAndStoresNoDueDateWhenItIsOff)
{
  // The data folder is new and holds no tasks, so the first free number is 000001. OK stays off
  // until there is a description, and the due date field stays disabled while its box is unticked.
  TFormTasksEdit form;
  form.TasksEditMode = 1;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Neue Aufgabe...");
  EXPECT_EQ(form.ComboPriority->currentText(), "Normal");
  EXPECT_EQ(form.ComboComplete->currentText(), "0 %");
  form.Timer1Timer();
  EXPECT_FALSE(form.btnOK->Enabled());
  EXPECT_FALSE(form.EditTaskDate->isEnabled());
  // The text has 15 characters, and 240 left over means a limit of 255.
  form.MemoDescription->setPlainText("Brief schreiben");
  EXPECT_EQ(form.LabelDescriptionCount->text(), "(Noch 240 Zeichen)");
  form.Timer1Timer();
  EXPECT_TRUE(form.btnOK->Enabled());
  // Only the closing date is ticked. The due date box stays off, so its field must be stored as
  // empty text instead of the date the disabled editor happens to hold.
  form.CheckCloseDate->SetChecked(true);
  form.EditCloseDate->setDate(QDate(2017, 4, 5));
  form.btnOKClick();
  EXPECT_EQ(form.result(), MR::OK);
  const QList<TTaskData> tasks = ReadTasks();
  ASSERT_EQ(tasks.size(), 1);
  EXPECT_EQ(tasks[0].TaskID, "000001");
  EXPECT_EQ(tasks[0].TaskDate, "");
  EXPECT_EQ(tasks[0].CloseDate, "05.04.2017");
}

// Neither "Hoch" nor "33 %" is in its list, so both boxes open without a choice (index -1). Saving
// then has to keep the stored texts; taking the boxes' current text would wipe them. The due date
// is no real date, yet its box is ticked because the field is not empty.
TEST_F(Windows, AStoredPriorityOutsideTheListIsKeptWhileNoneIsChosen)
{
  CurrentTask = TTaskData{"000007", "Alt", "Hoch", "33 %", "99.99.9999", ""};
  SaveTask("000007");
  TFormTasksEdit form;
  form.TasksEditMode = 2;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Aufgabe bearbeiten...");
  EXPECT_EQ(form.ComboPriority->currentIndex(), -1);
  EXPECT_EQ(form.ComboComplete->currentIndex(), -1);
  EXPECT_TRUE(form.CheckTaskDate->Checked());
  form.btnOKClick();
  const QList<TTaskData> tasks = ReadTasks();
  ASSERT_EQ(tasks.size(), 1);
  EXPECT_EQ(tasks[0].Priority, "Hoch");
  EXPECT_EQ(tasks[0].Complete, "33 %");
}

// The helper fills the task file until no number is free and returns the bytes it wrote. They
// serve as the reference for the later comparison, so an empty result has to stop the test here.
TEST_F(Windows, WithEveryTaskNumberTakenTheDialogSaysSoAndWritesNothing)
{
  const QByteArray file = WriteFullTaskFile(TaskFileName);
  ASSERT_FALSE(file.isEmpty());
  TFormTasksEdit form;
  form.TasksEditMode = 1;
  form.show();
  form.MemoDescription->setPlainText("Noch eine");
  form.btnOKClick();
  EXPECT_NE(form.result(), MR::OK);
  ASSERT_FALSE(fake.Messages.Boxes.empty());
  EXPECT_TRUE(fake.Messages.Last().Text.contains("keine freie Aufgabennummer"));
  // The size is compared before the bytes so that an added record shows up as two plain numbers,
  // ahead of a long dump of the contents.
  EXPECT_EQ(QFileInfo(TaskFileName).size(), file.size());
  EXPECT_EQ(FileBytes(TaskFileName), file);
}

// A row's third value joins the priority and the percentage with a hash. The four rows cover 0 %,
// 100 %, a value above 100 and a closed task, and today is set to a fixed date so that the drawing
// does not depend on the day of the run.
TEST_F(Windows, TheTaskListDrawsBarsAndGreysClosedTasks)
{
  TMarlevioTaskLW list;
  list.resize(900, 300);
  list.SetToday(QDate(2017, 4, 3));
  list.SetRows({{"000001", "a", "Normal#0 %", "", ""},
                {"000002", "b", "Dringend#100 %", "03.04.2017", ""},
                {"000003", "c", "Normal#150 %", "", ""},
                {"000004", "d", "Normal#100 %", "", "01.04.2017"}});
  const QRect row(0, 0, 900, 32);
  const QRect area = list.PriorityTextRect(row);
  EXPECT_EQ(list.CompletionBarRect(row, 0).width(), 0);
  EXPECT_EQ(list.CompletionBarRect(row, 100).width(), area.width());
  QImage image(900, 128, QImage::Format_RGB32);
  QPainter p(&image);
  for (int i = 0; i < 4; ++i)
    list.PaintTaskRow(p, row.translated(0, 32 * i), list.Row(i), i, false);
  p.end();
  // This height is measured in the first row, four pixels below the middle of the priority cell,
  // where a bar would run. Adding 32 for each row further down reaches the same spot there.
  const int barY = area.top() + area.height() / 2 + 4;
  EXPECT_EQ(image.pixel(area.right() - 2, 32 + barY) != image.pixel(area.right() - 2, barY), true); // 100 % vs 0 %
  // The fourth task has a closing date, which suppresses its bar although it stands at 100 %. Its
  // ground is grey because the row index 3 is odd.
  EXPECT_EQ(image.pixel(area.right() - 2, 96 + barY), QColor(0xF0F0F0).rgb()); // closed: no bar, grey row
  EXPECT_EQ(image.pixel(area.right() - 2, 64 + barY), QColor(0xFFFFFF).rgb());  // 150 %: no bar
  EXPECT_EQ(list.RowHint(list.Row(1)), QString::fromUtf8("Aufgabenstellung: b\nPriorität: Dringend (100 %)\n"
                                                         "Fertigstellung: 03.04.2017\nAbgeschlossen: "));
  // The hint shown under the mouse stays ten seconds, as every row hint does.
  SetHintHidePause(2500);
  list.show();
  const QPoint over = list.visualItemRect(list.Row(1)).center();
  // The move is built and sent straight to the viewport, because the rows are painted there and no
  // real pointer is needed. The local and the global position have to describe the same point.
  QMouseEvent move(QEvent::MouseMove, QPointF(over), QPointF(list.viewport()->mapToGlobal(over)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(list.viewport(), &move);
  EXPECT_EQ(list.viewport()->toolTip(), list.RowHint(list.Row(1)));
  EXPECT_EQ(HintHidePause(), 10000);
  list.hide();
  list.SetColumnSort(1);
  EXPECT_EQ(list.Row(0)->text(1), "a");
  list.SetColumnSort(7); // beyond the last column: nothing
  EXPECT_EQ(list.RowCount(), 4);
}

// The head draws each caption five pixels in from either edge of its column; the dates'
// and the priority's captions were cut ("Abgeschlosse") at the designed widths.
TEST_F(Windows, TheTaskListHeadShowsEveryCaptionWhole)
{
  TMarlevioTaskLW list;
  const QFontMetrics metrics(list.font());
  // The loop starts at 1 and leaves out the first column. The 10 pixels taken off each width are
  // the five kept free at either edge.
  for (int i = 1; i < list.ColumnCount(); ++i) {
    SCOPED_TRACE(list.ColumnCaption(i).toStdString());
    EXPECT_GE(list.columnWidth(i) - 10, metrics.horizontalAdvance(list.ColumnCaption(i)));
  }
}

// The search's selection in one step: runs of neighbours and single rows, each call
// replacing the last, and the last hit in view.
TEST_F(Windows, TheTaskListSelectsExactlyTheHitsAndShowsTheLast)
{
  TMarlevioTaskLW list;
  list.resize(600, 200);
  QList<QStringList> rows;
  for (int i = 0; i < 60; ++i)
    rows.append({QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')), QStringLiteral("Aufgabe %1").arg(i), "Normal#0 %", "", ""});
  list.SetRows(rows);
  list.show();
  // The first case mixes the runs 0 to 2 and 30 to 31 with the single rows 7 and 59. The later,
  // smaller cases show that rows selected before are dropped, and the empty one that a search
  // without hits clears the selection.
  const struct {
    QList<int> hits;
  } cases[] = {{{0, 1, 2, 7, 30, 31, 59}}, {{5}}, {{40, 41, 42, 43}}, {{}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.hits.begin(), c.hits.end())));
    list.SelectRows(c.hits);
    EXPECT_EQ(list.SelectedRows(), c.hits);
    if (!c.hits.isEmpty()) {
      // The last hit must lie wholly inside the viewport, top and bottom. An empty case has no
      // last row, so it is skipped.
      const QRect last = list.visualItemRect(list.Row(c.hits.last()));
      EXPECT_GE(last.top(), 0);
      EXPECT_LE(last.bottom(), list.viewport()->height());
    }
  }
}

// Both row lists paint their rows' ground alike: white, every second row grey while DrawMods
// is on, the separator two pixels above the bottom, darker under a selected row.
TEST_F(Windows, TheLogAndTheTaskListPaintTheSameRowGround)
{
  TMarlevioMeetList meets;
  meets.SetRows({{"03.04.2017", "14:05", "", "", "", ""}, {"04.04.2017", "09:30", "", "", "", ""}});
  TMarlevioTaskLW tasks;
  tasks.SetToday(QDate(2017, 4, 3));
  tasks.SetRows({{"000001", "", "Normal#0 %", "", ""}, {"000002", "", "Normal#0 %", "", ""}});
  // The wrappers give the two paint methods one signature, so each case below runs on both lists
  // with the same expected colours.
  const std::function<void(QPainter&, const QRect&, int, bool)> painters[] = {
      [&](QPainter& p, const QRect& r, int i, bool sel) { meets.PaintMeetRow(p, r, meets.Row(i), i, sel); },
      [&](QPainter& p, const QRect& r, int i, bool sel) { tasks.PaintTaskRow(p, r, tasks.Row(i), i, sel); }};
  const struct {
    bool drawMods;
    int row;
    bool selected;
    // A ground of 0 is a marker, not a colour: for a selected row the test asks only that the
    // ground is not white.
    QRgb ground, separator;
  } cases[] = {{true, 0, false, 0xFFFFFF, 0xAAB9C6},
               {true, 1, false, 0xF0F0F0, 0xAAB9C6},
               {false, 1, false, 0xFFFFFF, 0xAAB9C6},
               {true, 1, true, 0, 0x4B5E7C}};
  for (int list = 0; list < 2; ++list)
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (list ? "tasks" : "log") << " row " << c.row << " mods " << c.drawMods
                                      << " selected " << c.selected);
      meets.SetDrawMods(c.drawMods);
      tasks.SetDrawMods(c.drawMods);
      QImage image(700, 32, QImage::Format_RGB32);
      // Magenta is used by neither list, so a pixel the painter left out stays recognisable; the
      // check at y = 31 uses this for the bottom line. The separator at y = 29 is two above that
      // last line.
      image.fill(Qt::magenta);
      QPainter p(&image);
      painters[list](p, QRect(0, 0, 700, 32), c.row, c.selected);
      p.end();
      if (c.ground)
        EXPECT_EQ(image.pixel(690, 10), QColor(c.ground).rgb());
      else
        EXPECT_NE(image.pixel(690, 10), QColor(0xFFFFFF).rgb());
      EXPECT_EQ(image.pixel(690, 29), QColor(c.separator).rgb());
      EXPECT_NE(image.pixel(690, 31), QColor(Qt::magenta).rgb());
    }
}

// --- Pin board ------------------------------------------------------------------------------

TEST_F(Windows, TheNoteDialogReturnsTheLineAndKeepsTheNotesPlace)
{
  // A note is one text: pin number, x, y and the words, joined by hashes. A new note gets pin 1 at
  // 10, 10, and an edited one must keep the place it came with.
  TFormPinBoardEdit form;
  form.PinBoardMode = 1;
  form.show();
  EXPECT_EQ(form.VCapTitle->Caption(), " Neue Notiz erstellen...");
  form.Timer1Timer();
  EXPECT_FALSE(form.btnOK->Enabled());
  form.MemoPin->setPlainText("text");
  form.btnOKClick();
  EXPECT_EQ(form.PinBoardString, "1#10#10#text");

  TFormPinBoardEdit edit;
  edit.PinBoardMode = 2;
  // The words contain a hash themselves, so only the first three hashes separate fields, and
  // "Preis #1" has to arrive whole in the editor.
  edit.PinBoardString = "3#50#60#Preis #1";
  edit.show();
  EXPECT_EQ(edit.VCapTitle->Caption(), " Notiz bearbeiten");
  EXPECT_EQ(edit.MarlevioPinBox1->ItemIndex(), 3);
  EXPECT_EQ(edit.MemoPin->toPlainText(), "Preis #1");
  // A note takes up a single line of the board file, so the line break has to become a space on
  // OK. The Down key moves the pin from 3 to 4, and 50, 60 stay as they were.
  edit.MemoPin->setPlainText("zwei\nZeilen");
  QTest::keyClick(edit.MarlevioPinBox1, Qt::Key_Down);
  edit.btnOKClick();
  EXPECT_EQ(edit.PinBoardString, "4#50#60#zwei Zeilen");
  // 250 characters are set and 200 remain: the editor cuts the text itself, also when it is set by
  // code and not typed.
  edit.MemoPin->setPlainText(QString(250, QLatin1Char('x')));
  EXPECT_EQ(edit.MemoPin->toPlainText().size(), 200);
}

// The note and group dialogs hold typed input once a field differs from what they were
// opened with, and storing it at the session's end is their OK: the caller's store runs,
// the dialog closes with OK. A restore or an unchanged edit is no typed input.
TEST_F(Windows, NoteAndGroupDialogsTellTypedInputAndStoreItAsOK)
{
  TFormPinBoardEdit note;
  note.PinBoardMode = 2;
  note.PinBoardString = "3#50#60#Preis";
  int stores = 0;
  note.OnStore = [&stores] { ++stores; };
  note.show();
  EXPECT_FALSE(note.HoldsTypedInput()) << "opened, nothing typed";
  // Setting the same text again is a change event but no difference. The dialog therefore has to
  // compare with the values it opened with; a flag set on any change would fail here.
  note.MemoPin->setPlainText("Preis");
  EXPECT_FALSE(note.HoldsTypedInput()) << "the same text again";
  note.MemoPin->setPlainText("Zahnarzt anrufen");
  EXPECT_TRUE(note.HoldsTypedInput());
  EXPECT_EQ(WindowsWithTypedInput(), QList<QWidget*>{&note});
  // Storing goes through the same path as OK: the callback runs exactly once, the result is OK and
  // PinBoardString holds the new text with the old pin and place.
  EXPECT_TRUE(note.StoreTypedInput());
  EXPECT_EQ(stores, 1);
  EXPECT_EQ(note.result(), MR::OK);
  EXPECT_EQ(note.PinBoardString, "3#50#60#Zahnarzt anrufen");

  // A note without text cannot be stored: the dialog stays open with its hint.
  TFormPinBoardEdit empty;
  empty.PinBoardMode = 2;
  empty.PinBoardString = "1#10#10#alt";
  empty.show();
  empty.MemoPin->clear();
  EXPECT_TRUE(empty.HoldsTypedInput());
  // False tells the caller that the input was not stored, and the window has to stay visible so
  // the user can still act on it.
  EXPECT_FALSE(empty.StoreTypedInput());
  EXPECT_TRUE(empty.isVisible());
  empty.btnCancelClick();

  TFormGroupsEdit group;
  group.GroupsDiaName = "10#Beruf";
  group.show();
  group.showMinimized();
  group.showNormal();
  EXPECT_FALSE(group.HoldsTypedInput()) << "a restore is no typing";
  group.EditGroupName->setText("Arbeit");
  EXPECT_TRUE(group.HoldsTypedInput());
  EXPECT_TRUE(group.StoreTypedInput());
  EXPECT_EQ(group.GroupsDiaName, "10#Arbeit");
}

// The pins are numbered 1 to 4, not from 0, so Up from 1 goes to 4 and Down from 4 back to 1. Left
// is no key of this picker and changes nothing.
TEST_F(Windows, ThePinPickerWrapsRound)
{
  TMarlevioPinBox box;
  box.show();
  box.SetItemIndex(1);
  QTest::keyClick(&box, Qt::Key_Up);
  EXPECT_EQ(box.ItemIndex(), 4);
  QTest::keyClick(&box, Qt::Key_Down);
  EXPECT_EQ(box.ItemIndex(), 1);
  QTest::keyClick(&box, Qt::Key_Left);
  EXPECT_EQ(box.ItemIndex(), 1);
}

// One line more than the board shows as cards is used on purpose. The 26th line has no card but
// must stay in PinItems() and be written back, or saving the board would lose it.
TEST_F(Windows, TheBoardShows25CardsAndKeepsEveryLine)
{
  QStringList lines;
  for (int i = 0; i < 26; ++i)
    lines << QStringLiteral("%1#10#%2#Notiz %3").arg(i % 4 + 1).arg(10 + i * 5).arg(i);
  SavePinBoardFile(PinBoardFileName, lines);
  TMarlevioPinBoard board;
  int created = 0;
  // The callback is counted because it must fire once per rebuild, not once per card.
  board.AfterCreateItems = [&] { ++created; };
  board.resize(300, 400);
  board.show();
  board.ReadPinBoardFile(PinBoardFileName);
  EXPECT_EQ(board.CardCount(), 25);
  EXPECT_EQ(board.PinItems().size(), 26);
  EXPECT_EQ(created, 1);
  board.SavePinBoardFile(PinBoardFileName);
  EXPECT_EQ(LoadPinBoardFile(PinBoardFileName), lines);
  // Numbering follows the line: after deleting line 0 the first card is the old line 1.
  board.DeletePinItem(0);
  ASSERT_TRUE(board.Card(0));
  EXPECT_EQ(board.Card(0)->Caption(), lines[1]);
  // Deleting a line also clears the current index, since the old number would now point at a
  // different note.
  EXPECT_EQ(board.PinItemIndex, -1);
  board.ClearPinItems();
  EXPECT_EQ(board.CardCount(), 0);
  EXPECT_EQ(created, 2); // the delete rebuilt with lines; clearing fires nothing
}

// The press and release without movement come first: they must not report a change, so a mere
// click does not cause the lines to be rewritten.
TEST_F(Windows, ADraggedCardIsClampedAndKeepsTheHashInItsText)
{
  TMarlevioPinBoard board;
  board.resize(300, 400);
  board.show();
  int changes = 0;
  board.OnDragChange = [&] { ++changes; };
  board.SetPinItems({"2#40#40#Preis #1 #2"});
  TPinItem* card = board.Card(0);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->pos(), QPoint(40, 40));
  EXPECT_LT(card->height(), 80); // one line of text
  QTest::mousePress(card, Qt::LeftButton, {}, QPoint(30, 10));
  QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(30, 10));
  EXPECT_EQ(changes, 0); // a click without movement rewrites nothing
  QTest::mousePress(card, Qt::LeftButton, {}, QPoint(30, 10));
  // The pointer goes from 30, 10 to -70, -90 within the card, 100 pixels up and left. From 40, 40
  // that would end at -60, -60, and the board holds the card at 0, 0. During a move the changed
  // button is NoButton, while the left one is listed as held.
  QMouseEvent move(QEvent::MouseMove, QPointF(30 - 100, 10 - 100), card->mapToGlobal(QPointF(-70, -90)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(card, &move);
  QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(-70, -90));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(board.PinItems().first(), "2#0#0#Preis #1 #2");
  QTest::mousePress(card, Qt::LeftButton, {}, QPoint(10, 10));
  QMouseEvent right(QEvent::MouseMove, QPointF(600, 10), card->mapToGlobal(QPointF(600, 10)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(card, &right);
  QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(600, 10));
  // The move of 590 pixels to the right goes far beyond the board. The expected x is computed from
  // BoardWidth() and not from the 300 passed to resize(), because the usable width may be smaller.
  EXPECT_EQ(board.PinItems().first(), QStringLiteral("2#%1#0#Preis #1 #2").arg(board.BoardWidth() - 140 - 4));
  const QImage painted = card->RenderCard();
  EXPECT_EQ(qAlpha(painted.pixel(0, 0)), 0); // the folded corner is cut away
  EXPECT_EQ(qAlpha(painted.pixel(70, painted.height() / 2)), 255);
}

// A rebuild takes the cards there are for the new lines: each must then show its new line,
// number and place, hold no selection from before, and lie in line order again.
TEST_F(Windows, ARebuiltBoardPaintsEveryCardAsANewBoardWould)
{
  const QStringList lines{"1#10#10#Erste", "2#10#40#Zweite mit viel mehr Text, der umbricht", "3#10#70#Dritte",
                          "4#10#100#Vierte"};
  TMarlevioPinBoard board;
  board.resize(300, 400);
  board.show();
  board.SetPinItems(lines);
  // The cards are given the chance to lay out and paint once before anything changes. Together
  // with the selection and the raised card below, this gives the rebuild old state that it has to
  // clear away.
  QApplication::processEvents();
  board.Card(2)->SetSelected(true);
  QTest::mousePress(board.Card(0), Qt::LeftButton, {}, QPoint(30, 10)); // raises the first card
  QTest::mouseRelease(board.Card(0), Qt::LeftButton, {}, QPoint(30, 10));
  // The steps build on one another: after the first, the lines are Zweite, Dritte and Vierte, the
  // second step turns Dritte into Anders, and the third adds Neu at the end. Reordering them
  // changes what each one tests.
  const struct {
    const char* step;
    std::function<void()> change;
  } steps[] = {
      {"delete the first", [&] { board.DeletePinItem(0); }},
      {"edit one", [&] { board.ReplacePinItem(1, "1#60#40#Anders"); }},
      {"add one", [&] { board.AddPinItem("2#20#200#Neu"); }},
      {"same lines again", [&] { board.SetPinItems(board.PinItems()); }},
      {"a blank line before them", [&] { board.SetPinItems(QStringList{""} + board.PinItems()); }},
      {"the blank line gone", [&] { board.DeletePinItem(0); }}, // each card keeps its text, not its number
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.change();
    // A board built from nothing with the same lines is the reference, so the test needs no
    // expected coordinates or colours of its own.
    TMarlevioPinBoard fresh;
    fresh.resize(300, 400);
    fresh.show();
    fresh.SetPinItems(board.PinItems());
    ASSERT_EQ(board.CardCount(), fresh.CardCount());
    for (int i = 0; i < fresh.PinItems().size(); ++i) {
      SCOPED_TRACE(i);
      TPinItem* card = board.Card(i);
      // Cards are looked up by line number, and a line may have none. Both boards must agree on
      // that before the card is used.
      ASSERT_EQ(card != nullptr, fresh.Card(i) != nullptr);
      if (!card)
        continue;
      EXPECT_FALSE(card->Selected());
      EXPECT_EQ(card->geometry(), fresh.Card(i)->geometry());
      EXPECT_TRUE(card->grab().toImage() == fresh.Card(i)->grab().toImage()) << "painted otherwise than a new card";
    }
  }
  // Cards overlapping: the later line lies on top, also over the card that was raised.
  board.SetPinItems({"1#10#10#Unten", "2#20#20#Oben"});
  // The cards at 10, 10 and 20, 20 overlap at 30, 30. The press raises the lower one, which the
  // first childAt() confirms; without that the last check could pass with no reordering at all.
  QTest::mousePress(board.Card(0), Qt::LeftButton, {}, QPoint(30, 10));
  QTest::mouseRelease(board.Card(0), Qt::LeftButton, {}, QPoint(30, 10));
  EXPECT_EQ(board.Content()->childAt(30, 30), board.Card(0));
  board.SetPinItems(board.PinItems());
  EXPECT_EQ(board.Content()->childAt(30, 30), board.Card(1));
}

// --- Owner data -----------------------------------------------------------------------------

TEST_F(Windows, OwnDataKeepsTheMailAccountAndFillsTheLogoPreview)
{
  // The mail account is stored before the dialog opens and never touched in it. After saving,
  // these values must still be in the file, so the dialog may not write a record made only of its
  // own fields.
  OwnData = TOwnData();
  OwnData.From = "ich@example.org";
  OwnData.FromName = "Ich";
  OwnData.Host = "smtp.example.org";
  OwnData.User = "ich";
  OwnData.Password = "geheim";
  SaveOwnData();
  const QString logo = TestHome() + "/logo.png";
  // The picture is 1200 by 200, a ratio of 6 to 1, so it fits the preview as 300 by 50. The frame
  // colour sits at the corner 0, 0, and the picture's own colour is checked from 1, 1 to 298, 48.
  QImage big(1200, 200, QImage::Format_RGB32);
  big.fill(QColor(200, 30, 40));
  ASSERT_TRUE(big.save(logo));
  {
    TFormAdmin form;
    form.show();
    // The answer has to be queued before the click, because the fake file dialog is asked while
    // the handler runs.
    fake.FilterOpen.Answers.push_back(logo);
    form.btnOpenLogoClick();
    EXPECT_EQ(form.LogoPath(), logo);
    // The dialog opens on the entry that shows every picture a logo takes.
    ASSERT_EQ(fake.FilterOpen.Calls.size(), 1u);
    const TFakeFilterOpen::TCall& call = fake.FilterOpen.Calls.back();
    // FilterIndex counts from 1 and the split list from 0, hence the subtraction.
    EXPECT_TRUE(QtFileFilter(call.Filter).split(";;").value(call.FilterIndex - 1).startsWith("Alle unterstützten Formate"));
    form.EditFirma->setText("Muster GmbH");
    form.EditBankCode->setText(QString(40, QLatin1Char('1')));
    const QImage preview = form.ImageLogo->pixmap().toImage();
    EXPECT_EQ(preview.size(), QSize(300, 50));
    EXPECT_EQ(preview.pixel(1, 1), qRgb(200, 30, 40));
    EXPECT_EQ(preview.pixel(298, 48), qRgb(200, 30, 40));
    EXPECT_EQ(preview.pixel(0, 0), qRgb(137, 150, 165));
    form.btnSaveClick();
  }
  // OwnData is emptied before loading, so the values checked below can only come from the file and
  // not from what the dialog left in memory.
  OwnData = TOwnData();
  ASSERT_TRUE(LoadOwnData());
  EXPECT_EQ(OwnData.Firma, "Muster GmbH");
  EXPECT_EQ(OwnData.Logo, logo);
  EXPECT_EQ(OwnData.BankCode.size(), 30);
  EXPECT_EQ(OwnData.From, "ich@example.org");
  EXPECT_EQ(OwnData.FromName, "Ich");
  EXPECT_EQ(OwnData.Host, "smtp.example.org");
  EXPECT_EQ(OwnData.User, "ich");
  EXPECT_EQ(OwnData.Password, "geheim");
}

// Removing the logo asks first, and the queued YES confirms it. The removal is held in the dialog
// until it is saved: LogoPath() is empty at once, while after Cancel the file still has the old
// path.
TEST_F(Windows, RemovingTheLogoAndCancellingKeepsTheStoredPath)
{
  OwnData = TOwnData();
  OwnData.Logo = "/nicht/da.png";
  SaveOwnData();
  TFormAdmin form;
  form.show();
  fake.Messages.Answers.push_back(ID::YES);
  form.btnClearLogoClick();
  EXPECT_EQ(form.LogoPath(), "");
  form.btnCancelClick();
  ASSERT_TRUE(LoadOwnData());
  EXPECT_EQ(OwnData.Logo, "/nicht/da.png");
  // A click on a preview opens only a picture file that is there.
  form.ImageLogoClick();
  EXPECT_TRUE(fake.Shell.Files.isEmpty());
}

TEST_F(Windows, ALogoWithNoProgramForItsTypeSaysSo)
{
  const QString logo = TestHome() + "/firmenlogo.png";
  // The picture must really exist, because a click on a preview whose file is missing never gets
  // as far as starting a program.
  QImage(20, 10, QImage::Format_RGB32).save(logo, "PNG");
  OwnData = TOwnData();
  OwnData.Logo = logo;
  OwnData.FaxLogo = logo;
  SaveOwnData();
  TFormAdmin form;
  form.show();
  // The fake shell now reports failure for each file, so both previews must show their own message
  // with the path in it.
  fake.Shell.Result = false;
  form.ImageLogoClick();
  form.ImageFaxLogoClick();
  ASSERT_EQ(fake.Messages.Boxes.size(), 2u);
  EXPECT_EQ(fake.Messages.Boxes[0].Text, ShellFileFailedText(logo));
  EXPECT_EQ(fake.Messages.Boxes[1].Text, ShellFileFailedText(logo));
  form.btnCancelClick();
  // SetUp() clears only the data folder, and this picture lies above it in the test home, so it
  // has to be removed here.
  QFile::remove(logo);
}

// --- Gallery ----------------------------------------------------------------------------------

namespace {

// Saves what grab() renders, so the widget need not be visible on a screen. An empty picture stops
// the helper before it writes a file.
void GroupsGallerySave(QWidget* w, const QString& cls, const QString& state)
{
  const QString dir = TestBinaryDir() + QStringLiteral("/gallery");
  QDir().mkpath(dir);
  const QString path = dir + u'/' + cls + u'-' + state + QStringLiteral(".png");
  const QPixmap pic = w->grab();
  ASSERT_FALSE(pic.isNull()) << path.toStdString();
  EXPECT_TRUE(pic.save(path)) << path.toStdString();
}

// Sends the enter event directly, as no real pointer is over the widget. No leave event follows,
// so the hover look is still there when the picture is taken.
void GroupsGalleryHover(QWidget* w)
{
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(w, &enter);
}

} // namespace

// The pickers, the board and the two lists as users see them: <build>/gallery/<Class>-<state>.png.
TEST_F(Windows, GalleryOfPickersBoardAndLists)
{
  TMarlevioGroupPics pics;
  pics.show();
  GroupsGallerySave(&pics, "TMarlevioGroupPics", "first");
  pics.SetPicIndex(20);
  pics.setFocus();
  GroupsGalleryHover(pics.Pic(5));
  GroupsGallerySave(&pics, "TMarlevioGroupPics", "last-focused-hover5");

  TMarlevioPinBox box;
  box.show();
  box.SetItemIndex(3);
  // Pin() counts from 0 while SetItemIndex() counts from 1, so index 3 is the third pin and Pin(0)
  // the first.
  GroupsGalleryHover(box.Pin(0));
  GroupsGallerySave(&box, "TMarlevioPinBox", "third-hover1");

  TMarlevioPinBoard board;
  board.resize(300, 330);
  board.show();
  board.SetPinItems({"1#10#10#Angebot Lüders nachfassen", "2#155#10#Preis #1 mit Rabatt",
                     "3#10#90#Termin am Donnerstag: Unterlagen mitbringen und vorher anrufen",
                     "4#155#90#Kurz", "0#80#200#Ohne Nadel"});
  board.Card(1)->SetSelected(true);
  GroupsGalleryHover(board.Card(3));
  GroupsGallerySave(&board, "TMarlevioPinBoard", "five-cards");

  TMarlevioTaskLW tasks;
  tasks.resize(900, 180);
  tasks.SetToday(QDate(2017, 4, 3));
  // The third row has a percentage that is no number, so the picture also shows how such a stored
  // value is drawn.
  tasks.SetRows({{"000001", "Brief an die Bank", "Normal#0 %", "", ""},
                 {"000002", "Angebot schreiben", "Dringend#50 %", "03.04.2017", ""},
                 {"000003", "Ablage", "Normal#abc", "01.04.2017", ""},
                 {"000004", "Steuer", "Normal#100 %", "", "01.04.2017"}});
  tasks.show();
  tasks.SelectRows({1});
  GroupsGallerySave(&tasks, "TMarlevioTaskLW", "four-tasks");

  TMarlevioMeetList meets;
  meets.resize(640, 150);
  meets.SetRows({{"03.04.2017", "14:05", "telefonisch", "Eingang", "Benutzer", "Rückruf\r\nwegen Angebot"},
                 {"04.04.2017", "09:30", "E-Mail", "Ausgang", "Benutzer", "Angebot geschickt"},
                 {"05.04.2017", "11:00", "persönlich", "", "Benutzer", "Besuch"}});
  meets.show();
  meets.Row(0)->setSelected(true);
  GroupsGallerySave(&meets, "TMarlevioMeetList", "three-entries");
}

// A cell too narrow for its text ends in "..." instead of a glyph sliced at the column's
// edge, in the log ("Typ", 80 pixels from 120) and in the task list ("Priorität").
TEST_F(Windows, RowListCellsTooNarrowEndInDots)
{
  TMarlevioMeetList meets;
  meets.SetRows({{"03.04.2017", "14:05", "telefonisch mit Rückruf", "", "Benutzer", ""}});
  TMarlevioTaskLW tasks;
  tasks.SetToday(QDate(2017, 4, 3));
  tasks.SetRows({{"000001", "Brief", "Wirklich sehr dringend#0 %", "", ""}});
  // The priority is the third column, so it starts where the first two end. Taking the widths from
  // the list keeps the limits right if the columns are resized.
  const int priorityLeft = tasks.columnWidth(0) + tasks.columnWidth(1);
  const struct {
    const char* list;
    std::function<void(QPainter&, const QRect&)> paint;
    int left, right;
  } cases[] = {
      {"log", [&](QPainter& p, const QRect& r) { meets.PaintMeetRow(p, r, meets.Row(0), 0, false); }, 120, 199},
      {"tasks", [&](QPainter& p, const QRect& r) { tasks.PaintTaskRow(p, r, tasks.Row(0), 0, false); },
       priorityLeft, priorityLeft + tasks.columnWidth(2) - 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    QImage image(900, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    c.paint(p, QRect(0, 0, 900, 32));
    p.end();
    int lastInk = -1;
    // Only the upper 16 lines are searched, where the text stands. Columns run from left to right,
    // so the last dark pixel found is the rightmost one. The first check makes sure that text was
    // drawn at all, as an empty cell would pass the second.
    for (int x = c.left; x <= c.right; ++x)
      for (int y = 0; y < 16; ++y)
        if (qGray(image.pixel(x, y)) < 0x90)
          lastInk = x;
    ASSERT_GT(lastInk, c.left);
    EXPECT_LT(lastInk, c.right - 1);
  }
}

// This needs no fixture, since the legend depends only on the contact passed in. A firm name
// replaces the person altogether, and the comma appears only when both last and first name are
// there. The two spaces between salutation and title are part of the expected text.
TEST(MeetTitleLegend, NamesWithoutADanglingComma)
{
  const struct {
    const char* Shape;
    const char *Firma, *Salutation, *Title, *Last, *First, *Want;
  } rows[] = {
      {"firm", "Nordlicht GmbH", "", "", "Berger", "Anna", "Nordlicht GmbH"},
      {"person", "", "Frau", "Dr.", "Berger", "Anna", "Frau  Dr. Berger, Anna"},
      {"last name only", "", "", "", "Berger", "", "Berger"},
      {"first name only", "", "", "", "", "Anna", "Anna"},
      {"nothing", "", "", "", "", "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Shape);
    TContactData c;
    c.Firma = QString::fromUtf8(r.Firma);
    c.Salutation = QString::fromUtf8(r.Salutation);
    c.Title = QString::fromUtf8(r.Title);
    c.LastName = QString::fromUtf8(r.Last);
    c.FirstName = QString::fromUtf8(r.First);
    EXPECT_EQ(MeetTitleLegend(c), QString::fromUtf8(r.Want));
  }
}
