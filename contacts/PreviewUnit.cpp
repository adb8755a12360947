/*
 * Shows one picture in a scrollable dialog and prints it at the size shown. Each showing runs
 * FormShow, which loads PreviewPicture from a file or keeps what the caller put there;
 * ApplyFitMode then turns it into the label's pixmap, which is also what gets printed.
 * PreviewPicture stays unscaled, so changing the fit loses no quality. Closing goes through done,
 * which empties PreviewPicture, so a picture handed over in memory has to be set before each
 * showing.
 */
#include "PreviewUnit.h"

#include "ContactDialogParts.h"
#include "ContactRules.h"
#include "GraphUnit.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "PreviewRules.h"
#include "PrintDialogLook.h"
#include "PrinterChangeUnit.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaCap.h"
#include "VistaDraw.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"
#include "WheelScrollBox.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr QRgb FormColor = qRgb(235, 233, 226);
constexpr QRgb ViewColor = qRgb(148, 172, 197);
constexpr QRgb StatusColor = qRgb(111, 157, 217);
constexpr int ButtonSize = 24;

// A plain child widget does not paint its palette's window colour unless autoFillBackground is on,
// so both are set.
void FillColor(QWidget* w, QRgb color)
{
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, QColor(color));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

} // namespace

// The target is in dots of the painter's device: 300 pixels on a 96 dpi screen become 1875 dots at
// 600 dpi, 3.125 inches either way. The painter has to be active, since its device is asked for
// the resolution.
QRect PaintPreviewPrint(QPainter& p, const QImage& picture, int screenDpiX, int screenDpiY)
{
  if (picture.isNull())
    return {};
  const QPaintDevice* device = p.device();
  const QRect target = PrintTargetRect(picture.size(), device->logicalDpiX(), device->logicalDpiY(), screenDpiX,
                                       screenDpiY);
  StretchDrawDIB(p, target, picture);
  return target;
}

TFormPreview::TFormPreview(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormPreview"));
  SetHelpContext(this, 1042);
  setWindowTitle(QStringLiteral("Seitenansicht"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setSizeGripEnabled(true);
  setMinimumSize(500, 500);
  resize(754, 700);
  FillColor(this, FormColor);
  setFont(TahomaFont(8));

  VTitleView = new TVistaTitleBar(this);
  VTitleView->SetLegende(QStringLiteral("Legende"));
  VTitleView->setFixedHeight(38);
  VTitleView->installEventFilter(this);
  auto button = [this](const QImage& glyph, const QString& hint) {
    return GlyphButton(VTitleView, glyph, hint, ButtonSize, ButtonSize);
  };
  btnFitToWin1 = button(PrintButtonPicture(QStringLiteral("FITWIDTH")), QStringLiteral("An Fensterbreite anpassen"));
  btnFitToWin2 = button(PrintButtonPicture(QStringLiteral("FITHEIGHT")), QStringLiteral("An Fensterhöhe anpassen"));
  btnFitToWin3 = button(PrintButtonPicture(QStringLiteral("NOFIT")), QStringLiteral("Keine Anpassung"));
  btnPrint = button(PrintButtonPicture(QStringLiteral("PRINT")), QStringLiteral("Bild drucken"));
  btnHelp = button(PrintButtonPicture(QStringLiteral("HELP")), QStringLiteral("Hilfe"));
  btnClose = button(PrintButtonPicture(QStringLiteral("CLOSE")), QStringLiteral("Schließen"));
  btnClose->SetCancel(true);

  ScrollBoxView = new TWheelScrollBox(this);
  ScrollBoxView->setFrameShape(QFrame::NoFrame);
  // The label has to keep the size ApplyFitMode gives it; a resizable widget would be stretched to
  // the view, and Timer1Timer would compare the wrong size.
  ScrollBoxView->setWidgetResizable(false);
  // A scroll bar only where the picture is larger than the view: one that fits has none.
  ScrollBoxView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ScrollBoxView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QPalette vpal = ScrollBoxView->palette();
  vpal.setColor(QPalette::Window, QColor(ViewColor));
  vpal.setColor(QPalette::Base, QColor(ViewColor));
  ScrollBoxView->setPalette(vpal);
  ScrollBoxView->viewport()->setAutoFillBackground(true);
  ScrollBoxView->viewport()->setPalette(vpal);
  ImageView = new QLabel;
  ImageView->setObjectName(QStringLiteral("ImageView"));
  ImageView->setAttribute(Qt::WA_TranslucentBackground);
  ImageView->resize(125, 125);
  ImageView->installEventFilter(this);
  ScrollBoxView->setWidget(ImageView);

  PanelStatus = new QWidget(this);
  PanelStatus->setFixedHeight(19);
  FillColor(PanelStatus, StatusColor);
  auto* status = new QHBoxLayout(PanelStatus);
  status->setContentsMargins(0, 0, 0, 0);
  status->setSpacing(0);
  auto* linkImage = new TVistaCap(PanelStatus); // LabelLinkImage
  linkImage->SetCaption(QString());
  linkImage->setFixedWidth(20);
  VCapViewLink = new TVistaCap(PanelStatus);
  VCapViewLink->SetCaption(QStringLiteral("Pfad:"));
  VCapViewLink->SetOrientation(TOrientation::oLeft);
  status->addWidget(linkImage);
  status->addWidget(VCapViewLink, 1);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(VTitleView);
  column->addWidget(ScrollBoxView, 1);
  column->addWidget(PanelStatus);

  Timer1.setInterval(300);
  GuardedConnect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  GuardedConnect(btnFitToWin1, &TVistaQuadButton::OnClick, this, [this] { ApplyFitMode(1); });
  GuardedConnect(btnFitToWin2, &TVistaQuadButton::OnClick, this, [this] { ApplyFitMode(2); });
  GuardedConnect(btnFitToWin3, &TVistaQuadButton::OnClick, this, [this] { ApplyFitMode(3); });
  GuardedConnect(btnPrint, &TVistaQuadButton::OnClick, this, [this] { btnPrintClick(); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
  GuardedConnect(btnClose, &TVistaQuadButton::OnClick, this, [this] { done(MR::Cancel); });
  // The title bar's buttons are in no layout: they get their first places here and later ones from
  // the bar's resize events in eventFilter.
  VTitleViewResize();
}

TFormPreview::~TFormPreview()
{
  ScrollBoxView->DeactivateMouseScroll();
}

void TFormPreview::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // Spontaneous events come from the window system, as when a minimized window is restored;
  // FormShow would then reload the picture and lose the scroll position.
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

// The close button, the keys, a right click and QDialog's own reject end here, so FormClose runs
// before the dialog closes by any of these ways.
void TFormPreview::done(int result)
{
  Guard([this] { FormClose(); });
  QDialog::done(result);
}

void TFormPreview::keyPressEvent(QKeyEvent* e)
{
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
    done(MR::Cancel);
    return;
  }
  QDialog::keyPressEvent(e);
}

// Left and right presses, moves and releases on the label are consumed here; the bar's resize is
// only observed and still reaches the bar.
bool TFormPreview::eventFilter(QObject* watched, QEvent* e)
{
  if (watched == VTitleView && e->type() == QEvent::Resize) {
    Guard([this] { VTitleViewResize(); });
  } else if (watched == ImageView) {
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      Guard([&] { ImageViewMouseDown(m->button(), m->globalPosition().toPoint()); });
      return true;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      Guard([&] { ImageViewMouseMove(m->buttons(), m->globalPosition().toPoint()); });
      return true;
    }
    case QEvent::MouseButtonRelease:
      Guard([this] { ImageViewMouseUp(); });
      return true;
    default: break;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void TFormPreview::FormShow()
{
  ScrollBoxView->horizontalScrollBar()->setValue(0);
  ScrollBoxView->verticalScrollBar()->setValue(0);
  ImageView->move(0, 0);
  ImageView->resize(125, 125);
  ImageView->setCursor(GetCursor(LoadHandCursor()));
  switch (PreviewMode) {
  case 1:
    VTitleView->SetCaption(QStringLiteral("Kontaktfoto aus Bilddatei..."));
    VTitleView->SetLegende(ContactPreviewLegend(CurrentContact));
    PanelStatus->show();
    VCapViewLink->SetCaption(CurrentPhoto.Link);
    if (!CurrentPhoto.Link.isEmpty() && QFileInfo(CurrentPhoto.Link).isFile()) {
      QImage picture;
      // A failed load leaves PreviewPicture as it was, which after FormClose is empty, so the view
      // stays blank instead of showing the previous picture.
      if (LoadPictureFile(CurrentPhoto.Link, picture))
        PreviewPicture = picture;
    }
    break;
  case 2:
    // The picture is already in PreviewPicture; caption and legend are not touched here, so they
    // are the caller's to set.
    PanelStatus->hide();
    break;
  default:
    VTitleView->SetCaption(QStringLiteral("Bildbetrachter"));
    VTitleView->SetLegende(QFileInfo(PreviewFile).fileName());
    PanelStatus->show();
    VCapViewLink->SetCaption(PreviewFile);
    if (QFileInfo(PreviewFile).isFile()) {
      QImage picture;
      if (LoadPictureFile(PreviewFile, picture))
        PreviewPicture = picture;
    }
    break;
  }
  ApplyFitMode(PreviewFitMode);
  ScrollBoxView->ActivateMouseScroll();
  ScrollBoxView->setFocus();
  Timer1.start();
}

void TFormPreview::FormClose()
{
  Timer1.stop();
  PreviewPicture = QImage();
  ScrollBoxView->DeactivateMouseScroll();
}

// A 1000 x 500 picture in a 504 x 404 box becomes 500 x 250 in mode 1 and 800 x 400 in mode 2,
// where it scrolls sideways. A mode outside 1 to 3 counts as unscaled.
void TFormPreview::ApplyFitMode(int mode)
{
  if (mode < 1 || mode > 3)
    mode = 3;
  ScrollBoxView->horizontalScrollBar()->setValue(0);
  ScrollBoxView->verticalScrollBar()->setValue(0);
  ImageView->move(0, 0);
  ImageView->clear();
  // The box's outer size is used because it stays the same when scroll bars come or go. A box of 4
  // pixels or less in the fitted direction yields an empty target.
  const QSize target = FitTargetSize(mode, PreviewPicture.size(), ScrollBoxView->size());
  if (!PreviewPicture.isNull() && !target.isEmpty()) {
    // The target already carries the aspect; KeepAspectRatio could miss it by a pixel through
    // rounding, and Timer1Timer would not recognise the fit.
    const QImage shown = mode == 3 ? PreviewPicture
                                   : PreviewPicture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ImageView->setPixmap(QPixmap::fromImage(shown));
    ImageView->resize(shown.size());
  } else {
    ImageView->resize(0, 0);
  }
  PreviewFitMode = mode;
}

QImage TFormPreview::ShownPicture() const
{
  return ImageView->pixmap().toImage();
}

void TFormPreview::Timer1Timer()
{
  // Sizes are compared, not the mode, so after the window is resized, which does not refit the
  // picture, the fit's button becomes usable again. Two can be off together: a picture 500 wide,
  // unscaled in a box 504 wide, already fits the width.
  const TFitButtons b = FitButtonStates(ScrollBoxView->size(), ImageView->size(), PreviewPicture.size());
  btnFitToWin1->SetEnabled(b.Width);
  btnFitToWin2->SetEnabled(b.Height);
  btnFitToWin3->SetEnabled(b.None);
}

void TFormPreview::btnPrintClick()
{
  // An empty view (a file that did not load) has nothing to put on paper.
  const QImage picture = ShownPicture();
  if (picture.isNull() || !ChoosePrinter(this))
    return;
  // Read from the dialog, since the painter below belongs to the output device. The picture is the
  // scaled one, so the chosen fit also sets the size on paper.
  const int dpiX = logicalDpiX();
  const int dpiY = logicalDpiY();
  PrintDrawingOnChosenPrinter(
      this,
      [&](QPainter& p, QPagedPaintDevice&) {
        PaintPreviewPrint(p, picture, dpiX, dpiY);
        return true;
      },
      QStringLiteral("Marlevio"));
}

void TFormPreview::btnHelpClick()
{
  ShowHelpTopic(1042);
}

// Each button is placed from its right neighbour, so the order of the moves matters: in a bar 754
// wide they land at 724, 696, 658, 620, 592 and 564. Steps of 28 leave 4 pixels between buttons,
// steps of 38 set groups apart.
void TFormPreview::VTitleViewResize()
{
  const int top = 6;
  btnClose->move(VTitleView->width() - 30, top);
  btnHelp->move(btnClose->x() - 28, top);
  btnPrint->move(btnHelp->x() - 38, top);
  btnFitToWin3->move(btnPrint->x() - 38, top);
  btnFitToWin2->move(btnFitToWin3->x() - 28, top);
  btnFitToWin1->move(btnFitToWin2->x() - 28, top);
}

void TFormPreview::ImageViewMouseDown(Qt::MouseButton button, const QPoint& globalPos)
{
  if (button == Qt::LeftButton)
    FLastDown = globalPos;
  else if (button == Qt::RightButton)
    done(MR::Cancel);
}

// Global positions are used because the label moves while it is dragged, which would shift local
// ones. Pulling from y 200 down to 210 takes a scroll value of 100 to 90.
void TFormPreview::ImageViewMouseMove(Qt::MouseButtons buttons, const QPoint& globalPos)
{
  if (!(buttons & Qt::LeftButton) || FLastDown.x() < 0)
    return;
  QScrollBar* v = ScrollBoxView->verticalScrollBar();
  QScrollBar* h = ScrollBoxView->horizontalScrollBar();
  v->setValue(v->value() + FLastDown.y() - globalPos.y());
  h->setValue(h->value() + FLastDown.x() - globalPos.x());
  FLastDown = globalPos;
}

void TFormPreview::ImageViewMouseUp()
{
  FLastDown = QPoint(-1, -1);
}
