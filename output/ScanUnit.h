#pragma once

// "Dokumente scannen": one page from the scanner into a picture file of the documents
// area. The page is shown fitted, can be turned, given an output size and saved as JPG,
// BMP or PNG; the caller reads ScanFileName after OK.

#include "Scanner.h"

#include <QDialog>
#include <QImage>
#include <QList>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QScrollArea;
class QTimer;
class TVistaCap;
class TVistaGradPanel;
class TVistaGroupBox;
class TVistaQuadButton;
class TVistaTitleBar;

// The quick scan of both dialogs: the device chooser, then one page with the scanner's
// own settings, read through SANE (no options dialog).
extern const char* const QuickScanCaption; // "Schnellscan"
extern const char* const QuickScanHint;

// The scanner side both scan dialogs share: the devices found, the chosen source, the
// running acquisition and a stop asked for while it runs. The texts it returns are the
// status line's.
class TScanSource {
public:
  QList<TScanDevice> Devices;
  int SourceIndex = -1;        // below 0: none
  bool ScanAction = false;     // a page is being read
  bool CancelRequested = false;
  bool CloseAfterScan = false; // the dialog was asked to close while a page was read

  TScanSource();
  ~TScanSource();
  TScanSource(const TScanSource&) = delete;
  TScanSource& operator=(const TScanSource&) = delete;

  // Starts the search for devices off the window's thread; found runs on it with the status
  // line's text once the search has ended, the first device then being the source. Until
  // then there is no source and the status is SearchingStatus().
  void FindDevices(std::function<void(const QString& status)> found);
  bool Searching() const;
  // Forgets a search still running: a closed dialog is not changed by its end.
  void StopSearch();
  static QString SearchingStatus();
  // "Quellgerät wählen".
  QString ChooseSource(QWidget* parent);
  QString SourceStatus() const;
  // Called with true before the read loop and with false after it, so the dialog can block
  // its input meanwhile and show the status.
  using TRunning = std::function<void(bool running, const QString& status)>;
  // "Scanvorgang starten": the source's options dialog, then one page. A null picture
  // when nothing was taken (a failure has been shown).
  QImage ScanWithOptions(QWidget* parent, const TRunning& running);
  // The quick path: the chooser, then one page with the device's own settings.
  QImage QuickScan(QWidget* parent, const TRunning& running);
  // "Abbrechen", Escape or closing while a page is read: asks the read loop to stop and
  // answers true; the dialog closes once the scan call has returned (CloseAfterScan).
  bool StopForClose();

private:
  std::unique_ptr<TScannerSearch> FSearch;

  QImage Acquire(const TScanDevice& device, const TScanOptions& options, const TRunning& running);
};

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
  int Source() const { return FSource.SourceIndex; }
  bool Scanning() const { return FSource.ScanAction; }
  bool Searching() const { return FSource.Searching(); }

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
  void done(int result) override;

private:
  TScanSource FSource;
  QImage ScanBitmap;

  void ShowPreview(bool frame);
  void AfterScan(const QImage& page);
  // What a running scan does to the dialog: inputs blocked, the status line.
  TScanSource::TRunning Running();
  void SetInputBlocked(bool blocked);
};
