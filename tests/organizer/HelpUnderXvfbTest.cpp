// The help window as a user opens it, on a real X server (xvfb-run, xcb): from the
// appointments tab with a click on "Hilfe", from the new-appointment dialog with F1 and
// with its button while the dialog is modal, each time the one window at the right page.
// Pictures of the whole screen go to <build>/screenshots/help-*.png.
#include "FakeServices.h"
#include "HelpViewer.h"
#include "KVTMaskEdit.h"
#include "MainWindowOnX.h"
#include "MarlevioUnit.h"
#include "PrintHelpUnit.h"
#include "TermNewUnit.h"
#include "TestMain.h"
#include "UnderXvfb.h"
#include "VarUnit.h"
#include "VistaMenu.h"
#include "VistaQuadButton.h"
#include "VistaToolBar.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

bool WaitShown(QWidget* w)
{
  return QTest::qWaitForWindowExposed(w) && QTest::qWaitFor([w] { return w->isVisible(); });
}

} // namespace

using HelpUnderXvfb = TOrganizerWalk;

TEST_F(HelpUnderXvfb, FromTheAppointmentsTabAndFromTheNewAppointmentDialog)
{
  const QString built = TestBinaryDir() + "/organizer/help/";
  ASSERT_TRUE(QFile::exists(built + "1002.html")) << "build the target Marlevio first";
  fake.Clock.Set(QDate(2026, 12, 16), QTime(9, 3));
  TRealHelpOnX realHelp(fake, built, "Marlevio Organizer", PrintHelpPage);

  TFormMarlevio form;
  // The start's own notices (no help folder beside the test) are cleared.
  ASSERT_TRUE(StartMainWindowOnX(form, fake, {.Size = {1000, 700}, .FormShow = false}));

  // "Hilfe" on the appointments tab.
  TVistaToolButton* helpButton = form.VToolBarHelp->FToolButton[0];
  QTest::mouseClick(helpButton, Qt::LeftButton, {}, helpButton->rect().center());
  THelpViewer* viewer = HelpViewerWindow();
  ASSERT_TRUE(WaitShown(viewer));
  EXPECT_EQ(viewer->ShownContext(), 1001);
  viewer->move(420, 120);
  SnapScreen("help-1-appointments-tab.png");

  // The new-appointment dialog, modal as in the program: F1, then its "Hilfe" button.
  bool checked = false;
  fake.Dialogs.Push([&](QDialog& d) {
    auto& dlg = dynamic_cast<TFormTermNew&>(d);
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.move(40, 160);
    dlg.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
    QTest::qWait(50);
    dlg.EditStartTime->setFocus();
    viewer->Browser->setSource(QUrl::fromLocalFile(built + "index.html"));
    QTest::keyClick(dlg.windowHandle(), Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->ShownContext() == 1002; }));
    EXPECT_EQ(viewer->windowHandle()->transientParent(), dlg.windowHandle());
    SnapScreen("help-2-new-appointment-f1.png");

    // The window answers while the dialog is open: "Inhalt", clicked through the X server.
    QWidget* contents = viewer->ToolBar->widgetForAction(viewer->ActionContents);
    QTest::mouseClick(viewer->windowHandle(), Qt::LeftButton, {},
                      contents->mapTo(viewer, contents->rect().center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->ShownContext() == 0; }));

    QTest::mouseClick(dlg.btnHelp, Qt::LeftButton, {}, dlg.btnHelp->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->ShownContext() == 1002; }));
    SnapScreen("help-3-new-appointment-button.png");
    checked = true;
    return int(MR::Cancel);
  });
  TVistaToolButton* newButton = form.VToolBarTerms->FToolButton[0];
  QTest::mouseClick(newButton, Qt::LeftButton, {}, newButton->rect().center());
  EXPECT_TRUE(checked);
  EXPECT_TRUE(fake.Messages.Boxes.empty()) << fake.Messages.Texts().join(" | ").toStdString();
  EXPECT_EQ(QApplication::topLevelWidgets().count(viewer), 1);
}

TEST_F(HelpUnderXvfb, FromTheContactsTabAndOnPaper)
{
  const QString built = TestBinaryDir() + "/organizer/help/";
  ASSERT_TRUE(QFile::exists(built + "1008.html")) << "build the target Marlevio first";
  fake.Printers.Names = {"Laser"};
  PrinterName = "Laser";
  TRealHelpOnX realHelp(fake, built, "Marlevio Organizer", PrintHelpPage);

  TFormMarlevio form;
  ASSERT_TRUE(StartMainWindowOnX(form, fake, {.Size = {1000, 700}, .FormShow = false, .Tab = 1}));

  TVistaToolButton* helpButton = form.VToolBarHelp->FToolButton[0];
  QTest::mouseClick(helpButton, Qt::LeftButton, {}, helpButton->rect().center());
  THelpViewer* viewer = HelpViewerWindow();
  ASSERT_TRUE(WaitShown(viewer));
  EXPECT_EQ(viewer->ShownContext(), 1008);
  viewer->move(420, 120);
  SnapScreen("help-5-contacts-tab.png");

  // "Drucken", clicked through the X server: the printer choice, then the sheets on the
  // printer, which the fake writes into a PDF file.
  fake.Dialogs.PushResult(MR::OK);
  QWidget* print = viewer->ToolBar->widgetForAction(viewer->ActionPrint);
  ASSERT_TRUE(print->isEnabled());
  QTest::mouseClick(viewer->windowHandle(), Qt::LeftButton, {}, print->mapTo(viewer, print->rect().center()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.Printers.Jobs.empty(); }));
  EXPECT_EQ(fake.Printers.Jobs[0].Title, "Hilfe - Kontakte");
  EXPECT_TRUE(fake.Messages.Boxes.empty()) << fake.Messages.Texts().join(" | ").toStdString();
  if (!QStandardPaths::findExecutable("pdftoppm").isEmpty()) {
    // The first sheet as a picture beside the screenshots, to be looked at.
    QProcess::execute("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile",
                                   fake.Printers.Jobs[0].File, ScreenshotDir() + "help-6-printed-page"});
    EXPECT_TRUE(QFile::exists(ScreenshotDir() + "help-6-printed-page.png"));
  }
}
