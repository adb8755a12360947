#include "JpegPdf.h"

#include "ErrorReasons.h"
#include "SafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <hpdf.h>
#include <hpdf_pages.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

const QSizeF PdfA4Points(595.28, 841.89);

QSizeF PdfPageSizeAt(const QSize& pixels, double dpi)
{
  if (dpi <= 0 || pixels.isEmpty())
    return {};
  return QSizeF(pixels.width() * 72.0 / dpi, pixels.height() * 72.0 / dpi);
}

// libjpeg reports a fatal error through error_exit and expects it not to return; it jumps
// back to the setjmp of the call that failed. Each call into the library sits in a
// function of its own with nothing that has a destructor in its frame, so the jump skips
// no cleanup.
struct TJpegStripEncoder::TState {
  jpeg_compress_struct Info{};
  jpeg_error_mgr Errors{};
  std::jmp_buf Jump{};
  // The JPEG grows in a buffer of our own: libjpeg's memory destination hands its buffer
  // over only at the end, so an encoder given up half way freed one it no longer had.
  jpeg_destination_mgr Destination{};
  std::vector<unsigned char> Out;
  size_t Size = 0;
  QSize PageSize;
  bool Gray = false;
  bool Failed = false;
};

namespace {

void JpegStripInitDestination(j_compress_ptr info)
{
  auto& s = *static_cast<TJpegStripEncoder::TState*>(info->client_data);
  s.Destination.next_output_byte = s.Out.data();
  s.Destination.free_in_buffer = s.Out.size();
}

boolean JpegStripEmptyBuffer(j_compress_ptr info)
{
  auto& s = *static_cast<TJpegStripEncoder::TState*>(info->client_data);
  // libjpeg wants the whole buffer written out: it becomes the first half of one twice as large.
  const size_t used = s.Out.size();
  bool grown = true;
  try {
    s.Out.resize(used * 2);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown)
    ERREXIT(info, JERR_OUT_OF_MEMORY);
  s.Destination.next_output_byte = s.Out.data() + used;
  s.Destination.free_in_buffer = s.Out.size() - used;
  return TRUE;
}

void JpegStripTermDestination(j_compress_ptr info)
{
  auto& s = *static_cast<TJpegStripEncoder::TState*>(info->client_data);
  s.Size = s.Out.size() - s.Destination.free_in_buffer;
}

[[noreturn]] void JpegStripErrorExit(j_common_ptr info)
{
  std::longjmp(static_cast<TJpegStripEncoder::TState*>(info->client_data)->Jump, 1);
}

// Warnings (corrupt data on reading) cannot occur when encoding our own pixels; they would
// go to stderr.
void JpegStripNoMessage(j_common_ptr, int) {}

bool JpegStripStart(TJpegStripEncoder::TState& s, int quality, int dpi)
{
  if (setjmp(s.Jump))
    return false;
  jpeg_create_compress(&s.Info);
  s.Destination.init_destination = &JpegStripInitDestination;
  s.Destination.empty_output_buffer = &JpegStripEmptyBuffer;
  s.Destination.term_destination = &JpegStripTermDestination;
  s.Info.dest = &s.Destination;
  s.Info.image_width = JDIMENSION(s.PageSize.width());
  s.Info.image_height = JDIMENSION(s.PageSize.height());
  s.Info.input_components = s.Gray ? 1 : 4;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
  s.Info.in_color_space = s.Gray ? JCS_GRAYSCALE : JCS_EXT_BGRX;
#else
  s.Info.in_color_space = s.Gray ? JCS_GRAYSCALE : JCS_EXT_XRGB;
#endif
  jpeg_set_defaults(&s.Info);
  jpeg_set_quality(&s.Info, qBound(1, quality, 100), TRUE);
  if (dpi > 0) {
    s.Info.density_unit = 1; // dots per inch
    s.Info.X_density = UINT16(qMin(dpi, 65535));
    s.Info.Y_density = UINT16(qMin(dpi, 65535));
  }
  jpeg_start_compress(&s.Info, TRUE);
  return true;
}

bool JpegStripWrite(TJpegStripEncoder::TState& s, JSAMPARRAY rows, int count)
{
  if (setjmp(s.Jump))
    return false;
  for (int done = 0; done < count;) {
    const JDIMENSION n = jpeg_write_scanlines(&s.Info, rows + done, JDIMENSION(count - done));
    if (n == 0)
      return false;
    done += int(n);
  }
  return true;
}

bool JpegStripFinish(TJpegStripEncoder::TState& s)
{
  if (setjmp(s.Jump))
    return false;
  jpeg_finish_compress(&s.Info);
  return true;
}

} // namespace

TJpegStripEncoder::TJpegStripEncoder(QSize size, int quality, bool gray, int dpi) : FState(std::make_unique<TState>())
{
  TState& s = *FState;
  s.PageSize = size;
  s.Gray = gray;
  // About what a page of text needs at quality 80, so it seldom grows.
  s.Out.resize(size.isEmpty() ? 4096 : std::max<size_t>(65536, size_t(size.width()) * size_t(size.height()) / 8));
  s.Info.err = jpeg_std_error(&s.Errors);
  s.Errors.error_exit = &JpegStripErrorExit;
  s.Errors.emit_message = &JpegStripNoMessage;
  s.Info.client_data = &s;
  s.Failed = size.isEmpty() || !JpegStripStart(s, quality, dpi);
}

TJpegStripEncoder::~TJpegStripEncoder()
{
  jpeg_destroy_compress(&FState->Info); // safe on a struct never created: it is zeroed
}

bool TJpegStripEncoder::AddRows(const QImage& strip, int rows)
{
  TState& s = *FState;
  const QImage::Format wanted = s.Gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
  if (s.Failed || rows <= 0 || strip.format() != wanted || strip.width() != s.PageSize.width()
      || rows > strip.height() || s.Info.next_scanline + JDIMENSION(rows) > s.Info.image_height)
    return false;
  std::vector<JSAMPROW> lines(static_cast<size_t>(rows));
  for (int y = 0; y < rows; ++y)
    lines[size_t(y)] = const_cast<JSAMPROW>(strip.constScanLine(y)); // libjpeg only reads them
  if (!JpegStripWrite(s, lines.data(), rows))
    s.Failed = true;
  return !s.Failed;
}

QByteArray TJpegStripEncoder::Finish()
{
  TState& s = *FState;
  if (s.Failed || s.Info.next_scanline != s.Info.image_height || !JpegStripFinish(s)) {
    s.Failed = true;
    return {};
  }
  s.Failed = true; // finished: no more rows
  return QByteArray(reinterpret_cast<const char*>(s.Out.data()), qsizetype(s.Size));
}

namespace {

// Gray as the JPEG writers of picture programs decide it: by the format, and for
// pictures with a colour table by that table alone (no look at every pixel).
bool JpegPageIsGray(const QImage& page)
{
  switch (page.format()) {
  case QImage::Format_Grayscale8:
  case QImage::Format_Grayscale16: return true;
  case QImage::Format_Mono:
  case QImage::Format_MonoLSB:
  case QImage::Format_Indexed8: {
    const QList<QRgb> table = page.colorTable();
    return std::all_of(table.begin(), table.end(), [](QRgb c) { return qIsGray(c); });
  }
  default: return false;
  }
}

} // namespace

QByteArray JpegBytes(const QImage& page, int quality)
{
  if (page.isNull())
    return {};
  const bool gray = JpegPageIsGray(page);
  QImage rows;
  if (gray)
    rows = page.convertToFormat(QImage::Format_Grayscale8);
  else if (page.hasAlphaChannel()) {
    rows = QImage(page.size(), QImage::Format_RGB32);
    rows.fill(Qt::white);
    QPainter p(&rows);
    p.drawImage(0, 0, page);
  } else
    rows = page.convertToFormat(QImage::Format_RGB32);
  const int dpi = qRound(page.dotsPerMeterX() * 0.0254);
  TJpegStripEncoder encoder(page.size(), quality, gray, dpi);
  if (!encoder.AddRows(rows, rows.height()))
    return {};
  return encoder.Finish();
}

namespace {

struct TDocDeleter {
  void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};
using TDoc = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, TDocDeleter>;

// libharu reports through this handler; the call that failed returns an error as well,
// so only the first code is kept for the message.
void RememberError(HPDF_STATUS error, HPDF_STATUS detail, void* data)
{
  auto* code = static_cast<unsigned long*>(data);
  if (*code == 0)
    *code = error;
  (void)detail;
}

// The image goes into the page's resources under our own name before it is drawn, so the
// drawing finds it there and keeps that name instead of numbering it.
void NameImage(HPDF_Page page, HPDF_Image image, const char* name)
{
  auto* attr = static_cast<HPDF_PageAttr>(page->attr);
  if (!attr->xobjects) {
    auto resources = static_cast<HPDF_Dict>(HPDF_Page_GetInheritableItem(page, "Resources", HPDF_OCLASS_DICT));
    if (!resources)
      return;
    HPDF_Dict xobjects = HPDF_Dict_New(page->mmgr);
    if (!xobjects || HPDF_Dict_Add(resources, "XObject", xobjects) != HPDF_OK)
      return;
    attr->xobjects = xobjects;
  }
  HPDF_Dict_Add(attr->xobjects, name, image);
}

bool Fail(QString* errorText, const QString& text)
{
  if (errorText)
    *errorText = text;
  return false;
}

} // namespace

bool WriteJpegPdf(const QString& fileName, const std::vector<QByteArray>& jpegPages,
                  const TJpegPdfOptions& options, QString* errorText)
{
  const QString cannotWrite = QStringLiteral("Die PDF-Datei \"%1\" konnte nicht erstellt werden.").arg(fileName);
  if (fileName.isEmpty() || jpegPages.empty())
    return Fail(errorText, cannotWrite + QStringLiteral(" Es gibt keine Seiten."));

  unsigned long code = 0;
  TDoc doc(HPDF_New(&RememberError, &code));
  if (!doc)
    return Fail(errorText, cannotWrite + QStringLiteral(" Es ist nicht genug Speicher frei."));
  HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
  HPDF_SetInfoAttr(doc.get(), HPDF_INFO_CREATOR, "Marlevio Organizer");
  if (!options.Title.isEmpty())
    HPDF_SetInfoAttr(doc.get(), HPDF_INFO_TITLE, options.Title.toLatin1().constData());

  const int count = int(jpegPages.size());
  for (int i = 0; i < count; ++i) {
    if (options.Progress)
      options.Progress(i, count);
    const QByteArray& jpeg = jpegPages[size_t(i)];
    HPDF_Image image = jpeg.isEmpty() ? nullptr
                                      : HPDF_LoadJpegImageFromMem(doc.get(), reinterpret_cast<const HPDF_BYTE*>(jpeg.constData()),
                                                                  HPDF_UINT(jpeg.size()));
    if (!image)
      return Fail(errorText, cannotWrite + QStringLiteral(" Seite %1 ist kein JPEG-Bild.").arg(i + 1));
    const QSize pixels(int(HPDF_Image_GetWidth(image)), int(HPDF_Image_GetHeight(image)));
    const QSizeF size = options.PageSize.isEmpty() ? PdfPageSizeAt(pixels, options.Dpi) : options.PageSize;
    if (size.isEmpty())
      return Fail(errorText, cannotWrite + QStringLiteral(" Seite %1 hat keine Größe.").arg(i + 1));
    HPDF_Page page = HPDF_AddPage(doc.get());
    if (!page || HPDF_Page_SetWidth(page, HPDF_REAL(size.width())) != HPDF_OK
        || HPDF_Page_SetHeight(page, HPDF_REAL(size.height())) != HPDF_OK)
      return Fail(errorText, cannotWrite);
    NameImage(page, image, QByteArray("Page" + QByteArray::number(i + 1)).constData());
    QRectF drawn(QPointF(0, 0), size);
    if (options.TrueScale && !options.PageSize.isEmpty()) {
      QSizeF picture = PdfPageSizeAt(pixels, options.Dpi);
      if (picture.isEmpty())
        return Fail(errorText, cannotWrite + QStringLiteral(" Seite %1 hat keine Größe.").arg(i + 1));
      const double shrink = std::min({1.0, size.width() / picture.width(), size.height() / picture.height()});
      picture *= shrink;
      // PDF counts from the bottom edge: the picture's top meets the page's.
      drawn = QRectF(QPointF((size.width() - picture.width()) / 2, size.height() - picture.height()), picture);
    }
    if (HPDF_Page_DrawImage(page, image, HPDF_REAL(drawn.x()), HPDF_REAL(drawn.y()), HPDF_REAL(drawn.width()),
                            HPDF_REAL(drawn.height())) != HPDF_OK)
      return Fail(errorText, cannotWrite);
  }

  if (HPDF_SaveToStream(doc.get()) != HPDF_OK)
    return Fail(errorText, cannotWrite + QStringLiteral(" Es ist nicht genug Speicher frei."));
  QByteArray bytes;
  bytes.resize(qsizetype(HPDF_GetStreamSize(doc.get())));
  HPDF_UINT32 read = HPDF_UINT32(bytes.size());
  HPDF_ReadFromStream(doc.get(), reinterpret_cast<HPDF_BYTE*>(bytes.data()), &read);
  if (read != HPDF_UINT32(bytes.size()))
    return Fail(errorText, cannotWrite);

  if (const QString reason = SafeSaveFile(fileName, bytes); !reason.isEmpty())
    return Fail(errorText, cannotWrite + QLatin1Char(' ') + reason);
  return true;
}

namespace {

// The page objects of a document: "/Type /Page" and not "/Type /Pages", the tree above them.
int JpegPdfPageObjects(const QByteArray& pdf)
{
  static const QByteArray key("/Type /Page");
  int pages = 0;
  for (qsizetype at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + key.size())) {
    const qsizetype next = at + key.size();
    if (next >= pdf.size() || !QChar::isLetterOrNumber(uchar(pdf.at(next))))
      ++pages;
  }
  return pages;
}

} // namespace

bool ReadBackJpegPdf(const QString& fileName, const std::vector<QByteArray>& jpegPages, QString* errorText)
{
  const QString name = QFileInfo(fileName).fileName();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return Fail(errorText, QStringLiteral("Die PDF-Datei \"%1\" lässt sich nicht wieder lesen. %2").arg(name, FileErrorText(file)));
  const QByteArray pdf = file.readAll();
  const QString incomplete = QStringLiteral("Die PDF-Datei \"%1\" wurde nicht vollständig geschrieben.").arg(name);
  // The end mark sits in the last bytes, after the cross-reference table's offset.
  if (!pdf.startsWith("%PDF-") || !pdf.right(64).contains("%%EOF"))
    return Fail(errorText, incomplete);
  if (JpegPdfPageObjects(pdf) != int(jpegPages.size()))
    return Fail(errorText, incomplete + QStringLiteral(" Es fehlen Seiten."));
  qsizetype at = 0;
  for (size_t i = 0; i < jpegPages.size(); ++i) {
    const QByteArray& jpeg = jpegPages[i];
    at = jpeg.isEmpty() ? -1 : pdf.indexOf(jpeg, at);
    if (at < 0)
      return Fail(errorText, incomplete + QStringLiteral(" Das Bild der Seite %1 ist beschädigt.").arg(i + 1));
    at += jpeg.size();
  }
  return true;
}
