#pragma once

// A small picture file of a kind the program offers, written as another program would
// write it, so a test can show that every offered kind really opens.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QString>

// The colour every sample is filled with.
inline QColor PictureSampleColor() { return QColor(40, 120, 200); }

// Writes a sample for the file's extension; its size, or an invalid size when the
// extension is no kind a sample can be made of (or the write failed).
inline QSize WritePictureSample(const QString& path)
{
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == QLatin1String("gif")) {
    // Qt writes no GIF: one pixel of the sample colour, as the smallest GIF files are made.
    static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                        0x00, 0x28, 0x78, 0xC8, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x00,
                                        0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                                        0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(gif), sizeof gif) != qint64(sizeof gif))
      return {};
    return QSize(1, 1);
  }
  const char* format = nullptr;
  if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
    format = "JPEG";
  else if (ext == QLatin1String("bmp") || ext == QLatin1String("dib"))
    format = "BMP";
  else if (ext == QLatin1String("png"))
    format = "PNG";
  else if (ext == QLatin1String("ico"))
    format = "ICO";
  else if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
    format = "TIFF";
  if (!format)
    return {};
  QImage image(24, 16, QImage::Format_RGB32);
  image.fill(PictureSampleColor());
  return image.save(path, format) ? image.size() : QSize();
}
