// Groups, contact log, tasks and pin board as a user walks them, on a real X server
// (xvfb-run, xcb): a group typed into its dialog, a contact dragged onto it with the
// mouse (real X events from xdotool, so Qt's own drag loop runs), a log entry, a task and
// a note typed in, the note dragged; after a restart everything is there, and both text
// files read by an independent reader. Pictures: <build>/screenshots/groups-*.png.
#include "BackupUnit.h"
#include "FakeServices.h"
#include "FuncUnit.h"
#include "GroupRules.h"
#include "GroupsEditUnit.h"
#include "MainWindowOnX.h"
#include "MarlevioGroupsTree.h"
#include "MarlevioListView.h"
#include "MarlevioMeetList.h"
#include "MarlevioPinBoard.h"
#include "MarlevioTaskLW.h"
#include "MarlevioUnit.h"
#include "MeetEditUnit.h"
#include "PinBoardEditUnit.h"
#include "TasksEditUnit.h"
#include "TestMain.h"
#include "UnderXvfb.h"
#include "VarUnit.h"
#include "MarlevioGroupsPics.h"
#include "MarlevioPinBox.h"
#include "VistaCheckBox.h"
#include "VistaMenu.h"
#include "VistaQTabsControl.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A real mouse drag on the X server from one global point to another; events flow
// while xdotool runs (Qt's drag loop reads them). Returns once dropped() says the drop has
// been handled: on a busy machine the last events arrive well after xdotool has ended.
void XDrag(const QPoint& from, const QPoint& to, const std::function<bool()>& dropped)
{
  const QPoint step = from + QPoint(12, 4);
  QProcess xdotool;
  xdotool.start("xdotool", {"mousemove", QString::number(from.x()), QString::number(from.y()), "sleep", "0.2",
                            "mousedown", "1", "sleep", "0.2", "mousemove", QString::number(step.x()),
                            QString::number(step.y()), "sleep", "0.3", "mousemove", QString::number(to.x()),
                            QString::number(to.y()), "sleep", "0.3", "mousemove", QString::number(to.x() + 1),
                            QString::number(to.y() + 1), "sleep", "0.2", "mousemove", QString::number(to.x()),
                            QString::number(to.y()), "sleep", "0.3", "mouseup", "1", "sleep", "0.2"});
  ASSERT_TRUE(xdotool.waitForStarted(5000));
  QElapsedTimer t;
  t.start();
  while (xdotool.state() != QProcess::NotRunning && t.elapsed() < StateDeadlineMs)
    QTest::qWait(20);
  EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
  EXPECT_TRUE(QTest::qWaitFor(dropped, StateDeadlineMs)) << "the drop did not arrive";
}

QString ReadWithPython(const QString& kind, const QString& file)
{
  QProcess reader;
  reader.start("/usr/bin/python3", {QStringLiteral(MARLEVIO_SOURCE_DIR) + "/tests/contacts/read_line_files.py", kind, file});
  EXPECT_TRUE(reader.waitForFinished(20000));
  EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  return QString::fromUtf8(reader.readAllStandardOutput());
}

std::unique_ptr<TFormMarlevio> StartWindow(TFakeServices& fake, int tab)
{
  auto form = std::make_unique<TFormMarlevio>();
  EXPECT_TRUE(StartMainWindowOnX(*form, fake, {.Tab = tab, .SettleMs = 100}));
  return form;
}

using GroupsEndToEnd = TOrganizerWalk;

TEST_F(GroupsEndToEnd, GroupDropLogTaskAndNoteSurviveARestart)
{
  fake.Clock.Set(QDate(2017, 4, 3), QTime(14, 5));
  // A data folder of its own: the other walks of this program leave theirs behind.
  FreshDataFolder();
  TContactData c;
  c.IDNr = "000001";
  c.Activ = true;
  c.Priority = "Normal";
  c.Firma = QString::fromUtf8("Nordlicht Segelmacherei");
  c.PLZ = "24105";
  c.Place = "Kiel";
  c.EMail = "hauke@nordlicht.example";
  SaveContactRecord(c, c.IDNr);

  auto form = StartWindow(fake, 1);
  // A group, typed into its dialog.
  fake.Dialogs.Push([&](QDialog& d) {
    auto& g = static_cast<TFormGroupsEdit&>(d);
    g.show();
    TypeInto(g.EditGroupName, QString::fromUtf8("Kunden Küste"), TFieldEntry::Focus);
    g.GroupSymbols->setFocus();
    QTest::keyClick(g.GroupSymbols, Qt::Key_Right);
    g.Timer1Timer();
    SnapWidget(g, "groups-dialog.png");
    g.btnOKClick();
    return g.result();
  });
  form->popGroupsNewClick();
  ASSERT_EQ(form->TreeViewGroups->GroupCount(), 6);

  // The contact dragged onto it with the mouse.
  form->SelectContactRow(0);
  QTest::qWait(100);
  QTreeWidgetItem* row = form->ListViewContact->Row(0);
  const QPoint from =
      form->ListViewContact->viewport()->mapToGlobal(form->ListViewContact->visualItemRect(row).center());
  QTreeWidgetItem* group = form->TreeViewGroups->GroupNode(5);
  const QPoint to = form->TreeViewGroups->viewport()->mapToGlobal(form->TreeViewGroups->visualItemRect(group).center());
  XDrag(from, to, [&] { return form->TreeViewGroups->GroupNode(5)->childCount() == 1; });
  ASSERT_EQ(form->TreeViewGroups->GroupNode(5)->childCount(), 1);
  EXPECT_EQ(form->TreeViewGroups->GroupNode(5)->child(0)->text(0),
            "000001#Nordlicht Segelmacherei#24105 Kiel#hauke@nordlicht.example");
  EXPECT_EQ(LoadGroupsFile(GroupsFileName), form->TreeViewGroups->Groups()) << "the drop is on the disk";

  // A log entry.
  fake.Dialogs.Push([&](QDialog& d) {
    auto& m = static_cast<TFormMeetEdit&>(d);
    m.show();
    m.ComboMeetTyp->setCurrentIndex(3);
    m.rbMeetToIn->SetRadioChecked();
    TypeInto(m.MemoMeetNotiz, QString::fromUtf8("Angebot für das Großsegel besprochen"), TFieldEntry::Focus);
    SnapWidget(m, "groups-meet-dialog.png");
    m.btnOKClick();
    return m.result();
  });
  form->Timer1Timer();
  form->btnMeetAddClick();
  ASSERT_EQ(form->ListViewMeet->RowCount(), 1);
  form->TreeViewGroups->SelectPos({5, 0});
  QTest::qWait(100);
  SnapWidget(*form, "groups-contacts-tab.png");

  // A task and a note.
  form->MarlevioMenu->SetTabIndex(2);
  QTest::qWait(100);
  fake.Dialogs.Push([&](QDialog& d) {
    auto& t = static_cast<TFormTasksEdit&>(d);
    t.show();
    TypeInto(t.MemoDescription, QString::fromUtf8("Segeltuch bestellen"), TFieldEntry::Focus);
    t.ComboPriority->setCurrentIndex(1);
    t.ComboComplete->setCurrentIndex(2);
    t.CheckTaskDate->SetChecked(true);
    t.Timer1Timer();
    SnapWidget(t, "groups-task-dialog.png");
    t.btnOKClick();
    return t.result();
  });
  form->mTasksAddClick();
  ASSERT_EQ(form->ListViewTasks->RowCount(), 1);
  fake.Dialogs.Push([&](QDialog& d) {
    auto& n = static_cast<TFormPinBoardEdit&>(d);
    n.show();
    TypeInto(n.MemoPin, QString::fromUtf8("Rückruf Hauke #2"), TFieldEntry::Focus);
    QTest::mouseClick(n.MarlevioPinBox1->Pin(2), Qt::LeftButton);
    n.Timer1Timer();
    SnapWidget(n, "groups-note-dialog.png");
    n.btnOKClick();
    return n.result();
  });
  form->popPinBoardNewClick();
  ASSERT_EQ(form->PinBoard->CardCount(), 1);
  TPinItem* card = form->PinBoard->Card(0);
  ASSERT_TRUE(card);
  QTest::qWait(100);
  const QPoint cardFrom = card->mapToGlobal(QPoint(60, 12));
  const QString dropped = QString::fromUtf8("3#80#130#Rückruf Hauke #2");
  XDrag(cardFrom, cardFrom + QPoint(70, 120), [&] { return form->PinBoard->PinItems().first() == dropped; });
  EXPECT_EQ(form->PinBoard->PinItems().first(), dropped);
  form->Timer1Timer();
  SnapWidget(*form, "groups-tasks-tab.png");
  form->FormDestroy();
  form.reset();

  // After a restart: everything is there.
  form = StartWindow(fake, 2);
  EXPECT_EQ(form->ListViewTasks->RowCount(), 1);
  EXPECT_EQ(form->PinBoard->PinItems(), QStringList({QString::fromUtf8("3#80#130#Rückruf Hauke #2")}));
  ASSERT_EQ(form->TreeViewGroups->GroupCount(), 6);
  EXPECT_EQ(form->TreeViewGroups->GroupNode(5)->text(0), QString::fromUtf8("1#Kunden Küste"));
  EXPECT_EQ(form->TreeViewGroups->GroupNode(5)->childCount(), 1);
  EXPECT_EQ(MeetListRows("000001").size(), 1);
  form->FormDestroy();
  form.reset();

  EXPECT_EQ(ReadWithPython("groups", GroupsFileName),
            QString::fromUtf8("1#Familie\n3#Freunde\n6#Hobby\n10#Beruf\n7#Verein\n1#Kunden Küste\n"
                              "  000001#Nordlicht Segelmacherei#24105 Kiel#hauke@nordlicht.example\n"));
  EXPECT_EQ(ReadWithPython("pins", PinBoardFileName), QString::fromUtf8("3|80|130|Rückruf Hauke #2\n"));
}

// A restore replaces the groups and the pin board the window holds: the program ends
// without writing its lists, so the files are the backup's.
TEST_F(GroupsEndToEnd, ARestoreAfterAGroupChangeLeavesTheBackupsFiles)
{
  fake.Clock.Set(QDate(2017, 4, 3), QTime(14, 5));
  const QString backupRoot = TestHome() + "/Sicherungen";
  QDir(backupRoot).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(backupRoot));
  FreshDataFolder();

  auto form = StartWindow(fake, 1);
  auto addGroup = [&](const QString& name) {
    fake.Dialogs.Push([name](QDialog& d) {
      auto& g = static_cast<TFormGroupsEdit&>(d);
      g.show();
      TypeInto(g.EditGroupName, name, TFieldEntry::Focus);
      g.Timer1Timer();
      g.btnOKClick();
      return g.result();
    });
    form->popGroupsNewClick();
  };
  auto addNote = [&](const QString& text) {
    fake.Dialogs.Push([text](QDialog& d) {
      auto& n = static_cast<TFormPinBoardEdit&>(d);
      n.show();
      TypeInto(n.MemoPin, text, TFieldEntry::Focus);
      n.Timer1Timer();
      n.btnOKClick();
      return n.result();
    });
    form->popPinBoardNewClick();
  };
  addGroup(QString::fromUtf8("Kunden Küste"));
  addNote(QString::fromUtf8("Segel prüfen"));
  ASSERT_EQ(form->TreeViewGroups->GroupCount(), 6);

  // The backup, through its window as the user fills it.
  fake.Dialogs.Push([&](QDialog& d) {
    auto& b = dynamic_cast<TFormBackup&>(d);
    b.show();
    b.EditBackupPath->setText(backupRoot);
    b.EditBackupName->setText("Montag");
    b.Timer1Timer();
    SnapWidget(b, "restore-backup-tab.png");
    b.btnOKClick();
    return b.result();
  });
  form->mBackupClick();
  const QString backup = backupRoot + "/Montag/";
  const QByteArray groupsBackup = FileBytes(backup + QFileInfo(GroupsFileName).fileName());
  const QByteArray pinsBackup = FileBytes(backup + QFileInfo(PinBoardFileName).fileName());
  // The lists are on the disk as they change, so the backup holds them.
  ASSERT_FALSE(groupsBackup.isEmpty());
  ASSERT_FALSE(pinsBackup.isEmpty());
  EXPECT_EQ(FileBytes(GroupsFileName), groupsBackup);
  EXPECT_EQ(FileBytes(PinBoardFileName), pinsBackup);

  // A change after the backup, then the restore from it.
  addGroup("Verein Nord");
  addNote("Neue Notiz");
  ASSERT_EQ(form->TreeViewGroups->GroupCount(), 7);
  fake.Dialogs.Push([&](QDialog& d) {
    auto& b = dynamic_cast<TFormBackup&>(d);
    b.show();
    // The change is on the disk: the files differ now.
    EXPECT_NE(FileBytes(GroupsFileName), groupsBackup);
    EXPECT_NE(FileBytes(PinBoardFileName), pinsBackup);
    b.VTabsBackup->SetTabIndex(1);
    b.EditRestorePath->setText(backup);
    b.Timer1Timer();
    QTest::qWait(50);
    SnapWidget(b, "restore-restore-tab.png");
    b.btnOKClick();
    return b.result();
  });
  form->mBackupClick();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, StateDeadlineMs)) << "the program ends after a restore";
  EXPECT_TRUE(fake.Messages.Last().Text.startsWith(QString::fromUtf8("Das Wiederherstellen der Daten ist abgeschlossen.")));
  form.reset(); // the window's end, as when the program quits

  EXPECT_EQ(FileBytes(GroupsFileName), groupsBackup);
  EXPECT_EQ(FileBytes(PinBoardFileName), pinsBackup);
  // The next start shows the backup's state.
  form = StartWindow(fake, 1);
  EXPECT_EQ(form->TreeViewGroups->GroupCount(), 6);
  EXPECT_EQ(form->PinBoard->CardCount(), 1);
  form->FormDestroy();
}

} // namespace
