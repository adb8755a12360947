/*
 * Drives a TVistaQuadButton with simulated mouse, keyboard and focus input and checks its state,
 * geometry, click signal and single pixels of a grabbed picture. Most tests build a TButtonForm,
 * whose line edit takes the focus first so that the focus colour does not get into the frame
 * unasked. Expected colours are TColor values in blue-green-red order, so 0x0072E2 means red E2,
 * green 72 and blue 00. The dialog key tests build their own windows, because there several
 * buttons compete for Enter and Escape.
 */
#include "ControlTestHelpers.h"
#include "VistaDraw.h"
#include "VistaQuadButton.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace ControlTest;
using TStyle = TVistaQuadButton::TStyle;

namespace {

// A shown window holding one button, as a dialog would.
struct TButtonForm {
  // Members are built in the order written, and this order matters: Window must exist before its
  // children, and Clicks needs Button. Window deletes Edit and Button as their parent, so nobody
  // else may delete these raw pointers.
  std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
  // Holds the focus when the window opens, so the button starts unfocused.
  QLineEdit* Edit = new QLineEdit(Window.get());
  TVistaQuadButton* Button = new TVistaQuadButton(Window.get());
  QSignalSpy Clicks{Button, &TVistaQuadButton::OnClick};

  TButtonForm()
  {
    Window->resize(300, 120);
    Button->move(10, 10);
    Edit->move(10, 60);
    ShowActive(Window.get());
    // Comes after ShowActive because setFocus() gives real keyboard focus only in an active
    // window; before that Qt just notes the widget for later.
    Edit->setFocus();
  }
};

} // namespace

TEST(VistaQuadButton, DefaultsAndNormalLook)
{
  TButtonForm f;
  TVistaQuadButton& b = *f.Button;
  EXPECT_EQ(b.size(), QSize(100, 24));
  EXPECT_EQ(b.Caption(), QStringLiteral("VQuadButton"));
  EXPECT_TRUE(b.Enabled());
  EXPECT_FALSE(b.Disabled());
  EXPECT_TRUE(b.ShowFrame());
  EXPECT_TRUE(b.RoundEdge());
  EXPECT_TRUE(b.TabStop());
  EXPECT_EQ(b.Font().Name, QStringLiteral("Tahoma"));
  EXPECT_EQ(b.Font().Size, 8);
  EXPECT_EQ(b.Font().Color, 0x512C13u);

  // At the default height of 24 the split falls at 12, so row 11 closes the upper gradient and row
  // 12 opens the lower one. The frame is sampled near the middle of each side, away from the
  // rounded corners.
  const QImage img = Grab(&b);
  EXPECT_EQ(Pixel(img, 3, 11), 0xF6DBC3u); // end of the upper gradient
  EXPECT_EQ(Pixel(img, 3, 12), 0xF4D1B3u); // start of the lower one
  EXPECT_EQ(Pixel(img, 50, 0), 0xD99D6Fu);  // frame
  EXPECT_EQ(Pixel(img, 50, 23), 0xD99D6Fu);
  EXPECT_EQ(Pixel(img, 0, 12), 0xD99D6Fu);
  EXPECT_EQ(Pixel(img, 99, 12), 0xD99D6Fu);
}

TEST(VistaQuadButton, FocusFrameFollowsTheKeyboardFocus)
{
  TButtonForm f;
  QLineEdit* other = f.Edit;
  f.Button->setFocus();
  ASSERT_TRUE(f.Button->hasFocus());
  EXPECT_EQ(Pixel(Grab(f.Button), 50, 0), 0x0072E2u);
  // Taking the focus away must bring back the plain frame, the same 0xD99D6F as in the default
  // look.
  other->setFocus();
  EXPECT_EQ(Pixel(Grab(f.Button), 50, 0), 0xD99D6Fu);

  f.Button->SetStyle(TStyle::sGRAY);
  f.Button->setFocus();
  EXPECT_EQ(Pixel(Grab(f.Button), 50, 0), 0xA48536u);
  // No focus change is requested between the two grabs; switching the tab stop off is what turns
  // 0xA48536 into 0x707070.
  f.Button->SetTabStop(false);
  EXPECT_EQ(Pixel(Grab(f.Button), 50, 0), 0x707070u); // no focus colour without Tab stop
}

struct TStateCase {
  // Goes into the failure trace, since the rows of a table share the same assertion lines.
  const char* Name;
  TStyle Style;
  TColor UpperEnd, LowerStart, Frame; // rows 11 and 12 of a 24-high button
};

TEST(VistaQuadButton, HoverAndPressedLooksPerStyle)
{
  const TStateCase hover[] = {
      {"blue", TStyle::sBLUE, 0x93E7FF, 0x49D6FF, 0x269FEF},
      {"gray", TStyle::sGRAY, 0xF4ECE5, 0xE6E2CF, 0xA98832},
      {"silver", TStyle::sSILVER, 0xDDDAD5, 0xCFC7C0, 0x969795},
  };
  for (const auto& c : hover) {
    SCOPED_TRACE(c.Name);
    // A new form for each row keeps hover and focus from carrying over to the next style.
    TButtonForm f;
    f.Button->SetStyle(c.Style);
    Enter(f.Button);
    const QImage img = Grab(f.Button);
    EXPECT_EQ(Pixel(img, 3, 11), c.UpperEnd);
    EXPECT_EQ(Pixel(img, 3, 12), c.LowerStart);
    EXPECT_EQ(Pixel(img, 50, 23), c.Frame);
  }
  // Pressed: the normal palette upside down, C4..C3 above and C2..C1 below.
  const TStateCase pressed[] = {
      {"blue", TStyle::sBLUE, 0x3798F8, 0x60ADFA, 0x0072E2},
      {"gray", TStyle::sGRAY, 0xD7CEB3, 0xE0D9C5, 0x818181},
      {"silver", TStyle::sSILVER, 0xA99C8F, 0xB9AEA2, 0x968A7C},
  };
  // In blue the pressed frame 0x0072E2 equals the focus colour, so that row could not reveal a
  // focus frame. The gray row can: 0x818181 pressed against 0xA48536 focused.
  for (const auto& c : pressed) {
    SCOPED_TRACE(c.Name);
    TButtonForm f;
    f.Button->SetStyle(c.Style);
    f.Button->SetTabStop(false); // keep the focus colour out of the frame
    Enter(f.Button, {20, 10});
    Press(f.Button, {20, 10});
    const QImage img = Grab(f.Button);
    EXPECT_EQ(Pixel(img, 3, 11), c.UpperEnd);
    EXPECT_EQ(Pixel(img, 3, 12), c.LowerStart);
    EXPECT_EQ(Pixel(img, 50, 23), c.Frame);
  }
}

TEST(VistaQuadButton, DraggedOutAndReleasedOutsideGivesNoClick)
{
  TButtonForm f;
  TVistaQuadButton& b = *f.Button;
  Enter(&b, {20, 10});
  Press(&b, {20, 10});
  EXPECT_EQ(b.State(), TVistaQuadButton::TState::Pressed);
  // The button is 100 wide, so x = 150 is outside and x = 30 is inside. Leaving it while held must
  // show Normal without forgetting the press, or coming back could not show Pressed again.
  MoveHeld(&b, {150, 10});
  EXPECT_EQ(b.State(), TVistaQuadButton::TState::Normal); // still held, but outside
  MoveHeld(&b, {30, 10});
  EXPECT_EQ(b.State(), TVistaQuadButton::TState::Pressed); // back inside
  // The place of the release decides: the press began inside, but letting go at (150, 40) must not
  // count as a click.
  MoveHeld(&b, {150, 40});
  Release(&b, {150, 40});
  EXPECT_EQ(f.Clicks.count(), 0);
  EXPECT_EQ(b.State(), TVistaQuadButton::TState::Normal);

  // A full click afterwards shows that the abandoned press left nothing behind, and that clicking
  // takes the focus from the line edit.
  ClickAt(&b, {20, 10});
  EXPECT_EQ(f.Clicks.count(), 1);
  EXPECT_TRUE(b.hasFocus());
}

TEST(VistaQuadButton, DownedShowsPressedWithoutTheMouse)
{
  TButtonForm f;
  f.Button->SetDowned(true);
  EXPECT_EQ(f.Button->State(), TVistaQuadButton::TState::Pressed);
  // Hovering must not override Downed: row 11 stays at the pressed 0x3798F8, where the hover look
  // would give 0x93E7FF.
  Enter(f.Button);
  EXPECT_EQ(f.Button->State(), TVistaQuadButton::TState::Pressed);
  EXPECT_EQ(Pixel(Grab(f.Button), 3, 11), 0x3798F8u);
}

TEST(VistaQuadButton, OddHeightGivesTheExtraRowToTheLowerPartUnlessPressed)
{
  TButtonForm f;
  // 25 rows halve to 12 with one left over: rows 0..11 above and 12..24 below. The pressed look is
  // upside down and the split turns with it, giving rows 0..12 above and 13..24 below.
  f.Button->resize(100, 25);
  EXPECT_EQ(f.Button->UpperRect().height(), 12);
  EXPECT_EQ(f.Button->LowerRect(), QRect(0, 12, 100, 13));
  f.Button->SetDowned(true);
  EXPECT_EQ(f.Button->UpperRect().height(), 13);
  EXPECT_EQ(f.Button->LowerRect(), QRect(0, 13, 100, 12));
  // Pixels are checked as well as rectangles, to show that the drawing uses the same split as
  // UpperRect() and LowerRect().
  const QImage img = Grab(f.Button);
  EXPECT_EQ(Pixel(img, 3, 12), 0x3798F8u); // last row of the upper part (C3)
  EXPECT_EQ(Pixel(img, 3, 13), 0x60ADFAu); // first row of the lower part (C2)
}

TEST(VistaQuadButton, DisabledDrawsGreyAndFiresNothing)
{
  TButtonForm f;
  TVistaQuadButton& b = *f.Button;
  QImage pic(16, 16, QImage::Format_RGB32);
  pic.fill(QColor(255, 0, 255)); // key colour
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x)
      pic.setPixelColor(x, y, QColor(0, 0, 255));
  b.SetPicIdle(pic);
  // Default and Cancel give Return and Escape something to trigger; without them a click count of
  // zero would prove little about those keys.
  b.SetDefault(true);
  b.SetCancel(true);
  b.SetEnabled(false);
  EXPECT_TRUE(b.Disabled());

  const QImage img = Grab(&b);
  // The picture is 16 high in a 24-high button, so its top is (24 - 16) / 2 = 4. Six pixels
  // further in lies the blue square, which covers 4..11 of the picture, and there the grey value
  // of blue must show.
  const QRect pr = b.PictureRect();
  EXPECT_EQ(pr.topLeft(), QPoint(4, 4));
  const int g = GrayValue(0, 0, 255);
  EXPECT_EQ(img.pixelColor(pr.left() + 6, pr.top() + 6), QColor(g, g, g));
  // Column 3 is just left of the picture, which starts at 4, so this reads the disabled gradient
  // and not the picture.
  EXPECT_EQ(Pixel(img, 3, 11), 0xC1C1C1u);
  EXPECT_EQ(Pixel(img, 50, 0), 0x818181u);
  EXPECT_EQ(b.CaptionColor(), 0x808080u);

  ClickAt(&b, {20, 10});
  Key(&b, Qt::Key_Return);
  Key(&b, Qt::Key_Escape);
  Key(&b, Qt::Key_Space, Qt::NoModifier, " ");
  EXPECT_EQ(f.Clicks.count(), 0);
  // A refused click must not take the focus either.
  EXPECT_FALSE(b.hasFocus());
}

TEST(VistaQuadButton, HashSplitsTheCaptionIntoTwoCentredLines)
{
  TButtonForm f;
  TVistaQuadButton& b = *f.Button;
  b.resize(100, 40);
  b.SetCaption("Neuer#Termin");
  const QList<QRect> r = b.CaptionLineRects();
  ASSERT_EQ(r.size(), 2);
  const QFont font = b.CaptionFont();
  const QFontMetrics fm(font);
  // With a height of 40 the middle line is 20, and the two text lines meet one row higher, at 19.
  // QRect::bottom() is the last row inside the rectangle, hence the + 1.
  EXPECT_EQ(r[0].bottom() + 1, 20 - 1); // ends above the middle line
  EXPECT_EQ(r[1].top(), 20 - 1);
  EXPECT_EQ(r[0].width(), fm.horizontalAdvance("Neuer"));
  // The lines are centred separately around column 50, so the left edge of one does not depend on
  // the width of the other.
  EXPECT_EQ(r[0].left(), 50 - fm.horizontalAdvance("Neuer") / 2);
  EXPECT_EQ(r[1].left(), 50 - fm.horizontalAdvance("Termin") / 2);

  // With a picture the text centre moves right of it.
  b.SetPicIdle(QImage(16, 16, QImage::Format_RGB32));
  // Half of the room left beside a 16 wide picture and a gap of 6 is 39; adding those 22 puts the
  // text centre at 61.
  EXPECT_EQ(b.CaptionCentre(), (100 - 16 - 6) / 2 + 16 + 6);
  b.SetCaption("");
  // With no caption the picture itself is centred, so it starts at column 42.
  EXPECT_EQ(b.PictureRect().left(), 50 - 8);
}

TEST(VistaQuadButton, RoundEdgeCutsTheWindowOnlyAfterBeingSwitchedBackOn)
{
  TButtonForm f;
  // RoundEdge is on by default, yet there is no window mask until the setter is called with true
  // after false. RoundEdge() alone therefore does not tell whether the window is cut.
  EXPECT_TRUE(f.Button->mask().isEmpty());
  f.Button->SetRoundEdge(false);
  EXPECT_TRUE(f.Button->mask().isEmpty());
  EXPECT_EQ(Pixel(Grab(f.Button), 0, 0), 0xD99D6Fu); // square frame corner
  f.Button->SetRoundEdge(true);
  EXPECT_FALSE(f.Button->mask().isEmpty());
  EXPECT_FALSE(f.Button->mask().contains(QPoint(0, 0)));
}

// Enter and Escape reach the Default and Cancel buttons of the focused widget's window.
struct TKeyCase {
  const char* Name;
  int Key;
  // The widget that receives the key, which changes the outcome: Return gives one click from
  // LineEdit but none from MultiLine.
  enum { LineEdit, MultiLine, OkButton } Focus;
  bool OkEnabled;
  int OkClicks, CancelClicks;
};

TEST(VistaQuadButton, DialogKeysReachDefaultAndCancel)
{
  const TKeyCase cases[] = {
      {"enter in a line edit", Qt::Key_Return, TKeyCase::LineEdit, true, 1, 0},
      {"keypad enter", Qt::Key_Enter, TKeyCase::LineEdit, true, 1, 0},
      {"escape", Qt::Key_Escape, TKeyCase::LineEdit, true, 0, 1},
      {"enter in a multi-line edit", Qt::Key_Return, TKeyCase::MultiLine, true, 0, 0},
      {"escape in a multi-line edit", Qt::Key_Escape, TKeyCase::MultiLine, true, 0, 1},
      {"disabled default", Qt::Key_Return, TKeyCase::LineEdit, false, 0, 0},
      {"enter on the focused button", Qt::Key_Return, TKeyCase::OkButton, true, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* memo = new QPlainTextEdit(&window);
    memo->move(0, 30);
    auto* ok = new TVistaQuadButton(&window);
    ok->move(0, 100);
    ok->SetDefault(true);
    // With the default button disabled, Enter must do nothing at all and must not end up at the
    // Cancel button.
    ok->SetEnabled(c.OkEnabled);
    auto* cancel = new TVistaQuadButton(&window);
    cancel->move(110, 100);
    cancel->SetCancel(true);
    // A default button of another window stays out of it.
    QWidget otherWindow;
    auto* foreign = new TVistaQuadButton(&otherWindow);
    foreign->SetDefault(true);
    // Shown before the tested window, so that ShowActive below leaves the tested one active.
    otherWindow.show();
    QSignalSpy okSpy(ok, &TVistaQuadButton::OnClick);
    QSignalSpy cancelSpy(cancel, &TVistaQuadButton::OnClick);
    QSignalSpy foreignSpy(foreign, &TVistaQuadButton::OnClick);
    window.resize(300, 150);
    ShowActive(&window);
    QWidget* focus = c.Focus == TKeyCase::LineEdit ? static_cast<QWidget*>(edit)
                     : c.Focus == TKeyCase::MultiLine ? static_cast<QWidget*>(memo)
                                                      : static_cast<QWidget*>(ok);
    focus->setFocus();
    // Stops the test if the focus is elsewhere, as the click counts would then say nothing about
    // the row's focus case.
    ASSERT_EQ(QApplication::focusWidget(), focus);
    Key(focus, c.Key);
    EXPECT_EQ(okSpy.count(), c.OkClicks);
    EXPECT_EQ(cancelSpy.count(), c.CancelClicks);
    EXPECT_EQ(foreignSpy.count(), 0);
  }
}

TEST(VistaQuadButton, HiddenDefaultButtonIgnoresEnter)
{
  QWidget window;
  auto* edit = new QLineEdit(&window);
  auto* hidden = new TVistaQuadButton(&window);
  hidden->SetDefault(true);
  // An explicit hide() outlasts showing the parent, so this button stays hidden when the window
  // opens. It is also created first, so a search in child order that ignored visibility would stop
  // at it and miss the shown button.
  hidden->hide();
  auto* shown = new TVistaQuadButton(&window);
  shown->SetDefault(true);
  QSignalSpy hiddenSpy(hidden, &TVistaQuadButton::OnClick);
  QSignalSpy shownSpy(shown, &TVistaQuadButton::OnClick);
  ShowActive(&window);
  edit->setFocus();
  Key(edit, Qt::Key_Return);
  EXPECT_EQ(hiddenSpy.count(), 0);
  EXPECT_EQ(shownSpy.count(), 1);
}
