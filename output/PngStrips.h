#pragma once

// PNG data read a few rows at a time, so a page of 2480 x 3437 need never exist as one
// picture: on a busy machine first touching 34 MB of fresh memory costs more than
// decoding the page. The scan pages' PDF and thumbnails are made this way. No widgets.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

class TPngStripReader {
public:
  explicit TPngStripReader(const QByteArray& png);
  ~TPngStripReader();
  TPngStripReader(const TPngStripReader&) = delete;
  TPngStripReader& operator=(const TPngStripReader&) = delete;

  // The header was read and the rows can be given as strips: not interlaced, without
  // transparency (other PNG files are decoded whole by their callers).
  bool Ok() const;
  QSize Size() const;
  // Gray pictures give Format_Grayscale8 strips, the others Format_RGB32.
  bool Gray() const;
  QImage::Format StripFormat() const { return Gray() ? QImage::Format_Grayscale8 : QImage::Format_RGB32; }
  // The resolution the file states in dots per inch; 0 when it states none.
  int Dpi() const;
  // Reads the next rows (at most strip's height) into the first rows of strip, which must
  // be as wide as the picture and of StripFormat(). The rows read; 0 at the end, for a
  // strip that does not fit and once the data proved damaged.
  int ReadRows(QImage& strip);
  // True once the data proved damaged or cut off, or for a picture with a side of more
  // than 20,000 pixels.
  bool Failed() const;

  struct TState;

private:
  std::unique_ptr<TState> FState;
};

// The page as a baseline JPEG of quality (1..100), made strip by strip; gray pages give a
// one-channel JPEG. PNG files the strips cannot read are decoded whole. Empty for data
// that is no readable PNG.
QByteArray PngPageJpeg(const QByteArray& png, int quality);

// The page reduced by averaging to fit into box (keeping its aspect, never enlarged), as
// Format_RGB32, read strip by strip. A null picture for data that is no readable PNG.
QImage PngPageReduced(const QByteArray& png, QSize box);
