/*
 * Tests the dialog that lists one contact's appointments. The fixture writes the same twelve
 * records to the appointment file before a test; Open hands the dialog a contact name and calls
 * FormShow, which reads the file and fills list, caption and legend. The tests then compare the
 * listed ids and the legend, or act on the list by key, double click and button. Message boxes,
 * nested dialogs and help calls end up in the fake services, where answers are queued beforehand
 * and calls are looked up afterwards.
 */
#include "ConTermsUnit.h"

#include "FakeServices.h"
#include "MarlevioListbox.h"
#include "TermEditUnit.h"
#include "TermListDialogFixture.h"
#include "TermSearchUnit.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using namespace TermListDialogFixture;

TTermData Done(TTermData term)
{
  term.Stamp = true;
  return term;
}

// The records vary in case, trailing text, leading space and umlauts, and their dates are not in
// id order, so a wrong match or a wrong sort order changes the list of ids.
const QList<TTermData> Terms = {
    Term("000001", "03.03.2026", "Meier, Hans, Berlin"),
    Term("000002", "02.03.2026", "MEIER, HANS, BERLIN"),
    Done(Term("000003", "15.06.2019", "meier, hans, berlin")), // past and done: still listed
    Term("000004", "02.03.2026", "Meier, Hans, Berlin (privat)"),
    Term("000005", "02.03.2026", "Meier anrufen"), // typed freely
    Term("000006", "02.03.2026", " Meier, Hans, Berlin"),
    Term("000007", "04.03.2026", "Müller, Köln"),
    Term("000008", "05.03.2026", "müller, köln"),
    Term("000009", "06.03.2026", "MÜLLER, KÖLN"),
    Term("000010", "06.03.2026", QString()),
    // Stored when a contact without a place still had ", " at its name's end, and since.
    Term("000011", "07.03.2026", "Neumann, Hans, "),
    Term("000012", "08.03.2026", "Neumann, Hans"),
};

class ConTermsDialog : public ::testing::Test {
protected:
  void SetUp() override { UseTermFile(Terms); }

  void Open(const QString& name)
  {
    // The name has to be set before FormShow, which builds the list from it. The window itself is
    // not shown here.
    form.ConTermsString = name;
    form.FormShow();
  }

  QStringList Listed() const { return ListedIds(*form.ConTermsSearchList); }

  TFakeServices fake;
  TFormConTerms form;
};

// The expected ids are in date order: 000003 is from 2019, 000002 from 02.03.2026 and 000001 from
// 03.03.2026. Umlauts are compared exactly, so "Müller, Köln" finds 000008 with its small m, but
// not 000009 with its capital Ü and Ö.
TEST_F(ConTermsDialog, ListsTheWholeNameWithOnlyAToZFolded)
{
  struct Case {
    const char* name;
    QStringList ids;
  } cases[] = {
      {"Meier, Hans, Berlin", {"000003", "000002", "000001"}},
      {"MEIER, hans, BERLIN", {"000003", "000002", "000001"}},
      {"Meier, Hans", {}}, // a part of the name is not the name
      {"Müller, Köln", {"000007", "000008"}},
      {"MÜLLER, KÖLN", {"000009"}},
      {"Meier anrufen", {"000005"}}, // only where a contact has exactly that name
      {"Neumann, Hans", {"000011", "000012"}},
      {"Neumann, Hans, ", {"000011", "000012"}},
      {"", {}},                      // no contact owns the appointments without contact
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(QString::fromUtf8(c.name));
    EXPECT_EQ(Listed(), c.ids);
    EXPECT_EQ(form.VTitleConTerms->Caption(), QString::fromUtf8(c.name));
  }
}

TEST_F(ConTermsDialog, LegendCountsTheAppointments)
{
  struct Case {
    const char* name;
    const char* legend;
  } cases[] = {
      {"Niemand, Nirgendwo", "Es wurden keine Termine zu diesem Kontakt gefunden."},
      {"MÜLLER, KÖLN", "Es wurde 1 Termin zu diesem Kontakt gefunden."},
      {"Müller, Köln", "Es wurden 2 Termine zu diesem Kontakt gefunden."},
      {"meier, hans, berlin", "Es wurden 3 Termine zu diesem Kontakt gefunden."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(QString::fromUtf8(c.name));
    EXPECT_EQ(form.VTitleConTerms->Legende(), c.legend);
  }
  EXPECT_EQ(form.windowTitle(), "Termine zum Kontakt");
}

TEST_F(ConTermsDialog, EditingAnEntryRebuildsTheListAndReportsTheChange)
{
  Open("Meier, Hans, Berlin");
  // Row 2 is the last of the three because the list is sorted by date.
  form.ConTermsSearchList->setCurrentRow(2); // 000001
  // Queued before the key press, since the edit dialog runs inside sendEvent. The script stands in
  // for the user.
  fake.Dialogs.Push([](QDialog& dialog) {
    auto& edit = dynamic_cast<TFormTermEdit&>(dialog);
    edit.FormShow();
    // The new name is no longer the contact's whole name, so the record has to leave the list:
    // three entries become two.
    edit.ComboContact->setEditText("Meier, Hans, Berlin (privat)");
    edit.btnOKClick();
    return edit.result();
  });
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier);
  QCoreApplication::sendEvent(form.ConTermsSearchList, &enter);
  EXPECT_EQ(fake.Dialogs.Shown, QStringList{"FormTermEdit"});
  EXPECT_EQ(Listed(), (QStringList{"000003", "000002"}));
  EXPECT_EQ(form.VTitleConTerms->Legende(), "Es wurden 2 Termine zu diesem Kontakt gefunden.");
  EXPECT_TRUE(form.ConTermsChange);

  // A cancelled edit keeps the flag as it is; opening the dialog anew clears it.
  form.ConTermsSearchList->setCurrentRow(0);
  fake.Dialogs.PushResult(MR::Cancel);
  emit form.ConTermsSearchList->itemDoubleClicked(form.ConTermsSearchList->item(0));
  EXPECT_TRUE(form.ConTermsChange);
  Open("Meier, Hans, Berlin");
  EXPECT_FALSE(form.ConTermsChange);
}

TEST_F(ConTermsDialog, NothingSelectedOpensNothing)
{
  // No record has this name, so the list is empty and there is no current row; both the key and
  // the direct call have to cope with that.
  Open("Nobody");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(form.ConTermsSearchList, &enter);
  form.OpenEntry();
  EXPECT_TRUE(fake.Dialogs.Shown.isEmpty());
  EXPECT_FALSE(form.ConTermsChange);
}

TEST_F(ConTermsDialog, LockedFileShowsTheErrorAndAnEmptyList)
{
  // Holds the lock on the appointment file from outside the dialog. SetUp has already written the
  // records, so the empty list below comes from the lock and not from missing data.
  TLockHolder holder;
  if (!holder.Start())
    GTEST_SKIP() << "flock(1) is not installed";
  Open("Meier, Hans, Berlin");
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u) << "one error, not one per activation";
  EXPECT_TRUE(fake.Messages.Last().Text.contains("kann nicht geöffnet werden"));
  // The mask keeps the icon bits of the message box flags, so the choice of buttons does not
  // matter here.
  EXPECT_EQ(fake.Messages.Last().Flags & 0xF0, MB::ICONSTOP);
  EXPECT_EQ(Listed(), QStringList{});
  EXPECT_EQ(form.VTitleConTerms->Legende(), "Es wurden keine Termine zu diesem Kontakt gefunden.");
  EXPECT_FALSE(form.PanelProgress->isVisible());
}

TEST_F(ConTermsDialog, HelpAndScreenshot)
{
  form.ConTermsString = "Meier, Hans, Berlin";
  form.show(); // loads the list
  EXPECT_EQ(Listed().size(), 3);
  form.ConTermsSearchList->setCurrentRow(0);
  // Lets pending events run first, so that the picture shows the selected row.
  QCoreApplication::processEvents();
  SaveScreenshot(form, "contact-terms");
  form.btnHelp->PerformClick();
  EXPECT_EQ(fake.Help.Contexts, std::vector<int>{1040});
  form.btnClose->PerformClick();
  EXPECT_EQ(form.result(), MR::Cancel);
}

} // namespace
