// The main window's hot keys pressed as a user presses them, on a real X server
// (xvfb-run, xcb, keys sent through XTest by xdotool), tab by tab: every press runs its
// command once, a dialog it opens is closed with a real Escape, and nothing acts after
// the dialog has closed.
#include "FakeServices.h"
#include "MainWindowOnX.h"
#include "MarlevioUnit.h"
#include "TestMain.h"
#include "UnderXvfb.h"
#include "VistaButtonBase.h"
#include "VistaDefs.h"
#include "VistaMenu.h"
#include "VistaPopMenu.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <set>

namespace {

// xdotool types into the window that has the X focus, as the keyboard does. The window
// is given the focus first: without a window manager nothing else would, after a dialog.
// Under a window manager on a busy machine a window just shown may refuse the focus for a
// moment (still being framed); the focus is asked again then, and the key is sent only
// once the window has it, so a key is never sent twice.
void SendKeys(QWidget* window, const QString& keys)
{
  const QStringList focus = {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                             QString::number(window->winId())};
  bool focused = false;
  QElapsedTimer asked;
  asked.start();
  while (!focused && asked.elapsed() < StateDeadlineMs) {
    focused = QProcess::execute(QStringLiteral("xdotool"), focus) == 0;
    if (!focused)
      QTest::qWait(100);
  }
  ASSERT_TRUE(focused) << "no focus for " << keys.toStdString();
  ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}), 0) << keys.toStdString();
}

QString KeyName(TVBHotKey key)
{
  const int qt = VBHotKeyToQtKey(key);
  if (qt >= Qt::Key_F1 && qt <= Qt::Key_F10)
    return QStringLiteral("F%1").arg(qt - Qt::Key_F1 + 1);
  return QString(QChar(qt)).toLower();
}

// Counts the marker keys (a lone Shift) that reach the program's windows.
class TMarkerKeys final : public QObject {
public:
  int Count = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // Once per key: at its window, before Qt hands it on to the widgets.
    if (event->type() == QEvent::KeyPress && watched->isWindowType() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Shift)
      ++Count;
    return false;
  }
};

// What the commands showed so far: the forms, the message boxes and the file choosers.
struct TSeen {
  const TFakeServices& Fake;
  qsizetype Count() const
  {
    return Fake.Dialogs.Shown.size() + qsizetype(Fake.Messages.Boxes.size()) + qsizetype(Fake.FileDialogs.Calls.size());
  }
};

class HotKeysUnderX : public TOrganizerWalk {
protected:
  std::unique_ptr<TFormMarlevio> form;
  TMarkerKeys markers;

  void TearDown() override { qApp->removeEventFilter(&markers); }

  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(TOrganizerWalk::SetUp());
    fake.Clock.Set(QDate(2026, 12, 16), QTime(9, 3));
    form = std::make_unique<TFormMarlevio>();
    // The pause: the first activation's checks.
    ASSERT_TRUE(StartMainWindowOnX(
        *form, fake, {.Size = {1000, 700}, .FormShow = false, .WaitActive = true, .SettleMs = 200}));
    fake.Dialogs.Shown.clear();
    qApp->installEventFilter(&markers);
    // Every form a command opens is shown for real, modal as RunModal shows it, and
    // closed by a real Escape typed into it.
    for (int i = 0; i < 100; ++i)
      fake.Dialogs.Push([](QDialog& d) {
        d.setWindowModality(Qt::ApplicationModal);
        d.show();
        // Without a window manager nothing gives a new window the keyboard by itself.
        d.activateWindow();
        if (!QTest::qWaitForWindowActive(&d, StateDeadlineMs))
          ADD_FAILURE() << d.objectName().toStdString() << " did not become active";
        SendKeys(&d, QStringLiteral("Escape"));
        if (!QTest::qWaitFor([&] { return !d.isVisible(); }, StateDeadlineMs)) {
          ADD_FAILURE() << "Escape did not close " << d.objectName().toStdString();
          d.reject();
        }
        return d.result();
      });
  }

  // The hot keys of the buttons shown now, each with the number of those that are
  // enabled (a disabled one must do nothing).
  std::map<QString, int> ShownHotKeys() const
  {
    std::map<QString, int> keys;
    for (TVistaCommandButton* b : form->findChildren<TVistaCommandButton*>())
      if (b->HotKey() != TVBHotKey::None && b->isVisible())
        keys[KeyName(b->HotKey())] += b->Enabled() ? 1 : 0;
    return keys;
  }

  // A command that drops down its list ("Scannen", "Export") shows that instead of a
  // window; the lists dropped down now, closed again.
  QStringList DroppedMenus() const
  {
    QStringList shown;
    for (QWidget* menu : std::initializer_list<QWidget*>{form->VPopMenuDocuScan, form->VPopMenuContactExport})
      if (menu && menu->isVisible()) {
        shown << QStringLiteral("menu: ") + menu->objectName();
        menu->hide();
      }
    return shown;
  }

  // Waits until every event of the keys sent before has been handled: a marker key (a lone
  // Shift, bound to nothing) follows them through the X server, which keeps the order of
  // the events as Qt does; then a short pause for what their handling posted. A repeat of
  // a command by a key's other events (its release, Alt's release, a second delivery) has
  // come by then. Without the marker (a window that does not get the focus) the wait ends
  // at the deadline, which a busy machine needs for a marker that is only late.
  void WaitForTheKeysHandled()
  {
    const int before = markers.Count;
    SendKeys(form.get(), QStringLiteral("shift"));
    if (!QTest::qWaitFor([&] { return markers.Count > before; }, StateDeadlineMs))
      qInfo("no marker key arrived; waited the whole deadline");
    QTest::qWait(150);
  }

  // Presses Alt and the key once; what it showed, once a repeat of the command would have
  // come.
  QStringList Press(const QString& key, bool expectsOne = true)
  {
    const TSeen seen{fake};
    const qsizetype before = seen.Count();
    const qsizetype formsBefore = fake.Dialogs.Shown.size();
    const size_t boxesBefore = fake.Messages.Boxes.size();
    const size_t choosersBefore = fake.FileDialogs.Calls.size();
    SendKeys(form.get(), QStringLiteral("alt+") + key);
    const auto menuDropped = [&] {
      return (form->VPopMenuDocuScan && form->VPopMenuDocuScan->isVisible()) ||
             (form->VPopMenuContactExport && form->VPopMenuContactExport->isVisible());
    };
    if (expectsOne && !QTest::qWaitFor([&] { return seen.Count() > before || menuDropped(); }, StateDeadlineMs))
      ADD_FAILURE() << "Alt+" << key.toStdString() << " showed nothing";
    // Looked at before the marker, which could close a list that has the keyboard.
    QStringList menus = DroppedMenus();
    WaitForTheKeysHandled();
    menus << DroppedMenus();
    QStringList shown = fake.Dialogs.Shown.mid(formsBefore);
    for (size_t i = boxesBefore; i < fake.Messages.Boxes.size(); ++i)
      shown << QStringLiteral("box: ") + fake.Messages.Boxes[i].Text;
    // A chooser that is cancelled (the fake answers nothing) ends the command there.
    for (size_t i = choosersBefore; i < fake.FileDialogs.Calls.size(); ++i)
      shown << QStringLiteral("file: ") + fake.FileDialogs.Calls[i].Filter;
    shown << menus;
    return shown;
  }
};

TEST_F(HotKeysUnderX, EachPressRunsItsCommandOnceOnEveryTab)
{
  // What the appointments tab's keys open; the other tabs' commands are counted by what
  // they show (a form, a box, a file chooser or a dropped-down list).
  const std::map<QString, QString> termine = {
      {"n", "FormTermNew"}, {"s", "FormTermSearch"}, {"b", "FormTermsCleaner"}, {"c", "FormTermsConfig"}};
  const char* tabs[] = {"Termine", "Kontakte", "Aufgaben", "Dokumente"};
  int pressed = 0;
  for (int tab = 0; tab < 4; ++tab) {
    SCOPED_TRACE(tabs[tab]);
    form->MarlevioMenu->SetTabIndex(tab);
    form->Timer1Timer();
    QCoreApplication::processEvents();
    for (const auto& [key, enabled] : ShownHotKeys()) {
      SCOPED_TRACE(("Alt+" + key).toStdString());
      EXPECT_LE(enabled, 1) << "one button per key on a tab";
      QStringList shown = Press(key, enabled > 0);
      // The preview, opened on the folder the documents tab shows (one without pictures
      // here), says so itself: its notice belongs to the one command.
      if (shown.size() == 2 && shown[0] == QLatin1String("FormThumbsViewer"))
        shown.removeAll(QStringLiteral("box: Es wurden keine Dateien für die Vorschau gefunden."));
      ++pressed;
      ASSERT_EQ(shown.size(), enabled) << shown.join(" | ").toStdString();
      if (enabled && tab == 0 && termine.count(key)) {
        EXPECT_EQ(shown[0], termine.at(key));
      }
    }
  }
  // Six keys on "Termine", nine on "Kontakte", four on "Aufgaben", seven on "Dokumente".
  EXPECT_EQ(pressed, 26);
}

TEST_F(HotKeysUnderX, AfterADialogClosedTheWindowAnswersTheMouseAndKeysAsBefore)
{
  EXPECT_EQ(Press("n"), QStringList{"FormTermNew"});
  EXPECT_EQ(Press("s"), QStringList{"FormTermSearch"});
  // A click on a tool button after the key roads: one dialog, as for the key.
  const qsizetype before = fake.Dialogs.Shown.size();
  TVistaCommandButton* search = nullptr;
  for (TVistaCommandButton* b : form->findChildren<TVistaCommandButton*>())
    if (b->HotKey() == TVBHotKey::Alt_S && b->isVisible())
      search = b;
  ASSERT_NE(search, nullptr);
  QTest::mouseClick(search, Qt::LeftButton, {}, search->rect().center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return fake.Dialogs.Shown.size() > before; }, StateDeadlineMs)) << "no dialog";
  WaitForTheKeysHandled();
  EXPECT_EQ(fake.Dialogs.Shown.mid(before), QStringList{"FormTermSearch"});
}

} // namespace
