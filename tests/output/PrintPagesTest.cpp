// The page model: footer on every page, page numbers only on a set of several pages,
// their place by character count, and never more than ten pages.

#include "PrintPages.h"
#include "PrintRecorder.h"

#include <gtest/gtest.h>

namespace {

// FinishPages comes after the last page is added, because "Seite 1 von 2" needs the total. The
// function returns void, as ASSERT_TRUE requires.
void BuildPages(TPrintPages& pages, int count)
{
  for (int i = 0; i < count; ++i)
    ASSERT_TRUE(pages.AddPrintPage());
  pages.FinishPages();
}

} // namespace

TEST(PrintPages, OnePageCarriesTheFooterAndNoPageNumber)
{
  TPrintPages pages;
  BuildPages(pages, 1);
  const TPageRecording page = RecordPage(pages.Page(1));
  // Exactly one text on the page means the footer is there and nothing else is. It also makes the
  // index 0 below valid.
  ASSERT_EQ(page.Texts.size(), 1);
  EXPECT_EQ(page.Texts[0].Text, PrintFooterText());
  EXPECT_DOUBLE_EQ(page.Texts[0].X, 200);
  // The top is worked out from the baseline and the font's ascent, hence the tolerance of half a
  // unit.
  EXPECT_NEAR(page.Texts[0].Top, 3300, 0.5);
  EXPECT_EQ(page.Texts[0].PixelSize, 42);
  EXPECT_EQ(page.FindPrefix(QStringLiteral("Seite")), nullptr);
}

TEST(PrintPages, PageNumbersStandByTheirCharacterCount)
{
  // The expected X is 1240, the middle of the page, less half the character count rounded down: 13
  // characters give 1240 - 6 = 1234, and both 14 and 15 give 1240 - 7 = 1233.
  const struct {
    int Count;
    int Page;
    QString Text;
    double X;
  } rows[] = {
      {2, 1, QStringLiteral("Seite 1 von 2"), 1234},  // 13 characters
      {2, 2, QStringLiteral("Seite 2 von 2"), 1234},
      {10, 9, QStringLiteral("Seite 9 von 10"), 1233}, // 14 characters
      {10, 10, QStringLiteral("Seite 10 von 10"), 1233}, // 15 characters, div 2 = 7
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Text.toStdString());
    TPrintPages pages;
    BuildPages(pages, row.Count);
    const TPageRecording page = RecordPage(pages.Page(row.Page));
    const TRecordedText* number = page.Find(row.Text);
    ASSERT_NE(number, nullptr) << page.TextList().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(number->X, row.X);
    EXPECT_NEAR(number->Top, 50, 0.5);
    EXPECT_EQ(page.Count(PrintFooterText()), 1);
  }
}

TEST(PrintPages, TheEleventhPageIsRefused)
{
  TPrintPages pages;
  for (int i = 0; i < MaxPrintPages; ++i)
    ASSERT_TRUE(pages.AddPrintPage());
  EXPECT_FALSE(pages.CanAddPage());
  EXPECT_FALSE(pages.AddPrintPage());
  // The refused call must leave the set as it was: ten pages, each numbered out of 10 and with a
  // single footer.
  EXPECT_EQ(pages.PagesCount(), 10);
  pages.FinishPages();
  for (int i = 1; i <= 10; ++i) {
    SCOPED_TRACE(i);
    const TPageRecording page = RecordPage(pages.Page(i));
    EXPECT_EQ(page.Count(PrintFooterText()), 1);
    EXPECT_NE(page.Find(QStringLiteral("Seite %1 von 10").arg(i)), nullptr);
  }
}

TEST(PrintPages, APageIsPlayedAtTheSizeItIsShown)
{
  TPrintPages pages;
  ASSERT_TRUE(pages.AddPrintPage());
  pages.Canvas().Fill(0, 0, 1240, 1719, 0x000000); // the top-left quarter black
  pages.FinishPages();
  // At 716 x 992 the black quarter ends near x = 358 and y = 496. The three probes lie inside it,
  // to its right and below it, far enough from the edges that smoothing cannot change them.
  const QImage shown = RenderPrintPage(pages.Page(1), QSize(716, 992));
  ASSERT_EQ(shown.size(), QSize(716, 992));
  EXPECT_EQ(QColor(shown.pixel(100, 100)), QColor(Qt::black));
  EXPECT_EQ(QColor(shown.pixel(600, 100)), QColor(Qt::white));
  EXPECT_EQ(QColor(shown.pixel(100, 800)), QColor(Qt::white));
}
