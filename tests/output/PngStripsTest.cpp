// PNG pages read strip by strip: the JPEG made on the way is that of the whole decoded
// picture, the averaged reduction matches Qt's smooth scaling, PNG kinds the strips cannot
// give fall back to the whole picture, and damaged data gives nothing.

#include "JpegPdf.h"
#include "PngStrips.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

#include <png.h>

namespace {

// A page with colour areas, thin lines and a gradient, so rows and columns differ.
QImage PngStripsPage(QSize size = QSize(500, 730))
{
  // The format has no alpha channel, so this page by itself takes none of the paths for
  // transparency.
  QImage page(size, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter p(&page);
  QLinearGradient g(0, 0, size.width(), size.height());
  g.setColorAt(0, QColor(250, 240, 200));
  g.setColorAt(1, QColor(30, 80, 160));
  // The rectangle has the page's full size but starts half way down, so the part below the page is
  // clipped and the gradient covers the lower half: with 730 rows, from row 365 on. Its axis runs
  // corner to corner, so the colour changes along rows and along columns.
  p.fillRect(QRect(QPoint(0, size.height() / 2), size), g);
  p.fillRect(QRect(40, 40, 120, 90), QColor(200, 30, 40));
  p.setPen(QPen(Qt::black, 1));
  // Each line falls 3 pixels across the page, so it crosses rows instead of filling one. At the
  // default size they start at 150, 157 and so on up to 360, the last step below 365.
  for (int y = 150; y < size.height() / 2; y += 7)
    p.drawLine(30, y, size.width() - 30, y + 3);
  return page;
}

// libpng hands over the encoded bytes in pieces; each is appended in call order to the array
// registered with png_set_write_fn.
void PngStripsAppend(png_structp png, png_bytep data, png_size_t length)
{
  static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// Qt writes no interlaced PNG; other programs do.
QByteArray PngStripsInterlaced(const QImage& picture)
{
  // Three bytes a pixel in the order red, green, blue is the row layout that 8-bit
  // PNG_COLOR_TYPE_RGB announces below; 32-bit rows would be read wrongly.
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  QByteArray bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &bytes, &PngStripsAppend, nullptr);
  png_set_IHDR(png, info, png_uint_32(rgb.width()), png_uint_32(rgb.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Only pointers are collected, no pixels, so rgb has to live until png_write_png is through. The
  // const_cast serves libpng's parameter type; constScanLine keeps the picture from being
  // detached.
  std::vector<png_bytep> rows;
  for (int y = 0; y < rgb.height(); ++y)
    rows.push_back(const_cast<png_bytep>(rgb.constScanLine(y)));
  png_set_rows(png, info, rows.data());
  // This one call writes header, picture and end chunk, and takes the full rows apart into the
  // Adam7 passes itself.
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// Gives the page as PNG bytes held in memory. A failed write is reported but does not end the
// test, so the caller still gets whatever was written.
QByteArray PngStripsBytes(const QImage& picture, bool interlaced = false)
{
  if (interlaced)
    return PngStripsInterlaced(picture);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(QImageWriter(&buffer, "png").write(picture));
  return bytes;
}

// Mean absolute difference per colour channel, from 0 to 255: if only red is off, by 3 in every
// pixel, the result is 1. Different sizes give 1e9, which is over every limit used here. Two null
// pictures give 0/0, a NaN, and EXPECT_LT fails on that too.
double MeanDifference(const QImage& a, const QImage& b)
{
  if (a.size() != b.size())
    return 1e9;
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) {
      const QRgb p = x.pixel(col, row);
      const QRgb q = y.pixel(col, row);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * x.width() * x.height());
}

} // namespace

TEST(PngStrips, EveryKindOfPageGivesTheJpegAndReductionOfTheWholePicture)
{
  const QImage colour = PngStripsPage();
  QImage withDpi = colour;
  withDpi.setDotsPerMeterX(11811); // 300 dpi
  withDpi.setDotsPerMeterY(11811);
  QImage alpha = colour.convertToFormat(QImage::Format_ARGB32);
  // A single clear pixel gives the alpha channel something to say; the table expects the reader to
  // refuse this page.
  alpha.setPixel(5, 5, qRgba(0, 0, 0, 0));
  // Strips is the expected Ok(). Where it is false, Failed() must still be false: a kind the
  // reader does not take is not damage, and the whole-picture way has to serve it. Gray is
  // compared only for pages read as strips.
  const struct {
    const char* Case;
    QImage Picture;
    bool Interlaced;
    bool Strips; // read as strips, not decoded whole
    bool Gray;
  } cases[] = {
      {"colour", colour, false, true, false},
      {"colour at 300 dpi", withDpi, false, true, false},
      {"grey", colour.convertToFormat(QImage::Format_Grayscale8), false, true, true},
      {"16-bit grey", colour.convertToFormat(QImage::Format_Grayscale16), false, true, true},
      {"black and white", colour.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither), false, true, false},
      {"colour table", colour.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither), false, true, false},
      {"16-bit colour", colour.convertToFormat(QImage::Format_RGBX64), false, true, false},
      {"interlaced", colour, true, false, false},
      {"with transparency", alpha, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    const QByteArray png = PngStripsBytes(c.Picture, c.Interlaced);
    // Qt's own decoding is the yardstick for the strips, the JPEG and the reduction.
    const QImage whole = QImage::fromData(png, "PNG");
    ASSERT_FALSE(whole.isNull());
    TPngStripReader reader(png);
    EXPECT_EQ(reader.Ok(), c.Strips);
    EXPECT_FALSE(reader.Failed());
    if (c.Strips) {
      EXPECT_EQ(reader.Size(), whole.size());
      EXPECT_EQ(reader.Gray(), c.Gray);
    }
    // Strip after strip gives the pixels Qt decodes.
    if (c.Strips) {
      // 730 rows in strips of 50 make 14 full strips and one of 30, so the short last strip is
      // covered as well. Width and format come from the reader, which reads nothing into a strip
      // that differs.
      QImage strip(reader.Size().width(), 50, reader.StripFormat());
      QImage joined(reader.Size(), QImage::Format_RGB32);
      QPainter p(&joined);
      int top = 0;
      // Only the rows just read are drawn, since below them a short last strip need not hold
      // anything of this page. The loop ends on 0, and top then is the number of rows received.
      for (int rows; (rows = reader.ReadRows(strip)) > 0; top += rows)
        p.drawImage(QPoint(0, top), strip, QRect(0, 0, strip.width(), rows));
      p.end();
      EXPECT_EQ(top, whole.height());
      // Bringing 16 bits down to 8 may round either way, so the mean may be off by a little over
      // half a step; the other kinds must match exactly.
      if (c.Picture.format() == QImage::Format_Grayscale16 || c.Picture.format() == QImage::Format_RGBX64)
        EXPECT_LT(MeanDifference(joined, whole), 0.6);
      else
        EXPECT_EQ(joined, whole.convertToFormat(QImage::Format_RGB32));
    }
    // The same JPEG, byte for byte; black-and-white pages are gray to the whole-picture
    // writer and colour to the strips, 16-bit pages may round a step apart.
    const QImage::Format f = c.Picture.format();
    // The refused kinds go through here too, so the fallback must give the same bytes. The limit
    // of 8 in the other branch also has to cover the JPEG loss, as a decoded JPEG is held against
    // the lossless picture.
    if (f != QImage::Format_Mono && f != QImage::Format_Grayscale16 && f != QImage::Format_RGBX64)
      EXPECT_EQ(PngPageJpeg(png, 80), JpegBytes(whole, 80));
    else
      EXPECT_LT(MeanDifference(QImage::fromData(PngPageJpeg(png, 80), "JPEG"), whole), 8.0);
    const QImage reduced = PngPageReduced(png, QSize(100, 100));
    EXPECT_EQ(reduced.format(), QImage::Format_RGB32);
    // 500 x 730 fitted into 100 x 100 is bound by its height: 500 * 100 / 730 is 68.49, so 68
    // wide. A reduction of another size fails through the 1e9 of MeanDifference.
    const QImage smooth = whole.convertToFormat(QImage::Format_RGB32).scaled(QSize(68, 100), Qt::IgnoreAspectRatio,
                                                                            Qt::SmoothTransformation);
    EXPECT_LT(MeanDifference(reduced, smooth), 4.0);
  }
}

TEST(PngStrips, ReductionKeepsSmallPagesAndExactColours)
{
  QImage small(60, 40, QImage::Format_RGB32);
  small.fill(QColor(12, 200, 99));
  // The page already fits into the box and must come back as it is, not enlarged.
  const QImage reduced = PngPageReduced(PngStripsBytes(small), QSize(310, 430));
  EXPECT_EQ(reduced.size(), QSize(60, 40));
  EXPECT_EQ(reduced, small);
  // A page of the scanned size reduced by whole blocks keeps a uniform colour exactly.
  QImage page(2480, 3437, QImage::Format_Grayscale8);
  page.fill(77);
  // 2480 / 310 is exactly 8, and 3437 / 8 is 429.6, rounded to 430 rows.
  const QImage thumb = PngPageReduced(PngStripsBytes(page), QSize(310, 430));
  EXPECT_EQ(thumb.size(), QSize(310, 430));
  EXPECT_EQ(thumb.pixel(0, 0), qRgb(77, 77, 77));
  // The far corner counts because 3437 is no multiple of 8: an average over fewer rows divided by
  // a full block's count would come out darker than 77.
  EXPECT_EQ(thumb.pixel(309, 429), qRgb(77, 77, 77));
}

TEST(PngStrips, DamagedDataGivesNothing)
{
  const QByteArray png = PngStripsBytes(PngStripsPage());
  QByteArray flipped = png;
  // XOR with a value other than 0 is sure to change the byte, and the length stays the same, so
  // only the content can give the damage away.
  flipped[png.size() / 2] = char(flipped[png.size() / 2] ^ 0x55);
  // One pixel over the limit and otherwise a sound PNG; two rows keep it small.
  QImage wide(20001, 2, QImage::Format_Grayscale8);
  wide.fill(255);
  const struct {
    const char* Case;
    QByteArray Bytes;
  } cases[] = {
      {"a side over 20,000 pixels", PngStripsBytes(wide)},
      {"empty", QByteArray()},
      {"no PNG", QByteArray("GIF89a and more bytes than a header")},
      {"signature only", png.left(8)},
      {"cut in the header", png.left(20)},
      {"cut in the picture data", png.left(png.size() / 2)},
      {"a changed byte in the picture data", flipped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    EXPECT_TRUE(PngPageJpeg(c.Bytes, 80).isEmpty());
    EXPECT_TRUE(PngPageReduced(c.Bytes, QSize(100, 100)).isNull());
    TPngStripReader reader(c.Bytes);
    QImage strip(500, 64, QImage::Format_RGB32);
    // Damage in the picture data may show only when the rows there are read, so the reader is
    // emptied before it is asked. Broken headers show in Ok(), later damage in Failed().
    while (reader.ReadRows(strip) > 0) {
    }
    EXPECT_TRUE(!reader.Ok() || reader.Failed());
  }
  // A strip of the wrong width or format reads nothing and spoils nothing.
  TPngStripReader reader(png);
  // One pixel less than the page's 500, with the right format; the next strip has the right width
  // and the wrong format.
  QImage narrow(499, 10, QImage::Format_RGB32);
  QImage grey(500, 10, QImage::Format_Grayscale8);
  EXPECT_EQ(reader.ReadRows(narrow), 0);
  EXPECT_EQ(reader.ReadRows(grey), 0);
  QImage strip(500, 800, QImage::Format_RGB32);
  // All 730 rows still come, into a strip with room for 800, which shows that the two refused
  // reads used up no row.
  EXPECT_EQ(reader.ReadRows(strip), 730);
  // The end of the picture gives 0 just as a failure does; Failed() tells the two apart.
  EXPECT_EQ(reader.ReadRows(strip), 0);
  EXPECT_FALSE(reader.Failed());
}
