#pragma once

// Putting finished pages on paper or into a PDF file, without widgets: the job titles,
// the printer list as the printer dialog shows it (the installed printers, then the entry
// for a PDF file), and the replay of the recorded pages on a paged device.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPicture;

// What one job puts on paper, drawn at the device's own resolution; it starts further
// sheets with the device's newPage. False ends the job as failed.
using TPrintDrawing = std::function<bool(QPainter&, QPagedPaintDevice&)>;

// The spooler's document title of each layout; "Marlevio" for any other index.
QString PrintJobTitle(int printIndex);

// The last entry of every printer list: the pages go into a PDF file chosen when printing.
extern const char* const PdfPrinterEntry; // "PDF-Datei"
QString PdfPrinterName();
// The file dialog's filter for that entry.
extern const char* const PdfFileFilter; // "PDF-Datei (*.pdf)|*.pdf"
// The error box of a job that could not start (printer refused, file not writable).
extern const char* const PrintStartFailedText;

// The entries of the printer dialog: the printers in the system's order, then "PDF-Datei".
QStringList PrinterEntries(const QStringList& printers);
// What the dialog shows for a printer, as the desktop's print dialogs do: its description,
// with the queue name in brackets where the two differ ("Büro PDF (Buero_PDF)"); the
// queue name alone without a description.
QString PrinterEntryText(const QString& queue, const QString& description);
// The entry to preselect: a stored name found among the entries gives its place (so an
// added or removed printer never moves the choice to another one); else the stored
// index when it is one of the printers (0 .. count - 1, never above 255); else the first
// entry.
int PrinterChoiceIndex(const QStringList& printers, const QString& storedName, int storedIndex);
// What the printer dialog reports for an entry: its index among the printers, -1 for the
// PDF entry and for none.
int PrinterIndexOfEntry(const QStringList& printers, int entry);

// One job: each page stretched over the device's printable area (aspect not kept), one
// sheet per page, in order. False when the job could not start or end; nothing is
// reported here.
bool PrintPagesOn(QPagedPaintDevice& device, const std::vector<const QPicture*>& pages);
// The pages on a painter already begun on device, each on a sheet of its own.
bool PlayPrintPagesOn(QPainter& painter, QPagedPaintDevice& device, const std::vector<const QPicture*>& pages);
// The same, each page scaled alike in both directions (the largest size that fits the
// device's area, at its top left): a page of 2480 x 3437 on A4 keeps its proportions and
// the strip below it stays white.
bool PlayPrintPagesInShape(QPainter& painter, QPagedPaintDevice& device, const std::vector<const QPicture*>& pages);
// One job of any drawing (a picture at its own size, say). False when the job could not
// start, the drawing failed or the job could not end.
bool PrintDrawingOn(QPagedPaintDevice& device, const TPrintDrawing& draw);
// The pages as an A4 PDF titled title, written through a temporary file that replaces
// fileName only when the whole document was written. False when it could not be written.
bool WritePdfPages(const QString& fileName, const QString& title, const std::vector<const QPicture*>& pages);
// The same for a drawing: A4 without margins, replaced only when wholly written. On
// failure reason (when given) says why in German.
bool WritePdfDrawing(const QString& fileName, const QString& title, const TPrintDrawing& draw,
                     QString* reason = nullptr);
// What a file that could not be written tells its user: its name, then the reason.
QString FileNotSavedText(const QString& fileName, const QString& reason);
