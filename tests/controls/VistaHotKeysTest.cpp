#include "ToolBarTestHelpers.h"
#include "VistaHotKeys.h"
#include "VistaPopMenu.h"
#include "VistaToolBar.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace ControlTest;
using namespace ToolBarTest;

namespace {

// The main window's situation: the same hot keys on the bars of two tabs, only one bar
// shown at a time, and an edit that has the focus.
struct TTwoTabs {
  TForm Form;
  TVistaToolBar* Terms = new TVistaToolBar(Form.get());
  TVistaToolBar* Tasks = new TVistaToolBar(Form.get());
  QLineEdit* Edit = new QLineEdit(Form.get());
  TCalls TermsNew, TasksNew, TasksPrint;

  TTwoTabs()
  {
    Terms->SetItems({"&Neuer Termin", "&Drucken"});
    Tasks->SetItems({"&Neue Aufgabe", "&Drucken"});
    Terms->move(8, 31);
    Tasks->move(8, 31);
    Edit->move(10, 200);
    Terms->FToolButton[0]->SetHotKey(TVBHotKey::Alt_N);
    Terms->FToolButton[0]->SetOnClick(TermsNew.Handler());
    Tasks->FToolButton[0]->SetHotKey(TVBHotKey::Alt_N);
    Tasks->FToolButton[0]->SetOnClick(TasksNew.Handler());
    Tasks->FToolButton[1]->SetHotKey(TVBHotKey::Alt_D);
    Tasks->FToolButton[1]->SetOnClick(TasksPrint.Handler());
    Terms->show();
    Tasks->hide();
    Edit->show();
    Edit->setFocus();
    QApplication::processEvents();
  }
  void Press(int key, Qt::KeyboardModifiers mods = Qt::AltModifier)
  {
    Key(QApplication::focusWidget() ? QApplication::focusWidget() : Form.get(), key, mods);
  }
};

} // namespace

TEST(VistaHotKeys, OnlyTheShownBarsButtonClicks)
{
  TTwoTabs f;
  ASSERT_TRUE(f.Edit->hasFocus());
  f.Press(Qt::Key_N);
  EXPECT_EQ(f.TermsNew.Count, 1);
  EXPECT_EQ(f.TasksNew.Count, 0);
  f.Press(Qt::Key_D);
  EXPECT_EQ(f.TasksPrint.Count, 0) << "its bar is hidden";

  f.Terms->hide();
  f.Tasks->show();
  f.Press(Qt::Key_N);
  EXPECT_EQ(f.TermsNew.Count, 1);
  EXPECT_EQ(f.TasksNew.Count, 1);

  // Two shown buttons with the same key both click on one press.
  f.Terms->show();
  f.Press(Qt::Key_N);
  EXPECT_EQ(f.TermsNew.Count, 2);
  EXPECT_EQ(f.TasksNew.Count, 2);
  EXPECT_TRUE(f.Edit->text().isEmpty()) << "the key typed nothing";
}

TEST(VistaHotKeys, DisabledButtonIgnoresItsKey)
{
  TTwoTabs f;
  f.Terms->FToolButton[0]->SetEnabled(false);
  f.Press(Qt::Key_N);
  EXPECT_EQ(f.TermsNew.Count, 0);
  f.Terms->FToolButton[0]->SetEnabled(true);
  f.Press(Qt::Key_N);
  EXPECT_EQ(f.TermsNew.Count, 1);
}

TEST(VistaHotKeys, WhichKeysCount)
{
  TForm form;
  auto* bar = new TVistaToolBar(form.get());
  bar->SetItems({"Hilfe", "Info", "Beenden", "Export"});
  TCalls f1, f10, letter;
  bar->FToolButton[0]->SetHotKey(TVBHotKey::Alt_F1);
  bar->FToolButton[0]->SetOnClick(f1.Handler());
  bar->FToolButton[1]->SetHotKey(TVBHotKey::Alt_F10);
  bar->FToolButton[1]->SetOnClick(f10.Handler());
  bar->FToolButton[2]->SetHotKey(TVBHotKey::Alt_B);
  bar->FToolButton[2]->SetOnClick(letter.Handler());
  bar->show();
  QApplication::processEvents();

  struct {
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Mods;
    int F1, F10, Letter;
  } rows[] = {
      {"Alt+F1", Qt::Key_F1, Qt::AltModifier, 1, 0, 0},
      {"F1 alone is help, not a hot key", Qt::Key_F1, Qt::NoModifier, 0, 0, 0},
      {"F10 alone is a system key", Qt::Key_F10, Qt::NoModifier, 0, 1, 0},
      {"Alt+F10", Qt::Key_F10, Qt::AltModifier, 0, 1, 0},
      {"Alt+B", Qt::Key_B, Qt::AltModifier, 0, 0, 1},
      {"Shift is not examined", Qt::Key_B, Qt::AltModifier | Qt::ShiftModifier, 0, 0, 1},
      {"B alone types", Qt::Key_B, Qt::NoModifier, 0, 0, 0},
      {"AltGr (Ctrl+Alt) types", Qt::Key_B, Qt::AltModifier | Qt::ControlModifier, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    f1 = {};
    f10 = {};
    letter = {};
    bar->FToolButton[0]->SetOnClick(f1.Handler());
    bar->FToolButton[1]->SetOnClick(f10.Handler());
    bar->FToolButton[2]->SetOnClick(letter.Handler());
    Key(form.get(), r.Key, r.Mods);
    EXPECT_EQ(f1.Count, r.F1);
    EXPECT_EQ(f10.Count, r.F10);
    EXPECT_EQ(letter.Count, r.Letter);
  }
}

TEST(VistaHotKeys, EachWindowKeepsItsOwnKeys)
{
  TTwoTabs main;
  // A dialog owned by the main window, with the same hot key.
  auto* dialog = new QWidget(main.Form.get(), Qt::Dialog);
  dialog->resize(300, 100);
  auto* bar = new TVistaToolBar(dialog);
  bar->SetItems({"&Neu"});
  TCalls dialogNew;
  bar->FToolButton[0]->SetHotKey(TVBHotKey::Alt_N);
  bar->FToolButton[0]->SetOnClick(dialogNew.Handler());
  ShowActive(dialog);

  Key(dialog, Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(dialogNew.Count, 1);
  EXPECT_EQ(main.TermsNew.Count, 0);
  Key(main.Form.get(), Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(dialogNew.Count, 1);
  EXPECT_EQ(main.TermsNew.Count, 1);
}

TEST(VistaHotKeys, MenuEntryWithAHotKey)
{
  TForm form;
  auto* menu = new TVistaPopMenu(form.get());
  menu->SetItems({" Word-Dokument#Aktuelle Kontaktdaten nach Word"});
  TCalls word;
  menu->FPopButton[0]->SetHotKey(TVBHotKey::Alt_W);
  menu->FPopButton[0]->SetOnClick(word.Handler());
  Key(form.get(), Qt::Key_W, Qt::AltModifier);
  EXPECT_EQ(word.Count, 0) << "a hidden menu's entries do not click";
  menu->show();
  Key(form.get(), Qt::Key_W, Qt::AltModifier);
  EXPECT_EQ(word.Count, 1);
  EXPECT_TRUE(menu->isVisible()) << "a key with Alt does not close the menu";
}

// A command that opens a modal dialog moves the focus while it runs; when it returns the
// focus may sit on a parent of the widget the key came to. Qt hands a key that widget did
// not take to its parents in turn, and none of them may offer it again: one press, one
// click. Nor may a focused edit type the letter of a key that ran its command.
TEST(VistaHotKeys, AKeyThatRanItsCommandGoesNoFurther)
{
  TTwoTabs f;
  auto* box = new QWidget(f.Form.get());
  box->setFocusPolicy(Qt::StrongFocus);
  auto* inner = new QWidget(box); // takes no keys, as the planner's page
  inner->setFocusPolicy(Qt::StrongFocus);
  box->show();
  QApplication::setActiveWindow(f.Form.get());
  inner->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), inner);
  int clicks = 0;
  f.Terms->FToolButton[0]->SetOnClick([&](QObject*) {
    ++clicks;
    box->setFocus(); // where the focus came back to after the dialog
  });
  QKeyEvent press(QEvent::KeyPress, Qt::Key_N, Qt::AltModifier, QStringLiteral("n"));
  QApplication::sendEvent(inner, &press);
  EXPECT_EQ(clicks, 1);

  f.Edit->setFocus();
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_N, Qt::AltModifier, QStringLiteral("n"));
  QApplication::sendEvent(f.Edit, &typed);
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(f.Edit->text().isEmpty());

  // A held key repeats its press: the repeats run nothing.
  inner->setFocus();
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_N, Qt::AltModifier, QStringLiteral("n"), true);
  QApplication::sendEvent(inner, &repeat);
  EXPECT_EQ(clicks, 2);
}
