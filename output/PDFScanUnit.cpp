/*
 * Lets the user gather pages from a scanner, picture files or a saved project, arrange them as
 * thumbnails and write them out as a project or PDF. A picture is drawn onto a page of fixed size
 * and held as PNG data. Page, FViewImage and FViewLabel run in parallel up to FPagesCount; page
 * numbers count from 1, slots from 0. Long loops run under a TPDFScanBusy, whose scope must end
 * before Finished() switches the buttons on again. FormShow() starts a session, done() ends it,
 * and between them a timer keeps the buttons in step with the state.
 */
#include "PDFScanUnit.h"

#include "DialogLook.h"
#include "ErrorReasons.h"
#include "GraphUnit.h"
#include "Guard.h"
#include "JpegPdf.h"
#include "PngStrips.h"
#include "KVT_Utils.h"
#include "SaveDialogs.h"
#include "ScanRules.h"
#include "Services.h"
#include "VistaCap.h"
#include "VistaDraw.h"
#include "VistaGradPanel.h"
#include "VistaPopupMenu.h"
#include "VistaProgress.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <future>
#include <vector>

namespace {

// Pixels to the left of the first thumbnail, between neighbours and above the row.
constexpr int PDFScanThumbGap = 6;
constexpr int PDFScanJpegQuality = 80;
constexpr char PDFScanNoSourceText[] = " Kein Quellgerät gefunden";
constexpr char PDFScanProjectFilter[] = "Marlevio Scan-Projekt (*.csp)|*.csp";

// While a loop over the pages runs, the clicks and keys meant for the dialog are dropped,
// not kept for later: a click on "Dialog schließen" during the PDF must not close the
// dialog once the PDF is written. Paint and timers go on.
class TPDFScanBusy final : public QObject {
public:
  // The count goes up before the filter is installed. It is a counter and not a flag, so nested
  // guards would keep the dialog busy until the outermost one ends. The buttons turn grey at the
  // next ApplyButtons(), which the loops call themselves.
  TPDFScanBusy(int& n, QWidget& dialog) : FCount(++n), FDialog(dialog) { qApp->installEventFilter(this); }
  ~TPDFScanBusy() override
  {
    // What arrived during the last step is dropped too.
    QApplication::processEvents();
    // The filter and the count outlast the processEvents() above: input waiting in the queue meets
    // the filter, and a timer tick in that moment still finds the dialog busy.
    qApp->removeEventFilter(this);
    --FCount;
  }
  // A copy would lower the count a second time for one increase.
  TPDFScanBusy(const TPDFScanBusy&) = delete;
  TPDFScanBusy& operator=(const TPDFScanBusy&) = delete;

protected:
  // Returning true swallows the event. The filter sits on the application, so it sees the events
  // of other windows too and has to pick out those of this dialog.
  bool eventFilter(QObject* watched, QEvent* e) override
  {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu: {
      auto* w = qobject_cast<QWidget*>(watched);
      // isAncestorOf() stops at window borders, so a message box opened during the loop still
      // takes its clicks and keys, even as a child of the dialog. Watched objects that are not
      // widgets pass as well, since the cast gives null.
      return w && (w == &FDialog || FDialog.isAncestorOf(w));
    }
    default:
      return false;
    }
  }

private:
  int& FCount;
  QWidget& FDialog;
};

// The viewer is a static inside the function, so it exists from the first call on, whatever the
// order in which other globals are set up. The reference lets SetScanPageViewer() replace it.
TShowScanPage& ScanPageViewerHook()
{
  static TShowScanPage viewer;
  return viewer;
}

// The buttons share one column: 6 pixels from the left and 118 wide leave another 6 in the 130
// pixel wide menu panel. The panel owns the button as its parent.
TVistaQuadButton* NewPDFScanButton(QWidget& panel, const QString& caption, int top, int height)
{
  auto* b = new TVistaQuadButton(&panel);
  b->SetCaption(caption);
  b->setGeometry(6, top, 118, height);
  return b;
}

void PaintPDFScanPanel(QWidget& w, TColor colour)
{
  QPalette p = w.palette();
  p.setColor(QPalette::Window, TColorToQColor(colour));
  w.setPalette(p);
  // Without this a plain child widget would not fill itself with the palette colour.
  w.setAutoFillBackground(true);
}

QLabel* NewPDFScanLabel(QWidget& parent, const QString& text, const QRect& place)
{
  auto* l = new QLabel(text, &parent);
  l->setGeometry(place);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

// Naming the format keeps Qt from trying other picture formats. Data that does not decode gives a
// null image.
QImage DecodeScanPng(const QByteArray& png)
{
  return QImage::fromData(png, "PNG");
}

QString ScanPageProgressText(int page, int count)
{
  return QStringLiteral("Seite %1 von %2").arg(page).arg(count);
}

} // namespace

// Places a picture of any size on a page of ScanPageWidth by ScanPageHeight pixels. A null result
// stands for a null picture or for too little memory; ScanPagePng() turns it into empty data,
// which AddScannedPage() reports.
QImage ScanPageBitmap(const QImage& picture)
{
  if (picture.isNull())
    return {};
  // 32 bits per pixel: the format QPainter and the scaling draw fastest in.
  QImage page(ScanPageWidth, ScanPageHeight, QImage::Format_RGB32);
  if (page.isNull())
    return {};
  QPainter p(&page);
  // A new QImage holds arbitrary pixels and the picture need not cover the page, so the ground is
  // cleared before drawing.
  ClearCanvas(p);
  // The page's pixels stand for 300 dpi: a scan of another resolution is drawn at its size
  // on paper, so a sheet scanned at 150 dpi is as large in the PDF as one at 600.
  const QRect placed = BoxFitRect(SizeAtResolution(picture, ScanPageDpi), ScanPageWidth, ScanPageHeight);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(placed, picture);
  return page;
}

namespace {

// True when the page can go to one channel without losing anything. The three channels must be
// equal in each pixel; a single tinted one, such as 200/200/201, makes it a colour page. Formats
// other than the two tested count as colour, which costs space but no picture content.
bool IsGreyPage(const QImage& page)
{
  if (page.format() == QImage::Format_Grayscale8)
    return true;
  if (page.format() != QImage::Format_RGB32)
    return false;
  for (int y = 0; y < page.height(); ++y) {
    // Rows are fetched singly through constScanLine(), which does not copy the shared image data.
    // Reading them as QRgb is valid because the format was checked above.
    const QRgb* p = reinterpret_cast<const QRgb*>(page.constScanLine(y));
    const QRgb* end = p + page.width();
    for (; p != end; ++p)
      if (qRed(*p) != qGreen(*p) || qGreen(*p) != qBlue(*p))
        return false;
  }
  return true;
}

} // namespace

// Empty data means failure, for a null page as well as for a PNG that could not be written.
// Callers need to test for nothing else.
QByteArray ScanPagePng(const QImage& page)
{
  if (page.isNull())
    return {};
  // Most paper is scanned in grey: one channel instead of three makes the data a third
  // and writing and reading it three times as fast, with the same pixels.
  const QImage out = IsGreyPage(page) ? page.convertToFormat(QImage::Format_Grayscale8) : page;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Quality 80 is zlib's fastest level for Qt's PNG writer: scanned paper is noise that
  // the slower levels hardly shrink further, at four times the time.
  constexpr int PDFScanPngQuality = 80;
  if (!out.save(&buffer, "PNG", PDFScanPngQuality))
    return {};
  return bytes;
}

// Unlike ScanPngThumbnail(), this gives a framed picture even for a null page, which then stays
// blank.
QImage ScanPageThumbnail(const QImage& page)
{
  QImage thumb(ScanThumbWidth, ScanThumbHeight, QImage::Format_RGB32);
  QPainter p(&thumb);
  ClearCanvas(p);
  // Scaled down first with averaging: sharper than sampling the page while drawing, and
  // it never converts the whole page to another pixel format.
  const QRect box = BoxFitRect(page.size(), ScanThumbWidth, ScanThumbHeight);
  if (!page.isNull())
    p.drawImage(box.topLeft(), page.convertToFormat(QImage::Format_RGB32).scaled(box.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  // A one pixel pen draws the right and lower edge at x + width and y + height, so the size is
  // reduced by 1 to keep both inside the picture.
  p.drawRect(0, 0, ScanThumbWidth - 1, ScanThumbHeight - 1);
  return thumb;
}

// A null result means that the data could not be read as a page. LoadScanProject() relies on this
// to find damaged pages, so no blank thumbnail may be returned instead.
QImage ScanPngThumbnail(const QByteArray& png)
{
  // Read a few rows at a time and averaged on the way: the page never exists whole.
  const QImage reduced = PngPageReduced(png, QSize(ScanThumbWidth, ScanThumbHeight));
  if (reduced.isNull())
    return {};
  QImage thumb(ScanThumbWidth, ScanThumbHeight, QImage::Format_RGB32);
  QPainter p(&thumb);
  ClearCanvas(p);
  // The reduced picture is drawn at its own size; the fitted box supplies just the corner that
  // centres it.
  p.drawImage(BoxFitRect(reduced.size(), ScanThumbWidth, ScanThumbHeight).topLeft(), reduced);
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRect(0, 0, ScanThumbWidth - 1, ScanThumbHeight - 1);
  return thumb;
}

namespace {

// Runs work(i) for every page on the thread pool (as many at once as the machine has
// cores, so the memory of only so many page bitmaps is taken) and hands the results back
// in order: step(i) runs on this thread as page i is done. The window's events are
// processed while it waits, so a caller with a window keeps its input away meanwhile.
template <class TResult>
QList<TResult> ForEachPage(int count, const std::function<TResult(int)>& work, const std::function<void(int)>& step)
{
  // The vector gets its full size here and must not grow later: the workers write into its
  // elements through a reference. A future becomes ready through set_value() alone, so work(i) has
  // to return a value for a failed page too; the callers use empty data or a null image for that.
  std::vector<std::promise<TResult>> promises(static_cast<size_t>(count));
  std::vector<std::future<TResult>> futures;
  for (auto& promise : promises)
    futures.push_back(promise.get_future());
  for (int i = 0; i < count; ++i)
    QThreadPool::globalInstance()->start([&work, &promises, i] { promises[size_t(i)].set_value(work(i)); });
  // Pages may finish in any order, but results are taken by index. If page 3 is done before page
  // 1, its value waits in its future until pages 1 and 2 have been taken.
  QList<TResult> results;
  try {
    for (int i = 0; i < count; ++i) {
      // Waiting in slices of 10 ms, with the events processed between them, keeps the window
      // painting while the workers compute.
      while (futures[size_t(i)].wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QApplication::processEvents();
      // get() moves the value out and leaves the future invalid, which is why the clean-up below
      // asks valid() before it waits.
      results << futures[size_t(i)].get();
      if (step)
        step(i);
    }
  } catch (...) {
    // The workers use the pages and the promises of this frame: they finish first.
    for (auto& future : futures)
      if (future.valid())
        future.wait();
    // Thrown on only after the waiting, because unwinding destroys the promises the workers write
    // to.
    throw;
  }
  return results;
}

} // namespace

// Returns an empty string on success and otherwise the message to show. The work goes in three
// stages: convert the pages to JPEG, check that each one converted, then write the file and read
// it back. Since the checks come before the writing, a page that fails to convert leaves an
// existing file of that name untouched.
QString WriteScanPdf(const QString& fileName, const QList<QByteArray>& pngPages,
                     const std::function<void(int page, int count)>& progress)
{
  const int count = int(pngPages.size());
  // progress names the page now being waited for, not the one just finished. With 3 pages it gets
  // 1 here, 2 after the first page and 3 after the second; the end of the third reports nothing
  // more.
  if (progress && count > 0)
    progress(1, count);
  // Each page goes from PNG to JPEG a few rows at a time; grey pages stay one channel.
  const QList<QByteArray> converted = ForEachPage<QByteArray>(
      count, [&pngPages](int i) { return PngPageJpeg(pngPages.at(i), PDFScanJpegQuality); },
      [&](int i) {
        if (progress && i + 1 < count)
          progress(i + 2, count);
      });
  std::vector<QByteArray> jpegs;
  jpegs.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    // PngPageJpeg() has no other way here to tell of a failure than empty data. The message counts
    // pages from 1, hence i + 1.
    if (converted[i].isEmpty())
      return QString::fromUtf8("Die PDF-Datei \"%1\" konnte nicht erstellt werden: Seite %2 lässt sich nicht umwandeln.")
          .arg(QFileInfo(fileName).fileName())
          .arg(i + 1);
    jpegs.push_back(converted[i]);
  }
  TJpegPdfOptions options;
  options.PageSize = PdfA4Points;
  // A page is 3437 rows at 300 dpi, 291 mm: drawn at that resolution, not stretched over
  // A4's 297 mm, so it keeps its proportions on paper.
  options.TrueScale = true;
  options.Dpi = ScanPageDpi;
  QString error;
  // The reading back runs only after a successful write. Either step leaves its reason in error,
  // which becomes the result.
  if (!WriteJpegPdf(fileName, jpegs, options, &error) || !ReadBackJpegPdf(fileName, jpegs, &error))
    return error;
  return {};
}

// The rules in order of weight: busy leaves the struct at its defaults, a running scan adds Close
// alone, and otherwise the page count decides. It touches no widget and depends on its four
// arguments and MaxScanPages.
TPDFScanButtons PDFScanButtonStates(int pages, bool haveSource, bool scanning, bool busy)
{
  TPDFScanButtons s;
  if (busy)
    return s;
  // Closing stays possible during a scan, because btnCancelClick() first has the source stop.
  s.Close = true;
  if (scanning)
    return s;
  // With MaxScanPages pages held, the three ways of adding one go off, while saving, creating the
  // PDF and opening a project, which replaces the pages, stay on. WIAScan needs no chosen source,
  // unlike Scan.
  const bool room = pages < MaxScanPages;
  s.Scan = haveSource && room;
  s.WIAScan = room;
  s.File = room;
  s.Create = pages > 0;
  s.SaveProject = pages > 0;
  s.OpenProject = true;
  s.Select = true;
  s.Help = true;
  return s;
}

// k counts from 1, and 0 means that no page is chosen. For 3 pages, k = 1 gives no Back but Next,
// k = 3 gives Back but no Next, and k = 0 gives neither. Clear depends on the page count alone.
TPageMenuStates PageMenuStates(int k, int pages)
{
  return {k > 1 && k <= pages, k >= 1 && k < pages, pages > 0};
}

// With an empty viewer a double click on a page shows an information text instead.
void SetScanPageViewer(TShowScanPage viewer)
{
  ScanPageViewerHook() = std::move(viewer);
}

TFormPDFScan::TFormPDFScan(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormPDFScan"));
  SetHelpContext(this, 1041);
  setWindowTitle(QStringLiteral("Dokumente scannen"));
  setFixedSize(794, 568);
  SetDialogLook(*this);

  VScanTitle = new TVistaTitleBar(this);
  VScanTitle->setGeometry(0, 0, 794, 38);
  VScanTitle->SetCaption(QStringLiteral("Mehrere Seiten einlesen und als PDF-Datei speichern"));
  VScanTitle->SetLegende(QStringLiteral("Ordner:"));
  VScanTitle->SetButtomLine(true);

  PanelBack = new QWidget(this);
  PanelBack->setGeometry(0, 38, 794, 511);
  PaintPDFScanPanel(*PanelBack, 0xE2E9EB);
  PanelMenu = new QWidget(PanelBack);
  PanelMenu->setGeometry(660, 4, 130, 503);
  btnSelect = NewPDFScanButton(*PanelMenu, QStringLiteral("Quellgerät#wählen"), 30, 38);
  btnScan = NewPDFScanButton(*PanelMenu, QStringLiteral("Neue Seite#einlesen"), 74, 38);
  btnWIAScan = NewPDFScanButton(*PanelMenu, QString::fromUtf8(QuickScanCaption), 129, 24);
  btnWIAScan->setToolTip(QString::fromUtf8(QuickScanHint));
  btnFile = NewPDFScanButton(*PanelMenu, QStringLiteral("Bilddatei#einfügen"), 174, 38);
  btnCreate = NewPDFScanButton(*PanelMenu, QStringLiteral("PDF-Datei#erstellen"), 237, 38);
  btnOpenProject = NewPDFScanButton(*PanelMenu, QStringLiteral("Projekt öffnen"), 316, 24);
  btnSaveProject = NewPDFScanButton(*PanelMenu, QStringLiteral("Projekt speichern"), 346, 24);
  btnCancel = NewPDFScanButton(*PanelMenu, QStringLiteral("Dialog schließen"), 390, 24);
  btnCancel->SetCancel(true);
  btnHelp = NewPDFScanButton(*PanelMenu, QStringLiteral("Hilfe"), 460, 24);

  PanelPreview = new QWidget(PanelBack);
  PanelPreview->setGeometry(4, 4, 656, 503);
  VCapTitle = new TVistaGradPanel(PanelPreview);
  VCapTitle->setGeometry(0, 0, 656, 19);
  VCapTitle->SetCaption(QStringLiteral("Eingelesene Seiten"));
  VCapTitle->SetGradStyle(TGradStyle::gsDARKBLUE);
  VCapTitle->SetGradOrientation(TGradOrientation::goRightToLeft);
  VCapTitle->SetOrientation(TOrientation::oCenter);
  VCapTitle->SetButtomLine(true);
  VCapTitle->SetFont(MakeFont(QStringLiteral("Tahoma"), 10, true, 0xF3ECE0));
  ScrollBoxPages = new QScrollArea(PanelPreview);
  ScrollBoxPages->setGeometry(0, 19, 656, 484);
  ScrollBoxPages->setFrameShape(QFrame::NoFrame);
  ScrollBoxPages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBoxPages->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ScrollBoxPages->setStyleSheet(QStringLiteral("QScrollArea { background: #94acc5; }"));
  // Created without a parent because setWidget() below hands it to the scroll area, which then
  // owns it.
  FPagesArea = new QWidget;
  FPagesArea->setStyleSheet(QStringLiteral("background: #94acc5;"));
  // The area is 18 pixels lower than the scroll box of 484, which leaves room for the horizontal
  // bar. The vertical bar is switched off, as the pages stand in one row.
  FPagesArea->resize(656, 466);
  ScrollBoxPages->setWidget(FPagesArea);

  VPopMenuPages = new TVistaPopupMenu(ScrollBoxPages);
  VPopMenuPages->SetShowCaption(false);
  // Static, so the address given to SetImages() stays valid after the constructor returns. The
  // pictures are loaded once, for the first dialog.
  static const TImageList menuSymbols = {ResImage(QStringLiteral("SCANPAGE_VIEW")), ResImage(QStringLiteral("SCANPAGE_BACK")),
                                         ResImage(QStringLiteral("SCANPAGE_NEXT")), ResImage(QStringLiteral("SCANPAGE_DELETE")),
                                         ResImage(QStringLiteral("SCANPAGE_CLEAR"))};
  VPopMenuPages->SetImages(&menuSymbols);
  // The order is fixed in three places: the pictures above, these items and the FPopButton indexes
  // below. An item moved in one of them must be moved in the others.
  VPopMenuPages->SetItems({QStringLiteral("-Seitenansicht"), QStringLiteral(" 1 Seite zurück verschieben"),
                           QStringLiteral("-1 Seite weiter verschieben"), QStringLiteral(" Gewählte Seite entfernen"),
                           QStringLiteral(" Alle Seiten entfernen")});
  VPopMenuPages->move(438, 18);
  VPopMenuPages->hide();
  popPagesView = VPopMenuPages->FPopButton[0];
  popPopPagesBack = VPopMenuPages->FPopButton[1];
  popPopPagesNext = VPopMenuPages->FPopButton[2];
  popPopPagesDelete = VPopMenuPages->FPopButton[3];
  popPopPagesClear = VPopMenuPages->FPopButton[4];
  const std::pair<TVistaPopupMenuButton*, void (TFormPDFScan::*)()> items[] = {
      {popPagesView, &TFormPDFScan::popPagesViewClick},
      {popPopPagesBack, &TFormPDFScan::popPopPagesBackClick},
      {popPopPagesNext, &TFormPDFScan::popPopPagesNextClick},
      {popPopPagesDelete, &TFormPDFScan::popPopPagesDeleteClick},
      {popPopPagesClear, &TFormPDFScan::popPopPagesClearClick}};
  // The handler is copied into the lambda under its own name, because the loop's binding ends with
  // the loop and structured bindings could not be captured directly before C++20.
  for (const auto& [button, handler] : items)
    button->SetOnClick([this, handler = handler](QObject*) { Guard([&] { (this->*handler)(); }); });

  // A child of the dialog rather than of PanelBack, so that ShowProgress() can raise it above the
  // whole working area.
  PanelProgress = new QWidget(this);
  PanelProgress->setGeometry(165, 236, 329, 116);
  PaintPDFScanPanel(*PanelProgress, 0xF5E4CF);
  VCapProgress = new TVistaGradPanel(PanelProgress);
  VCapProgress->setGeometry(3, 3, 323, 19);
  VCapProgress->SetGradStyle(TGradStyle::gsDARKBLUE);
  VCapProgress->SetStartColor(0xA3D181);
  VCapProgress->SetEndColor(0x557D1E);
  VCapProgress->SetLineColor(0x4D721B);
  VCapProgress->SetOrientation(TOrientation::oCenter);
  VCapProgress->SetFont(MakeFont(QStringLiteral("Tahoma"), 10, true, 0xF1FAE7));
  VCapProgress->SetCaption(QStringLiteral("PDF-Datei wird erstellt..."));
  LabelProgress = NewPDFScanLabel(*PanelProgress, QStringLiteral("Seite 0 von 0"), QRect(16, 32, 297, 20));
  VProgress1 = new TVistaProgress(PanelProgress);
  VProgress1->setGeometry(16, 55, 298, 18);
  Label1 = NewPDFScanLabel(*PanelProgress, QStringLiteral("Bitte warten Sie, bis der Vorgang abgeschlossen ist."),
                           QRect(16, 87, 297, 20));
  PanelProgress->hide();

  PanelStatus = new QWidget(this);
  PanelStatus->setGeometry(0, 549, 794, 19);
  PaintPDFScanPanel(*PanelStatus, 0xD99D6F);
  LabelStatusSelect = new TVistaCap(PanelStatus);
  LabelStatusSelect->setGeometry(0, 0, 578, 19);
  LabelStatusSelect->SetOrientation(TOrientation::oLeft);
  LabelStatusSelect->SetTopLine(true);
  LabelStatusSelect->SetCaption(QString::fromUtf8(PDFScanNoSourceText));
  LabelStatusCount = new TVistaCap(PanelStatus);
  LabelStatusCount->setGeometry(578, 0, 216, 19);
  LabelStatusCount->SetOrientation(TOrientation::oLeft);
  LabelStatusCount->SetLeftLine(true);
  LabelStatusCount->SetTopLine(true);
  LabelStatusCount->SetCaption(QStringLiteral(" Seiten: 0"));

  // Brings the buttons up to date after changes that do not call ApplyButtons() themselves.
  // FormShow() starts it and done() stops it.
  Timer1 = new QTimer(this);
  Timer1->setInterval(300);

  GuardedConnect(btnSelect, &TVistaQuadButton::OnClick, this, &TFormPDFScan::btnSelectClick);
  GuardedConnect(btnScan, &TVistaQuadButton::OnClick, this, &TFormPDFScan::btnScanClick);
  GuardedConnect(btnWIAScan, &TVistaQuadButton::OnClick, this, &TFormPDFScan::btnWIAScanClick);
  GuardedConnect(btnFile, &TVistaQuadButton::OnClick, this, &TFormPDFScan::btnFileClick);
  GuardedConnect(btnCreate, &TVistaQuadButton::OnClick, this, &TFormPDFScan::btnCreateClick);
  GuardedConnect(btnOpenProject, &TVistaQuadButton::OnClick, this, &TFormPDFScan::btnOpenProjectClick);
  GuardedConnect(btnSaveProject, &TVistaQuadButton::OnClick, this, &TFormPDFScan::btnSaveProjectClick);
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, &TFormPDFScan::btnCancelClick);
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, &TFormPDFScan::btnHelpClick);
  GuardedConnect(Timer1, &QTimer::timeout, this, &TFormPDFScan::Timer1Timer);
}

TFormPDFScan::~TFormPDFScan() = default;

void TFormPDFScan::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. FormShow() would throw the held pages away then, so it runs just for a show from the
  // program.
  if (!e->spontaneous())
    Guard([&] { FormShow(); });
}

// Puts the dialog back to an empty state, so the same object can be shown again after done()
// without pages or scan flags of the last session.
void TFormPDFScan::FormShow()
{
  VScanTitle->SetLegende(QStringLiteral("Ordner: ") + PDFScanFileRoot);
  VPopMenuPages->hide();
  ScrollBoxPages->horizontalScrollBar()->setValue(0);
  ClearPages();
  FPageIndex = 0;
  FSource.ScanAction = false;
  FSource.CancelRequested = false;
  FSource.CloseAfterScan = false;
  Timer1->start();
  // The window comes at once and says that it looks; picture files and projects need no
  // scanner and are at hand meanwhile. Without one the dialog stays.
  LabelStatusSelect->SetCaption(TScanSource::SearchingStatus());
  // Cursor and text are set before the search starts, so the callback can undo them however early
  // it comes. done() resets the cursor as well, for a dialog closed during the search.
  setCursor(Qt::BusyCursor);
  FSource.FindDevices([this](const QString& status) {
    Guard([&] {
      unsetCursor();
      LabelStatusSelect->SetCaption(status);
      ApplyButtons();
    });
  });
  // Sets the buttons at once instead of 300 ms later at the first tick.
  Timer1Timer();
}

void TFormPDFScan::Timer1Timer()
{
  ApplyButtons();
}

// The one place where the main buttons are switched. It derives their state afresh from the page
// count, the source and FBusy, so it may be called at any time and in any order.
void TFormPDFScan::ApplyButtons()
{
  TPDFScanButtons s = PDFScanButtonStates(FPagesCount, FSource.SourceIndex >= 0, FSource.ScanAction, FBusy > 0);
  // The chooser and the quick path list the devices themselves: not before the search is done.
  if (FSource.Searching())
    s.Select = s.WIAScan = false;
  const std::pair<TVistaQuadButton*, bool> states[] = {
      {btnScan, s.Scan},         {btnWIAScan, s.WIAScan},       {btnFile, s.File},
      {btnCreate, s.Create},     {btnSaveProject, s.SaveProject}, {btnOpenProject, s.OpenProject},
      {btnSelect, s.Select},     {btnCancel, s.Close},          {btnHelp, s.Help}};
  // The timer comes here several times a second, so buttons whose state is unchanged are left
  // alone.
  for (const auto& [button, enabled] : states)
    if (button->Enabled() != enabled)
      button->SetEnabled(enabled);
}

// --- Pages ---

void TFormPDFScan::ShowCount()
{
  LabelStatusCount->SetCaption(QStringLiteral(" Seiten: ") + QString::number(FPagesCount));
}

// With thumbnails W wide, 3 pages need 6 + 3 * (W + 6) = 3W + 24 pixels, the gap after the last
// one included. The area does not get narrower than the scroll box, so its colour fills the view
// when there are few pages.
void TFormPDFScan::UpdateAreaSize()
{
  const int right = FPagesCount == 0 ? 0 : PDFScanThumbGap + FPagesCount * (ScanThumbWidth + PDFScanThumbGap);
  FPagesArea->resize(qMax(ScrollBoxPages->width(), right), FPagesArea->height());
}

// Makes the thumbnail and number label for page FPagesCount. The caller must have raised the count
// already, and the page before it must have its thumbnail, since the place is taken from that one:
// page 1 stands at x = 6, page 2 at 6 + W + 6.
void TFormPDFScan::CreatePageView()
{
  const int n = FPagesCount;
  auto* image = new QLabel(FPagesArea);
  const int left = n == 1 ? PDFScanThumbGap : FViewImage[size_t(n - 2)]->x() + ScanThumbWidth + PDFScanThumbGap;
  image->setGeometry(left, PDFScanThumbGap, ScanThumbWidth, ScanThumbHeight);
  image->setCursor(Qt::PointingHandCursor);
  // A QLabel has no click signals; its mouse events reach the dialog through eventFilter().
  image->installEventFilter(this);
  auto* label = new QLabel(QStringLiteral("Seite ") + QString::number(n), FPagesArea);
  label->setGeometry(left, PDFScanThumbGap + ScanThumbHeight + 2, ScanThumbWidth, 20);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(QFont(QStringLiteral("Tahoma"), 10));
  label->setStyleSheet(QStringLiteral("color: black;"));
  FViewImage[size_t(n - 1)] = image;
  FViewLabel[size_t(n - 1)] = label;
  UpdateAreaSize();
  // Children added to a parent that is already visible stay hidden until shown.
  image->show();
  label->show();
}

void TFormPDFScan::SetThumbnail(int k, const QImage& page)
{
  FViewImage[size_t(k - 1)]->setPixmap(QPixmap::fromImage(ScanPageThumbnail(page)));
}

// The PNG is made before anything is changed, so a failure leaves the held pages as they were.
// False means that the page was not taken, because the dialog is full or the page could not be
// packed.
bool TFormPDFScan::AddScannedPage(const QImage& picture)
{
  // A second barrier: the ways that add a page check the limit first, hence the assertion in debug
  // builds.
  if (FPagesCount >= MaxScanPages) {
    Q_ASSERT(!"a path added an eleventh page");
    return false;
  }
  TWaitCursor wait;
  const QImage page = ScanPageBitmap(picture);
  const QByteArray png = ScanPagePng(page);
  if (png.isEmpty()) {
    TNormalCursor normal;
    Services().Messages->Beep();
    Services().Messages->MessageDlg(QString::fromUtf8("Die Seite konnte nicht übernommen werden: Es ist nicht genug Speicher frei."),
                                    TMsgDlgType::mtError, MB::OK);
    return false;
  }
  // The count goes first, because CreatePageView() and SetThumbnail() work on page FPagesCount.
  ++FPagesCount;
  Page[size_t(FPagesCount - 1)] = png;
  CreatePageView();
  // Drawn from the bitmap still at hand, which saves decoding the PNG just written.
  SetThumbnail(FPagesCount, page);
  FUnsaved = true;
  ShowCount();
  ApplyButtons();
  return true;
}

void TFormPDFScan::ClearPages()
{
  // Goes through all slots, not just the used ones; deleting a null pointer does nothing. A
  // deleted label also leaves FPagesArea by itself. FPageIndex and FUnsaved are not touched here,
  // so callers that go on with the dialog set the index to 0.
  for (int i = 0; i < MaxScanPages; ++i) {
    delete FViewImage[size_t(i)];
    delete FViewLabel[size_t(i)];
    FViewImage[size_t(i)] = nullptr;
    FViewLabel[size_t(i)] = nullptr;
    Page[size_t(i)].clear();
  }
  FPagesCount = 0;
  UpdateAreaSize();
  ShowCount();
}

// Turns mouse events on the thumbnails into page actions: right button released opens the menu,
// left double click the view. The watched object is looked up among the used slots, and its
// position gives the page number; anything else goes on to QDialog.
bool TFormPDFScan::eventFilter(QObject* watched, QEvent* e)
{
  const auto end = FViewImage.begin() + FPagesCount;
  const auto it = std::find_if(FViewImage.begin(), end, [watched](const QLabel* l) { return l == watched; });
  if (it == end)
    return QDialog::eventFilter(watched, e);
  const int k = int(it - FViewImage.begin()) + 1;
  if (e->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() == Qt::RightButton) {
      Guard([&] { PopImageMouseUp(k, me->position().toPoint()); });
      // The event is used up here and does not travel on to the label.
      return true;
    }
  } else if (e->type() == QEvent::MouseButtonDblClick) {
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() == Qt::LeftButton) {
      Guard([&] { ViewImageDblClick(k); });
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void TFormPDFScan::PopImageMouseUp(int k, const QPoint& pos)
{
  // The filter delivers events during a scan too, when the pages must stay as they are.
  if (FBusy || FSource.ScanAction || k < 1 || k > FPagesCount)
    return;
  // The menu handlers get no argument; they read the chosen page from here.
  FPageIndex = k;
  // The click comes in the thumbnail's coordinates, while the menu is a child of the scroll box.
  // mapTo() also takes the scroll position into account.
  const QPoint at = FViewImage[size_t(k - 1)]->mapTo(ScrollBoxPages, pos);
  ShowPageMenu();
  // Keeps the whole menu in view. In a box 656 wide, a menu of 200 opened at x = 600 moves back to
  // 456. The inner qMax() keeps the upper bound from falling below 0 if the menu is larger than
  // the box.
  const int x = qBound(0, at.x(), qMax(0, ScrollBoxPages->width() - VPopMenuPages->width()));
  const int y = qBound(0, at.y(), qMax(0, ScrollBoxPages->height() - VPopMenuPages->height()));
  VPopMenuPages->move(x, y);
}

void TFormPDFScan::ShowPageMenu()
{
  const TPageMenuStates s = PageMenuStates(FPageIndex, FPagesCount);
  // View and delete are not switched here, since they apply to whichever page was clicked.
  popPopPagesBack->SetEnabled(s.Back);
  popPopPagesNext->SetEnabled(s.Next);
  popPopPagesClear->SetEnabled(s.Clear);
  VPopMenuPages->show();
  VPopMenuPages->raise();
}

void TFormPDFScan::ViewImageDblClick(int k)
{
  // The range check matters for the call from the menu, where FPageIndex is 0 as long as no page
  // was chosen.
  if (FBusy || FSource.ScanAction || k < 1 || k > FPagesCount)
    return;
  // Only the PNG is kept, so the full page is decoded anew for each viewing.
  const QImage page = DecodeScanPng(Page[size_t(k - 1)]);
  const QString caption = QStringLiteral("Scanprogramm - Seite ") + QString::number(k);
  if (ScanPageViewerHook())
    ScanPageViewerHook()(this, caption, page);
  else
    Services().Messages->MessageDlg(QString::fromUtf8(ScanPageViewerFollowsText), TMsgDlgType::mtInformation, MB::OK);
}

void TFormPDFScan::popPagesViewClick()
{
  VPopMenuPages->hide();
  ViewImageDblClick(FPageIndex);
}

// Exchanges the data and the pictures of two pages; both numbers must lie between 1 and
// FPagesCount. The labels below stay put because their number is the position, not a property of
// the page. The ready pixmaps change places, so nothing is decoded.
void TFormPDFScan::SwapPages(int a, int b)
{
  std::swap(Page[size_t(a - 1)], Page[size_t(b - 1)]);
  FUnsaved = true;
  const QPixmap first = FViewImage[size_t(a - 1)]->pixmap();
  FViewImage[size_t(a - 1)]->setPixmap(FViewImage[size_t(b - 1)]->pixmap());
  FViewImage[size_t(b - 1)]->setPixmap(first);
}

void TFormPDFScan::popPopPagesBackClick()
{
  VPopMenuPages->hide();
  // Tests the same rule that greys the menu item, because SwapPages() itself checks nothing and
  // would reach slot -1 for page 1.
  if (FBusy || !PageMenuStates(FPageIndex, FPagesCount).Back)
    return;
  TWaitCursor wait;
  SwapPages(FPageIndex, FPageIndex - 1);
}

void TFormPDFScan::popPopPagesNextClick()
{
  VPopMenuPages->hide();
  if (FBusy || !PageMenuStates(FPageIndex, FPagesCount).Next)
    return;
  TWaitCursor wait;
  SwapPages(FPageIndex, FPageIndex + 1);
}

void TFormPDFScan::popPopPagesDeleteClick()
{
  VPopMenuPages->hide();
  // The number is fixed here, so the question and the removal speak of the same page.
  const int k = FPageIndex;
  if (FBusy || k < 1 || k > FPagesCount)
    return;
  PlayWarningSound();
  if (Services().Messages->MessageDlg(QStringLiteral("Soll die Seite %1 entfernt werden?").arg(k), TMsgDlgType::mtConfirmation,
                                      MB::YESNO) != ID::YES)
    return;
  const TPDFScanBusy busy(FBusy, *this);
  // FBusy is raised by now, so this greys the buttons for the time of the removal.
  ApplyButtons();
  {
    TWaitCursor wait;
    // The pages behind move up by one slot. With A B C D and k = 2, C goes to slot 1 and D to slot
    // 2, giving A C D D; the last slot is then emptied. For the last page the loop does not run at
    // all.
    for (int i = k; i < FPagesCount; ++i) {
      Page[size_t(i - 1)] = Page[size_t(i)];
      FViewImage[size_t(i - 1)]->setPixmap(FViewImage[size_t(i)]->pixmap());
      QApplication::processEvents();
    }
    // The labels of the last position go, whichever page was removed, so the numbers stay without
    // gaps.
    const size_t last = size_t(FPagesCount - 1);
    delete FViewImage[last];
    delete FViewLabel[last];
    FViewImage[last] = nullptr;
    FViewLabel[last] = nullptr;
    Page[last].clear();
    --FPagesCount;
    FUnsaved = true;
    UpdateAreaSize();
    ShowCount();
  }
  // After removing the last page the index would point behind the end. It moves to the new last
  // page, or to 0 when none is left.
  FPageIndex = qMin(FPageIndex, FPagesCount);
}

void TFormPDFScan::popPopPagesClearClick()
{
  VPopMenuPages->hide();
  if (FBusy || FPagesCount == 0)
    return;
  PlayWarningSound();
  if (Services().Messages->MessageDlg(QStringLiteral("Sollen alle Seiten entfernt werden?"), TMsgDlgType::mtConfirmation,
                                      MB::YESNO) != ID::YES)
    return;
  ClearPages();
  FPageIndex = 0;
  ApplyButtons();
}

// --- Loops over the pages ---

QList<QByteArray> TFormPDFScan::HeldPages() const
{
  // QByteArray shares its data, so this copies references and not the pictures. The list also
  // keeps the data alive by itself.
  return QList<QByteArray>(Page.begin(), Page.begin() + FPagesCount);
}

// Common end of the long operations: an empty error means success, anything else is shown. Call it
// after the TPDFScanBusy has gone out of scope, since ApplyButtons() would otherwise find the
// dialog still busy.
bool TFormPDFScan::Finished(const QString& error)
{
  ApplyButtons();
  if (error.isEmpty())
    return true;
  Services().Messages->Beep();
  Services().Messages->MessageDlg(error, TMsgDlgType::mtError, MB::OK);
  return false;
}

void TFormPDFScan::ShowProgress(const QString& caption, int max)
{
  VCapProgress->SetCaption(caption);
  VProgress1->SetMin(0);
  VProgress1->SetMax(max);
  VProgress1->SetPosition(0);
  LabelProgress->setText(ScanPageProgressText(0, max));
  PanelProgress->show();
  PanelProgress->raise();
  // The callers already hold a TPDFScanBusy, so this greys the buttons before the first step.
  ApplyButtons();
}

void TFormPDFScan::StepProgress(int page, int max)
{
  // The bar counts finished pages and the text names the current one: for page 3 of 5 the bar
  // stands at 2 beside "Seite 3 von 5".
  VProgress1->SetPosition(page - 1);
  LabelProgress->setText(ScanPageProgressText(page, max));
  // Paint and timers go on; clicks and keys are dropped, so nothing can free the pages in use.
  QApplication::processEvents();
  // An optional callback, run after the step has been painted.
  if (OnPageStep)
    OnPageStep(page);
}

void TFormPDFScan::HideProgress()
{
  PanelProgress->hide();
}

// An empty result means that no file was chosen, and the callers stop there.
QString TFormPDFScan::AskFileName(const QString& caption, const QString& filter, bool save)
{
  return save ? GetSaveFileNameWithFilter(this, caption, PDFScanFilePath, filter)
              : Services().FileDialogs->GetOpenFileName(this, caption, PDFScanFilePath, filter);
}

// A name that does not exist yet passes without a question.
bool TFormPDFScan::ConfirmOverwrite(const QString& name)
{
  if (!QFileInfo::exists(name))
    return true;
  PlayWarningSound();
  return Services().Messages->MessageDlg(QString::fromUtf8("Die Datei \"%1\" existiert bereits! Überschreiben?").arg(name),
                                         TMsgDlgType::mtConfirmation, MB::YESNO) == ID::YES;
}

void TFormPDFScan::btnFileClick()
{
  // Checked again although the button is greyed under the same conditions: its state can lag
  // behind by up to one timer interval.
  if (FBusy || FSource.ScanAction || FPagesCount >= MaxScanPages)
    return;
  if (!Services().FileLists)
    return;
  const QStringList files = Services().FileLists->GetOpenFileNames(
      this, QString::fromUtf8("Dateien hinzufügen..."), PDFScanFilePath, QStringLiteral("*.bmp;*.jpg;*.png|*.bmp;*.jpg;*.png"));
  if (files.isEmpty())
    return;
  // Surplus and unreadable files are collected and reported once after the loop, so a long
  // selection does not bring up a box for each file.
  bool surplus = false;
  QStringList unreadable;
  {
    const TPDFScanBusy busy(FBusy, *this);
    ApplyButtons();
    for (const QString& file : files) {
      QApplication::processEvents();
      // Tested per file, since unreadable ones take up no place. With one place left and three
      // good files, the first is added and the other two set surplus without being opened.
      if (FPagesCount >= MaxScanPages) {
        surplus = true;
        continue;
      }
      QImage picture;
      bool loaded = false;
      // An exception from one file counts as unreadable, so the remaining files still get their
      // turn.
      try {
        loaded = LoadPictureFile(file, picture);
      } catch (const std::exception&) {
        loaded = false;
      }
      if (!loaded || picture.isNull()) {
        unreadable << QFileInfo(file).fileName();
        continue;
      }
      // The result is not needed: a page that cannot be taken has already shown its own message.
      AddScannedPage(picture);
    }
  }
  ApplyButtons();
  if (!unreadable.isEmpty()) {
    Services().Messages->Beep();
    Services().Messages->MessageDlg(
        QString::fromUtf8("Diese Dateien sind keine lesbaren Bilder und wurden übergangen:\n") + unreadable.join(QLatin1Char('\n')),
        TMsgDlgType::mtError, MB::OK);
  }
  if (surplus) {
    Services().Messages->Beep();
    Services().Messages->MessageDlg(
        QString::fromUtf8("Es konnten nicht alle Dateien hinzugefügt werden, da die max. Seitenzahl überschritten wurde."),
        TMsgDlgType::mtInformation, MB::OK);
  }
}

void TFormPDFScan::btnSaveProjectClick()
{
  if (FBusy || FSource.ScanAction || FPagesCount == 0)
    return;
  const QString name = AskFileName(QStringLiteral("Projekt speichern..."), QString::fromUtf8(PDFScanProjectFilter), true);
  if (name.isEmpty() || !ConfirmOverwrite(name))
    return;
  SaveScanProject(name);
}

bool TFormPDFScan::SaveScanProject(const QString& fileName)
{
  QString error;
  {
    const TPDFScanBusy busy(FBusy, *this);
    TWaitCursor wait;
    // The file is written in a single call that reports no steps, so the pages are counted through
    // beforehand and the panel shows the last page during the writing.
    ShowProgress(QStringLiteral("Projekt wird gespeichert..."), FPagesCount);
    for (int i = 1; i <= FPagesCount; ++i)
      StepProgress(i, FPagesCount);
    error = SaveScanProjectFile(fileName, HeldPages());
    HideProgress();
  }
  // A failed save keeps the mark, so closing still asks about the pages.
  if (error.isEmpty())
    FUnsaved = false;
  return Finished(error);
}

void TFormPDFScan::btnOpenProjectClick()
{
  if (FBusy || FSource.ScanAction)
    return;
  const QString name = AskFileName(QString::fromUtf8("Projekt öffnen..."), QString::fromUtf8(PDFScanProjectFilter), false);
  if (name.isEmpty())
    return;
  if (FPagesCount > 0) {
    PlayWarningSound();
    if (Services().Messages->MessageDlg(
            QString::fromUtf8("Beim Öffnen eines Projektes werden die aktuellen Seiten ersetzt!\n"
                              "Möchten Sie mit dem Laden des gewählten Projektes fortfahren?"),
            TMsgDlgType::mtConfirmation, MB::YESNO) != ID::YES)
      return;
  }
  LoadScanProject(name);
}

bool TFormPDFScan::LoadScanProject(const QString& fileName)
{
  // The whole file is read and every page decoded before a held page is given up, so a
  // damaged project costs nothing.
  QString error;
  QList<QByteArray> pages;
  QList<QImage> thumbs;
  {
    const TPDFScanBusy busy(FBusy, *this);
    TWaitCursor wait;
    TScanProject project = LoadScanProjectFile(fileName);
    error = project.Error;
    if (error.isEmpty()) {
      ShowProgress(QStringLiteral("Projekt wird geladen..."), project.Count);
      const int count = int(project.Pages.size());
      StepProgress(1, project.Count);
      // A null thumbnail is a page whose picture data does not decode.
      const QList<QByteArray>& read = project.Pages;
      thumbs = ForEachPage<QImage>(
          count,
          [&read](int i) { return ScanPngThumbnail(read.at(i)); },
          [&](int i) {
            if (i + 1 < count)
              StepProgress(i + 2, project.Count);
          });
      // Stops at the first null thumbnail, so the message names the damaged page with the lowest
      // number.
      for (int i = 0; i < count && error.isEmpty(); ++i)
        if (thumbs[i].isNull())
          error = QString::fromUtf8("Die Projektdatei ist beschädigt: Seite %1 ist unvollständig oder kein PNG-Bild.").arg(i + 1);
      HideProgress();
      // Moved only after the loop, because the workers read the pages through a reference to
      // project.Pages.
      pages = std::move(project.Pages);
    }
    if (error.isEmpty()) {
      ClearPages();
      for (int i = 0; i < pages.size(); ++i) {
        // Raised before CreatePageView(), which places the thumbnail for page FPagesCount.
        ++FPagesCount;
        Page[size_t(i)] = pages[i];
        CreatePageView();
        // The workers deliver QImage; the QPixmap is made here because Qt wants pixmaps handled on
        // the GUI thread.
        FViewImage[size_t(i)]->setPixmap(QPixmap::fromImage(thumbs[i]));
      }
      FPageIndex = 0;
      // The pages are those of the file.
      FUnsaved = false;
      ShowCount();
    }
  }
  return Finished(error);
}

void TFormPDFScan::btnCreateClick()
{
  if (FBusy || FSource.ScanAction || FPagesCount == 0)
    return;
  const QString name = AskFileName(QStringLiteral("Speichern unter..."), QStringLiteral("PDF-Datei (*.pdf)|*.pdf"), true);
  if (name.isEmpty() || !ConfirmOverwrite(name))
    return;
  QString error;
  {
    const TPDFScanBusy busy(FBusy, *this);
    TWaitCursor wait;
    ShowProgress(QStringLiteral("PDF-Datei wird erstellt..."), FPagesCount);
    // StepProgress() runs on this thread, from the waiting loop in ForEachPage(), so it may touch
    // the widgets.
    error = WriteScanPdf(name, HeldPages(), [this](int page, int count) { StepProgress(page, count); });
    HideProgress();
  }
  if (!Finished(error))
    return;
  // A written PDF counts as saved, just like a project, whether or not it is opened afterwards.
  FUnsaved = false;
  PlayWarningSound();
  if (Services().Messages->MessageDlg(QString::fromUtf8("Die PDF-Datei wurde erstellt.\nSoll die Datei jetzt geöffnet werden?"),
                                      TMsgDlgType::mtConfirmation, MB::YESNO) != ID::YES)
    return;
  // The full path does not depend on the working folder of whatever opens the file. A failure here
  // is reported separately, since the PDF itself exists.
  if (!Services().Shell->OpenFile(QFileInfo(name).absoluteFilePath())) {
    Services().Messages->Beep();
    Services().Messages->MessageDlg(QString::fromUtf8("Die PDF-Datei \"%1\" wurde erstellt, ließ sich aber nicht öffnen. "
                                                      "Öffnen Sie sie bitte mit Ihrem PDF-Programm.")
                                        .arg(QFileInfo(name).fileName()),
                                    TMsgDlgType::mtError, MB::OK);
  }
}

// --- Scanning ---

void TFormPDFScan::btnSelectClick()
{
  if (FBusy || FSource.ScanAction || FSource.Searching())
    return;
  LabelStatusSelect->SetCaption(FSource.ChooseSource(this));
  ApplyButtons();
}

void TFormPDFScan::btnScanClick()
{
  if (FBusy || FSource.ScanAction || FPagesCount >= MaxScanPages)
    return;
  // The call returns when the scan has ended. Until then the callback from Running() keeps the
  // dialog up to date, and the ScanAction test above turns away a second start.
  AfterScan(FSource.ScanWithOptions(this, Running()));
}

void TFormPDFScan::btnWIAScanClick()
{
  // No chosen source is asked for, but the search must be over, as this way lists the devices
  // itself.
  if (FBusy || FSource.ScanAction || FSource.Searching() || FPagesCount >= MaxScanPages)
    return;
  AfterScan(FSource.QuickScan(this, Running()));
}

// The flag passed in is ignored, because ApplyButtons() reads FSource.ScanAction directly. The
// callback holds this, so it must not be used after the dialog is gone.
TScanSource::TRunning TFormPDFScan::Running()
{
  return [this](bool, const QString& status) {
    ApplyButtons();
    LabelStatusSelect->SetCaption(status);
  };
}

void TFormPDFScan::AfterScan(const QImage& page)
{
  // With CloseAfterScan set, the scanned page is dropped and the dialog closes if MayClose()
  // agrees. The flag is reset first, so that after a refusal the next scan adds its page as usual.
  if (FSource.CloseAfterScan) {
    FSource.CloseAfterScan = false;
    if (MayClose())
      done(MR::Cancel);
    return;
  }
  if (!page.isNull())
    AddScannedPage(page);
}

// --- Closing ---

void TFormPDFScan::btnCancelClick()
{
  // A loop over the pages is using them; it ends by itself in a moment.
  if (FBusy)
    return;
  // True ends the attempt here. A closing put off by a scan is taken up again in AfterScan().
  if (FSource.StopForClose())
    return;
  if (!MayClose())
    return;
  done(MR::Cancel);
}

bool TFormPDFScan::MayClose()
{
  // The pages exist nowhere else: closing them away unasked loses a stack of scanned paper.
  return MayCloseUnsaved(QString::fromUtf8("Die eingelesenen Seiten sind weder als Projekt noch als PDF-Datei gespeichert.\n"
                                           "Sollen sie vor dem Schließen als Projekt gespeichert werden?"),
                         [this] { btnSaveProjectClick(); }, [this] { return Unsaved(); });
}

// QDialog calls reject() for the Escape key, so that way out asks the same question as the button.
void TFormPDFScan::reject() { Guard([this] { btnCancelClick(); }); }

void TFormPDFScan::closeEvent(QCloseEvent* e)
{
  // The order matters: during a page loop neither the scan is stopped nor a question asked, and
  // MayClose() comes last because it may put up a box. An ignored event leaves the window open.
  if (FBusy || FSource.StopForClose() || !MayClose()) {
    e->ignore();
    return;
  }
  // Asked once: the way through reject() would ask again.
  done(MR::Cancel);
  e->accept();
}

// Closing by button, Escape, title bar or after a scan ends here. Search and timer stop before the
// pages go, so neither works on a closed dialog. The pages are freed before QDialog::done(), so a
// caller finds none left when the dialog returns; FormShow() starts the timer again for the next
// showing.
void TFormPDFScan::done(int result)
{
  FSource.StopSearch();
  unsetCursor();
  Timer1->stop();
  VPopMenuPages->hide();
  ClearPages();
  QDialog::done(result);
}

void TFormPDFScan::btnHelpClick() { ShowHelpTopic(1041); }
