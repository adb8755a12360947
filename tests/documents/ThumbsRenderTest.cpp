// What the preview and the thumbnails make of a file: the fitting rule, the JPEG scale,
// locked files, which files a folder's grid lists, pictures without a reader.
#include "DocumentsTestSupport.h"
#include "Errors.h"
#include "ThumbsRender.h"

#include <QImage>
#include <QImageReader>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void WriteImage(const QString& path, int w, int h, const char* format)
{
  QDir().mkpath(QFileInfo(path).path());
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(40, 120, 200));
  ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

} // namespace

TEST(ThumbsRender, FittingRule)
{
  const struct {
    QSize picture;
    int boxW, boxH;
    QSize drawn;
  } rows[] = {
      {{400, 300}, 150, 208, {150, 112}},  // 112.5 rounds to the even neighbour
      {{300, 400}, 150, 208, {150, 200}},  // the width would overrun: fitted to it, ratio kept
      {{1000, 1100}, 150, 208, {150, 165}},
      {{32, 32}, 150, 208, {32, 32}},       // an icon stays as it is
      {{100, 100}, 148, 169, {100, 100}},   // smaller than the box: never enlarged
      {{400, 300}, 148, 169, {148, 111}},   // the preview of a 1600 x 1200 JPEG
      {{148, 100}, 148, 169, {148, 100}},   // one side equals the box
      {{2000, 10}, 150, 208, {150, 1}},     // never a side of 0
      {{10, 2000}, 150, 208, {1, 208}},
      {{800, 600}, 100, 50, {67, 50}},      // a wide box: the height decides
      {{0, 100}, 150, 208, {0, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(QStringLiteral("%1x%2 in %3x%4").arg(r.picture.width()).arg(r.picture.height()).arg(r.boxW).arg(r.boxH).toStdString());
    EXPECT_EQ(FitToBox(r.picture, r.boxW, r.boxH), r.drawn);
  }
}

TEST(ThumbsRender, JpegIsDecodedAtItsScale)
{
  ResetArea();
  const struct {
    int w, h, scale;
    QSize decoded;
  } rows[] = {
      {2000, 1500, 8, {250, 188}},
      {801, 600, 4, {201, 150}},
      {500, 300, 2, {250, 150}},
      {400, 400, 1, {400, 400}},
      {1600, 1200, 4, {400, 300}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(r.w).arg(r.h).toStdString());
    EXPECT_EQ(JpegScaleDenominator(QSize(r.w, r.h)), r.scale);
    const QString path = OutsideRoot() + QStringLiteral("foto-%1.jpg").arg(r.w);
    WriteImage(path, r.w, r.h, "JPG");
    QImage bitmap;
    LoadImageFileToBitmap(path, bitmap);
    EXPECT_EQ(bitmap.size(), r.decoded);
    EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
  }
}

TEST(ThumbsRender, PictureFormats)
{
  ResetArea();
  const QString dir = OutsideRoot() + "bilder/";
  WriteImage(dir + "a.png", 30, 20, "PNG");
  WriteImage(dir + "b.bmp", 30, 20, "BMP");
  WriteImage(dir + "c.dib", 30, 20, "BMP");
  WriteImage(dir + "d.tif", 30, 20, "TIFF");
  for (const char* name : {"a.png", "b.bmp", "c.dib", "d.tif"}) {
    SCOPED_TRACE(name);
    QImage bitmap;
    LoadImageFileToBitmap(dir + name, bitmap);
    EXPECT_EQ(bitmap.size(), QSize(30, 20));
  }
  // No reader on this system: an error from the loader; to the grid they are no pictures,
  // so it lists them only with every file, under their type's symbol.
  for (const char* name : {"f.pcx", "g.psd", "h.emf", "i.wmf", "j.pcd", "k.psp"}) {
    SCOPED_TRACE(name);
    WriteFile(dir + name, "not a picture we can read");
    QImage bitmap;
    EXPECT_THROW(LoadImageFileToBitmap(dir + name, bitmap), EInvalidGraphic);
    EXPECT_FALSE(IsPictureFile(dir + name));
    EXPECT_EQ(RenderThumb(dir + name, 150, 208).size(), QSize(32, 32));
    EXPECT_FALSE(ThumbsFileList(dir, true, false).contains(QString::fromLatin1(name)));
    EXPECT_TRUE(ThumbsFileList(dir, false, true).contains(QString::fromLatin1(name)));
  }
  WriteFile(dir + "kaputt.png", "no png inside");
  QImage bitmap;
  EXPECT_THROW(LoadImageFileToBitmap(dir + "kaputt.png", bitmap), EInvalidGraphic);
  LoadImageFileToBitmap(dir + "fehlt.png", bitmap);
  EXPECT_TRUE(bitmap.isNull());
  EXPECT_EQ(RenderThumb(dir + "a.png", 150, 208).size(), QSize(30, 20));
  EXPECT_EQ(RenderThumb(dir + "b.bmp", 20, 20).size(), QSize(20, 13));
}

TEST(ThumbsRender, LockedFilesAndFifos)
{
  ResetArea();
  const QString dir = OutsideRoot() + "sperre/";
  WriteFile(dir + "frei.png", "x");
  WriteFile(dir + "gesperrt.png", "x");
  EXPECT_FALSE(IsFileLocked(dir + "frei.png"));
  const int holder = ::open(QFile::encodeName(dir + "gesperrt.png").constData(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  EXPECT_TRUE(IsFileLocked(dir + "gesperrt.png"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "rohr.png").constData(), 0600), 0);
  EXPECT_TRUE(IsFileLocked(dir + "rohr.png")); // never opened: the test would hang
  EXPECT_TRUE(IsFileLocked(dir + "fehlt.png"));
  EXPECT_TRUE(IsFileLocked(dir));
  EXPECT_TRUE(IsFileLocked(""));
  EXPECT_EQ(ThumbsFileList(dir, false, false), QStringList({"frei.png"}));
  ::close(holder);
  EXPECT_EQ(ThumbsFileList(dir, false, false), QStringList({"frei.png", "gesperrt.png"}));
}

TEST(ThumbsRender, WhichFilesTheGridLists)
{
  ResetArea();
  const QString dir = OutsideRoot() + "liste/";
  for (const char* name : {"a.jpg", "b.txt", "c.T", "d.rtf", "e.doc", "f", "g.PNG"})
    WriteFile(dir + name, "x");
  QDir().mkpath(dir + "ordner.jpg");
  const struct {
    bool text, all;
    QStringList names;
  } rows[] = {
      {false, false, {"a.jpg", "c.T", "g.PNG"}},
      // ".T" is a text and a picture extension, and is listed once.
      {true, false, {"a.jpg", "b.txt", "c.T", "d.rtf", "g.PNG"}},
      {false, true, {"a.jpg", "b.txt", "c.T", "d.rtf", "e.doc", "f", "g.PNG"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(QStringLiteral("text %1 all %2").arg(r.text).arg(r.all).toStdString());
    EXPECT_EQ(ThumbsFileList(dir, r.text, r.all), r.names);
  }
  EXPECT_TRUE(ThumbsFileList("", true, true).isEmpty());
  EXPECT_TRUE(ThumbsFileList("relativ", true, true).isEmpty());
}

TEST(ThumbsRender, TextPagesAndIcons)
{
  ResetArea();
  const QString dir = OutsideRoot() + "text/";
  WriteFile(dir + "brief.rtf", "{\\rtf1 {\\b\\fs48 Titel}\\par Text}");
  const QImage page = RenderTextPage(dir + "brief.rtf", QSize(700, 977));
  ASSERT_EQ(page.size(), QSize(700, 977));
  // Something dark at the top of the page, white below the text.
  bool ink = false;
  for (int x = 0; x < 300 && !ink; ++x)
    for (int y = 0; y < 60 && !ink; ++y)
      ink = qGray(page.pixel(x, y)) < 100;
  EXPECT_TRUE(ink);
  EXPECT_EQ(page.pixelColor(600, 900), QColor(Qt::white));
  const QImage thumb = RenderThumb(dir + "brief.rtf", 150, 208);
  EXPECT_EQ(thumb.size(), QSize(150, 208));
  WriteFile(dir + "daten.xyz", "x");
  EXPECT_EQ(RenderThumb(dir + "daten.xyz", 150, 208).size(), QSize(32, 32));
  EXPECT_TRUE(RenderThumb(dir + "fehlt.txt", 150, 208).isNull());
}
