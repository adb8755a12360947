#include "GraphUnit.h"
#include "KVT_Utils.h"
#include "PictureResolution.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

#include <cstdlib>

EResNotFound::EResNotFound(const QString& name)
  : Exception(QStringLiteral("Ressource %1 wurde nicht gefunden.").arg(name))
{
}



namespace {

QString ResourcePath(const QString& name)
{
  return QStringLiteral(":/res/") + name;
}

QImage To24Bit(const QImage& image)
{
  return image.convertToFormat(QImage::Format_RGB888);
}

QImage NewPhoto()
{
  QImage photo(PhotoSize, PhotoSize, QImage::Format_RGB888);
  photo.fill(Qt::white);
  return photo;
}

} // namespace

QImage LoadJpgImage(const QString& name)
{
  QFile file(ResourcePath(name));
  if (name.isEmpty() || !file.open(QIODevice::ReadOnly))
    throw EResNotFound(name);
  QImageReader reader(&file, "jpeg");
  QImage image = reader.read();
  if (image.isNull())
    throw EResNotFound(name);
  // Grey-scale JPEGs come out as 24-bit colour like every other picture.
  return To24Bit(image);
}

void LoadJpgResource(QLabel& image, const QString& name)
{
  image.setPixmap(QPixmap::fromImage(LoadJpgImage(name)));
}

QImage LoadBitmapResource(const QString& name)
{
  QImage image = LoadResourceImage(ResourcePath(name));
  if (name.isEmpty() || image.isNull())
    throw EResNotFound(name);
  return To24Bit(image);
}

void ClearCanvas(QPainter& canvas)
{
  const QRect area = canvas.hasClipping() ? canvas.clipBoundingRect().toAlignedRect()
                                    : QRect(0, 0, canvas.device()->width(), canvas.device()->height());
  canvas.fillRect(area, Qt::white);
}

void ClearBitmap(QImage& bitmap)
{
  bitmap.fill(Qt::white);
}


QRect PhotoFitRect(const QSize& source)
{
  int w = source.width();
  int h = source.height();
  if (w >= PhotoSize || h >= PhotoSize) {
    if (w >= h) {
      h = MulDivRoundEven(h, PhotoSize, w);
      w = PhotoSize;
    } else {
      w = MulDivRoundEven(w, PhotoSize, h);
      h = PhotoSize;
    }
  }
  return QRect(62 - w / 2, 62 - h / 2, w, h);
}

void FitPhoto(const QImage& source, QImage& target)
{
  target = NewPhoto();
  if (source.isNull())
    return;
  QPainter p(&target);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(PhotoFitRect(source.size()), source);
}

QRect BoxFitRect(const QSize& source, int boxWidth, int boxHeight)
{
  int w = source.width();
  int h = source.height();
  if (!(w < boxWidth && h < boxHeight) && w > 0 && h > 0 && boxWidth > 0 && boxHeight > 0) {
    // The side that meets the box first decides the scale; the other follows from it, so
    // the shape stays whatever the shapes of source and box.
    if (qint64(w) * boxHeight >= qint64(h) * boxWidth) {
      h = qMax(1, MulDivRoundEven(h, boxWidth, w));
      w = boxWidth;
    } else {
      w = qMax(1, MulDivRoundEven(w, boxHeight, h));
      h = boxHeight;
    }
  }
  return QRect(boxWidth / 2 - w / 2, boxHeight / 2 - h / 2, w, h);
}

void DrawBitmapFit(const QImage& source, QPainter& canvas, int boxWidth, int boxHeight)
{
  if (source.isNull())
    return;
  canvas.save();
  canvas.setRenderHint(QPainter::SmoothPixmapTransform);
  canvas.drawImage(BoxFitRect(source.size(), boxWidth, boxHeight), source);
  canvas.restore();
}

bool HasOwnResolution(const QImage& picture) { return StatesResolution(picture); }

QSize SizeAtResolution(const QImage& picture, int dpi)
{
  if (dpi <= 0 || !HasOwnResolution(picture))
    return picture.size();
  constexpr double MetresPerInch = 0.0254;
  const double across = dpi / (picture.dotsPerMeterX() * MetresPerInch);
  const double down = dpi / (picture.dotsPerMeterY() * MetresPerInch);
  // A resolution near zero stays inside int; such a picture is fitted to its box anyway.
  auto side = [](int pixels, double scale) { return qBound(1, qRound(qMin(pixels * scale, 1e9)), 1000000000); };
  return QSize(side(picture.width(), across), side(picture.height(), down));
}

bool LoadPictureFile(const QString& fileName, QImage& bitmap)
{
  const QFileInfo info(fileName);
  if (fileName.isEmpty() || !info.isFile())
    return false;
  const QString ext = UpperExtension(fileName);
  if (!IsPictureExtension(ext))
    return false;
  // One open for the pixels and the header, so both come from the same file.
  QFile source(fileName);
  (void)source.open(QIODevice::ReadOnly); // a file that cannot be opened reads as no picture
  QImageReader reader(&source);
  if (ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG"))
    reader.setFormat("jpeg");
  reader.setAutoTransform(false);
  const QImage image = reader.read();
  if (image.isNull())
    throw EInvalidGraphic(fileName);
  // What the reader leaves at the screen's resolution may be a stated 96 dpi or nothing:
  // only the header tells.
  const bool stated = source.isOpen() && FileStatesResolution(source);
  // Transparent pictures are laid on white, as the platform's loader draws them.
  QImage result(image.size(), QImage::Format_RGB888);
  result.fill(Qt::white);
  QPainter p(&result);
  p.drawImage(0, 0, image);
  p.end();
  // A scan saved before keeps its size on paper when it becomes a page again.
  if (stated)
    SetStatedResolution(result, image.dotsPerMeterX(), image.dotsPerMeterY());
  bitmap = result;
  return true;
}

void BlankPhoto(QImage& bitmap)
{
  FitPhoto(LoadBitmapResource(QStringLiteral("BLANCO_PHOTO")), bitmap);
}

QImage PhotoFromFile(const QString& fileName)
{
  QImage picture;
  LoadPictureFile(fileName, picture);
  QImage photo;
  FitPhoto(picture, photo);
  return photo;
}

void PhotoFromFile(QLabel& image, const QString& fileName)
{
  image.setPixmap(QPixmap::fromImage(PhotoFromFile(fileName)));
}

QImage PhotoFromClipboard()
{
  QImage picture;
  if (const QClipboard* clipboard = QGuiApplication::clipboard()) {
    const QImage pasted = clipboard->image();
    if (!pasted.isNull()) {
      picture = QImage(pasted.size(), QImage::Format_RGB888);
      picture.fill(Qt::white);
      QPainter p(&picture);
      p.drawImage(0, 0, pasted);
    }
  }
  QImage photo;
  FitPhoto(picture, photo);
  return photo;
}

void PhotoFromClipboard(QLabel& image)
{
  image.setPixmap(QPixmap::fromImage(PhotoFromClipboard()));
}

void PhotoToClipboard(const QImage& photo)
{
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setImage(photo);
}

void RotateBitmap90(QImage& bitmap)
{
  const QImage source = bitmap.convertToFormat(QImage::Format_RGB32);
  const int w = source.width();
  const int h = source.height();
  QImage result(h, w, QImage::Format_RGB32);
  for (int r = 0; r < h; ++r) {
    const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(r));
    for (int c = 0; c < w; ++c)
      reinterpret_cast<QRgb*>(result.scanLine(c))[h - 1 - r] = in[c];
  }
  // The resolution turns with the page: what ran across now runs down.
  result.setDotsPerMeterX(source.dotsPerMeterY());
  result.setDotsPerMeterY(source.dotsPerMeterX());
  bitmap = result;
}

void StretchDrawDIB(QPainter& canvas, const QRect& rect, const QImage& bitmap)
{
  if (bitmap.isNull())
    return;
  // A plain copy of the pixels: printers get device-independent data without smoothing,
  // monochrome pictures keep their two colours.
  canvas.save();
  canvas.setRenderHint(QPainter::SmoothPixmapTransform, bitmap.depth() > 1);
  canvas.drawImage(rect, bitmap.convertToFormat(QImage::Format_RGB32));
  canvas.restore();
}
