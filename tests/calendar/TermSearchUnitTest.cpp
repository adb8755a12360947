/*
 * Exercises the appointment search: a term file with five records is searched by contact or note,
 * with or without a date range, and the listed IDs are compared in order. Opening a hit runs the
 * edit dialog through the fake dialogs service. If the record was deleted or has vanished, the
 * search runs again and SearchTermsChange is set, which stays set until FormShow. Several tests
 * call Timer1Timer by hand, because that handler enables the search button and the date pickers.
 */
#include "TermSearchUnit.h"

#include "FakeServices.h"
#include "KVTSnapLine.h"
#include "MarlevioListbox.h"
#include "TermEditUnit.h"
#include "TermListDialogFixture.h"
#include "VistaCheckBox.h"
#include "VistaGroupBox.h"
#include "VistaQuadButton.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include "KVTDateEdit.h"
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace TermListDialogFixture;

// Stored out of date order, so the list's sorting shows.
const QList<TTermData> SearchTerms = {
    Term("000001", "11.01.2025", "Schneider, Ulm", "Müller anrufen"),
    Term("000002", "05.01.2025", "MÜLLER GmbH, Köln", "Rückruf wegen Angebot"),
    Term("000003", "10.01.2025", "mueller, anna", "Termin beim Arzt", "23:30"),
    Term("000004", "04.01.2025", "Müller, Hans, Berlin", "Angebot"),
    Term("000005", "10.01.2025", "Team Nord", QString(), "00:00"),
};

// In order of date and time the five records read 000004, 000002, 000005, 000003, 000001. Number
// 000005 comes before 000003 because both are on the 10th, at 00:00 and 23:30. The expected lists
// below are parts of this order.
class TermSearchDialog : public ::testing::Test {
protected:
  void SetUp() override { UseTermFile(SearchTerms); }

  // The dialog as it opens, with a search typed into it.
  void Open(const QString& text, bool description = false)
  {
    // FormShow comes first because it resets the dialog and would wipe what is typed. The timer
    // call comes last, so that the button already matches the new text when a test clicks.
    form.FormShow();
    form.ComboSearchType->setCurrentIndex(description ? 1 : 0);
    form.EditSearchName->setText(text);
    form.Timer1Timer();
  }

  QStringList Found() const { return ListedIds(*form.TermsSearchList); }

  // Members are built in this order and destroyed in reverse, so the fake services are in place
  // before the form is constructed and outlive it.
  TFakeServices fake;
  TFormTermSearch form;
};

TEST_F(TermSearchDialog, TextIsFoundWithOnlyAToZFolded)
{
  // Umlauts match only themselves, so "MÜLLER" finds 000002 and not 000004. The text may stand
  // anywhere in the field and run across a comma, as "gmbh, k" does in "MÜLLER GmbH, Köln".
  struct Case {
    const char* text;
    bool description;
    QStringList ids;
  } cases[] = {
      // A lower-case umlaut finds the same word written with a capital first letter, not
      // the word spelled with the upper-case umlaut.
      {"müller", false, {"000004"}},
      {"MÜLLER", false, {"000002"}},
      {"Müller", false, {"000004"}},
      {"mueller", false, {"000003"}},
      {"HANS, berlin", false, {"000004"}},
      {"gmbh, k", false, {"000002"}},
      {"angebot", false, {}},              // only in notes
      {"angebot", true, {"000004", "000002"}},
      {"müller", true, {"000001"}},
      {"ARZT", true, {"000003"}},
      {"Nord", true, {}},                  // an empty note matches nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Open(QString::fromUtf8(c.text), c.description);
    form.btnSearchClick();
    EXPECT_EQ(Found(), c.ids);
  }
}

TEST_F(TermSearchDialog, DateRangeIncludesBothDaysWhole)
{
  Open("n"); // every contact above holds an "n"
  // The box is ticked at first, so this click unticks it. The pickers become usable with the timer
  // call that follows.
  form.CheckDateIgnore->PerformClick();
  form.Timer1Timer();
  EXPECT_TRUE(form.EditFirstDate->isEnabled());
  EXPECT_TRUE(form.EditLastDate->isEnabled());
  form.EditFirstDate->setDate(QDate(2025, 1, 5));
  form.EditLastDate->setDate(QDate(2025, 1, 10));
  form.btnSearchClick();
  // The 4th and the 11th are out; the 10th is in at 00:00 and at 23:30.
  EXPECT_EQ(Found(), (QStringList{"000002", "000005", "000003"}));

  form.EditFirstDate->setDate(QDate(2025, 1, 10));
  form.btnSearchClick();
  EXPECT_EQ(Found(), (QStringList{"000005", "000003"})) << "a range of one day";

  // The last date is still the 10th, so the range is now reversed.
  form.EditFirstDate->setDate(QDate(2025, 1, 11));
  form.btnSearchClick();
  EXPECT_EQ(Found(), QStringList{}) << "first after last finds nothing";
}

TEST_F(TermSearchDialog, DamagedDateIsSkippedOnlyByTheDateRange)
{
  // 31 February cannot be read as a date. Such a record is still found by its text, but no range
  // can contain it, not even the whole year used below.
  AppendTerms({Term("000006", "31.02.2025", "Team Süd"), Term("000007", "07.01.2025", "Team Ost")});
  Open("team");
  form.btnSearchClick();
  EXPECT_EQ(Found(), (QStringList{"000007", "000005", "000006"})) << "unreadable dates sort last";
  form.CheckDateIgnore->PerformClick();
  form.EditFirstDate->setDate(QDate(2025, 1, 1));
  form.EditLastDate->setDate(QDate(2025, 12, 31));
  form.btnSearchClick();
  EXPECT_EQ(Found(), (QStringList{"000007", "000005"})) << "the search goes on past the damaged record";
  // A damaged record is passed over silently; the user gets no message about it.
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

TEST_F(TermSearchDialog, IgnoreSearchesEveryDateAndDisablesThePickers)
{
  Open("n");
  ASSERT_TRUE(form.CheckDateIgnore->Checked());
  EXPECT_FALSE(form.EditFirstDate->isEnabled());
  EXPECT_FALSE(form.EditLastDate->isEnabled());
  // The pickers start on today's date, taken from the fake clock, although they are disabled.
  EXPECT_EQ(form.EditFirstDate->date(), fake.Clock.Today());
  EXPECT_EQ(form.EditLastDate->date(), fake.Clock.Today());
  form.btnSearchClick();
  EXPECT_EQ(Found(), (QStringList{"000004", "000002", "000005", "000003", "000001"}));
}

TEST_F(TermSearchDialog, SearchNeedsAText)
{
  Open("");
  EXPECT_FALSE(form.btnSearch->Enabled());
  // A direct call gets past the disabled button. The caption then keeps its opening text instead
  // of "Keine Termine gefunden", which shows that no search was run.
  form.btnSearchClick(); // the handler checks again
  EXPECT_EQ(form.VBoxSearchList->Caption(), "Gefundene Termine");
  EXPECT_EQ(Found(), QStringList{});
  form.EditSearchName->setText("x");
  form.Timer1Timer();
  EXPECT_TRUE(form.btnSearch->Enabled());
  EXPECT_EQ(form.EditSearchName->maxLength(), 60);
}

TEST_F(TermSearchDialog, CaptionCountsTheFoundAppointments)
{
  // German needs separate wording for none, one and several. "ll" finds three because "MÜLLER" is
  // folded, and "e" occurs in all five contacts.
  struct Case {
    const char* text;
    const char* caption;
  } cases[] = {
      {"Meier", "Keine Termine gefunden"},
      {"Ulm", "1 Termin gefunden"},
      {"ll", "3 Termine gefunden"},
      {"e", "5 Termine gefunden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Open(c.text);
    form.btnSearchClick();
    EXPECT_EQ(form.VBoxSearchList->Caption(), c.caption);
  }
}

TEST_F(TermSearchDialog, DeletingAnOpenedEntryRunsTheSearchAgain)
{
  Open("ll");
  form.btnSearchClick();
  ASSERT_EQ(Found(), (QStringList{"000004", "000002", "000003"}));
  // Row 1 is 000002, the second in date order.
  form.TermsSearchList->setCurrentRow(1);
  // Answers the question whether the appointment is really to be deleted.
  fake.Messages.Answers = {ID::YES};
  fake.Dialogs.Push([](QDialog& dialog) {
    // A cast to a reference throws if some other dialog was opened, so the test fails here instead
    // of going on with the wrong type.
    auto& edit = dynamic_cast<TFormTermEdit&>(dialog);
    edit.FormShow();
    EXPECT_EQ(edit.TermID, "000002");
    edit.btnDeleteClick();
    return edit.result();
  });
  // Sent straight to the list, so the window needs neither to be shown nor to have the focus.
  // sendEvent() does not take ownership, so the event may live on the stack.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(form.TermsSearchList, &enter);
  EXPECT_EQ(fake.Dialogs.Shown, QStringList{"FormTermEdit"});
  // The repeated search uses the same text, so only the deleted entry is missing and the caption
  // counts two.
  EXPECT_EQ(Found(), (QStringList{"000004", "000003"}));
  EXPECT_EQ(form.VBoxSearchList->Caption(), "2 Termine gefunden");
  EXPECT_TRUE(form.SearchTermsChange);

  // The edit dialog hands the activation back; the flag stays until the dialog opens anew.
  form.Timer1Timer();
  EXPECT_TRUE(form.SearchTermsChange);
  form.FormShow();
  // Opening anew clears the flag, the list and the caption, so the owner of the dialog has to read
  // SearchTermsChange before that.
  EXPECT_FALSE(form.SearchTermsChange);
  EXPECT_EQ(Found(), QStringList{});
  EXPECT_EQ(form.VBoxSearchList->Caption(), "Gefundene Termine");
}

TEST_F(TermSearchDialog, CancelledEditChangesNothing)
{
  Open("ll");
  form.btnSearchClick();
  form.TermsSearchList->setCurrentRow(0);
  fake.Dialogs.PushResult(MR::Cancel);
  // The double click is the second way to open an entry, beside the Enter key.
  emit form.TermsSearchList->itemDoubleClicked(form.TermsSearchList->item(0));
  EXPECT_EQ(fake.Dialogs.Shown, QStringList{"FormTermEdit"});
  EXPECT_EQ(CurrentTerm.Termin_ID, "000004") << "the row's record was loaded for the dialog";
  EXPECT_FALSE(form.SearchTermsChange);
  EXPECT_EQ(Found(), (QStringList{"000004", "000002", "000003"}));
}

TEST_F(TermSearchDialog, EntryGoneMeanwhileRefreshesInsteadOfOpening)
{
  Open("ll");
  form.btnSearchClick();
  form.TermsSearchList->setCurrentRow(0);
  ASSERT_TRUE(DeleteTerm("000004")); // the reminder program removed it
  // The list still shows the deleted record. OpenEntry has to find out that it is gone before a
  // dialog is run, then report it and search again.
  form.OpenEntry();
  EXPECT_TRUE(fake.Dialogs.Shown.isEmpty());
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, QString::fromUtf8(TermGoneText));
  EXPECT_EQ(Found(), (QStringList{"000002", "000003"}));
  EXPECT_TRUE(form.SearchTermsChange) << "the main window's views are stale too";
}

TEST_F(TermSearchDialog, LockedFileShowsTheErrorAndAnEmptyList)
{
  Open("ll");
  form.btnSearchClick();
  // The list is filled first, so that its being empty later proves it was cleared and not merely
  // never filled.
  ASSERT_EQ(Found().size(), 3);
  TLockHolder holder;
  if (!holder.Start())
    GTEST_SKIP() << "flock(1) is not installed";
  form.btnSearchClick();
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.contains("kann nicht geöffnet werden"));
  EXPECT_EQ(Found(), QStringList{});
  EXPECT_EQ(form.VBoxSearchList->Caption(), "Keine Termine gefunden");
  // The failed search must leave no trace of being busy: the progress panel is hidden and the
  // button can be used again.
  EXPECT_FALSE(form.PanelProgress->isVisible());
  form.Timer1Timer();
  EXPECT_TRUE(form.btnSearch->Enabled()) << "the user can try again";
}

TEST_F(TermSearchDialog, KeysOnTheShownDialog)
{
  // Real key clicks need a shown window with the focus set, unlike the event sent directly in the
  // deletion test.
  form.show();
  form.activateWindow();
  form.EditSearchName->setFocus();
  QTest::keyClicks(form.EditSearchName, "ll");
  QTest::keyClick(form.EditSearchName, Qt::Key_Return);
  EXPECT_EQ(Found(), (QStringList{"000004", "000002", "000003"})) << "Enter in the search text searches";

  form.TermsSearchList->setFocus();
  form.TermsSearchList->setCurrentRow(2);
  fake.Dialogs.PushResult(MR::Cancel);
  QTest::keyClick(form.TermsSearchList, Qt::Key_Return);
  EXPECT_EQ(fake.Dialogs.Shown, QStringList{"FormTermEdit"});
  // Row 2 is the third hit, 000003. CurrentTerm shows which record was loaded, even though the
  // dialog was cancelled.
  EXPECT_EQ(CurrentTerm.Termin_ID, "000003");

  QTest::keyClick(form.TermsSearchList, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), MR::Cancel);
}

TEST_F(TermSearchDialog, TypingAtOnceGoesIntoTheSearchWordEachTimeItOpens)
{
  // The same form is opened twice. On the second round the field must hold just "Arzt", so the
  // word from the first round may not be left in it.
  for (const char* word : {"Schneider", "Arzt"}) {
    SCOPED_TRACE(word);
    form.show();
    form.activateWindow();
    // QApplication::focusWidget() is null until the window is active, so the keys must wait for
    // that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(form.focusWidget(), form.EditSearchName);
    QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(word));
    EXPECT_EQ(form.EditSearchName->text(), QString::fromUtf8(word));
    EXPECT_EQ(form.ComboSearchType->currentIndex(), 0) << "the drop-down took none of the keys";
    // Leave the focus on the drop-down: the next opening still starts in the search word.
    form.ComboSearchType->setFocus();
    form.hide();
  }
}

TEST_F(TermSearchDialog, HelpAndScreenshot)
{
  form.show();
  form.EditSearchName->setText("n");
  form.btnSearchClick();
  form.TermsSearchList->setCurrentRow(1);
  // Lets pending layout and paint work finish, so that the picture shows the final state.
  QCoreApplication::processEvents();
  SaveScreenshot(form, "term-search");
  // The line folds the group of search fields away, and the second click brings it back.
  form.SnapLineSearch->DoClick();
  EXPECT_FALSE(form.GroupSearch->isVisible());
  QCoreApplication::processEvents();
  SaveScreenshot(form, "term-search-folded");
  form.SnapLineSearch->DoClick();
  EXPECT_TRUE(form.GroupSearch->isVisible());
  form.btnHelp->PerformClick();
  EXPECT_EQ(fake.Help.Contexts, std::vector<int>{1004});
  form.btnClose->PerformClick();
  EXPECT_EQ(form.result(), MR::Cancel);
  // Closing stops the timer, so it does not go on firing for a hidden dialog.
  EXPECT_FALSE(form.Timer1->isActive());
}

} // namespace
