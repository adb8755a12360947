/*
 * Turns recorded pages into print jobs and PDF files. Both ways meet in PrintDrawingOn, which
 * begins one painter on the device, runs the drawing and ends the job; the page players supply
 * that drawing and start a new sheet between pages. The PDF way wraps this in a temporary file
 * that takes the target's place only after a complete write. The list functions map between
 * printers, dialog entries and the stored choice, with the PDF entry behind the last printer.
 */
#include "PrintJob.h"

#include "ErrorReasons.h"
#include "PrintPages.h"
#include "SafeSave.h"

#include <QFileDevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>

#include <algorithm>

const char* const PdfPrinterEntry = "PDF-Datei";
const char* const PdfFileFilter = "PDF-Datei (*.pdf)|*.pdf";
const char* const PrintStartFailedText = "Der Druckauftrag konnte nicht gestartet werden!";

QString PrintJobTitle(int printIndex)
{
  switch (printIndex) {
  case 1: return QStringLiteral("Marlevio - Aktuelle Termine");
  case 2: return QStringLiteral("Marlevio - Wochenplan");
  case 3: return QStringLiteral("Marlevio - Terminliste");
  case 4: return QStringLiteral("Marlevio - Kontakte");
  case 5: return QStringLiteral("Marlevio - Dokumentation");
  case 6: return QStringLiteral("Marlevio - Aufgaben");
  default: return QStringLiteral("Marlevio");
  }
}

QString PdfPrinterName() { return QString::fromUtf8(PdfPrinterEntry); }

QStringList PrinterEntries(const QStringList& printers) { return printers + QStringList{PdfPrinterName()}; }

QString PrinterEntryText(const QString& queue, const QString& description)
{
  // Line breaks and runs of blanks collapse here, and a blank description counts as none.
  const QString shown = description.simplified();
  if (shown.isEmpty() || shown == queue)
    return queue;
  return shown + QStringLiteral(" (") + queue + QLatin1Char(')');
}

int PrinterChoiceIndex(const QStringList& printers, const QString& storedName, int storedIndex)
{
  if (!storedName.isEmpty()) {
    // The search covers the PDF entry too: with two printers its name gives 2, which the index
    // fallback below cannot reach.
    const int byName = int(PrinterEntries(printers).indexOf(storedName));
    if (byName >= 0)
      return byName;
  }
  if (storedIndex >= 0 && storedIndex <= 255 && storedIndex < printers.size())
    return storedIndex;
  // Without printers, entry 0 is the PDF file.
  return 0;
}

int PrinterIndexOfEntry(const QStringList& printers, int entry)
{
  return entry >= 0 && entry < printers.size() ? entry : -1;
}

bool PrintDrawingOn(QPagedPaintDevice& device, const TPrintDrawing& draw)
{
  QPainter painter;
  if (!painter.begin(&device))
    return false;
  const bool drawn = draw(painter, device);
  // end stands first so that the job is closed even after a failed drawing; success needs both.
  return painter.end() && drawn;
}

namespace {

// Every page over the same area of its own sheet.
bool PlayPagesOver(QPainter& painter, QPagedPaintDevice& device, const std::vector<const QPicture*>& pages,
                   const QRectF& area)
{
  for (size_t i = 0; i < pages.size(); ++i) {
    // The device begins with its first sheet ready, so newPage is called only from the second page
    // on; a null page leaves its sheet blank.
    if (i > 0 && !device.newPage())
      return false;
    if (pages[i])
      PlayPrintPage(painter, *pages[i], area);
  }
  return true;
}

} // namespace

bool PlayPrintPagesOn(QPainter& painter, QPagedPaintDevice& device, const std::vector<const QPicture*>& pages)
{
  return PlayPagesOver(painter, device, pages, QRectF(0, 0, device.width(), device.height()));
}

bool PlayPrintPagesInShape(QPainter& painter, QPagedPaintDevice& device, const std::vector<const QPicture*>& pages)
{
  // The smaller ratio wins: on 2480 x 3508 the ratios are 1 and about 1.02, so the page stays 2480
  // x 3437 and 71 units remain below.
  const double scale = std::min(double(device.width()) / PrintPageWidth, double(device.height()) / PrintPageHeight);
  return PlayPagesOver(painter, device, pages, QRectF(0, 0, PrintPageWidth * scale, PrintPageHeight * scale));
}

bool PrintPagesOn(QPagedPaintDevice& device, const std::vector<const QPicture*>& pages)
{
  return PrintDrawingOn(device, [&pages](QPainter& painter, QPagedPaintDevice& target) {
    return PlayPrintPagesOn(painter, target, pages);
  });
}

bool WritePdfDrawing(const QString& fileName, const QString& title, const TPrintDrawing& draw, QString* reason)
{
  const auto fail = [reason](const QString& why) {
    if (reason)
      *reason = why;
    return false;
  };
  if (fileName.isEmpty())
    return fail(QStringLiteral("Es wurde kein Dateiname angegeben."));
  TSafeSave file(fileName);
  if (!file.Open())
    return fail(file.ErrorText());
  bool ok = false;
  {
    // The block destroys the writer before the file is checked, cancelled or committed, so nothing
    // writes to the device any more by then.
    QPdfWriter pdf(&file.Device());
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Marlevio Organizer"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    ok = PrintDrawingOn(pdf, draw);
  }
  // A write error, such as a full disk, may show only on the device, so both results are asked.
  if (!ok || file.Device().error() != QFileDevice::NoError) {
    const QString why = file.Device().error() != QFileDevice::NoError
                            ? FileErrorText(file.Device())
                            : QStringLiteral("Die Seiten ließen sich nicht als PDF schreiben.");
    file.Cancel();
    return fail(why);
  }
  if (!file.Commit())
    return fail(file.ErrorText());
  return true;
}

QString FileNotSavedText(const QString& fileName, const QString& reason)
{
  return QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden.\n%2").arg(fileName, reason);
}

bool WritePdfPages(const QString& fileName, const QString& title, const std::vector<const QPicture*>& pages)
{
  return WritePdfDrawing(fileName, title, [&pages](QPainter& painter, QPagedPaintDevice& pdf) {
    return PlayPrintPagesOn(painter, pdf, pages);
  });
}
