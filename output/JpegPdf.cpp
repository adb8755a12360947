#include "JpegPdf.h"

#include "ErrorReasons.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <hpdf.h>
#include <hpdf_pages.h>

#include <memory>

const QSizeF PdfA4Points(595.28, 841.89);

QSizeF PdfPageSizeAt(const QSize& pixels, double dpi)
{
  if (dpi <= 0 || pixels.isEmpty())
    return {};
  return QSizeF(pixels.width() * 72.0 / dpi, pixels.height() * 72.0 / dpi);
}

QByteArray JpegBytes(const QImage& page, int quality)
{
  if (page.isNull())
    return {};
  QImage rgb = page;
  if (rgb.hasAlphaChannel()) {
    QImage white(rgb.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter p(&white);
    p.drawImage(0, 0, rgb);
    p.end();
    rgb = white;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!rgb.save(&buffer, "JPG", qBound(1, quality, 100)))
    return {};
  return bytes;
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
    if (HPDF_Page_DrawImage(page, image, 0, 0, HPDF_REAL(size.width()), HPDF_REAL(size.height())) != HPDF_OK)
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

  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    return Fail(errorText, cannotWrite + QLatin1Char(' ') + FileErrorText(file));
  if (file.write(bytes) != bytes.size()) {
    const QString reason = FileErrorText(file);
    file.cancelWriting();
    return Fail(errorText, cannotWrite + QLatin1Char(' ') + reason);
  }
  if (!file.commit())
    return Fail(errorText, cannotWrite + QLatin1Char(' ') + FileErrorText(file));
  return true;
}
