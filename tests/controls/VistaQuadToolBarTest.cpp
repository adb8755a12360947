/*
 * Checks a toolbar that places up to four small buttons in two columns of two: their positions and
 * widths, the bar width, the drawing and the item index. TQuadForm builds the bar from caption
 * lines and shows it, and the tests reach the buttons through FToolButton. Expected widths are
 * computed from measured text, so they follow the font in use.
 */
#include "ToolBarTestHelpers.h"
#include "VistaQuadToolBar.h"

#include <gtest/gtest.h>

using namespace ControlTest;
using namespace ToolBarTest;

namespace {

struct TQuadForm {
  TForm Form;
  TVistaQuadToolBar* Bar = new TVistaQuadToolBar(Form.get());

  explicit TQuadForm(const QStringList& lines)
  {
    Bar->SetItems(lines);
    Bar->move(600, 0);
    Bar->show();
    QApplication::processEvents();
  }
  TVistaQuadToolButton* B(int i) const { return Bar->FToolButton[i]; }
};

int QuadWidth(const QString& caption)
{
  // The hot key mark takes no room, so it is stripped before measuring: "&Extras" counts as
  // "Extras", plus 27.
  return std::max(W(StripHotKeyMark(caption).Text) + 27, 22);
}

} // namespace

TEST(VistaQuadToolBar, TwoColumnsOfTwo)
{
  const QStringList extras = {"Passwortschutz", "Datensicherung"};
  // A column is as wide as its wider button and the next one starts 2 after it, at 2 + c1 + 2 = c1
  // + 4. The rows lie at 8 and 8 + 22 + 4 = 34. Two columns need 2 + c1 + 2 + c2 + 2, which is the
  // + 6 in the table.
  const int c1 = std::max(QuadWidth(extras[0]), QuadWidth(extras[1]));
  struct {
    QStringList Lines;
    QList<QPoint> Places;
    int Width;
  } rows[] = {
      {{"Passwortschutz"}, {{2, 8}}, QuadWidth("Passwortschutz") + 4},
      {extras, {{2, 8}, {2, 34}}, c1 + 4},
      {extras + QStringList{"Info"}, {{2, 8}, {2, 34}, {c1 + 4, 8}}, c1 + QuadWidth("Info") + 6},
      {extras + QStringList{"Info", "Langer Eintrag"},
       {{2, 8}, {2, 34}, {c1 + 4, 8}, {c1 + 4, 34}},
       c1 + QuadWidth("Langer Eintrag") + 6},
      // A fifth line is ignored.
      {extras + QStringList{"Info", "Hilfe", "Fünf"},
       {{2, 8}, {2, 34}, {c1 + 4, 8}, {c1 + 4, 34}},
       c1 + std::max(QuadWidth("Info"), QuadWidth("Hilfe")) + 6},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Lines.join('|').toStdString());
    TQuadForm f(r.Lines);
    // Must stop on a wrong count, because the loop uses the button number as an index into Places.
    ASSERT_EQ(f.Bar->Count(), r.Places.size());
    for (int i = 0; i < f.Bar->Count(); ++i) {
      EXPECT_EQ(f.B(i)->pos(), r.Places[i]) << i;
      EXPECT_EQ(f.B(i)->Tag(), i);
      EXPECT_EQ(f.B(i)->height(), 22);
    }
    EXPECT_EQ(f.Bar->width(), r.Width);
    EXPECT_EQ(f.Bar->y(), 31) << "shown at top 31 while AutoTop is on";
  }
}

TEST(VistaQuadToolButton, WidthRuleAndDrawing)
{
  struct {
    QString Caption;
    int Width;
  } rows[] = {
      {"", 27}, // the symbol area is always reserved
      {"&", 27},
      {"Passwortschutz", W("Passwortschutz") + 27},
      {"Daten#sicherung", W("Daten#sicherung") + 27}, // '#' is a character here
      {"&Extras", W("Extras") + 27},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Caption.toStdString());
    TVistaQuadToolButton b;
    b.SetCaption(r.Caption);
    EXPECT_EQ(b.GetButtonWidth(), r.Width);
    EXPECT_EQ(b.size(), QSize(r.Width, 22));
  }

  TQuadForm f({"Passwortschutz"});
  TImageList images{TestSymbol(16, Qt::red)};
  f.Bar->SetImages(&images);
  TVistaQuadToolButton* b = f.B(0);
  // Samples the bar and not the button alone, so that places the button leaves unpainted show what
  // lies behind. Each call grabs anew and sees the current state.
  auto at = [&](int x, int y) {
    const QPoint p = b->mapTo(f.Bar, QPoint(x, y));
    return Pixel(Grab(f.Bar), p.x(), p.y());
  };
  EXPECT_EQ(at(10, 10), 0x0000FFu) << "symbol stretched into (3, 3, 19, 19)";
  const TColor plain = at(20, 1);
  const QImage before = Grab(f.Bar);
  b->SetPopButton(true);
  EXPECT_EQ(Grab(f.Bar), before) << "PopButton changes nothing visible";
  Enter(b);
  EXPECT_EQ(at(0, 0), 0xD9FCFFu) << "the cut corner shows the band";
  // Row 7 ends the upper band and row 10 of the symbol area plays no part here; the lower band
  // starts at row 8.
  EXPECT_EQ(at(20, 7), 0x93E7FFu);
  EXPECT_EQ(at(20, 0), 0xE3B28Du);
  EXPECT_EQ(at(20, 8), 0x49D6FFu);
  Leave(b);
  EXPECT_EQ(at(20, 1), plain);
}

TEST(VistaQuadToolBar, ClicksAndIndex)
{
  TQuadForm f({"Passwortschutz", "Datensicherung"});
  TCalls change;
  f.Bar->SetOnChange(change.Handler());
  ClickAt(f.B(1), {5, 5});
  EXPECT_EQ(f.Bar->ItemIndex(), 1);
  EXPECT_EQ(change.Count, 1);
  // Writing the value the index already has still fires the event.
  f.Bar->SetItemIndex(1);
  EXPECT_EQ(change.Count, 2);
  f.Bar->SetItems({"Passwortschutz"});
  EXPECT_EQ(f.Bar->ItemIndex(), -1);
  EXPECT_EQ(f.Bar->FToolButton[1], nullptr);
}
