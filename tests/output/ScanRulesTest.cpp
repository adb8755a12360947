// The widget-free scan rules: the proposed other side, the file name of the chosen type,
// the size check, and raw scanner lines put together into a picture.

#include "ScanRules.h"
#include "SaveDialogs.h"
#include "Scanner.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ScanRules, TheOtherSideKeepsTheAspectAndRoundsHalvesToEven)
{
  // Expected is Entered * Other / This, rounded: 1240 * 3508 / 2480 = 1754. Only exact halves go
  // to the even neighbour, so 2.5 gives 2 while 2.67 gives 3. A side of 0 yields 0 instead of a
  // division by zero.
  const struct {
    qint64 Entered, This, Other, Expected;
  } rows[] = {
      {1240, 2480, 3508, 1754}, // A4 at 300 dpi, half width
      {2480, 2480, 3508, 3508},
      {1, 2, 1, 0},             // 0.5 -> 0 (even)
      {3, 2, 1, 2},             // 1.5 -> 2 (even)
      {5, 2, 1, 2},             // 2.5 -> 2
      {7, 3, 1, 2},             // 2.33 -> 2
      {8, 3, 1, 3},             // 2.67 -> 3
      {20000, 1, 20000, 400000000},
      {100, 0, 50, 0},          // no page yet
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Entered << " of " << r.This << " x " << r.Other);
    EXPECT_EQ(ProposedSide(r.Entered, r.This, r.Other), r.Expected);
  }
}

// The scan's types through the save dialogs' rule: a typed extension of one of the offered
// types saves that type, whichever filter is chosen; any other name gets the chosen type's.
TEST(ScanRules, ATypedExtensionOrElseTheChosenTypeDecides)
{
  // The types count from 1: jpg, bmp, png. Case is ignored when matching but kept in the name. An
  // extension that is not offered counts as part of the name, so "seite.gif" with filter 2 becomes
  // "seite.gif.bmp", and so does "png" without a dot, which becomes "png.jpg".
  const struct {
    const char* Typed;
    int Filter;
    const char* Saved;
    int Type;
  } rows[] = {
      {"einzel.bmp", 1, "einzel.bmp", 2}, {"seite.png", 1, "seite.png", 3}, {"seite", 1, "seite.jpg", 1},
      {"seite.JPG", 1, "seite.JPG", 1},   {"seite.jpg", 2, "seite.jpg", 1}, {"seite.Bmp", 2, "seite.Bmp", 2},
      {"seite", 3, "seite.png", 3},       {"seite.gif", 2, "seite.gif.bmp", 2},
      {"seite.jpeg", 3, "seite.jpeg.png", 3}, {"png", 1, "png.jpg", 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Typed);
    // Goes in as the chosen filter and comes back as the type to save, so it has to be set afresh
    // for each row.
    int type = r.Filter;
    EXPECT_EQ(SaveDialogFileName(QString::fromUtf8(r.Typed), ScanSaveFilter(), type), QString::fromUtf8(r.Saved));
    EXPECT_EQ(type, r.Type);
  }
}

TEST(ScanRules, DevicesOfTheSameModelAreToldApartByTheirNames)
{
  QList<TScanDevice> devices = {{"genesys:libusb:001:004", "Canon LiDE 220"},
                                {"genesys:libusb:001:005", "Canon LiDE 220"},
                                {"pixma:04A91912_123456", "Canon PIXMA MG5700"},
                                {"airscan:e0:Drucker", "airscan:e0:Drucker"}};
  // Changes the labels in place. Only a label that occurs more than once gets the device name in
  // brackets; the two LiDE 220 entries do, the other two stay as they are.
  DistinctScanDeviceLabels(devices);
  QStringList labels;
  for (const TScanDevice& d : devices)
    labels << d.Label;
  EXPECT_EQ(labels, (QStringList{"Canon LiDE 220 (genesys:libusb:001:004)", "Canon LiDE 220 (genesys:libusb:001:005)",
                                 "Canon PIXMA MG5700", "airscan:e0:Drucker"}));
}

TEST(ScanRules, SizesFromOneTo20000PixelsAreAccepted)
{
  // The sides arrive as typed text, so empty fields and a number too long for 64 bits are covered
  // too. Each refused row pairs one bad side with a good one, which shows that width and height
  // are both checked.
  const struct {
    const char* W;
    const char* H;
    bool Ok;
  } rows[] = {
      {"1", "1", true}, {"20000", "20000", true}, {"0", "10", false}, {"10", "20001", false},
      {"", "10", false}, {"99999999999999999999", "5", false}, {"12", "", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.W << " x " << r.H);
    EXPECT_EQ(ScanSizeError(QString::fromUtf8(r.W), QString::fromUtf8(r.H)).isEmpty(), r.Ok);
  }
}

TEST(ScanLines, FramesOfEachDepthBecomeTheSamePicture)
{
  // Two pixels: black, then white (grey) / red, then blue (colour).
  QByteArray gray8("\x00\xff", 2);
  // Three bytes per pixel in the order red, green, blue.
  QByteArray rgb8("\xff\x00\x00\x00\x00\xff", 6);
  QByteArray rgb16(12, '\0');
  const quint16 full = 0xffff;
  // Sets the first 16-bit sample, the red of the first pixel; offset 10 below is the sixth, the
  // blue of the second. Both bytes of 0xffff are equal, so the row holds on machines of either
  // byte order.
  std::memcpy(rgb16.data(), &full, 2);
  std::memcpy(rgb16.data() + 10, &full, 2);
  // The highest bit is the leftmost pixel: 0x80 is 1000 0000, so the first pixel is black, the
  // second white, and the other six bits are padding. A set bit means black here, whereas in 8-bit
  // grey the high value is white.
  QByteArray line1("\x80", 1); // first pixel set = black
  const struct {
    const char* Name;
    int Format, Depth, Bpl;
    QByteArray Data;
    QRgb First, Second;
  } rows[] = {
      {"grey 8", 0, 8, 2, gray8, qRgb(0, 0, 0), qRgb(255, 255, 255)},
      {"colour 8", 1, 8, 6, rgb8, qRgb(255, 0, 0), qRgb(0, 0, 255)},
      {"colour 16", 1, 16, 12, rgb16, qRgb(255, 0, 0), qRgb(0, 0, 255)},
      {"line art", 0, 1, 1, line1, qRgb(0, 0, 0), qRgb(255, 255, 255)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    const QImage image = ImageFromScanLines(r.Format, r.Depth, 2, r.Bpl, 1, r.Data);
    // A null image has no pixels to read, so the test stops here before asking for them.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(0, 0), r.First);
    EXPECT_EQ(image.pixel(1, 0), r.Second);
  }
}

TEST(ScanLines, FramesThatCannotBeAssembledAreRefused)
{
  // All rows share these six bytes. Four lines of 2 bytes would need 8, and two colour pixels of 8
  // bits need 6 bytes a line, so 5 is too short. The rows for the red frame and for depth 4 would
  // fit the data and are refused for their format or depth alone.
  const QByteArray six(6, '\x10');
  const struct {
    const char* Name;
    int Format, Depth, Ppl, Bpl, Lines;
  } rows[] = {
      {"red frame of three passes", 2, 8, 2, 2, 1}, {"depth 4", 0, 4, 2, 1, 1},
      {"colour line art", 1, 1, 2, 1, 1},          {"lines longer than the data", 0, 8, 2, 2, 4},
      {"line shorter than its pixels", 1, 8, 2, 5, 1}, {"too wide", 0, 8, 20001, 20001, 1},
      {"no lines", 0, 8, 2, 2, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    // A null image is how a refusal is reported.
    EXPECT_TRUE(ImageFromScanLines(r.Format, r.Depth, r.Ppl, r.Bpl, r.Lines, six).isNull());
  }
}
