// The appointments tab: today's list on the left, the week planner in the middle, the
// three month pages on the right, and every appointments command. The planner never
// writes the file; the handlers here write through the record layer and then bring the
// views up to date, always planner first, then the month pages, today's list, its legend.
#include "MarlevioUnit.h"

#include "DataFolderLock.h"
#include "FolderWait.h"
#include "Errors.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "KVTSnapLine.h"
#include "KVT_Utils.h"
#include "MarlevioCalPage.h"
#include "MarlevioList.h"
#include "PaneSplitter.h"
#include "PrintUnit.h"
#include "Services.h"
#include "TermEditUnit.h"
#include "TermNewUnit.h"
#include "TermSearchUnit.h"
#include "TermView.h"
#include "TermsCheckUnit.h"
#include "TermsCleanerUnit.h"
#include "TermsConfigUnit.h"
#include "VarUnit.h"
#include "VistaMenu.h"
#include "VistaTitleBar.h"
#include "VistaToolBar.h"
#include "VistaToolButton16.h"
#include "WeekPlanner.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPolygon>
#include <QTimer>
#include <QVBoxLayout>
#include <QPointer>
#include <QWindow>

#include <functional>

namespace {

// Once the new week is on the screen, the weeks either side are read ahead, so the next
// step by a week button has its records at hand (off the way from the click to the
// pixels); TermsBetween takes them only while the file has not changed.
void ReadNeighbourWeeksAhead(QWidget* window, TWeekPlanner* planner)
{
  RunAfterPaint(window, [planner = QPointer<TWeekPlanner>(planner)] {
    if (!planner || planner->IsLoadedTermine())
      return;
    const int days = planner->ViewMode() == TPlanViewMode::vmDay ? 1 : 7;
    const QDate first = planner->FirstDateOfView();
    const QDate last = planner->LastDateOfView();
    ReadTermsAhead({{first.addDays(days), last.addDays(days)}, {first.addDays(-days), last.addDays(-days)}});
  });
}

constexpr char DeleteTermQuestion[] = "Soll dieser Termin wirklich entfernt werden?";
constexpr TColor CalPageColor = 16314087; // red 231, green 238, blue 248
constexpr int CalPagesWidth = 172;
constexpr int TermsListMinWidth = 150;
constexpr int TermsListMaxWidth = 400;
constexpr int CalPageLeft = 10;
constexpr int CalPageTop = 6;
// From this size on the appointment file is read after the main window is on the screen.
constexpr qint64 DeferredFillBytes = qint64(5000) * TTermData::Size;

// The navigation buttons carry symbols drawn here: an arrow to the left or right, or a
// dot for "now". Magenta is the key colour the buttons leave out.
enum class TNavSymbol { Back, Now, Next };

QImage NavSymbol(TNavSymbol kind)
{
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1E, 0x4E, 0x9A));
  switch (kind) {
  case TNavSymbol::Back: p.drawPolygon(QPolygon({QPoint(11, 3), QPoint(11, 13), QPoint(4, 8)})); break;
  case TNavSymbol::Next: p.drawPolygon(QPolygon({QPoint(5, 3), QPoint(5, 13), QPoint(12, 8)})); break;
  case TNavSymbol::Now: p.drawEllipse(QRect(4, 4, 8, 8)); break;
  }
  p.end();
  return image;
}

bool AskDeleteTerm()
{
  PlayWarningSound();
  return ShowMessageBox(QString::fromUtf8(DeleteTermQuestion), MB::ICONQUESTION, MB::YESNO) == ID::YES;
}

// The date an appointment record names; invalid when its text is no date.
QDate RecordDate(const QString& text)
{
  QDate date;
  return TryStrToDate(text, date) ? date : QDate();
}

QDate MonthStep(int year, int month, int by)
{
  return QDate(year, month, 1).addMonths(by);
}

// Return and Delete of today's list reach the main window's handler; other keys stay
// the list's own.
class TTermsListKeys : public QObject {
public:
  TTermsListKeys(TFormMarlevio* form, QObject* parent) : QObject(parent), FForm(form) {}

protected:
  bool eventFilter(QObject* watched, QEvent* e) override
  {
    if (e->type() != QEvent::KeyPress)
      return QObject::eventFilter(watched, e);
    bool handled = false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    Guard([&] { handled = FForm->TermsListKeyDown(key); });
    return handled;
  }

private:
  TFormMarlevio* FForm;
};

// Calls back once when the main window has been painted for the first time (its first
// expose has been handled), then removes itself.
class TFirstExpose : public QObject {
public:
  TFirstExpose(QWindow* window, std::function<void()> then) : QObject(window), FThen(std::move(then)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* e) override
  {
    if (e->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      // Queued: the expose paints the window when this filter has returned.
      QTimer::singleShot(0, parent(), FThen);
      deleteLater();
    }
    return QObject::eventFilter(watched, e);
  }

private:
  std::function<void()> FThen;
};

} // namespace

void TFormMarlevio::BuildTermine()
{
  auto* row = new QHBoxLayout(PanelWeekPlan);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  PanelTermsList = NewPane(PanelWeekPlan, VTitleTermsList, QStringLiteral("Aktuelle Termine"),
                           QStringLiteral("Es liegen keine Termine vor"), QStringLiteral("TERM_NEW"));
  PanelTermsList->setObjectName(QStringLiteral("PanelTermsList"));
  PanelTermsList->setFixedWidth(200);
  auto* listArea = PanelTermsList->findChild<QFrame*>(QStringLiteral("PaneArea"));
  auto* listColumn = new QVBoxLayout(listArea);
  listColumn->setContentsMargins(1, 0, 1, 1);
  TermsList = new TMarlevioList(listArea);
  TermsList->setObjectName(QStringLiteral("TermsList"));
  TermsList->setFrameShape(QFrame::NoFrame);
  // All rows white here; the list class shades every second one unless told not to.
  TermsList->SetDrawMods(false);
  listColumn->addWidget(TermsList);
  row->addWidget(PanelTermsList);

  // Today's list is as wide as the user dragged it last (SPLITTER Terms); the planner
  // keeps room for its columns.
  SplitterTermsList = new TPaneSplitter(PanelWeekPlan, PanelTermsList, TAlign::alLeft);
  SplitterTermsList->setObjectName(QStringLiteral("SplitterTermsList"));
  // Never so narrow that the title's legend is cut; the longest one is that of no
  // appointment, which the title holds now.
  SplitterTermsList->SetRange(qMax(TermsListMinWidth, VTitleTermsList->LegendeRect().right() + 1 + 6),
                              TermsListMaxWidth);
  row->addWidget(SplitterTermsList);

  PanelPlanner = new QWidget(PanelWeekPlan);
  PanelPlanner->setObjectName(QStringLiteral("PanelPlanner"));
  auto* plannerColumn = new QVBoxLayout(PanelPlanner);
  plannerColumn->setContentsMargins(0, 0, 0, 0);
  plannerColumn->setSpacing(2);
  // The buttons stand in a strip of their own over the planner: on its caption they would
  // hide the caption's text, which starts at the left.
  auto* buttonStrip = new QWidget(PanelPlanner);
  buttonStrip->setObjectName(QStringLiteral("PlannerButtons"));
  plannerColumn->addWidget(buttonStrip);
  TermWeekPlan = new TWeekPlanner(PanelPlanner);
  TermWeekPlan->setObjectName(QStringLiteral("TermWeekPlan"));
  plannerColumn->addWidget(TermWeekPlan, 1);
  row->addWidget(PanelPlanner, 1);

  // The view buttons at the planner's left, the week buttons at its right (kept there by
  // TermWeekPlanResize).
  auto button = [buttonStrip](TVistaToolButton16*& b, const QString& caption, const QImage& symbol,
                              const QString& hint, int tag) {
    b = new TVistaToolButton16(buttonStrip);
    b->SetCaption(caption);
    b->SetSymbol(symbol);
    b->SetHint(hint);
    b->SetShowHint(true);
    b->SetTag(tag);
    b->resize(b->ButtonSize());
  };
  button(btnViewDayPlan, QStringLiteral("Tagesansicht"), QImage(), QString(), 0);
  button(btnViewWorkWeekPlan, QStringLiteral("Arbeitswoche"), QImage(), QString(), 1);
  button(btnViewCompleteWeekPlan, QStringLiteral("Ganze Woche"), QImage(), QString(), 2);
  int x = 0;
  for (TVistaToolButton16* b : {btnViewDayPlan, btnViewWorkWeekPlan, btnViewCompleteWeekPlan}) {
    b->move(x, 0);
    x += b->width() + 2;
  }
  button(btnWeekBack, QString(), NavSymbol(TNavSymbol::Back), QStringLiteral("1 Woche zurück"), 0);
  button(btnWeekNow, QString(), NavSymbol(TNavSymbol::Now), QStringLiteral("Aktuelle Woche"), 0);
  button(btnWeekNext, QString(), NavSymbol(TNavSymbol::Next), QStringLiteral("1 Woche vor"), 0);
  buttonStrip->setFixedHeight(btnViewDayPlan->height());

  PanelCalPages = new QFrame(PanelWeekPlan);
  PanelCalPages->setObjectName(QStringLiteral("PanelCalPages"));
  PanelCalPages->setStyleSheet(QStringLiteral("QFrame#PanelCalPages { background: white; border: 1px solid #9CB8DE; }"));
  PanelCalPages->setFixedWidth(CalPagesWidth);
  auto calButton = [this](TVistaToolButton16*& b, TNavSymbol symbol, const QString& hint) {
    b = new TVistaToolButton16(PanelCalPages);
    b->SetSymbol(NavSymbol(symbol));
    b->SetHint(hint);
    b->SetShowHint(true);
    b->resize(b->ButtonSize());
  };
  calButton(btnCalBack, TNavSymbol::Back, QStringLiteral("1 Monat zurück"));
  calButton(btnCalNow, TNavSymbol::Now, QStringLiteral("Aktueller Monat"));
  calButton(btnCalNext, TNavSymbol::Next, QStringLiteral("1 Monat vor"));
  // Folds the month pages away to the right and back; the planner takes the room.
  SnapLine_Calendars = NewSnapLine(PanelCalPages, QStringLiteral("SnapLine_Calendars"),
                                   QStringLiteral("Monatskalender ausblenden"),
                                   QStringLiteral("Monatskalender einblenden"));
  row->addSpacing(4);
  row->addWidget(PanelCalPages);

  WireTermine();
}

TPaneSplitter* TFormMarlevio::NewPaneBar(QWidget* parent, QWidget* pane, TAlign side, const QString& objectName,
                                         int minimum, int maximum, int size)
{
  auto* bar = new TPaneSplitter(parent, pane, side);
  bar->setObjectName(objectName);
  bar->SetRange(minimum, maximum);
  bar->SetPaneSize(size);
  return bar;
}

TKVTSnapLine* TFormMarlevio::NewSnapLine(QWidget* pane, const QString& objectName, const QString& foldHint,
                                         const QString& unfoldHint)
{
  auto* line = new TKVTSnapLine(pane);
  line->setObjectName(objectName);
  line->SetAlignSnap(TAlign::alLeft);
  TSnapLineColors& colors = line->SnapColors();
  colors.SetStartColor(0xFFE6D5);
  colors.SetEndColor(0xFFD0AE);
  colors.SetHoverStartColor(0xFFE0CC);
  colors.SetHoverEndColor(0xFFC295);
  colors.SetArrowColor(0x7C5E4B);
  colors.SetArrowHoverColor(0x000000);
  colors.SetCaptionBackColor(0xF3F1EF);
  colors.SetLineColor(0xA6988E);
  colors.SetFontColor(0x000000);
  line->SetUnSnappedHint(foldHint);
  line->SetSnappedHint(unfoldHint);
  line->setToolTip(foldHint);
  return line;
}

TKVTSnapLine* TFormMarlevio::NewPaneSnapLine(QWidget* pane, const QString& objectName, const QString& foldHint,
                                             const QString& unfoldHint)
{
  TKVTSnapLine* line = NewSnapLine(pane, objectName, foldHint, unfoldHint);
  pane->layout()->setContentsMargins(line->SnapSize(), 0, 0, 0);
  line->SetOnChange([pane, line](QObject*) {
    for (int i = 0; i < pane->layout()->count(); ++i)
      if (QWidget* w = pane->layout()->itemAt(i)->widget())
        w->setVisible(!line->IsSnapped());
    line->raise();
  });
  line->raise();
  return line;
}

void TFormMarlevio::WireTermine()
{
  FTermFileWatch.setInterval(TermFileWatchMs);
  GuardedConnect(&FTermFileWatch, &QTimer::timeout, this, [this] { TermFileWatchTimer(); });
  FTermFileWatch.start();
  for (TVistaToolButton16* b : {btnViewDayPlan, btnViewWorkWeekPlan, btnViewCompleteWeekPlan})
    b->SetOnClick([this, b](QObject*) { Guard([&] { SetPlanViewMode(b->Tag()); }); });
  btnWeekBack->SetOnClick([this](QObject*) { Guard([this] { btnWeekBackClick(); }); });
  btnWeekNow->SetOnClick([this](QObject*) { Guard([this] { btnWeekNowClick(); }); });
  btnWeekNext->SetOnClick([this](QObject*) { Guard([this] { btnWeekNextClick(); }); });
  btnCalBack->SetOnClick([this](QObject*) { Guard([this] { btnCalBackClick(); }); });
  btnCalNow->SetOnClick([this](QObject*) { Guard([this] { btnCalNowClick(); }); });
  btnCalNext->SetOnClick([this](QObject*) { Guard([this] { btnCalNextClick(); }); });

  GuardedConnect(TermsList, &QListWidget::itemDoubleClicked, this, [this] { TermsListDblClick(); });
  TermsList->installEventFilter(new TTermsListKeys(this, TermsList));

  // The boxes the planner hands over live until its next reload; every handler copies
  // what it needs before it reloads.
  auto box = [](QObject* sender) { return dynamic_cast<TTerminItem*>(sender); };
  TermWeekPlan->OnDataFromDblClick = [this](QObject*) { Guard([this] { TermWeekPlanDataFromDblClick(); }); };
  TermWeekPlan->OnTerminDblClick = [this](TTerminItem* t) { Guard([&] { TermWeekPlanTerminDblClick(t); }); };
  TermWeekPlan->OnPopupMenuTerminAdd = [this](QObject*) { Guard([this] { mTermAddClick(); }); };
  TermWeekPlan->OnPopupMenuTerminEdit = [this, box](QObject* s) {
    Guard([&] { TermWeekPlanTerminDblClick(box(s)); });
  };
  TermWeekPlan->OnPopupMenuTerminDelete = [this, box](QObject* s) {
    Guard([&] { TermWeekPlanPopupMenuTerminDelete(box(s)); });
  };
  TermWeekPlan->OnTerminAfterDrag = [this](TTerminItem* t) { Guard([&] { TermWeekPlanTerminAfterDrag(t); }); };
  TermWeekPlan->OnTerminAfterResize = TermWeekPlan->OnTerminAfterDrag;
  TermWeekPlan->OnResize = [this] { Guard([this] { TermWeekPlanResize(); }); };
  TermWeekPlanResize();
}

void TFormMarlevio::InitTermine()
{
  TermWeekPlan->SetPlanDate(ClockToday());
  TermWeekPlan->SetRegion(HolidayRegion);
  TermWeekPlan->SetSpecialDays(ShowSpecialDays);
  TermWeekPlan->ActualTimeScroll();
  if (PlannerHintDesign == 1)
    TermWeekPlan->SetHintDesign(TPlanHintDesign::hdBlue);
  else if (PlannerHintDesign == 2)
    TermWeekPlan->SetHintDesign(TPlanHintDesign::hdGray);
  TermWeekPlan->SetAutoFocused(PlannerAutoFocus);
  // As a pair: the stored range is taken whatever range the planner has now.
  TermWeekPlan->SetWorkHours(WorkStart, WorkEnd);
  TermWeekPlan->show();
  SplitterTermsList->SetPaneSize(Settings.SplitterTerms);
  if (ShowTermsList != PanelTermsList->isVisibleTo(PanelWeekPlan)) {
    SplitterTermsList->setVisible(ShowTermsList);
    PanelTermsList->setVisible(ShowTermsList);
  }
  if (ShowCalPages != PanelCalPages->isVisibleTo(PanelWeekPlan))
    PanelCalPages->setVisible(ShowCalPages);

  FTermViewsPending = QFileInfo(TermFileName).size() >= DeferredFillBytes;
  // Each view reads the appointment file. A read that fails leaves its view empty and is
  // shown once; the window is whole either way, so every command finds its controls.
  QString failure;
  auto fill = [&failure](const std::function<void()>& step) {
    try {
      step();
    } catch (const Exception& e) {
      if (failure.isEmpty())
        failure = e.Message();
    }
  };
  fill([this] { CreateCalendarPages(); });
  fill([this] { SetPlanViewMode(PlanViewMode); });
  if (!FTermViewsPending) {
    fill([this] { FillTodayTerms(*TermsList); });
    UpdateTermsLegend();
  }
  if (!failure.isEmpty())
    ShowDefaultError(failure);
  else if (!FTermViewsPending)
    ReportDamagedTerms();
}

void TFormMarlevio::StartTermViews()
{
  if (!FTermViewsPending || FTermViewsQueued)
    return;
  FTermViewsQueued = true;
  const auto fill = [this] { Guard([this] { FillTermViews(); }); };
  // The program's start shows the window after this step (the password comes first): the
  // choice waits for the next pass, when the window is on its way to the screen, so the
  // first paint never waits for the file.
  QTimer::singleShot(0, this, [this, fill] {
    QWindow* window = windowHandle();
    if (window && isVisible() && !window->isExposed())
      window->installEventFilter(new TFirstExpose(window, fill));
    else
      fill();
  });
}

void TFormMarlevio::FillTermViews()
{
  if (!FTermViewsPending)
    return;
  FTermViewsPending = false;
  RefreshAllTerms();
  if (ContactListPending())
    RunAfterPaint(this, [this] { EnsureContactList(); });
  BuildTabsAfterPaint();
}

void TFormMarlevio::ReloadPlanner()
{
  if (!FTermViewsPending)
    FillWeekPlanner(*TermWeekPlan);
}

void TFormMarlevio::ReportDamagedTerms()
{
  const int n = DamagedTermCount();
  if (n > 0)
    Services().Messages->MessageDlg(DamagedTermsNotice(n), TMsgDlgType::mtWarning, MB::OK);
}

bool TFormMarlevio::TermsListSelected() const
{
  if (!TermsList)
    return false;
  const QListWidgetItem* item = TermsList->currentItem();
  return item && item->isSelected();
}

// --- Refreshing the views ---

void TFormMarlevio::RefreshAllTerms()
{
  FillWeekPlanner(*TermWeekPlan);
  for (int i = 1; i <= 3; ++i)
    MarkCalendarPage(*CalenderPage[i]);
  FillTodayTerms(*TermsList);
  UpdateTermsLegend();
  FShownTermLoads = TermView().Loads();
  ReportDamagedTerms();
}

void TFormMarlevio::TermFileWatchTimer()
{
  // A drag in the planner holds its box until the button is released: no refill under it.
  if (FTermViewsPending || QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
      QGuiApplication::mouseButtons() != Qt::NoButton)
    return;
  TTermView& view = TermView();
  // The tick runs on the window's thread every half second: a folder lock waited for here
  // would stop the window for the whole wait at every tick while another program works in
  // the folder (a second user's backup on a shared folder). So the file's stamp is looked
  // at first, and only a moved one is read, under the lock, once nobody else holds it.
  // This program's own writes are told to the view and refreshed by their command; a load
  // by another of this program's reads since the last look is shown all the same.
  if (view.StampMoved()) {
    if (TDataFolderLock::TryLockNow(TermFileName).State != TDataFolderLock::TTry::TState::Free)
      return;
    // Taken by another program after that look: the next tick looks again, no wait shown.
    const TQuietFolderWait quiet;
    try {
      view.Refresh();
    } catch (const Exception&) {
      return;
    }
  }
  if (view.Loads() == FShownTermLoads)
    return;
  // As RefreshAllTerms, without the damaged records' box: nobody asked for this refresh.
  FillWeekPlanner(*TermWeekPlan);
  for (int i = 1; i <= 3; ++i)
    MarkCalendarPage(*CalenderPage[i]);
  FillTodayTerms(*TermsList);
  UpdateTermsLegend();
  FShownTermLoads = view.Loads();
}

void TFormMarlevio::RefreshTermViews(const QDate& D, bool reloadPlanner, const QDate& before)
{
  if (reloadPlanner)
    FillWeekPlanner(*TermWeekPlan);
  // The month the appointment left loses its mark as well, not only at the next full
  // refresh.
  const auto shows = [](const TMarlevioCalPage* page, const QDate& d) {
    return d.isValid() && page->Month() == d.month() && page->Year() == d.year();
  };
  for (int i = 1; i <= 3; ++i)
    if (shows(CalenderPage[i], D) || shows(CalenderPage[i], before))
      MarkCalendarPage(*CalenderPage[i]);
  FillTodayTerms(*TermsList);
  UpdateTermsLegend();
  if (reloadPlanner)
    FShownTermLoads = TermView().Loads();
  ReportDamagedTerms();
}

void TFormMarlevio::UpdateTermsLegend()
{
  VTitleTermsList->SetLegende(TermsLegendText(TermsList->count()));
}

// --- Commands of the tool bar ---

void TFormMarlevio::NewTermAt(const QDate& date, const QTime& time)
{
  TFormTermNew dlg(this);
  dlg.NewTermDate = date;
  dlg.NewTermTime = time;
  if (Services().Dialogs->RunModal(dlg) != MR::OK)
    return;
  dlg.hide();
  RefreshAllTerms();
}

void TFormMarlevio::mTermAddClick()
{
  const QTime now = ClockNow().time();
  QTime rounded = now;
  TWeekPlanner::RoundATimeMinutes(now, rounded);
  NewTermAt(ClockToday(), rounded);
}

void TFormMarlevio::mTermSearchClick()
{
  TFormTermSearch dlg(this);
  Services().Dialogs->RunModal(dlg);
  if (!dlg.SearchTermsChange)
    return;
  dlg.hide();
  RefreshAllTerms();
}

void TFormMarlevio::mTermPrintClick()
{
  RunTermPrint(this, TermWeekPlan->PlanDate(), TermsList->Items());
}

void TFormMarlevio::mTermCleanClick()
{
  TFormTermsCleaner dlg(this);
  if (Services().Dialogs->RunModal(dlg) != MR::OK)
    return;
  dlg.hide();
  RefreshAllTerms();
}

void TFormMarlevio::mTermDeleteClick()
{
  if (!TermsListSelected())
    return;
  const QString id = TermsList->currentItem()->text().left(6);
  if (!AskDeleteTerm())
    return;
  if (!LoadTerm(id)) {
    // Removed meanwhile (by the reminder, say): the list shows what is no longer there.
    RefreshAllTerms();
    return;
  }
  const QDate D = RecordDate(CurrentTerm.Termin_Date);
  DeleteTerm(id);
  RefreshTermViews(D, true);
}

void TFormMarlevio::mTermConfigClick()
{
  TFormTermsConfig dlg(this);
  if (Services().Dialogs->RunModal(dlg) != MR::OK)
    return;
  ApplyTermsSettings();
}

void TFormMarlevio::ApplyTermsSettings()
{
  TermWeekPlan->SetRegion(HolidayRegion);
  TermWeekPlan->SetSpecialDays(ShowSpecialDays);
  for (int i = 1; i <= 3; ++i) {
    CalenderPage[i]->SetRegion(HolidayRegion);
    MarkCalendarPage(*CalenderPage[i]);
  }
  if (PlannerHintDesign == 1)
    TermWeekPlan->SetHintDesign(TPlanHintDesign::hdBlue);
  else if (PlannerHintDesign == 2)
    TermWeekPlan->SetHintDesign(TPlanHintDesign::hdGray);
  if (ShowTermsList != PanelTermsList->isVisibleTo(PanelWeekPlan)) {
    SplitterTermsList->setVisible(ShowTermsList);
    PanelTermsList->setVisible(ShowTermsList);
  }
  if (ShowCalPages != PanelCalPages->isVisibleTo(PanelWeekPlan))
    PanelCalPages->setVisible(ShowCalPages);
  TermWeekPlan->SetAutoFocused(PlannerAutoFocus);
  // One call for both ends: taken one after the other, a new start at or above the old
  // end would be refused and only the end would change.
  TermWeekPlan->SetWorkHours(WorkStart, WorkEnd);
  TermWeekPlan->RepaintPlanner(false);
}

void TFormMarlevio::CheckExpiredTerms()
{
  RunTermsCheck(this, [this] { mTermCleanClick(); });
}

// --- Planner views and navigation ---

void TFormMarlevio::SetPlanViewMode(int Mode)
{
  if (TermWeekPlan->IsLoadedTermine())
    return;
  try {
    btnViewDayPlan->SetDowned(Mode == 0);
    btnViewWorkWeekPlan->SetDowned(Mode == 1);
    btnViewCompleteWeekPlan->SetDowned(Mode == 2);
    const bool day = Mode == 0;
    btnWeekBack->SetHint(day ? QStringLiteral("1 Tag zurück") : QStringLiteral("1 Woche zurück"));
    btnWeekNow->SetHint(day ? QStringLiteral("Heute") : QStringLiteral("Aktuelle Woche"));
    btnWeekNext->SetHint(day ? QStringLiteral("1 Tag vor") : QStringLiteral("1 Woche vor"));
    if (Mode >= 0 && Mode <= 2) {
      TermWeekPlan->SetViewMode(static_cast<TPlanViewMode>(Mode));
      PlanViewMode = Mode;
    }
  } catch (...) {
    // The planner shows the file again also when one of the steps failed.
    ReloadPlanner();
    throw;
  }
  ReloadPlanner();
}

void TFormMarlevio::btnWeekBackClick()
{
  const int days = TermWeekPlan->ViewMode() == TPlanViewMode::vmDay ? 1 : 7;
  {
    const TWeekPlanner::TUpdateBatch batch(*TermWeekPlan);
    TermWeekPlan->SetPlanDate(TermWeekPlan->PlanDate().addDays(-days));
    FillWeekPlanner(*TermWeekPlan);
  }
  ReadNeighbourWeeksAhead(this, TermWeekPlan);
}

void TFormMarlevio::btnWeekNextClick()
{
  const int days = TermWeekPlan->ViewMode() == TPlanViewMode::vmDay ? 1 : 7;
  {
    const TWeekPlanner::TUpdateBatch batch(*TermWeekPlan);
    TermWeekPlan->SetPlanDate(TermWeekPlan->PlanDate().addDays(days));
    FillWeekPlanner(*TermWeekPlan);
  }
  ReadNeighbourWeeksAhead(this, TermWeekPlan);
}

void TFormMarlevio::btnWeekNowClick()
{
  const TWeekPlanner::TUpdateBatch batch(*TermWeekPlan);
  TermWeekPlan->SetPlanDate(ClockToday());
  FillWeekPlanner(*TermWeekPlan);
}

void TFormMarlevio::TermWeekPlanResize()
{
  const int w = TermWeekPlan->width();
  btnWeekNext->move(w - btnWeekNext->width() - 2, btnWeekNext->y());
  btnWeekNow->move(btnWeekNext->x() - btnWeekNow->width() - 2, btnWeekNow->y());
  btnWeekBack->move(btnWeekNow->x() - btnWeekBack->width() - 2, btnWeekBack->y());
}

// --- Month pages ---

TMarlevioCalPage* TFormMarlevio::CalendarPage(int i) const
{
  return i >= 1 && i <= 3 ? CalenderPage[i] : nullptr;
}

void TFormMarlevio::CreateCalendarPages()
{
  QDate month = MonthStep(ClockToday().year(), ClockToday().month(), -1);
  int top = CalPageTop;
  for (int i = 1; i <= 3; ++i) {
    auto* page = new TMarlevioCalPage(PanelCalPages);
    CalenderPage[i] = page;
    page->setObjectName(QStringLiteral("CalenderPage%1").arg(i));
    page->SetFrame(true);
    page->SetPageColor(CalPageColor);
    page->SetRegion(HolidayRegion);
    page->resize(page->sizeHint());
    page->move(CalPageLeft, top);
    GuardedConnect(page, &TMarlevioCalPage::OnItemClick, this, [this, page] { CalendarPageDayClick(page); });
    page->show();
    page->SetMonth(month.month());
    page->SetYear(month.year());
    month = month.addMonths(1);
    top += page->height() + 2;
  }
  TMarlevioCalPage* first = CalenderPage[1];
  TMarlevioCalPage* last = CalenderPage[3];
  btnCalNext->move(CalPageLeft + first->width() - btnCalNext->width(), last->y() + last->height() + 4);
  btnCalNow->move(btnCalNext->x() - btnCalNow->width() - 2, btnCalNext->y());
  btnCalBack->move(btnCalNow->x() - btnCalBack->width() - 2, btnCalNext->y());
  // Marked once all three exist: a mark that fails leaves whole pages without marks, and
  // the month buttons always find their pages. A large file marks them once it is read.
  if (!FTermViewsPending)
    for (int i = 1; i <= 3; ++i)
      MarkCalendarPage(*CalenderPage[i]);
}

void TFormMarlevio::SetCalendarMonth(int page, int year, int month)
{
  CalenderPage[page]->SetMonth(month);
  CalenderPage[page]->SetYear(year);
  MarkCalendarPage(*CalenderPage[page]);
}

void TFormMarlevio::btnCalBackClick()
{
  const QDate first = MonthStep(CalenderPage[1]->Year(), CalenderPage[1]->Month(), -1);
  for (int i = 1; i <= 3; ++i) {
    const QDate m = first.addMonths(i - 1);
    SetCalendarMonth(i, m.year(), m.month());
  }
}

void TFormMarlevio::btnCalNextClick()
{
  const QDate last = MonthStep(CalenderPage[3]->Year(), CalenderPage[3]->Month(), 1);
  for (int i = 3; i >= 1; --i) {
    const QDate m = last.addMonths(i - 3);
    SetCalendarMonth(i, m.year(), m.month());
  }
}

void TFormMarlevio::btnCalNowClick()
{
  const QDate today = ClockToday();
  const QDate last = MonthStep(today.year(), today.month(), 1);
  for (int i = 3; i >= 1; --i) {
    const QDate m = last.addMonths(i - 3);
    SetCalendarMonth(i, m.year(), m.month());
  }
}

void TFormMarlevio::CalendarPageDayClick(TMarlevioCalPage* Sender)
{
  // The pages belong to the appointments tab; elsewhere a click means nothing.
  if (!Sender || MarlevioMenu->TabIndex() != 0)
    return;
  const TMarlevioCalButton* cell = Sender->DayCell(Sender->ItemIndex());
  if (!cell)
    return;
  TermWeekPlan->SetPlanDate(StrToDate(cell->CalDate()));
  FillWeekPlanner(*TermWeekPlan);
}

// --- Today's list ---

void TFormMarlevio::EditTerm(const QString& id)
{
  if (!LoadTerm(id)) {
    // The record went away behind the view's back: show the file as it is now.
    RefreshAllTerms();
    return;
  }
  const QDate before = RecordDate(CurrentTerm.Termin_Date);
  TFormTermEdit dlg(this);
  if (Services().Dialogs->RunModal(dlg) != MR::OK)
    return;
  dlg.hide();
  switch (dlg.Outcome()) {
  case TTermEditOutcome::Changed: RefreshTermViews(RecordDate(CurrentTerm.Termin_Date), true, before); break;
  case TTermEditOutcome::Deleted: RefreshTermViews(before, true); break;
  default: RefreshAllTerms(); break;
  }
}

void TFormMarlevio::TermsListDblClick()
{
  if (!TermsListSelected())
    return;
  EditTerm(TermsList->currentItem()->text().left(6));
}

bool TFormMarlevio::TermsListKeyDown(int Key)
{
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    if (TermsListSelected())
      TermsListDblClick();
    return true;
  }
  if (Key == Qt::Key_Delete) {
    if (TermsListSelected())
      mTermDeleteClick();
    return true;
  }
  return false;
}

// --- Events of the planner ---

void TFormMarlevio::TermWeekPlanDataFromDblClick()
{
  const TTerminData place = TermWeekPlan->TerminData();
  NewTermAt(place.Termin_Date, place.Termin_Time);
}

void TFormMarlevio::TermWeekPlanTerminDblClick(TTerminItem* ATermin)
{
  if (!ATermin)
    return;
  EditTerm(ATermin->TerminData().Termin_ID.left(6));
}

void TFormMarlevio::TermWeekPlanPopupMenuTerminDelete(TTerminItem* Sender)
{
  if (!Sender)
    return;
  const QString id = Sender->TerminData().Termin_ID.left(6);
  const QDate D = Sender->TerminData().Termin_Date;
  if (!AskDeleteTerm())
    return;
  if (!DeleteTerm(id)) {
    RefreshAllTerms();
    return;
  }
  RefreshTermViews(D, true);
}

void TFormMarlevio::TermWeekPlanTerminAfterDrag(TTerminItem* ATermin)
{
  if (!ATermin)
    return;
  const TTerminData moved = ATermin->TerminData();
  const QString id = moved.Termin_ID.left(6);
  bool gone = false;
  QDate before;
  try {
    // Read and write under one hold of the folder, so a record that another program
    // deletes meanwhile is never written back.
    TDataFolderLock lock(TermFileName, TDataFolderLock::TAccess::Change);
    std::optional<TTermData> stored = FindTerm(id);
    gone = !stored;
    if (!gone) {
      TTermData& r = *stored;
      before = RecordDate(r.Termin_Date);
      r.Termin_ID = id;
      r.Termin_Date = DateToStr(moved.Termin_Date);
      r.Termin_Time = TimeToStr(moved.Termin_Time);
      r.Period = moved.Period;
      r.Remind_Date = DateToStr(moved.Remind_Date);
      r.Remind_Time = TimeToStr(moved.Remind_Time);
      SaveTermRecord(r, id);
      CurrentTerm = r;
    }
  } catch (const Exception& e) {
    // Nothing was written: the box goes back to where the file has it. Said first, so a
    // file the other program held is read again after the box was closed.
    ShowDefaultError(e.Message());
    ReloadPlanner();
    return;
  }
  if (gone) {
    // The box shows an appointment that is no longer in the file: nothing is written,
    // the views show the file instead.
    RefreshAllTerms();
    return;
  }
  RefreshTermViews(moved.Termin_Date, false, before);
}
