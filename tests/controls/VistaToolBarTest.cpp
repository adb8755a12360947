/*
 * Checks the large toolbar, from caption parsing and button sizes through layout and events to
 * single pixels. The bar turns text lines into buttons held in FToolButton. A click runs the
 * button's own handler if one is bound; otherwise it sets the bar's ItemIndex, which fires
 * OnChange. SetItems rebuilds the buttons, so pointers, bindings and the index from before do not
 * carry over. Colours are read from a grab of the whole bar, because a plain button lets the bar's
 * bands show through.
 */
#include "ToolBarTestHelpers.h"
#include "VistaToolBar.h"

#include <gtest/gtest.h>

using namespace ControlTest;
using namespace ToolBarTest;

namespace {

constexpr TColor BarBandTop = 0xF2E3D7;
constexpr TColor TextColour = 0x7C5E4B;
constexpr TColor DisabledText = 0xE3B28D;
constexpr TColor Red = 0x0000FF; // $00BBGGRR

// A shown form with one bar made from the given lines.
struct TBarForm {
  TForm Form;
  TVistaToolBar* Bar = new TVistaToolBar(Form.get());
  TImageList Images;

  explicit TBarForm(const QStringList& lines, int images = 0)
  {
    for (int i = 0; i < images; ++i)
      Images.append(TestSymbol(32, TColorToQColor(Red)));
    // The pictures are handed over before the lines, so the list is already in place when the
    // buttons are created.
    if (images > 0)
      Bar->SetImages(&Images);
    Bar->SetItems(lines);
    Bar->move(8, 31);
    Bar->show();
    QApplication::processEvents();
  }
  TVistaToolButton* B(int i) const { return Bar->FToolButton[i]; }
  // The bar as it shows, sampled at a point of button i.
  TColor At(int i, int x, int y) const
  {
    // Tests give coordinates within the button; mapTo moves them to wherever the layout has put it
    // on the bar.
    const QPoint p = B(i)->mapTo(Bar, QPoint(x, y));
    return Pixel(Grab(Bar), p.x(), p.y());
  }
};

} // namespace

TEST(VistaToolButton, WidthFollowsTheLongerCaptionLine)
{
  const QString is = QString(18, QLatin1Char('i'));
  const QString ws = QString(7, QLatin1Char('W'));
  // The rule is text width plus 8, but at least 46. In "SQLite#Datenbank" the second part sets the
  // width, with 9 characters against 6.
  struct {
    QString Caption;
    int Width;
  } rows[] = {
      {"Hilfe", 46},
      {"", 46},
      {"&", 46},
      {"&Neuer Termin", std::max(46, W("Neuer Termin") + 8)},
      {" S&cannen ", std::max(46, W(" Scannen ") + 8)},
      {"SQLite#Datenbank", std::max(46, W("Datenbank") + 8)},
      // The part with more characters counts, not the wider one.
      {is + "#" + ws, std::max(46, W(is) + 8)},
      {"Einstellungen und Optionen", W("Einstellungen und Optionen") + 8},
  };
  // If both strings measured the same, their row could not tell counting characters from comparing
  // widths.
  ASSERT_NE(W(is), W(ws));
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Caption.toStdString());
    TVistaToolButton b;
    b.SetCaption(r.Caption);
    EXPECT_EQ(b.GetButtonWidth(), r.Width);
    EXPECT_EQ(b.size(), QSize(r.Width, 60)) << "the button takes its size when the caption changes";
  }
}

TEST(VistaToolButton, HotKeyMarkParsing)
{
  // Mark is the index of the underlined character in the stripped text, or -1 for none. " S&cannen
  // " gives 2, the c after the blank and the S. In "a&&b" index 1 is the second '&', which stays
  // as text.
  struct {
    QString Caption, Text;
    int Mark;
  } rows[] = {
      {"&Neuer Termin", "Neuer Termin", 0},
      {" S&cannen ", " Scannen ", 2},
      {"Ende&", "Ende", -1}, // a trailing mark underlines nothing
      {"&", "", -1},
      {"a&&b", "a&b", 1},    // only the first '&' is a mark
      {"Beenden", "Beenden", -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Caption.toStdString());
    const THotKeyText t = StripHotKeyMark(r.Caption);
    EXPECT_EQ(t.Text, r.Text);
    EXPECT_EQ(t.Mark, r.Mark);
  }
}

TEST(VistaToolBar, DefaultsOfANewBar)
{
  // Built without a form or a move(), so the top of 31 here comes from the bar itself.
  TVistaToolBar bar;
  EXPECT_EQ(bar.size(), QSize(200, 76));
  EXPECT_EQ(bar.y(), 31);
  EXPECT_TRUE(bar.AutoTop());
  EXPECT_TRUE(bar.BarAutoSize());
  EXPECT_EQ(bar.Count(), 0);
  EXPECT_EQ(bar.ItemIndex(), -1);
  EXPECT_TRUE(bar.Caption().isEmpty());
}

TEST(VistaToolBar, ButtonsAreLaidOutInLineOrder)
{
  TBarForm f({"&Neuer Termin", "&Suchen", "SQLite#Datenbank"});
  ASSERT_EQ(f.Bar->Count(), 3);
  // The margin and the gaps are both 2, so after the loop x is also the expected bar width. Two
  // buttons of 46 give 2 + 46 + 2 + 46 + 2 = 98.
  int x = 2;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(f.B(i), nullptr);
    EXPECT_EQ(f.B(i)->Tag(), i);
    EXPECT_EQ(f.B(i)->Caption(), f.Bar->Items().at(i));
    EXPECT_EQ(f.B(i)->pos(), QPoint(x, 2));
    x += f.B(i)->GetButtonWidth() + 2;
  }
  EXPECT_EQ(f.Bar->FToolButton[3], nullptr);
  EXPECT_EQ(f.Bar->width(), x);

  TBarForm help({"Hilfe", "Info"});
  EXPECT_EQ(help.B(0)->width(), 46);
  EXPECT_EQ(help.B(1)->width(), 46);
  EXPECT_EQ(help.Bar->width(), 98);
}

TEST(VistaToolBar, AtMostTwentyButtonsAndEmptyItemsKeepTheWidth)
{
  QStringList lines;
  for (int i = 0; i < 23; ++i)
    lines << QStringLiteral("B%1").arg(i);
  TBarForm f(lines);
  EXPECT_EQ(f.Bar->Count(), 20);
  // The captions are short enough for the least width of 46, so a button with its gap takes 48 and
  // the bar is 2 + 960 = 962 wide.
  EXPECT_EQ(f.Bar->width(), 2 + 20 * 48);

  // An empty list removes the buttons but leaves the width at 962, although the layout sum would
  // come to 2.
  f.Bar->SetItems({});
  EXPECT_EQ(f.Bar->Count(), 0);
  EXPECT_EQ(f.Bar->FToolButton[0], nullptr);
  EXPECT_EQ(f.Bar->width(), 2 + 20 * 48);

  // With auto size off, a single button no longer shrinks the bar to 2 + 46 + 2 = 50.
  f.Bar->SetBarAutoSize(false);
  f.Bar->SetItems({"Hilfe"});
  EXPECT_EQ(f.Bar->width(), 2 + 20 * 48);
}

TEST(VistaToolBar, MovedBarSnapsBackToTop31WhileAutoTop)
{
  TBarForm f({"Beenden"});
  // The column is accepted and the row is forced back, so (100, 5) becomes (100, 31).
  f.Bar->move(100, 5);
  EXPECT_EQ(f.Bar->pos(), QPoint(100, 31));
  f.Bar->SetAutoTop(false);
  f.Bar->move(100, 5);
  EXPECT_EQ(f.Bar->pos(), QPoint(100, 5));
}

TEST(VistaToolBar, EveryItemIndexWriteFiresOnChange)
{
  TBarForm f({"Hilfe", "Info"});
  TCalls change;
  f.Bar->SetOnChange(change.Handler());
  // The repeated 1 shows that an unchanged value fires too; -1 and 99 show that the index is
  // stored without a check against the two buttons.
  for (int v : {1, 1, -1, 99}) {
    f.Bar->SetItemIndex(v);
    EXPECT_EQ(f.Bar->ItemIndex(), v);
  }
  EXPECT_EQ(change.Count, 4);
  EXPECT_EQ(change.Sender, f.Bar);

  // A rebuild resets the index without an event.
  f.Bar->SetItems({"Hilfe", "Info", "Beenden"});
  EXPECT_EQ(f.Bar->ItemIndex(), -1);
  EXPECT_EQ(change.Count, 4);

  // A click on an unbound button writes the index as well, hence exactly one more event.
  ClickAt(f.B(2), {10, 10});
  EXPECT_EQ(f.Bar->ItemIndex(), 2);
  EXPECT_EQ(change.Count, 5);
}

TEST(VistaToolBar, BoundHandlerReplacesTheBarsOwnAndARebuildDropsIt)
{
  TBarForm f({"&Neue Aufgabe", "&Bearbeiten"});
  TCalls change, own;
  f.Bar->SetOnChange(change.Handler());
  f.B(1)->SetOnClick(own.Handler());
  ClickAt(f.B(1), {10, 10});
  EXPECT_EQ(own.Count, 1);
  EXPECT_EQ(own.Sender, f.B(1));
  EXPECT_EQ(change.Count, 0);
  // The bound handler took the click, so the index is untouched and cannot tell which button was
  // pressed.
  EXPECT_EQ(f.Bar->ItemIndex(), -1);

  f.Bar->SetItems({"&Neue Aufgabe", "&Bearbeiten"});
  // B(1) reads the slot again and gets the new button; a pointer kept from before SetItems must
  // not be used here.
  ClickAt(f.B(1), {10, 10});
  EXPECT_EQ(own.Count, 1) << "the new button knows nothing of the old binding";
  EXPECT_EQ(change.Count, 1);
}

TEST(VistaToolBar, DisabledButtonOrHiddenBarDoesNotClick)
{
  TBarForm f({"&Drucken"});
  TCalls click;
  f.B(0)->SetOnClick(click.Handler());
  f.B(0)->SetEnabled(false);
  ClickAt(f.B(0), {10, 10});
  EXPECT_EQ(click.Count, 0);
  // The same click is repeated with the button enabled, which shows that the zero before came from
  // the disabled state and not from a missed target.
  f.B(0)->SetEnabled(true);
  ClickAt(f.B(0), {10, 10});
  EXPECT_EQ(click.Count, 1);
  // Pressed inside, released outside: no click.
  Enter(f.B(0), {10, 10});
  Press(f.B(0), {10, 10});
  MoveHeld(f.B(0), {200, 10});
  Release(f.B(0), {200, 10});
  EXPECT_EQ(click.Count, 1);
}

TEST(VistaToolBar, HoverAndPressedBandsAndTheFrame)
{
  TBarForm f({"&Neuer Termin"});
  TVistaToolButton* b = f.B(0);
  const int mid = b->width() / 2;
  EXPECT_EQ(f.At(0, mid, 0), BarBandTop) << "a plain button shows the bar";

  struct {
    const char* Name;
    bool Press;
    // The split of the 60-high button lies at row 22: rows 0..21 belong to the upper band, and row
    // 22 starts the lower one.
    TColor Row0, Row21, Row22;
  } looks[] = {
      {"hover", false, 0xD9FCFF, 0x93E7FF, 0x49D6FF},
      {"pressed", true, 0xAAD5FD, 0x60ADFA, 0x3798F8},
  };
  for (const auto& l : looks) {
    SCOPED_TRACE(l.Name);
    Enter(b, {5, 5});
    if (l.Press)
      Press(b, {5, 5});
    EXPECT_EQ(f.At(0, 0, 0), l.Row0) << "the cut corner shows the band under the frame";
    EXPECT_EQ(f.At(0, 3, 21), l.Row21);
    EXPECT_EQ(f.At(0, 3, 22), l.Row22);
    EXPECT_EQ(f.At(0, mid, 0), 0xE3B28Du) << "frame";
    EXPECT_EQ(f.At(0, 0, 30), 0xE3B28Du);
    EXPECT_EQ(f.At(0, b->width() - 1, 30), 0xE3B28Du);
    EXPECT_EQ(f.At(0, mid, 59), 0xE3B28Du);
    EXPECT_NE(f.At(0, 0, 0), 0xE3B28Du) << "the corners are cut";
    // Let go far outside the button to end the press there; Leave then clears the hover before the
    // next look.
    if (l.Press)
      Release(b, {500, 500});
    Leave(b);
  }
  // Held but dragged off the button: back to the plain look.
  Enter(b, {5, 5});
  Press(b, {5, 5});
  MoveHeld(b, {300, 5});
  EXPECT_EQ(f.At(0, mid, 0), BarBandTop);
  Release(b, {300, 5});

  // A disabled button shows no hover, but a latched Downed keeps the pressed look.
  b->SetEnabled(false);
  Enter(b, {5, 5});
  EXPECT_EQ(f.At(0, mid, 0), BarBandTop);
  // The button is still disabled and under the mouse here, so the pressed corner colour shows that
  // Downed wins over both.
  b->SetDowned(true);
  EXPECT_EQ(f.At(0, 0, 0), 0xAAD5FDu);
}

TEST(VistaToolButton, SymbolCentreLineAndGreyWhenDisabled)
{
  TBarForm f({"&Neuer Termin", "SQLite#Datenbank"}, 2);
  const int m0 = f.B(0)->width() / 2;
  const int m1 = f.B(1)->width() / 2;
  // One-line caption: centred on row 23 (rows 7..38); with '#': on row 17 (rows 1..32).
  EXPECT_EQ(f.B(0)->SymbolRect({32, 32}), QRect(m0 - 16, 7, 32, 32));
  EXPECT_EQ(f.B(1)->SymbolRect({32, 32}), QRect(m1 - 16, 1, 32, 32));
  f.B(0)->SetPopButton(true); // the drop-down mark needs the room below as well
  EXPECT_EQ(f.B(0)->SymbolRect({32, 32}), QRect(m0 - 16, 1, 32, 32));
  f.B(0)->SetPopButton(false);
  // Rows 5 and 36 tell the two placements apart: 36 lies within 7..38 but below 1..32, and 5 lies
  // within 1..32 but above 7..38. Column m0 - 12 is 4 pixels into the picture, past its white
  // border.
  EXPECT_EQ(f.At(0, m0 - 12, 36), Red);
  EXPECT_EQ(f.At(0, m0 - 12, 5), BarBandTop);
  EXPECT_EQ(f.At(1, m1 - 12, 5), Red);
  EXPECT_NE(f.At(1, m1 - 12, 36), Red);
  EXPECT_EQ(f.At(0, m0 - 16, 7), BarBandTop) << "the white border is transparent";

  f.B(0)->SetEnabled(false);
  const int grey = GrayValue(255, 0, 0);
  // The same value goes into all three colour bytes, so their order does not matter.
  EXPECT_EQ(f.At(0, m0 - 12, 36), TColor(grey | grey << 8 | grey << 16));

  // More lines than pictures: the last button has none, and the same size.
  f.Bar->SetItems({"Hilfe", "Info", "Beenden"});
  EXPECT_FALSE(f.B(1)->Symbol().isNull());
  EXPECT_TRUE(f.B(2)->Symbol().isNull());
  EXPECT_EQ(f.B(2)->size(), QSize(W("Beenden") + 8 > 46 ? W("Beenden") + 8 : 46, 60));
}

TEST(VistaToolButton, PopUpMarkUnderTheCaption)
{
  TBarForm f({" S&cannen ", ""});
  TVistaToolButton* b = f.B(0);
  const int mid = b->width() / 2;
  // Read before the mark is switched on, so that the text colour found there later must come from
  // the mark.
  const TColor plain = f.At(0, mid, 51);
  EXPECT_NE(plain, TextColour);
  b->SetPopButton(true);
  EXPECT_EQ(f.At(0, mid, 51), TextColour);
  EXPECT_EQ(f.At(0, mid - 3, 50), TextColour);
  EXPECT_EQ(f.At(0, mid + 3, 50), TextColour);
  // Row 54 is already below the tip, which limits how deep the mark may reach.
  EXPECT_NE(f.At(0, mid, 54), TextColour);
  // The mark follows the caption's colour and so turns to the disabled one together with it.
  b->SetEnabled(false);
  EXPECT_EQ(f.At(0, mid, 51), DisabledText);

  // No text, no mark.
  f.B(1)->SetPopButton(true);
  EXPECT_NE(f.At(1, f.B(1)->width() / 2, 51), TextColour);
}

TEST(VistaToolButton, HotKeyLetterIsUnderlinedExceptAtTheEnd)
{
  TBarForm f({"&Neuer Termin", "Neuer Termin&"});
  const QFont font = ButtonFont();
  // The underline is expected TextHeight rows below row 42. The caption is centred, so its first
  // letter starts half the text width left of the middle.
  const int y = 42 + TextHeight(font);
  const int left0 = f.B(0)->width() / 2 - W("Neuer Termin") / 2;
  for (int x = left0; x < left0 + W("N"); ++x)
    EXPECT_EQ(f.At(0, x, y), TextColour) << x;
  // Just past the N the line must have ended, or the whole word would be underlined.
  EXPECT_NE(f.At(0, left0 + W("N") + 1, y), TextColour);
  // Scans the full width, because a trailing mark must not leave an underline anywhere in this
  // row.
  for (int x = 0; x < f.B(1)->width(); ++x)
    EXPECT_NE(f.At(1, x, y), TextColour) << x;
}
