/*
 * Shows a letter's pages as a small framed preview with a caption and two page buttons, and prints
 * or saves the letter. CreatePreView composes the pages and ShowPage displays the one FPagesIndex
 * points to. Printing and saving compose the letter again, so paper and files carry the current
 * fields rather than the last preview. Tick sets the state of the buttons and runs both from the
 * timer, while there are several pages, and directly after each action that moves between pages.
 */
#include "MarlevioLetterPanel.h"

#include "DialogLook.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "PrintJob.h"
#include "PrinterChangeUnit.h"
#include "SaveDialogs.h"
#include "Services.h"
#include "VistaDraw.h"
#include "VistaQuadButton.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace {

// The trailing comments give the same colour with blue first: 6F 9D D9 is written there as
// $00D99D6F.
constexpr QColor FrameColour{0x6F, 0x9D, 0xD9};      // $00D99D6F
constexpr QColor PreviewFrame{0xB0, 0xB0, 0xB0};     // $00B0B0B0
constexpr QColor CaptionTop{0xDC, 0xEA, 0xFF};       // $00FFEADC
constexpr QColor CaptionBottom{0xB1, 0xD3, 0xFF};    // $00FFD3B1
constexpr QPoint PreviewAt{4, 23};

QImage FramedPreview(const QImage& page)
{
  // The page is stretched to exactly the preview's size, small differences in proportion included.
  // A null page yields a blank sheet, which has to be filled because a new QImage holds undefined
  // pixels.
  QImage preview = page.isNull() ? QImage(TMarlevioLetterPanel::PreviewSize, QImage::Format_RGB32)
                                 : page.scaled(TMarlevioLetterPanel::PreviewSize, Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation)
                                       .convertToFormat(QImage::Format_RGB32);
  if (page.isNull())
    preview.fill(Qt::white);
  QPainter p(&preview);
  p.setPen(PreviewFrame);
  // An outline of one pixel is drawn on the right and bottom edges of its rectangle, so one pixel
  // is taken off to keep it inside the picture.
  p.drawRect(preview.rect().adjusted(0, 0, -1, -1));
  return preview;
}

} // namespace

TMarlevioLetterPanel::TMarlevioLetterPanel(QWidget* parent) : QWidget(parent)
{
  setFixedSize(PanelWidth, PanelHeight);
  // Qt no longer clears the background first, so paintEvent has to cover the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);

  FPreViewImage = new QLabel(this);
  FPreViewImage->setObjectName(QStringLiteral("FPreViewImage"));
  FPreViewImage->setGeometry(QRect(PreviewAt, PreviewSize));
  FPreViewImage->setPixmap(QPixmap::fromImage(FramedPreview(QImage())));

  const auto pageButton = [this](int x, const QString& hint, const char* picture) {
    auto* b = new TVistaQuadButton(this);
    b->setGeometry(x, 3, 19, 16);
    b->SetHint(hint);
    b->SetCaption(QString()); // a picture button
    b->SetPicIdle(LoadResImage(QString::fromLatin1(picture)));
    // Hidden until Tick finds more than one page.
    b->hide();
    return b;
  };
  FBtnBack = pageButton(338, QStringLiteral("Vorherige Seite"), "PAGE_BACK");
  FBtnNext = pageButton(359, QStringLiteral("Nächste Seite"), "PAGE_NEXT");
  FBtnBack->setObjectName(QStringLiteral("FBtnBack"));
  FBtnNext->setObjectName(QStringLiteral("FBtnNext"));
  GuardedConnect(FBtnBack, &TVistaQuadButton::OnClick, this, [this] { ShowPreviousPage(); });
  GuardedConnect(FBtnNext, &TVistaQuadButton::OnClick, this, [this] { ShowNextPage(); });

  const QStringList printers = Services().Printers->PrinterNames();
  // -1 stands for no printer at all.
  FPrinterIndex = printers.isEmpty() ? -1 : Services().Printers->DefaultPrinterIndex();

  // BuildPages starts this timer for several pages and stops it for one, so it must exist before
  // the first composition for that to work.
  FTimer = new QTimer(this);
  FTimer->setInterval(300);
  GuardedConnect(FTimer, &QTimer::timeout, this, [this] { Tick(); });
}

TMarlevioLetterPanel::~TMarlevioLetterPanel()
{
  // The timer is a child and goes with the widget; the layout must not touch it after.
  PagesFree();
  // The letter's own destructor calls PagesFree once more, and that skips a null timer.
  FTimer = nullptr;
}

void TMarlevioLetterPanel::SetCaption(const QString& value)
{
  FCaption = value;
  // Only the caption strip is repainted; the preview and the rest of the panel stay as they are.
  update(QRect(2, 2, width() - 4, 20));
}

void TMarlevioLetterPanel::SetStyle(TStyle value)
{
  if (FStyle == value)
    return;
  FStyle = value;
  // A new style is composed and shown at once. The letter's other fields are plain members, so a
  // change to them appears only after CreatePreView is called.
  CreatePreView();
}

void TMarlevioLetterPanel::SetFrame(bool value)
{
  if (FFrame == value)
    return;
  FFrame = value;
  update();
}

void TMarlevioLetterPanel::SetPageColor(const QColor& value)
{
  if (FPageColor == value)
    return;
  FPageColor = value;
  update();
}

void TMarlevioLetterPanel::CreatePreView()
{
  BuildPages();
  FPagesIndex = 1;
  ShowPage();
  // Called directly because a letter of one page has just stopped the timer, and the buttons of an
  // earlier, longer letter would otherwise stay visible.
  Tick();
}

void TMarlevioLetterPanel::ShowPage()
{
  if (FPagesCount == 0) {
    FPreViewImage->setPixmap(QPixmap::fromImage(FramedPreview(QImage())));
    DrawCaption(QStringLiteral("Druckvorschau"));
    return;
  }
  // The empty case has to be dealt with before this, since the range 1 to 0 is no valid range for
  // clamp.
  FPagesIndex = std::clamp(FPagesIndex, 1, FPagesCount);
  FPreViewImage->setPixmap(QPixmap::fromImage(FramedPreview(Page(FPagesIndex))));
  DrawCaption(QStringLiteral("Druckvorschau (Seite ") + QString::number(FPagesIndex) + QStringLiteral(" von ")
              + QString::number(FPagesCount) + QLatin1Char(')'));
}

void TMarlevioLetterPanel::ShowPreviousPage()
{
  if (FPagesIndex > 1) {
    --FPagesIndex;
    ShowPage();
  }
  // Updates the buttons now instead of at the next timer beat, up to 300 ms later.
  Tick();
}

void TMarlevioLetterPanel::ShowNextPage()
{
  if (FPagesIndex < FPagesCount) {
    ++FPagesIndex;
    ShowPage();
  }
  Tick();
}

void TMarlevioLetterPanel::Tick()
{
  const bool several = FPagesCount > 1;
  FBtnBack->setVisible(several);
  FBtnNext->setVisible(several);
  // On page 1 of 3 only "next" is enabled, on page 2 both are, on page 3 only "back".
  FBtnBack->SetEnabled(FPagesIndex > 1);
  FBtnNext->SetEnabled(FPagesIndex < FPagesCount);
}

void TMarlevioLetterPanel::DrawCaption(const QString& text) { SetCaption(text); }

void TMarlevioLetterPanel::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  // Fills the whole area first, as the opaque attribute set in the constructor demands; frame and
  // caption go on top.
  p.fillRect(rect(), FPageColor);
  if (FFrame) {
    p.setPen(FrameColour);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  const QRect strip(QPoint(2, 2), QPoint(width() - 3, 20));
  QLinearGradient gradient(strip.topLeft(), strip.bottomLeft());
  gradient.setColorAt(0, CaptionTop);
  gradient.setColorAt(1, CaptionBottom);
  p.fillRect(strip, gradient);
  p.setFont(TahomaFont(8));
  p.setPen(Qt::black);
  p.drawText(strip, Qt::AlignCenter, FCaption);
}

bool TMarlevioLetterPanel::PrintLetter()
{
  {
    const TWaitCursor wait;
    BuildPages();
  }
  // These pointers lead into the current pages, so nothing may rebuild or free them before the
  // last job is done.
  const std::vector<const QPicture*> pages = PageRecordings();
  // The pages keep their proportions on paper as in the saved PDF.
  const auto inShape = [](std::vector<const QPicture*> list) {
    // The list is captured by value: the drawing function keeps its own copy, even when it was
    // made from a temporary list with a single page.
    return [list](QPainter& painter, QPagedPaintDevice& device) { return PlayPrintPagesInShape(painter, device, list); };
  };
  // A PDF file is one document; a printer gets one job per page, as the spooler lists them.
  if (ChosenPrinterName() == PdfPrinterName())
    return PrintDrawingOnChosenPrinter(this, inShape(pages), QStringLiteral("Marlevio-Brief"));
  // The first job that fails ends the run; pages before it have already been handed over.
  for (size_t i = 0; i < pages.size(); ++i)
    if (!PrintDrawingOnChosenPrinter(this, inShape({pages[i]}), QStringLiteral("Marlevio-Brief (%1)").arg(i + 1)))
      return false;
  return !pages.empty();
}

bool TMarlevioLetterPanel::SaveLetter(const QString& saveDirectory)
{
  // The suggested name carries the day, month and two-digit year; the extension is added later
  // from the chosen filter.
  QString start = QStringLiteral("Brief_") + FormatDateTime(QStringLiteral("ddMMyy"), ClockToday());
  if (!saveDirectory.isEmpty())
    start = QDir(saveDirectory).filePath(start);
  // The filter's entries are the kinds in their order.
  int entry = 1;
  const QString chosen = GetSaveFileNameWithFilter(this, QStringLiteral("Brief speichern unter..."), start,
                                                   QString::fromUtf8(LetterSaveFilter), entry);
  if (chosen.isEmpty())
    return false;
  // The dialog reports the filter entry counting from 1, which matches the enum's values.
  // Reordering LetterSaveFilter without the enum would save under the wrong kind.
  const auto kind = TLetterFileKind(entry);
  const QString fileName = LetterFileName(chosen, kind);

  {
    const TWaitCursor wait;
    // Composed before the question below, because the number of pages decides which files will be
    // written.
    BuildPages();
  }
  // The question names a file that will really be replaced, once for all of them.
  for (const QString& file : LetterOutputFiles(fileName, kind, FPagesCount))
    if (QFileInfo::exists(file)) {
      Services().Messages->Beep();
      const int answer = ShowMessageBox(QStringLiteral("Die Datei \"") + file + QStringLiteral("\" existiert bereits! Überschreiben?"),
                                        MB::ICONQUESTION, MB::YESNO);
      // Any answer other than yes leaves without writing. Yes covers every file of this letter, so
      // the search stops at the first one that exists.
      if (answer != ID::YES)
        return false;
      break;
    }

  QString error;
  bool written = false;
  {
    const TWaitCursor wait;
    written = WritePages(fileName, kind, &error);
  }
  // Composing replaced the pages and went back to page 1, so the preview is refreshed whether or
  // not the files could be written.
  ShowPage();
  if (!written) {
    ShowMessageBox(error, MB::ICONSTOP, MB::OK);
    return false;
  }
  return true;
}
