#pragma once

// "Dokumente scannen" (several pages): up to ten pages from the scanner or from picture
// files, shown as a row of thumbnails that can be viewed, moved and removed, kept as a
// scan project (*.csp) and written as one PDF file. Every page is first laid on a white
// page of 2480 x 3437 pixels and held as PNG data only.

#include "ScanProject.h"
#include "ScanUnit.h"
#include "TypedInput.h"

#include <QDialog>
#include <QImage>
#include <QPixmap>

#include <array>
#include <functional>

class QLabel;
class QScrollArea;
class QTimer;
class TVistaCap;
class TVistaGradPanel;
class TVistaPopupMenu;
class TVistaPopupMenuButton;
class TVistaProgress;
class TVistaQuadButton;
class TVistaTitleBar;

// The page every picture is laid on: the width of A4 at 300 dpi and the page height used
// for every printed and scanned page of the program.
constexpr int ScanPageWidth = 2480;
constexpr int ScanPageHeight = 3437;
// The resolution the page's pixels stand for, on paper and in the PDF.
constexpr int ScanPageDpi = 300;
constexpr int ScanThumbWidth = 310;
constexpr int ScanThumbHeight = 430;

// picture centred on a white page of 2480 x 3437 at its paper size from its resolution
// (the page being 300 dpi; a picture that states none at its pixel size), made smaller to
// fit where it is larger than the page; a null picture for a null one or when the memory
// is short.
QImage ScanPageBitmap(const QImage& picture);
// A page as PNG data; empty when it cannot be encoded.
QByteArray ScanPagePng(const QImage& page);
// The thumbnail of a page: white 310 x 430 with the page fitted and a black frame.
QImage ScanPageThumbnail(const QImage& page);
// The same from a page's PNG data, read strip by strip; null for data that is no
// readable PNG.
QImage ScanPngThumbnail(const QByteArray& png);

// Writes the PNG pages as a PDF of A4 pages, each showing its page as a JPEG of quality 80,
// and reads the file back before it answers. progress(page, count) runs as page (from 1)
// is taken on; the window's events are processed meanwhile, so a caller with a window
// keeps the input away. Empty on success, else the German reason; when the document
// cannot be made or written, an existing file of that name stays as it was.
QString WriteScanPdf(const QString& fileName, const QList<QByteArray>& pngPages,
                     const std::function<void(int page, int count)>& progress);

// Which buttons the 300 ms timer enables.
struct TPDFScanButtons {
  bool Scan = false;       // "Neue Seite einlesen"
  bool WIAScan = false;    // the quick scan
  bool File = false;       // "Bilddatei einfügen"
  bool Create = false;     // "PDF-Datei erstellen"
  bool SaveProject = false;
  bool OpenProject = false;
  bool Select = false;
  bool Close = false;      // "Dialog schließen"
  bool Help = false;
  bool operator==(const TPDFScanButtons&) const = default;
};
// busy: a loop over the pages runs (no button then); scanning: a page is read (only
// "Dialog schließen", which stops the scan).
TPDFScanButtons PDFScanButtonStates(int pages, bool haveSource, bool scanning, bool busy);

// The page menu's items that can be chosen for page k (1-based) of pages.
struct TPageMenuStates {
  bool Back = false;  // "1 Seite zurück verschieben"
  bool Next = false;  // "1 Seite weiter verschieben"
  bool Clear = false; // "Alle Seiten entfernen"
  bool operator==(const TPageMenuStates&) const = default;
};
TPageMenuStates PageMenuStates(int k, int pages);

// Shows page (number k) large; the organizer hands over its picture viewer at start.
using TShowScanPage = std::function<void(QWidget* parent, const QString& caption, const QImage& page)>;
void SetScanPageViewer(TShowScanPage viewer);

inline constexpr char ScanPageViewerFollowsText[] = "Die Seitenansicht folgt mit dem Bildbetrachter.";

class TFormPDFScan : public QDialog, public ITypedInput {
  Q_OBJECT

public:
  explicit TFormPDFScan(QWidget* parent = nullptr);
  ~TFormPDFScan() override;

  QString PDFScanFileRoot; // in: the folder as the user knows it
  QString PDFScanFilePath; // in: its path; the file dialogs start there

  TVistaTitleBar* VScanTitle = nullptr;
  QWidget* PanelBack = nullptr;
  QWidget* PanelMenu = nullptr;
  TVistaQuadButton* btnSelect = nullptr;
  TVistaQuadButton* btnScan = nullptr;
  TVistaQuadButton* btnWIAScan = nullptr;
  TVistaQuadButton* btnFile = nullptr;
  TVistaQuadButton* btnCreate = nullptr;
  TVistaQuadButton* btnOpenProject = nullptr;
  TVistaQuadButton* btnSaveProject = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  QWidget* PanelPreview = nullptr;
  TVistaGradPanel* VCapTitle = nullptr;
  QScrollArea* ScrollBoxPages = nullptr;
  TVistaPopupMenu* VPopMenuPages = nullptr;
  QWidget* PanelProgress = nullptr;
  TVistaGradPanel* VCapProgress = nullptr;
  QLabel* LabelProgress = nullptr;
  TVistaProgress* VProgress1 = nullptr;
  QLabel* Label1 = nullptr;
  QWidget* PanelStatus = nullptr;
  TVistaCap* LabelStatusSelect = nullptr;
  TVistaCap* LabelStatusCount = nullptr;
  QTimer* Timer1 = nullptr;

  TVistaPopupMenuButton* popPagesView = nullptr;
  TVistaPopupMenuButton* popPopPagesBack = nullptr;
  TVistaPopupMenuButton* popPopPagesNext = nullptr;
  TVistaPopupMenuButton* popPopPagesDelete = nullptr;
  TVistaPopupMenuButton* popPopPagesClear = nullptr;

  int PagesCount() const { return FPagesCount; }
  int PageIndex() const { return FPageIndex; }
  // Page k (1-based) as PNG data, its thumbnail and label.
  const QByteArray& PagePng(int k) const { return Page[size_t(k - 1)]; }
  QLabel* ViewImage(int k) const { return FViewImage[size_t(k - 1)]; }
  QLabel* ViewLabel(int k) const { return FViewLabel[size_t(k - 1)]; }
  int Source() const { return FSource.SourceIndex; }
  bool Searching() const { return FSource.Searching(); }
  bool Busy() const { return FBusy > 0; }
  // Pages held that are in no project and no PDF as they stand now.
  bool Unsaved() const { return FUnsaved && FPagesCount > 0; }
  // At the end of a desktop session such pages are asked about, and "Ja" saves them as
  // "Projekt speichern" does; cancelled there, failed or refused while a scan runs, the
  // session goes on with them.
  bool HoldsTypedInput() const override { return Unsaved(); }
  bool StoreTypedInput() override
  {
    btnSaveProjectClick();
    return !Unsaved();
  }

  void FormShow();
  void btnSelectClick();
  void btnScanClick();
  void btnWIAScanClick();
  void btnFileClick();
  void btnCreateClick();
  void btnOpenProjectClick();
  void btnSaveProjectClick();
  void btnCancelClick();
  void btnHelpClick();
  void Timer1Timer();
  // The right button released on thumbnail k at a point of the thumbnail.
  void PopImageMouseUp(int k, const QPoint& pos);
  void ViewImageDblClick(int k);
  void popPagesViewClick();
  void popPopPagesBackClick();
  void popPopPagesNextClick();
  void popPopPagesDeleteClick();
  void popPopPagesClearClick();

  // Appends picture as the next page; false when ten pages are held or it cannot be
  // encoded (then a message has been shown).
  bool AddScannedPage(const QImage& picture);
  bool SaveScanProject(const QString& fileName);
  bool LoadScanProject(const QString& fileName);

  // Runs before each page of a loop over the pages, after the progress was shown.
  std::function<void(int page)> OnPageStep;

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  // Every way of ending frees the pages.
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  TScanSource FSource;
  std::array<QByteArray, MaxScanPages> Page{};
  std::array<QLabel*, MaxScanPages> FViewImage{};
  std::array<QLabel*, MaxScanPages> FViewLabel{};
  int FPagesCount = 0;
  int FPageIndex = 0;
  int FBusy = 0;
  bool FUnsaved = false;
  QWidget* FPagesArea = nullptr;

  void CreatePageView();
  void SetThumbnail(int k, const QImage& page);
  void ShowPageMenu();
  void ShowCount();
  void ClearPages();
  void SwapPages(int a, int b);
  void AfterScan(const QImage& page);
  // What a running scan does to the dialog: the buttons, the status line.
  TScanSource::TRunning Running();
  void ApplyButtons();
  // The progress panel for a loop over the pages; pages processes the window's paint
  // and timer events but no input.
  void ShowProgress(const QString& caption, int max);
  void StepProgress(int done, int max);
  void HideProgress();
  QList<QByteArray> HeldPages() const;
  // Takes the buttons back after a step; shows the error box when there is an error.
  bool Finished(const QString& error);
  void UpdateAreaSize();
  // A save dialog gives the name with the filter's extension.
  QString AskFileName(const QString& caption, const QString& filter, bool save);
  bool ConfirmOverwrite(const QString& name);
  // Before the window closes with unsaved pages: saved as a project, given up, or the
  // window stays (false).
  bool MayClose();
};
