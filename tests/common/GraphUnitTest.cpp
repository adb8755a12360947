/*
 * Pins the picture helpers to exact rectangles, sizes and pixel colours, so a change in rounding
 * or centring shows up as a failed number. Small single-coloured pictures are made in memory or
 * written below TestHome() and go through the fitting, loading, gradient, rotation and clipboard
 * functions. The result is then probed at pixels just inside and just outside an expected edge.
 * Each test makes its own pictures and files and needs no other test to run first.
 */
#include "GraphUnit.h"
#include "PictureResolution.h"

#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <utility>

namespace {

// The pictures are 32 bits deep, so a depth of 24 in a result shows that the tested function
// converted its input and did not hand it through. A new QImage has undefined pixels, hence the
// fill.
QImage Solid(int w, int h, QColor c)
{
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  return img;
}

// The bytes are on disk when the caller gets the path, because the QFile closes as it goes out of
// scope. EXPECT_TRUE is used since the ASSERT macros need a function returning void.
QString WriteFile(const QString& name, const QByteArray& bytes)
{
  const QString path = TestHome() + "/" + name;
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

// The format is passed apart from the name, so the extension may contradict the content:
// "disguised.jpg" is written as PNG.
QString WriteImage(const QString& name, const QImage& img, const char* format)
{
  const QString path = TestHome() + "/" + name;
  EXPECT_TRUE(img.save(path, format));
  return path;
}

} // namespace

// The function computes a * b / c and sends an exact half to the even neighbour. 150 * 125 / 300
// is 62.5 and gives 62, where rounding halves up would give 63; 3.5 gives 4 either way.
TEST(GraphUnit, RoundingOfScaledSidesIsHalfToEven)
{
  struct {
    int a, b, c, expected;
  } rows[] = {
      {150, 125, 300, 62}, // 62.5 -> 62
      {3, 1, 2, 2},        // 1.5 -> 2
      {5, 1, 2, 2},        // 2.5 -> 2
      {7, 1, 2, 4},        // 3.5 -> 4
      {80, 125, 100, 100},
      {1, 1, 3, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(QString("%1*%2/%3").arg(r.a).arg(r.b).arg(r.c).toStdString());
    EXPECT_EQ(MulDivRoundEven(r.a, r.b, r.c), r.expected);
  }
}

// The longer side shrinks to 125 and the margin is halved with the fraction dropped: 300 x 150
// becomes 125 x 62, and (125 - 62) / 2 = 31.5 puts it at row 31. A source of 124 x 124 keeps its
// size and starts at 0.
TEST(GraphUnit, ContactPhotoKeepsAspectCentresAndNeverEnlarges)
{
  struct {
    QSize source;
    QRect expected;
  } rows[] = {
      {{300, 150}, {0, 31, 125, 62}},
      {{100, 80}, {12, 22, 100, 80}},
      {{125, 125}, {0, 0, 125, 125}},
      {{150, 300}, {31, 0, 62, 125}},
      {{124, 124}, {0, 0, 124, 124}},
      {{125, 10}, {0, 57, 125, 10}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(QString("%1 x %2").arg(r.source.width()).arg(r.source.height()).toStdString());
    EXPECT_EQ(PhotoFitRect(r.source), r.expected);
  }
}

TEST(GraphUnit, FitPhotoPaintsThePictureOnWhite)
{
  QImage photo;
  FitPhoto(Solid(300, 150, Qt::red), photo);
  ASSERT_EQ(photo.size(), QSize(125, 125));
  EXPECT_EQ(photo.depth(), 24);
  // The 62 rows of the picture start at row 31 and so end at row 92; the four probes straddle both
  // edges.
  EXPECT_EQ(photo.pixelColor(62, 30), QColor(Qt::white));
  EXPECT_EQ(photo.pixelColor(62, 31), QColor(Qt::red));
  EXPECT_EQ(photo.pixelColor(62, 92), QColor(Qt::red));
  EXPECT_EQ(photo.pixelColor(62, 93), QColor(Qt::white));

  // The same QImage is used again, so the old white bands must be gone: a 125 x 125 source covers
  // the square up to both corners.
  FitPhoto(Solid(125, 125, Qt::blue), photo);
  EXPECT_EQ(photo.pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_EQ(photo.pixelColor(124, 124), QColor(Qt::blue));
}

// Portrait, landscape and square sources in portrait and landscape boxes, larger and
// smaller: scaled only down, the same in both directions, and centred.
TEST(GraphUnit, BoxFitKeepsTheShapeScalesDownOnlyAndCentres)
{
  // The side that hits the box first sets the scale, and both side and margin are rounded. A4:
  // 2480 * 3437 / 3508 = 2429.8 gives 2430, and (2480 - 2430) / 2 = 25. Halves in the margin go to
  // the even number here, unlike in PhotoFitRect: 1318.5 gives 1318 but 99.5 gives 100.
  struct {
    QSize source;
    int w, h;
    QRect expected;
  } rows[] = {
      {{100, 50}, 200, 200, {50, 75, 100, 50}},           // smaller in both: kept
      {{1000, 800}, 2480, 3437, {740, 1318, 1000, 800}},  // smaller, on the scan page
      {{2480, 3437}, 2480, 3437, {0, 0, 2480, 3437}},     // the box's own size
      {{200, 100}, 200, 300, {0, 100, 200, 100}},         // as wide as the box: the same
      {{400, 200}, 200, 200, {0, 50, 200, 100}},          // landscape in a square
      {{200, 400}, 200, 200, {50, 0, 100, 200}},          // portrait in a square
      {{2480, 3508}, 2480, 3437, {25, 0, 2430, 3437}},    // A4 scan on the page: the height decides
      {{2550, 3300}, 2480, 3437, {0, 114, 2480, 3209}},   // Letter: portrait, the width decides
      {{2550, 3300}, 336, 465, {0, 15, 336, 435}},        // Letter in the preview
      {{2480, 3437}, 310, 430, {0, 0, 310, 430}},         // the page as a thumbnail
      {{4000, 3000}, 2480, 3437, {0, 788, 2480, 1860}},   // landscape on the portrait page
      {{3000, 3000}, 2480, 3437, {0, 478, 2480, 2480}},   // square on the portrait page
      {{3000, 1000}, 2480, 3437, {0, 1305, 2480, 827}},   // larger in one direction only
      {{4000, 3000}, 3437, 2480, {65, 0, 3307, 2480}},    // landscape in a landscape box
      {{3000, 3000}, 3437, 2480, {478, 0, 2480, 2480}},   // square in a landscape box
      {{2480, 3508}, 3437, 2480, {842, 0, 1753, 2480}},   // portrait in a landscape box
      {{400, 100}, 100, 10, {30, 0, 40, 10}},             // wider than the box, yet the height decides
      {{100, 4000}, 200, 200, {98, 0, 5, 200}},           // a tall strip
      {{10000, 1}, 200, 200, {0, 100, 200, 1}},           // never thinner than one pixel
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(QString("%1 x %2 in %3 x %4").arg(r.source.width()).arg(r.source.height())
                     .arg(r.w).arg(r.h).toStdString());
    const QRect fit = BoxFitRect(r.source, r.w, r.h);
    EXPECT_EQ(fit, r.expected);
    // Holds for each row apart from the expected numbers, so a mistyped table entry that leaves
    // the box is noticed too.
    EXPECT_TRUE(QRect(0, 0, r.w, r.h).contains(fit));
    // The shape, where the sides are long enough for a pixel of rounding not to count.
    if (fit.width() >= 100 && fit.height() >= 100) {
      // Half a pixel on a side of 100 is 0.5 percent, which is where the tolerance comes from.
      // Strips such as 5 x 200 are left out because one pixel would change their shape far more.
      const double was = double(r.source.width()) / r.source.height();
      const double is = double(fit.width()) / fit.height();
      EXPECT_NEAR(is / was, 1.0, 0.005);
    }
  }
}

// A picture that states its resolution takes its paper size at another one, also at the
// screen's 96 dpi; a picture without (the screen's resolution of every new picture) keeps
// its pixels.
TEST(GraphUnit, SizeAtResolutionFollowsThePapersSize)
{
  // QImage keeps whole dots per metre, so the dpi are divided by 0.0254 and rounded: 300 dpi
  // become 11811. Zero stands for a picture that states nothing.
  auto at = [](int w, int h, double dpiX, double dpiY) {
    QImage picture(w, h, QImage::Format_RGB32);
    SetStatedResolution(picture, qRound(dpiX / 0.0254), qRound(dpiY / 0.0254));
    return picture;
  };
  // 150 dpi shown at 300 doubles both sides; 600 dpi halves them.
  EXPECT_EQ(SizeAtResolution(at(1181, 1654, 150, 150), 300), QSize(2362, 3308));
  EXPECT_EQ(SizeAtResolution(at(4724, 6614, 600, 600), 300), QSize(2362, 3307));
  EXPECT_EQ(SizeAtResolution(at(2362, 3307, 300, 300), 300), QSize(2362, 3307));
  // Each direction is scaled by its own resolution: 100 * 300 / 150 = 200 across, 100 * 300 / 300
  // = 100 down.
  EXPECT_EQ(SizeAtResolution(at(100, 100, 150, 300), 300), QSize(200, 100));
  EXPECT_EQ(SizeAtResolution(at(1000, 800, 0, 0), 300), QSize(1000, 800));
  EXPECT_EQ(SizeAtResolution(at(96, 192, 96, 96), 300), QSize(300, 600));
  EXPECT_FALSE(HasOwnResolution(at(10, 10, 0, 0)));
  EXPECT_TRUE(HasOwnResolution(at(10, 10, 72, 72)));
  // Stating 96 dpi counts, while the fresh QImage below does not, although it carries a screen
  // resolution too. The number alone therefore cannot decide the question.
  EXPECT_TRUE(HasOwnResolution(at(10, 10, 96, 96)));
  EXPECT_FALSE(HasOwnResolution(QImage(10, 10, QImage::Format_RGB32)));
  // What a file states comes along with its pixels, 96 dpi as well; a file that states
  // nothing has none.
  for (const auto& [dpi, paper] : {std::pair{150, QSize(192, 96)}, std::pair{96, QSize(300, 150)}}) {
    // 96 pixels at 150 dpi are 0.64 inch, which makes 192 pixels at 300 dpi; at 96 dpi they are
    // one inch and make 300.
    SCOPED_TRACE(dpi);
    const QString scanned = TestHome() + QStringLiteral("/gescannt%1.png").arg(dpi);
    QImage written(96, 48, QImage::Format_RGB32);
    written.fill(Qt::white);
    // Set through QImage itself and not through SetStatedResolution, so that what is found after
    // loading can only have come from the PNG file.
    written.setDotsPerMeterX(qRound(dpi / 0.0254));
    written.setDotsPerMeterY(qRound(dpi / 0.0254));
    ASSERT_TRUE(written.save(scanned, "PNG"));
    QImage loaded;
    ASSERT_TRUE(LoadPictureFile(scanned, loaded));
    EXPECT_TRUE(HasOwnResolution(loaded));
    EXPECT_EQ(SizeAtResolution(loaded, 300), paper);
  }
  const QString plain = TestHome() + "/ohne.gif";
  QFile gif(plain);
  ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
  // A 1 x 1 GIF: no format field for a resolution.
  gif.write(QByteArray::fromHex("47494638396101000100800000000000ffffff2c00000000010001000002024401003b"));
  // This QFile lives until the end of the test, so it must be closed here or the buffered bytes
  // might not be on disk when the file is loaded.
  gif.close();
  QImage loaded;
  ASSERT_TRUE(LoadPictureFile(plain, loaded));
  EXPECT_FALSE(HasOwnResolution(loaded));
}

// Three colours make two segments of 50 rows each. Row 25 is half way through the first, hence
// 100, 50, 25; row 50 opens the second with the pure middle colour, and the last row must reach
// the last colour exactly.
TEST(GraphUnit, GradientSegmentsEndInTheirColours)
{
  QImage img(10, 100, QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  GradientFillVertical(p, QRect(0, 0, 10, 100), {QColor(0, 0, 0), QColor(200, 100, 50), QColor(0, 0, 250)});
  p.end();
  EXPECT_EQ(img.pixelColor(5, 0), QColor(0, 0, 0));
  EXPECT_EQ(img.pixelColor(5, 25), QColor(100, 50, 25));
  EXPECT_EQ(img.pixelColor(5, 50), QColor(200, 100, 50));
  EXPECT_EQ(img.pixelColor(5, 99), QColor(0, 0, 250));

  QImage h(100, 4, QImage::Format_RGB32);
  h.fill(Qt::black);
  QPainter ph(&h);
  GradientFillHorizontal(ph, QRect(0, 0, 100, 4), {QColor(255, 255, 255), QColor(0, 0, 0)});
  ph.end();
  EXPECT_EQ(h.pixelColor(0, 2), QColor(255, 255, 255));
  EXPECT_EQ(h.pixelColor(99, 2), QColor(0, 0, 0));
}

// Covers more colours than lines, a single line and no line at all, where a segment may come out
// with no height.
TEST(GraphUnit, DegenerateGradientsStayInsideTheirRectangle)
{
  struct {
    int lines;
    int colours;
  } rows[] = {{1, 2}, {1, 5}, {3, 4}, {2, 3}, {0, 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(QString("%1 lines, %2 colours").arg(r.lines).arg(r.colours).toStdString());
    QImage img(4, 10, QImage::Format_RGB32);
    img.fill(Qt::black);
    // With all colours white, the expected pixel does not depend on how the lines are shared out
    // among the segments.
    QList<QColor> colours;
    for (int i = 0; i < r.colours; ++i)
      colours.append(QColor(255, 255, 255));
    QPainter p(&img);
    // Starting at row 2 leaves black rows above and below as guards: three lines must whiten rows
    // 2 to 4 and nothing else.
    GradientFillVertical(p, QRect(0, 2, 4, r.lines), colours);
    p.end();
    for (int y = 0; y < 10; ++y) {
      const bool inside = y >= 2 && y < 2 + r.lines;
      EXPECT_EQ(img.pixelColor(1, y), inside ? QColor(Qt::white) : QColor(Qt::black)) << "row " << y;
    }
  }
  QImage img(4, 4, QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  GradientFillVertical(p, img.rect(), {QColor(Qt::white)});
  p.end();
  EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::black)) << "one colour draws nothing";
}

// Three outcomes are kept apart: true with the picture replaced, false for a file that is not
// taken as a picture, and an exception for a known extension whose content cannot be decoded.
TEST(GraphUnit, LoadPictureFileByExtension)
{
  const QString png = WriteImage("p.png", Solid(30, 20, Qt::green), "PNG");
  const QString jpegUpper = WriteImage("UPPER.JPEG", Solid(16, 8, Qt::white), "JPG");
  const QString noExt = WriteImage("noext", Solid(5, 5, Qt::red), "PNG");
  const QString text = WriteFile("note.txt", "hello");
  const QString damaged = WriteFile("broken.png", "\x89PNG not really");
  const QString pngNamedJpg = WriteImage("disguised.jpg", Solid(5, 5, Qt::red), "PNG");

  QImage img = Solid(1, 1, Qt::black);
  EXPECT_TRUE(LoadPictureFile(png, img));
  EXPECT_EQ(img.size(), QSize(30, 20));
  EXPECT_EQ(img.depth(), 24);
  EXPECT_EQ(img.pixelColor(3, 3), QColor(Qt::green));

  EXPECT_TRUE(LoadPictureFile(jpegUpper, img));
  EXPECT_EQ(img.size(), QSize(16, 8));

  // Back to 1 x 1, so the size alone shows whether a refused file touched the picture.
  img = Solid(1, 1, Qt::black);
  // "noext" holds a valid PNG and is still refused: the extension decides, not the content. A
  // missing file and an empty path give false as well, not an exception.
  for (const QString& ignored : {noExt, text, TestHome() + "/missing.png", QString()}) {
    SCOPED_TRACE(ignored.toStdString());
    EXPECT_FALSE(LoadPictureFile(ignored, img));
    EXPECT_EQ(img.size(), QSize(1, 1)) << "bitmap untouched";
  }
  EXPECT_THROW(LoadPictureFile(damaged, img), EInvalidGraphic);
  EXPECT_THROW(LoadPictureFile(pngNamedJpg, img), EInvalidGraphic) << ".jpg is decoded as JPEG only";
  // The picture also survives both exceptions unchanged.
  EXPECT_EQ(img.size(), QSize(1, 1));
}

TEST(GraphUnit, PhotoFromFileAndPlaceholder)
{
  const QString png = WriteImage("wide.png", Solid(300, 150, Qt::red), "PNG");
  const QImage photo = PhotoFromFile(png);
  ASSERT_EQ(photo.size(), QSize(125, 125));
  EXPECT_EQ(photo.pixelColor(62, 62), QColor(Qt::red));
  // The scaled picture fills rows 31 to 92, so row 10 lies in the white band above it.
  EXPECT_EQ(photo.pixelColor(62, 10), QColor(Qt::white));

  // A missing file yields a white square of the usual size, so the caller gets neither a null
  // picture nor an exception.
  const QImage none = PhotoFromFile(TestHome() + "/missing.jpg");
  ASSERT_EQ(none.size(), QSize(125, 125));
  EXPECT_EQ(none.pixelColor(62, 62), QColor(Qt::white));

  QImage blank;
  BlankPhoto(blank);
  EXPECT_EQ(blank.size(), QSize(125, 125));
  EXPECT_EQ(blank.depth(), 24);
}

TEST(GraphUnit, ProgramPicturesComeFromTheResources)
{
  const QImage banner = LoadJpgImage("JPG_INFOWIN");
  EXPECT_EQ(banner.size(), QSize(400, 400));
  EXPECT_EQ(banner.depth(), 24);
  for (const char* name : {"JPG_HDBLUE", "JPG_HDGRAY"})
    EXPECT_FALSE(LoadJpgImage(name).isNull()) << name;
  EXPECT_EQ(LoadBitmapResource("BLANCO_PHOTO").size(), QSize(125, 125));
  EXPECT_THROW(LoadJpgImage("JPG_NOSUCH"), EResNotFound);
  // BLANCO_PHOTO exists, as the bitmap lookup above shows, but names are looked up by kind, so
  // this fails like an unknown name.
  EXPECT_THROW(LoadJpgImage("BLANCO_PHOTO"), EResNotFound) << "a bitmap is no JPEG resource";
}

TEST(GraphUnit, RotateClockwiseMovesEveryPixel)
{
  // 3 wide, 2 high; pixel (row r, column c) goes to row c, column (2 - 1 - r).
  QImage img(3, 2, QImage::Format_RGB32);
  // Red carries the row and green the column, which makes all six pixels different; a mirrored or
  // anticlockwise turn could not pass.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c)
      img.setPixel(c, r, qRgb(r * 100, c * 100, 7));
  RotateBitmap90(img);
  ASSERT_EQ(img.size(), QSize(2, 3));
  EXPECT_EQ(img.depth(), 32);
  // Traced for row 0, column 2: the pixel (0, 200, 7) must end up at x = 1, y = 2, the bottom
  // right corner.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(img.pixel(2 - 1 - r, c), qRgb(r * 100, c * 100, 7)) << r << "," << c;
}

TEST(GraphUnit, PhotoGoesThroughTheClipboard)
{
  QImage photo;
  // The 60 x 40 source is not enlarged and sits at (32, 42), so the probed centre lies within the
  // blue.
  FitPhoto(Solid(60, 40, Qt::blue), photo);
  PhotoToClipboard(photo);
  const QImage back = PhotoFromClipboard();
  ASSERT_EQ(back.size(), QSize(125, 125));
  EXPECT_EQ(back.pixelColor(62, 62), QColor(Qt::blue));
}
