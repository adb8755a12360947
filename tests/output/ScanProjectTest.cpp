// The scan project file: the count field as written, a round trip with identical pixels,
// and hostile files refused as a whole.

#include "ScanProject.h"
#include "ScratchMount.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>

namespace {

// The seed makes each test page recognisable: it sets the fill colour and the place of one black
// pixel in the top row. Seed 3 gives the colour (60, 234, 90) and a black pixel at x = 3. The
// modulo steps keep both colour channels within 0 to 255 and the pixel inside the image.
QByteArray Png(int seed, QSize size = QSize(24, 33))
{
  QImage page(size, QImage::Format_RGB888);
  page.fill(QColor(seed * 20 % 256, 255 - seed * 7 % 256, 90));
  page.setPixel(seed % size.width(), 0, qRgb(0, 0, 0));
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  page.save(&buffer, "PNG");
  return out;
}

QList<QByteArray> Pages(int n)
{
  QList<QByteArray> pages;
  for (int i = 1; i <= n; ++i)
    pages << Png(i);
  return pages;
}

// Writes the low four bytes of the value, least significant first, as a record's length field: 300
// becomes 2C 01 00 00. The cast to unsigned comes before the shift, so a negative length can be
// built as well; -5 becomes FB FF FF FF.
QByteArray Le32(qint64 v)
{
  QByteArray out;
  for (int i = 0; i < 4; ++i)
    out.append(char((quint64(v) >> (8 * i)) & 0xFF));
  return out;
}

} // namespace

TEST(ScanProject, TheCountFieldHoldsOneOrTwoDigits)
{
  // The field is a length byte followed by two digit places, with a zero in the unused one: 7 is
  // 01 37 00, 10 is 02 31 30. The explicit size 3 is needed because a QByteArray made from a plain
  // literal would end at the zero byte.
  const struct {
    int Pages;
    QByteArray Field;
  } rows[] = {{1, QByteArray("\x01\x31\x00", 3)}, {7, QByteArray("\x01\x37\x00", 3)},
              {10, QByteArray("\x02\x31\x30", 3)}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Pages);
    const QByteArray bytes = ScanProjectBytes(Pages(r.Pages));
    // The literal is split because C is a hex digit and would otherwise be taken into the escape
    // \x03.
    EXPECT_EQ(bytes.left(4), QByteArray("\x03" "CSP"));
    EXPECT_EQ(bytes.mid(4, 3), r.Field);
    const TScanProject read = ReadScanProject(bytes);
    EXPECT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
    EXPECT_EQ(read.Count, r.Pages);
    EXPECT_EQ(read.Pages.size(), r.Pages);
  }
}

TEST(ScanProject, ARoundTripKeepsEveryPixel)
{
  const QString file = TestHome() + "/projekt.csp";
  const QList<QByteArray> pages = Pages(3);
  ASSERT_EQ(SaveScanProjectFile(file, pages), QString());
  const TScanProject read = LoadScanProjectFile(file);
  // Must stop the test on a mismatch, as the loop below indexes three pages.
  ASSERT_EQ(read.Pages.size(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(QImage::fromData(read.Pages[i], "PNG"), QImage::fromData(pages[i], "PNG"));
}

TEST(ScanProject, MoreRecordsThanTheCountAreReadUpToTen)
{
  QByteArray bytes = ScanProjectBytes(Pages(10));
  // Turns the count field 02 '1' '0' into 01 '3' 00, so the header says three while ten records
  // follow.
  bytes[5] = '3';
  bytes[6] = '\0';
  bytes[4] = 1;
  const QByteArray eleventh = Png(11);
  // With the eleventh record appended, reading still succeeds: Count stays what the header says,
  // while Pages holds the records read, ending at ten.
  bytes += Le32(eleventh.size()) + eleventh;
  const TScanProject read = ReadScanProject(bytes);
  EXPECT_TRUE(read.Error.isEmpty());
  EXPECT_EQ(read.Count, 3);
  EXPECT_EQ(read.Pages.size(), 10);
}

TEST(ScanProject, OneDigitIgnoresTheSecondCountByte)
{
  QByteArray bytes = ScanProjectBytes(Pages(2));
  // Byte 6 is the second digit place; with a length byte of 1 its content must not matter, not
  // even a letter.
  bytes[6] = 'x';
  EXPECT_EQ(ReadScanProject(bytes).Pages.size(), 2);
}

TEST(ScanProject, HostileFilesAreRefusedWhole)
{
  const QByteArray good = Png(1);
  const QByteArray head("\x03" "CSP\x01" "1\x00", 7);
  // A valid picture in another format, so that its row fails for not being a PNG and not for being
  // broken.
  QByteArray bmp;
  {
    QBuffer b(&bmp);
    b.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_RGB888).save(&b, "BMP");
  }
  // Most rows spoil one thing and leave a good page behind it. The last has a sound first page,
  // then a record that announces 100 bytes and brings 50.
  const struct {
    const char* Name;
    QByteArray Bytes;
  } rows[] = {
      {"empty", QByteArray()},
      {"other magic", QByteArray("\x03" "CSQ\x01" "1\x00", 7) + Le32(good.size()) + good},
      {"header only", head},
      {"three digits", QByteArray("\x03" "CSP\x03" "12", 7) + Le32(good.size()) + good},
      {"count not a number", QByteArray("\x03" "CSP\x01" "a\x00", 7) + Le32(good.size()) + good},
      {"length 0", head + Le32(0) + good},
      {"negative length", head + Le32(-5) + good},
      {"length past the end", head + Le32(good.size() + 1) + good},
      {"cut length", head + QByteArray("\x10\x00", 2)},
      {"bitmap instead of PNG", head + Le32(bmp.size()) + bmp},
      {"PNG signature only", head + Le32(8) + QByteArray("\x89PNG\r\n\x1a\n", 8)},
      {"second page damaged", head + Le32(good.size()) + good + Le32(100) + good.left(50)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    const TScanProject read = ReadScanProject(r.Bytes);
    EXPECT_FALSE(read.Error.isEmpty());
    // Pages read before the damage was met must not be handed out either.
    EXPECT_TRUE(read.Pages.isEmpty());
  }
}

TEST(ScanProject, AFailedSaveKeepsTheOldProject)
{
  const QString folder = TestHome() + "/schreibschutz/";
  TScratchMount mount(folder, 1 << 20);
  ASSERT_EQ(SaveScanProjectFile(folder + "alt.csp", Pages(2)), QString());
  const QByteArray before = FileBytes(folder + "alt.csp");
  // Without the mount, the folder loses its write permission instead. That is tried only when not
  // root, since root may write regardless of permission bits.
  const bool writeProtected = mount.Mounted() ? mount.MakeReadOnly()
                              : geteuid() != 0 && QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
  if (!writeProtected)
    GTEST_SKIP() << "no way to protect a folder here";
  const QString error = SaveScanProjectFile(folder + "alt.csp", Pages(5));
  // Restored before the checks, because files in a folder without write permission cannot be
  // removed afterwards.
  if (!mount.Mounted())
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(error.startsWith("Das Projekt \"alt.csp\" konnte nicht gespeichert werden")) << error.toStdString();
  // The refused save had five pages and the old file two, so equal bytes show that the old project
  // was not replaced or cut short.
  EXPECT_EQ(FileBytes(folder + "alt.csp"), before);
}
