/*
 * Lets the user choose an output device and brings recorded pages or a drawing to it. The dialog
 * works on its own copy of the printer list and finds the chosen printer by the position of the
 * entry. ChoosePrinter puts the result into the shared PrinterIndex and PrinterName, from which
 * ChosenPrinterName later determines the target, so the choice has to come before the print.
 * Recorded pages are wrapped in a drawing callback, so both kinds of print share one path that
 * splits only into PDF file or printer.
 */
#include "PrinterChangeUnit.h"

#include "Guard.h"
#include "KVT_Utils.h"
#include "PrintDialogLook.h"
#include "PrintJob.h"
#include "SaveDialogs.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QTimer>

TFormPrinterChange::TFormPrinterChange(QWidget* AOwner, int ADruckerIndex, const QString& name) : QDialog(AOwner)
{
  setObjectName(QStringLiteral("FormPrinterChange"));
  setWindowTitle(QStringLiteral("Drucken"));
  setFixedSize(281, 145);
  SetDialogLook(*this);

  PrinterChangeTitle = NewPrintDialogTitle(*this, QStringLiteral("Drucker wählen"));
  Label_Info = new QLabel(QStringLiteral("Bitte wählen Sie das gewünschte Ausgabegerät:"), this);
  Label_Info->adjustSize();
  Label_Info->move(16, 47);
  ComboBox_Printer = new QComboBox(this);
  ComboBox_Printer->setEditable(false);
  ComboBox_Printer->setGeometry(16, 66, 249, 22);

  Button_Setup = NewDialogButton(*this, QStringLiteral("Eigenschaften"), 16, 90);
  Button_Setup->move(16, 109);
  Button_Setup->setToolTip(QStringLiteral("Druckereigenschaften anpassen"));
  Button_OK = NewDialogButton(*this, QStringLiteral("Drucken"), 112, 75);
  Button_OK->move(112, 109);
  Button_OK->SetDefault(true);
  Button_Cancel = NewDialogButton(*this, QStringLiteral("Abbrechen"), 192, 75);
  Button_Cancel->move(192, 109);
  Button_Cancel->SetCancel(true);

  Timer1 = new QTimer(this);
  Timer1->setInterval(300);
  GuardedConnect(Timer1, &QTimer::timeout, this, &TFormPrinterChange::Timer1Timer);
  GuardedConnect(Button_Setup, &TVistaQuadButton::OnClick, this, &TFormPrinterChange::Button_SetupClick);
  GuardedConnect(Button_OK, &TVistaQuadButton::OnClick, this, &TFormPrinterChange::Button_OKClick);
  GuardedConnect(Button_Cancel, &TVistaQuadButton::OnClick, this, &TFormPrinterChange::Button_CancelClick);

  // No box without a printer: "PDF-Datei" is always an entry, so the list is never empty
  // and the choice falls on it; the start notice has told once that no printer is set up.
  FPrinters = Services().Printers->PrinterNames();
  // Shown by their descriptions; the queue names stay what is chosen and stored.
  QStringList shown;
  // The descriptions keep the order of FPrinters, because an entry is traced back to its queue by
  // position alone.
  for (const QString& queue : FPrinters)
    shown << PrinterEntryText(queue, Services().Printers->PrinterDescription(queue));
  ComboBox_Printer->addItems(PrinterEntries(shown));
  ComboBox_Printer->setCurrentIndex(PrinterChoiceIndex(FPrinters, name, ADruckerIndex));
  // Sets the buttons once by hand, since the timer starts only on showing and first fires 300 ms
  // later.
  Timer1Timer();
}

void TFormPrinterChange::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  Timer1->start();
}

void TFormPrinterChange::done(int result)
{
  Timer1->stop();
  QDialog::done(result);
}

int TFormPrinterChange::GetDruckerIndex() const
{
  return PrinterIndexOfEntry(FPrinters, ComboBox_Printer->currentIndex());
}

// Entries past the end of FPrinters are the PDF file. With two printers, entries 0 and 1 give
// their queue names and entry 2 gives the PDF name, for which GetDruckerIndex returns -1.
QString TFormPrinterChange::GetDruckerName() const
{
  const int entry = ComboBox_Printer->currentIndex();
  if (entry < 0)
    return {};
  return entry < FPrinters.size() ? FPrinters.at(entry) : PdfPrinterName();
}

void TFormPrinterChange::Timer1Timer()
{
  const bool chosen = ComboBox_Printer->currentIndex() >= 0;
  if (Button_OK->Enabled() != chosen)
    Button_OK->SetEnabled(chosen);
  // A PDF file has no printer properties: its pages are always A4.
  const bool printer = GetDruckerIndex() >= 0;
  if (Button_Setup->Enabled() != printer)
    Button_Setup->SetEnabled(printer);
}

// Tests the choice again because the timer may disable the button up to 300 ms after the user has
// moved to the PDF entry.
void TFormPrinterChange::Button_SetupClick()
{
  if (GetDruckerIndex() >= 0)
    Services().Printers->EditPrinterProperties(this, GetDruckerName());
}

void TFormPrinterChange::Button_OKClick()
{
  if (ComboBox_Printer->currentIndex() >= 0)
    done(MR::OK);
}

void TFormPrinterChange::Button_CancelClick() { done(MR::Cancel); }

bool ChoosePrinter(QWidget* owner)
{
  TFormPrinterChange dialog(owner, PrinterIndex, PrinterName);
  if (Services().Dialogs->RunModal(dialog) != MR::OK)
    return false;
  // Both values are stored together: an index of -1 alone could not tell the PDF entry from no
  // choice, while the name can.
  PrinterIndex = dialog.GetDruckerIndex();
  PrinterName = dialog.GetDruckerName();
  return true;
}

// A stored name wins and is not looked up among the installed printers. The index counts only
// while the name is empty, and one outside the list, such as -1, leads to the PDF entry.
QString ChosenPrinterName()
{
  if (!PrinterName.isEmpty())
    return PrinterName;
  const QStringList printers = Services().Printers->PrinterNames();
  if (PrinterIndex >= 0 && PrinterIndex < printers.size())
    return printers[PrinterIndex];
  return PdfPrinterName();
}

bool PrintPagesOnChosenPrinter(QWidget* parent, const std::vector<const QPicture*>& pages, const QString& jobTitle)
{
  // The callback refers to the caller's pages without copying them, so it must not be kept beyond
  // this call.
  return PrintDrawingOnChosenPrinter(
      parent, [&pages](QPainter& painter, QPagedPaintDevice& device) { return PlayPrintPagesOn(painter, device, pages); },
      jobTitle);
}

bool PrintDrawingOnChosenPrinter(QWidget* parent, const TPrintDrawing& draw, const QString& jobTitle)
{
  const QString printer = ChosenPrinterName();
  if (printer == PdfPrinterName()) {
    // DocDir and the title are joined directly, so DocDir has to end with its own separator.
    const QString fileName = GetSaveFileNameWithFilter(
        parent, QStringLiteral("PDF-Datei speichern unter..."), DocDir + jobTitle + QStringLiteral(".pdf"),
        QString::fromUtf8(PdfFileFilter));
    // An empty name means the user cancelled; like a refused replacement, this ends without a
    // message.
    if (fileName.isEmpty())
      return false;
    if (!MayReplaceFile(fileName))
      return false;
    QString reason;
    // The block ends the wait cursor before a message box can appear; the printer branch below
    // does the same.
    bool written = false;
    {
      const TWaitCursor wait;
      written = WritePdfDrawing(fileName, jobTitle, draw, &reason);
    }
    // A file is no print job: the user learns which file and why, as at every other save.
    if (!written)
      ShowMessageBox(FileNotSavedText(fileName, reason), MB::ICONSTOP, MB::OK);
    return written;
  }
  bool printed = false;
  {
    const TWaitCursor wait;
    QPagedPaintDevice* device = Services().Printers->PrintTarget(printer, jobTitle);
    // A null device counts as a failed start, and the test before && keeps it from being
    // dereferenced.
    printed = device && PrintDrawingOn(*device, draw);
  }
  if (!printed)
    ShowMessageBox(QString::fromUtf8(PrintStartFailedText), MB::ICONSTOP, MB::OK);
  return printed;
}
