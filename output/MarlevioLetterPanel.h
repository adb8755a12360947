#pragma once

// The composer panel of the letter wizard: the letter of TMarlevioLetter with a scaled
// preview of one page, the page buttons ("Vorherige Seite", "Nächste Seite"), printing
// (one print job per page) and saving as pictures or one PDF file.

#include "MarlevioLetter.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QTimer;
class TVistaQuadButton;

class TMarlevioLetterPanel : public QWidget, public TMarlevioLetter {
  Q_OBJECT

public:
  static constexpr int PanelWidth = 383;
  static constexpr int PanelHeight = 547;
  static constexpr QSize PreviewSize{375, 520};

  explicit TMarlevioLetterPanel(QWidget* parent = nullptr);
  ~TMarlevioLetterPanel() override;

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  TStyle Style() const { return FStyle; }
  // A changed style composes the letter anew.
  void SetStyle(TStyle value);
  bool Frame() const { return FFrame; }
  void SetFrame(bool value);
  QColor PageColor() const { return FPageColor; }
  void SetPageColor(const QColor& value);
  int PrinterIndex() const { return FPrinterIndex; }
  void SetPrinterIndex(int value) { FPrinterIndex = value; }

  // Composes the pages and shows page 1.
  void CreatePreView();
  // Composes the pages afresh and prints them on the chosen printer, each page its own
  // job "Marlevio-Brief (i)"; into one PDF file when "PDF-Datei" is the chosen entry.
  // False when nothing was printed.
  bool PrintLetter();
  // "Brief speichern unter...": asks for a file in saveDirectory and writes the pages as
  // JPEG, BMP, PNG or PDF. The overwrite question names the files really written. False
  // when cancelled, refused or failed (a failure is shown).
  bool SaveLetter(const QString& saveDirectory);
  void ShowPage();
  void ShowPreviousPage();
  void ShowNextPage();
  void DrawCaption(const QString& text);
  // The page timer's work: page buttons shown for more than one page, each enabled
  // when there is a page in its direction.
  void Tick();

  QLabel* FPreViewImage = nullptr;
  TVistaQuadButton* FBtnBack = nullptr;
  TVistaQuadButton* FBtnNext = nullptr;

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  QString FCaption = QStringLiteral("Druckvorschau");
  int FPrinterIndex = -1;
  bool FFrame = true;
  QColor FPageColor{0xE7, 0xEE, 0xF8}; // $00F8EEE7
};
