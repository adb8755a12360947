#pragma once

// A PDF file made of pictures: one page per JPEG image, the image's bytes embedded as
// they are (no second compression, so what was encoded is what the reader shows), drawn
// over the whole page. Letters and scans both write their pages this way. No widgets.

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QImage;

// A4 in PDF points (1/72 inch).
extern const QSizeF PdfA4Points; // 595.28 x 841.89

// The page size in points of a picture of pixels printed at dpi (2480 px at 300 dpi
// gives 595.2 pt). An empty size for a dpi that is not positive.
QSizeF PdfPageSizeAt(const QSize& pixels, double dpi);

// A page as a baseline JPEG of the given quality (1..100); empty when it cannot be
// encoded. A page with an alpha channel is put on white first; gray pages (grayscale
// formats, or a colour table of grays only) give a one-channel JPEG. The resolution
// written is the picture's own.
QByteArray JpegBytes(const QImage& page, int quality);

// A baseline JPEG made strip by strip, so a page of 2480 x 3437 need never exist as one
// picture: first touching 34 MB of fresh memory costs more than encoding it. The strips
// arrive top to bottom, each as wide as the page, as Format_RGB32 (Format_Grayscale8 for
// a gray encoder).
class TJpegStripEncoder {
public:
  // dpi 0 leaves the resolution unstated.
  TJpegStripEncoder(QSize size, int quality, bool gray = false, int dpi = 0);
  ~TJpegStripEncoder();
  TJpegStripEncoder(const TJpegStripEncoder&) = delete;
  TJpegStripEncoder& operator=(const TJpegStripEncoder&) = delete;

  // Adds the first rows of strip. False (and nothing added) for a strip of the wrong
  // width or format, rows beyond the page's height, or once anything failed.
  bool AddRows(const QImage& strip, int rows);
  // The finished JPEG; empty unless every row arrived and nothing failed.
  QByteArray Finish();

  struct TState;

private:
  std::unique_ptr<TState> FState;
};

struct TJpegPdfOptions {
  // Every page gets this size in points when it is not empty (the picture is stretched
  // over it, unless TrueScale); else each page takes its picture's size at Dpi.
  QSizeF PageSize;
  double Dpi = 300.0;
  // With a PageSize: each picture is drawn at Dpi from the page's top edge, centred across,
  // and keeps its proportions on paper; the rest of the page stays white. A picture larger
  // than the page is made smaller, the same in both directions, until it fits.
  bool TrueScale = false;
  QString Title;
  // Called before page i (0-based) is added; a long document lets the window repaint.
  std::function<void(int page, int count)> Progress;
};

// Writes the JPEGs as pages of fileName, through a temporary file that replaces fileName
// only when the whole document was written. Each image is named "Page" + its page number
// (from 1). False with a German reason in *errorText when a picture is no JPEG, the
// document cannot be made or the file cannot be written; the old file then stays.
bool WriteJpegPdf(const QString& fileName, const std::vector<QByteArray>& jpegPages,
                  const TJpegPdfOptions& options, QString* errorText = nullptr);

// Reads fileName back as WriteJpegPdf wrote it from jpegPages: a PDF head and end mark,
// one page object per picture and each picture's JPEG bytes unchanged and in order. What a
// full disk, a cut-off copy or a medium that drops data leaves fails here. False with a
// German reason in *errorText.
bool ReadBackJpegPdf(const QString& fileName, const std::vector<QByteArray>& jpegPages, QString* errorText = nullptr);
