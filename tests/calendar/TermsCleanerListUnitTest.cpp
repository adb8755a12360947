/*
 * Checks the dialog that lists past appointments and removes the selected ones. FormShow loads the
 * list from the file, Select marks entries by ID and runs the timer handler that updates the
 * remove button, and btnCleanClick asks before it rewrites the file and shortens the list. The
 * tests start from the same seven records at a fixed noon and compare the file's raw bytes
 * afterwards. When the folder is locked, the failing call runs inside Guard, and the tests check
 * that file, list and cursor are left in order.
 */
#include "TermsCleanerListUnit.h"

#include "FuncUnit.h"
#include "Guard.h"
#include "MarlevioListbox.h"
#include "Services.h"
#include "TermsCleanerFixture.h"
#include "TermsCleanerUnit.h"
#include "VistaCheckBox.h"
#include "VistaGradPanel.h"
#include "VistaGroupBox.h"
#include "VistaProgress.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QApplication>
#include <QEvent>

#include <gtest/gtest.h>

using namespace TermsCleanerFixture;

namespace {

// At noon of 10 June 2024 four of these are over; in file order 1, 2, 6, 7, by time 1, 6, 2, 7.
const TRow Rows[] = {
    {"000001", "09.06.2024", "10:00", 60, 0},  {"000002", "10.06.2024", "10:00", 60, 1},
    {"000003", "10.06.2024", "11:00", 60, 0},  {"000004", "10.06.2024", "11:30", 60, 0},
    {"000005", "11.06.2024", "08:00", 30, 1},  {"000006", "09.06.2024", "23:00", 180, 0},
    {"000007", "10.06.2024", "11:00", 59, 0},
};

class TermsCleanerListDialog : public ::testing::Test {
protected:
  void SetUp() override
  {
    fake.Clock.Set(Now());
    Original = WriteTermFile({Rows[0], Rows[1], Rows[2], Rows[3], Rows[4], Rows[5], Rows[6]});
  }

  // Each item begins with its six-character ID, so the first six characters identify the record in
  // list order.
  QStringList ListedIDs() const
  {
    QStringList ids;
    for (const QString& item : Form.ListboxCleaner->Items())
      ids.append(item.left(6));
    return ids;
  }

  // Sets the whole selection: entries not named are deselected, so an empty list clears it. The
  // timer handler is called by hand because the button's state is brought up to date there, and
  // the test need not wait for a tick.
  void Select(const QStringList& ids)
  {
    for (int i = 0; i < Form.ListboxCleaner->count(); ++i) {
      QListWidgetItem* item = Form.ListboxCleaner->item(i);
      item->setSelected(ids.contains(item->text().left(6)));
    }
    Form.Timer1Timer();
  }

  TFakeServices fake;
  QByteArray Original;
  // Declared after the fakes, so it is built once they exist and destroyed before them. It is also
  // built before SetUp writes the file, so the records can only come in with FormShow.
  TFormTermsCleanerList Form;
};

TEST_F(TermsCleanerListDialog, ListsThePastAppointmentsSortedByTime)
{
  EXPECT_EQ(Form.windowTitle(), "Termine bereinigen");
  EXPECT_FALSE(Form.ListboxCleaner->DrawMods());
  EXPECT_EQ(Form.ListboxCleaner->selectionMode(), QAbstractItemView::ExtendedSelection);
  Form.FormShow();
  // 000006 starts at 23:00 on 9 June and so moves ahead of 000002, though it stands behind it in
  // the file. 000003 ends exactly at noon and is not listed.
  EXPECT_EQ(ListedIDs(), (QStringList{"000001", "000006", "000002", "000007"}));
  // The line break stored in the note comes out as a single space.
  EXPECT_EQ(Form.ListboxCleaner->Items().first(), "000001#09.06.2024#10:00#60#Kontakt 000001#Notiz zu 000001");
  EXPECT_EQ(Form.VBoxCleanerList->Caption(), "4 Termine gefunden");
  EXPECT_TRUE(Form.PanelProgress->isHidden());
  EXPECT_TRUE(Form.Timer1->isActive());
  // A null override cursor means that no wait cursor was left behind after loading.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(fake.Messages.Boxes.empty());

  // The remove button follows the selection.
  EXPECT_FALSE(Form.btnClean->Enabled());
  Select({"000006"});
  EXPECT_TRUE(Form.btnClean->Enabled());
  Select({});
  EXPECT_FALSE(Form.btnClean->Enabled());

  Form.btnHelpClick();
  EXPECT_EQ(fake.Help.Contexts, std::vector<int>{1006});
  Form.done(MR::Cancel);
  EXPECT_FALSE(Form.Timer1->isActive());
}

TEST_F(TermsCleanerListDialog, CountCaption)
{
  // None and one have wordings of their own; 1234 shows that the number carries no thousands
  // separator.
  struct Case {
    int count;
    const char* caption;
  } cases[] = {{0, "Keine Termine gefunden"}, {1, "1 Termin gefunden"}, {2, "2 Termine gefunden"},
               {1234, "1234 Termine gefunden"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(TFormTermsCleanerList::FoundCaption(c.count), c.caption);
  }
}

TEST_F(TermsCleanerListDialog, FileWithoutPastAppointmentsOffersNothing)
{
  // Replaces the file from SetUp with one record ending exactly now, one running and one of
  // tomorrow.
  WriteTermFile({Rows[2], Rows[3], Rows[4]});
  Form.FormShow();
  EXPECT_EQ(Form.ListboxCleaner->count(), 0);
  EXPECT_EQ(Form.VBoxCleanerList->Caption(), "Keine Termine gefunden");
  Form.Timer1Timer();
  EXPECT_FALSE(Form.btnClean->Enabled());
  // Called directly although the button is disabled: with nothing selected the handler must not
  // even ask.
  Form.btnCleanClick();
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

TEST_F(TermsCleanerListDialog, SelectedAppointmentsGoInOneRewrite)
{
  Form.FormShow();
  Select({"000006", "000002"});
  fake.Messages.Answers = {ID::OK};
  int rewrites = 0;
  // Adds one for each committed rewrite, so removing two records one after the other would give 2.
  SetRecordStepObserver([&](const char* step) { rewrites += QByteArray(step) == "rewrite-committed"; });
  Form.btnCleanClick();
  // The observer refers to the local counter and must be gone before this test returns.
  SetRecordStepObserver({});
  EXPECT_EQ(rewrites, 1);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, "Die gewählten Termine werden entfernt!");
  EXPECT_EQ(fake.Messages.Last().Flags, MB::ICONQUESTION | MB::OKCANCEL);
  ASSERT_EQ(fake.Sound.Plays.size(), 1u);
  EXPECT_EQ(fake.Sound.Plays[0].Name, "WAVE_01");
  EXPECT_EQ(IdsOf(FileBytes()), (QStringList{"000001", "000003", "000004", "000005", "000007"}));
  // The five survivors must match to the byte, including the 0xA5 filler that a re-encoded record
  // might lose.
  EXPECT_EQ(FileBytes(), Record(Rows[0]) + Record(Rows[2]) + Record(Rows[3]) + Record(Rows[4]) + Record(Rows[6]));
  EXPECT_EQ(ListedIDs(), (QStringList{"000001", "000007"}));
  EXPECT_EQ(Form.result(), MR::OK);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TermsCleanerListDialog, DeclinedQuestionKeepsListAndSelection)
{
  Form.FormShow();
  Select({"000001", "000007"});
  fake.Messages.Answers = {ID::CANCEL};
  Form.btnCleanClick();
  // 0 is the value a QDialog starts with, so the declined question has not ended the dialog with
  // OK.
  EXPECT_EQ(Form.result(), 0);
  EXPECT_EQ(FileBytes(), Original);
  // The dialog becomes active again after the question; that must not reload the list.
  WriteBytes(Original + Record({"000099", "01.01.2020", "08:00", 30, 0}));
  // The file now holds a past record from 2020 that the list has not seen; a reload would show it
  // as a fifth entry.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&Form, &activate);
  EXPECT_EQ(ListedIDs(), (QStringList{"000001", "000006", "000002", "000007"}));
  EXPECT_EQ(Form.SelectedIDs(), (QStringList{"000001", "000007"}));
}

TEST_F(TermsCleanerListDialog, LockedFolderOnRemoveChangesNothing)
{
  Form.FormShow();
  Select({"000002"});
  // Taken after FormShow, since loading fails under the lock as well.
  TCleanerLockHolder holder;
  if (!holder.Holding())
    GTEST_SKIP() << "no second process could take the lock (flock(1) missing?)";
  fake.Messages.Answers = {ID::OK};
  EXPECT_FALSE(Guard([&] { Form.btnCleanClick(); }));
  // The question comes first, then the error.
  ASSERT_EQ(fake.Messages.Boxes.size(), 2u);
  EXPECT_TRUE(fake.Messages.Last().Text.contains("kann nicht geöffnet werden"));
  EXPECT_EQ(FileBytes(), Original);
  EXPECT_EQ(ListedIDs(), (QStringList{"000001", "000006", "000002", "000007"}));
  // List and selection stay, so the removal can be tried again without choosing anew.
  EXPECT_EQ(Form.SelectedIDs(), QStringList{"000002"});
  EXPECT_EQ(Form.result(), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TermsCleanerListDialog, LockedFolderOnLoadShowsOneErrorAndAnEmptyList)
{
  TCleanerLockHolder holder;
  if (!holder.Holding())
    GTEST_SKIP() << "no second process could take the lock (flock(1) missing?)";
  EXPECT_FALSE(Guard([&] { Form.FormShow(); }));
  QEvent activate(QEvent::WindowActivate);
  // Becoming active after the failed load must not start another attempt, which would add a second
  // error box.
  QApplication::sendEvent(&Form, &activate);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.contains("kann nicht geöffnet werden"));
  EXPECT_EQ(Form.ListboxCleaner->count(), 0);
  EXPECT_EQ(Form.VBoxCleanerList->Caption(), "Keine Termine gefunden");
  EXPECT_TRUE(Form.PanelProgress->isHidden());
  EXPECT_FALSE(Form.btnClean->Enabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The cleaner opens the list through the dialogs runner; a removal there makes the
// cleaner end with OK, which is the main window's sign to refresh.
TEST_F(TermsCleanerListDialog, RemovalInTheListEndsTheCleanerWithOK)
{
  TFormTermsCleaner cleaner;
  cleaner.VCheckCleaner3->PerformClick();
  fake.Messages.Answers = {ID::OK};
  // The script works on the list the cleaner opened, not on the fixture's Form. Its first entry is
  // 000001, the earliest, and returning the list's own result hands the cleaner what a person's
  // removal would give.
  fake.Dialogs.Push([&](QDialog& dialog) {
    auto& list = dynamic_cast<TFormTermsCleanerList&>(dialog);
    list.FormShow();
    list.ListboxCleaner->item(0)->setSelected(true);
    list.btnCleanClick();
    return list.result();
  });
  cleaner.btnOKClick();
  EXPECT_EQ(cleaner.result(), MR::OK);
  EXPECT_EQ(IdsOf(FileBytes()), (QStringList{"000002", "000003", "000004", "000005", "000006", "000007"}));
}

TEST_F(TermsCleanerListDialog, Screenshot)
{
  Form.show();
  QApplication::processEvents();
  // Select can mark only entries already listed, so the dialog is shown and its events handled
  // first.
  Select({"000006", "000002"});
  Form.ListboxCleaner->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(Form.grab().save(ScreenshotPath("TermsCleanerList")));
  // The progress panel as it stands over the list while the file is read.
  Form.PanelProgress->show();
  // Brings the panel in front of its sibling widgets, so that the list does not cover it in the
  // picture.
  Form.PanelProgress->raise();
  Form.VProgress1->SetMax(100);
  Form.VProgress1->SetPosition(40);
  EXPECT_TRUE(Form.grab().save(ScreenshotPath("TermsCleanerList-progress")));
  Form.hide();
}

} // namespace
