// The panes of the contacts, tasks and documents tabs: their bars start at the stored
// sizes and store what the user dragged, the snap lines of the pin board and of the
// preview fold and keep their state, and the "Keine Vorschau" box is kept.
#include "FakeServices.h"
#include "IniFile.h"
#include "KVTSnapLine.h"
#include "MarlevioDocuTree.h"
#include "MarlevioUnit.h"
#include "PaneSplitter.h"
#include "TestMain.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaFilesListView.h"
#include "VistaMenu.h"
#include "VistaTitleBar.h"
#include "VistaTreeView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QString IniPath() { return TestHome() + "/.config/Marlevio/Marlevio.ini"; }

class Panes : public ::testing::Test {
protected:
  std::unique_ptr<TFormMarlevio> Start(const QByteArray& ini)
  {
    QDir(TestHome() + "/Documents").removeRecursively();
    QDir(TestHome() + "/.config").removeRecursively();
    QDir().mkpath(TestHome() + "/Documents");
    QDir().mkpath(TestHome() + "/.config/Marlevio");
    QFile f(IniPath());
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ini);
    f.close();
    auto form = std::make_unique<TFormMarlevio>();
    EXPECT_TRUE(form->FormCreate());
    form->resize(1280, 800);
    form->show();
    QCoreApplication::processEvents();
    return form;
  }

  // A drag of the bar along its direction, as the mouse gives it.
  static void Drag(TPaneSplitter* bar, int by, bool vertical)
  {
    const QPoint from = bar->rect().center();
    const QPoint to = from + (vertical ? QPoint(0, by) : QPoint(by, 0));
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(bar->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
  }

  TFakeServices fake;
};

struct TPaneCase {
  const char* key;
  int tab;
  std::function<TPaneSplitter*(TFormMarlevio&)> bar;
  std::function<QWidget*(TFormMarlevio&)> pane;
  bool vertical;     // the bar drags a height
  int stored;        // in the file
  int startsAt;      // brought into the bar's range
  int drag;          // pixels, right or down
  int storedAtExit;
};

} // namespace

TEST_F(Panes, EachPaneStartsAtItsStoredSizeAndStoresWhatTheUserLeft)
{
  using F = TFormMarlevio;
  const TPaneCase cases[] = {
      // Beside the groups at their widest the list's search row leaves the details about 290.
      {"Details", 1, [](F& f) { return f.SplitterDetails; }, [](F& f) { return f.PanelDetails; }, false, 250, 250, 30, 280},
      // The contact log lies under its bar: dragging down makes it lower.
      {"Meet", 1, [](F& f) { return f.SplitterMeet; }, [](F& f) { return f.PanelMeet; }, true, 150, 150, -40, 190},
      // The groups lie right of their bar: dragging right makes them narrower.
      {"Groups", 1, [](F& f) { return f.SplitterGroups; }, [](F& f) { return f.PanelGroups; }, false, 5000, 400, 50, 350},
      {"Docus", 3, [](F& f) { return f.SplitterDocus; }, [](F& f) { return f.TreeViewDocuments; }, false, 180, 180, 20, 200},
      {"Files", 3, [](F& f) { return f.SplitterFiles; }, [](F& f) { return f.TreeViewFiles; }, false, 10, 100, 25, 125},
      {"Documents", 3, [](F& f) { return f.SplitterDocuments; }, [](F& f) { return f.PanelFilesTreeList; }, true, 300, 300, 60, 240},
  };
  QByteArray ini = "[SPLITTER]\n";
  for (const TPaneCase& c : cases)
    ini += QByteArray(c.key) + "=" + QByteArray::number(c.stored) + "\n";
  auto form = Start(ini);
  for (const TPaneCase& c : cases) {
    SCOPED_TRACE(c.key);
    form->MarlevioMenu->SetTabIndex(c.tab);
    QCoreApplication::processEvents();
    QWidget* pane = c.pane(*form);
    EXPECT_EQ(c.vertical ? pane->height() : pane->width(), c.startsAt);
    Drag(c.bar(*form), c.drag, c.vertical);
    EXPECT_EQ(c.vertical ? pane->height() : pane->width(), c.storedAtExit);
  }
  form->FormDestroy();
  const TIniFile stored(IniPath());
  for (const TPaneCase& c : cases)
    EXPECT_EQ(stored.ReadInteger("SPLITTER", c.key, 0), c.storedAtExit) << c.key;
}

TEST_F(Panes, PinBoardAndPreviewFoldAndTheNoPreviewBoxIsKept)
{
  auto form = Start("[SPLITTER]\nPinBoardFolded=1\n[PREVIEW]\nOffset=1\n");
  TKVTSnapLine* pin = form->SnapLine_PinBoard;
  TKVTSnapLine* preview = form->SnapLine_PreView;
  ASSERT_NE(pin, nullptr);
  ASSERT_NE(preview, nullptr);

  // Stored folded: the pin board starts as its bar, and the bar offers to unfold it.
  form->MarlevioMenu->SetTabIndex(2);
  QCoreApplication::processEvents();
  EXPECT_TRUE(pin->IsSnapped());
  EXPECT_EQ(form->PanelPinBoard->width(), pin->SnapSize());
  EXPECT_EQ(pin->Hint(), "Pinnwand einblenden");
  EXPECT_FALSE(form->VTitleBarPinBoard->isVisibleTo(form->PanelPinBoard));
  QTest::mouseClick(pin, Qt::LeftButton, {}, pin->rect().center());
  QCoreApplication::processEvents();
  EXPECT_EQ(form->PanelPinBoard->width(), 300);
  EXPECT_EQ(pin->Hint(), "Pinnwand ausblenden");
  EXPECT_TRUE(form->VTitleBarPinBoard->isVisible());

  form->MarlevioMenu->SetTabIndex(3);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->VCheckPreView->Checked());
  EXPECT_FALSE(preview->IsSnapped());
  EXPECT_EQ(preview->Hint(), "Vorschau ausblenden");
  const int listBefore = form->ListViewDocuments->width();
  QTest::mouseClick(preview, Qt::LeftButton, {}, preview->rect().center());
  QCoreApplication::processEvents();
  EXPECT_EQ(form->PanelPreView->width(), preview->SnapSize());
  EXPECT_EQ(preview->Hint(), "Vorschau einblenden");
  EXPECT_EQ(form->ListViewDocuments->width(), listBefore + 172 - preview->SnapSize()) << "the lists take the room";
  form->VCheckPreView->SetChecked(false);

  form->FormDestroy();
  const TIniFile stored(IniPath());
  EXPECT_FALSE(stored.ReadBool("SPLITTER", "PinBoardFolded", true));
  EXPECT_TRUE(stored.ReadBool("SPLITTER", "PreviewFolded", false));
  EXPECT_FALSE(stored.ReadBool("PREVIEW", "Offset", true));
}

namespace {

struct TSideCase {
  const char* Name;
  int Room;
  int Middle;
  TSidePane Left;
  TSidePane Right;
  TSidePaneSizes Expected;
};

} // namespace

TEST(SidePanes, GiveWayToTheMiddleInProportionDownToTheirMinimums)
{
  const TSideCase cases[] = {
      {"room for all: as wanted", 1000, 600, {200, 180}, {200, 200}, {200, 200}},
      {"exactly enough", 1000, 600, {220, 180}, {180, 100}, {220, 180}},
      {"only the left above its minimum gives", 1000, 600, {400, 180}, {200, 200}, {200, 200}},
      {"both give in proportion to their spare", 1000, 600, {400, 180}, {400, 200}, {190, 210}},
      {"odd lack: the two give it whole", 1001, 600, {301, 200}, {300, 200}, {200, 201}},
      {"not even the minimums leave enough: at the minimums", 900, 600, {400, 180}, {400, 200}, {180, 200}},
      {"a wanted size below its minimum stays", 500, 600, {100, 180}, {150, 200}, {100, 150}},
  };
  for (const TSideCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSidePaneSizes got = FitSidePanes(c.Room, c.Middle, c.Left, c.Right);
    EXPECT_EQ(got.Left, c.Expected.Left);
    EXPECT_EQ(got.Right, c.Expected.Right);
  }
}

namespace {

// Every control of the contact list's search row whole: the labels, boxes and the button
// at least as wide as their text needs, the search field at least at its own minimum.
void ExpectSearchRowWhole(TFormMarlevio& form)
{
  const QWidget* bar = form.PanelSearchBar;
  for (const QWidget* w : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!w->isVisibleTo(bar))
      continue;
    // A widget of a fixed size (the search button) needs that size.
    const int needs = qobject_cast<const QLineEdit*>(w) ? w->minimumWidth()
                                                         : std::min(w->sizeHint().width(), w->maximumWidth());
    const QString name = qobject_cast<const QLabel*>(w) ? static_cast<const QLabel*>(w)->text() : w->metaObject()->className();
    EXPECT_GE(w->width(), needs) << name.toStdString();
    EXPECT_LE(w->geometry().right(), bar->contentsRect().right()) << name.toStdString();
  }
}

} // namespace

TEST_F(Panes, TheContactSearchRowStaysWholeBetweenWidenedPanes)
{
  auto form = Start("[SPLITTER]\nDetails=400\nGroups=400\n");
  form->MarlevioMenu->SetTabIndex(1);
  // The smallest window: the stored widths give way to the row.
  form->resize(MainMinWidth, MainMinHeight);
  QCoreApplication::processEvents();
  {
    SCOPED_TRACE("stored at their widest");
    ExpectSearchRowWhole(*form);
    EXPECT_LT(form->PanelDetails->width() + form->PanelGroups->width(), 800);
  }
  // Dragged to their extremes: the bars stop where the row still fits.
  form->SplitterDetails->SetPaneSize(180);
  form->SplitterGroups->SetPaneSize(200);
  QCoreApplication::processEvents();
  Drag(form->SplitterDetails, 400, false);
  Drag(form->SplitterGroups, -400, false);
  {
    SCOPED_TRACE("dragged");
    ExpectSearchRowWhole(*form);
    EXPECT_GT(form->PanelDetails->width(), 180);
  }
  const int details = form->PanelDetails->width();
  const int groups = form->PanelGroups->width();
  // A wider window gives the panes nothing they were not dragged to; the user's widths are
  // what the settings keep.
  form->resize(1600, 800);
  QCoreApplication::processEvents();
  EXPECT_EQ(form->PanelDetails->width(), details);
  EXPECT_EQ(form->PanelGroups->width(), groups);
  form->SplitterDetails->SetPaneSize(400);
  form->SplitterGroups->SetPaneSize(400);
  QCoreApplication::processEvents();
  EXPECT_EQ(form->PanelDetails->width(), 400);
  form->resize(MainMinWidth, MainMinHeight);
  QCoreApplication::processEvents();
  ExpectSearchRowWhole(*form);
  const QString dir = TestBinaryDir() + "/screenshots/";
  QDir().mkpath(dir);
  EXPECT_TRUE(form->grab().save(dir + "contacts-narrowed-panes.png"));
  form->FormDestroy();
  const TIniFile stored(IniPath());
  EXPECT_EQ(stored.ReadInteger("SPLITTER", "Details", 0), 400);
  EXPECT_EQ(stored.ReadInteger("SPLITTER", "Groups", 0), 400);
}
