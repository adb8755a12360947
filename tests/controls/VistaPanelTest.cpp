/*
 * Checks the painted frame of a panel and the look, events and layout of a caption strip, by
 * grabbing the widget into an image and comparing single pixels. Each test sets up its own widget
 * without a form and changes it through setters between grabs. Positions are chosen on both sides
 * of an edge, so a frame or gradient that is off by one row shows up.
 */
#include "ControlTestHelpers.h"
#include "VistaDraw.h"
#include "VistaPanel.h"
#include "VistaQuadCap.h"

#include <gtest/gtest.h>

using namespace ControlTest;
using TCapStyle = TVistaQuadCap::TStyle;

TEST(VistaPanel, DefaultsMinimumSizeAndFrame)
{
  TVistaPanel panel;
  EXPECT_EQ(panel.size(), QSize(120, 120));
  EXPECT_EQ(panel.FrameColor(), 0x7C5E4Bu);
  EXPECT_EQ(panel.Color(), 0xFFDBBFu);
  EXPECT_EQ(panel.BorderWidth(), 2);
  panel.resize(10, 10);
  EXPECT_EQ(panel.size(), QSize(20, 20));

  panel.resize(60, 40);
  struct {
    int Pen;
    // The pen is centred on the outline. At width 1 it covers column 1 and leaves column 0 in the
    // panel colour, at width 3 it covers columns 0 to 2.
    QList<QPoint> Frame, Inside;
  } rows[] = {
      // The outline runs through x 1 and Width - 1, y 1 and Height - 1.
      {1, {{1, 20}, {59, 20}, {30, 1}, {30, 39}}, {{0, 20}, {2, 20}, {30, 0}, {30, 2}, {58, 20}}},
      {3, {{0, 20}, {1, 20}, {2, 20}, {30, 2}}, {{3, 20}, {30, 3}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Pen);
    panel.SetBorderWidth(r.Pen);
    const QImage img = Grab(&panel);
    for (const QPoint& p : r.Frame)
      EXPECT_EQ(Pixel(img, p.x(), p.y()), 0x7C5E4Bu) << p.x() << "," << p.y();
    for (const QPoint& p : r.Inside)
      EXPECT_EQ(Pixel(img, p.x(), p.y()), 0xFFDBBFu) << p.x() << "," << p.y();
  }
  panel.SetFrameColor(0x0000FF);
  EXPECT_EQ(Pixel(Grab(&panel), 1, 20), 0x0000FFu);
}

TEST(VistaQuadCap, GradientRowsPerStyle)
{
  struct {
    TCapStyle Style;
    TColor TopStart, TopEnd, BottomStart, BottomEnd;
  } rows[] = {
      {TCapStyle::sBLUE, 0xFFEDDF, 0xFFE1CA, 0xFFD1AD, 0xFFD7BA},
      {TCapStyle::sGRAY, 0xF3F3F3, 0xEBEBEB, 0xDDDDDD, 0xCDCDCD},
      {TCapStyle::sSILVER, 0xF4F2F0, 0xEDEAE7, 0xE2DEDA, 0xD5CFC8},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(int(r.Style));
    TVistaQuadCap cap;
    cap.SetStyle(r.Style);
    ASSERT_EQ(cap.size(), QSize(100, 20));
    const QImage img = Grab(&cap);
    EXPECT_EQ(Pixel(img, 50, 0), r.TopStart);
    EXPECT_EQ(Pixel(img, 50, 5), r.TopEnd); // height 20: rows 0..5 upper
    EXPECT_EQ(Pixel(img, 50, 6), r.BottomStart);
    EXPECT_EQ(Pixel(img, 50, 19), r.BottomEnd);
  }
}

TEST(VistaQuadCap, HoverOnlyInEnterModeButEventsAlways)
{
  TVistaQuadCap cap;
  int enters = 0, leaves = 0;
  cap.SetOnMouseEnter([&](QObject*) { ++enters; });
  cap.SetOnMouseLeave([&](QObject*) { ++leaves; });
  // Enter mode is still off here, so the colours stay as they were, yet the event counts. That is
  // why both counters end at 2.
  Enter(&cap);
  EXPECT_EQ(Pixel(Grab(&cap), 50, 0), 0xFFEDDFu);
  Leave(&cap);
  cap.SetEnterMode(true);
  Enter(&cap);
  EXPECT_TRUE(cap.IsHighlighted());
  const QImage img = Grab(&cap);
  EXPECT_EQ(Pixel(img, 50, 0), 0xA3D5FFu);
  EXPECT_EQ(Pixel(img, 50, 6), 0x40ACFFu);
  Leave(&cap);
  EXPECT_EQ(Pixel(Grab(&cap), 50, 0), 0xFFEDDFu);
  EXPECT_EQ(enters, 2);
  EXPECT_EQ(leaves, 2);
}

TEST(VistaQuadCap, AutoSizeLinesArrowAndRightText)
{
  TVistaQuadCap cap;
  cap.SetAutoSize(true);
  // The 16 pixels are a margin of 8 on either side of a text without width.
  EXPECT_EQ(cap.width(), 16) << "empty caption";
  cap.SetCaption(QStringLiteral("Schritt 1: Absender"));
  EXPECT_EQ(cap.width(), TextWidth(cap.Font().ToQFont(), cap.Caption()) + 16);

  cap.SetAutoSize(false);
  cap.resize(200, 20);
  cap.SetButtomLine(true);
  EXPECT_EQ(Pixel(Grab(&cap), 100, 19), 0xCF9365u);

  // Right text and arrow both end at Width - 8.
  cap.SetOrientation(TOrientation::oRight);
  cap.SetArrowStyle(TArrowStyle::qcDOWN);
  const QSize arrow = LoadResImage(QStringLiteral("VQCAP_DOWN")).size();
  ASSERT_EQ(arrow, QSize(9, 10));
  // QRect::right() is the last column inside the rectangle, hence the + 1 to get the edge.
  EXPECT_EQ(cap.ArrowRect(arrow).right() + 1, 200 - 8);
  const int tw = TextWidth(cap.Font().ToQFont(), cap.Caption());
  EXPECT_EQ(cap.CaptionPos().x() + tw, 200 - 8);
}

TEST(VistaQuadCap, ArrowIsDrawnWithItsWhiteLeftOut)
{
  TVistaQuadCap cap;
  cap.resize(200, 20);
  // Taken without the arrow, this image gives the background colours that must show through the
  // white pixels of the arrow picture.
  const QImage plain = Grab(&cap);
  cap.SetArrowStyle(TArrowStyle::qcDOWN);
  const QRect r = cap.ArrowRect({9, 10});
  // Left is 200 - 8 - 9 = 183 and top is (20 - 10) / 2 = 5, so the arrow is centred in height.
  ASSERT_EQ(r, QRect(183, 5, 9, 10));
  QImage img = Grab(&cap);
  EXPECT_EQ(Pixel(img, 184, 6), 0x000000u); // upper chevron, left arm
  EXPECT_EQ(Pixel(img, 183, 5), Pixel(plain, 183, 5)) << "white is transparent";
  EXPECT_EQ(Pixel(img, 187, 14), 0x000000u) << "tip of the lower chevron points down";
  cap.SetArrowStyle(TArrowStyle::qcUP);
  img = Grab(&cap);
  EXPECT_EQ(Pixel(img, 187, 5), 0x000000u) << "tip of the upper chevron points up";
  // Column 187 is the middle of the arrow. Its last row was black for the downward tip and is
  // background again once the arrow points up.
  EXPECT_EQ(Pixel(img, 187, 14), Pixel(plain, 187, 14));
}
