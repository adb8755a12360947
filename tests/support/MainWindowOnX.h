#pragma once

// The organizer's main window started on a real X server as the walks there start it, and
// a data folder of a walk's own. Header only: for the test programs that link the organizer.

#include "FakeServices.h"
#include "FreshDataFolder.h"
#include "FuncUnit.h"
#include "MarlevioUnit.h"
#include "RecordTypes.h"
#include "TestMain.h"
#include "UnderXvfb.h"
#include "VarUnit.h"
#include "VistaMenu.h"

#include <QDir>
#include <QSize>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// How a walk starts the main window.
struct TMainWindowOnX {
  QSize Size{1260, 760};
  // Run after FormCreate has read the settings, for the settings a walk wants otherwise.
  std::function<void()> AfterCreate{};
  // The tabs filled as the program's start fills them before it waits for the user.
  bool FormShow = true;
  // Waited until the window is active, not only on the screen.
  bool WaitActive = false;
  // The tab shown, with the enabling timer run once for it; -1: the first, as it comes.
  int Tab = -1;
  // A pause at the end, for the first activation's checks.
  int SettleMs = 0;
};

// FormCreate, the window at the top left of the screen, shown, exposed and activated; the
// boxes of the start are cleared. False (with the failure reported) when a step fails.
inline bool StartMainWindowOnX(TFormMarlevio& form, TFakeServices& fake, const TMainWindowOnX& how = {})
{
  if (!form.FormCreate()) {
    ADD_FAILURE() << "FormCreate failed";
    return false;
  }
  if (how.AfterCreate)
    how.AfterCreate();
  form.resize(how.Size);
  form.move(0, 0);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) {
    ADD_FAILURE() << "the main window was not exposed";
    return false;
  }
  form.activateWindow();
  if (how.WaitActive && !QTest::qWaitForWindowActive(&form)) {
    ADD_FAILURE() << "the main window did not become active";
    return false;
  }
  if (how.FormShow && !form.FormShow()) {
    ADD_FAILURE() << "FormShow failed";
    return false;
  }
  if (how.Tab >= 0) {
    form.MarlevioMenu->SetTabIndex(how.Tab);
    form.Timer1Timer();
  }
  if (how.SettleMs > 0)
    QTest::qWait(how.SettleMs);
  fake.Messages.Boxes.clear();
  return true;
}

// The start every walk of the organizer shares: on a real X server only, the fakes with a
// printer (so the first start's no-printer notice stays out of the walk's boxes) and no
// birthday window in the middle of the walk. A walk names it after its suite, so the ctest
// filters keep their names:
//   using ContactsEndToEnd = TOrganizerWalk;
//   TEST_F(ContactsEndToEnd, ...) { fake.Clock.Set(...); FreshDataFolder(); ... }
class TOrganizerWalk : public ::testing::Test {
protected:
  TFakeServices fake;

  void SetUp() override
  {
    ASSERT_TRUE(OnRealXServer()) << "meant for a real X server";
    fake.Printers.Names = {"PDF"};
    RemindBirthday = false;
  }
};

// The business contact the walks write to and about: "Nordlicht Segelmacherei", Hauke
// Carstens in Kiel, ID 000001. A walk adds the fields it needs.
inline TContactData WalkContact()
{
  TContactData c;
  c.IDNr = "000001";
  c.Activ = true;
  c.Category = "Geschäftlich";
  c.Firma = "Nordlicht Segelmacherei";
  c.FirstName = "Hauke";
  c.LastName = "Carstens";
  c.Street = "Kiellinie 12";
  c.PLZ = "24105";
  c.Place = "Kiel";
  c.TelNumbers[0] = "0431 998877";
  return c;
}
