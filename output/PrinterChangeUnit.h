#pragma once

// "Drucken" / "Drucker wählen": the choice of the printer for every print of the
// organizer, with the printer's own properties dialog. The list ends with "PDF-Datei",
// which writes the pages into a PDF file; without an installed printer it is the only
// entry. Also the shared road from a finished set of pages to the chosen printer.

#include "PrintJob.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QComboBox;
class QLabel;
class QPicture;
class QTimer;
class TVistaGradPanel;
class TVistaQuadButton;

class TFormPrinterChange : public QDialog {
  Q_OBJECT

public:
  // Preselects the entry of name when the list has it, else ADruckerIndex when it is one
  // of the printers, else the first entry ("PDF-Datei" when there is no printer).
  TFormPrinterChange(QWidget* AOwner, int ADruckerIndex, const QString& name = QString());

  // The chosen printer's index among the printers; -1 for "PDF-Datei" and for none.
  int GetDruckerIndex() const;
  // The chosen printer's queue name (whatever the entry shows) or "PDF-Datei"; empty for none.
  QString GetDruckerName() const;

  TVistaGradPanel* PrinterChangeTitle = nullptr;
  QLabel* Label_Info = nullptr;
  QComboBox* ComboBox_Printer = nullptr;
  TVistaQuadButton* Button_Setup = nullptr;
  TVistaQuadButton* Button_OK = nullptr;
  TVistaQuadButton* Button_Cancel = nullptr;
  QTimer* Timer1 = nullptr;

  void Timer1Timer();
  void Button_SetupClick();
  void Button_OKClick();
  void Button_CancelClick();

protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;

private:
  QStringList FPrinters;
};

// The shared printer choice: the dialog with PrinterIndex / PrinterName preselected; on
// OK both are set to the choice. False on Cancel (nothing changed).
bool ChoosePrinter(QWidget* owner);
// The chosen entry by its name (PrinterName), else by PrinterIndex, else "PDF-Datei".
QString ChosenPrinterName();
// Prints the pages as one job titled jobTitle on the chosen printer; for "PDF-Datei"
// the file is asked for first (Cancel prints nothing) and a file that cannot be written is
// named with the reason. A job that cannot start shows
// "Der Druckauftrag konnte nicht gestartet werden!". The wait cursor shows meanwhile and
// is always taken back. True when the pages were printed or written.
bool PrintPagesOnChosenPrinter(QWidget* parent, const std::vector<const QPicture*>& pages,
                               const QString& jobTitle);
// The same road for a drawing made at the device's own resolution.
bool PrintDrawingOnChosenPrinter(QWidget* parent, const TPrintDrawing& draw, const QString& jobTitle);
