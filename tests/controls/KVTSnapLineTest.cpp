/*
 * Checks a bar that sits on one edge of its parent panel and folds the panel down to a narrow
 * strip, then back to its former size. A click or DoClick switches between the two states, and the
 * bar keeps the unfolded extent in ParentSize while the panel is folded. Most tests build a shown
 * form with panel and bar, act on the bar, and then read the panel's size. The rest cover the
 * values of a fresh bar, a panel held by a layout, and colours read back from grabbed pixels.
 */
#include "ControlTestHelpers.h"
#include "KVTSnapLine.h"
#include "VistaDraw.h"

#include <QHBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace ControlTest;
using TDir = TKVTSnapLine::TArrowDirection;

namespace {

// A panel with a snap bar on one of its edges, on a shown form.
struct TSnapForm {
  std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
  QWidget* Panel = new QWidget(Window.get());
  TKVTSnapLine* Bar = new TKVTSnapLine(Panel);
  int Changes = 0;

  // The change handler is attached after the settings, so Changes counts only what a test does
  // later. The handler holds the address of this object, which therefore must not be moved.
  TSnapForm(TAlign align, int snapSize, int edgeSize, QSize panel)
  {
    Window->resize(800, 600);
    Panel->setGeometry(QRect(QPoint(100, 50), panel));
    Bar->SetAlignSnap(align);
    Bar->SetSnapSize(snapSize);
    Bar->SetEdgeSize(edgeSize);
    // Without a style the start colour stays 0, so the colour test depends on this call.
    Bar->SetSnapStyle(TSnapLineStyle::slStandard);
    Bar->SetOnChange([this](QObject*) { ++Changes; });
    ShowActive(Window.get());
  }
  // Bars at the top or bottom fold the height, the others the width.
  int Extent(TAlign align) const
  {
    return align == TAlign::alTop || align == TAlign::alBottom ? Panel->height() : Panel->width();
  }
};

} // namespace

TEST(KVTSnapLine, Defaults)
{
  TKVTSnapLine bar;
  EXPECT_EQ(bar.size(), QSize(8, 100));
  EXPECT_EQ(bar.SnapSize(), 8);
  EXPECT_EQ(bar.EdgeSize(), 0);
  EXPECT_EQ(bar.AlignSnap(), TAlign::alLeft);
  EXPECT_EQ(bar.ParentSize(), 100);
  EXPECT_EQ(bar.SnappedHint(), "Ausklappen");
  EXPECT_EQ(bar.UnSnappedHint(), "Einklappen");
  EXPECT_EQ(bar.Hint(), "Einklappen");
  EXPECT_TRUE(bar.HoverEffect());
  EXPECT_FALSE(bar.IsSnapped());
  EXPECT_EQ(bar.SnapColors().StartColor(), 0u) << "black until a style or colours are set";
  EXPECT_EQ(bar.Font().Name, "Arial");
  EXPECT_EQ(bar.Font().Size, 10);
}

// The folded extent is snap size plus edge size: 6 + 2 = 8 for the preview, 8 + 4 = 12 for the
// right bar. Folding goes through mouse events and unfolding through DoClick, so both ways in are
// covered.
TEST(KVTSnapLine, FoldsAndUnfoldsItsPanel)
{
  struct {
    const char* Name;
    TAlign Align;
    int Snap, Edge;
    QSize Panel;
    int Folded;
    TDir Open, Closed;
  } rows[] = {
      {"pin board", TAlign::alLeft, 8, 0, {250, 300}, 8, TDir::Right, TDir::Left},
      {"preview", TAlign::alLeft, 6, 2, {172, 300}, 8, TDir::Right, TDir::Left},
      {"search options", TAlign::alBottom, 8, 0, {400, 120}, 8, TDir::Up, TDir::Down},
      {"top bar", TAlign::alTop, 8, 0, {400, 120}, 8, TDir::Down, TDir::Up},
      {"right bar", TAlign::alRight, 8, 4, {200, 300}, 12, TDir::Left, TDir::Right},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    TSnapForm f(r.Align, r.Snap, r.Edge, r.Panel);
    const int unfolded = f.Extent(r.Align);
    f.Bar->SetSnappedHint(QStringLiteral("einblenden"));
    f.Bar->SetUnSnappedHint(QStringLiteral("ausblenden"));
    EXPECT_EQ(f.Bar->ArrowDirection(), r.Open);
    EXPECT_EQ(f.Bar->Hint(), "ausblenden");

    ClickAt(f.Bar, {2, 2});
    EXPECT_TRUE(f.Bar->IsSnapped());
    EXPECT_EQ(f.Extent(r.Align), r.Folded);
    // This stored extent is what the next click restores.
    EXPECT_EQ(f.Bar->ParentSize(), unfolded);
    EXPECT_EQ(f.Bar->ArrowDirection(), r.Closed);
    EXPECT_EQ(f.Bar->Hint(), "einblenden");
    EXPECT_EQ(f.Changes, 1);

    f.Bar->DoClick();
    EXPECT_FALSE(f.Bar->IsSnapped());
    EXPECT_EQ(f.Extent(r.Align), unfolded);
    EXPECT_EQ(f.Bar->Hint(), "ausblenden");
    EXPECT_EQ(f.Changes, 2);
  }
}

TEST(KVTSnapLine, ABarStaysOnItsEdgeAndTakesItsThickness)
{
  TSnapForm f(TAlign::alRight, 8, 0, {250, 300});
  // The bar lies against the right edge: 250 - 8 = 242, and 300 - 8 = 292 once the panel has
  // grown.
  EXPECT_EQ(f.Bar->geometry(), QRect(242, 0, 8, 300));
  f.Panel->resize(300, 200);
  EXPECT_EQ(f.Bar->geometry(), QRect(292, 0, 8, 200));

  f.Bar->SetSnapSize(3);
  // A size of 3 is raised to 6.
  EXPECT_EQ(f.Bar->SnapSize(), 6);
  EXPECT_EQ(f.Bar->width(), 6);

  // Alignments that name no edge fall back to the left one.
  f.Bar->SetAlignSnap(TAlign::alClient);
  EXPECT_EQ(f.Bar->AlignSnap(), TAlign::alLeft);
  f.Bar->SetAlignSnap(TAlign::alNone);
  EXPECT_EQ(f.Bar->AlignSnap(), TAlign::alLeft);
  EXPECT_EQ(f.Bar->geometry(), QRect(0, 0, 6, 200));

  // With the caption the bar is 4 pixels thicker than the folded panel's rest.
  f.Bar->SetShowCaption(true);
  // Measured in the bar's own font, so the expected widths hold whichever font is installed. A
  // height of 15 would give a bar of 25 and a folded panel of 21.
  const int textHeight = TextHeight(f.Bar->Font().ToQFont());
  EXPECT_EQ(f.Bar->width(), 6 + textHeight + 4);
  f.Bar->DoClick();
  EXPECT_EQ(f.Panel->width(), 6 + textHeight);
}

// The panel starts at 8 pixels, the folded width, without the bar having folded it. The click has
// to go by the actual size and unfold; the size it restores is the default ParentSize of 100.
TEST(KVTSnapLine, APanelMadeSmallByOtherMeansUnfoldsToTheLastSize)
{
  TSnapForm f(TAlign::alLeft, 8, 0, {8, 300});
  f.Bar->DoClick();
  EXPECT_EQ(f.Panel->width(), 100) << "the stored size before any fold";
  EXPECT_FALSE(f.Bar->IsSnapped());
}

TEST(KVTSnapLine, APanelInALayoutFoldsToo)
{
  auto window = std::make_unique<QWidget>();
  auto* layout = new QHBoxLayout(window.get());
  auto* content = new QWidget;
  auto* panel = new QWidget;
  // A fixed width sets both minimum and maximum to 250, so folding has to change these limits too;
  // a plain resize would be held at 250.
  panel->setFixedWidth(250);
  layout->addWidget(content, 1);
  layout->addWidget(panel);
  auto* bar = new TKVTSnapLine(panel);
  window->resize(800, 400);
  ShowActive(window.get());
  bar->DoClick();
  // Lets the layout apply the new width before it is read.
  QApplication::processEvents();
  EXPECT_EQ(panel->width(), 8);
  bar->DoClick();
  QApplication::processEvents();
  EXPECT_EQ(panel->width(), 250);
}

TEST(KVTSnapLine, ColoursOfTheStripAndTheArrow)
{
  TSnapForm f(TAlign::alLeft, 8, 0, {250, 300});
  QImage img = Grab(f.Bar);
  // Columns 0 and 7 are the two ends of the colour run across the 8 pixel strip; row 10 is well
  // away from the arrow.
  EXPECT_EQ(Pixel(img, 0, 10), 0xF3F1EFu);
  EXPECT_EQ(Pixel(img, 7, 10), 0xCDC5BEu);
  EXPECT_EQ(Pixel(img, 4, 150), 0x5A5A5Au) << "arrow at the centre";

  Enter(f.Bar);
  img = Grab(f.Bar);
  EXPECT_EQ(Pixel(img, 0, 10), 0xE7E2DEu);
  EXPECT_EQ(Pixel(img, 4, 150), 0x000000u);
  // No leave event was sent, so the bar still counts as hovered, and only the switched-off effect
  // brings the resting colour back.
  f.Bar->SetHoverEffect(false);
  EXPECT_EQ(Pixel(Grab(f.Bar), 0, 10), 0xF3F1EFu);

  f.Bar->SetSnapStyle(TSnapLineStyle::slWindows7);
  img = Grab(f.Bar);
  EXPECT_EQ(Pixel(img, 0, 10), 0xFCF5ECu);
  EXPECT_EQ(f.Bar->SnapColors().LineColor(), 0xC2AE9Fu);

  int notified = 0;
  // Attached after the style is set, so the one notification comes from SetStartColor.
  f.Bar->SnapColors().SetOnChangeColors([&](QObject*) { ++notified; });
  f.Bar->SnapColors().SetStartColor(0xFFE6D5);
  EXPECT_EQ(notified, 1);

  f.Bar->SetShowLeftLine(true);
  // The line is drawn over column 0 and hides the start colour set just before.
  EXPECT_EQ(Pixel(Grab(f.Bar), 0, 10), 0xC2AE9Fu);
}
