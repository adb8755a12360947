// The program's start builds the contacts, tasks and documents tabs after the first paint
// of the appointments tab. Whatever reaches one of them earlier (opening it, a hot key on
// it, the birthday window of the first activation) finds it built and started, and what
// the user sees is the same as with the tabs built together with the window.
#include "BirthdayUnit.h"
#include "FakeServices.h"
#include "MarlevioBirthdayList.h"
#include "FuncUnit.h"
#include "MarlevioListView.h"
#include "MarlevioTaskLW.h"
#include "MarlevioDocuTree.h"
#include "MarlevioUnit.h"
#include "TestMain.h"
#include "VarUnit.h"
#include "VistaButtonBase.h"
#include "VistaTreeView.h"
#include "VistaCap.h"
#include "VistaGradPanel.h"
#include "VistaMenu.h"
#include "VistaPopMenu.h"
#include "VistaPopupMenu.h"
#include "VistaSimpleToolBar.h"
#include "VistaToolBar.h"
#include "VistaToolButton16.h"
#include "VistaToolButton32.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using TTabBuild = TFormMarlevio::TTabBuild;

const QDate TabBuildToday(2026, 12, 16);

TContactData TabBuildContact(const QString& id, const QString& last, const QDate& birthday = {})
{
  TContactData c;
  c.IDNr = id;
  c.Activ = true;
  c.Priority = "Normal";
  c.LastName = last;
  c.FirstName = "Jana";
  c.Place = "Kiel";
  if (birthday.isValid())
    c.BirthDate = birthday.toString("dd.MM.yyyy");
  return c;
}

class TabBuild : public ::testing::Test {
protected:
  TabBuild()
  {
    QDir(TestHome() + "/Documents").removeRecursively();
    QDir(TestHome() + "/.config").removeRecursively();
    QDir().mkpath(TestHome() + "/Documents/Marlevio/Daten");
    fake.Printers.Names = {"PDF"};
    fake.Clock.Set(TabBuildToday, QTime(9, 3));
    SetDataFolder(TestHome() + "/Documents/Marlevio/Daten/");
    StartPassword.clear();
    CreateMissingDataFiles();
    // Muster (earliest id) sorts first by name as well.
    SaveContactRecord(TabBuildContact("000001", "Muster"), "000001");
    SaveContactRecord(TabBuildContact("000002", "Neumann"), "000002");
    SaveContactRecord(TabBuildContact("000003", "Ohlsen"), "000003");
  }

  // The program's start up to the shown window, the events of the first paint not yet run.
  std::unique_ptr<TFormMarlevio> Start(TTabBuild build)
  {
    auto form = std::make_unique<TFormMarlevio>(nullptr, build);
    EXPECT_TRUE(form->FormCreate());
    EXPECT_TRUE(form->FormShow());
    form->resize(1000, 700);
    form->show();
    return form;
  }

  TFakeServices fake;
};

} // namespace

TEST_F(TabBuild, TheTabsFollowTheFirstPaintWithEveryStartUpStep)
{
  auto form = Start(TTabBuild::AfterFirstPaint);
  EXPECT_FALSE(form->TabsBuilt()) << "built only after the first paint";
  EXPECT_EQ(form->ListViewContact, nullptr);
  EXPECT_EQ(form->LabelStatusCount->Caption(), "3 Kontakte vorhanden") << "the status line counts at once";
  form->Timer1Timer(); // the enabling before the build finds nothing to write into

  ASSERT_TRUE(QTest::qWaitFor([&] { return form->TabsBuilt(); }, 5000));
  EXPECT_EQ(form->MarlevioMenu->TabIndex(), 0) << "the appointments tab stays in front";
  EXPECT_TRUE(form->PanelWeekPlan->isVisible());
  EXPECT_FALSE(form->PanelContact->isVisible());
  EXPECT_FALSE(form->VToolBarContact->isVisible());
  // FormCreate's and FormShow's steps of the three tabs have run.
  EXPECT_EQ(form->ListViewContact->RowCount(), 3);
  EXPECT_EQ(form->TreeViewDocuments->Directory(), DocDir);
  EXPECT_NE(form->ListViewTasks, nullptr);
  EXPECT_EQ(form->mContactAdd->Hint(), "Neuen Kontakt hinzufügen (Alt+H)") << "the contact bar is wired";
  EXPECT_EQ(form->mContactAdd->HotKey(), TVBHotKey::Alt_H);
  for (QWidget* menu : std::initializer_list<QWidget*>{form->VPopMenuContactExport, form->VPopMenuGroups,
                                                       form->VPopMenuPinBoard, form->VPopMenuDocuScan})
    EXPECT_TRUE(menu->isHidden()) << menu->metaObject()->className();
}

TEST_F(TabBuild, AHiddenTabOpenedBeforeThePaintIsBuiltStartedAndEnabled)
{
  const struct {
    int tab;
    const char* caption;
  } rows[] = {{1, " Kontakte"}, {2, " Aufgaben"}, {3, " Dokumente"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.tab);
    auto form = Start(TTabBuild::AfterFirstPaint);
    ASSERT_FALSE(form->TabsBuilt());
    form->MarlevioMenu->SetTabIndex(r.tab);
    ASSERT_TRUE(form->TabsBuilt());
    EXPECT_EQ(form->VCapHeader->Caption(), r.caption);
    QWidget* pages[] = {form->PanelWeekPlan, form->PanelContact, form->PanelTasks, form->PanelDocuments};
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(pages[i]->isVisible(), i == r.tab) << i;
    EXPECT_EQ(form->VToolBarContact->isVisible(), r.tab == 1);
    EXPECT_EQ(form->VToolBarTasks->isVisible(), r.tab == 2);
    EXPECT_EQ(form->VToolBarDocuRoot->isVisible(), r.tab == 3);
    EXPECT_FALSE(form->VPopMenuGroups->isVisible());
    EXPECT_FALSE(form->VPopMenuPinBoard->isVisible());
    EXPECT_EQ(form->ListViewContact->RowCount(), 3) << "the list is filled when its tab opens";
    EXPECT_EQ(form->LabelStatusCount->Caption(), "3 Kontakte vorhanden");
    EXPECT_EQ(form->TreeViewDocuments->Directory(), DocDir);
    // The enabling ran at the build, not at the timer's next tick.
    if (r.tab == 1) {
      EXPECT_EQ(form->mContactEdit->Enabled(), !form->ListViewContact->selectedItems().isEmpty());
    }
    if (r.tab == 2) {
      EXPECT_FALSE(form->VToolBarTasks->FToolButton[1]->Enabled()) << "no task selected";
    }
    // The step queued for after the paint finds the tabs built and builds nothing twice.
    QWidget* list = form->ListViewContact;
    QTest::qWait(50);
    EXPECT_EQ(form->ListViewContact, list);
  }
}

TEST_F(TabBuild, AContactHotKeyBeforeTheBuildRunsItsCommandOnce)
{
  const struct {
    Qt::Key key;
    const char* text;
    const char* dialog;
  } rows[] = {{Qt::Key_H, "h", "FormContact"}, {Qt::Key_G, "g", "FormBirthday"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.dialog);
    auto form = Start(TTabBuild::AfterFirstPaint);
    fake.Dialogs.Shown.clear();
    ASSERT_FALSE(form->TabsBuilt());
    // The user opens the tab and presses the key at once: the key is not lost.
    form->MarlevioMenu->SetTabIndex(1);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
    QKeyEvent press(QEvent::KeyPress, r.key, Qt::AltModifier, QString::fromLatin1(r.text));
    QApplication::sendEvent(target, &press);
    EXPECT_EQ(fake.Dialogs.Shown, QStringList{r.dialog});
  }
}

TEST_F(TabBuild, TheBirthdayOfTheFirstActivationSelectsItsContactInTheListNotYetBuilt)
{
  SaveContactRecord(TabBuildContact("000004", "Petersen", TabBuildToday.addYears(-40)), "000004");
  RemindBirthday = true;
  auto form = Start(TTabBuild::AfterFirstPaint);
  // The birthday window answers with the contact of today's birthday.
  int shown = 0;
  fake.Dialogs.Push([&](QDialog& d) {
    auto& f = dynamic_cast<TFormBirthday&>(d);
    ++shown;
    f.show();
    EXPECT_EQ(f.CVBirthdayList->count(), 1);
    f.CVBirthdayList->setCurrentRow(0);
    f.CVBirthdayListDblClick();
    f.hide();
    return f.result();
  });
  ASSERT_FALSE(form->TabsBuilt());
  form->CheckBirthdays();
  RemindBirthday = false;
  ASSERT_EQ(shown, 1);
  ASSERT_TRUE(form->TabsBuilt());
  ASSERT_FALSE(form->ListViewContact->selectedItems().isEmpty());
  EXPECT_EQ(CurrentContact.IDNr, "000004");
}

TEST_F(TabBuild, WhatTheUserSeesIsTheSameAsWithTheTabsBuiltAtOnce)
{
  // Settings of the contact list exist, as after any earlier run.
  {
    auto first = Start(TTabBuild::AtOnce);
    QTest::qWait(50);
  }
  QList<QImage> shots[2];
  for (TTabBuild build : {TTabBuild::AtOnce, TTabBuild::AfterFirstPaint}) {
    auto form = Start(build);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->TabsBuilt(); }, 5000));
    form->Timer1.stop();
    form->Timer1Timer();
    for (int tab : {0, 1, 2, 3}) {
      form->MarlevioMenu->SetTabIndex(tab);
      form->Timer1Timer();
      QTest::qWait(20);
      QImage shot = form->grab().toImage();
      // The drive tree lists the temporary folder, which other programs change meanwhile.
      if (tab == 3) {
        QPainter p(&shot);
        p.fillRect(QRect(form->TreeViewFiles->mapTo(form.get(), QPoint(0, 0)), form->TreeViewFiles->size()), Qt::black);
      }
      shots[build == TTabBuild::AtOnce ? 0 : 1] << shot;
    }
  }
  for (int tab = 0; tab < 4; ++tab) {
    SCOPED_TRACE(tab);
    EXPECT_EQ(shots[0][tab].size(), shots[1][tab].size());
    if (shots[0][tab] != shots[1][tab]) {
      shots[0][tab].save(QStringLiteral("%1/tabbuild-atonce-%2.png").arg(QDir::tempPath()).arg(tab));
      shots[1][tab].save(QStringLiteral("%1/tabbuild-later-%2.png").arg(QDir::tempPath()).arg(tab));
      ADD_FAILURE() << "the tab looks different when built later (pictures in the temporary folder)";
    }
  }
}
