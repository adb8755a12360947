/*
 * Checks the drawing helpers by painting into small in-memory images and reading single pixels
 * back, so no window is needed for them. Colour numbers, hot keys, gradients, keyed pictures, grey
 * values and fonts are compared with fixed results. The last tests use a control whose painting
 * throws: the exception has to end as one recorded message box, and the control's hint text has to
 * survive being switched off.
 */
#include "Errors.h"
#include "FakeServices.h"
#include "VistaControl.h"
#include "VistaDefs.h"
#include "VistaDraw.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(VistaDraw, ColourNumbersKeepBlueInTheHighByte)
{
  // The low byte is red: 0x7C5E4B gives red 0x4B, green 0x5E and blue 0x7C. Being constexpr, the
  // line also stops compiling if the conversion can no longer run at compile time.
  constexpr QColor c = TColorToQColor(0x007C5E4B);
  EXPECT_EQ(c, QColor(0x4B, 0x5E, 0x7C));
  EXPECT_EQ(QColorToTColor(QColor(0x13, 0x2C, 0x51)), 0x512C13u);
}

TEST(VistaDraw, HotKeysMapToFunctionAndLetterKeys)
{
  EXPECT_EQ(VBHotKeyToQtKey(TVBHotKey::None), 0);
  EXPECT_EQ(VBHotKeyToQtKey(TVBHotKey::Alt_F1), int(Qt::Key_F1));
  EXPECT_EQ(VBHotKeyToQtKey(TVBHotKey::Alt_F10), int(Qt::Key_F10));
  EXPECT_EQ(VBHotKeyToQtKey(TVBHotKey::Alt_A), int(Qt::Key_A));
  EXPECT_EQ(VBHotKeyToQtKey(TVBHotKey::Alt_Z), int(Qt::Key_Z));
  EXPECT_EQ(int(TVBHotKey::Alt_Z) + 1, VBHotKeyCount);
}

struct TGradCase {
  TGradOrientation Orientation;
  QPoint First, Last; // pixel that gets the start colour / the end colour
};

TEST(VistaDraw, GradientRunsFromStartToEndAndOppositeDirectionsSwap)
{
  const QColor start = TColorToQColor(0xFFEADC), end = TColorToQColor(0xFFD3B1);
  const TGradCase cases[] = {
      {TGradOrientation::goLeftToRigth, {0, 5}, {39, 5}},
      {TGradOrientation::goRightToLeft, {39, 5}, {0, 5}},
      {TGradOrientation::goTopToBottom, {5, 0}, {5, 19}},
      {TGradOrientation::goBottomToTop, {5, 19}, {5, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Orientation));
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    FillGradient(p, img.rect(), start, end, c.Orientation);
    p.end();
    EXPECT_EQ(img.pixelColor(c.First), start);
    EXPECT_EQ(img.pixelColor(c.Last), end);
  }
}

TEST(VistaDraw, GradientOfOneLineIsTheStartColour)
{
  EXPECT_EQ(GradientColor(Qt::white, Qt::black, 0, 1), QColor(Qt::white));
  EXPECT_EQ(GradientColor(QColor(0, 0, 0), QColor(100, 200, 10), 1, 3), QColor(50, 100, 5));
}

TEST(VistaDraw, TransparentDrawingLeavesOutTheTopLeftColour)
{
  QImage pic(4, 4, QImage::Format_RGB32);
  pic.fill(QColor(255, 0, 255));
  pic.setPixelColor(1, 1, Qt::red);
  pic.setPixelColor(3, 3, Qt::blue);
  QImage canvas(4, 4, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter p(&canvas);
  DrawTransparent(p, QPoint(0, 0), pic);
  p.end();
  EXPECT_EQ(canvas.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(canvas.pixelColor(2, 1), QColor(Qt::white));
  EXPECT_EQ(canvas.pixelColor(1, 1), QColor(Qt::red));
  EXPECT_EQ(canvas.pixelColor(3, 3), QColor(Qt::blue));
}

TEST(VistaDraw, GreyIsTheWeightedSumDividedBy256)
{
  QImage pic(2, 1, QImage::Format_RGB32);
  pic.setPixelColor(0, 0, QColor(255, 255, 255));
  pic.setPixelColor(1, 0, QColor(200, 100, 50));
  const QImage grey = GrayImage(pic);
  EXPECT_EQ(grey.pixelColor(0, 0), QColor(255, 255, 255));
  // 15400 + 15100 + 1400 is 31900, and integer division by 256 drops the fraction, giving 124. The
  // weights add up to 256, so white stays exactly 255.
  const int g = (77 * 200 + 151 * 100 + 28 * 50) / 256; // 125
  EXPECT_EQ(grey.pixelColor(1, 0), QColor(g, g, g));
}

TEST(VistaDraw, TahomaIsRegisteredAtNinetySixDotsPerInch)
{
  const QFont f = TahomaFont(8);
  // 8 points at 96 dots per inch are 8 * 96 / 72 = 10.67 pixels, rounded to 11.
  EXPECT_EQ(f.pixelSize(), 11);
  EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(MapFontFamily("MS Sans Serif"), QStringLiteral("Tahoma"));
  EXPECT_EQ(MapFontFamily("Arial"), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(TextWidth(f, "Termine"), QFontMetrics(f).horizontalAdvance("Termine"));
}

TEST(VistaDraw, MissingResourcesGiveNullPicturesAndTheArrow)
{
  EXPECT_TRUE(LoadResPixmap("NO_SUCH_PICTURE").isNull());
  EXPECT_EQ(LoadResCursor("NO_SUCH_CURSOR", {0, 0}).shape(), Qt::ArrowCursor);
}

namespace {

// A control whose paint fails, as a bug in a handler would.
class TFailingControl : public TVistaControl {
protected:
  void paintEvent(QPaintEvent*) override { throw EReadError(); }
};

} // namespace

TEST(VistaControl, ExceptionInAnEventIsShownAndStopsThere)
{
  TFakeServices fake;
  TFailingControl control;
  control.resize(20, 20);
  // Grabbing renders the control and so runs the throwing paintEvent.
  const QImage img = control.grab().toImage(); // must not unwind through Qt
  EXPECT_FALSE(img.isNull());
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, QStringLiteral("Stream-Lesefehler"));
}

TEST(VistaControl, HintIsTheTooltipWhileShowHintIsOn)
{
  TFailingControl control;
  control.SetHint("Neuer Termin");
  EXPECT_EQ(control.toolTip(), QStringLiteral("Neuer Termin"));
  // Only the tooltip is cleared here; the hint itself is kept, since switching back on restores it
  // without a second SetHint.
  control.SetShowHint(false);
  EXPECT_TRUE(control.toolTip().isEmpty());
  control.SetShowHint(true);
  EXPECT_EQ(control.toolTip(), QStringLiteral("Neuer Termin"));
}
