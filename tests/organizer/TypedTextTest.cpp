// Letters the data files cannot hold, typed into every dialog of the organizer that stores
// typed text: the file gets the nearest letters, the save says so once, and the window
// shows what the file holds, not what was typed. Offscreen main window, fake services.
#include "AdminUnit.h"
#include "ContactUnit.h"
#include "FakeServices.h"
#include "FreshDataFolder.h"
#include "KVTDateEdit.h"
#include "KVTMaskEdit.h"
#include "FuncUnit.h"
#include "GroupRules.h"
#include "GroupsEditUnit.h"
#include "MarlevioGroupsTree.h"
#include "MarlevioListView.h"
#include "MarlevioListbox.h"
#include "MarlevioMeetList.h"
#include "MarlevioPinBoard.h"
#include "MarlevioTaskLW.h"
#include "MarlevioUnit.h"
#include "MeetEditUnit.h"
#include "PinBoardEditUnit.h"
#include "PinRules.h"
#include "TasksEditUnit.h"
#include "TermEditUnit.h"
#include "TermNewUnit.h"
#include "TermSearchUnit.h"
#include "TypedTextCases.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaMenu.h"
#include "VistaTitleBar.h"
#include "WeekPlanner.h"
#include "WeekPlannerBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The tests' one fixed day. The fake clock, the appointment that Start() stores and the end of the
// series all derive from it, so no result depends on the day the tests run.
const QDate TypedToday(2026, 12, 16);

// Every column of a list row.
QStringList RowColumns(const QTreeWidgetItem* row)
{
  QStringList texts;
  // A null row ends the loop at once and gives an empty list, so a missing row shows up as a
  // failed comparison and not as a crash.
  for (int c = 0; row && c < row->columnCount(); ++c)
    texts << row->text(c);
  return texts;
}

// What one dialog stored from the typed text (read back through the record codec) and
// what the window shows of it afterwards.
struct TTypedOutcome {
  QStringList Stored;
  // May stay empty: the test compares just what is in here, so OwnDataSaved, which has no window
  // text to offer, returns an empty list.
  QStringList Shown;
};

// Each helper below walks one dialog: it queues a script with Next(), calls the main window's
// handler that opens the dialog, then reads the record back from the file and the text from the
// window. The helpers need Start() to have run, and those that append find their record as the
// last one or by its new number.
class TypedTextSaves : public ::testing::Test {
public:
  TypedTextSaves()
  {
    fake.Clock.Set(TypedToday, QTime(9, 0));
    fake.Printers.Names = {"PDF"};
  }

  void Start()
  {
    // Must come before any record is written: in the empty folder the seeded contact is "000001",
    // and NewContact relies on the next one becoming "000002".
    FreshDataFolder();
    TContactData c;
    c.IDNr = "000001";
    c.Activ = true;
    c.LastName = "Berger";
    c.FirstName = "Anna";
    c.Place = "Kiel";
    SaveContactRecord(c, c.IDNr);
    TTermData t;
    t.Termin_ID = "000001";
    t.Termin_Date = DateToStr(TypedToday);
    // Occupies 14:00 to 14:30, clear of the times NewTerm enters (an end at 10:35, and 12:00 to
    // 12:30 for the series).
    t.Termin_Time = "14:00";
    t.Period = 30;
    t.Description = "Vorher";
    AppendTerms({t});
    // Created after the records are on disk, so that the window loads them on its way up.
    Form = std::make_unique<TFormMarlevio>();
    ASSERT_TRUE(Form->FormCreate());
    Form->resize(1200, 800);
    Form->show();
    ASSERT_TRUE(Form->FormShow());
    Form->MarlevioMenu->SetTabIndex(1);
    Form->Timer1Timer();
    // Messages from the start-up are dropped; the tests count the boxes of a single save.
    fake.Messages.Boxes.clear();
  }

  // The dialog the next RunModal shows gets the script.
  template <class TDialog>
  void Next(const std::function<void(TDialog&)>& fill)
  {
    // The script is captured by value because it runs later, when the dialog is shown; the
    // std::function passed in may be a temporary that is gone by then.
    fake.Dialogs.Push([fill](QDialog& d) {
      // A cast to a reference throws std::bad_cast if a different dialog opens, so a script cannot
      // fill the wrong one.
      auto& dialog = dynamic_cast<TDialog&>(d);
      dialog.show();
      fill(dialog);
      // show() does not block, so the script has already clicked its button here and result() is
      // what the caller gets as the outcome of the modal dialog.
      return dialog.result();
    });
  }

  TTypedOutcome NewContact(const QString& typed)
  {
    Next<TFormContact>([typed](TFormContact& f) {
      // One field of each page, the memo and the editable lists too.
      f.EditLastName->setText(typed);
      f.EditFirstName->setText(typed);
      f.EditStreet->setText(typed);
      f.EditPlace->setText(typed);
      f.EditJob->setText(typed);
      f.ComboTelNames[0]->setEditText(typed);
      f.ComboBankHolder->setEditText(typed);
      f.EditSelfDefStrings[0]->setText(typed);
      f.MemoDescription->setPlainText(typed);
      f.Timer1Timer();
      f.btnOKClick();
    });
    Form->mContactAddClick();
    // If nothing was saved, this gives an empty record, and the comparison with the expected text
    // fails instead of the access.
    const TContactData c = FindContact("000002").value_or(TContactData());
    const int row = Form->ListViewContact->RowCount() - 1;
    // The details title is read below, so the new row has to be selected first. section() keeps
    // the part before the first ", ": "Berger, Anna" would give "Berger".
    Form->SelectContactRow(row);
    return {{c.LastName, c.FirstName, c.Street, c.Place, c.Job, c.TelNames[0], c.BankHolder, c.SelfDef[0],
             c.Description},
            {Form->ListViewContact->Row(row)->text(3), Form->ListViewContact->Row(row)->text(4),
             Form->VTitleDetails->Legende().section(QStringLiteral(", "), 0, 0)}};
  }

  // Works on row 0, which must still be contact "000001", the record read back below; NewContact
  // puts its row at the end and leaves this one in place.
  TTypedOutcome EditedContact(const QString& typed)
  {
    Form->SelectContactRow(0);
    Form->Timer1Timer();
    Next<TFormContact>([typed](TFormContact& f) {
      f.EditFirstName->setText(typed);
      f.btnOKClick();
    });
    Form->mContactEditClick();
    const TContactData c = FindContact("000001").value_or(TContactData());
    return {{c.FirstName}, {Form->ListViewContact->Row(0)->text(4)}};
  }

  // Stores one appointment or, with series set, one for each of three days. The new ones are
  // recognised by comparing the file's numbers before and after, so earlier appointments do not
  // disturb the result.
  TTypedOutcome NewTerm(const QString& typed, bool series)
  {
    Form->MarlevioMenu->SetTabIndex(0);
    Next<TFormTermNew>([typed, series](TFormTermNew& f) {
      // Runs before the fields are filled, so nothing it presets can replace the typed values.
      f.FormShow();
      f.EditEndTime->setText("10:35");
      f.ComboContact->setEditText(typed);
      f.MemoNotiz->setPlainText(typed);
      if (series) {
        // Another hour than the single appointment: no overlap question.
        f.EditStartTime->setText("12:00");
        f.EditEndTime->setText("12:30");
        f.VCheckTermRepeat->SetChecked(true);
        f.ComboTermRepeatDays->setCurrentIndex(0);
        // The end date counts as a day of the series: 16, 17 and 18 December give three
        // appointments.
        f.EditTermRepeatDate->setDate(TypedToday.addDays(2));
      }
      f.btnOKClick();
    });
    // Taken before the dialog opens; whatever number is not in this list afterwards is new.
    const QStringList before = [] {
      QStringList ids;
      for (const TTermData& t : ReadTerms())
        ids << t.Termin_ID;
      return ids;
    }();
    Form->mTermAddClick();
    TTypedOutcome out;
    for (const TTermData& t : ReadTerms())
      if (!before.contains(t.Termin_ID)) {
        out.Stored << t.Contact << t.Description;
        if (const TTerminItem* box = Form->TermWeekPlan->FindTermin(t.Termin_ID))
          out.Shown << box->TerminData().Contact << box->TerminData().Description;
      }
    // Two texts per appointment, contact and note: 3 x 2 = 6 for the series, 2 for a single one.
    EXPECT_EQ(out.Stored.size(), series ? 6 : 2) << "the series runs for three days";
    return out;
  }

  TTypedOutcome EditedTerm(const QString& typed)
  {
    Form->MarlevioMenu->SetTabIndex(0);
    Next<TFormTermEdit>([typed](TFormTermEdit& f) {
      f.FormShow();
      f.ComboContact->setEditText(typed);
      f.MemoNotiz->setPlainText(typed);
      f.btnOKClick();
    });
    // Calls the planner's double-click handler directly with the item of the seeded appointment;
    // the queued script has run when it returns.
    Form->TermWeekPlan->OnTerminDblClick(Form->TermWeekPlan->FindTermin("000001"));
    const TTermData t = FindTerm("000001").value_or(TTermData());
    // Looked up again after the edit, so it does not matter whether the planner kept the item or
    // made a new one.
    const TTerminItem* box = Form->TermWeekPlan->FindTermin("000001");
    return {{t.Contact, t.Description},
            box ? QStringList{box->TerminData().Contact, box->TerminData().Description} : QStringList()};
  }

  TTypedOutcome NewTask(const QString& typed)
  {
    Form->MarlevioMenu->SetTabIndex(2);
    Next<TFormTasksEdit>([typed](TFormTasksEdit& f) {
      f.MemoDescription->setPlainText(typed);
      f.Timer1Timer();
      f.btnOKClick();
    });
    Form->mTasksAddClick();
    const QList<TTaskData> tasks = ReadTasks();
    const QString stored = tasks.isEmpty() ? QString() : tasks.last().Description;
    const QStringList shown = RowColumns(Form->ListViewTasks->Row(Form->ListViewTasks->RowCount() - 1));
    // The column is left open: if one holds exactly the stored text, that text is returned,
    // otherwise the whole row joined by '|', so that the failure message shows what the window
    // had.
    return {{stored}, {shown.contains(stored) ? stored : shown.join('|')}};
  }

  TTypedOutcome NewLogEntry(const QString& typed)
  {
    Form->MarlevioMenu->SetTabIndex(1);
    // The entry is filed under the selected contact, and row 0 is "000001", whose rows are read
    // back below.
    Form->SelectContactRow(0);
    Form->Timer1Timer();
    Next<TFormMeetEdit>([typed](TFormMeetEdit& f) {
      f.ComboMeetTyp->setEditText(typed);
      f.ComboMeetUser->setEditText(typed);
      f.MemoMeetNotiz->setPlainText(typed);
      f.btnOKClick();
    });
    Form->btnMeetAddClick();
    const QList<QStringList> rows = MeetListRows("000001");
    TTypedOutcome out;
    if (!rows.isEmpty())
      out.Stored = {rows.last()[2], rows.last()[4], rows.last()[5]};
    const QStringList shown = RowColumns(Form->ListViewMeet->Row(Form->ListViewMeet->RowCount() - 1));
    for (const QString& s : out.Stored)
      out.Shown << (shown.contains(s) ? s : shown.join('|'));
    return out;
  }

  TTypedOutcome NewGroup(const QString& typed)
  {
    Next<TFormGroupsEdit>([typed](TFormGroupsEdit& f) {
      f.EditGroupName->setText(typed);
      f.Timer1Timer();
      f.btnOKClick();
    });
    Form->popGroupsNewClick();
    const TGroupList groups = LoadGroupsFile(GroupsFileName);
    const int last = Form->TreeViewGroups->GroupCount() - 1;
    // GroupName() is applied to the file's text and to the tree node alike, so both sides are
    // reduced to the bare name before they are compared.
    return {{groups.isEmpty() ? QString() : GroupName(groups.last().Text)},
            {GroupName(Form->TreeViewGroups->GroupNode(last)->text(0))}};
  }

  TTypedOutcome NewNote(const QString& typed)
  {
    Form->MarlevioMenu->SetTabIndex(2);
    Next<TFormPinBoardEdit>([typed](TFormPinBoardEdit& f) {
      f.MemoPin->setPlainText(typed);
      f.Timer1Timer();
      f.btnOKClick();
    });
    Form->popPinBoardNewClick();
    const QStringList lines = LoadPinBoardFile(PinBoardFileName);
    const QStringList shown = Form->PinBoard->PinItems();
    // File and board both hold notes as encoded lines; each is decoded before its text is taken.
    return {{lines.isEmpty() ? QString() : PinNoteFromLine(lines.last()).Text},
            {shown.isEmpty() ? QString() : PinNoteFromLine(shown.last()).Text}};
  }

  TTypedOutcome OwnDataSaved(const QString& typed)
  {
    Next<TFormAdmin>([typed](TFormAdmin& f) {
      f.EditFirma->setText(typed);
      f.EditName->setText(typed);
      f.EditStreet->setText(typed);
      f.EditPlace->setText(typed);
      f.btnSaveClick();
    });
    Form->mAdminClick();
    // Emptied before loading, so the values returned come from the file and not from what the
    // dialog left in this global.
    OwnData = TOwnData();
    LoadOwnData();
    return {{OwnData.Firma, OwnData.Name, OwnData.Street, OwnData.Place}, {}};
  }

  // Declared before Form, so it is destroyed after it: the window can still reach the fake
  // services while it is torn down.
  TFakeServices fake;
  std::unique_ptr<TFormMarlevio> Form;
};

TEST_F(TypedTextSaves, EveryDialogStoresTheNearestLettersShowsThemAndSaysSoOnce)
{
  // The order matters: all rows run in the same folder and window. The new contact must come first
  // to get "000002", and the single appointment and the series share a day, hence their different
  // hours.
  const struct {
    const char* Dialog;
    std::function<TTypedOutcome(TypedTextSaves&, const QString&)> Run;
    const char* Place; // as the notice names what was saved
  } dialogs[] = {
      {"neuer Kontakt", [](TypedTextSaves& t, const QString& s) { return t.NewContact(s); }, "Im Kontakt"},
      {"Kontakt bearbeiten", [](TypedTextSaves& t, const QString& s) { return t.EditedContact(s); }, "Im Kontakt"},
      {"neuer Termin", [](TypedTextSaves& t, const QString& s) { return t.NewTerm(s, false); }, "Im Termin"},
      {"Terminserie", [](TypedTextSaves& t, const QString& s) { return t.NewTerm(s, true); }, "In den Terminen"},
      {"Termin bearbeiten", [](TypedTextSaves& t, const QString& s) { return t.EditedTerm(s); }, "Im Termin"},
      {"Aufgabe", [](TypedTextSaves& t, const QString& s) { return t.NewTask(s); }, "In der Aufgabe"},
      {"Kontaktprotokoll", [](TypedTextSaves& t, const QString& s) { return t.NewLogEntry(s); }, "In der Dokumentation"},
      {"Gruppe", [](TypedTextSaves& t, const QString& s) { return t.NewGroup(s); }, "In der Gruppe"},
      {"Notiz", [](TypedTextSaves& t, const QString& s) { return t.NewNote(s); }, "In der Notiz"},
      {"eigene Daten", [](TypedTextSaves& t, const QString& s) { return t.OwnDataSaved(s); }, "In den eigenen Daten"},
  };
  for (const TypedText::TCase& kind : TypedText::Cases) {
    SCOPED_TRACE(kind.Name);
    Start();
    for (const auto& dialog : dialogs) {
      SCOPED_TRACE(dialog.Dialog);
      fake.Messages.Boxes.clear();
      const TTypedOutcome out = dialog.Run(*this, kind.Typed);
      // Without this, a dialog that stored nothing would pass, since the loops below would have
      // nothing to compare.
      ASSERT_FALSE(out.Stored.isEmpty());
      for (const QString& stored : out.Stored)
        EXPECT_EQ(stored.toStdString(), kind.Stored.toStdString());
      for (const QString& shown : out.Shown)
        EXPECT_EQ(shown.toStdString(), kind.Stored.toStdString()) << "the window shows what the file holds";
      const QString notice = TypedText::Notice(kind, dialog.Place);
      // An empty notice means that the text is stored as typed, and then no box at all may appear.
      if (notice.isEmpty()) {
        EXPECT_TRUE(fake.Messages.Boxes.empty()) << fake.Messages.Texts().join(" | ").toStdString();
      } else {
        // One box per save, however many fields were fitted: NewContact alone fills nine. It has
        // to be an ASSERT because Last() is read next.
        ASSERT_EQ(fake.Messages.Boxes.size(), 1u) << fake.Messages.Texts().join(" | ").toStdString();
        EXPECT_EQ(fake.Messages.Last().Text, notice);
        // The mask 0xF0 leaves only the icon bits of the message box flags, so the button bits do
        // not affect the comparison.
        EXPECT_EQ(fake.Messages.Last().Flags & 0xF0, MB::ICONINFORMATION);
      }
    }
    Form->FormDestroy();
    // Released before the next Start(), which would otherwise build the new main window while the
    // old one still exists.
    Form.reset();
  }
}

// What a save fitted is found again by what was typed: every search fits its text as the
// saves do ("Yıldız" finds the stored "Yildiz"), in the contacts, the tasks and the
// appointment search.
TEST_F(TypedTextSaves, EverySearchFindsWhatTheFittingStored)
{
  for (const TypedText::TCase& kind : TypedText::Cases) {
    SCOPED_TRACE(kind.Name);
    Start();
    ASSERT_EQ(NewContact(kind.Typed).Stored.value(0), kind.Stored);
    ASSERT_EQ(NewTask(kind.Typed).Stored.value(0), kind.Stored);
    ASSERT_EQ(NewTerm(kind.Typed, false).Stored.value(0), kind.Stored);
    fake.Messages.Boxes.clear();

    Form->MarlevioMenu->SetTabIndex(1);
    // NewContact left its own row selected; without clearing it, the check below would pass even
    // if the search found nothing.
    Form->ListViewContact->clearSelection();
    Form->ComboSearchContact->setCurrentIndex(2); // "Name"
    Form->EditSearchContact->setText(kind.Typed);
    Form->btnSearchContactClick();
    EXPECT_TRUE(fake.Messages.Boxes.empty()) << fake.Messages.Texts().join(" | ").toStdString();
    const QList<QTreeWidgetItem*> contact = Form->ListViewContact->selectedItems();
    ASSERT_EQ(contact.size(), 1);
    EXPECT_EQ(contact.first()->text(0), "000002");

    Form->MarlevioMenu->SetTabIndex(2);
    Form->EditSearchTasks->setText(kind.Typed);
    // No button is clicked here: setting the text is itself what runs the task search and selects
    // the hit.
    const QList<QTreeWidgetItem*> task = Form->ListViewTasks->selectedItems();
    ASSERT_EQ(task.size(), 1);
    EXPECT_TRUE(RowColumns(task.first()).contains(kind.Stored)) << RowColumns(task.first()).join('|').toStdString();

    for (const int field : {0, 1}) { // contact, then note
      SCOPED_TRACE(field);
      TFormTermSearch search;
      search.show();
      search.ComboSearchType->setCurrentIndex(field);
      search.EditSearchName->setText(kind.Typed);
      search.btnSearchClick();
      // Only the new appointment holds the text; the seeded one has the note "Vorher" and must not
      // be listed.
      EXPECT_EQ(search.TermsSearchList->count(), 1);
    }
    EXPECT_TRUE(fake.Messages.Boxes.empty()) << fake.Messages.Texts().join(" | ").toStdString();
    Form->FormDestroy();
    Form.reset();
  }
}

// The letters load the logo by its stored path: a path the file cannot hold as it is is
// refused when it is chosen, and the stored one stays.
TEST_F(TypedTextSaves, OwnDataRefusesALogoPathTheFileCannotHold)
{
  Start();
  OwnData = TOwnData();
  // A known path in the file beforehand, so that it can be told apart from both the refused one
  // and an empty one.
  OwnData.Logo = "/home/logo.png";
  SaveOwnData();
  fake.FilterOpen.Answers = {QString::fromUtf8("/home/Ayşe/logo.png")};
  // Saves after the refusal on purpose: the save writes the own data again, and the old path has
  // to survive that too.
  Next<TFormAdmin>([](TFormAdmin& f) {
    f.btnOpenLogoClick();
    f.btnSaveClick();
  });
  Form->mAdminClick();
  // Exactly one box: the refusal when choosing. The save that follows adds none.
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, PathNotStorableText(QString::fromUtf8("/home/Ayşe/logo.png")));
  LoadOwnData();
  EXPECT_EQ(OwnData.Logo, "/home/logo.png");
  Form->FormDestroy();
}

} // namespace
