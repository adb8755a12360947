/*
 * Exercises a tab bar from outside: tab geometry, change events, painted pixels and the running
 * date text. Apart from the test of the defaults, the tests build a TMenuForm, which sets a fake
 * clock, puts the bar on a form and counts OnChange calls. Input goes in through setters,
 * simulated mouse events or a direct TimerTick, and results come back from getters or from pixels
 * of a grabbed image. Pixel values are TColor numbers with blue in the high byte, so 0xF6E8DC is
 * red 220, green 232, blue 246.
 */
#include "FakeServices.h"
#include "ToolBarTestHelpers.h"
#include "VistaMenu.h"

#include <QPaintEvent>

#include <gtest/gtest.h>

using namespace ControlTest;
using namespace ToolBarTest;

namespace {

const QStringList MainTabs = {"Termine", "Kontakte", "Aufgaben", "Dokumente"};

// Members are built in this order, so the fake services and the form exist before the constructor
// body creates the bar on that form.
struct TMenuForm {
  TFakeServices Fake;
  TForm Form{{984, 300}};
  TVistaMenu* Menu = nullptr;
  TCalls Change;

  TMenuForm()
  {
    // The clock is set before the bar exists, so nothing it reads while being built or shown
    // depends on the real time.
    Fake.Clock.Set(QDate(2016, 12, 5), QTime(14, 3, 7));
    Menu = new TVistaMenu(Form.get());
    Menu->resize(984, 122);
    Menu->SetTabItems(MainTabs);
    Menu->SetOnChange(Change.Handler());
    Menu->show();
    // Delivers the pending show and paint events, so a test starts with a bar that is already laid
    // out.
    QApplication::processEvents();
  }
  // The index goes unchecked into the array, so callers stay within the tabs they have set.
  TVistaMenuTab* Tab(int i) const { return Menu->FVistaTab[i]; }
};

// Collects the areas the widget is asked to repaint.
struct TPaintSpy : QObject {
  QRegion Painted;
  // Returning false passes the event on, so the widget still paints itself. The regions of several
  // paint events add up in Painted.
  bool eventFilter(QObject*, QEvent* e) override
  {
    if (e->type() == QEvent::Paint)
      Painted += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};

} // namespace

TEST(VistaMenu, Defaults)
{
  TFakeServices fake;
  TVistaMenu menu;
  EXPECT_EQ(menu.size(), QSize(200, 122));
  EXPECT_EQ(menu.TabIndex(), -1);
  EXPECT_EQ(menu.TabsCount(), 0);
  EXPECT_FALSE(menu.TopLine());
  EXPECT_TRUE(menu.ButtomLine());
  EXPECT_FALSE(menu.ShowDate() || menu.ShowTime() || menu.ShowKW());
  EXPECT_FALSE(menu.TimerRunning());
}

TEST(VistaMenu, TabsArePlacedAtTheBoldPitch)
{
  TMenuForm f;
  ASSERT_EQ(f.Menu->TabsCount(), 4);
  // The pitch comes from the bold width and the widget size from the normal width. If both were
  // 50, the first tab would cover x 14 to 87 and the next would start at 14 + 64 + 10 = 88.
  int x = 14;
  for (int j = 0; j < 4; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(f.Tab(j)->pos(), QPoint(x, 3));
    EXPECT_EQ(f.Tab(j)->Tag(), j);
    EXPECT_EQ(f.Tab(j)->GetTabWidth(), W(MainTabs[j], true) + 14);
    EXPECT_EQ(f.Tab(j)->size(), QSize(W(MainTabs[j]) + 24, 24));
    EXPECT_FALSE(f.Tab(j)->Active());
    x += f.Tab(j)->GetTabWidth() + 10;
    if (j > 0) {
      EXPECT_LE(f.Tab(j - 1)->geometry().right(), f.Tab(j)->x()) << "neighbours never overlap";
    }
  }
  EXPECT_EQ(f.Menu->TabIndex(), -1);

  QStringList many;
  for (int i = 0; i < 12; ++i)
    many << QStringLiteral("T%1").arg(i);
  // A tab is selected first, otherwise the fall back to -1 after the rebuild would prove nothing.
  // The count is read after this write because the write itself fires.
  f.Menu->SetTabIndex(2);
  const int changes = f.Change.Count;
  f.Menu->SetTabItems(many);
  EXPECT_EQ(f.Menu->TabsCount(), 10);
  EXPECT_EQ(f.Menu->TabIndex(), -1);
  EXPECT_EQ(f.Change.Count, changes) << "a rebuild fires no OnChange";
  for (int j = 0; j < 10; ++j)
    EXPECT_FALSE(f.Tab(j)->Active());
}

TEST(VistaMenu, TabIndexActivatesAndAlwaysFires)
{
  TMenuForm f;
  // With four tabs, 4 is the first index past the end. Such a value is stored and reported as it
  // is, but no tab becomes active. The second {0, 0} shows that writing the same value fires
  // again.
  struct {
    int Value;
    int Active; // -1: none
  } writes[] = {{0, 0}, {0, 0}, {3, 3}, {-1, -1}, {4, -1}, {99, -1}, {1, 1}};
  int n = 0;
  for (const auto& w : writes) {
    SCOPED_TRACE(w.Value);
    f.Menu->SetTabIndex(w.Value);
    EXPECT_EQ(f.Menu->TabIndex(), w.Value);
    EXPECT_EQ(f.Change.Count, ++n);
    EXPECT_EQ(f.Change.Sender, f.Menu);
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(f.Tab(j)->Active(), j == w.Active) << j;
  }
}

TEST(VistaMenu, ClickingATabSelectsItButTheActiveTabFiresNothing)
{
  TMenuForm f;
  f.Menu->SetTabIndex(0);
  // SetTabIndex(0) has already fired, so the counter starts afresh and its handler is hooked up
  // again. From here on it counts clicks.
  f.Change = {};
  f.Menu->SetOnChange(f.Change.Handler());
  ClickAt(f.Tab(2), {5, 5});
  EXPECT_EQ(f.Menu->TabIndex(), 2);
  EXPECT_EQ(f.Change.Count, 1);
  ClickAt(f.Tab(2), {5, 5});
  EXPECT_EQ(f.Change.Count, 1);
}

TEST(VistaMenu, TabLooks)
{
  TMenuForm f;
  f.Menu->SetTabIndex(0);
  const QImage img = Grab(f.Menu);
  // Tabs are 24 high, so an offset of 23 in y is the bottom row of a tab, where it meets the box.
  const QPoint active = f.Tab(0)->pos();
  const QPoint other = f.Tab(1)->pos();
  // The selected tab opens into the box: its bottom row has the box colour, not the line.
  EXPECT_EQ(Pixel(img, active.x() + 20, active.y() + 23), 0xF6E8DCu);
  EXPECT_EQ(Pixel(img, active.x() + 20, active.y()), 0x7C5E4Bu);
  // Any other tab stands on the frame line of the box.
  EXPECT_EQ(Pixel(img, other.x() + 20, other.y() + 23), 0x7C5E4Bu);
  EXPECT_EQ(Pixel(img, other.x() + 20, other.y() + 5), 0xFEDBBFu);
  Enter(f.Tab(1), {5, 5});
  const QImage hover = Grab(f.Menu);
  EXPECT_NE(Pixel(hover, other.x() + 20, other.y() + 5), 0xFEDBBFu);
  EXPECT_EQ(Pixel(hover, other.x() + 20, other.y() + 23), 0x7C5E4Bu);
}

TEST(VistaMenu, ResizeEventPlacesTheRightHandBars)
{
  TMenuForm f;
  int right = 0;
  // The handler takes the new width from the sender: 700 - 8 = 692. If it did not run, right would
  // still be 0.
  f.Menu->SetOnResize([&](QObject* sender) { right = static_cast<QWidget*>(sender)->width() - 8; });
  f.Menu->resize(700, 122);
  EXPECT_EQ(right, 692);
  EXPECT_EQ(f.Menu->height(), 122);
  f.Menu->resize(700, 50);
  EXPECT_EQ(f.Menu->height(), 122) << "the bar keeps its height";
}

TEST(VistaMenu, BarPaint)
{
  TMenuForm f;
  const QImage img = Grab(f.Menu);
  // The box frame runs at x 4 and at x 979, which is 984 - 5, with its bottom at y 111. The
  // gradient covers 69 rows from 43 on, so row 110 has index 67.
  EXPECT_EQ(Pixel(img, 2, 60), 0xFEDBBFu);
  EXPECT_EQ(Pixel(img, 500, 30), 0xF6E8DCu);
  EXPECT_EQ(Pixel(img, 500, 43), 0xF1DECDu);
  // Rows 43..111; the last one lies under the frame.
  EXPECT_EQ(Pixel(img, 500, 110),
            QColorToTColor(GradientColor(TColorToQColor(0xF1DECD), TColorToQColor(0xF6E8DC), 67, 69)));
  EXPECT_EQ(Pixel(img, 4, 60), 0x7C5E4Bu);
  EXPECT_EQ(Pixel(img, 979, 60), 0x7C5E4Bu);
  EXPECT_EQ(Pixel(img, 500, 111), 0x7C5E4Bu);
  EXPECT_NE(Pixel(img, 4, 26), 0x7C5E4Bu) << "cut corner";
  EXPECT_EQ(Pixel(img, 500, 121), 0x7C5E4Bu) << "ButtomLine";
  EXPECT_EQ(Pixel(img, 500, 0), 0xFEDBBFu);
  f.Menu->SetTopLine(true);
  f.Menu->SetButtomLine(false);
  const QImage lines = Grab(f.Menu);
  EXPECT_EQ(Pixel(lines, 500, 0), 0x7C5E4Bu);
  EXPECT_EQ(Pixel(lines, 500, 121), 0xFEDBBFu);
}

TEST(VistaMenu, LiveTextParts)
{
  TMenuForm f;
  const QDateTime at(QDate(2016, 12, 5), QTime(14, 3, 7));
  // Week and time bring their own two leading blanks, which therefore remain when the date before
  // them is switched off.
  struct {
    bool Date, Kw, Time;
    QString Text;
  } rows[] = {
      {true, true, true, "Montag, 05. Dezember 2016  (49. KW)  14:03:07 Uhr"},
      {false, false, true, "  14:03:07 Uhr"},
      {true, false, false, "Montag, 05. Dezember 2016"},
      {false, true, false, "  (49. KW)"},
      {false, false, false, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Text.toStdString());
    f.Menu->SetShowDate(r.Date);
    f.Menu->SetShowKW(r.Kw);
    f.Menu->SetShowTime(r.Time);
    EXPECT_EQ(f.Menu->DateTimeText(at), r.Text);
    EXPECT_EQ(f.Menu->TimerRunning(), r.Date || r.Kw || r.Time);
  }
  // The last row left everything off, so this text is the time alone. It is right-aligned: a width
  // of 100 would start at 984 - 100 - 4 = 880.
  f.Menu->SetShowTime(true);
  const QString text = f.Menu->DateTimeText(at);
  EXPECT_EQ(f.Menu->DateTimeRect(text).left(), 984 - W(text) - 4);
  EXPECT_EQ(f.Menu->DateTimeRect(text).top(), 4);
}

TEST(VistaMenu, TickAcrossMidnightShowsTheNewDayAndWeek)
{
  TMenuForm f;
  f.Menu->SetShowDate(true);
  f.Menu->SetShowKW(true);
  f.Fake.Clock.Set(QDate(2017, 1, 1), QTime(23, 59, 59)); // Sunday, week 52
  f.Menu->TimerTick();
  EXPECT_EQ(f.Menu->DateTimeText(f.Fake.Clock.Now()), "Sonntag, 01. Januar 2017  (52. KW)");
  // One second crosses midnight from Sunday to Monday, so day, month text and ISO week must all be
  // worked out anew. Week 52 still belongs to 2016.
  f.Fake.Clock.Advance(std::chrono::seconds(1));
  f.Menu->TimerTick();
  EXPECT_EQ(f.Menu->DateTimeText(f.Fake.Clock.Now()), "Montag, 02. Januar 2017  (1. KW)");
}

// What the screen shows after the tick: the bar as painted before, with only the areas
// that the tick asked to repaint painted anew.
TEST(VistaMenu, ShorterTextLeavesNothingOfThePreviousOne)
{
  TMenuForm f;
  f.Menu->SetShowDate(true);
  f.Menu->SetShowKW(true);
  f.Menu->SetShowTime(true);
  f.Fake.Clock.Set(QDate(2016, 12, 7), QTime(23, 59, 59)); // Mittwoch
  f.Menu->TimerTick();
  // Paints still pending from the setters are flushed here, so that the spy installed below sees
  // just what the tick causes.
  QApplication::processEvents();
  QImage screen = Grab(f.Menu);
  const QString before = f.Menu->DateTimeText(f.Fake.Clock.Now());
  const QRect oldRect = f.Menu->DateTimeRect(before);

  TPaintSpy spy;
  f.Menu->installEventFilter(&spy);
  f.Fake.Clock.Set(QDate(2016, 12, 9), QTime(0, 0, 0)); // Freitag: shorter
  f.Menu->TimerTick();
  QApplication::processEvents();
  // The spy must go before render() is called, since rendering sends a paint event too and would
  // add to the region being used.
  f.Menu->removeEventFilter(&spy);
  ASSERT_FALSE(spy.Painted.isEmpty());
  EXPECT_TRUE(spy.Painted.contains(oldRect)) << "the whole old text is repainted";

  // render() puts the region's top-left at the offset given: keep it where it is.
  f.Menu->render(&screen, spy.Painted.boundingRect().topLeft(), spy.Painted);
  const QString after = f.Menu->DateTimeText(f.Fake.Clock.Now());
  const QRect newRect = f.Menu->DateTimeRect(after);
  // The text is right-aligned, so a shorter one starts further right. The strip between both left
  // edges is where old letters could stay, and without this check the loop might test nothing.
  ASSERT_LT(oldRect.left(), newRect.left());
  for (int x = oldRect.left(); x < newRect.left(); ++x)
    for (int y = oldRect.top(); y <= oldRect.bottom(); ++y)
      ASSERT_EQ(Pixel(screen, x, y), 0xFEDBBFu) << x << "," << y;
}
