/*
 * Makes a 24-bit picture of a file that fits a given box, and tells which files of a folder
 * qualify for one. RenderThumb picks one of three sources by the extension (a laid-out text page,
 * a decoded picture or a type icon) and sends the bitmap through ScaleBitmapToBox, which takes its
 * size from FitToBox. Large JPEGs are already shrunk while decoding, so the final smooth scaling
 * has less to do. The functions share no state; each works on its arguments and the file system.
 */
#include "ThumbsRender.h"

#include "FileIcons.h"
#include "FilesUnit.h"
#include "KVT_Utils.h"
#include "Errors.h"
#include "GermanFormats.h"
#include "RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsTextFile(const QString& fileName)
{
  return ExtensionInList(UpperExtension(fileName), TextExtensions);
}

bool IsPictureFile(const QString& fileName)
{
  return IsPictureExtension(UpperExtension(fileName));
}

bool IsFileLocked(const QString& fileName)
{
  if (fileName.isEmpty())
    return true;
  const QByteArray native = QFile::encodeName(fileName);
  struct stat st {};
  if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
    return true;
  // O_NONBLOCK keeps the open from waiting should the path have become a FIFO since the stat.
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return true;
  // A program that holds the file exclusively (as the record layer does) keeps a shared
  // lock from being granted.
  const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
  ::close(fd);
  // Closing the descriptor also drops the shared lock if it was granted, so the answer holds only
  // for the moment of the test.
  return locked;
}

QSize FitToBox(const QSize& picture, int boxWidth, int boxHeight)
{
  const int w = picture.width();
  const int h = picture.height();
  if (w <= 0 || h <= 0 || boxWidth <= 0 || boxHeight <= 0)
    return QSize(0, 0);
  if (w < boxWidth && h < boxHeight)
    return picture;
  // At least one pixel stays: 1000 x 1 in a 160 x 160 box gives a height of 0.16, which rounds to
  // 0 and is raised to 1.
  auto scaled = [](int side, int num, int den) {
    return std::max(1, int(RoundHalfEven(double(side) * double(num) / double(den))));
  };
  int dw, dh;
  if (w >= h) {
    dw = boxWidth;
    dh = scaled(boxWidth, h, w);
  } else {
    dh = boxHeight;
    dw = scaled(boxHeight, w, h);
  }
  // The side that overruns decides: clamping it alone would distort the picture.
  if (dw > boxWidth) {
    dw = boxWidth;
    dh = scaled(boxWidth, h, w);
  }
  // Example: 400 x 300 in a 200 x 100 box starts as 200 x 150; 150 overruns, so the height becomes
  // 100 and the width 100 * 400 / 300 = 133.
  if (dh > boxHeight) {
    dh = boxHeight;
    dw = scaled(boxHeight, w, h);
  }
  return QSize(std::min(dw, boxWidth), std::min(dh, boxHeight));
}

void ScaleBitmapToBox(QImage& bitmap, int boxWidth, int boxHeight)
{
  const QSize size = FitToBox(bitmap.size(), boxWidth, boxHeight);
  if (size.isEmpty()) {
    bitmap = QImage();
    return;
  }
  // An unchanged size skips the scaling but not the conversion, so the result has the same format
  // either way.
  QImage scaled = size == bitmap.size() ? bitmap : bitmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  bitmap = scaled.convertToFormat(QImage::Format_RGB888);
}

int JpegScaleDenominator(const QSize& size)
{
  const int w = size.width();
  const int h = size.height();
  if (w > 1600 || h > 1600)
    return 8;
  if (w > 800 || h > 800)
    return 4;
  if (w > 400 || h > 400)
    return 2;
  return 1;
}

QSize JpegDecodedSize(const QSize& size)
{
  const int d = JpegScaleDenominator(size);
  // Example: 1001 x 700 has the denominator 4 and gives 251 x 175, since 250.25 goes up.
  return QSize((size.width() + d - 1) / d, (size.height() + d - 1) / d);
}

void LoadImageFileToBitmap(const QString& fileName, QImage& bitmap)
{
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
    return;
  const QString ext = UpperExtension(fileName);
  QImageReader reader(fileName);
  reader.setAutoTransform(false);
  if (ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG")) {
    reader.setFormat("jpeg");
    // The size is read without decoding the pixels; if it is unknown, the picture is decoded at
    // full size.
    const QSize size = reader.size();
    if (size.isValid() && JpegScaleDenominator(size) > 1)
      reader.setScaledSize(JpegDecodedSize(size));
  } else if (ext == QLatin1String(".DIB")) {
    reader.setFormat("bmp");
  } else {
    // The format by extension, as the original loader chose it; a format without a reader
    // (PCX, PCD, PSD, PSP, EMF, WMF on this system) fails here.
    const QByteArray format = ext.mid(1).toLower().toLatin1();
    if (!QImageReader::supportedImageFormats().contains(format == "tif" ? QByteArray("tiff") : format))
      throw EInvalidGraphic(fileName);
  }
  const QImage image = reader.read();
  if (image.isNull())
    throw EInvalidGraphic(fileName);
  if (!image.hasAlphaChannel()) {
    bitmap = image.convertToFormat(QImage::Format_RGB888);
    return;
  }
  QImage result(image.size(), QImage::Format_RGB888);
  result.fill(Qt::white);
  QPainter p(&result);
  p.drawImage(0, 0, image);
  p.end();
  bitmap = result;
}

int RenderRichEditToBitmap(QTextDocument& doc, QImage& bitmap)
{
  if (bitmap.isNull())
    return 0;
  // The page is laid out for a 96 dpi screen, whatever the image says.
  bitmap.setDotsPerMeterX(3780);
  // 96 dots per inch / 0.0254 m = 3779.5 dots per metre, rounded up.
  bitmap.setDotsPerMeterY(3780);
  bitmap.fill(Qt::white);
  // The paint device comes before the width, so the layout measures its fonts at the resolution
  // set above.
  doc.documentLayout()->setPaintDevice(&bitmap);
  doc.setDocumentMargin(4);
  doc.setTextWidth(bitmap.width());
  QPainter p(&bitmap);
  const QRectF clip(0, 0, bitmap.width(), bitmap.height());
  doc.drawContents(&p, clip);
  p.end();
  // The first character below the page.
  if (doc.documentLayout()->documentSize().height() <= bitmap.height())
    return doc.characterCount();
  return std::max(0, doc.documentLayout()->hitTest(QPointF(1, bitmap.height()), Qt::FuzzyHit));
}

QImage RenderTextPage(const QString& fileName, const QSize& page)
{
  QTextDocument doc;
  LoadTextDocument(fileName, doc);
  QImage bitmap(page, QImage::Format_RGB888);
  RenderRichEditToBitmap(doc, bitmap);
  return bitmap;
}

QStringList ThumbsFileList(const QString& folder, bool showTextFiles, bool showAllFiles)
{
  QStringList names;
  const QString dir = WithTrailingSlash(folder);
  for (const QString& name : ListFolderFileNames(dir)) {
    if (IsFileLocked(dir + name))
      continue;
    // Each file once, even when its extension matches both lists (".T").
    if (showAllFiles || (showTextFiles && IsTextFile(name)) || IsPictureFile(name))
      names.append(name);
  }
  return names;
}

QImage RenderThumb(const QString& fileName, int boxWidth, int boxHeight)
{
  try {
    QImage bitmap;
    if (IsTextFile(fileName)) {
      // A 160 x 160 box turns this page into 115 x 160, as 160 * 700 / 970 = 115.46.
      bitmap = RenderTextPage(fileName, QSize(700, 970));
    } else if (IsPictureFile(fileName)) {
      LoadImageFileToBitmap(fileName, bitmap);
    } else {
      bitmap = FileTypeIcon(fileName, 32);
    }
    // A picture file that vanished after it was listed leaves the bitmap null without an
    // exception.
    if (bitmap.isNull())
      return QImage();
    ScaleBitmapToBox(bitmap, boxWidth, boxHeight);
    return bitmap;
  } catch (const Exception&) {
    return QImage();
  }
}
