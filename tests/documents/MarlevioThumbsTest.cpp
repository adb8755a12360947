// The thumbnail grid and the thumbnail window: builds, kept items, limits, keys, the
// wheel, and what the window reports.
#include "DocuPictureViewer.h"
#include "DocumentsTestSupport.h"
#include "FakeServices.h"
#include "MarlevioThumbs.h"
#include "ThumbsViewer.h"
#include "VistaCap.h"
#include "KVT_Utils.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A build of a thousand pictures took 27 s under the sanitizers with the machine busy; the
// wait ends with the build, so the deadline is only the safety net.
constexpr int ThumbsTestBuildDeadlineMs = 4 * StateDeadlineMs;

void WritePng(const QString& path, int w = 40, int h = 30)
{
  QDir().mkpath(QFileInfo(path).path());
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(90, 160, 90));
  image.save(path, "PNG");
}

// bild0000.png, bild0001.png, ...: count small pictures, one over the grid's limit of 1000
// when count is 1001.
void WriteSmallPngs(const QString& dir, int count)
{
  WritePng(dir + "vorlage.png", 8, 8);
  const QByteArray png = FileBytes(dir + "vorlage.png");
  QFile::remove(dir + "vorlage.png");
  for (int i = 0; i < count; ++i)
    WriteFile(dir + QStringLiteral("bild%1.png").arg(i, 4, 10, QLatin1Char('0')), png);
}

QStringList Names(const TMarlevioThumbs& grid)
{
  QStringList names;
  for (const TThumbItem* item : grid.Items())
    names << item->ThumbName();
  return names;
}

class Thumbs : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetArea();
    grid.resize(500, 400);
    grid.SetThumbsSize(TThumbsSize::ts160);
    grid.show();
  }
  void Build(const QString& dir)
  {
    grid.SetDirectory(dir);
    ASSERT_TRUE(grid.WaitForBuild(ThumbsTestBuildDeadlineMs));
  }
  TFakeServices fake;
  TMarlevioThumbs grid;
};

} // namespace

TEST(ThumbPlacesRule, RowsWrapBeforeTheRightEdge)
{
  const QList<QPoint> places = ThumbPlaces(4, 500, QSize(160, 234));
  EXPECT_EQ(places, QList<QPoint>({{10, 10}, {176, 10}, {10, 250}, {176, 250}}));
  EXPECT_EQ(ThumbPlaces(3, 700, QSize(160, 234)), QList<QPoint>({{10, 10}, {176, 10}, {342, 10}}));
  EXPECT_EQ(ThumbItemSize(TThumbsSize::ts80), QSize(80, 123));
  EXPECT_EQ(ThumbItemSize(TThumbsSize::ts100), QSize(100, 151));
}

TEST_F(Thumbs, UnchangedFolderKeepsItemsAndSelection)
{
  const QString dir = OutsideRoot() + "bilder/";
  for (const char* name : {"a.png", "b.png", "c.png"})
    WritePng(dir + name);
  WriteFile(dir + "text.txt", "nicht gezeigt");
  int afterCreate = 0;
  grid.AfterCreateItems = [&] { ++afterCreate; };
  Build(dir);
  EXPECT_EQ(Names(grid), QStringList({"a.png", "b.png", "c.png"}));
  EXPECT_EQ(grid.ThumbsCount(), 3);
  EXPECT_EQ(afterCreate, 1);
  EXPECT_EQ(grid.Items()[1]->ThumbPic().size(), QSize(40, 30));
  grid.ThumbItemClick(grid.Items()[1]);
  const QList<TThumbItem*> before = grid.Items();
  grid.SetDirectory(dir);
  EXPECT_FALSE(grid.Building());
  EXPECT_EQ(grid.Items(), before);
  EXPECT_EQ(grid.SelectedIndex(), 1);
  EXPECT_TRUE(grid.Items()[1]->Selected());
  EXPECT_EQ(afterCreate, 1);
  // PreViewSelf opens the clicked file through the shell.
  EXPECT_EQ(fake.Shell.Files, QStringList({dir + "b.png"}));
  EXPECT_EQ(grid.ThumbsItemFile(), dir + "b.png");
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  fake.Shell.Result = false;
  grid.ThumbItemClick(grid.Items()[1]);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, ShellFileFailedText(dir + "b.png"));
  fake.Shell.Result = true;
  // A changed folder builds anew.
  WritePng(dir + "d.png");
  Build(dir);
  EXPECT_EQ(grid.ThumbsCount(), 4);
  EXPECT_EQ(grid.SelectedIndex(), -1);
  // An empty or missing folder leaves the grid as it is.
  grid.SetDirectory("");
  grid.SetDirectory(dir + "weg/");
  EXPECT_EQ(grid.Directory(), "");
  EXPECT_EQ(grid.ThumbsCount(), 4);
}

TEST_F(Thumbs, AThousandAndOnePicturesGiveOneBoxAndAThousandItems)
{
  const QString dir = OutsideRoot() + "viele/";
  WriteSmallPngs(dir, 1001);
  Build(dir);
  EXPECT_EQ(fake.Messages.Texts(),
            QStringList({"Es können nicht alle Dateien angezeigt werden,\nda die max. Zahl für Vorschaubilder erreicht wurde!"}));
  EXPECT_EQ(fake.Messages.Beeps, 1);
  EXPECT_EQ(grid.ThumbsCount(), 1000);
  EXPECT_EQ(grid.Items().last()->ThumbName(), "bild0999.png");
  EXPECT_EQ(grid.Progress(), nullptr);
}

TEST_F(Thumbs, LockedFilesAndFifosAreLeftOut)
{
  const QString dir = OutsideRoot() + "gemischt/";
  WritePng(dir + "a.png");
  WritePng(dir + "b.png");
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "c.png").constData(), 0600), 0);
  const int holder = ::open(QFile::encodeName(dir + "b.png").constData(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  Build(dir);
  EXPECT_EQ(Names(grid), QStringList({"a.png"}));
  ::close(holder);
}

TEST_F(Thumbs, ANewFolderCancelsARunningBuild)
{
  const QString big = OutsideRoot() + "gross/";
  for (int i = 0; i < 200; ++i)
    WritePng(big + QStringLiteral("g%1.png").arg(i, 3, 10, QLatin1Char('0')), 800, 600);
  const QString small = OutsideRoot() + "klein/";
  WritePng(small + "k.png");
  grid.SetDirectory(big);
  EXPECT_TRUE(grid.Building());
  Build(small);
  EXPECT_EQ(Names(grid), QStringList({"k.png"}));
  // Nothing of the first build arrives later.
  QTest::qWait(200);
  EXPECT_EQ(Names(grid), QStringList({"k.png"}));
  grid.SetDirectory(big);
  EXPECT_TRUE(grid.Building());
  // The same folder written again while it is being built: the build goes on.
  while (grid.Building() && grid.ThumbsCount() == 0)
    QTest::qWait(5);
  ASSERT_TRUE(grid.Building());
  const TThumbItem* first = grid.Items().first();
  grid.SetDirectory(big);
  EXPECT_TRUE(grid.Building());
  ASSERT_FALSE(grid.Items().isEmpty()) << "the build started again";
  EXPECT_EQ(grid.Items().first(), first);
  grid.ClearThumbs();
  EXPECT_FALSE(grid.Building());
  EXPECT_EQ(grid.ThumbsCount(), 0);
  QTest::qWait(100);
  EXPECT_EQ(grid.ThumbsCount(), 0);
}

// A folder within the limit is handed to the workers as the grid's own list, and every
// build starts its workers together on it; builds started one after the other, each
// cancelling the one before, give them many starts to meet on that list. (Once the workers
// wrote to it, two of them copying it at the same moment freed the grid's list under it.)
TEST_F(Thumbs, BuildsStartedInARowLeaveTheListsWhole)
{
  const QString first = OutsideRoot() + "erste/";
  const QString second = OutsideRoot() + "zweite/";
  WriteSmallPngs(first, 120);
  WriteSmallPngs(second, 100);
  for (int i = 0; i < 60; ++i) {
    grid.SetDirectory(i % 2 ? second : first);
    ASSERT_TRUE(grid.Building());
  }
  Build(first);
  EXPECT_EQ(grid.ThumbsCount(), 120);
  EXPECT_EQ(grid.ThumbsList().size(), 120);
  EXPECT_EQ(grid.ThumbsList().last(), "bild0119.png");
  EXPECT_EQ(grid.Items().last()->ThumbName(), "bild0119.png");
}

TEST_F(Thumbs, KeysAtTheEnds)
{
  const QString dir = OutsideRoot() + "tasten/";
  for (int i = 0; i < 12; ++i)
    WritePng(dir + QStringLiteral("t%1.png").arg(i, 2, 10, QLatin1Char('0')));
  Build(dir);
  grid.setFocus();
  QScrollBar* v = grid.verticalScrollBar();
  ASSERT_GT(v->maximum(), 0);
  QTest::keyClick(&grid, Qt::Key_End);
  EXPECT_EQ(v->value(), v->maximum());
  QTest::keyClick(&grid, Qt::Key_PageDown);
  EXPECT_EQ(v->value(), v->maximum());
  QTest::keyClick(&grid, Qt::Key_Home);
  EXPECT_EQ(v->value(), 0);
  QTest::keyClick(&grid, Qt::Key_PageUp);
  EXPECT_EQ(v->value(), 0);
  // Left with none selected and on the first does nothing; Right on the last neither.
  QTest::keyClick(&grid, Qt::Key_Left);
  EXPECT_EQ(grid.SelectedIndex(), -1);
  QTest::keyClick(&grid, Qt::Key_Right);
  EXPECT_EQ(grid.SelectedIndex(), 0);
  QTest::keyClick(&grid, Qt::Key_Left);
  EXPECT_EQ(grid.SelectedIndex(), 0);
  for (int i = 0; i < 20; ++i)
    QTest::keyClick(&grid, Qt::Key_Right);
  EXPECT_EQ(grid.SelectedIndex(), 11);
  EXPECT_TRUE(grid.Items()[11]->Selected());
  EXPECT_FALSE(grid.Items()[10]->Selected());
  // The last item was scrolled into view.
  const TThumbItem* last = grid.Items()[11];
  EXPECT_LE(last->y() - v->value() + last->height(), grid.viewport()->height() + 4);
  // Enter activates the selected item.
  int clicks = 0;
  grid.ItemClick = [&] { ++clicks; };
  QTest::keyClick(&grid, Qt::Key_Return);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(grid.ThumbsItemIndex(), 11);
}

TEST_F(Thumbs, TheWheelTakesTheFocus)
{
  const QString dir = OutsideRoot() + "rad/";
  for (int i = 0; i < 12; ++i)
    WritePng(dir + QStringLiteral("r%1.png").arg(i, 2, 10, QLatin1Char('0')));
  QWidget window;
  window.resize(700, 500);
  auto* wheelGrid = new TMarlevioThumbs(&window);
  wheelGrid->SetThumbsSize(TThumbsSize::ts160);
  wheelGrid->setGeometry(0, 0, 500, 400);
  auto* edit = new QLineEdit(&window);
  edit->move(520, 10);
  window.show();
  wheelGrid->SetDirectory(dir);
  ASSERT_TRUE(wheelGrid->WaitForBuild(ThumbsTestBuildDeadlineMs));
  edit->setFocus();
  wheelGrid->ActivateMouseScroll();
  ASSERT_TRUE(wheelGrid->MouseScrollActive());
  QWheelEvent wheel(QPointF(50, 50), wheelGrid->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(wheelGrid->viewport(), &wheel);
  EXPECT_EQ(QApplication::focusWidget(), wheelGrid);
  EXPECT_GT(wheelGrid->verticalScrollBar()->value(), 0);
  wheelGrid->DeactivateMouseScroll();
}

namespace {

class ThumbsWindow : public ::testing::Test {
protected:
  void SetUp() override { ResetArea(); }
  TFakeServices fake;
};

// The fake's boxes, and after each the moment the user closes it.
class TClosedBoxes final : public IMessages {
public:
  TClosedBoxes(TFakeMessages& boxes, std::function<void()> closed) : FBoxes(boxes), FClosed(std::move(closed)) {}
  int MessageBox(const QString& text, const QString& caption, int flags) override
  {
    const int answer = FBoxes.MessageBox(text, caption, flags);
    FClosed();
    return answer;
  }
  int MessageDlg(const QString& text, TMsgDlgType type, int buttons) override
  {
    const int answer = FBoxes.MessageDlg(text, type, buttons);
    FClosed();
    return answer;
  }
  void Beep() override { FBoxes.Beep(); }

private:
  TFakeMessages& FBoxes;
  std::function<void()> FClosed;
};

} // namespace

TEST_F(ThumbsWindow, CountCaptionAndTheNoticeComesOnce)
{
  EXPECT_EQ(TFormThumbsViewer::FilesCountCaption(1), " 1 Datei");
  EXPECT_EQ(TFormThumbsViewer::FilesCountCaption(3), " 3 Dateien");
  EXPECT_EQ(TFormThumbsViewer::FilesCountCaption(0), " 0 Dateien");
  // A folder with text files only shows nothing (text files are not listed here).
  const QString dir = AreaRoot() + "Entwürfe/";
  WriteFile(dir + "brief.txt", "x");
  TFormThumbsViewer form;
  form.ThumbsDirectory = dir;
  form.show();
  form.FormActivate();
  form.FormActivate(); // closing the notice activates the window again
  ASSERT_TRUE(form.CVThumbsView->WaitForBuild(ThumbsTestBuildDeadlineMs));
  EXPECT_EQ(fake.Messages.Texts(), QStringList({"Es wurden keine Dateien für die Vorschau gefunden."}));
  EXPECT_EQ(form.VCapThumbsPath->Caption(), " 0 Dateien");
  form.reject();
}

// The grid takes the scroll keys only: Escape typed while it has the focus closes the
// window, as in every other dialog (the grid used to swallow every key).
TEST_F(ThumbsWindow, EscapeOnTheGridClosesTheWindow)
{
  TFormThumbsViewer form;
  form.ThumbsDirectory = AreaRoot() + "Bilder/";
  form.show();
  form.CVThumbsView->setFocus();
  QTest::keyClick(form.CVThumbsView, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

// Closing the over-the-limit box activates the window again; before, each activation
// started the build anew and so the box came back for as long as the user closed it.
TEST_F(ThumbsWindow, OverTheLimitOneBoxAndActivationsKeepTheGrid)
{
  const QString dir = AreaRoot() + "Bilder/";
  WriteSmallPngs(dir, 1001);
  TFormThumbsViewer form;
  form.ThumbsDirectory = dir;
  QWidget elsewhere;
  elsewhere.setGeometry(0, 0, 50, 50);
  elsewhere.show();
  auto activate = [](QWidget& w) {
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w, StateDeadlineMs);
  };
  // The user closes the box: the window under it becomes active again.
  TClosedBoxes boxes(fake.Messages, [&] { QTimer::singleShot(0, &form, [&] { activate(form); }); });
  TServices withBoxes = Services();
  withBoxes.Messages = &boxes;
  TScopedServices scope(withBoxes);
  int builds = 0;
  const auto shown = form.CVThumbsView->AfterCreateItems;
  form.CVThumbsView->AfterCreateItems = [&, shown] { ++builds; shown(); };
  form.show();
  ASSERT_TRUE(activate(form));
  QTest::qWait(100);
  ASSERT_TRUE(form.CVThumbsView->WaitForBuild(ThumbsTestBuildDeadlineMs));
  EXPECT_EQ(fake.Messages.Boxes.size(), 1u);
  ASSERT_EQ(form.CVThumbsView->ThumbsCount(), 1000);
  const QList<TThumbItem*> built = form.CVThumbsView->Items();
  for (int round = 0; round < 5; ++round) {
    ASSERT_TRUE(activate(elsewhere));
    ASSERT_TRUE(activate(form));
    QTest::qWait(20);
    EXPECT_FALSE(form.CVThumbsView->Building()) << "round " << round;
  }
  EXPECT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(form.CVThumbsView->Items(), built);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(form.VCapThumbsPath->Caption(), " 1000 Dateien");
  // The activation still looks at the folder: one picture fewer builds the grid anew,
  // now within the limit and without a box.
  QFile::remove(dir + "bild1000.png");
  ASSERT_TRUE(activate(elsewhere));
  ASSERT_TRUE(activate(form));
  ASSERT_TRUE(form.CVThumbsView->WaitForBuild(ThumbsTestBuildDeadlineMs));
  EXPECT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(form.CVThumbsView->ThumbsCount(), 1000);
  form.reject();
}

TEST_F(ThumbsWindow, APictureOpensInTheViewer)
{
  const QString dir = AreaRoot() + "Bilder/";
  WritePng(dir + "a.png");
  TFormThumbsViewer form;
  form.ThumbsDirectory = dir;
  form.show();
  form.FormActivate();
  ASSERT_TRUE(form.CVThumbsView->WaitForBuild(ThumbsTestBuildDeadlineMs));
  EXPECT_EQ(form.VCapThumbsPath->Caption(), " 1 Datei");
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  // Without the viewer of the contacts part: the notice.
  SetPictureViewer({});
  form.CVThumbsView->ThumbItemClick(form.CVThumbsView->Items()[0]);
  EXPECT_EQ(fake.Messages.Texts(), QStringList({QString::fromUtf8(PictureViewerFollowsText)}));
  QString shown;
  SetPictureViewer([&](QWidget*, const QString& file) { shown = file; });
  form.CVThumbsView->ThumbItemClick(form.CVThumbsView->Items()[0]);
  EXPECT_EQ(shown, dir + "a.png");
  // The window never opens a file through the shell itself.
  EXPECT_TRUE(fake.Shell.Files.isEmpty());
  SetPictureViewer({});
  form.reject();
  EXPECT_EQ(form.CVThumbsView->ThumbsCount(), 0);
}
