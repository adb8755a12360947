#pragma once

// "Dokumente scannen": one page from the scanner into a picture file of the documents
// area. The page is shown fitted, can be turned, given an output size and saved as JPG,
// BMP or PNG; the caller reads ScanFileName after OK.

#include "Scanner.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QLineEdit;
class QScrollArea;
class QTimer;
class TVistaCap;
class TVistaGradPanel;
class TVistaGroupBox;
class TVistaQuadButton;
class TVistaTitleBar;

class TFormScan : public QDialog {
  Q_OBJECT

public:
  explicit TFormScan(QWidget* parent = nullptr);
  ~TFormScan() override;

  QString ScanFileRoot; // in: the folder as the user knows it
  QString ScanFilePath; // in: its path; the save dialog starts there
  QString ScanFileName; // out: the saved picture, empty until a save succeeded

  TVistaTitleBar* ScanTitle = nullptr;
  TVistaGradPanel* VCapTitle = nullptr;
  QScrollArea* ScrollBoxPages = nullptr;
  QLabel* ImportImage = nullptr;
  TVistaQuadButton* btnSelect = nullptr;
  TVistaQuadButton* btnScan = nullptr;
  TVistaQuadButton* btnWIAScan = nullptr;
  TVistaQuadButton* btnRotate = nullptr;
  TVistaGroupBox* VBoxSize = nullptr;
  QLabel* LabelCreate = nullptr;
  QLabel* LabelUpdate = nullptr;
  QLineEdit* EditWidth = nullptr;
  QLineEdit* EditHeight = nullptr;
  TVistaQuadButton* btnSave = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaCap* LabelStatusSelect = nullptr;
  QTimer* Timer1 = nullptr;

  // The page at full resolution, as it is turned and saved.
  const QImage& Page() const { return ScanBitmap; }
  int Source() const { return SourceIndex; }
  bool Scanning() const { return ScanAction; }

  void FormShow();
  void btnSelectClick();
  void btnScanClick();
  void btnWIAScanClick();
  void btnRotateClick();
  void btnSaveClick();
  void btnCancelClick();
  void btnHelpClick();
  void EditWidthChange();
  void EditHeightChange();
  void Timer1Timer();
  // Takes a page as if the scanner had delivered it.
  void TakePage(const QImage& page);

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

private:
  QList<TScanDevice> FDevices;
  int SourceIndex = -1;
  QImage ScanBitmap;
  bool ScanAction = false;
  bool FCancelRequested = false;
  bool FCloseAfterScan = false;

  void ShowPreview(bool frame);
  void Acquire(const TScanDevice& device, const TScanOptions& options);
  void SetInputBlocked(bool blocked);
};
