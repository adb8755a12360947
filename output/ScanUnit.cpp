/*
 * Takes one page from a scanner to a saved picture: TScanSource finds devices and drives the scan
 * call, TFormScan shows, turns, sizes and saves the page. Showing the dialog resets its state and
 * starts the device search. A scanned image passes through AfterScan to TakePage, which fills
 * ScanBitmap, the full-size page that preview, turning and saving start from. The scan call blocks
 * its caller but lets events through, so ScanAction keeps the handlers from starting a second one.
 * A close asked for meanwhile is only noted and carried out after the call has returned.
 */
#include "ScanUnit.h"

#include "DialogLook.h"
#include "GraphUnit.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "ScanRules.h"
#include "Services.h"
#include "VistaCap.h"
#include "VistaGradPanel.h"
#include "VistaGroupBox.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>

namespace {

constexpr int PreviewWidth = 336;
constexpr int PreviewHeight = 465;
// Both texts are UTF-8 bytes, so their uses go through QString::fromUtf8 to keep the umlauts.
constexpr char NoSourceText[] = " Kein Quellgerät gefunden";
constexpr char NoSourceFoundText[] =
    "Es wurde kein Quellgerät gefunden!\r\nBitte überprüfen Sie Ihren Scanner und rufen Sie diese Funktion erneut auf.";

TVistaQuadButton* NewButton(QWidget& form, const QString& caption, int left, int top, int height)
{
  auto* b = new TVistaQuadButton(&form);
  b->SetCaption(caption);
  b->setGeometry(left, top, 118, height);
  return b;
}

QLineEdit* NewSizeEdit(QWidget& box, int top)
{
  auto* e = new QLineEdit(&box);
  e->setGeometry(56, top, 42, 21);
  // Thirty digits are more than a qint64 holds; toLongLong then answers 0, and ProposedSide makes
  // 0 of that for the other field.
  e->setMaxLength(30);
  // Only digits: any other key is swallowed by the validator, as the size is a count of pixels.
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
  return e;
}

QLabel* NewSizeLabel(QWidget& box, const QString& caption, int left, int top)
{
  auto* l = new QLabel(caption, &box);
  l->move(left, top);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, TColorToQColor(0x7C5E4B));
  l->setPalette(p);
  return l;
}

} // namespace

TScanSource::TScanSource() = default;
TScanSource::~TScanSource() = default;

QString TScanSource::SearchingStatus() { return QStringLiteral(" Scanner werden gesucht ..."); }

void TScanSource::FindDevices(std::function<void(const QString& status)> found)
{
  // Emptied before the search starts, so that no source from an earlier search can be scanned
  // while this one runs.
  Devices.clear();
  SourceIndex = -1;
  // The callback keeps a pointer to this object. FSearch owns the search that holds it, so the
  // search ends with the object at the latest.
  auto done = [this, found = std::move(found)](const QList<TScanDevice>& devices) {
    Devices = devices;
    SourceIndex = Devices.isEmpty() ? -1 : 0;
    found(Devices.isEmpty() ? QString::fromUtf8(NoSourceText) : QStringLiteral(" Quellgerät: ") + Devices[0].Label);
  };
  // An earlier search is dropped first, also on the path without a scanner service, where no new
  // one takes its place.
  FSearch.reset();
  if (!Services().Scanner) {
    // Here found runs before FindDevices returns, so a caller has to set its waiting state before
    // the call, not after it.
    done({});
    return;
  }
  FSearch = std::make_unique<TScannerSearch>(*Services().Scanner, std::move(done));
}

// FSearch stays set after a search has ended, so the pointer alone does not tell whether one is
// running.
bool TScanSource::Searching() const { return FSearch && FSearch->Running(); }

void TScanSource::StopSearch() { FSearch.reset(); }

QString TScanSource::ChooseSource(QWidget* parent)
{
  if (Services().Scanner) {
    // The chooser lists what is attached now, which takes as long as the first search.
    TWaitCursor wait;
    Devices = Services().Scanner->Devices();
  } else {
    Devices.clear();
  }
  if (Devices.isEmpty()) {
    // An empty chooser would be a click without an answer: say what is missing instead.
    SourceIndex = -1;
    PlayWarningSound();
    Services().Messages->MessageDlg(QString::fromUtf8(NoSourceFoundText), TMsgDlgType::mtInformation, MB::OK);
    return SourceStatus();
  }
  // The answer is an index into the fresh list. One past its end becomes -1; a negative one stays
  // and means no source as well.
  SourceIndex = Services().Scanner->SelectDevice(parent, Devices, SourceIndex);
  if (SourceIndex >= Devices.size())
    SourceIndex = -1;
  return SourceStatus();
}

QString TScanSource::SourceStatus() const
{
  return SourceIndex >= 0 && SourceIndex < Devices.size() ? QStringLiteral(" Quelle: ") + Devices[SourceIndex].Label
                                                          : QString::fromUtf8(NoSourceText);
}

QImage TScanSource::ScanWithOptions(QWidget* parent, const TRunning& running)
{
  if (ScanAction)
    return {};
  if (SourceIndex < 0 || SourceIndex >= Devices.size() || !Services().Scanner) {
    Services().Messages->MessageDlg(QString::fromUtf8("Kein Quellgerät gefunden!"), TMsgDlgType::mtError, MB::OK);
    return {};
  }
  // A copy, so that the device and its label stay valid even if Devices is replaced while the
  // options dialog or the scan lets events through.
  const TScanDevice device = Devices[SourceIndex];
  TScanOptions options;
  if (!Services().Scanner->EditOptions(parent, device, options))
    return {};
  return Acquire(device, options, running);
}

const char* const QuickScanCaption = "Schnellscan";
const char* const QuickScanHint = "Eine Seite mit den eigenen Einstellungen des Scanners einlesen (über SANE)";

QImage TScanSource::QuickScan(QWidget* parent, const TRunning& running)
{
  if (ScanAction)
    return {};
  QList<TScanDevice> devices;
  if (Services().Scanner) {
    TWaitCursor wait;
    devices = Services().Scanner->Devices();
  }
  if (devices.isEmpty()) {
    // Nothing was there to choose from: the same words as the chooser's.
    PlayWarningSound();
    Services().Messages->MessageDlg(QString::fromUtf8(NoSourceFoundText), TMsgDlgType::mtInformation, MB::OK);
    return {};
  }
  // A filled list proves that the scanner service exists, so it is not tested again. The list is
  // local: the quick path leaves Devices and SourceIndex as they were. Without a source, std::max
  // turns -1 into 0 and the first device is proposed.
  const int chosen = Services().Scanner->SelectDevice(parent, devices, std::max(0, SourceIndex));
  if (chosen < 0 || chosen >= devices.size())
    return {};
  return Acquire(devices[chosen], TScanOptions{}, running);
}

// Runs one scan call to its end. The flags are set before running(true) and ScanAction is cleared
// before running(false), because the dialog's callback reads ScanAction to decide whether the scan
// button is enabled.
QImage TScanSource::Acquire(const TScanDevice& device, const TScanOptions& options, const TRunning& running)
{
  ScanAction = true;
  // A stop left over from the previous scan would otherwise end this one at its first callback.
  CancelRequested = false;
  running(true, QStringLiteral(" Scanvorgang läuft: ") + device.Label);
  // The scan call asks this function whether to go on. Handling events here is what lets a click
  // on "Abbrechen" or a close reach StopForClose while the call is still on the stack; false then
  // asks the scan to stop.
  const TScanResult result = Services().Scanner->Scan(device, options, [this] {
    QApplication::processEvents();
    return !CancelRequested;
  });
  ScanAction = false;
  running(false, SourceStatus());
  // Tested before the status: once the dialog is to close, even a page read to its end is dropped
  // and no error box appears.
  if (CloseAfterScan || result.Status == TScanStatus::Cancelled)
    return {};
  if (result.Status != TScanStatus::Ok) {
    Services().Messages->Beep();
    Services().Messages->MessageDlg(ScanStatusText(result.Status), TMsgDlgType::mtError, MB::OK);
    return {};
  }
  return result.Image;
}

// False means that no scan is running and the caller closes at once; on true it must leave the
// dialog open, as AfterScan closes it later.
bool TScanSource::StopForClose()
{
  if (!ScanAction)
    return false;
  // The read loop owns the page buffer: stop it first, close once it has ended.
  CancelRequested = true;
  CloseAfterScan = true;
  return true;
}

TFormScan::TFormScan(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormScan"));
  SetHelpContext(this, 1027);
  setWindowTitle(QStringLiteral("Dokumente scannen"));
  setFixedSize(514, 568);
  SetDialogLook(*this);

  ScanTitle = new TVistaTitleBar(this);
  ScanTitle->setGeometry(0, 0, 514, 38);
  ScanTitle->SetCaption(QStringLiteral("Eine Seite einlesen und als Bilddatei speichern"));
  ScanTitle->SetLegende(QStringLiteral("Ordner:"));
  ScanTitle->SetButtomLine(true);

  auto* back = new QWidget(this);
  back->setGeometry(4, 42, 356, 503);
  VCapTitle = new TVistaGradPanel(back);
  VCapTitle->setGeometry(0, 0, 356, 19);
  VCapTitle->SetCaption(QStringLiteral("Vorschau"));
  VCapTitle->SetGradStyle(TGradStyle::gsDARKBLUE);
  VCapTitle->SetGradOrientation(TGradOrientation::goRightToLeft);
  VCapTitle->SetOrientation(TOrientation::oCenter);
  VCapTitle->SetButtomLine(true);
  VCapTitle->SetFont(MakeFont(QStringLiteral("Tahoma"), 10, true, 0xF3ECE0));
  ScrollBoxPages = new QScrollArea(back);
  ScrollBoxPages->setGeometry(0, 19, 356, 484);
  ScrollBoxPages->setFrameShape(QFrame::NoFrame);
  ScrollBoxPages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBoxPages->setStyleSheet(QStringLiteral("QScrollArea { background: #94acc5; }"));
  // Created without a parent, as setWidget below hands it to the scroll area, which then deletes
  // it.
  auto* inner = new QWidget;
  inner->setStyleSheet(QStringLiteral("background: #94acc5;"));
  inner->setFixedSize(352, 480);
  ImportImage = new QLabel(inner);
  // The 336 x 465 preview in the 352 x 480 widget leaves a margin of 8 pixels at the left, top and
  // right and 7 below.
  ImportImage->setGeometry(8, 8, PreviewWidth, PreviewHeight);
  ScrollBoxPages->setWidget(inner);

  btnSelect = NewButton(*this, QStringLiteral("Quellgerät#wählen"), 379, 69, 38);
  btnScan = NewButton(*this, QStringLiteral("Scanvorgang#starten"), 379, 113, 38);
  btnWIAScan = NewButton(*this, QString::fromUtf8(QuickScanCaption), 379, 166, 24);
  btnWIAScan->setToolTip(QString::fromUtf8(QuickScanHint));
  btnRotate = NewButton(*this, QStringLiteral("Seite drehen"), 379, 209, 24);

  VBoxSize = new TVistaGroupBox(this);
  VBoxSize->setGeometry(374, 252, 130, 77);
  VBoxSize->SetCaption(QStringLiteral("Seitengröße"));
  VBoxSize->SetFrameColor(0x7C5E4B);
  VBoxSize->SetFocusColor(0x0072E2);
  VBoxSize->SetDisableColor(0x9E887A);
  LabelCreate = NewSizeLabel(*VBoxSize, QStringLiteral("Breite:"), 18, 21);
  LabelUpdate = NewSizeLabel(*VBoxSize, QStringLiteral("Höhe:"), 21, 45);
  EditWidth = NewSizeEdit(*VBoxSize, 18);
  EditHeight = NewSizeEdit(*VBoxSize, 42);

  btnSave = NewButton(*this, QStringLiteral("Seite speichern"), 379, 351, 24);
  btnSave->SetDefault(true);
  btnCancel = NewButton(*this, QStringLiteral("Abbrechen"), 379, 389, 24);
  btnCancel->SetCancel(true);
  btnHelp = NewButton(*this, QStringLiteral("Hilfe"), 379, 500, 24);

  LabelStatusSelect = new TVistaCap(this);
  LabelStatusSelect->setGeometry(0, 549, 514, 19);
  LabelStatusSelect->SetOrientation(TOrientation::oLeft);
  LabelStatusSelect->SetTopLine(true);
  LabelStatusSelect->SetCaption(QString::fromUtf8(NoSourceText));

  Timer1 = new QTimer(this);
  // The timer only brings the scan button in line with the source and ScanAction, about three
  // times a second.
  Timer1->setInterval(300);

  GuardedConnect(btnSelect, &TVistaQuadButton::OnClick, this, &TFormScan::btnSelectClick);
  GuardedConnect(btnScan, &TVistaQuadButton::OnClick, this, &TFormScan::btnScanClick);
  GuardedConnect(btnWIAScan, &TVistaQuadButton::OnClick, this, &TFormScan::btnWIAScanClick);
  GuardedConnect(btnRotate, &TVistaQuadButton::OnClick, this, &TFormScan::btnRotateClick);
  GuardedConnect(btnSave, &TVistaQuadButton::OnClick, this, &TFormScan::btnSaveClick);
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, &TFormScan::btnCancelClick);
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, &TFormScan::btnHelpClick);
  // textEdited comes from the user's typing, not from setText. Each handler writes the other
  // field, so with textChanged the two would call each other and overwrite the entry being typed.
  GuardedConnect(EditWidth, &QLineEdit::textEdited, this, &TFormScan::EditWidthChange);
  GuardedConnect(EditHeight, &QLineEdit::textEdited, this, &TFormScan::EditHeightChange);
  GuardedConnect(Timer1, &QTimer::timeout, this, &TFormScan::Timer1Timer);
}

TFormScan::~TFormScan() = default;

void TFormScan::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored. Resetting the dialog then would throw away the page already scanned.
  if (!e->spontaneous())
    Guard([&] { FormShow(); });
}

void TFormScan::FormShow()
{
  ScanFileName.clear();
  ScanTitle->SetLegende(QStringLiteral("Ordner: ") + ScanFileRoot);
  ImportImage->hide();
  btnSave->SetEnabled(false);
  btnRotate->SetEnabled(false);
  EditWidth->setText(QStringLiteral("0"));
  EditHeight->setText(QStringLiteral("0"));
  EditWidth->setEnabled(false);
  EditHeight->setEnabled(false);
  // One dialog object can be shown again: a CloseAfterScan left set would make AfterScan close it
  // after the next scan.
  FSource.ScanAction = false;
  FSource.CancelRequested = false;
  FSource.CloseAfterScan = false;
  ScanBitmap = QImage();
  Timer1->start();
  // The window comes at once and says that it looks; the devices follow. No scanner is no
  // reason to close: the quick path stays at hand, and the status line says what is missing.
  LabelStatusSelect->SetCaption(TScanSource::SearchingStatus());
  setCursor(Qt::BusyCursor);
  btnSelect->SetEnabled(false);
  btnWIAScan->SetEnabled(false);
  // Without a scanner service the callback runs inside this call, so the search text, busy cursor
  // and disabled buttons are set above; set afterwards, they would stay.
  FSource.FindDevices([this](const QString& status) {
    Guard([&] {
      unsetCursor();
      LabelStatusSelect->SetCaption(status);
      btnSelect->SetEnabled(!FSource.ScanAction);
      btnWIAScan->SetEnabled(!FSource.ScanAction);
      // Updates the scan button at once instead of at the next timer tick.
      Timer1Timer();
    });
  });
  Timer1Timer();
}

void TFormScan::done(int result)
{
  // The search's callback changes widgets of this dialog, so it is dropped before the dialog ends,
  // whatever the result.
  FSource.StopSearch();
  unsetCursor();
  QDialog::done(result);
}

void TFormScan::Timer1Timer()
{
  btnScan->SetEnabled(FSource.SourceIndex >= 0 && !FSource.ScanAction);
}

void TFormScan::btnSelectClick()
{
  // The end of a running search overwrites Devices and SourceIndex, and with them a choice made
  // here meanwhile.
  if (FSource.ScanAction || FSource.Searching())
    return;
  LabelStatusSelect->SetCaption(FSource.ChooseSource(this));
  Timer1Timer();
}

void TFormScan::btnScanClick()
{
  // No test for a running search is needed: SourceIndex is -1 until it ends, which ScanWithOptions
  // refuses.
  if (FSource.ScanAction)
    return;
  AfterScan(FSource.ScanWithOptions(this, Running()));
}

void TFormScan::btnWIAScanClick()
{
  if (FSource.ScanAction || FSource.Searching())
    return;
  AfterScan(FSource.QuickScan(this, Running()));
}

TScanSource::TRunning TFormScan::Running()
{
  return [this](bool running, const QString& status) {
    SetInputBlocked(running);
    LabelStatusSelect->SetCaption(status);
  };
}

// Runs after the scan call has returned, the first point where a postponed close may happen. A
// null page, after a failure or a cancel, leaves the previous page in place.
void TFormScan::AfterScan(const QImage& page)
{
  if (FSource.CloseAfterScan) {
    done(MR::Cancel);
    return;
  }
  if (!page.isNull())
    TakePage(page);
}

// Turning, saving and the size fields need a page as well as a free scanner. btnCancel is left out
// on purpose of the list, as it is the way to stop a running scan.
void TFormScan::SetInputBlocked(bool blocked)
{
  const bool page = !ScanBitmap.isNull();
  btnSelect->SetEnabled(!blocked);
  btnWIAScan->SetEnabled(!blocked);
  btnHelp->SetEnabled(!blocked);
  btnRotate->SetEnabled(!blocked && page);
  btnSave->SetEnabled(!blocked && page);
  EditWidth->setEnabled(!blocked && page);
  EditHeight->setEnabled(!blocked && page);
  Timer1Timer();
}

void TFormScan::TakePage(const QImage& page)
{
  ScanBitmap = page.convertToFormat(QImage::Format_RGB888);
  ImportImage->show();
  ShowPreview(true);
  // Has to follow the assignment of ScanBitmap, since the page's controls are enabled only when it
  // is not null.
  SetInputBlocked(false);
  EditWidth->setText(QString::number(ScanBitmap.width()));
  EditHeight->setText(QString::number(ScanBitmap.height()));
}

void TFormScan::ShowPreview(bool frame)
{
  QImage canvas(PreviewWidth, PreviewHeight, QImage::Format_RGB888);
  {
    // The inner block ends the painter before the canvas is turned into a pixmap.
    QPainter p(&canvas);
    ClearCanvas(p);
    DrawBitmapFit(ScanBitmap, p, PreviewWidth, PreviewHeight);
    if (frame) {
      p.setPen(Qt::black);
      p.setBrush(Qt::NoBrush);
      // A one-pixel pen draws the right and bottom lines at x + width and y + height, so the size
      // is one less: 335 is the last column of 336.
      p.drawRect(0, 0, PreviewWidth - 1, PreviewHeight - 1);
    }
  }
  ImportImage->setPixmap(QPixmap::fromImage(canvas));
}

void TFormScan::btnRotateClick()
{
  if (ScanBitmap.isNull() || FSource.ScanAction)
    return;
  {
    TWaitCursor wait;
    RotateBitmap90(ScanBitmap);
    ShowPreview(false);
  }
  // A size entered before is given up, as it belonged to the aspect before the turn: a page of
  // 2480 x 3508 now shows 3508 and 2480.
  EditWidth->setText(QString::number(ScanBitmap.width()));
  EditHeight->setText(QString::number(ScanBitmap.height()));
}

void TFormScan::EditWidthChange()
{
  // An emptied field leaves the other one alone, so the user can clear it and type a new number.
  if (EditWidth->text().isEmpty() || ScanBitmap.isNull())
    return;
  // Worked out from the page and not from the other field, so rounding does not add up over
  // several entries. On a page of 2480 x 3508 a width of 1000 gives 1414.5..., so 1415.
  EditHeight->setText(QString::number(ProposedSide(EditWidth->text().toLongLong(), ScanBitmap.width(), ScanBitmap.height())));
}

void TFormScan::EditHeightChange()
{
  if (EditHeight->text().isEmpty() || ScanBitmap.isNull())
    return;
  // The sides are swapped, as the height is now the entered one: 1415 on the same page gives
  // 1000.3..., so 1000.
  EditWidth->setText(QString::number(ProposedSide(EditHeight->text().toLongLong(), ScanBitmap.height(), ScanBitmap.width())));
}

void TFormScan::btnSaveClick()
{
  if (ScanBitmap.isNull() || FSource.ScanAction)
    return;
  // The size is checked before the file dialog: a wrong entry costs no choosing of a name.
  const QString sizeError = ScanSizeError(EditWidth->text(), EditHeight->text());
  if (!sizeError.isEmpty()) {
    Services().Messages->Beep();
    Services().Messages->MessageDlg(sizeError, TMsgDlgType::mtError, MB::OK);
    return;
  }
  int filterIndex = 1;
  QString name = GetSaveFileNameWithFilter(
      this, QStringLiteral("Speichern unter..."), ScanFilePath, ScanSaveFilter(), filterIndex);
  if (name.isEmpty())
    return;
  if (QFileInfo::exists(name)) {
    Services().Messages->Beep();
    if (Services().Messages->MessageDlg(QString::fromUtf8("Die Datei \"%1\" existiert bereits! Überschreiben?").arg(name),
                                        TMsgDlgType::mtConfirmation, MB::YESNO) != ID::YES)
      return;
  }
  QString error;
  {
    TWaitCursor wait;
    // The check above limits both sides to 20,000, so toInt cannot overflow. The largest picture
    // still takes about 1.2 GB at three bytes a pixel, and QImage is null when that memory is not
    // to be had.
    QImage out(EditWidth->text().toInt(), EditHeight->text().toInt(), QImage::Format_RGB888);
    if (out.isNull()) {
      error = QString::fromUtf8("Für ein Bild dieser Größe reicht der Speicher nicht.");
    } else {
      QPainter p(&out);
      ClearCanvas(p);
      DrawBitmapFit(ScanBitmap, p, out.width(), out.height());
      // The painter has to let go of the picture before it is changed further and written.
      p.end();
      // The page keeps its size on paper: its resolution follows the scaling, so a viewer
      // shows a page scanned at 300 dpi at paper size, not at the screen's 96.
      const QRect fit = BoxFitRect(ScanBitmap.size(), out.width(), out.height());
      out.setDotsPerMeterX(qRound(double(ScanBitmap.dotsPerMeterX()) * fit.width() / ScanBitmap.width()));
      out.setDotsPerMeterY(qRound(double(ScanBitmap.dotsPerMeterY()) * fit.height() / ScanBitmap.height()));
      error = WriteScanPicture(out, name, filterIndex);
    }
  }
  // After a failure the dialog stays open with its page and sizes, so the user can try another
  // name or type.
  if (!error.isEmpty()) {
    Services().Messages->Beep();
    Services().Messages->MessageDlg(error, TMsgDlgType::mtError, MB::OK);
    return;
  }
  // Set only here and before done, so a caller that sees OK finds the name of a written file.
  ScanFileName = name;
  done(MR::OK);
}

void TFormScan::btnCancelClick()
{
  if (FSource.StopForClose())
    return;
  done(MR::Cancel);
}

// QDialog calls this for Escape; it takes the same way as the button, so a running scan is stopped
// first.
void TFormScan::reject() { Guard([this] { btnCancelClick(); }); }

void TFormScan::closeEvent(QCloseEvent* e)
{
  if (FSource.StopForClose()) {
    // The window stays until the scan call has returned; AfterScan then closes it.
    e->ignore();
    return;
  }
  Timer1->stop();
  FSource.StopSearch();
  unsetCursor();
  // For a visible dialog QDialog's handler calls reject, which leads through btnCancelClick to
  // done with the cancel result.
  QDialog::closeEvent(e);
}

void TFormScan::btnHelpClick() { ShowHelpTopic(1027); }
