// The groups and contact-log panes of the contacts tab and the tasks tab with its pin
// board, in the real main window, offscreen, on files written before the window starts.
#include "ContactRules.h"
#include "EMailUnit.h"
#include "FakeServices.h"
#include "FullTaskFile.h"
#include "FuncUnit.h"
#include "GroupRules.h"
#include "Guard.h"
#include "GroupsEditUnit.h"
#include "MarlevioGroupsTree.h"
#include "MarlevioListView.h"
#include "MarlevioMailList.h"
#include "MarlevioMeetList.h"
#include "MarlevioPinBoard.h"
#include "MarlevioTaskLW.h"
#include "MarlevioUnit.h"
#include "MeetEntrySteps.h"
#include "PinBoardEditUnit.h"
#include "PinRules.h"
#include "ScratchMount.h"
#include "TaskRules.h"
#include "TasksEditUnit.h"
#include "TestMain.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaDraw.h"
#include "VistaMenu.h"
#include "VistaPopupMenu.h"
#include "VistaQTabsControl.h"
#include "VistaTitleBar.h"

#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString Data() { return TestHome() + "/Documents/Marlevio/Daten/"; }

TContactData TaskContact(const QString& id, const QString& last, const QString& mail = QString())
{
  TContactData c;
  c.IDNr = id;
  c.Activ = true;
  c.Priority = "Normal";
  c.LastName = last;
  c.FirstName = "Anna";
  c.PLZ = "24103";
  c.Place = "Kiel";
  c.EMail = mail;
  return c;
}

class OrganizerPanes : public ::testing::Test {
protected:
  OrganizerPanes() { fake.Clock.Set(QDate(2017, 4, 3), QTime(14, 5)); }

  void Prepare(const std::function<void()>& more = {})
  {
    QDir(Data()).removeRecursively();
    EXPECT_TRUE(QDir().mkpath(Data()));
    SetDataFolder(Data());
    StartPassword.clear();
    CreateMissingDataFiles();
    for (const TContactData& c : {TaskContact("000001", "Berg", "anna@example.org"), TaskContact("000002", "Adler")})
      SaveContactRecord(c, c.IDNr);
    if (more)
      more();
  }

  std::unique_ptr<TFormMarlevio> Start(int tab)
  {
    auto form = std::make_unique<TFormMarlevio>();
    EXPECT_TRUE(form->FormCreate());
    form->resize(1200, 800);
    form->show();
    EXPECT_TRUE(form->FormShow());
    form->MarlevioMenu->SetTabIndex(tab);
    form->Timer1Timer();
    fake.Messages.Boxes.clear();
    return form;
  }

  // The group dialog answered with text ("<picture>#<name>") as if typed into it, then
  // "OK"; a null text leaves what the dialog opened with.
  static std::function<int(QDialog&)> GroupAnswer(const QString& text = {})
  {
    return [text](QDialog& d) {
      auto& f = static_cast<TFormGroupsEdit&>(d);
      if (!text.isNull())
        f.GroupsDiaName = text;
      f.show();
      f.btnOKClick();
      f.hide();
      return f.result();
    };
  }

  // The note dialog answered with text typed into its memo, then "Speichern".
  static std::function<int(QDialog&)> NoteAnswer(const QString& text)
  {
    return [text](QDialog& d) {
      auto& f = static_cast<TFormPinBoardEdit&>(d);
      f.show();
      f.MemoPin->setPlainText(text);
      f.btnOKClick();
      return f.result();
    };
  }

  // Closes the window as the program does at exit.
  static void Stop(std::unique_ptr<TFormMarlevio>& form)
  {
    form->FormDestroy();
    form.reset();
  }

  static void DropContact(TFormMarlevio& form, int row, int groupNode)
  {
    QMimeData data;
    data.setData(TMarlevioGroupsTree::ContactMimeType, form.ListViewContact->Row(row)->text(0).toLatin1());
    const QRect target = form.TreeViewGroups->visualItemRect(form.TreeViewGroups->GroupNode(groupNode));
    ASSERT_TRUE(form.TreeViewGroupsDragOver(form.ListViewContact, target.center()));
    form.TreeViewGroupsDragDrop(form.ListViewContact, target.center(), &data);
  }

  TFakeServices fake;
};

} // namespace

TEST_F(OrganizerPanes, GroupsStartAsTheDefaultsAndAreWrittenOnlyWhenChanged)
{
  Prepare();
  auto form = Start(1);
  EXPECT_EQ(form->TreeViewGroups->Groups(), DefaultGroups());
  EXPECT_EQ(form->VTitleBarGroups->Caption(), "Gruppen (5)");
  EXPECT_EQ(form->VTitleBarGroups->Legende(), QString::fromUtf8("Keine Gruppe gewählt"));
  Stop(form);
  EXPECT_FALSE(QFile::exists(GroupsFileName)); // nothing changed: still missing

  form = Start(1);
  // A new group whose name differs only in case is refused with the name as entered.
  fake.Dialogs.Push(GroupAnswer("2#FAMILIE"));
  form->popGroupsNewClick();
  EXPECT_EQ(fake.Messages.Last().Text, "Die Gruppe \"FAMILIE\" ist bereits vorhanden!");
  EXPECT_FALSE(QFile::exists(GroupsFileName)); // refused: nothing written
  fake.Dialogs.Push(GroupAnswer("4#Nachbarn"));
  form->popGroupsNewClick();
  EXPECT_EQ(LoadGroupsFile(GroupsFileName), form->TreeViewGroups->Groups()); // on the disk at once
  EXPECT_EQ(form->TreeViewGroups->GroupCount(), 6);
  EXPECT_EQ(form->VTitleBarGroups->Caption(), "Gruppen (6)");

  // Dropping a contact twice refuses the second time.
  DropContact(*form, 0, 5);
  ASSERT_EQ(form->TreeViewGroups->GroupNode(5)->childCount(), 1);
  EXPECT_EQ(form->TreeViewGroups->GroupNode(5)->child(0)->text(0), "000001#Anna Berg#24103 Kiel#anna@example.org");
  fake.Messages.Boxes.clear();
  DropContact(*form, 0, 5);
  EXPECT_EQ(form->TreeViewGroups->GroupNode(5)->childCount(), 1);
  EXPECT_EQ(fake.Messages.Last().Text,
            "Der Kontakt \"Anna Berg\" ist bereits in der Gruppe \"Nachbarn\" vorhanden!");
  DropContact(*form, 1, 5);

  // Changing the picture alone is accepted; confirming unchanged is refused.
  form->TreeViewGroups->SelectPos({5, -1});
  fake.Dialogs.Push(GroupAnswer()); // GroupsDiaName comes back as it went in
  form->popGroupsEditClick();
  EXPECT_EQ(fake.Messages.Last().Text, "Die Gruppe \"Nachbarn\" ist bereits vorhanden!");
  fake.Dialogs.Push(GroupAnswer("9#Nachbarn"));
  form->popGroupsEditClick();
  EXPECT_EQ(form->TreeViewGroups->GroupNode(5)->text(0), "9#Nachbarn");

  // The mail checks: a group without members gives the first notice.
  form->TreeViewGroups->SelectPos({1, -1});
  form->popGroupsMailClick();
  EXPECT_EQ(fake.Messages.Last().Text, QString::fromUtf8(NoGroupMembersText));
  form->TreeViewGroups->SelectPos({5, -1});
  EXPECT_EQ(form->GroupMailRecipientLines(), QStringList({"Anna Berg#anna@example.org"}));
  // A group with an address opens the mail window on its recipients' tab, holding only
  // the members that have an address.
  fake.Messages.Boxes.clear();
  struct {
    int Tab = -1;
    bool RecipientsShown = false;
    QStringList Recipients;
  } mail;
  fake.Dialogs.Push([&mail](QDialog& d) {
    auto& f = dynamic_cast<TFormEMail&>(d);
    f.show();
    mail.Tab = f.VTabsMail->TabIndex();
    mail.RecipientsShown = f.PanelMailTo->isVisible();
    mail.Recipients = f.ListBoxTo->Items();
    f.btnCloseClick();
    return MR::Cancel;
  });
  form->popGroupsMailClick();
  EXPECT_EQ(fake.Dialogs.Shown.count("FormEMail"), 1);
  EXPECT_EQ(mail.Tab, 1);
  EXPECT_TRUE(mail.RecipientsShown);
  EXPECT_EQ(mail.Recipients, QStringList({"Anna Berg#anna@example.org"}));
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  Stop(form);

  // After a restart everything is there.
  form = Start(1);
  ASSERT_EQ(form->TreeViewGroups->GroupCount(), 6);
  EXPECT_EQ(form->TreeViewGroups->GroupNode(5)->text(0), "9#Nachbarn");
  EXPECT_EQ(form->TreeViewGroups->GroupNode(5)->childCount(), 2);
}

// The group mail's two checks, each with its own notice and no mail window: a group
// without members, then one whose members have no address.
TEST_F(OrganizerPanes, TheGroupMailNeedsMembersAndThenAnAddress)
{
  Prepare();
  auto form = Start(1);
  fake.Dialogs.Push(GroupAnswer("4#Ohne Adresse"));
  form->popGroupsNewClick();
  ASSERT_EQ(form->ListViewContact->Row(1)->text(0), "000002"); // Adler, no address
  DropContact(*form, 1, 5);
  ASSERT_EQ(form->TreeViewGroups->GroupNode(5)->childCount(), 1);
  const struct {
    int group;
    const char* notice;
  } cases[] = {{1, NoGroupMembersText}, {5, NoGroupMailText}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    fake.Messages.Boxes.clear();
    form->TreeViewGroups->SelectPos({c.group, -1});
    form->popGroupsMailClick();
    ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
    EXPECT_EQ(fake.Messages.Last().Text, QString::fromUtf8(c.notice));
  }
  EXPECT_EQ(fake.Dialogs.Shown.count("FormEMail"), 0);
}

TEST_F(OrganizerPanes, TheContactLogAddsEditsAndDeletesRowByRow)
{
  Prepare();
  auto form = Start(1);
  form->SelectContactRow(0);
  ASSERT_EQ(form->FMeetContactID, "000001");
  AddMeetEntryThroughDialog(fake, *form, QStringLiteral("Anruf"));
  ASSERT_EQ(form->ListViewMeet->RowCount(), 1);
  EXPECT_EQ(form->ListViewMeet->Row(0)->text(1), "14:05");
  EXPECT_EQ(FileBytes(Data() + "000001.met").size(), 221);
  // Another process appends an entry: deleting the last row shown keeps that file.
  TMeetData other;
  other.Date = "04.04.2017";
  other.Time = "08:00";
  ASSERT_TRUE(AddMeet("000001", other));
  form->ListViewMeet->Row(0)->setSelected(true);
  fake.Messages.Answers.push_back(ID::YES);
  form->btnMeetDeleteClick();
  EXPECT_EQ(form->ListViewMeet->RowCount(), 0);
  EXPECT_EQ(FileBytes(Data() + "000001.met").size(), 221);
  // Shown again and deleted: the file holds no record and goes.
  form->FillMeetPane();
  ASSERT_EQ(form->ListViewMeet->RowCount(), 1);
  form->ListViewMeet->Row(0)->setSelected(true);
  fake.Messages.Answers.push_back(ID::YES);
  form->btnMeetDeleteClick();
  EXPECT_FALSE(QFile::exists(Data() + "000001.met"));
}

TEST_F(OrganizerPanes, TasksAreAddedSearchedFilteredAndAnEditOfAGoneTaskRefills)
{
  Prepare([] {
    CurrentTask = TTaskData{"000001", "Brief an Amt", "Normal", "0 %", "", ""};
    SaveTask("000001");
    CurrentTask = TTaskData{"000002", "BRIEF", "Dringend", "50 %", "", ""};
    SaveTask("000002");
    CurrentTask = TTaskData{"000003", "Anruf", "Dringend", "100 %", "", "01.04.2017"};
    SaveTask("000003");
  });
  auto form = Start(2);
  ASSERT_EQ(form->ListViewTasks->RowCount(), 3);
  form->EditSearchTasks->setText("brief");
  EXPECT_EQ(form->ListViewTasks->SelectedRows(), QList<int>({0, 1}));
  form->EditSearchTasks->setText("");
  EXPECT_TRUE(form->ListViewTasks->SelectedRows().isEmpty());

  form->ComboFilterTasks->setCurrentIndex(2);
  form->VCheckTasksCloseHide->SetChecked(true);
  form->ComboFilterTasksClick();
  ASSERT_EQ(form->ListViewTasks->RowCount(), 1);
  EXPECT_EQ(form->ListViewTasks->Row(0)->text(0), "000002");
  form->ComboFilterTasks->setCurrentIndex(0);
  form->VCheckTasksCloseHide->SetChecked(false);
  form->ComboFilterTasksClick();
  EXPECT_EQ(form->ListViewTasks->RowCount(), 3);

  fake.Dialogs.Push([](QDialog& d) {
    auto& f = static_cast<TFormTasksEdit&>(d);
    f.show();
    f.MemoDescription->setPlainText("Neu");
    f.btnOKClick();
    return f.result();
  });
  form->mTasksAddClick();
  ASSERT_EQ(form->ListViewTasks->RowCount(), 4);
  EXPECT_EQ(form->ListViewTasks->Row(3)->text(0), "000004");

  // The task of the selected row is removed by another window: the edit opens nothing.
  DeleteTask("000001");
  form->ListViewTasks->clearSelection();
  form->ListViewTasks->Row(0)->setSelected(true);
  form->Timer1Timer();
  const qsizetype shown = fake.Dialogs.Shown.size();
  form->mTasksEditClick();
  EXPECT_EQ(fake.Dialogs.Shown.size(), shown); // no dialog over a task that is gone
  EXPECT_EQ(form->ListViewTasks->RowCount(), 3);
  EXPECT_EQ(ReadTasks().size(), 3u);
}

TEST_F(OrganizerPanes, WithEveryTaskNumberTakenNewTaskRefusesBeforeItsDialog)
{
  QByteArray full;
  Prepare([&] { full = WriteFullTaskFile(TaskFileName); });
  ASSERT_FALSE(full.isEmpty());
  auto form = Start(2);
  const qsizetype shown = fake.Dialogs.Shown.size();
  form->mTasksAddClick();
  EXPECT_EQ(fake.Dialogs.Shown.size(), shown); // no dialog to type a task into
  ASSERT_FALSE(fake.Messages.Boxes.empty());
  EXPECT_EQ(fake.Messages.Last().Text, QString::fromUtf8(TaskListFullText));
  EXPECT_EQ(form->ListViewTasks->RowCount(), 100000);
  EXPECT_EQ(FileBytes(TaskFileName), full);

  // One number free again: the dialog opens as before.
  DeleteTask("000777");
  fake.Dialogs.PushResult(MR::Cancel);
  form->mTasksAddClick();
  EXPECT_EQ(fake.Dialogs.Shown.size(), shown + 1);
}

TEST_F(OrganizerPanes, PinBoardNotesPersistAndTheSecondClearingQuestionCanSayNo)
{
  Prepare([] {
    QStringList lines;
    for (int i = 0; i < 26; ++i)
      lines << QStringLiteral("1#10#%1#Notiz %2").arg(10 + i).arg(i);
    SavePinBoardFile(PinBoardFileName, lines);
  });
  auto form = Start(2);
  const QByteArray file = FileBytes(PinBoardFileName);
  EXPECT_EQ(form->PinBoard->CardCount(), 25);
  EXPECT_EQ(form->VTitleBarPinBoard->Legende(), "26 Notizen");
  form->popPinBoardNewClick(); // 26 lines: refused
  EXPECT_EQ(fake.Messages.Last().Text, QString::fromUtf8(PinBoardFullText));
  EXPECT_EQ(form->PinBoard->PinItems().size(), 26);

  fake.Messages.Answers = {ID::YES, ID::NO};
  form->popPinBoardClearClick();
  EXPECT_EQ(form->PinBoard->PinItems().size(), 26);
  EXPECT_EQ(FileBytes(PinBoardFileName), file);

  form->PinBoard->PinItemIndex = 2;
  fake.Messages.Answers = {ID::YES};
  form->popPinBoardDeleteClick();
  EXPECT_EQ(fake.Messages.Boxes.back().Text, "Soll die Notiz 3 entfernt werden?");
  EXPECT_EQ(form->PinBoard->PinItems().size(), 25);
  EXPECT_EQ(LoadPinBoardFile(PinBoardFileName), form->PinBoard->PinItems()); // on the disk at once

  fake.Messages.Answers = {ID::YES, ID::YES};
  form->popPinBoardClearClick();
  fake.Dialogs.Push([](QDialog& d) {
    auto& f = static_cast<TFormPinBoardEdit&>(d);
    f.show();
    f.MemoPin->setPlainText("Zahnarzt #2");
    f.btnOKClick();
    return f.result();
  });
  form->popPinBoardNewClick();
  EXPECT_EQ(form->PinBoard->PinItems(), QStringList({"1#10#10#Zahnarzt #2"}));
  EXPECT_EQ(form->VTitleBarPinBoard->Legende(), "1 Notiz");
  Stop(form);
  EXPECT_EQ(LoadPinBoardFile(PinBoardFileName), QStringList({"1#10#10#Zahnarzt #2"}));
  form = Start(2);
  EXPECT_EQ(form->PinBoard->CardCount(), 1);
}

// Each new note leaves the pin, the number and the first text line of every note before it
// in sight: the cards as the board places them, not what they show.
TEST_F(OrganizerPanes, ANewNoteLeavesTheFirstLineOfTheNotesBeforeInSight)
{
  Prepare();
  auto form = Start(2);
  for (const char* text : {"Erste Notiz", "Zweite Notiz", "Dritte Notiz"}) {
    fake.Dialogs.Push(NoteAnswer(QString::fromUtf8(text)));
    form->popPinBoardNewClick();
  }
  ASSERT_EQ(form->PinBoard->CardCount(), 3);
  // A card's text starts 24 pixels below its top, one line of the cards' font high.
  const int line = QFontMetrics(TahomaFont(8)).height();
  for (int under = 0; under < 3; ++under)
    for (int over = under + 1; over < 3; ++over) {
      const QRect card = form->PinBoard->Card(under)->geometry();
      const QRect firstLine(card.left() + 4, card.top() + 24, card.width() - 10, line);
      EXPECT_FALSE(form->PinBoard->Card(over)->geometry().intersects(firstLine))
          << "note " << over + 1 << " covers the first line of note " << under + 1;
    }
}

// Another organizer on the same data folder (a second PC of the office) writes its notes
// between this window's reads: every change here is made to the file as it is then, so
// both stay, and the window's half-second look shows the other's.
TEST_F(OrganizerPanes, AnotherOrganizersNotesStayAndAreShown)
{
  Prepare();
  auto form = Start(2);
  const auto typeNote = [&](const char* text) {
    fake.Dialogs.Push(NoteAnswer(QString::fromUtf8(text)));
    form->popPinBoardNewClick();
  };
  const auto otherNote = [](const char* text) {
    TPinChange add;
    add.Line = QStringLiteral("1#10#10#") + QString::fromUtf8(text);
    ChangePinBoardFile(PinBoardFileName, add);
  };
  const auto noteTexts = [](const QStringList& lines) {
    QStringList texts;
    for (const QString& l : lines)
      texts << PinNoteFromLine(l).Text;
    return texts;
  };
  typeNote("Notiz von A");
  otherNote("Notiz von B");
  // The look waits while a dialog is open.
  fake.Dialogs.Push([&](QDialog& d) {
    d.setWindowModality(Qt::ApplicationModal); // as the runner's exec() shows it
    d.show();
    form->ListFilesWatchTimer();
    EXPECT_EQ(form->PinBoard->PinItems().size(), 1);
    d.hide();
    return int(MR::Cancel);
  });
  form->popPinBoardNewClick();
  form->ListFilesWatchTimer();
  EXPECT_EQ(noteTexts(form->PinBoard->PinItems()), QStringList({"Notiz von A", "Notiz von B"}));
  EXPECT_EQ(form->VTitleBarPinBoard->Legende(), "2 Notizen");
  // Written before this window looked: the change is made to the file all the same.
  otherNote("Zweite von B");
  typeNote("Zweite von A");
  EXPECT_EQ(noteTexts(LoadPinBoardFile(PinBoardFileName)),
            QStringList({"Notiz von A", "Notiz von B", "Zweite von B", "Zweite von A"}));
  EXPECT_EQ(form->PinBoard->PinItems(), LoadPinBoardFile(PinBoardFileName));
  // The other's note under the new one leaves its first line in sight.
  const QStringList lines = form->PinBoard->PinItems();
  EXPECT_TRUE(PinPlaceFree(lines.mid(0, 3), PinPlace(PinNoteFromLine(lines[3])), TPinItem::TextLineHeight()));
  // A note the other removed while it was being edited here stays, as a note of its own.
  form->PinBoard->PinItemIndex = 1;
  ChangePinBoardFile(PinBoardFileName, [&] {
    TPinChange remove;
    remove.Kind = TPinChange::TKind::Remove;
    remove.Shown = lines[1];
    remove.Index = 1;
    return remove;
  }());
  fake.Dialogs.Push(NoteAnswer(QString::fromUtf8("Notiz von B, ergänzt")));
  form->popPinBoardEditClick();
  EXPECT_EQ(fake.Messages.Last().Text, QString::fromUtf8(PinNoteChangedElsewhereText));
  EXPECT_TRUE(noteTexts(LoadPinBoardFile(PinBoardFileName)).contains(QString::fromUtf8("Notiz von B, ergänzt")));

}

// Another workplace fills the board up while a note is typed here: the file cannot take
// it, so the box says the board is full and the dialog stays open with the text (a
// logout's "Ja" then keeps the session). Once a place is free, the same OK stores it.
TEST_F(OrganizerPanes, ANoteTheBoardHasNoRoomForMeanwhileStaysInItsDialog)
{
  const struct {
    const char* What;
    bool Edit;
  } rows[] = {{"a new note", false}, {"a note edited after the other removed it", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    Prepare([] { SavePinBoardFile(PinBoardFileName, {"1#10#10#Alt"}); });
    auto form = Start(2);
    const auto otherWorkplace = [&] {
      if (row.Edit) {
        TPinChange remove;
        remove.Kind = TPinChange::TKind::Remove;
        remove.Shown = QStringLiteral("1#10#10#Alt");
        remove.Index = 0;
        ChangePinBoardFile(PinBoardFileName, remove);
      }
      for (int i = int(LoadPinBoardFile(PinBoardFileName).size()); i < PinsMaxCount; ++i) {
        TPinChange add;
        add.Line = QStringLiteral("1#10#10#Von B %1").arg(i);
        ChangePinBoardFile(PinBoardFileName, add);
      }
    };
    bool keptOpen = false;
    QString kept;
    QByteArray fileMeanwhile, fileAfterOK;
    fake.Dialogs.Push([&](QDialog& d) {
      auto& f = static_cast<TFormPinBoardEdit&>(d);
      f.show();
      f.MemoPin->setPlainText(QStringLiteral("Zahnarzt"));
      otherWorkplace();
      fileMeanwhile = FileBytes(PinBoardFileName);
      f.Timer1Timer();
      f.btnOKClick();
      keptOpen = f.isVisible();
      kept = f.MemoPin->toPlainText();
      fileAfterOK = FileBytes(PinBoardFileName);
      // A place freed there: the same OK now stores the note.
      TPinChange remove;
      remove.Kind = TPinChange::TKind::Remove;
      remove.Shown = LoadPinBoardFile(PinBoardFileName).constLast();
      remove.Index = PinsMaxCount - 1;
      ChangePinBoardFile(PinBoardFileName, remove);
      f.btnOKClick();
      f.hide();
      return f.result();
    });
    if (row.Edit) {
      form->PinBoard->PinItemIndex = 0;
      form->popPinBoardEditClick();
    } else {
      form->popPinBoardNewClick();
    }
    EXPECT_TRUE(keptOpen) << "the dialog closed over a note the file did not take";
    EXPECT_EQ(kept, "Zahnarzt");
    ASSERT_FALSE(fake.Messages.Boxes.empty());
    EXPECT_EQ(fake.Messages.Boxes.front().Text, QString::fromUtf8(PinBoardFullText));
    EXPECT_EQ(fileAfterOK, fileMeanwhile);
    const QStringList stored = LoadPinBoardFile(PinBoardFileName);
    EXPECT_EQ(stored.size(), PinsMaxCount);
    EXPECT_EQ(PinNoteFromLine(stored.constLast()).Text, "Zahnarzt");
    EXPECT_EQ(form->PinBoard->PinItems(), stored);
    Stop(form);
  }
}

// The groups the same way.
TEST_F(OrganizerPanes, AnotherOrganizersGroupsStayAndAreShown)
{
  Prepare();
  auto form = Start(1);
  fake.Dialogs.Push(GroupAnswer("0#Gruppe A"));
  form->popGroupsNewClick();
  ChangeGroupsFile(GroupsFileName, {TGroupChange::TKind::AddGroup, {}, "0#Gruppe B"});
  form->ListFilesWatchTimer();
  EXPECT_EQ(form->TreeViewGroups->GroupCount(), 7);
  EXPECT_EQ(form->VTitleBarGroups->Caption(), "Gruppen (7)");
  ChangeGroupsFile(GroupsFileName, {TGroupChange::TKind::AddGroup, {}, "0#Gruppe C"});
  DropContact(*form, 0, 5); // onto "Gruppe A", with "Gruppe C" not yet shown here
  const TGroupList file = LoadGroupsFile(GroupsFileName);
  ASSERT_EQ(file.size(), 8);
  EXPECT_EQ(file[5].Text, "0#Gruppe A");
  EXPECT_EQ(file[5].Members.size(), 1);
  EXPECT_EQ(file[7].Text, "0#Gruppe C");
  EXPECT_EQ(form->TreeViewGroups->Groups(), file);
  // Renamed there while the dialog here was open: said, nothing changed.
  form->TreeViewGroups->SelectPos({6, -1});
  fake.Dialogs.Push([&](QDialog& d) {
    ChangeGroupsFile(GroupsFileName, {TGroupChange::TKind::EditGroup, "0#Gruppe B", "0#Gruppe Bern"});
    return GroupAnswer("0#Gruppe Basel")(d);
  });
  form->popGroupsEditClick();
  EXPECT_EQ(fake.Messages.Last().Text, GroupChangedElsewhereText("Gruppe B"));
  EXPECT_EQ(LoadGroupsFile(GroupsFileName)[6].Text, "0#Gruppe Bern");
  EXPECT_EQ(form->TreeViewGroups->Groups(), LoadGroupsFile(GroupsFileName));
}

// Every change of the pin board and the groups is written as it is made. On a folder
// that cannot be written it is refused with the reason: the board, the tree and the files
// stay as they were, and a dialog stays open with what was typed, to be saved once the
// folder can be written again.
TEST_F(OrganizerPanes, AListChangeOnAWriteProtectedFolderIsRefusedAndKeepsTheDialog)
{
  enum TKind { NoteDialog, GroupDialog, Command };
  struct TRow {
    const char* what;
    int tab;
    TKind kind;
    std::function<void(TFormMarlevio&)> act;
  };
  const TRow rows[] = {
      {"a new note", 2, NoteDialog, [](TFormMarlevio& f) { f.popPinBoardNewClick(); }},
      {"a changed note", 2, NoteDialog,
       [](TFormMarlevio& f) {
         f.PinBoard->PinItemIndex = 0;
         f.popPinBoardEditClick();
       }},
      {"a removed note", 2, Command,
       [](TFormMarlevio& f) {
         f.PinBoard->PinItemIndex = 0;
         f.popPinBoardDeleteClick();
       }},
      {"the board cleared", 2, Command, [](TFormMarlevio& f) { f.popPinBoardClearClick(); }},
      {"a new group", 1, GroupDialog, [](TFormMarlevio& f) { f.popGroupsNewClick(); }},
      {"a removed group", 1, Command,
       [](TFormMarlevio& f) {
         f.TreeViewGroups->SelectPos({0, -1});
         f.popGroupsDeleteClick();
       }},
      {"a contact dropped on a group", 1, Command, [](TFormMarlevio& f) { DropContact(f, 0, 1); }},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.what);
    TScratchMount medium(Data(), 1 << 20);
    if (!medium.Mounted())
      GTEST_SKIP() << "no medium of the test's own (mount needs root)";
    Prepare([] {
      SavePinBoardFile(PinBoardFileName, {"1#10#10#Alt"});
      SaveGroupsFile(GroupsFileName, DefaultGroups());
    });
    auto form = Start(row.tab);
    const QByteArray pins = FileBytes(PinBoardFileName);
    const QByteArray groups = FileBytes(GroupsFileName);
    const QStringList board = form->PinBoard->PinItems();
    const TGroupList tree = form->TreeViewGroups->Groups();
    ASSERT_TRUE(medium.MakeReadOnly());
    int firstResult = -1;
    QString kept;
    QStringList shownMeanwhile;
    TGroupList treeMeanwhile;
    const auto typeAndSave = [&](TNameDialog& d, QWidget* field, const std::function<void()>& type,
                                 const std::function<QString()> text) {
      d.show();
      type();
      d.Timer1Timer();
      d.btnOKClick();
      firstResult = d.result();
      kept = text();
      shownMeanwhile = form->PinBoard->PinItems();
      treeMeanwhile = form->TreeViewGroups->Groups();
      EXPECT_TRUE(field->isVisible());
      ASSERT_TRUE(medium.MakeWritable());
      d.btnOKClick();
      d.hide();
    };
    if (row.kind == NoteDialog)
      fake.Dialogs.Push([&](QDialog& d) {
        auto& f = static_cast<TFormPinBoardEdit&>(d);
        typeAndSave(f, f.MemoPin, [&] { f.MemoPin->setPlainText("Zahnarzt"); }, [&] { return f.MemoPin->toPlainText(); });
        return f.result();
      });
    if (row.kind == GroupDialog)
      fake.Dialogs.Push([&](QDialog& d) {
        auto& f = static_cast<TFormGroupsEdit&>(d);
        typeAndSave(f, f.EditGroupName, [&] { f.EditGroupName->setText("Kunden"); }, [&] { return f.EditGroupName->text(); });
        return f.result();
      });
    fake.Messages.Answers = {ID::YES, ID::YES};
    Guard([&] { row.act(*form); });
    const QStringList boxes = fake.Messages.Texts().filter("Marlevio.");
    ASSERT_EQ(boxes.size(), 1) << fake.Messages.Texts().join(" | ").toStdString();
    EXPECT_TRUE(boxes[0].contains("schreibgeschützt")) << boxes[0].toStdString();
    if (row.kind == Command) {
      EXPECT_EQ(FileBytes(PinBoardFileName), pins);
      EXPECT_EQ(FileBytes(GroupsFileName), groups);
      EXPECT_EQ(form->PinBoard->PinItems(), board);
      EXPECT_EQ(form->TreeViewGroups->Groups(), tree);
      continue;
    }
    EXPECT_EQ(firstResult, 0) << "the dialog closed on a list that was not written";
    EXPECT_EQ(kept, row.kind == NoteDialog ? "Zahnarzt" : "Kunden");
    EXPECT_EQ(shownMeanwhile, board) << "the board showed a note the file does not hold";
    EXPECT_EQ(treeMeanwhile, tree) << "the tree showed a group the file does not hold";
    // Saved again once the folder can be written: on the disk and shown.
    if (row.kind == NoteDialog) {
      EXPECT_NE(FileBytes(PinBoardFileName), pins);
      EXPECT_EQ(LoadPinBoardFile(PinBoardFileName), form->PinBoard->PinItems());
      EXPECT_TRUE(form->PinBoard->PinItems().join('|').contains("Zahnarzt"));
    } else {
      EXPECT_NE(FileBytes(GroupsFileName), groups);
      EXPECT_EQ(LoadGroupsFile(GroupsFileName), form->TreeViewGroups->Groups());
      EXPECT_EQ(form->TreeViewGroups->GroupCount(), int(tree.size()) + 1);
    }
  }
}
