// PDF files of page pictures, read back by poppler: page count and size, the images
// embedded byte for byte under their page names, and failures that leave the old file.

#include "JpegPdf.h"
#include "GermanLocale.h"
#include "ScratchMount.h"
#include "TestMain.h"
#include "ToolOutput.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>


namespace {

bool HavePoppler() { return !QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty(); }

// A page with its number written large, so pages cannot be mixed up unnoticed.
QByteArray NumberedPage(int number, QSize size = QSize(2480, 3437))
{
  QImage page(size, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter p(&page);
  p.setPen(QPen(Qt::black, 8));
  p.drawRect(40, 40, size.width() - 80, size.height() - 80);
  p.setFont(QFont(QStringLiteral("DejaVu Sans"), 200));
  p.drawText(page.rect(), Qt::AlignCenter, QString::number(number));
  p.end();
  return JpegBytes(page, 80);
}

QString Folder()
{
  const QString dir = TestHome() + QStringLiteral("/jpegpdf/");
  QDir().mkpath(dir);
  return dir;
}

} // namespace

TEST(JpegPdf, ThreeA4PagesHoldTheirPicturesUnchanged)
{
  if (!HavePoppler())
    GTEST_SKIP() << "poppler-utils missing";
  // Written as on a German desktop: the page size is "595.28" in the file all the same.
  TGermanLocale german;
  const QString file = Folder() + QStringLiteral("three.pdf");
  std::vector<QByteArray> pages{NumberedPage(1), NumberedPage(2), NumberedPage(3)};
  std::vector<int> progress;
  TJpegPdfOptions options;
  options.PageSize = PdfA4Points;
  options.Title = QStringLiteral("Marlevio-Brief");
  options.Progress = [&](int page, int count) {
    EXPECT_EQ(count, 3);
    progress.push_back(page);
  };
  QString error;
  ASSERT_TRUE(WriteJpegPdf(file, pages, options, &error)) << error.toStdString();
  EXPECT_EQ(progress, (std::vector<int>{0, 1, 2}));

  const QString info = ToolOutput(QStringLiteral("pdfinfo"), {file});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("595.28 x 841.89 pts (A4)"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("Marlevio-Brief")));

  // Exactly one JPEG per page, of the picture's own size.
  const QString list = ToolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
  EXPECT_EQ(list.count(QStringLiteral(" jpeg ")), 3) << list.toStdString();
  EXPECT_EQ(list.count(QStringLiteral("2480  3437")), 3) << list.toStdString();

  // What was encoded is what the file holds.
  const QString prefix = Folder() + QStringLiteral("img");
  ToolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-j"), file, prefix});
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FileBytes(prefix + QStringLiteral("-%1.jpg").arg(i, 3, 10, QLatin1Char('0'))), pages[size_t(i)]);
  }
  const QByteArray raw = FileBytes(file);
  for (const char* name : {"/Page1 ", "/Page2 ", "/Page3 "})
    EXPECT_TRUE(raw.contains(name)) << name;
}

TEST(JpegPdf, PageSizeFollowsThePictureAtTheResolution)
{
  if (!HavePoppler())
    GTEST_SKIP() << "poppler-utils missing";
  EXPECT_NEAR(PdfPageSizeAt(QSize(2480, 3437), 300).width(), 595.2, 0.01);
  EXPECT_NEAR(PdfPageSizeAt(QSize(2480, 3437), 300).height(), 824.88, 0.01);
  EXPECT_TRUE(PdfPageSizeAt(QSize(2480, 3437), 0).isEmpty());

  const QString file = Folder() + QStringLiteral("dpi.pdf");
  TJpegPdfOptions options;
  options.Dpi = 150;
  ASSERT_TRUE(WriteJpegPdf(file, {NumberedPage(1, QSize(300, 150))}, options));
  const QString info = ToolOutput(QStringLiteral("pdfinfo"), {file});
  EXPECT_TRUE(info.contains(QStringLiteral("144 x 72 pts"))) << info.toStdString();
}

// On a fixed page a picture keeps its proportions: drawn at the resolution from the top
// edge (what poppler reads as the same ppi across and down), a larger one made smaller
// evenly, a smaller one not blown up.
TEST(JpegPdf, TrueScaleKeepsThePicturesProportionsOnThePage)
{
  if (!HavePoppler())
    GTEST_SKIP() << "poppler-utils missing";
  const struct {
    QSize Pixels;
    QString Ppi; // "x-ppi y-ppi" as pdfimages -list gives them
  } rows[] = {{QSize(2480, 3437), "300 300"}, {QSize(1240, 1754), "300 300"}, {QSize(2480, 4000), "342 342"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Pixels.height());
    const QString file = Folder() + QStringLiteral("scale-%1.pdf").arg(row.Pixels.height());
    TJpegPdfOptions options;
    options.PageSize = PdfA4Points;
    options.TrueScale = true;
    ASSERT_TRUE(WriteJpegPdf(file, {NumberedPage(1, row.Pixels)}, options));
    EXPECT_TRUE(ToolOutput(QStringLiteral("pdfinfo"), {file}).contains(QStringLiteral("595.28 x 841.89 pts (A4)")));
    const QStringList lines = ToolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).split('\n');
    ASSERT_GE(lines.size(), 3);
    const QStringList f = lines.at(2).simplified().split(' ');
    ASSERT_GT(f.size(), 13) << lines.join('\n').toStdString();
    EXPECT_EQ(f[12] + " " + f[13], row.Ppi) << lines.join('\n').toStdString();
  }
  // The page of 3437 rows ends 291 mm down; the rest of the page is white.
  const QString prefix = Folder() + QStringLiteral("scale-seen");
  ToolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                          Folder() + QStringLiteral("scale-3437.pdf"), prefix});
  const QImage seen(prefix + QStringLiteral("-1.png"));
  ASSERT_EQ(seen.height(), 585); // A4 at 50 dpi
  auto darkIn = [&](int row) {
    int dark = 0;
    for (int x = 0; x < seen.width(); ++x)
      dark += qGray(seen.pixel(x, row)) < 128;
    return dark;
  };
  auto darkest = [&](int from, int to) {
    int most = 0;
    for (int row = from; row <= to; ++row)
      most = std::max(most, darkIn(row));
    return most;
  };
  EXPECT_GT(darkest(4, 10), 300) << "the frame's top line near the page's top";
  EXPECT_GT(darkest(563, 569), 300) << "its bottom line 291 mm down";
  for (int row = 575; row < seen.height(); ++row)
    EXPECT_EQ(darkIn(row), 0) << row;
}

TEST(JpegPdf, FailuresNameTheReasonAndKeepTheOldFile)
{
  const QString file = Folder() + QStringLiteral("old.pdf");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  const struct {
    const char* Case;
    std::vector<QByteArray> Pages;
    const char* Reason;
  } cases[] = {
      {"no pages", {}, "keine Seiten"},
      {"a PNG instead of a JPEG", {NumberedPage(1, QSize(50, 50)), QByteArray("\x89PNG\r\n\x1a\n", 8)}, "Seite 2 ist kein JPEG-Bild"},
      {"an empty picture", {QByteArray()}, "Seite 1 ist kein JPEG-Bild"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    QString error;
    EXPECT_FALSE(WriteJpegPdf(file, c.Pages, {}, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.Reason))) << error.toStdString();
    EXPECT_TRUE(error.contains(file));
    EXPECT_EQ(FileBytes(file), QByteArray("old"));
  }

  // A folder that cannot be written to: a read-only medium under root, else a folder
  // without write permission.
  const QString locked = Folder() + QStringLiteral("locked");
  TScratchMount mount(locked, 1 << 20);
  if (!mount.MakeUnwritable())
    GTEST_SKIP() << "root without a read-only medium writes everywhere";
  QString error;
  EXPECT_FALSE(WriteJpegPdf(locked + QStringLiteral("/x.pdf"), {NumberedPage(1, QSize(50, 50))}, {}, &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("Die PDF-Datei"))) << error.toStdString();
  EXPECT_FALSE(QFile::exists(locked + QStringLiteral("/x.pdf")));
}

// What is checked before a PDF is reported as written: a file that lost its end, a page or
// an image byte on the way to the disk does not pass.
TEST(JpegPdf, ReadBackFindsWhatTheDiskLost)
{
  const QString file = Folder() + QStringLiteral("readback.pdf");
  const std::vector<QByteArray> pages{NumberedPage(1, QSize(300, 400)), NumberedPage(2, QSize(300, 400)),
                                      NumberedPage(3, QSize(300, 400))};
  ASSERT_TRUE(WriteJpegPdf(file, pages, {}));
  const QByteArray written = FileBytes(file);
  QString error;
  EXPECT_TRUE(ReadBackJpegPdf(file, pages, &error)) << error.toStdString();

  const qsizetype second = written.indexOf(pages[1]);
  ASSERT_GT(second, 0);
  QByteArray flipped = written;
  flipped[second + pages[1].size() / 2] = char(flipped[second + pages[1].size() / 2] ^ 0x20);
  QByteArray twoPageObjects = written;
  twoPageObjects.replace("/Type /Page\n", "/Type /Xage\n");
  const struct {
    const char* Case;
    QByteArray Bytes;
    std::vector<QByteArray> Pages;
    const char* Reason;
  } cases[] = {
      {"cut before its end", written.left(written.size() - 200), pages, "nicht vollständig geschrieben"},
      {"cut in the middle", written.left(second + 100), pages, "nicht vollständig geschrieben"},
      {"no PDF head", "GIF89a" + written.mid(6), pages, "nicht vollständig geschrieben"},
      {"a byte of page 2 changed", flipped, pages, "Das Bild der Seite 2 ist beschädigt"},
      {"pages in another order", written, {pages[1], pages[0], pages[2]}, "Das Bild der Seite 2 ist beschädigt"},
      {"one page more expected", written, {pages[0], pages[1], pages[2], pages[0]}, "Es fehlen Seiten"},
      {"no page objects", twoPageObjects, pages, "Es fehlen Seiten"},
      {"an empty file", QByteArray(), pages, "nicht vollständig geschrieben"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(c.Bytes);
    }
    error.clear();
    EXPECT_FALSE(ReadBackJpegPdf(file, c.Pages, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.Reason))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("\"readback.pdf\"")));
  }
  EXPECT_FALSE(ReadBackJpegPdf(Folder() + QStringLiteral("fehlt.pdf"), pages, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("lässt sich nicht wieder lesen"))) << error.toStdString();
}

namespace {

// A small colour page with lines across every strip boundary; its top left corner stays
// white.
QImage StripTestPage()
{
  QImage page(300, 200, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter p(&page);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(200, 30, 30), 3));
  for (int i = 0; i < 10; ++i)
    p.drawLine(20, i * 20, 300, 200 - i * 20);
  p.fillRect(QRect(100, 50, 60, 90), QColor(20, 90, 200));
  return page;
}

QByteArray InStrips(const QImage& page, int stripRows, bool gray, int dpi)
{
  TJpegStripEncoder encoder(page.size(), 80, gray, dpi);
  for (int top = 0; top < page.height(); top += stripRows) {
    const int rows = std::min(stripRows, page.height() - top);
    if (!encoder.AddRows(page.copy(0, top, page.width(), rows), rows))
      return {};
  }
  return encoder.Finish();
}

} // namespace

TEST(JpegPdf, StripsGiveTheJpegOfTheWholePicture)
{
  QImage page = StripTestPage();
  page.setDotsPerMeterX(qRound(150 / 0.0254));
  page.setDotsPerMeterY(qRound(150 / 0.0254));
  const QByteArray whole = JpegBytes(page, 80);
  ASSERT_FALSE(whole.isEmpty());
  for (int rows : {1, 7, 64, 200}) {
    SCOPED_TRACE(rows);
    EXPECT_TRUE(InStrips(page, rows, false, 150) == whole);
  }
  const QImage decoded = QImage::fromData(whole, "JPG");
  EXPECT_EQ(decoded.size(), page.size());
  EXPECT_EQ(qRound(decoded.dotsPerMeterX() * 0.0254), 150);
  EXPECT_FALSE(decoded.isGrayscale());
  // Close to the picture: JPEG at 80 moves a colour by a few steps, not more.
  const QColor blue = decoded.pixelColor(130, 95);
  EXPECT_NEAR(blue.red(), 20, 12);
  EXPECT_NEAR(blue.green(), 90, 12);
  EXPECT_NEAR(blue.blue(), 200, 12);

  // Gray pages stay gray (one channel); a transparent page lies on white paper.
  const struct {
    const char* Case;
    QImage Page;
    bool Gray;
  } kinds[] = {
      {"grayscale", page.convertToFormat(QImage::Format_Grayscale8), true},
      {"black and white", page.convertToFormat(QImage::Format_Mono), true},
      {"24 bit", page.convertToFormat(QImage::Format_RGB888), false},
      {"transparent", [] {
         QImage clear(40, 30, QImage::Format_ARGB32);
         clear.fill(Qt::transparent);
         return clear;
       }(),
       false},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.Case);
    const QImage back = QImage::fromData(JpegBytes(k.Page, 80), "JPG");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), k.Page.size());
    EXPECT_EQ(back.format() == QImage::Format_Grayscale8, k.Gray);
    EXPECT_GE(qGray(back.pixel(1, 1)), 250);
  }
  EXPECT_TRUE(InStrips(page.convertToFormat(QImage::Format_Grayscale8), 16, true, 150)
              == JpegBytes(page.convertToFormat(QImage::Format_Grayscale8), 80));
}

TEST(JpegPdf, TheStripEncoderRefusesWhatDoesNotFit)
{
  const QImage page = StripTestPage();
  TJpegStripEncoder encoder(page.size(), 80, false, qRound(page.dotsPerMeterX() * 0.0254));
  const QImage strip = page.copy(0, 0, 300, 50);
  const struct {
    const char* Case;
    QImage Strip;
    int Rows;
  } refused[] = {
      {"no rows", strip, 0},
      {"more rows than the strip has", strip, 51},
      {"narrower than the page", page.copy(0, 0, 299, 50), 50},
      {"another format", strip.convertToFormat(QImage::Format_RGB888), 50},
      {"beyond the page's height", page.copy(0, 0, 300, 201), 201},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.Case);
    EXPECT_FALSE(encoder.AddRows(r.Strip, r.Rows));
  }
  // Nothing of the refused strips went in: the page still comes out whole and right.
  EXPECT_TRUE(encoder.AddRows(strip, 50));
  EXPECT_TRUE(encoder.AddRows(page.copy(0, 50, 300, 150), 150));
  EXPECT_TRUE(encoder.Finish() == JpegBytes(page, 80));
  EXPECT_FALSE(encoder.AddRows(strip, 1)); // finished

  TJpegStripEncoder unfinished(page.size(), 80);
  EXPECT_TRUE(unfinished.AddRows(strip, 50));
  EXPECT_TRUE(unfinished.Finish().isEmpty()); // rows missing

  TJpegStripEncoder gray(page.size(), 80, true);
  EXPECT_FALSE(gray.AddRows(strip, 50)); // colour rows for a gray page

  TJpegStripEncoder empty(QSize(0, 10), 80);
  EXPECT_FALSE(empty.AddRows(strip, 1));
  EXPECT_TRUE(empty.Finish().isEmpty());
}

// An encoder given up half way through a page whose JPEG outgrew the first buffer (a
// damaged PNG page in a scan) ends cleanly; the next one works as before.
TEST(JpegPdf, AnEncoderGivenUpHalfWayEndsCleanly)
{
  QImage noise(1200, 1200, QImage::Format_RGB32);
  quint32 x = 12345;
  for (int y = 0; y < noise.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
    for (int i = 0; i < noise.width(); ++i) {
      x = x * 1664525u + 1013904223u;
      line[i] = 0xff000000u | (x >> 8);
    }
  }
  {
    TJpegStripEncoder encoder(noise.size(), 95);
    ASSERT_TRUE(encoder.AddRows(noise, 1000));
  }
  const QByteArray whole = JpegBytes(noise, 95);
  EXPECT_GT(whole.size(), 1200 * 1200 / 8);
  EXPECT_EQ(QImage::fromData(whole, "JPEG").size(), noise.size());
}

