#pragma once

// The print preview "Druckvorschau": builds the chosen layout as recorded pages when it
// is shown, shows one page at a time fitted to the width, the height or at natural size,
// scrolls by dragging, wheel and keys, and prints every page on the printer (or into the
// PDF file) the user picks.

#include "PrintPages.h"
#include "PrintRows.h"

#include <QDate>
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QStringList>

class QTimer;
class TPrintImage;
class TVistaQuadButton;
class TVistaTitleBar;
class TWheelScrollBox;

class TFormPrint : public QDialog {
  Q_OBJECT

public:
  static constexpr int HelpContext = 1043;
  // 2480 / 3437: the page's width over its height.
  static constexpr double PageAspect = 0.7215594995635729;

  explicit TFormPrint(QWidget* parent = nullptr);
  ~TFormPrint() override;

  // Set by the caller before showing.
  QString PrintTitle;
  QDate PrintWeekDay;
  bool PrintSelect = false;
  int PrintIndex = 0;
  // Layout 1: the rows of today's list (each begins with the appointment's ID).
  QStringList PrintTermItems;
  // Layouts 5 and 6: the list whose rows are printed; not owned.
  const IPrintRowSource* PrintRows = nullptr;

  // State
  QPoint FLastDown{-1, -1};
  int PageIndex = 1;
  int PagesCount() const { return FPages.PagesCount(); }
  const TPrintPages& Pages() const { return FPages; }
  // Shown size of the page image.
  QSize ImageSize() const;
  // The page as the preview shows it now.
  const QImage& ShownPage() const;

  // Controls
  TVistaTitleBar* VTitlePrint = nullptr;
  TVistaQuadButton* btnPageBack = nullptr;
  TVistaQuadButton* btnPageNext = nullptr;
  TVistaQuadButton* btnFitToWin1 = nullptr;
  TVistaQuadButton* btnFitToWin2 = nullptr;
  TVistaQuadButton* btnFitToWin3 = nullptr;
  TVistaQuadButton* btnPrint = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnClose = nullptr;
  TWheelScrollBox* ScrollBoxPrint = nullptr;
  TPrintImage* ImagePrint = nullptr;
  QTimer* Timer1 = nullptr;

  // Handlers
  void FormCreate();
  void FormShow();
  void FormClose();
  // The window is never made smaller than 500 x 500.
  static QSize FormConstrainedResize(const QSize& wanted);
  void Timer1Timer();
  void VTitlePrintResize();
  void btnPageBackClick();
  void btnPageNextClick();
  void btnFitToWin1Click() { FitPage(1); }
  void btnFitToWin2Click() { FitPage(2); }
  void btnFitToWin3Click() { FitPage(3); }
  void btnPrintClick();
  void btnHelpClick();
  void btnCloseClick();
  void ImagePrintMouseDown(Qt::MouseButton button, const QPoint& screenPos);
  void ImagePrintMouseMove(Qt::MouseButtons buttons, const QPoint& screenPos);
  void ImagePrintMouseUp();

  // Operations
  void BuildPages();
  void ShowCurrentPage();
  // Prints every page on the chosen printer (PrinterName, PrinterIndex); a PDF entry asks
  // for the file first. False when nothing was printed.
  bool PrintAllPages();
  void FitPage(int mode);
  // The image size of a fit mode for a box of that size.
  static QSize FitPageSize(int mode, const QSize& box);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
  void done(int result) override;
  // Escape and the window's close button end with Cancel, as "Schließen" does.
  void reject() override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void RunLayout();
  void PageLimitNotice();

  TPrintPages FPages;
  bool FShown = false;
  bool FClosed = false;
};

// The print commands of the main window, each from the choice dialog to the preview:
// appointments (TFormPrintTerms first; planDate for the week plan, todayItems the rows
// of today's list), the sheet of CurrentContact, the contact log of CurrentContact and
// the task list (TFormPrintOption first when rows are selected; Cancel prints nothing).
void RunTermPrint(QWidget* parent, const QDate& planDate, const QStringList& todayItems);
void RunContactPrint(QWidget* parent);
void RunMeetPrint(QWidget* parent, const IPrintRowSource& rows);
void RunTaskPrint(QWidget* parent, const IPrintRowSource& rows);
