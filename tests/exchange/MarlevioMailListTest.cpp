#include "MarlevioMailList.h"
#include "TextInk.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr int W = 220;
constexpr int H = 35;

// Paints rows 0..n-1 one under the other, as the list does.
QImage PaintRows(int n, int selectedRow, bool focused, bool drawMods)
{
  QImage img(W, H * n, QImage::Format_RGB32);
  img.fill(Qt::magenta);
  QPainter p(&img);
  for (int i = 0; i < n; ++i)
    TMarlevioMailList::DrawMailItem(p, QRect(0, i * H, W, H), QStringLiteral("Anna#anna@example.org"), i,
                                    i == selectedRow, focused, drawMods);
  return img;
}

QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

} // namespace

TEST(MarlevioMailList, RowBackgroundsFollowIndexSelectionAndFocus)
{
  const int x = W - 5; // right of every text
  const QImage shaded = PaintRows(3, -1, false, true);
  EXPECT_EQ(At(shaded, x, 10), 0xFFFFFFu);
  EXPECT_EQ(At(shaded, x, H + 10), 0xF0F0F0u);
  EXPECT_EQ(At(shaded, x, 2 * H + 10), 0xFFFFFFu);

  const QImage plain = PaintRows(3, -1, false, false);
  EXPECT_EQ(At(plain, x, H + 10), 0xFFFFFFu);

  // $008FD9FF at the top of a focused selection, $00B9E2F0 without focus.
  EXPECT_EQ(At(PaintRows(2, 1, true, true), x, H), 0xFFD98Fu);
  EXPECT_EQ(At(PaintRows(2, 1, false, true), x, H), 0xF0E2B9u);
}

TEST(MarlevioMailList, SeparatorLinesAndIcons)
{
  const QImage img = PaintRows(2, -1, false, true);
  const int x = W - 5;
  EXPECT_EQ(At(img, x, H - 1), 0xAAB9C6u) << "bottom line of the first item";
  EXPECT_EQ(At(img, x, 2 * H - 1), 0xAAB9C6u) << "bottom line of the last item";
  EXPECT_EQ(At(img, x, 0), 0xFFFFFFu) << "the first item has no top line";
  // A selected row's lines are $007C5E4B.
  const QImage sel = PaintRows(2, 1, true, true);
  EXPECT_EQ(At(sel, x, 2 * H - 1), 0x4B5E7Cu);
  // The mail icon is drawn at (4, 19) with its own opaque background.
  EXPECT_EQ(At(img, 4, 19), 0xFFFFFFu);
  EXPECT_NE(At(img, 6, 22), 0xFFFFFFu);
}

TEST(MarlevioMailList, CaseOfAsciiLettersIsIgnoredInTheSearch)
{
  TMarlevioMailList list;
  list.SetItems({QStringLiteral("Anna#anna@example.org"), QStringLiteral("Ärger#a@example.org")});
  EXPECT_EQ(list.IndexOfText(QStringLiteral("ANNA#ANNA@EXAMPLE.ORG")), 0);
  EXPECT_EQ(list.IndexOfText(QStringLiteral("ärger#a@example.org")), -1);
  EXPECT_EQ(list.IndexOfText(QStringLiteral("Ärger#A@example.org")), 1);
}

// A recipient's long name and address end in "..." four pixels before the row's edge
// instead of running out of it.
TEST(MarlevioMailList, LongNameAndAddressEndInDotsInsideTheRow)
{
  QImage img(W, H, QImage::Format_RGB32);
  QPainter p(&img);
  TMarlevioMailList::DrawMailItem(
      p, QRect(0, 0, W, H),
      QStringLiteral("Jürgen-Günther Großmann-Pöppelbürger#juergen-guenther.grossmann-poeppelbuerger@example.org"), 0,
      false, false, false);
  p.end();
  for (const QRect band : {QRect(QPoint(24, 2), QPoint(W - 1, 16)), QRect(QPoint(24, 18), QPoint(W - 1, 32))}) {
    SCOPED_TRACE(band.top());
    const int ink = RightmostInkColumn(img, band);
    EXPECT_LE(ink, W - 1 - 4);
    EXPECT_GT(ink, W - 1 - 4 - 16);
  }
}
