/*
 * Shows the thumbnails of the folder in ThumbsDirectory in a dialog and opens a clicked picture in
 * the viewer. ThumbsDirectory has to be set before the window is shown: FormShow puts it into the
 * title and FormActivate hands it to the grid, again at later activations. The grid may still be
 * building when SetDirectory returns; FAwaitBuild then leaves the notice about an empty folder to
 * CVThumbsViewAfterCreateItems. done sets FClosing through FormClose, after which neither path
 * starts a build or shows the notice.
 */
#include "ThumbsViewer.h"

#include "ContactCardUnit.h"
#include "DocuPictureViewer.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "MarlevioThumbs.h"
#include "Services.h"
#include "VistaCap.h"
#include "VistaDraw.h"
#include "VistaTitleBar.h"
#include "VistaToolButton16.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QVBoxLayout>

TFormThumbsViewer::TFormThumbsViewer(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormThumbsViewer"));
  SetHelpContext(this, 1044);
  setWindowTitle(QStringLiteral("Dokumente"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  resize(862, 666);
  setMinimumSize(500, 500);
  setFont(TahomaFont(8));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(235, 233, 226));
  setPalette(pal);
  setAutoFillBackground(true);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  VTitleThumbsView = new TVistaTitleBar(this);
  VTitleThumbsView->SetCaption(QStringLiteral("Vorschau für Bilddateien"));
  VTitleThumbsView->SetStyle(TVistaTitleBar::TStyle::sBLUE);
  VTitleThumbsView->SetSymbol(LoadResImage(QStringLiteral("MB32_FILES_THUMBS")));
  VTitleThumbsView->setFixedHeight(38);
  column->addWidget(VTitleThumbsView);
  // The buttons belong to no layout; VTitleThumbsViewResize places them.
  auto titleButton = [&](const QString& hint, const QString& symbol) {
    auto* b = new TVistaToolButton16(VTitleThumbsView);
    b->SetSymbol(LoadResImage(symbol));
    b->SetHint(hint);
    b->SetShowHint(true);
    b->setFixedSize(24, 24);
    return b;
  };
  btnHelp = titleButton(QStringLiteral("Hilfe"), QStringLiteral("MB16_HELP"));
  btnClose = titleButton(QStringLiteral("Schließen"), QStringLiteral("MB16_CLOSE"));

  CVThumbsView = new TMarlevioThumbs(this);
  CVThumbsView->SetThumbsSize(TThumbsSize::ts160);
  CVThumbsView->SetShowTextFiles(false);
  CVThumbsView->SetShowAllFiles(false);
  CVThumbsView->SetPreViewSelf(false);
  CVThumbsView->SetShowProgress(true);
  // The stretch gives the grid the height the two fixed bars leave: 666 - 38 - 19 = 609 pixels at
  // the initial size.
  column->addWidget(CVThumbsView, 1);

  PanelStatus = new QWidget(this);
  PanelStatus->setFixedHeight(19);
  PanelStatus->setAutoFillBackground(true);
  QPalette status = PanelStatus->palette();
  status.setColor(QPalette::Window, QColor(111, 157, 217));
  PanelStatus->setPalette(status);
  auto* statusRow = new QVBoxLayout(PanelStatus);
  statusRow->setContentsMargins(0, 0, 0, 0);
  VCapThumbsPath = new TVistaCap(PanelStatus);
  VCapThumbsPath->SetCaption(QStringLiteral(" 0 Dateien"));
  VCapThumbsPath->SetTopLine(true);
  statusRow->addWidget(VCapThumbsPath);
  column->addWidget(PanelStatus);

  btnClose->SetOnClick([this](QObject*) { Guard([this] { reject(); }); });
  btnHelp->SetOnClick([](QObject*) { Guard([] { ShowHelpTopic(1044); }); });
  // These handlers come last because CVThumbsViewAfterCreateItems writes to VCapThumbsPath, which
  // must exist by then.
  CVThumbsView->AfterCreateItems = [this] { CVThumbsViewAfterCreateItems(); };
  CVThumbsView->ItemClick = [this] { CVThumbsViewItemClick(); };
}

void TFormThumbsViewer::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  Guard([this] { FormShow(); });
  // Offscreen and under some window managers no activation event follows the first show.
  QMetaObject::invokeMethod(this, [this] { if (!FActivated) Guard([this] { FormActivate(); }); }, Qt::QueuedConnection);
}

void TFormThumbsViewer::changeEvent(QEvent* e)
{
  QDialog::changeEvent(e);
  // The event also comes when the window loses activation; isActiveWindow leaves that case out.
  if (e->type() == QEvent::ActivationChange && isActiveWindow())
    Guard([this] { FormActivate(); });
}

void TFormThumbsViewer::FormShow()
{
  VTitleThumbsView->SetLegende(ShortDocumentPath(ThumbsDirectory, 400));
  CVThumbsView->ActivateMouseScroll();
  CVThumbsView->setFocus();
  VTitleThumbsViewResize();
}

void TFormThumbsViewer::FormActivate()
{
  // FClosing is not reset, so one dialog object serves one showing.
  if (FClosing)
    return;
  // Read before the flag is set, otherwise no activation would count as the first.
  const bool first = !FActivated;
  FActivated = true;
  // Closing a box the build asked activates the window again: the build under way is
  // already of this folder, so there is nothing to look at until it has ended.
  if (CVThumbsView->Building())
    return;
  CVThumbsView->SetDirectory(ThumbsDirectory);
  if (CVThumbsView->Building()) {
    FAwaitBuild = true; // the notice waits for the build's end
    return;
  }
  // Nothing to build: an empty folder is reported once, not at every activation (closing
  // the notice activates the window again).
  if (first && CVThumbsView->ThumbsCount() == 0)
    ShowNothingFound();
}

void TFormThumbsViewer::ShowNothingFound()
{
  Services().Messages->Beep();
  Services().Messages->MessageDlg(QStringLiteral("Es wurden keine Dateien für die Vorschau gefunden."),
                                  TMsgDlgType::mtInformation, MB::OK);
}

QString TFormThumbsViewer::FilesCountCaption(int count)
{
  return QStringLiteral(" %1 %2").arg(count).arg(count == 1 ? QStringLiteral("Datei") : QStringLiteral("Dateien"));
}

void TFormThumbsViewer::CVThumbsViewAfterCreateItems()
{
  VCapThumbsPath->SetCaption(FilesCountCaption(CVThumbsView->ThumbsCount()));
  if (FAwaitBuild && !CVThumbsView->Building()) {
    // Cleared before the message box opens, so a call that arrives meanwhile does not report the
    // folder twice.
    FAwaitBuild = false;
    if (!FClosing && CVThumbsView->ThumbsCount() == 0)
      ShowNothingFound();
  }
}

void TFormThumbsViewer::CVThumbsViewItemClick()
{
  if (CVThumbsView->ThumbsItemIndex() < 0)
    return;
  const QString file = CVThumbsView->ThumbsItemFile();
  // The file may have been deleted since the build, and other file types have no picture to open.
  if (QFileInfo(file).isFile() && IsPictureFile(file))
    ShowPictureFile(this, file);
}

void TFormThumbsViewer::FormClose()
{
  // Set first, so that whatever clearing the grid sets off already finds the window closing and
  // shows no notice.
  FClosing = true;
  CVThumbsView->ClearThumbs();
  CVThumbsView->DeactivateMouseScroll();
}

void TFormThumbsViewer::VTitleThumbsViewResize()
{
  // At a width of 862 the close button starts at 832 and ends 6 pixels from the edge; the help
  // button starts at 804, which leaves a gap of 4 pixels.
  btnClose->move(width() - 30, 6);
  btnHelp->move(btnClose->x() - 28, 6);
}

void TFormThumbsViewer::resizeEvent(QResizeEvent* e)
{
  QDialog::resizeEvent(e);
  VTitleThumbsViewResize();
}

void TFormThumbsViewer::keyPressEvent(QKeyEvent* e)
{
  // The focused grid gets keys first; these three close the window only when it leaves them
  // unhandled.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormThumbsViewer::done(int result)
{
  // accept and reject both end in done, so the cleanup here covers either way out, and it runs
  // before the base class hides the window.
  Guard([this] { FormClose(); });
  QDialog::done(result);
}
