// Whether a picture file states its resolution, read from its header: files as Qt's own
// writers make them at 96 and 150 dpi, the same bytes with the statement taken out or
// made a bare aspect ratio, and TIFF files written byte by byte. Where a header states
// one, Qt's reader takes the same value, so the statement and the value agree.

#include "PictureResolution.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <functional>

namespace {

QByteArray ResolutionWritten(const char* format, int dpi)
{
  QImage picture(8, 6, QImage::Format_RGB32);
  picture.fill(Qt::gray);
  picture.setDotsPerMeterX(qRound(dpi / 0.0254));
  picture.setDotsPerMeterY(qRound(dpi / 0.0254));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(picture.save(&buffer, format));
  return bytes;
}

QByteArray ResolutionPngWithout(QByteArray png, const char* type)
{
  const qsizetype at = png.indexOf(type) - 4;
  if (at > 0)
    png.remove(at, 12 + 9);
  return png;
}

QByteArray ResolutionPatched(QByteArray bytes, int at, const QByteArray& with)
{
  bytes.replace(at, with.size(), with);
  return bytes;
}

void ResolutionPut16(QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
void ResolutionPut32(QByteArray& b, quint32 v) { ResolutionPut16(b, quint16(v & 0xFFFF)); ResolutionPut16(b, quint16(v >> 16)); }

// A 1 x 1 grey TIFF (little-endian) with the resolution tags given; unit 0 leaves the unit
// tag out (the inch by default).
QByteArray ResolutionTiff(quint32 xres, quint32 yres, quint16 unit)
{
  struct TEntry { quint16 Tag, Type; quint32 Count, Value; };
  QList<TEntry> entries = {{256, 3, 1, 1}, {257, 3, 1, 1}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
                           {273, 4, 1, 0}, {277, 3, 1, 1}, {278, 3, 1, 1}, {279, 4, 1, 1}};
  if (xres)
    entries.append({282, 5, 1, 0});
  if (yres)
    entries.append({283, 5, 1, 0});
  if (unit)
    entries.append({296, 3, 1, unit});
  const quint32 directory = 8;
  const quint32 after = directory + 2 + quint32(entries.size()) * 12 + 4;
  QByteArray b("II*\0", 4);
  ResolutionPut32(b, directory);
  ResolutionPut16(b, quint16(entries.size()));
  for (TEntry& e : entries) {
    if (e.Tag == 273)
      e.Value = after + 16;
    if (e.Tag == 282)
      e.Value = after;
    if (e.Tag == 283)
      e.Value = after + 8;
    ResolutionPut16(b, e.Tag);
    ResolutionPut16(b, e.Type);
    ResolutionPut32(b, e.Count);
    ResolutionPut32(b, e.Value);
  }
  ResolutionPut32(b, 0);
  ResolutionPut32(b, xres);
  ResolutionPut32(b, 1);
  ResolutionPut32(b, yres);
  ResolutionPut32(b, 1);
  b.append(char(0x80));
  return b;
}

} // namespace

TEST(PictureResolution, TheHeaderSaysWhetherAResolutionIsStated)
{
  const QByteArray png150 = ResolutionWritten("PNG", 150);
  const QByteArray jpeg96 = ResolutionWritten("JPEG", 96);
  const QByteArray bmp96 = ResolutionWritten("BMP", 96);
  const qsizetype phys = png150.indexOf("pHYs");
  ASSERT_GT(phys, 0);
  ASSERT_TRUE(jpeg96.mid(6, 5) == QByteArray("JFIF\0", 5)) << "a JPEG without its JFIF segment first";
  const struct {
    const char* What;
    QByteArray Bytes;
    bool States;
    int Dpi; // what Qt's reader then holds across
  } rows[] = {
      {"PNG at 150 dpi", png150, true, 150},
      {"PNG at 96 dpi", ResolutionWritten("PNG", 96), true, 96},
      {"PNG without pHYs", ResolutionPngWithout(png150, "pHYs"), false, 0},
      {"PNG with an aspect ratio only", ResolutionPatched(png150, int(phys) + 12, QByteArray(1, '\0')), false, 0},
      {"JPEG at 96 dpi", jpeg96, true, 96},
      {"JPEG at 150 dpi", ResolutionWritten("JPEG", 150), true, 150},
      {"JPEG in dots per cm", ResolutionPatched(ResolutionPatched(ResolutionWritten("JPEG", 150), 13, QByteArray(1, 2)), 14, QByteArray("\0\x3b\0\x3b", 4)), true, 150},
      {"JPEG with an aspect ratio only", ResolutionPatched(jpeg96, 13, QByteArray(1, '\0')), false, 0},
      {"JPEG with a zero density", ResolutionPatched(jpeg96, 14, QByteArray(4, '\0')), false, 0},
      {"BMP at 96 dpi", bmp96, true, 96},
      {"BMP at 150 dpi", ResolutionWritten("BMP", 150), true, 150},
      {"BMP without pixels per metre", ResolutionPatched(bmp96, 38, QByteArray(8, '\0')), false, 0},
      {"TIFF at 150 dpi", ResolutionTiff(150, 150, 2), true, 150},
      {"TIFF at 96 dpi, the inch by default", ResolutionTiff(96, 96, 0), true, 96},
      {"TIFF at 59 per cm", ResolutionTiff(59, 59, 3), true, 150},
      {"TIFF without a unit", ResolutionTiff(150, 150, 1), false, 0},
      {"TIFF without resolution", ResolutionTiff(0, 0, 0), false, 0},
      {"TIFF with X only", ResolutionTiff(150, 0, 2), false, 0},
      {"GIF", QByteArray("GIF89a\x01\0\x01\0\0\0\0", 13), false, 0},
      {"cut short", png150.left(20), false, 0},
      {"nothing", QByteArray(), false, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.What);
    QBuffer file;
    file.setData(r.Bytes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(FileStatesResolution(file), r.States);
    if (r.States) {
      file.seek(0);
      QImageReader reader(&file);
      const QImage read = reader.read();
      ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
      EXPECT_NEAR(read.dotsPerMeterX() * 0.0254, r.Dpi, 0.6);
      EXPECT_NEAR(read.dotsPerMeterY() * 0.0254, r.Dpi, 0.6);
    }
  }
}

// The mark goes with the picture: a 96-dpi scan states its resolution, a new picture of
// the same value does not; a resolution of zero is none.
TEST(PictureResolution, ThePictureCarriesWhetherItsSourceStatedOne)
{
  QImage scan(10, 10, QImage::Format_RGB888);
  const QImage fresh = scan;
  SetStatedResolution(scan, 3780, 3780);
  EXPECT_EQ(scan.dotsPerMeterX(), fresh.dotsPerMeterX()) << "the case needs the screen's 96 dpi";
  EXPECT_TRUE(StatesResolution(scan));
  EXPECT_TRUE(StatesResolution(scan.copy(0, 0, 5, 5)));
  EXPECT_TRUE(StatesResolution(scan.convertToFormat(QImage::Format_RGB32)));
  EXPECT_FALSE(StatesResolution(fresh));
  QImage none(10, 10, QImage::Format_RGB888);
  SetStatedResolution(none, 0, 0);
  EXPECT_FALSE(StatesResolution(none));
}
