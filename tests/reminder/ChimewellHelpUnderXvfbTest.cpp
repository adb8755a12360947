// Chimewell's help on a real X server (xvfb-run, xcb): "Hilfe zu Chimewell" from the tray
// menu opens the contents in Chimewell's own help window, F1 in its window the page of that
// window. A picture of the screen goes to <build>/screenshots/help-4-chimewell.png.
#include "TermWatchFixture.h"

#include "ChimewellUnit.h"
#include "HelpViewer.h"
#include "PrintHelpUnit.h"
#include "TestMain.h"
#include "UnderXvfb.h"

#include <QAction>
#include <QMenu>
#include <QTest>

TEST_F(TTermWatchFixture, ChimewellHelpUnderXvfb)
{
  ASSERT_TRUE(OnRealXServer()) << "meant for a real X server";
  const QString built = TestBinaryDir() + "/reminder/help/";
  ASSERT_TRUE(QFile::exists(built + "index.html")) << "build the target Chimewell first";
  TRealHelpOnX realHelp(Fake, built, "Chimewell", PrintHelpPage);
  IniFileName = Folder + "Chimewell.ini";
  Put(Term("000001", "15.12.2026", "10:00", "15.12.2026", "09:30"));

  TFormChimewell form;
  form.move(0, 0);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.activateWindow();

  QAction* help = nullptr;
  for (QAction* a : form.TrayMenu()->actions())
    if (a->text() == "Hilfe zu Chimewell")
      help = a;
  ASSERT_NE(help, nullptr);
  help->trigger();
  THelpViewer* viewer = HelpViewerWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
  EXPECT_EQ(viewer->ShownContext(), 0);
  EXPECT_EQ(viewer->windowTitle(), "Chimewell - Hilfe");

  // F1 shows the page of the window that is active: the help window was until now.
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, StateDeadlineMs));
  QTest::keyClick(form.windowHandle(), Qt::Key_F1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->ShownContext() == 1; }));
  viewer->move(320, 140);
  SnapScreen("help-4-chimewell.png");
  EXPECT_TRUE(Fake.Messages.Boxes.empty()) << Fake.Messages.Texts().join(" | ").toStdString();
  EXPECT_TRUE(viewer->ActionPrint->isEnabled());
}
