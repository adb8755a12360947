// Check box, group box, mask edit and progress bar.
#include "ControlTestHelpers.h"
#include "FakeServices.h"
#include "KVTMaskEdit.h"
#include "VistaCheckBox.h"
#include "VistaDraw.h"
#include "VistaGroupBox.h"
#include "VistaInputCheck.h"
#include "VistaProgress.h"

#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace ControlTest;

namespace {

// A shown form; its first line edit holds the focus when it opens.
struct TInputsForm {
  std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
  QLineEdit* Edit = new QLineEdit(Window.get());

  TInputsForm() { Window->resize(400, 300); }
  void Show()
  {
    ShowActive(Window.get());
    Edit->setFocus();
  }
};

} // namespace

TEST(VistaCheckBox, DefaultsAndAutosize)
{
  TInputsForm f;
  auto* box = new TVistaCheckBox(f.Window.get());
  EXPECT_EQ(box->size(), QSize(22, 15)); // empty caption, autosize on
  EXPECT_EQ(box->CheckSymbol(), TVistaCheckBox::TCheckSymbol::sCross);
  EXPECT_TRUE(box->Autosize());
  EXPECT_TRUE(box->TabStop());
  box->SetCaption("Termine");
  const int tw = QFontMetrics(TahomaFont(8)).horizontalAdvance("Termine");
  EXPECT_EQ(box->size(), QSize(tw + 22, 15));

  box->SetAutosize(false);
  box->resize(10, 5);
  EXPECT_EQ(box->size(), QSize(15, 15)); // never below the box
  box->resize(200, 30);
  EXPECT_EQ(box->size(), QSize(200, 30));
}

TEST(VistaCheckBox, ClickAndSpaceToggleOnceAndFireOnce)
{
  TInputsForm f;
  auto* box = new TVistaCheckBox(f.Window.get());
  box->move(10, 40);
  box->SetCaption("Erinnern");
  QSignalSpy clicks(box, &TVistaCheckBox::OnClick);
  f.Show();
  ClickAt(box, {5, 5});
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_TRUE(box->hasFocus());
  // Held Space: every key-down repeat toggles.
  Key(box, Qt::Key_Space, Qt::NoModifier, " ");
  Key(box, Qt::Key_Space, Qt::NoModifier, " ", true);
  Key(box, Qt::Key_Space, Qt::NoModifier, " ", true);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks.count(), 4);
  // Dragged off before release: no click.
  Press(box, {5, 5});
  MoveHeld(box, {300, 5});
  Release(box, {300, 5});
  EXPECT_EQ(clicks.count(), 4);
}

TEST(VistaCheckBox, LookOfBoxFrameAndMark)
{
  TInputsForm f;
  auto* box = new TVistaCheckBox(f.Window.get());
  box->move(10, 40);
  f.Show();
  QImage img = Grab(box);
  EXPECT_EQ(Pixel(img, 0, 0), 0x7C5E4Bu);
  EXPECT_EQ(Pixel(img, 14, 14), 0x7C5E4Bu);
  EXPECT_EQ(Pixel(img, 2, 2), 0xF4D1B3u);
  EXPECT_EQ(Pixel(img, 7, 7), 0xF5F1EAu); // unchecked: no mark
  Enter(box);
  EXPECT_EQ(Pixel(Grab(box), 2, 2), 0xC7A387u);
  box->SetChecked(true);
  EXPECT_EQ(Pixel(Grab(box), 7, 7), 0x964C18u); // the crossing of the two strokes
  box->setFocus();
  EXPECT_EQ(Pixel(Grab(box), 0, 0), 0x0072E2u);
  box->SetEnabled(false);
  img = Grab(box);
  EXPECT_EQ(Pixel(img, 0, 0), 0x818181u);
  EXPECT_EQ(Pixel(img, 7, 7), 0x818181u);
  EXPECT_EQ(Pixel(img, 1, 7), 0xC1C1C1u); // between the two frames
}

TEST(VistaCheckBox, DisabledIgnoresMouseAndSpaceButKeepsTabFocus)
{
  TInputsForm f;
  auto* box = new TVistaCheckBox(f.Window.get());
  box->move(10, 40);
  box->SetEnabled(false);
  QSignalSpy clicks(box, &TVistaCheckBox::OnClick);
  f.Show();
  ClickAt(box, {5, 5});
  EXPECT_FALSE(box->hasFocus());
  box->setFocus(Qt::TabFocusReason); // reached by Tab
  ASSERT_TRUE(box->hasFocus());
  Key(box, Qt::Key_Space, Qt::NoModifier, " ");
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_FALSE(box->HasOwnFocus());
  EXPECT_EQ(Pixel(Grab(box), 0, 0), 0x818181u); // no focus colour
}

TEST(VistaCheckBox, RadioGroupIsEveryRadioBoxOfTheForm)
{
  TInputsForm f;
  auto* panelA = new QWidget(f.Window.get());
  auto* panelB = new QWidget(f.Window.get());
  panelB->move(0, 100);
  auto* eingang = new TVistaCheckBox(panelA);
  auto* ausgang = new TVistaCheckBox(panelA);
  ausgang->move(0, 20);
  auto* unbekannt = new TVistaCheckBox(panelB);
  auto* plain = new TVistaCheckBox(panelB);
  plain->move(0, 20);
  for (auto* b : {eingang, ausgang, unbekannt})
    b->SetRadioCheck(true);
  plain->SetChecked(true);
  // A radio box of another form stays out of the group.
  QWidget otherForm;
  auto* foreign = new TVistaCheckBox(&otherForm);
  foreign->SetRadioCheck(true);
  foreign->SetChecked(true);
  f.Show();

  unbekannt->SetChecked(true);
  QSignalSpy clicks(eingang, &TVistaCheckBox::OnClick);
  ClickAt(eingang, {5, 5});
  EXPECT_TRUE(eingang->Checked());
  EXPECT_FALSE(ausgang->Checked());
  EXPECT_FALSE(unbekannt->Checked()); // on the other panel, same form
  EXPECT_TRUE(plain->Checked());      // not radio-style
  EXPECT_TRUE(foreign->Checked());
  ClickAt(eingang, {5, 5});
  EXPECT_TRUE(eingang->Checked()); // stays checked, fires again
  EXPECT_EQ(clicks.count(), 2);

  ausgang->SetChecked(true); // from code: the others stay as they are
  EXPECT_TRUE(eingang->Checked());
  EXPECT_TRUE(ausgang->Checked());
}

TEST(VistaGroupBox, FrameColourFollowsEnabledAndFocus)
{
  TInputsForm f;
  auto* group = new TVistaGroupBox(f.Window.get());
  EXPECT_FALSE(group->TabStop()); // Tab goes to the fields inside, not to their frame
  group->SetTabStop(true);
  group->move(0, 40);
  group->SetCaption("Foto");
  auto* child = new TVistaCheckBox(group);
  child->move(20, 30);
  QSignalSpy clicks(group, &TVistaGroupBox::OnClick);
  QSignalSpy focused(group, &TVistaGroupBox::OnFocused);
  f.Show();
  EXPECT_EQ(group->size(), QSize(200, 200));
  QImage img = Grab(group);
  EXPECT_EQ(Pixel(img, 6, 100), 0x7C5E4Bu);   // left frame line
  EXPECT_EQ(Pixel(img, 193, 100), 0x7C5E4Bu); // right frame line
  EXPECT_EQ(Pixel(img, 100, 193), 0x7C5E4Bu); // bottom frame line
  EXPECT_EQ(Pixel(img, 3, 100), 0xE2E9EBu);
  const QRect gap = group->CaptionGapRect();
  EXPECT_EQ(gap, QRect(12, 0, QFontMetrics(TahomaFont(8, true)).horizontalAdvance("Foto") + 8, 10));
  EXPECT_EQ(Pixel(img, 13, 6), 0xE2E9EBu); // the frame is open under the caption
  EXPECT_EQ(Pixel(img, 100, 6), 0x7C5E4Bu);

  ClickAt(group, {100, 100});
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(focused.count(), 1);
  EXPECT_EQ(Pixel(Grab(group), 100, 6), 0x0072E2u);

  group->SetTabStop(false);
  EXPECT_EQ(Pixel(Grab(group), 100, 6), 0x7C5E4Bu); // no Tab stop: normal colour

  group->SetEnabled(false);
  EXPECT_EQ(Pixel(Grab(group), 100, 6), 0x9E887Au);
  ClickAt(group, {100, 100});
  EXPECT_EQ(clicks.count(), 1);
  // The controls inside keep working.
  ClickAt(child, {5, 5});
  EXPECT_TRUE(child->Checked());
}

TEST(VistaGroupBox, BlankCaptionOpensNoGap)
{
  TVistaGroupBox group;
  group.SetCaption("   ");
  EXPECT_TRUE(group.CaptionGapRect().isNull());
  EXPECT_EQ(Pixel(Grab(&group), 14, 6), 0x7C5E4Bu);
}

TEST(KVTMaskEdit, TimeMaskKeepsItsMeaning)
{
  // Required and optional digits swap letters between the two mask languages.
  EXPECT_EQ(TKVTMaskEdit::ToQtInputMask("!90:00;1;_"), QStringLiteral("09:99; "));
  EXPECT_EQ(TKVTMaskEdit::ToQtInputMask("00.00.0000;1;_"), QStringLiteral("99.99.9999; "));
  TKVTMaskEdit edit;
  EXPECT_TRUE(edit.ShowError());
  edit.SetEditMask("!90:00;1;_");
  EXPECT_EQ(edit.displayText(), QStringLiteral("  :  "));
}

struct TTimeCase {
  const char* Typed;
  bool ShowError;
  const char* Shown; // after the field was left
  bool Cleared;
};

// With the error box a wrong text is emptied and the focus comes back; without it the
// text stays as typed and the field may be left (the dialog's buttons name it).
TEST(KVTMaskEdit, WrongTimeWhenTheFieldIsLeft)
{
  const TTimeCase cases[] = {
      {"1430", false, "14:30", false},
      {"9:05", false, "09:05", false},
      {"9.05", false, "09:05", false},
      {"143", false, "14:3 ", false},
      {"143", true, "  :  ", true},
      {"14", true, "  :  ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Typed) + (c.ShowError ? " with message" : ""));
    TFakeServices fake;
    TInputsForm f;
    auto* edit = new TKVTMaskEdit(f.Window.get());
    edit->move(10, 40);
    edit->SetEditMask("!90:00;1;_");
    edit->SetShowError(c.ShowError);
    f.Show();
    edit->setFocus();
    edit->setCursorPosition(0);
    for (const char* ch = c.Typed; *ch; ++ch) {
      const int key = *ch == ':' ? int(Qt::Key_Colon) : *ch == '.' ? int(Qt::Key_Period) : Qt::Key_0 + (*ch - '0');
      Key(edit, key, Qt::NoModifier, QString(QChar(*ch)));
    }
    f.Edit->setFocus(); // leave the field
    QApplication::processEvents();
    EXPECT_EQ(edit->displayText(), QString::fromLatin1(c.Shown));
    EXPECT_EQ(edit->hasFocus(), c.Cleared); // back in the field to type again
    const bool message = c.Cleared && c.ShowError;
    EXPECT_EQ(fake.Messages.Beeps, message ? 1 : 0);
    ASSERT_EQ(fake.Messages.Boxes.size(), message ? 1u : 0u);
    if (message) {
      EXPECT_EQ(fake.Messages.Last().Text, QStringLiteral("Falsche Eingabe!"));
      EXPECT_EQ(fake.Messages.Last().Type, TMsgDlgType::mtError);
    }
  }
}

// What a dialog button asks before it acts: an empty field or a time passes, anything
// else is named and gets the focus.
TEST(KVTMaskEdit, ButtonsAskForATime)
{
  const struct {
    const char* Text;
    bool Accepted;
  } cases[] = {{"", true}, {"09:05", true}, {"9:05", true}, {"25:00", false}, {"12:75", false}, {"14:3", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TFakeServices fake;
    TInputsForm f;
    auto* edit = new TKVTMaskEdit(f.Window.get());
    edit->SetEditMask("!90:00;1;_");
    edit->SetShowError(false);
    f.Show();
    edit->setText(QString::fromLatin1(c.Text));
    EXPECT_EQ(AcceptWindowInputs(f.Window.get()), c.Accepted);
    EXPECT_EQ(fake.Messages.Boxes.size(), c.Accepted ? 0u : 1u);
    if (!c.Accepted) {
      EXPECT_EQ(fake.Messages.Last().Text, QStringLiteral("Es wurde keine gültige Uhrzeit eingegeben!"));
      EXPECT_TRUE(edit->hasFocus());
    }
  }
}

TEST(KVTMaskEdit, EmptiedFieldMayBeLeft)
{
  TFakeServices fake;
  TInputsForm f;
  auto* edit = new TKVTMaskEdit(f.Window.get());
  edit->SetEditMask("!90:00;1;_");
  f.Show();
  edit->setFocus();
  edit->setText("12:00");
  edit->clear();
  edit->setModified(true);
  f.Edit->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(edit->hasFocus());
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

TEST(VistaProgress, ValuesAreClampedWhenWritten)
{
  TVistaProgress bar;
  EXPECT_EQ(bar.size(), QSize(100, 18));
  EXPECT_EQ(bar.Max(), 100);
  bar.SetPosition(-5);
  EXPECT_EQ(bar.Position(), 0);
  bar.SetPosition(150);
  EXPECT_EQ(bar.Position(), 100);
  bar.SetMin(-1);
  EXPECT_EQ(bar.Min(), 0);
  bar.SetMin(5);
  bar.SetMax(3);
  EXPECT_EQ(bar.Max(), 5);
  // Lowering Max later keeps a larger Position; the bar is then full.
  bar.SetMin(0);
  bar.SetMax(10);
  bar.SetPosition(10);
  bar.SetMax(5);
  EXPECT_EQ(bar.Position(), 10);
  EXPECT_EQ(bar.FilledRect().width(), 100);
  // Min raised above Max later: Max stays, and Min plays no part in the fill, which
  // goes by Position over Max (it drew an empty bar).
  bar.SetPosition(4);
  bar.SetMin(20);
  EXPECT_EQ(bar.Max(), 5);
  EXPECT_EQ(bar.Position(), 4);
  EXPECT_EQ(bar.FilledRect().width(), 80);
  const QImage below = Grab(&bar);
  EXPECT_EQ(Pixel(below, 79, 6), 0x76BF5Au);
  EXPECT_EQ(Pixel(below, 80, 6), 0xD5D1CBu);
  bar.SetMin(0);
  // Beyond 32 bits.
  bar.SetMax(std::int64_t(1) << 40);
  bar.SetPosition(std::int64_t(1) << 39);
  EXPECT_EQ(bar.Position(), std::int64_t(1) << 39);
  EXPECT_EQ(bar.FilledRect().width(), 50);
}

TEST(VistaProgress, FilledWidthNeverDividesByZeroNorOverflows)
{
  struct {
    int Width;
    std::int64_t Position, Max;
    int Filled;
  } rows[] = {
      {200, 50, 100, 100},
      {200, 100, 100, 200},
      {200, 0, 0, 0},         // Max 0: an empty bar
      {200, 7, -3, 0},
      {200, 150, 100, 200},   // beyond Max: full, never wider
      {1000, INT64_MAX - 1, INT64_MAX, 999},
      {1000, INT64_MAX / 2, INT64_MAX, 499},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Position);
    EXPECT_EQ(TVistaProgress::FilledWidth(r.Width, r.Position, r.Max), r.Filled);
  }
}

TEST(VistaProgress, GreenFromTheLeftGreyAfter)
{
  TVistaProgress bar;
  bar.resize(200, 18);
  bar.SetPosition(50);
  const QImage img = Grab(&bar);
  EXPECT_EQ(Pixel(img, 50, 1), QColorToTColor(GradientColor(TColorToQColor(0xCCE8CA),
                                                           TColorToQColor(0x77C15B), 1, 6)));
  EXPECT_EQ(Pixel(img, 50, 6), 0x76BF5Au);
  EXPECT_EQ(Pixel(img, 150, 6), 0xD5D1CBu);
  EXPECT_EQ(Pixel(img, 100, 6), 0xD5D1CBu); // the first empty column
  EXPECT_EQ(Pixel(img, 99, 6), 0x76BF5Au);  // the last filled one
  EXPECT_EQ(Pixel(img, 100, 0), 0x968A7Eu); // frame
  EXPECT_EQ(Pixel(img, 0, 9), 0x968A7Eu);
}
