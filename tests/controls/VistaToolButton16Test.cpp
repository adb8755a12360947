/*
 * Checks the small and large stand-alone buttons together with the simple bar that carries them.
 * TContactBar creates the buttons as children of the bar and places them by hand, so no item list
 * or automatic layout is involved. The tests compare sizes with measured text, read colours from a
 * grab of the bar in plain, hovered and disabled states, and check that hiding the bar also stops
 * clicks and hot keys of a button on it.
 */
#include "ToolBarTestHelpers.h"
#include "VistaSimpleToolBar.h"
#include "VistaToolButton16.h"
#include "VistaToolButton32.h"

#include <gtest/gtest.h>

using namespace ControlTest;
using namespace ToolBarTest;

namespace {

constexpr TColor Button16TextColour = 0x7C5E4B;

// The contact bar: a simple bar with stand-alone buttons the form placed on it.
struct TContactBar {
  TForm Form;
  TVistaSimpleToolBar* Bar = new TVistaSimpleToolBar(Form.get());
  TVistaToolButton32* Add = new TVistaToolButton32(Bar);
  TVistaToolButton16* Export = new TVistaToolButton16(Bar);
  TVistaToolButton16* Phone = new TVistaToolButton16(Bar);

  TContactBar()
  {
    Bar->move(8, 0);
    Bar->resize(400, 76);
    Bar->SetCaption(QStringLiteral("Kontakte"));
    Add->SetCaption(QStringLiteral("&Hinzufügen"));
    Add->move(2, 2);
    Export->SetCaption(QStringLiteral("E&xport"));
    Export->SetPopButton(true);
    Export->move(150, 8);
    // Directly below Export: 8 + 22 + 4 = 34. It gets no caption, which makes it the case of a
    // button without text.
    Phone->move(150, 34);
    Bar->show();
    QApplication::processEvents();
  }
  TColor At(QWidget* w, int x, int y) const
  {
    const QPoint p = w->mapTo(Bar, QPoint(x, y));
    return Pixel(Grab(Bar), p.x(), p.y());
  }
};

} // namespace

TEST(VistaToolButton16, WidthRule)
{
  // The width is 22 without text or the text plus 27, and the drop-down mark adds 12 to either, as
  // in 22 + 12 = 34. A lone '&' is a mark and leaves no text.
  struct {
    QString Caption;
    bool Pop;
    int Width;
  } rows[] = {
      {"", false, 22},
      {"", true, 34},
      {"   ", false, 22}, // blanks only count as no text
      {"&", true, 34},
      {"&Drucken", false, W("Drucken") + 27},
      {"E&xport", true, W("Export") + 12 + 27},
      {"E-Mail senden", false, W("E-Mail senden") + 27},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Caption.toStdString());
    TVistaToolButton16 b;
    b.SetCaption(r.Caption);
    // Set after the caption, so the size must be worked out again by this setter too.
    b.SetPopButton(r.Pop);
    EXPECT_EQ(b.size(), QSize(r.Width, 22));
  }
}

TEST(VistaToolButton16, DropDownMarkAtTheRight)
{
  TContactBar f;
  const int w = f.Export->width();
  // The 39 is 27 for a button with text plus 12 for the mark. The samples below count back from
  // the right edge, so a wrong width ends the test here.
  ASSERT_EQ(w, W("Export") + 39);
  // Corners (W-12, 10), (W-9, 13), (W-6, 10) of a 22-high button.
  EXPECT_EQ(f.At(f.Export, w - 9, 11), Button16TextColour);
  EXPECT_EQ(f.At(f.Export, w - 12, 10), Button16TextColour);
  EXPECT_EQ(f.At(f.Export, w - 6, 10), Button16TextColour);
  Enter(f.Export, {5, 5});
  EXPECT_EQ(f.At(f.Export, w - 9, 11), 0x000000u) << "the mark takes the hovered text colour";

  // A symbol-only drop-down button keeps the plain colour in every state.
  f.Phone->SetPopButton(true);
  ASSERT_EQ(f.Phone->width(), 34);
  Enter(f.Phone, {5, 5});
  EXPECT_EQ(f.At(f.Phone, 34 - 9, 11), Button16TextColour);
  f.Phone->SetEnabled(false);
  EXPECT_EQ(f.At(f.Phone, 34 - 9, 11), Button16TextColour);
}

TEST(VistaToolButton32, StaysAtTopTwoWithTheLargerMark)
{
  TContactBar f;
  EXPECT_EQ(f.Add->size(), QSize(std::max(46, W("Hinzufügen") + 8), 60));
  // Asks for row 20 and gets row 2; the button holds its top just as the large bar holds its own.
  f.Add->move(2, 20);
  EXPECT_EQ(f.Add->pos(), QPoint(2, 2));

  f.Add->SetPopButton(true);
  const int mid = f.Add->width() / 2;
  // Corners (mid-4, 50), (mid, 54), (mid+4, 50): one row deeper than the bar buttons'.
  EXPECT_EQ(f.At(f.Add, mid, 53), Button16TextColour);
  EXPECT_EQ(f.At(f.Add, mid - 4, 50), Button16TextColour);
  EXPECT_EQ(f.At(f.Add, mid + 4, 50), Button16TextColour);
}

TEST(VistaSimpleToolBar, HoverBandsWithAndWithoutHighLight)
{
  // HighLight shows only together with hover, where it lightens the top and middle samples. The
  // bottom is 0xEECEB0 in both hover rows, and the caption turns black with hover alone.
  struct {
    const char* Name;
    bool Hover, HighLight;
    TColor Top, Middle, Bottom, Caption;
  } rows[] = {
      {"plain", false, false, 0xF2E3D7, 0xEFDCCC, 0xF2D8C1, Button16TextColour},
      {"plain, highlight on", false, true, 0xF2E3D7, 0xEFDCCC, 0xF2D8C1, Button16TextColour},
      {"hover", true, false, 0xF2E3D7, 0xEFDCCC, 0xEECEB0, 0x000000},
      {"hover, highlight on", true, true, 0xF8EEE7, 0xF5E6DA, 0xEECEB0, 0x000000},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    TContactBar f;
    f.Bar->SetHighLight(r.HighLight);
    if (r.Hover)
      Enter(f.Bar, {300, 40});
    // Column 300 is to the right of the buttons, and row 70 lies below the large one, which covers
    // rows 2..61, so the samples show the bar itself.
    const QImage img = Grab(f.Bar);
    EXPECT_EQ(Pixel(img, 300, 5), r.Top);
    EXPECT_EQ(Pixel(img, 300, 12), r.Middle);
    EXPECT_EQ(Pixel(img, 5, 70), r.Bottom);
    // The caption's colour: the darkest pixel of its band is the text colour.
    bool found = false;
    // Glyph edges may be blended with the background, so one exact match in the caption band is
    // enough. Columns 150..249 surround the middle of the 400 wide bar.
    for (int y = 62; y < 76 && !found; ++y)
      for (int x = 150; x < 250 && !found; ++x)
        found = Pixel(img, x, y) == r.Caption;
    EXPECT_TRUE(found);
    EXPECT_EQ(Pixel(img, 200, 0), 0xE3B28Du);
  }
}

TEST(VistaSimpleToolBar, ButtonOnAHiddenBarDoesNotClick)
{
  TContactBar f;
  TCalls click;
  f.Export->SetOnClick(click.Handler());
  f.Export->SetHotKey(TVBHotKey::Alt_X);
  ClickAt(f.Export, {5, 5});
  // Sent to the form and not to the button, so the hot key has to find its button from outside the
  // bar.
  Key(f.Form.get(), Qt::Key_X, Qt::AltModifier);
  EXPECT_EQ(click.Count, 2);
  // Both ways in have worked by now, one click each. Only the bar is hidden, not the button, and
  // that must be enough to stop both.
  f.Bar->hide();
  ClickAt(f.Export, {5, 5});
  Key(f.Form.get(), Qt::Key_X, Qt::AltModifier);
  EXPECT_EQ(click.Count, 2);
}
