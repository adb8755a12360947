/*
 * Shows recorded print pages in a preview window and leads the print commands from their choice
 * dialogs to it. A command fills the form's public Print fields and runs it modally; the first
 * show event then builds the pages, fits page 1 to the width and starts the timer that keeps the
 * buttons' states current. Paging and fitting both end in ShowCurrentPage, which renders the page
 * at PageIndex for the page widget. That widget passes its mouse events back to the form, which
 * turns them into scrolling. Printing takes the recorded pages, not the image on screen, so the
 * chosen fit does not affect the paper.
 */
#include "PrintUnit.h"

#include "Guard.h"
#include "KVT_Utils.h"
#include "PrintContactLayouts.h"
#include "PrintDialogLook.h"
#include "PrintJob.h"
#include "PrintOptionUnit.h"
#include "PrintTermLayouts.h"
#include "PrintTermsUnit.h"
#include "PrinterChangeUnit.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"
#include "WheelScrollBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

// The page image of the preview: shows the rendered page and hands the mouse to the form.
class TPrintImage : public QWidget {
public:
  explicit TPrintImage(TFormPrint* form, QWidget* parent) : QWidget(parent), FForm(form) {}

  void SetPicture(QImage image)
  {
    FImage = std::move(image);
    update();
  }
  void ClearPicture() { SetPicture(QImage()); }
  const QImage& Picture() const { return FImage; }

protected:
  // Draws the image unscaled at the top left, so it must have been rendered at the widget's size,
  // as ShowCurrentPage does. Without an image the page is plain white.
  void paintEvent(QPaintEvent*) override
  {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!FImage.isNull())
      p.drawImage(0, 0, FImage);
  }
  // Screen positions are passed on because the widget itself moves under the mouse while it is
  // dragged; positions relative to it would shift with every scroll step.
  void mousePressEvent(QMouseEvent* e) override
  {
    Guard([&] { FForm->ImagePrintMouseDown(e->button(), e->globalPosition().toPoint()); });
  }
  void mouseMoveEvent(QMouseEvent* e) override
  {
    Guard([&] { FForm->ImagePrintMouseMove(e->buttons(), e->globalPosition().toPoint()); });
  }
  void mouseReleaseEvent(QMouseEvent*) override
  {
    Guard([&] { FForm->ImagePrintMouseUp(); });
  }

private:
  TFormPrint* FForm;
  QImage FImage;
};

namespace {

constexpr TColor PreviewGround = 0xC5AC94; // $00C5AC94 behind the page

TVistaQuadButton* NewTitleButton(TVistaTitleBar* bar, const QString& hint, const QString& picture)
{
  auto* button = new TVistaQuadButton(bar);
  button->SetCaption(QString());
  button->SetPicIdle(PrintButtonPicture(picture));
  button->setToolTip(hint);
  // The x position is only a start value; VTitlePrintResize places the buttons from the bar's
  // width.
  button->setGeometry(0, 6, 24, 24);
  return button;
}

} // namespace

TFormPrint::TFormPrint(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormPrint"));
  SetHelpContext(this, HelpContext);
  setWindowTitle(QStringLiteral("Druckvorschau"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  SetDialogLook(*this);
  setMinimumSize(500, 500);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  VTitlePrint = new TVistaTitleBar(this);
  VTitlePrint->setFixedHeight(38);
  VTitlePrint->SetStyle(TVistaTitleBar::TStyle::sBLUE);
  column->addWidget(VTitlePrint);
  btnPageBack = NewTitleButton(VTitlePrint, QStringLiteral("Vorherige Seite"), QStringLiteral("BACK"));
  btnPageNext = NewTitleButton(VTitlePrint, QStringLiteral("Nächste Seite"), QStringLiteral("NEXT"));
  btnFitToWin1 = NewTitleButton(VTitlePrint, QStringLiteral("An Fensterbreite anpassen"), QStringLiteral("FITWIDTH"));
  btnFitToWin2 = NewTitleButton(VTitlePrint, QStringLiteral("An Fensterhöhe anpassen"), QStringLiteral("FITHEIGHT"));
  btnFitToWin3 = NewTitleButton(VTitlePrint, QStringLiteral("Keine Anpassung"), QStringLiteral("NOFIT"));
  btnPrint = NewTitleButton(VTitlePrint, QStringLiteral("Drucken"), QStringLiteral("PRINT"));
  btnHelp = NewTitleButton(VTitlePrint, QStringLiteral("Hilfe"), QStringLiteral("HELP"));
  btnClose = NewTitleButton(VTitlePrint, QStringLiteral("Schließen"), QStringLiteral("CLOSE"));
  btnClose->SetCancel(true);
  // The button positions depend on the bar's own width, so its resize events are watched in
  // eventFilter.
  VTitlePrint->installEventFilter(this);

  ScrollBoxPrint = new TWheelScrollBox(this);
  ScrollBoxPrint->setObjectName(QStringLiteral("ScrollBoxPrint"));
  ScrollBoxPrint->setFrameShape(QFrame::NoFrame);
  // The page keeps the size FitPage gives it; a resizable widget would be stretched to the
  // viewport.
  ScrollBoxPrint->setWidgetResizable(false);
  QPalette pal = ScrollBoxPrint->palette();
  pal.setColor(QPalette::Window, TColorToQColor(PreviewGround));
  ScrollBoxPrint->setPalette(pal);
  ScrollBoxPrint->setBackgroundRole(QPalette::Window);
  ScrollBoxPrint->viewport()->setAutoFillBackground(true);
  ScrollBoxPrint->viewport()->setPalette(pal);
  column->addWidget(ScrollBoxPrint, 1);

  // Created without a parent because setWidget hands it over to the scroll box, which then owns
  // it.
  ImagePrint = new TPrintImage(this, nullptr);
  ImagePrint->setObjectName(QStringLiteral("ImagePrint"));
  ScrollBoxPrint->setWidget(ImagePrint);

  Timer1 = new QTimer(this);
  Timer1->setInterval(300);
  GuardedConnect(Timer1, &QTimer::timeout, this, &TFormPrint::Timer1Timer);
  GuardedConnect(btnPageBack, &TVistaQuadButton::OnClick, this, &TFormPrint::btnPageBackClick);
  GuardedConnect(btnPageNext, &TVistaQuadButton::OnClick, this, &TFormPrint::btnPageNextClick);
  GuardedConnect(btnFitToWin1, &TVistaQuadButton::OnClick, this, &TFormPrint::btnFitToWin1Click);
  GuardedConnect(btnFitToWin2, &TVistaQuadButton::OnClick, this, &TFormPrint::btnFitToWin2Click);
  GuardedConnect(btnFitToWin3, &TVistaQuadButton::OnClick, this, &TFormPrint::btnFitToWin3Click);
  GuardedConnect(btnPrint, &TVistaQuadButton::OnClick, this, &TFormPrint::btnPrintClick);
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, &TFormPrint::btnHelpClick);
  GuardedConnect(btnClose, &TVistaQuadButton::OnClick, this, &TFormPrint::btnCloseClick);
  FormCreate();
}

// The child widgets still exist while this body runs, so FormClose may use them. After a normal
// end through done it returns at once.
TFormPrint::~TFormPrint() { FormClose(); }

void TFormPrint::FormCreate()
{
  resize(754, 700);
  Timer1->stop();
}

// Show events can come again, for example when a minimized window is restored. FShown keeps the
// pages from being rebuilt and the view from jumping back to page 1.
void TFormPrint::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  if (!FShown) {
    FShown = true;
    Guard([&] { FormShow(); });
  }
}

// The pages are dropped before the modal run ends, so Pages and ShownPage are of use only while
// the dialog is open. FShown and FClosed are never reset: each showing needs a new form.
void TFormPrint::done(int result)
{
  FormClose();
  QDialog::done(result);
}

bool TFormPrint::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == VTitlePrint && event->type() == QEvent::Resize)
    Guard([&] { VTitlePrintResize(); });
  return QDialog::eventFilter(watched, event);
}

void TFormPrint::resizeEvent(QResizeEvent* e) { QDialog::resizeEvent(e); }

void TFormPrint::FormShow()
{
  VTitlePrint->SetCaption(PrintTitle);
  VTitlePrint->SetLegende(QStringLiteral(" "));
  ScrollBoxPrint->horizontalScrollBar()->setValue(0);
  ScrollBoxPrint->verticalScrollBar()->setValue(0);
  ImagePrint->move(0, 0);
  // A provisional size; FitPage(1) below replaces it.
  ImagePrint->resize(716, 1000);
  ImagePrint->setCursor(GetCursor(LoadHandCursor()));
  {
    // The pages must be built before FitPage, which renders the current one. The block takes the
    // wait cursor back before the window is used.
    const TWaitCursor wait;
    BuildPages();
    FitPage(1);
  }
  // The number of pages is known only after BuildPages; a single page needs no paging buttons.
  btnPageBack->setVisible(PagesCount() > 1);
  btnPageNext->setVisible(PagesCount() > 1);
  Timer1->start();
  ScrollBoxPrint->ActivateMouseScroll();
  ScrollBoxPrint->setFocus();
}

void TFormPrint::BuildPages()
{
  FPages.Clear();
  PageIndex = 1;
  FPages.AddPrintPage(); // page 1 always exists
  // A layout that fails on its data shows the error; the pages built so far stay.
  Guard([&] { RunLayout(); });
  // Stands outside the guard so that the pages of a layout that failed are finished too.
  FPages.FinishPages();
}

void TFormPrint::RunLayout()
{
  // Layouts 1 to 3 are the modes of the terms dialog, 4 to 6 are set by the other commands.
  // Without PrintRows, 5 and 6 draw nothing and leave the first page as it is.
  const auto notice = [this] { PageLimitNotice(); };
  switch (PrintIndex) {
  case 1: PrintTodayTerms(FPages, PrintTermItems, ClockToday()); break;
  case 2: PrintWeekPlan(FPages, PrintWeekDay); break;
  case 3: PrintTermList(FPages, PrintTermsFrom, PrintTermsTo, notice); break;
  case 4: PrintContactSheet(FPages, CurrentContact, SelfDefCaption, SelfDefNames); break;
  case 5:
    if (PrintRows)
      PrintMeetings(FPages, CurrentContact, *PrintRows, PrintSelect, notice);
    break;
  case 6:
    if (PrintRows)
      PrintTasks(FPages, *PrintRows, PrintSelect, ClockToday(), notice);
    break;
  default: break; // one blank page with its footer
  }
}

void TFormPrint::PageLimitNotice()
{
  Services().Messages->Beep();
  // The notice comes while a layout is still running under the wait cursor of FormShow, so the
  // normal cursor is shown for as long as the message box is open.
  const TNormalCursor normal;
  ShowMessageBox(QString::fromUtf8(PageLimitMessage), MB::ICONINFORMATION, MB::OK);
}

// Reached from done and again from the destructor; FClosed lets only the first call do the work.
void TFormPrint::FormClose()
{
  if (FClosed)
    return;
  FClosed = true;
  Timer1->stop();
  ImagePrint->ClearPicture();
  FPages.Clear();
  ScrollBoxPrint->DeactivateMouseScroll();
}

QSize TFormPrint::FormConstrainedResize(const QSize& wanted) { return wanted.expandedTo(QSize(500, 500)); }

QSize TFormPrint::ImageSize() const { return ImagePrint->size(); }
const QImage& TFormPrint::ShownPage() const { return ImagePrint->Picture(); }

// Modes 1 and 2 leave 4 pixels of the box free and derive the other side from the page's aspect. A
// box 754 wide gives 750 x 1039 in mode 1; a box 604 high gives 433 x 600 in mode 2. Any other
// mode gives the natural size.
QSize TFormPrint::FitPageSize(int mode, const QSize& box)
{
  switch (mode) {
  case 1: {
    const int w = box.width() - 4;
    return {w, int(RoundHalfEven(w / PageAspect))};
  }
  case 2: {
    const int h = box.height() - 4;
    return {int(RoundHalfEven(h * PageAspect)), h};
  }
  default: return {PrintPageWidth, PrintPageHeight};
  }
}

// Measures the scroll box when called. A later resize of the window does not fit the page again;
// the timer then enables the fit buttons for the user to do so.
void TFormPrint::FitPage(int mode)
{
  ScrollBoxPrint->horizontalScrollBar()->setValue(0);
  ScrollBoxPrint->verticalScrollBar()->setValue(0);
  ImagePrint->move(0, 0);
  // The old image was rendered for the old size, so it goes before the widget changes.
  ImagePrint->ClearPicture();
  // A box of 4 pixels or less would give an empty or negative size, hence the minimum of 1 x 1.
  ImagePrint->resize(FitPageSize(mode, ScrollBoxPrint->size()).expandedTo(QSize(1, 1)));
  ShowCurrentPage();
}

void TFormPrint::ShowCurrentPage()
{
  const TWaitCursor wait;
  ScrollBoxPrint->horizontalScrollBar()->setValue(0);
  ScrollBoxPrint->verticalScrollBar()->setValue(0);
  ImagePrint->move(0, 0);
  if (PageIndex < 1 || PageIndex > PagesCount())
    return;
  // Played at the shown size: a full-size page scaled down afterwards took ten to twenty
  // times as long.
  ImagePrint->SetPicture(RenderPrintPage(FPages.Page(PageIndex), ImagePrint->size()));
}

// Polls every 300 ms because paging, fitting and resizing the window all change these conditions.
// A fit button is off when a click would change nothing: with a box 754 wide and an image 750
// wide, the width button is disabled. The 4 must match the margin in FitPageSize.
void TFormPrint::Timer1Timer()
{
  const QSize box = ScrollBoxPrint->size();
  const QSize image = ImagePrint->size();
  const auto apply = [](TVistaQuadButton* b, bool on) {
    if (b->Enabled() != on)
      b->SetEnabled(on);
  };
  apply(btnPageBack, PageIndex > 1);
  apply(btnPageNext, PageIndex < PagesCount());
  apply(btnFitToWin1, box.width() != image.width() + 4);
  apply(btnFitToWin2, box.height() != image.height() + 4);
  apply(btnFitToWin3, image != QSize(PrintPageWidth, PrintPageHeight));
}

// Works from right to left, each button placed from the one before, so the order matters. Steps of
// 28 keep a group together and steps of 38 separate groups: at a width of 754 the buttons stand at
// 724, 696, 658, 620, 592, 564, 526 and 498.
void TFormPrint::VTitlePrintResize()
{
  const int w = VTitlePrint->width();
  btnClose->move(w - 30, 6);
  btnHelp->move(btnClose->x() - 28, 6);
  btnPrint->move(btnHelp->x() - 38, 6);
  btnFitToWin3->move(btnPrint->x() - 38, 6);
  btnFitToWin2->move(btnFitToWin3->x() - 28, 6);
  btnFitToWin1->move(btnFitToWin2->x() - 28, 6);
  btnPageNext->move(btnFitToWin1->x() - 38, 6);
  btnPageBack->move(btnPageNext->x() - 28, 6);
}

// The limit is tested here as well because the timer may disable the button up to 300 ms late.
void TFormPrint::btnPageBackClick()
{
  if (PageIndex > 1) {
    --PageIndex;
    ShowCurrentPage();
  }
}

void TFormPrint::btnPageNextClick()
{
  if (PageIndex < PagesCount()) {
    ++PageIndex;
    ShowCurrentPage();
  }
}

void TFormPrint::btnPrintClick()
{
  if (ChoosePrinter(this))
    PrintAllPages();
}

bool TFormPrint::PrintAllPages() { return PrintPagesOnChosenPrinter(this, FPages.PageList(), PrintJobTitle(PrintIndex)); }

void TFormPrint::btnHelpClick() { ShowHelpTopic(HelpContext); }

void TFormPrint::btnCloseClick() { done(MR::Cancel); }

void TFormPrint::reject() { done(MR::Cancel); }

void TFormPrint::ImagePrintMouseDown(Qt::MouseButton, const QPoint& screenPos) { FLastDown = screenPos; }

void TFormPrint::ImagePrintMouseMove(Qt::MouseButtons buttons, const QPoint& screenPos)
{
  if (!(buttons & Qt::LeftButton) || FLastDown.x() < 0)
    return;
  // Dragging up scrolls down: the page follows the hand.
  ScrollBoxPrint->verticalScrollBar()->setValue(ScrollBoxPrint->verticalScrollBar()->value() + FLastDown.y() -
                                                screenPos.y());
  ScrollBoxPrint->horizontalScrollBar()->setValue(ScrollBoxPrint->horizontalScrollBar()->value() +
                                                  FLastDown.x() - screenPos.x());
  // Moves the starting point along, so each event adds only the distance since the last one. A
  // press at y 300 and moves to 280 and 270 scroll down by 20 and then by 10.
  FLastDown = screenPos;
}

void TFormPrint::ImagePrintMouseUp() { FLastDown = QPoint(-1, -1); }

// --- The print commands of the main window ---

void RunTermPrint(QWidget* parent, const QDate& planDate, const QStringList& todayItems)
{
  // The inner block destroys the choice dialog before the preview opens, so only the mode is
  // carried over. It is used directly as PrintIndex, so the dialog's modes and layouts 1 to 3 must
  // keep the same numbers.
  int mode = 0;
  {
    TFormPrintTerms terms(parent);
    if (Services().Dialogs->RunModal(terms) != MR::OK)
      return;
    mode = terms.PrintTermsMode;
  }
  TFormPrint print(parent);
  print.PrintTitle = QStringLiteral("Termine drucken");
  print.PrintIndex = mode;
  if (mode == 2)
    print.PrintWeekDay = planDate;
  print.PrintTermItems = todayItems;
  Services().Dialogs->RunModal(print);
}

void RunContactPrint(QWidget* parent)
{
  TFormPrint print(parent);
  print.PrintTitle = QStringLiteral("Kontaktdaten drucken");
  print.PrintIndex = 4;
  Services().Dialogs->RunModal(print);
}

namespace {

void RunListPrint(QWidget* parent, const IPrintRowSource& rows, const QString& title, int helpMode, int index)
{
  // With no row selected there is nothing to ask, and the print starts with PrintSelect false.
  // Otherwise option mode 1 restricts it to the selected rows.
  bool select = false;
  if (rows.AnyRowSelected()) {
    TFormPrintOption option(parent);
    option.PrintOptionTitle->SetCaption(title);
    option.PrintHelpMode = helpMode;
    if (Services().Dialogs->RunModal(option) != MR::OK)
      return;
    select = option.PrintOptionMode == 1;
  }
  TFormPrint print(parent);
  print.PrintTitle = title;
  print.PrintSelect = select;
  print.PrintIndex = index;
  // Only the address is kept, so the rows must stay alive until the modal run has ended.
  print.PrintRows = &rows;
  Services().Dialogs->RunModal(print);
}

} // namespace

void RunMeetPrint(QWidget* parent, const IPrintRowSource& rows)
{
  // The last two numbers are the option dialog's help mode and the layout. They do not run in
  // parallel: 2 goes with layout 5 here, 1 with layout 6 for the tasks.
  RunListPrint(parent, rows, QStringLiteral("Dokumentation drucken"), 2, 5);
}

void RunTaskPrint(QWidget* parent, const IPrintRowSource& rows)
{
  RunListPrint(parent, rows, QStringLiteral("Aufgaben drucken"), 1, 6);
}
