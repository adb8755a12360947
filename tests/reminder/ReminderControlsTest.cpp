/*
 * Checks the reminder's date panel, image button and alarm card without showing a window,
 * comparing texts, sizes and single pixels of rendered images with fixed expectations. Where time
 * matters it comes from the clock in TFakeServices, which is set before a panel is built and then
 * moved by hand, with Tick called in place of the timer. Pointer input goes through the helper
 * Mouse, which hands each event straight to the widget, so the outcome can be read as soon as it
 * returns.
 */
#include "AlarmUnit.h"
#include "FakeServices.h"
#include "ImageButton.h"
#include "TestMain.h"
#include "VistaDatePanel.h"
#include "VistaDraw.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The week and the time each bring their own two leading spaces and keep them when shown alone, so
// a caller that wants the bare week has to trim. With no part chosen the text is empty.
TEST(ReminderDatePanel, TextOfTheMomentInItsThreeParts)
{
  // A Monday in ISO week 49; the one-digit day, minute and second show the padding to 05, 07 and
  // 09.
  const QDateTime at(QDate(2016, 12, 5), QTime(14, 7, 9));
  struct TCase {
    bool Date, KW, Time;
    QString Text;
  } cases[] = {
      {true, true, true, "Montag, 05. Dezember 2016  (49. KW)  14:07:09 Uhr"},
      {true, false, false, "Montag, 05. Dezember 2016"},
      {false, true, false, "  (49. KW)"},
      {false, false, true, "  14:07:09 Uhr"},
      {false, false, false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    EXPECT_EQ(TVistaDatePanel::PanelText(at, c.Date, c.KW, c.Time), c.Text);
  }
  // The week of 1 January 2021 is week 53 of 2020.
  EXPECT_EQ(TVistaDatePanel::PanelText(QDateTime(QDate(2021, 1, 1), QTime(0, 0)), false, true, false),
            "  (53. KW)");
}

TEST(ReminderDatePanel, ClockAdvancesOnceASecondAndStopsWithAllPartsOff)
{
  TFakeServices fake;
  // Has to come before the panel is built, because its text is checked before the first Tick. From
  // 9.400 s the first 500 ms lead to 9.900 s, still second 9, and the next 500 ms to 10.400 s,
  // second 10.
  fake.Clock.Set(QDateTime(QDate(2016, 12, 5), QTime(14, 7, 9, 400)));
  TVistaDatePanel panel;
  EXPECT_TRUE(panel.TimerActive());
  EXPECT_EQ(panel.PanelText(), "Montag, 05. Dezember 2016  (49. KW)  14:07:09 Uhr");
  fake.Clock.Advance(500ms); // same second
  panel.Tick();
  EXPECT_EQ(panel.Shown().time(), QTime(14, 7, 9));
  fake.Clock.Advance(500ms);
  panel.Tick();
  EXPECT_EQ(panel.Shown().time(), QTime(14, 7, 10));
  // One visible part keeps the timer running, whichever it is: with date and week off the time
  // still holds it, and the week alone starts it again.
  panel.SetShowDate(false);
  panel.SetShowKW(false);
  EXPECT_TRUE(panel.TimerActive());
  panel.SetShowTime(false);
  EXPECT_FALSE(panel.TimerActive());
  panel.SetShowKW(true);
  EXPECT_TRUE(panel.TimerActive());
}

TEST(ReminderDatePanel, StyleColoursAndTheGradientDirection)
{
  struct TCase {
    TVistaDatePanel::TGradStyle Style;
    TColor Start, End;
  } cases[] = {
      {TVistaDatePanel::TGradStyle::sBLUE, 16771804, 16765873},
      {TVistaDatePanel::TGradStyle::sYELLOW, 13428975, 7261942},
      {TVistaDatePanel::TGradStyle::sGREEN, 14675932, 10801819},
      {TVistaDatePanel::TGradStyle::sRED, 14606074, 12369141},
      {TVistaDatePanel::TGradStyle::sGRAY, 14541542, 12503245},
      {TVistaDatePanel::TGradStyle::sSILVER, 15658219, 13880779},
      {static_cast<TVistaDatePanel::TGradStyle>(6), 0, 0}, // outside the six: black
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TVistaDatePanel::StyleColors(c.Style).Start, c.Start);
    EXPECT_EQ(TVistaDatePanel::StyleColors(c.Style).End, c.End);
  }
  // As the reminder's window has it: right to left, so the start colour is at the right.
  TFakeServices fake;
  TVistaDatePanel panel;
  // With the three parts off no text is painted over the pixels sampled below.
  panel.SetShowDate(false);
  panel.SetShowKW(false);
  panel.SetShowTime(false);
  panel.SetGradOrientation(TGradOrientation::goRightToLeft);
  panel.SetButtomLine(true);
  // Columns run from 0 to 299 and rows from 0 to 16, so the samples lie in the two outermost
  // columns and, for the line, in the last row. No style is set here, so the colours expected are
  // those of sBLUE.
  panel.resize(300, 17);
  const QImage img = panel.grab().toImage();
  EXPECT_EQ(img.pixelColor(299, 5), TColorToQColor(16771804));
  EXPECT_EQ(img.pixelColor(0, 5), TColorToQColor(16765873));
  EXPECT_EQ(img.pixelColor(150, 16), TColorToQColor(TVistaDatePanel::LineColor));
}

TEST(ReminderDatePanel, AutoSizeTakesTheTextsSizeAndOrientationPlacesIt)
{
  TFakeServices fake;
  fake.Clock.Set(QDateTime(QDate(2016, 12, 5), QTime(14, 7, 9)));
  TVistaDatePanel panel;
  panel.resize(569, 17);
  const QFont font = panel.Font().ToQFont();
  // Measured rather than fixed, since the width depends on the font installed. For a width of 301
  // the left edge would be 4, then 569 - 301 - 4 = 264, then 284 - 150 = 134, and the automatic
  // width 309.
  const int tw = TextWidth(font, panel.PanelText());
  EXPECT_EQ(panel.TextRect().left(), 4);
  panel.SetOrientation(TOrientation::oRight);
  EXPECT_EQ(panel.TextRect().left(), 569 - tw - 4);
  panel.SetOrientation(TOrientation::oCenter);
  EXPECT_EQ(panel.TextRect().left(), 569 / 2 - tw / 2);
  panel.SetAutoSize(true);
  EXPECT_EQ(panel.width(), tw + 8);
  EXPECT_EQ(panel.height(), TextHeight(font, panel.PanelText()) + 4);
}

namespace {

QImage Solid(const QColor& c)
{
  QImage img(16, 16, QImage::Format_RGB32);
  img.fill(c);
  return img;
}

// Follows Qt's convention that the held buttons are those after the event: a press reports the
// left button as held, a release names it but holds none. sendEvent does no hit test, so a
// position outside the widget still reaches it, as it does while a real press grabs the mouse.
void Mouse(QWidget* w, QEvent::Type type, const QPoint& at)
{
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

} // namespace

// What an image button shows after a run of pointer events.
TEST(ReminderImageButton, FourPicturesFollowThePointerAndTheEnabledState)
{
  // Four different colours, so comparing images tells which of the pictures is shown.
  const QImage up = Solid(Qt::white), move = Solid(Qt::yellow), down = Solid(Qt::red), off = Solid(Qt::gray);
  const QPoint in(8, 8), out(40, 40);
  enum TStep { Move, MoveOut, Leave, Press, Release, ReleaseOut, Disable, Enable };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    QImage Shown;
    int Clicks;
  } cases[] = {
      {"new", {}, up, 0},
      {"over", {Move}, move, 0},
      {"over and away", {Move, Leave}, up, 0},
      {"pressed", {Move, Press}, down, 0},
      {"pressed and released over it", {Move, Press, Release}, move, 1},
      {"released after leaving it", {Move, Press, MoveOut, ReleaseOut}, up, 0},
      {"disabled with the pointer over it", {Move, Disable}, off, 0},
      {"enabled again", {Move, Disable, Enable}, up, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TImageButton button;
    button.SetPicMove(move);
    button.SetPicDown(down);
    button.SetPicDsbld(off);
    button.SetPicUp(up);
    // The test sets no size; the button takes it from its 16 by 16 pictures, which puts the point
    // (8, 8) inside and (40, 40) outside.
    EXPECT_EQ(button.size(), QSize(16, 16));
    int clicks = 0;
    QObject::connect(&button, &TImageButton::OnClick, [&] { ++clicks; });
    // A click needs the release to land on the button as well. Enabling it again shows the normal
    // picture even though no Leave was sent; the hover picture has to wait for another move.
    for (const TStep step : c.Steps) {
      switch (step) {
      case Move: Mouse(&button, QEvent::MouseMove, in); break;
      case MoveOut: Mouse(&button, QEvent::MouseMove, out); break;
      case Leave: {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
        break;
      }
      case Press: Mouse(&button, QEvent::MouseButtonPress, in); break;
      case Release: Mouse(&button, QEvent::MouseButtonRelease, in); break;
      case ReleaseOut: Mouse(&button, QEvent::MouseButtonRelease, out); break;
      case Disable: button.setEnabled(false); break;
      case Enable: button.setEnabled(true); break;
      }
    }
    EXPECT_EQ(button.Picture(), c.Shown);
    EXPECT_EQ(clicks, c.Clicks);
  }
}

// The dots of capital umlauts rise above Qt's ascent of the card's font; set at the
// plain ascent they fell outside the detail box and its clip cut them off ("Ozdemir").
TEST(AlarmCard, CapitalUmlautsKeepTheirDotsInsideTheDetailBox)
{
  for (const bool bold : {false, true}) {
    SCOPED_TRACE(bold ? "bold" : "regular");
    const QFont font = TahomaFont(8, bold);
    QImage img(120, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    // Leaves ten rows above the box, so ink that rises too high is visible to the scan instead of
    // being lost at the image's edge.
    constexpr int top = 10;
    p.drawText(4, TFormAlarm::DetailBaseline(font, top), QStringLiteral("ÖÄÜÅÉ"));
    p.end();
    // Stays -1 if nothing dark is found, which fails the check below, so a text that was not drawn
    // cannot pass.
    int firstInk = -1;
    for (int y = 0; y < img.height() && firstInk < 0; ++y)
      for (int x = 0; x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 128) {
          firstInk = y;
          break;
        }
    EXPECT_GE(firstInk, top);
  }
  TFakeServices fake;
  TTermData t;
  t.Termin_Date = "15.12.2026";
  t.Termin_Time = "14:30";
  t.Period = 45;
  t.Contact = "Özdemir";
  const QImage withDots = TFormAlarm::DrawCard(t);
  t.Contact = "Ozdemir";
  const QImage without = TFormAlarm::DrawCard(t);
  // Only the dots differ, and they lie inside the contact's box.
  int differing = 0;
  for (int y = 0; y < TFormAlarm::CardHeight; ++y)
    for (int x = 0; x < TFormAlarm::CardWidth; ++x)
      if (withDots.pixel(x, y) != without.pixel(x, y)) {
        ++differing;
        // Both corners belong to the rectangle, so it spans x 80 to 289 and y 95 to 114.
        EXPECT_TRUE(QRect(QPoint(80, 95), QPoint(289, 114)).contains(x, y)) << x << "," << y;
      }
  // Without this the test would also pass if the dots were clipped away and the two cards came out
  // equal.
  EXPECT_GT(differing, 0);
}

TEST(AlarmCard, PictureAndSymbolsFromTheProgramsResources)
{
  const QImage picture = LoadResImage(QStringLiteral("JPG_ALARM"));
  // Stops the test here on a mismatch, since the pixel comparison below needs card and picture to
  // share one coordinate system.
  ASSERT_EQ(picture.size(), QSize(TFormAlarm::CardWidth, TFormAlarm::CardHeight));
  for (const char* name : {"CWBMP_TERM", "CWBMP_TIME", "CWBMP_CONT", "CWBMP_NOTA", "CWICO_ACTIVE",
                           "CWICO_INACTIVE", "CWBTN_SOUND_UP", "CWBTN_SOUND_MOVE", "CWBTN_SOUND_DOWN",
                           "CWBTN_SOUND_DSBLD"})
    EXPECT_FALSE(LoadResImage(QString::fromLatin1(name)).isNull()) << name;
  TTermData t;
  const QImage card = TFormAlarm::DrawCard(t);
  // Outside the details the card is the picture; the symbols' key colour never shows.
  EXPECT_EQ(card.pixel(5, 100), picture.convertToFormat(QImage::Format_RGB32).pixel(5, 100));
  // The square of 14 by 14 pixels from (60, 61) holds a symbol; magenta in it would mean that the
  // symbol was painted without its mask.
  for (int y = 61; y < 61 + 14; ++y)
    for (int x = 60; x < 60 + 14; ++x)
      EXPECT_NE(card.pixelColor(x, y), QColor(0xFF, 0x00, 0xFF)) << x << "," << y;
}
