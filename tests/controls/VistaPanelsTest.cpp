// Gradient panel, title bar and caption bar: the strips that head and foot the windows.
#include "ControlTestHelpers.h"
#include "FakeServices.h"
#include "KVT_Utils.h"
#include "MarlevioCurs.h"
#include "VistaCap.h"
#include "VistaDraw.h"
#include "VistaGradPanel.h"
#include "VistaTitleBar.h"

#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace ControlTest;

TEST(VistaGradPanel, DefaultIsABlueGradientFromLeftToRight)
{
  TVistaGradPanel panel;
  EXPECT_EQ(panel.size(), QSize(100, 18));
  EXPECT_EQ(panel.Caption(), QStringLiteral("VistaGradPanel"));
  EXPECT_EQ(panel.Font(), MakeFont("MS Sans Serif", 9, true, 0x000000));
  EXPECT_EQ(panel.GradStyle(), TGradStyle::gsBLUE);
  EXPECT_EQ(panel.GradOrientation(), TGradOrientation::goLeftToRigth);
  EXPECT_FALSE(panel.TimerActive());
  EXPECT_EQ(panel.CaptionRect().topLeft(), QPoint(4, 2));

  const QImage img = Grab(&panel);
  // The outermost columns of the 100 pixels, 0 and 99, carry the pure start and end colours. Row 0
  // has the same end colour as row 17, so the colour does not change from top to bottom.
  EXPECT_EQ(Pixel(img, 0, 17), 0xFFEADCu);
  EXPECT_EQ(Pixel(img, 99, 17), 0xFFD3B1u);
  EXPECT_EQ(Pixel(img, 99, 0), 0xFFD3B1u); // no frame lines by default
}

TEST(VistaGradPanel, EveryStyleHasItsColoursAndDefaultUsesTheOwnOnes)
{
  struct {
    TGradStyle Style;
    TColor Start, End, Line;
  } rows[] = {
      {TGradStyle::gsYELLOW, 0xCCE8EF, 0x6ECEF6, 0x7C5E4B},
      {TGradStyle::gsSILVER, 0xEEECEB, 0xD3CDCB, 0xAFA99F},
      {TGradStyle::gsSAPHIR, 0xEBE8D8, 0xD3CAAD, 0x969795},
      {TGradStyle::gsDARKBLUE, 0xD99D6F, 0xC17033, 0x7C5E4B},
      {TGradStyle::gsDARKGRAY, 0x969493, 0x666666, 0x7C5E4B},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(int(r.Style));
    TVistaGradPanel panel;
    // Without a caption no letters can fall on the pixels sampled below.
    panel.SetCaption("");
    panel.SetGradStyle(r.Style);
    // Top to bottom puts the pure start colour in row 0 and the pure end colour in row 17, the
    // last of 18. The left line overlays column 0, so the gradient is read at x 50.
    panel.SetGradOrientation(TGradOrientation::goTopToBottom);
    panel.SetLeftLine(true);
    const QImage img = Grab(&panel);
    EXPECT_EQ(Pixel(img, 50, 0), r.Start);
    EXPECT_EQ(Pixel(img, 50, 17), r.End);
    EXPECT_EQ(Pixel(img, 0, 9), r.Line);
  }

  TVistaGradPanel plain;
  plain.SetCaption("");
  plain.SetGradStyle(TGradStyle::gsDEFAULT);
  // Equal start and end colours make a flat green area, so the two pixels inside it have one known
  // value wherever they lie. Green and red differ from the colours of the styles above.
  plain.SetStartColor(0x00FF00);
  plain.SetEndColor(0x00FF00);
  plain.SetLineColor(0x0000FF);
  plain.SetLeftLine(true);
  plain.SetTopLine(true);
  const QImage img = Grab(&plain);
  EXPECT_EQ(Pixel(img, 50, 9), 0x00FF00u);
  EXPECT_EQ(Pixel(img, 99, 17), 0x00FF00u);
  EXPECT_EQ(Pixel(img, 0, 9), 0x0000FFu);
  EXPECT_EQ(Pixel(img, 50, 0), 0x0000FFu);
}

TEST(VistaGradPanel, DateWeekAndTimeTextFollowTheClock)
{
  TFakeServices fake;
  fake.Clock.Set(QDate(2016, 12, 5), QTime(14, 7));
  TVistaGradPanel panel;
  panel.SetShowDate(true);
  panel.SetShowKW(true);
  panel.SetShowTime(true);
  // The timer runs as long as at least one of the three parts is shown. Further down it stops when
  // the last one, the time, is switched off.
  EXPECT_TRUE(panel.TimerActive());
  EXPECT_EQ(panel.DateTimeText(),
            QStringLiteral("Montag, 05. Dezember 2016  (49. KW)  14:07 Uhr"));
  panel.resize(400, 18);
  const QRect r = panel.DateTimeRect();
  EXPECT_EQ(r.right() + 1, 400 - 4); // right-aligned, 4 pixels from the edge

  // ISO weeks: 1 January 2016 still belongs to week 53.
  EXPECT_EQ(TVistaGradPanel::DateTimeText(QDateTime(QDate(2016, 1, 1), QTime(0, 0)), false,
                                          true, false),
            QStringLiteral("  (53. KW)"));

  panel.SetShowDate(false);
  panel.SetShowKW(false);
  EXPECT_TRUE(panel.TimerActive());
  panel.SetShowTime(false);
  EXPECT_FALSE(panel.TimerActive());
  // With nothing to show, the rectangle is null and not merely empty of text.
  EXPECT_TRUE(panel.DateTimeRect().isNull());
}

TEST(VistaGradPanel, AutoSizeFollowsTheContentAndTheAlignment)
{
  TVistaGradPanel panel;
  // A size that fits neither the text nor the picture makes it visible which of the two sides
  // auto-size changes.
  panel.resize(300, 50);
  const QFont font = panel.Font().ToQFont();
  const int tw = QFontMetrics(font).horizontalAdvance(panel.Caption());
  const int th = QFontMetrics(font).height();
  panel.SetAlign(TAlign::alTop);
  panel.SetAutoSize(true);
  EXPECT_EQ(panel.size(), QSize(300, th + 4)); // only the height
  // Changing the alignment is enough to fit the size again, with no further call of SetAutoSize.
  // Aligned at the top, the panel kept its width of 300 and adapted just the height.
  panel.SetAlign(TAlign::alLeft);
  EXPECT_EQ(panel.size(), QSize(tw + 10, th + 4));
  panel.SetAlign(TAlign::alNone);
  QImage pic(20, 30, QImage::Format_RGB32);
  pic.fill(Qt::white);
  panel.SetPicIdle(pic);
  // The picture adds its width of 20 and 6 more pixels to the text width + 10, and its height of
  // 30 now decides the panel height. The caption starts at 26, three pixels after a picture that
  // begins at x 3.
  EXPECT_EQ(panel.size(), QSize(tw + 20 + 16, 30 + 4));
  EXPECT_EQ(panel.CaptionRect().left(), 26);
}

TEST(VistaGradPanel, PictureLeavesOutItsTopLeftColour)
{
  TVistaGradPanel panel;
  panel.SetCaption("");
  panel.resize(100, 30);
  QImage pic(10, 10, QImage::Format_RGB32);
  // The pixel at (0, 0) names the transparent colour, here magenta. The single black pixel is what
  // must remain visible.
  pic.fill(QColor(255, 0, 255));
  pic.setPixelColor(5, 5, Qt::black);
  panel.SetPicIdle(pic);
  const QRect r = panel.PictureRect();
  // The top is (30 - 10) / 2 = 10, centred in the height set above.
  EXPECT_EQ(r, QRect(3, 10, 10, 10));
  const QImage img = Grab(&panel);
  EXPECT_EQ(Pixel(img, 3 + 5, 10 + 5), 0x000000u);
  // Magenta pixels show the gradient beneath.
  EXPECT_NE(Pixel(img, 3, 10), QColorToTColor(QColor(255, 0, 255)));
}

TEST(VistaTitleBar, SplitGradientAndTextColumn)
{
  TVistaTitleBar bar;
  EXPECT_EQ(bar.size(), QSize(100, 38));
  EXPECT_EQ(bar.CaptionRect().topLeft(), QPoint(8, 3));
  EXPECT_EQ(bar.LegendeRect().topLeft(), QPoint(8, 20));
  const QImage img = Grab(&bar);
  // The height of 38 splits into rows 0 to 18 and 19 to 37, with a gradient of its own in each
  // half. Column 98 is read because column 99 can hold the right line.
  EXPECT_EQ(Pixel(img, 98, 0), 0xFBEBDCu);
  EXPECT_EQ(Pixel(img, 98, 18), 0xF9E3CEu);
  EXPECT_EQ(Pixel(img, 98, 19), 0xF7D6BAu);
  EXPECT_EQ(Pixel(img, 98, 37), 0xFAE4CEu);

  bar.SetStyle(TVistaTitleBar::TStyle::sYELLOW);
  bar.resize(100, 39); // odd: the lower half takes the extra row
  bar.SetRightLine(true);
  const QImage yellow = Grab(&bar);
  EXPECT_EQ(Pixel(yellow, 98, 18), 0x99E7FFu);
  EXPECT_EQ(Pixel(yellow, 98, 19), 0x7ADDFFu);
  EXPECT_EQ(Pixel(yellow, 98, 38), 0x9CE7FFu);
  EXPECT_EQ(Pixel(yellow, 99, 10), 0x7C5E4Bu);
}

TEST(VistaTitleBar, SymbolMovesTheTextAndTheOwnSymbolIsKept)
{
  TVistaTitleBar bar;
  QImage symbol(16, 16, QImage::Format_RGB32);
  symbol.fill(Qt::white);
  symbol.setPixelColor(8, 8, Qt::red);
  bar.SetSymbol(symbol);
  // Both texts move right by the symbol width, from 8 to 24. The symbol itself covers x 4 to 19.
  EXPECT_EQ(bar.CaptionRect().left(), 24);
  EXPECT_EQ(bar.LegendeRect().left(), 24);
  EXPECT_EQ(bar.SymbolRect(), QRect(4, 2, 16, 16));
  EXPECT_EQ(Pixel(Grab(&bar), 4 + 8, 2 + 8), QColorToTColor(Qt::red));

  // A QImage cache key identifies the image content held. The same key afterwards shows that
  // handing the bar its own symbol neither replaces nor changes it.
  const qint64 key = bar.Symbol().cacheKey();
  bar.SetSymbol(bar.Symbol());
  EXPECT_EQ(bar.Symbol().cacheKey(), key);

  // An empty caption does not let the second text move up: it stays at row 20.
  bar.SetCaption("");
  EXPECT_EQ(bar.LegendeRect().top(), 20);
}

TEST(VistaCap, SizesAndAlignment)
{
  TVistaCap cap;
  EXPECT_EQ(cap.size(), QSize(100, 18));
  EXPECT_EQ(cap.Orientation(), TOrientation::oCenter);
  EXPECT_EQ(cap.Font(), MakeFont("Tahoma", 8, true, 0));
  cap.SetCaption("");
  cap.SetAutoSize(true);
  // What remains are the margins of 2 pixels left and right of an empty text.
  EXPECT_EQ(cap.width(), 4);

  cap.SetAutoSize(false);
  cap.resize(50, 18);
  cap.SetCaption(" Keine Kontakte vorhanden");
  cap.SetOrientation(TOrientation::oRight);
  const int tw = QFontMetrics(cap.Font().ToQFont()).horizontalAdvance(cap.Caption());
  // The negative start below is tested only if the text is wider than the control. With a width of
  // 140 it would begin at 50 - 140 - 2 = -92, so its end stays visible and its beginning is cut
  // off.
  ASSERT_GT(tw, 50);
  EXPECT_EQ(cap.CaptionRect().left(), 50 - tw - 2); // starts left of the control
  cap.SetOrientation(TOrientation::oLeft);
  EXPECT_EQ(cap.CaptionRect().left(), 2);
}

TEST(VistaCap, FontIsTakenOverAndStyleRepaintsAtOnce)
{
  TVistaCap cap;
  cap.SetCaption("");
  const TFont form = MakeFont("Arial", 10, false, 0x0000FF);
  cap.SetFont(form);
  EXPECT_EQ(cap.Font(), form);
  const QImage blue = Grab(&cap);
  EXPECT_EQ(Pixel(blue, 50, 0), 0xFFEADCu);
  EXPECT_EQ(Pixel(blue, 50, 17), 0xFFD3B1u);
  // The control has been grabbed in blue before, so the next grab must not show colours kept from
  // that first painting.
  cap.SetStyle(TVistaCap::TStyle::sYELLOW);
  cap.SetTopLine(true);
  const QImage yellow = Grab(&cap);
  EXPECT_EQ(Pixel(yellow, 50, 17), 0x6ECEF6u);
  EXPECT_EQ(Pixel(yellow, 50, 0), 0x7C5E4Bu);
}

TEST(MarlevioCurs, CursorsAreRegisteredWithTheirHotSpots)
{
  // The numbers are the keys under which HasCursor and GetCursor find the cursors below.
  EXPECT_EQ(LinkCursor(), 103);
  EXPECT_EQ(HandCursor(), 104);
  ASSERT_TRUE(HasCursor(103));
  ASSERT_TRUE(HasCursor(104));
  const QCursor link = GetCursor(103);
  const QCursor hand = GetCursor(104);
  EXPECT_EQ(link.hotSpot(), QPoint(0, 0));
  // Hot spots count from the top left pixel, so this one lies near the middle of the 32 x 32
  // picture, while the link cursor acts at its corner.
  EXPECT_EQ(hand.hotSpot(), QPoint(15, 17));
  EXPECT_EQ(link.pixmap().size(), QSize(32, 32));
  EXPECT_EQ(hand.pixmap().size(), QSize(32, 32));
  // Again on every call.
  EXPECT_EQ(LinkCursor(), 103);
}
