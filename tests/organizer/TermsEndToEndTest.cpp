// The appointments road as a user walks it, on a real X server (xvfb-run, xcb): a click
// on "Neuer Termin", the dialog filled by typing and closed with a click on OK, the new
// appointment in the planner, today's list and the month page, then its box dragged with
// the mouse to another day and the new date read back from the file. Pictures of each
// step go to <build>/screenshots/.
#include "FakeServices.h"
#include "FuncUnit.h"
#include "KVTMaskEdit.h"
#include "MainWindowOnX.h"
#include "MarlevioCalPage.h"
#include "MarlevioList.h"
#include "MarlevioUnit.h"
#include "TermNewUnit.h"
#include "TestMain.h"
#include "UnderXvfb.h"
#include "VarUnit.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"
#include "VistaToolBar.h"
#include "WeekPlanner.h"

#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Types into a masked time edit from its first position, as a user overwrites it.
void TypeTime(TKVTMaskEdit* edit, const char* digits)
{
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClick(edit, Qt::Key_Home);
  QTest::keyClicks(edit, digits);
}

using AppointmentsEndToEnd = TOrganizerWalk;

TEST_F(AppointmentsEndToEnd, CreateInTheDialogThenDragToAnotherDay)
{
  // A Wednesday: the drag target, Friday, lies in the same week.
  const QDate wednesday(2026, 12, 16);
  const QDate friday(2026, 12, 18);
  fake.Clock.Set(wednesday, QTime(8, 3));

  // An empty data folder of its own: the appointment typed in is the only one.
  FreshDataFolder();
  TFormMarlevio form;
  ASSERT_TRUE(StartMainWindowOnX(form, fake, {.FormShow = false}));

  // The dialog opens for real; the runner types into it and clicks OK like the user.
  fake.Dialogs.Push([&](QDialog& d) {
    auto& dlg = dynamic_cast<TFormTermNew&>(d);
    dlg.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
    QTest::qWait(50);
    TypeTime(dlg.EditStartTime, "1400");
    TypeTime(dlg.EditEndTime, "1530");
    QTest::mouseClick(dlg.MemoNotiz->viewport(), Qt::LeftButton);
    QTest::keyClicks(dlg.MemoNotiz, "Projektbesprechung");
    SnapWidget(dlg, "e2e-1-new-appointment.png");
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton, {}, dlg.btnOK->rect().center());
    QTest::qWait(50);
    return dlg.result();
  });
  TVistaToolButton* newButton = form.VToolBarTerms->FToolButton[0];
  QTest::mouseClick(newButton, Qt::LeftButton, {}, newButton->rect().center());

  ASSERT_EQ(fake.Dialogs.Shown.size(), 1);
  EXPECT_TRUE(fake.Messages.Boxes.empty()) << fake.Messages.Texts().join(" | ").toStdString();
  const QList<TTermData> stored = ReadTerms();
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0].Termin_Date, "16.12.2026");
  EXPECT_EQ(stored[0].Termin_Time, "14:00");
  EXPECT_EQ(stored[0].Period, 90);
  EXPECT_EQ(stored[0].Description, "Projektbesprechung");
  const QString id = stored[0].Termin_ID;

  TWeekPlanner* planner = form.TermWeekPlan;
  TTerminItem* box = planner->FindTermin(id);
  ASSERT_NE(box, nullptr) << "in the planner";
  EXPECT_EQ(form.TermsList->count(), 1) << "in today's list";
  EXPECT_EQ(form.VTitleTermsList->Legende(), "Es liegt 1 Termin vor");
  TMarlevioCalPage* december = form.CalendarPage(2);
  ASSERT_EQ(december->Month(), 12);
  EXPECT_TRUE(december->DayCell(16)->Termin()) << "on the month page";
  EXPECT_FALSE(december->DayCell(18)->Termin());

  planner->ScrollToTime(QTime(12, 0));
  QCoreApplication::processEvents();
  ASSERT_TRUE(box->isVisible());
  SnapWidget(form, "e2e-2-created.png");

  // Two day columns to the right at the same height, in small steps, the button held.
  const QPoint grab = box->rect().center();
  const int distance = 2 * planner->DaysColWidth();
  QTest::mousePress(box, Qt::LeftButton, {}, grab);
  const int steps = 10;
  for (int i = 1; i <= steps; ++i) {
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(distance / steps, 0)),
                     QPointF(box->mapToGlobal(grab + QPoint(distance / steps, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QTest::qWait(10);
  }
  QTest::mouseRelease(box, Qt::LeftButton, {}, grab);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ReadTerms().value(0).Termin_Date == "18.12.2026"; }, StateDeadlineMs));

  const TTermData moved = ReadTerms().value(0);
  EXPECT_EQ(moved.Termin_ID, id);
  EXPECT_EQ(moved.Termin_Date, "18.12.2026") << "the new date is in the file";
  EXPECT_EQ(moved.Termin_Time, "14:00");
  EXPECT_EQ(moved.Period, 90);
  EXPECT_EQ(moved.Description, "Projektbesprechung");
  EXPECT_EQ(planner->FindTermin(id), box);
  EXPECT_EQ(box->TerminData().Termin_Date, friday);
  EXPECT_TRUE(december->DayCell(18)->Termin());
  EXPECT_FALSE(december->DayCell(16)->Termin());
  EXPECT_EQ(form.TermsList->count(), 0) << "no longer today";
  EXPECT_EQ(form.VTitleTermsList->Legende(), "Es liegen keine Termine vor");
  SnapWidget(form, "e2e-3-dragged.png");
}

} // namespace
