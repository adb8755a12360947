#pragma once

// The picture viewer: one picture large, fitted to the window's width or height or
// unscaled, dragged with the mouse. Three callers: the current contact's photo source
// (mode 1), a picture in memory (mode 2) and a picture file (mode 3). The print drawing
// is PaintPreviewPrint on the painter of the printer (or PDF file) the user chooses.

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QTimer>

class QLabel;
class QPainter;
class TVistaCap;
class TVistaQuadButton;
class TVistaTitleBar;
class TWheelScrollBox;

// Draws the picture at its on-screen size from the page's top-left corner: the scale is
// the fractional ratio of the painter's device resolution to the screen's. Returns the
// rectangle drawn; an empty picture draws nothing.
QRect PaintPreviewPrint(QPainter& p, const QImage& picture, int screenDpiX, int screenDpiY);

class TFormPreview : public QDialog {
  Q_OBJECT

public:
  explicit TFormPreview(QWidget* parent = nullptr);
  ~TFormPreview() override;

  int PreviewMode = 1;
  QString PreviewFile;
  QImage PreviewPicture;

  TVistaTitleBar* VTitleView = nullptr;
  TVistaQuadButton* btnFitToWin1 = nullptr;
  TVistaQuadButton* btnFitToWin2 = nullptr;
  TVistaQuadButton* btnFitToWin3 = nullptr;
  TVistaQuadButton* btnPrint = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnClose = nullptr;
  TWheelScrollBox* ScrollBoxView = nullptr;
  QLabel* ImageView = nullptr;
  QWidget* PanelStatus = nullptr;
  TVistaCap* VCapViewLink = nullptr;
  QTimer Timer1;

  void FormShow();
  void FormClose();
  void ApplyFitMode(int mode);
  // The 300 ms button states: the button of the fit shown is off.
  void Timer1Timer();
  void btnPrintClick();
  void btnHelpClick();
  void VTitleViewResize();
  void ImageViewMouseDown(Qt::MouseButton button, const QPoint& globalPos);
  void ImageViewMouseMove(Qt::MouseButtons buttons, const QPoint& globalPos);
  void ImageViewMouseUp();
  // The picture the view shows now (scaled for modes 1 and 2).
  QImage ShownPicture() const;

protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  QPoint FLastDown{-1, -1};
};
