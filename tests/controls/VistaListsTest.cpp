// Tab strip, hint window, link labels, wheel scroll box and list view.
#include "ControlTestHelpers.h"
#include "FakeServices.h"
#include "KVTHintWindow.h"
#include "KVTLinkLabel.h"
#include "KVTMailLabel.h"
#include "KVTUrlLabel.h"
#include "VistaDraw.h"
#include "VistaLibrary.h"
#include "VistaListView.h"
#include "VistaQTabsControl.h"
#include "WheelScrollBox.h"

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace ControlTest;

namespace {

// Captions are numbered from one, so Lines(3) gives "Seite 1" to "Seite 3"; zero or less gives an
// empty list.
QStringList Lines(int n)
{
  QStringList lines;
  for (int i = 0; i < n; ++i)
    lines << QStringLiteral("Seite %1").arg(i + 1);
  return lines;
}

// The tab tests derive their expected widths from this measure, so it has to use the font the tabs
// measure with, bold at size 8.
int BoldWidth(const QString& text)
{
  return QFontMetrics(TahomaFont(8, true)).horizontalAdvance(text);
}

} // namespace

TEST(VistaQTabsControl, TabsSitEdgeToEdgeAndAreRebuiltOnEveryChange)
{
  TVistaQTabsControl strip;
  EXPECT_EQ(strip.size(), QSize(200, 31));
  strip.SetTabItems({"eMail-Konto", "Empfänger", "Nachricht"});
  ASSERT_EQ(strip.TabsCount(), 3);
  // Expected left edge of the next tab. It starts 8 pixels into the strip and grows by each tab's
  // own width, so a gap or an overlap makes the next geometry check fail.
  int x = 8;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TVistaQTab* tab = strip.FVistaQTab[size_t(i)];
    EXPECT_EQ(tab->Tag(), i);
    // A tab is its bold caption plus 20 pixels wide and covers rows 6 to 29 of the 31-pixel strip;
    // the look test below samples exactly these two rows.
    EXPECT_EQ(tab->geometry(), QRect(x, 6, BoldWidth(tab->Caption()) + 20, 24));
    EXPECT_EQ(tab->CaptionRect().left(), 12); // no symbol
    x += tab->GetTabWidth();
  }
  // Selects a tab first, so that the -1 expected below shows that a new list drops the selection
  // and not merely that none was ever made.
  strip.SetTabIndex(1);
  strip.SetTabItems(Lines(13)); // a 13th line is ignored
  EXPECT_EQ(strip.TabsCount(), 12);
  EXPECT_EQ(strip.TabIndex(), -1);
  for (TVistaQTab* tab : strip.FVistaQTab)
    EXPECT_FALSE(tab->Active());
}

TEST(VistaQTabsControl, WritingTabIndexAlwaysFiresOnChange)
{
  TVistaQTabsControl strip;
  strip.SetTabItems({"Daten sichern", "Daten wieder herstellen"});
  // Attached after the tabs are built, so only the index writes below are counted.
  QSignalSpy changes(&strip, &TVistaQTabsControl::OnChange);
  struct {
    int Write;
    // Differs from Write where the index has no tab: with two tabs, 2 and 7 are stored as written
    // but light up nothing.
    int Active; // -1: none
  } rows[] = {{0, 0}, {0, 0}, {1, 1}, {-1, -1}, {2, -1}, {7, -1}};
  int fired = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Write);
    strip.SetTabIndex(r.Write);
    EXPECT_EQ(strip.TabIndex(), r.Write);
    // The expected count rises by one per row, so writing 0 a second time or an index without a
    // tab must still fire exactly once; after the sixth row it stands at 6.
    EXPECT_EQ(changes.count(), ++fired);
    // Checks the inactive tabs too, so a previously selected tab that stayed lit would fail. An
    // Active of -1 equals no i and therefore demands that all tabs are off.
    for (int i = 0; i < strip.TabsCount(); ++i)
      EXPECT_EQ(strip.FVistaQTab[size_t(i)]->Active(), i == r.Active);
  }
}

TEST(VistaQTabsControl, ClickOnAnInactiveTabSelectsItAndOnTheActiveOneNothing)
{
  QWidget window;
  auto* strip = new TVistaQTabsControl(&window);
  strip->SetTabItems({"Stammdaten", "Kommunikation", "Bankverbindung"});
  ShowActive(&window);
  // Comes before the spy, because writing the index fires OnChange itself and would spoil the
  // count of clicks.
  strip->SetTabIndex(0);
  QSignalSpy changes(strip, &TVistaQTabsControl::OnChange);
  ClickAt(strip->FVistaQTab[2], {10, 10});
  EXPECT_EQ(strip->TabIndex(), 2);
  EXPECT_EQ(changes.count(), 1);
  ClickAt(strip->FVistaQTab[2], {10, 10});
  // A click on the active tab is silent, unlike SetTabIndex with the same value, which fires
  // again.
  EXPECT_EQ(changes.count(), 1);
}

TEST(VistaQTabsControl, TabLookPerState)
{
  QWidget window;
  auto* strip = new TVistaQTabsControl(&window);
  strip->resize(400, 31);
  // Without the top line, row 1 of the strip shows its plain background, which is sampled at the
  // end.
  strip->SetTopLine(false);
  TImageList images{QImage(16, 16, QImage::Format_RGB32)};
  // A QImage made from a size alone has undefined pixels, so it is filled before it is drawn.
  images[0].fill(Qt::white);
  strip->SetImages(&images);
  strip->SetTabItems({"Feiertage", "Design"});
  ShowActive(&window);
  TVistaQTab* first = strip->FVistaQTab[0];
  TVistaQTab* second = strip->FVistaQTab[1];
  // One image for two lines: the first tab grows by the 16 pixels of its image, while the second
  // keeps the width of a tab without a symbol.
  EXPECT_EQ(first->width(), BoldWidth("Feiertage") + 20 + 16);
  // 8 pixels of margin, the 16-pixel image and 4 pixels of spacing put the caption at 28 instead
  // of 12.
  EXPECT_EQ(first->CaptionRect().left(), 8 + 16 + 4);
  EXPECT_EQ(second->width(), BoldWidth("Design") + 20); // fewer images than lines

  strip->SetTabIndex(0);
  Enter(first);
  EXPECT_EQ(first->State(), TVistaQTab::TState::Active); // hovering keeps the active look
  EXPECT_EQ(first->CaptionColor(), 0x000000u);
  Enter(second);
  EXPECT_EQ(second->State(), TVistaQTab::TState::Move);
  EXPECT_EQ(second->CaptionColor(), 0x512C13u);
  // The second tab must be left before the strip is grabbed, or the picture would not show its
  // normal look.
  Leave(second);
  EXPECT_EQ(second->CaptionColor(), 0x7C5E4Bu);

  const QImage img = Grab(strip);
  const int mid = first->x() + first->width() / 2;
  EXPECT_EQ(Pixel(img, mid, 6), 0x7C5E4Bu);   // outline of the active tab
  EXPECT_EQ(Pixel(img, mid, 29), 0x61B5FEu);  // it opens into the page below
  // Four pixels in from the right edge, which keeps the sample clear of the tab's corner.
  const int mid2 = second->x() + second->width() - 4;
  EXPECT_EQ(Pixel(img, mid2, 6), 0xD99D6Fu);  // normal tab outline
  EXPECT_EQ(Pixel(img, mid2, 29), 0x7C5E4Bu); // continues the bottom line
  EXPECT_EQ(Pixel(img, 2, 29), 0x7C5E4Bu);
  EXPECT_EQ(Pixel(img, 2, 1), 0xFEDBBFu);      // no top line
  EXPECT_EQ(Pixel(img, first->x(), 6), 0xFEDBBFu); // cut corner shows the strip
}

TEST(KVTHintWindow, SizeFollowsTheTextAndWrapsAt392)
{
  TKVTHintWindow hint;
  const QFont font = hint.HintFont();
  const QFontMetrics fm(font);
  hint.SetCaption("Speichern");
  hint.CalcHintRect();
  EXPECT_EQ(hint.size(), QSize(fm.horizontalAdvance("Speichern") + 10, fm.height() + 8));

  QString longText;
  // Text of at least 1000 pixels cannot fit two lines of 392, which hold 784 together, so three
  // lines are certain whatever the font's metrics are.
  while (fm.horizontalAdvance(longText) < 1000)
    longText += QStringLiteral("Termin ");
  hint.SetCaption(longText.trimmed());
  const QRect r = hint.CalcHintRect();
  EXPECT_LE(r.width(), 392);
  // The 392 limit applies to the text; the window adds 10 pixels across, hence 402.
  EXPECT_LE(hint.width(), 402);
  EXPECT_GT(hint.height(), 2 * fm.height() + 8); // three lines at least
  // The returned rectangle is that of the text alone, and the window is 8 pixels higher, the same
  // margin as for a single line.
  EXPECT_EQ(hint.height(), r.height() + 8);
}

// Wrapped or broken onto several lines, the hint's last line stands whole above its
// lower margin, descenders included.
TEST(KVTHintWindow, LastLineIsWholeAlsoWhenTheTextWraps)
{
  TKVTHintWindow hint;
  hint.FHintLineColor = 0xFFFFFF; // a white frame: only the text is dark
  QString longText;
  while (QFontMetrics(hint.HintFont()).horizontalAdvance(longText) < 900)
    longText += QStringLiteral("Termin gygjq ");
  // One text for each way a last line comes about: a single line, an explicit line break and
  // automatic wrapping. Each ends in letters with descenders, so a cut at the bottom would cost
  // visible ink.
  for (const QString& text : {QStringLiteral("Speichern gygjq"),
                              QStringLiteral("Dokumente einscannen und als Bild-\noder PDF-Datei speichern (Alt+C) gygjq"),
                              longText.trimmed()}) {
    SCOPED_TRACE(text.toStdString());
    hint.SetCaption(text);
    // Sizes the window to the caption, so it has to run before the grab.
    hint.CalcHintRect();
    const QImage img = Grab(&hint);
    int lowest = -1;
    // Searches upwards from the bottom row; both loops stop as soon as lowest is set, so it holds
    // the lowest row with dark ink.
    for (int y = img.height() - 1; y >= 0 && lowest < 0; --y)
      for (int x = 0; x < img.width() && lowest < 0; ++x)
        if (qGray(img.pixel(x, y)) < 100)
          lowest = y;
    // Without any ink lowest would stay -1 and pass the next check, so an empty picture has to
    // fail here.
    ASSERT_GE(lowest, 0);
    // At least the last two rows stay free of ink: in a window 21 high the text may reach row 18,
    // and rows 19 and 20 are clear.
    EXPECT_LE(lowest, img.height() - 3) << "height " << img.height();
  }
}

TEST(KVTHintWindow, KeptOnTheDesktop)
{
  const QRect desktop(0, 0, 800, 600);
  // The right edge would be at 850, 50 beyond the desktop, so the hint moves left from 750 to 700
  // and keeps its height on the screen.
  EXPECT_EQ(TKVTHintWindow::KeepOnDesktop(QRect(750, 100, 100, 30), desktop).topLeft(),
            QPoint(700, 100));
  // The same downwards: 590 + 30 is 20 too many, which gives 570.
  EXPECT_EQ(TKVTHintWindow::KeepOnDesktop(QRect(100, 590, 100, 30), desktop).topLeft(),
            QPoint(100, 570));
  // Off the desktop on both axes at once, each coordinate is raised to the edge on its own.
  EXPECT_EQ(TKVTHintWindow::KeepOnDesktop(QRect(-20, -5, 100, 30), desktop).topLeft(),
            QPoint(0, 0));
}

TEST(KVTHintWindow, StyleSetsTheFourColours)
{
  TKVTHintWindow hint;
  EXPECT_EQ(hint.HintStyle(), TKVTHintWindow::THintStyle::hsSilver);
  // An arbitrary colour set beforehand, to show that choosing a style overwrites colours written
  // directly.
  hint.FHintColor1 = 0x123456;
  hint.SetHintStyle(TKVTHintWindow::THintStyle::hsWindows7);
  EXPECT_EQ(hint.FHintColor1, 0xFEFEFEu);
  EXPECT_EQ(hint.FHintColor2, 0xF7ECE4u);
  hint.SetCaption("Hinweis");
  hint.CalcHintRect();
  const QImage img = Grab(&hint);
  EXPECT_EQ(Pixel(img, hint.width() / 2, 0), 0x767676u);
  // Row 0 is the frame, yet row 1 has gradient step 1 of the full height: the steps are counted
  // from the window's top, not from below the frame.
  EXPECT_EQ(img.pixelColor(hint.width() / 2, 1),
            GradientColor(TColorToQColor(0xFEFEFE), TColorToQColor(0xF7ECE4), 1, hint.height()));
}

TEST(KVTHintWindow, InstalledItShowsEveryToolTip)
{
  InitControlLibrary();
  QWidget window;
  auto* label = new QLabel("x", &window);
  label->setToolTip("Nachricht an Korvanta...");
  ShowActive(&window);
  // The help event is sent directly, so the test need not wait for Qt's tool tip delay. It carries
  // the position both in the label and on the screen.
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(label, &help);
  TKVTHintWindow* hint = CurrentHintWindow();
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->Caption(), QStringLiteral("Nachricht an Korvanta..."));
  // Cancelling hides the hint but must not destroy it, since the pointer is used once more below.
  CancelHint();
  EXPECT_FALSE(hint->isVisible());
}

TEST(KVTLinkLabel, HoverUnderlinesAndReplacesTheStyle)
{
  QWidget window;
  auto* label = new TKVTLinkLabel(&window);
  label->SetCaption("Hilfe");
  // The label gets a bold font of its own first, so that its loss on hovering can be seen.
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  ShowActive(&window);
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  Move(label, {2, 2});
  EXPECT_TRUE(label->Over());
  EXPECT_TRUE(label->font().underline());
  EXPECT_FALSE(label->font().bold());
  Leave(label);
  EXPECT_FALSE(label->Over());
  EXPECT_FALSE(label->font().underline());
  // Leaving does not bring the earlier bold back; the label ends up with neither underline nor
  // bold.
  EXPECT_FALSE(label->font().bold());
}

TEST(KVTUrlLabel, OnlyWebAddressesAreOpened)
{
  struct {
    const char* Text;
    const char* Opened; // nullptr: refused
  } rows[] = {
      {"https://www.example.de/preise", "https://www.example.de/preise"},
      {"HTTP://example.de", "http://example.de"},
      {"www.example.de", "http://www.example.de"},
      {"example.de:8080/a", "http://example.de:8080/a"},
      {"file:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"mailto:a@b.de", nullptr},
      {"/usr/bin/xterm", nullptr},
      {"", nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Text);
    // Fresh services for every row, so the lists of opened addresses and message boxes start
    // empty.
    TFakeServices fake;
    fake.Shell.ApplyRules = false; // the label's own rule is what is tested
    QWidget window;
    auto* label = new TKVTUrlLabel(&window);
    QSignalSpy clicks(label, &TKVTUrlLabel::OnClick);
    label->SetUrl(QString::fromUtf8(r.Text));
    ShowActive(&window);
    ClickAt(label, {2, 2});
    // OnClick fires whether or not the address is then opened.
    EXPECT_EQ(clicks.count(), 1);
    if (r.Opened) {
      ASSERT_EQ(fake.Shell.Urls.size(), 1);
      EXPECT_EQ(fake.Shell.Urls[0].toString(), QString::fromUtf8(r.Opened));
      EXPECT_TRUE(fake.Messages.Boxes.empty());
    } else {
      // A refused address must not reach the shell at all, and the user gets one message with some
      // text in it.
      EXPECT_TRUE(fake.Shell.Urls.isEmpty());
      ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
      EXPECT_FALSE(fake.Messages.Last().Text.isEmpty());
    }
  }
}

TEST(KVTUrlLabel, DefaultsComeFromTheSettingsLikeValues)
{
  // LinkLabelDefaults() hands out the shared settings themselves, so they are copied here and
  // written back at the end. The checks between are all EXPECT, which carry on after a failure; an
  // ASSERT would leave the test before the settings are restored.
  TLinkLabelDefaults saved = LinkLabelDefaults();
  LinkLabelDefaults().Url = "https://marlevio.example";
  // Created after the change, because a label takes its address, caption and tool tip from the
  // defaults when it is constructed.
  TKVTUrlLabel url;
  EXPECT_EQ(url.Url(), QStringLiteral("https://marlevio.example"));
  EXPECT_EQ(url.Caption(), QStringLiteral("https://marlevio.example"));
  EXPECT_EQ(url.toolTip(), QStringLiteral("Korvanta-Online..."));
  url.SetUrl("https://other.example");
  EXPECT_EQ(url.Caption(), QStringLiteral("https://marlevio.example")); // caption kept
  TKVTMailLabel mail;
  // The stored address carries the mailto: prefix, while the caption shows the bare address.
  EXPECT_EQ(mail.MailAdress(), QStringLiteral("mailto:") + saved.MailAdress);
  EXPECT_EQ(mail.Caption(), saved.MailAdress);
  EXPECT_EQ(mail.toolTip(), QStringLiteral("Nachricht an Korvanta..."));
  LinkLabelDefaults() = saved;
}

TEST(KVTMailLabel, OnlyOnePlainAddressBecomesAMailto)
{
  // The refused rows would add header fields with ? or &, name two recipients, contain a blank or
  // hold no address at all. In the umlaut row the domain is percent-encoded like the name, since a
  // mailto address is all path: ö becomes %C3%B6 and ü %C3%BC.
  struct {
    const char* Address;
    const char* Opened;
  } rows[] = {
      {"mailto:anna.berg@example.de", "mailto:anna.berg@example.de"},
      {"jörg@müller.de", "mailto:j%C3%B6rg@m%C3%BCller.de"},
      {"mailto:a@b.de?bcc=x@y.de", nullptr},
      {"a@b.de&body=x", nullptr},
      {"a@b.de, c@d.de", nullptr},
      {"kein Adresse", nullptr},
      {"mailto:", nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Address);
    TFakeServices fake;
    fake.Shell.ApplyRules = false;
    QWidget window;
    auto* label = new TKVTMailLabel(&window);
    label->SetMailAdress(QString::fromUtf8(r.Address));
    ShowActive(&window);
    ClickAt(label, {2, 2});
    if (r.Opened) {
      ASSERT_EQ(fake.Shell.Urls.size(), 1);
      // Compared in encoded form, because toString() would turn the percent codes back into
      // umlauts.
      EXPECT_EQ(QString::fromLatin1(fake.Shell.Urls[0].toEncoded()), QString::fromUtf8(r.Opened));
    } else {
      EXPECT_TRUE(fake.Shell.Urls.isEmpty());
      EXPECT_EQ(fake.Messages.Boxes.size(), 1u);
    }
  }
}

namespace {

// A box with a tall and wide page inside, shown in its own window.
struct TBoxForm {
  // Owns the two controls below as their Qt parent. It must stay the first member, as their
  // initializers already use it.
  std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
  TWheelScrollBox* Box = new TWheelScrollBox(Window.get());
  QLineEdit* Outside = new QLineEdit(Window.get());

  TBoxForm()
  {
    Window->resize(600, 400);
    Outside->move(450, 10);
    // Made without a parent, since setWidget hands the page over to the scroll box.
    auto* page = new QWidget;
    page->resize(1200, 2000);
    Box->setWidget(page);
    ShowActive(Window.get());
    // The focus starts outside the box, so a test can tell whether the wheel or a key brought it
    // in. The window is activated first, as a control only gets the keyboard focus in an active
    // window.
    Outside->setFocus();
  }
  QScrollBar* V() const { return Box->verticalScrollBar(); }

  // Sends one wheel event straight to target and returns once it is handled. Only the angle is
  // set, vertically: -120 is one notch down and 120 one notch up.
  void Wheel(QWidget* target, int delta)
  {
    const QPoint pos(10, 10);
    QWheelEvent e(QPointF(pos), QPointF(target->mapToGlobal(pos)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
  }
};

} // namespace

TEST(TWheelScrollBox, OneNotchScrollsSixtyAndNeverAboveTheTop)
{
  TBoxForm f;
  EXPECT_EQ(f.Box->size(), QSize(400, 300));
  f.Box->ActivateMouseScroll();
  f.Wheel(f.Box->viewport(), -120);
  EXPECT_EQ(f.Box->VertPosition(), 60);
  // Turning the wheel over the box also took the focus away from the outside edit.
  EXPECT_TRUE(f.Box->hasFocus());
  // This one goes to the page instead of the viewport; both count as being over the box.
  f.Wheel(f.Box->widget(), 120);
  EXPECT_EQ(f.Box->VertPosition(), 0);
  f.Wheel(f.Box->viewport(), 120);
  EXPECT_EQ(f.Box->VertPosition(), 0);

  // Over another control the wheel leaves the box alone.
  f.Box->verticalScrollBar()->setValue(90);
  f.Outside->setFocus();
  f.Wheel(f.Outside, -120);
  EXPECT_EQ(f.Box->VertPosition(), 90);
  EXPECT_TRUE(f.Outside->hasFocus());
  f.Box->DeactivateMouseScroll();
}

TEST(TWheelScrollBox, KeysScrollByStepsPagesAndToTheEnds)
{
  TBoxForm f;
  f.Box->setFocus();
  // A page step is the full height of the box, so with 300 pixels Page Up from 305 ends at 5.
  const int page = f.Box->height();
  const int range = f.V()->maximum();
  struct {
    int Start, Key, Expected;
  } rows[] = {
      {0, Qt::Key_Down, 30},
      {100, Qt::Key_Up, 70},
      {10, Qt::Key_Up, 0},
      {0, Qt::Key_PageDown, page},
      {range - 10, Qt::Key_PageDown, range}, // near the end: to the end
      {page + 5, Qt::Key_PageUp, 5},
      {10, Qt::Key_PageUp, 0},               // near the top: to the top
      {500, Qt::Key_Home, 0},
      {0, Qt::Key_End, range},
      {200, Qt::Key_A, 200},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Key);
    // Each row sets its own start, so the rows do not depend on one another. Steps that would pass
    // an end stop there: Up from 10 gives 0, not -20.
    f.V()->setValue(r.Start);
    Key(f.Box, r.Key);
    EXPECT_EQ(f.Box->VertPosition(), r.Expected);
  }
  Key(f.Box, Qt::Key_Right);
  EXPECT_EQ(f.Box->HorzPosition(), 30);
  Key(f.Box, Qt::Key_Left);
  EXPECT_EQ(f.Box->HorzPosition(), 0);
}

TEST(TWheelScrollBox, EachBoxRemovesOnlyItsOwnWheelHandling)
{
  TBoxForm f;
  f.Box->ActivateMouseScroll();
  {
    // A second box, active meanwhile and destroyed while active.
    TBoxForm other;
    other.Box->ActivateMouseScroll();
    other.Wheel(other.Box->viewport(), -120);
    EXPECT_EQ(other.Box->VertPosition(), 60);
  }
  // The other form had taken over the active window, so this one is activated again before its
  // wheel is tried.
  ShowActive(f.Window.get());
  f.Wheel(f.Box->viewport(), -120);
  // Exactly 60: the first box must still react after the other one was destroyed, and a notch
  // handled twice would give 120.
  EXPECT_EQ(f.Box->VertPosition(), 60);

  TBoxForm third;
  third.Box->ActivateMouseScroll();
  third.Box->DeactivateMouseScroll();
  EXPECT_FALSE(third.Box->MouseScrollActive());
  // Switching off the third box must leave the handling of the first in place; the next notch then
  // takes it from 60 to 120.
  EXPECT_TRUE(f.Box->MouseScrollActive());
  ShowActive(f.Window.get());
  f.Wheel(f.Box->viewport(), -120);
  EXPECT_EQ(f.Box->VertPosition(), 120);
}

namespace {

// Two accounts in five columns. The widths add up to 480 in a list of 500, so a strip right of the
// last column stays free for checking the bare header, and column edges lie at 80, 180, 280 and
// 380.
struct TAccountList {
  std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
  TVistaListView* List = new TVistaListView(Window.get());
  QLineEdit* Other = new QLineEdit(Window.get());

  TAccountList()
  {
    Window->resize(600, 300);
    List->resize(500, 200);
    Other->move(0, 250);
    List->SetColumns({"Konto", "Benutzername", "POP-Server", "SMTP-Server", "E-Mail"},
                     {80, 100, 100, 100, 100});
    List->AddItem("Privat", {"anna", "pop.example.de", "smtp.example.de", "anna@example.de"});
    List->AddItem("Büro", {"a.berg", "pop.buero.de", "smtp.buero.de", "berg@buero.de"});
    ShowActive(Window.get());
  }
  // In viewport coordinates, so it fits pictures grabbed from the viewport and mouse moves sent to
  // it.
  QRect RowRect(int row) const { return List->visualItemRect(List->topLevelItem(row)); }
};

} // namespace

TEST(TVistaListView, HeaderIsAGradientWithFrameLines)
{
  TAccountList f;
  QHeaderView* header = f.List->header();
  const QImage img = Grab(header->viewport());
  const int h = img.height();
  ASSERT_GT(h, 4);
  EXPECT_EQ(Pixel(img, 40, 0), 0x7C5E4Bu);     // top line (frame on)
  EXPECT_EQ(Pixel(img, 40, h - 1), 0x7C5E4Bu); // bottom line
  EXPECT_EQ(Pixel(img, 80, h / 2), 0x7C5E4Bu); // left line of the second column
  // The columns end at 480, so the last column's right line is its last pixel, 479.
  EXPECT_EQ(Pixel(img, 479, h / 2), 0x7C5E4Bu); // right line of the last column
  EXPECT_EQ(Pixel(img, 490, 0), 0xFFEADCu);    // right of the columns: the gradient
  EXPECT_EQ(Pixel(img, 490, h - 1), 0xFFD3B1u);

  f.List->SetHeaderFrame(false);
  f.List->SetStyle(TVistaListView::TStyle::sYELLOW);
  // Ten pixels more in the first column push every later edge along: the second column's line goes
  // from 80 to 90 and the last right line from 479 to 489.
  f.List->setColumnWidth(0, 90);
  const QImage open = Grab(header->viewport());
  EXPECT_EQ(Pixel(open, 40, 0), 0xA2E7FFu); // no top line
  EXPECT_NE(Pixel(open, 0, 1), 0x7C5E4Bu);      // first column: no left line
  EXPECT_EQ(Pixel(open, 40, h - 1), 0x7C5E4Bu);  // the bottom line stays
  EXPECT_EQ(Pixel(open, 90, h / 2), 0x7C5E4Bu);  // moved with the width
  EXPECT_NE(Pixel(open, 80, h / 2), 0x7C5E4Bu);
  EXPECT_EQ(Pixel(open, 489, h / 2), 0x7C5E4Bu); // the last column's right line
}

TEST(TVistaListView, SelectedRowColoursFollowTheFocus)
{
  TAccountList f;
  f.List->setFocus();
  f.List->setCurrentItem(f.List->topLevelItem(0));
  ASSERT_TRUE(f.List->Focused());
  const QRect row = f.RowRect(0);
  QImage img = Grab(f.List->viewport());
  // Position 450 lies in the last column, so the colour is shown to span the row and not just its
  // first cell.
  EXPECT_EQ(Pixel(img, 450, row.top()), 0x8FD9FFu);
  const QRect other = f.RowRect(1);
  EXPECT_EQ(Pixel(img, 450, other.top()), 0xFFFFFFu);

  // The row stays selected when the focus goes elsewhere, but takes the paler colour.
  f.Other->setFocus();
  EXPECT_FALSE(f.List->Focused());
  img = Grab(f.List->viewport());
  EXPECT_EQ(Pixel(img, 450, row.top()), 0xB9E2F0u);
}

TEST(TVistaListView, HintShowsEveryCellOfTheRow)
{
  TAccountList f;
  const QRect row = f.RowRect(1);
  // The tool tip belongs to the row under the mouse and is set by the move itself, so no hint has
  // to appear first.
  Move(f.List->viewport(), row.center());
  EXPECT_EQ(f.List->toolTip(),
            QStringLiteral("Konto: Büro\nBenutzername: a.berg\nPOP-Server: pop.buero.de\n"
                           "SMTP-Server: smtp.buero.de\nE-Mail: berg@buero.de"));
  EXPECT_EQ(HintHidePause(), 10000);
  // Well below the second and last row, where the old row's text has to be cleared away.
  Move(f.List->viewport(), QPoint(row.center().x(), row.bottom() + 150));
  EXPECT_TRUE(f.List->toolTip().isEmpty());

  // A column without caption contributes its cell alone; sub-items beyond the columns
  // are left out.
  TVistaListView list;
  list.SetColumns({"Name", ""}, {100, 100});
  QTreeWidgetItem* item = list.AddItem("Anna", {"0171 555", "zu viel"});
  EXPECT_EQ(list.ItemHint(item), QStringLiteral("Name: Anna\n0171 555"));
}

TEST(TVistaListView, WithoutColumnsHeaderAndRowsArePlain)
{
  TVistaListView list;
  list.resize(200, 100);
  list.show();
  const QImage header = Grab(list.header()->viewport());
  // A header without columns may have no height at all, and then there is no pixel to check.
  if (header.height() > 0) {
    EXPECT_EQ(Pixel(header, 100, 0), 0xFFEADCu);
  }
  EXPECT_EQ(list.ItemAtPos(10, 10), nullptr);
}

// The head draws its captions from three pixels below its top to four above its bottom;
// lower, the descenders of "Typ" or "Fertigstellung" were cut off.
TEST(TVistaListView, HeadIsTallEnoughForItsCaptions)
{
  TAccountList f;
  f.List->SetColumns({"Name", "Typ", "Größe"}, {100, 100, 100});
  // Three pixels above and four below the text: a font 14 high needs a head of 21.
  const int needed = QFontMetrics(f.List->font()).height() + 7;
  EXPECT_GE(f.List->header()->height(), needed);
  // The size hint is checked as well, because a later layout that goes by it could otherwise
  // shrink the head again.
  EXPECT_GE(f.List->header()->sizeHint().height(), needed);
}

namespace {

// The pixel columns of a row that carry text ink (dark pixels), left to right.
QList<int> VistaListInkColumns(const QImage& img, const QRect& row, int from, int to)
{
  QList<int> columns;
  for (int x = from; x <= to; ++x)
    for (int y = row.top(); y <= row.bottom(); ++y)
      if (qGray(img.pixel(x, y)) < 0x90) {
        // The break ends only the scan down this pixel column, so each x is listed once and the
        // list rises strictly, which the counting of runs below relies on.
        columns << x;
        break;
      }
  return columns;
}

} // namespace

TEST(TVistaListView, RowsHoldTheirLineWholeAndCutCellsEndInDots)
{
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  auto* list = new TVistaListView(window.get());
  window->resize(300, 200);
  list->resize(300, 200);
  // A ten-digit postcode does not fit its 50-pixel column; the town does.
  list->SetColumns({"Plz", "Ort"}, {50, 120});
  list->AddItem("1234567890", {"Hamburg"});
  list->AddItem("20095", {"Gypsy Bay"});
  ShowActive(window.get());

  // The row has room for the line, its descenders and the grid line under it.
  const QFontMetrics fm(list->font());
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    // Four pixels above the font's height are the least that a row may have.
    EXPECT_GE(list->visualItemRect(list->topLevelItem(r)).height(), fm.height() + 4);
  }

  // The cut postcode ends in an ellipsis inside its cell instead of a glyph sliced at the
  // cell's edge: the text rectangle's last pixels (just before the grid line) stay clear.
  const QImage img = Grab(list->viewport());
  const QRect row = list->visualItemRect(list->topLevelItem(0));
  // The cell covers pixels 0 to 49. The scan begins at the text's left edge, 6, and ends at 48,
  // just before the grid line, which would count as ink.
  const QList<int> ink = VistaListInkColumns(img, row, 6, 48);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LT(ink.last(), 47);
  // Three separate dots close the text.
  int runs = 0;
  // Counts groups of adjacent ink columns from the right; a group is counted at its leftmost
  // column. Ink at 30, 31, 34 and 37 gives three groups: 37, 34 and 30 to 31. The index is signed
  // so that the loop can end below zero, and four groups are enough to stop.
  for (qsizetype i = ink.size() - 1; i >= 0 && runs < 4; --i)
    if (i == 0 || ink[i - 1] != ink[i] - 1)
      ++runs;
  // Where the ellipsis should begin: the text starts at 6 and has 43 pixels, 6 to 48, so the width
  // of the shortened text is added and that of the ellipsis taken off again.
  const int dotsFrom = 6 + fm.horizontalAdvance(fm.elidedText("1234567890", Qt::ElideRight, 43)) -
                       fm.horizontalAdvance(QStringLiteral("…"));
  EXPECT_GE(ink.last(), dotsFrom);
  // More than three is allowed, since the digits before the dots form groups of their own.
  EXPECT_GE(runs, 3);
}
