/*
 * Derives the page picture, the time marker and the scroll position from one grid, FGrid. A change
 * of date, view mode, region, special days or hour step takes one path: read the time at the top
 * edge, open an update batch, rebuild through CreatePlanner, scroll back to that time and close
 * the batch, so the view keeps its time of day even if the height of an hour changes. New work
 * hours are only stored and show at the next rebuild. The child widgets report clicks, focus and
 * resizes through callbacks set in the constructor. While there is no valid grid, the wanted
 * scroll time waits as a pending value.
 */
#include "WeekPlanner.h"

// The frame and navigation: the planner's parts laid out (caption, header row, the
// scrolling plan area, status bar), the date, view and settings, the rebuild of the grid
// for them, the update batches, the time marker's place and the scrolling by time.

#include "Guard.h"
#include "Services.h"
#include "WPHolidays.h"
#include "WeekPlannerPaint.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

using namespace PlanMetrics;
using namespace WeekPlannerPaint;

namespace {

// Colours of the frame, the caption and the status bar,
// converted once from the values of the design.
constexpr QRgb PlannerFrame = 0x6F9DD9;
constexpr QRgb TitleFocusedFrom = 0x4B82CA;
constexpr QRgb TitleFocusedTo = 0x2255A2;
constexpr QRgb TitleFrom = 0x6F9DD9;
constexpr QRgb TitleTo = 0x3370C1;
constexpr QRgb StatusFrom = 0xD0DFF2;
constexpr QRgb StatusTo = 0xA3C0E9;
constexpr QRgb StatusLine = 0x6D99D2;

} // namespace

// ---------------------------------------------------------------------------------------
// Parts of the planner

TPlanTitle::TPlanTitle(QWidget* parent) : QWidget(parent)
{
  resize(640, TitleHeight);
  // Qt does not erase the background of an opaque widget, so paintEvent has to cover all of it;
  // the bitmap does so as long as the height stays TitleHeight.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The resize event of a hidden widget waits until it is shown, so the first bitmap is made here.
  Render();
}

void TPlanTitle::SetCaption(const QString& caption)
{
  if (caption == FCaption)
    return;
  FCaption = caption;
  Render();
  update();
}

void TPlanTitle::SetFocused(bool focused)
{
  if (focused == FFocused)
    return;
  FFocused = focused;
  Render();
  update();
}

// Draws the whole title into FTitleBitmap, which paintEvent merely copies. It has to run after
// each change of width, caption or focus, or the old picture stays on screen.
void TPlanTitle::Render()
{
  FTitleBitmap = NewImage(width(), TitleHeight);
  QPainter p(&FTitleBitmap);
  FillGradientV(p, FTitleBitmap.rect(), C(FFocused ? TitleFocusedFrom : TitleFrom),
                C(FFocused ? TitleFocusedTo : TitleTo));
  p.setFont(TahomaFont(10, true));
  p.setPen(Qt::white);
  TextCentredAt(p, width() / 2, 4, FCaption);
}

void TPlanTitle::paintEvent(QPaintEvent*)
{
  Guard([&] {
    QPainter p(this);
    p.drawImage(0, 0, FTitleBitmap);
  });
}

void TPlanTitle::resizeEvent(QResizeEvent*)
{
  Guard([&] { Render(); });
}

void TPlanTitle::mousePressEvent(QMouseEvent*)
{
  Guard([&] {
    if (OnClick)
      OnClick();
  });
}
TPlanStatus::TPlanStatus(QWidget* parent) : QWidget(parent)
{
  resize(640, StatusHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPlanStatus::SetPlanDate(const QDate& date)
{
  if (date == FPlanDate)
    return;
  FPlanDate = date;
  update();
}

void TPlanStatus::SetPlanInfo(const QString& info)
{
  if (info == FPlanInfo)
    return;
  FPlanInfo = info;
  update();
}

void TPlanStatus::paintEvent(QPaintEvent*)
{
  Guard([&] {
    QPainter p(this);
    FillGradientV(p, rect(), C(StatusFrom), C(StatusTo));
    HLine(p, 0, width(), 0, StatusLine);
    p.setFont(TahomaFont(8));
    p.setPen(Qt::black);
    TextAt(p, 4, 2, FPlanInfo);
    // weekNumber counts ISO weeks, so the first days of January can belong to the last week of the
    // year before: 1 January 2021 shows 53. A null date would show 0.
    TextRightAt(p, width() - 4, 2,
                QString::number(FPlanDate.weekNumber()) + QStringLiteral(". Kalenderwoche"));
  });
}
TPlanBox::TPlanBox(QWidget* parent) : QScrollArea(parent)
{
  resize(600, 450);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A bar that is always there keeps the width left for the day columns independent of the page
  // height.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  verticalScrollBar()->setTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The page keeps the size CreatePlanner gives it; a resizable widget would be stretched to the
  // viewport and no longer match the grid.
  setWidgetResizable(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, C(PlanBoxColor));
  setPalette(pal);
  // The viewport paints its own background, which shows wherever the page does not reach, for
  // example after ClearPage has shrunk it to nothing.
  viewport()->setAutoFillBackground(true);
  viewport()->setPalette(pal);
}

int TPlanBox::ScrollPos() const
{
  return verticalScrollBar()->value();
}

// The scroll bar clamps the value to its range, so callers may pass positions before the start or
// past the end.
void TPlanBox::SetScrollPos(int p)
{
  verticalScrollBar()->setValue(p);
}

int TPlanBox::ScrollRange() const
{
  return verticalScrollBar()->maximum();
}

void TPlanBox::keyPressEvent(QKeyEvent* e)
{
  Guard([&] {
    switch (e->key()) {
    case Qt::Key_PageUp:
      SetScrollPos(std::max(ScrollPos() - height(), 0));
      break;
    case Qt::Key_PageDown:
      SetScrollPos(std::min(ScrollPos() + height(), ScrollRange()));
      break;
    case Qt::Key_Home:
      SetScrollPos(0);
      break;
    case Qt::Key_End:
      SetScrollPos(ScrollRange());
      break;
    case Qt::Key_Up:
      SetScrollPos(ScrollPos() - FScrollStep);
      break;
    case Qt::Key_Down:
      SetScrollPos(ScrollPos() + FScrollStep);
      break;
    default:
      // An ignored key goes on to the parent widget, so keys without a meaning here are not
      // swallowed.
      e->ignore();
      return;
    }
    e->accept();
  });
}

void TPlanBox::wheelEvent(QWheelEvent* e)
{
  Guard([&] {
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
      e->ignore();
      return;
    }
    // Only the sign of the delta counts: each event moves one scroll step, however far the wheel
    // turned. A purely horizontal turn moves nothing but is still accepted.
    const int delta = e->angleDelta().y();
    if (delta > 0)
      SetScrollPos(ScrollPos() <= FScrollStep ? 0 : ScrollPos() - FScrollStep);
    else if (delta < 0)
      SetScrollPos(ScrollPos() + FScrollStep);
    e->accept();
  });
}

void TPlanBox::enterEvent(QEnterEvent* e)
{
  Guard([&] {
    if (FAutoFocused && !hasFocus())
      setFocus(Qt::MouseFocusReason);
  });
  QScrollArea::enterEvent(e);
}

void TPlanBox::focusInEvent(QFocusEvent* e)
{
  Guard([&] {
    if (FocusChange)
      FocusChange();
  });
  QScrollArea::focusInEvent(e);
}

void TPlanBox::focusOutEvent(QFocusEvent* e)
{
  Guard([&] {
    if (FocusChange)
      FocusChange();
  });
  QScrollArea::focusOutEvent(e);
}

void TPlanBox::resizeEvent(QResizeEvent* e)
{
  // The base class first fits the scroll bar range to the new size; the handler may rebuild and
  // scroll, and its position would otherwise be clamped to the old range.
  QScrollArea::resizeEvent(e);
  Guard([&] {
    if (OnResize)
      OnResize();
  });
}

TTerminPopupMenu::TTerminPopupMenu(QWidget* parent) : QMenu(parent)
{
  FTerminMenuItem_Add = addAction(QStringLiteral("Neuer Termin..."));
  FTerminMenuItem_Edit = addAction(QStringLiteral("Termin bearbeiten..."));
  FTerminMenuItem_Line = addSeparator();
  FTerminMenuItem_Delete = addAction(QStringLiteral("Termin löschen"));
}

// ---------------------------------------------------------------------------------------
// TWeekPlanner

TWeekPlanner::TWeekPlanner(QWidget* parent) : QWidget(parent)
{
  resize(626, 480);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);

  FPlanTitle = new TPlanTitle(this);
  FDaysBar = new TPlanDaysBar(this);
  FPlanBox = new TPlanBox(this);
  // Created without a parent because setWidget makes the scroll area its owner. The time marker is
  // a child of the page and so scrolls along with it.
  FPlanPage = new TPlanPage(nullptr);
  FPlanBox->setWidget(FPlanPage);
  FPlanStatus = new TPlanStatus(this);
  FTerminHint = new TTerminHint(this);
  FTimeMarker = new TTimeMarker(FPlanPage);
  FTimeMarker->hide();
  FTerminPopupMenu = new TTerminPopupMenu(this);

  GuardedConnect(FTerminPopupMenu->FTerminMenuItem_Add, &QAction::triggered, this, [this](bool) {
    // The handler is copied before the call, so it may replace or clear the property while it
    // runs. The other two entries do the same and also need a box to act on.
    if (TNotifyEvent fn = OnPopupMenuTerminAdd)
      fn(FTerminPopupMenu->FTerminMenuItem_Add);
  });
  GuardedConnect(FTerminPopupMenu->FTerminMenuItem_Edit, &QAction::triggered, this, [this](bool) {
    TTerminItem* box = FTerminPopupMenu->PopupComponent;
    if (TNotifyEvent fn = OnPopupMenuTerminEdit; box && fn)
      fn(box);
  });
  GuardedConnect(FTerminPopupMenu->FTerminMenuItem_Delete, &QAction::triggered, this, [this](bool) {
    TTerminItem* box = FTerminPopupMenu->PopupComponent;
    if (TNotifyEvent fn = OnPopupMenuTerminDelete; box && fn)
      fn(box);
  });

  FPlanBox->SetScrollStep(FTimeHourStep / 4);
  FPlanBox->SetAutoFocused(FAutoFocused);
  FPlanBox->OnResize = [this] { PlanBoxResized(); };
  FPlanBox->FocusChange = [this] { FPlanTitle->SetFocused(FPlanBox->hasFocus()); };
  auto focusBox = [this] {
    if (!FPlanBox->hasFocus())
      FPlanBox->setFocus(Qt::MouseFocusReason);
  };
  FPlanTitle->OnClick = focusBox;
  FDaysBar->OnClick = focusBox;
  FPlanPage->OnDblClick = [this](QMouseEvent* e) { PageDblClick(e->position().toPoint()); };
  // Dragging with the left button scrolls the page. FLastDown is kept in global coordinates
  // because the page moves under the mouse, which would shift local ones; (-1, -1) means no drag.
  FPlanPage->OnMouseDown = [this, focusBox](QMouseEvent* e) {
    focusBox();
    if (e->button() == Qt::LeftButton)
      FLastDown = e->globalPosition().toPoint();
  };
  FPlanPage->OnMouseUp = [this](QMouseEvent*) { FLastDown = QPoint(-1, -1); };
  FPlanPage->OnMouseMove = [this](QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || FLastDown.x() < 0)
      return;
    const QPoint now = e->globalPosition().toPoint();
    // The page follows the mouse: from y 300 up to 290 the position grows by 10. Storing the new
    // point afterwards makes each move count only its own distance.
    FPlanBox->SetScrollPos(FPlanBox->ScrollPos() + FLastDown.y() - now.y());
    FLastDown = now;
  };
  FTerminHint->SetHintDesign(FHintDesign);

  FTimer.setInterval(1000);
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Guard([this] { Tick(); }); });
  FTimer.start();

  LayoutParts();
  // Remembered after the layout, so that the first resize event rebuilds the grid only if the
  // width has changed since.
  FBoxSize = FPlanBox->size();
  Loaded();
}

TWeekPlanner::~TWeekPlanner()
{
  // The children outlive this body: the focus leaving the plan box while Qt deletes them
  // must not call back into a planner that is no longer one.
  FPlanBox->FocusChange = nullptr;
  FPlanBox->OnResize = nullptr;
  FTimer.stop();
  // The joined list is a temporary, so the loop does not depend on the two members while boxes are
  // being deleted.
  for (TTerminItem* box : FPlanItems + FSpareItems)
    if (box->Busy())
      box->deleteLater();
    else
      delete box;
  FPlanItems.clear();
  FSpareItems.clear();
}

void TWeekPlanner::Loaded()
{
  const QDateTime now = ClockNow();
  FPlanDate = now.date();
  FPlanStatus->SetPlanDate(FPlanDate);
  // Before the first build the box has no height of its own yet; it is always taller
  // than an hour then.
  const int visible = FGrid.Valid ? FPlanBox->viewport()->height() : std::numeric_limits<int>::max();
  // During construction there is no grid yet, so ScrollToTime only stores this time and the first
  // successful build moves there.
  ScrollToTime(OpeningTopTime(now.time(), EffectiveTimeHourStep(FTimeHourStep), visible));
}

void TWeekPlanner::LayoutParts()
{
  const int w = std::max(width() - 2 * Border, 0);
  const int h = std::max(height() - 2 * Border, 0);
  FPlanTitle->setGeometry(Border, Border, w, TitleHeight);
  FDaysBar->setGeometry(Border, Border + TitleHeight, w, DaysBarHeight);
  const int boxTop = Border + TitleHeight + DaysBarHeight;
  // The plan box gets whatever height the fixed rows leave, down to 0 when the planner is lower
  // than they are.
  const int boxHeight = std::max(h - TitleHeight - DaysBarHeight - StatusHeight, 0);
  FPlanBox->setGeometry(Border, boxTop, w, boxHeight);
  FPlanStatus->setGeometry(Border, boxTop + boxHeight, w, StatusHeight);
}

void TWeekPlanner::resizeEvent(QResizeEvent*)
{
  Guard([&] {
    // A new width reaches the grid through the plan box's own resize.
    LayoutParts();
    if (OnResize)
      OnResize();
  });
}

void TWeekPlanner::paintEvent(QPaintEvent*)
{
  Guard([&] {
    QPainter p(this);
    p.fillRect(rect(), C(PlannerFrame));
  });
}

void TWeekPlanner::PlanBoxResized()
{
  // Only the width shapes the day columns; a new height merely shows more or less of the same page
  // and needs no rebuild.
  if (FPlanBox->width() != FBoxSize.width())
    RepaintPlanner(true);
  FBoxSize = FPlanBox->size();
}

int TWeekPlanner::ScrollBarWidth() const
{
  if (FPlanBox->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
    return 0;
  // Asked from the style rather than from the bar itself, whose geometry may not be laid out yet.
  return FPlanBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                        FPlanBox->verticalScrollBar());
}

QDate TWeekPlanner::FirstDateOfView() const
{
  // The leading :: is needed, since the member of the same name hides the free function.
  return ::FirstDateOfView(FViewMode, FPlanDate);
}

QDate TWeekPlanner::LastDateOfView() const
{
  return ::LastDateOfView(FViewMode, FPlanDate);
}

void TWeekPlanner::SetPlanDate(const QDate& date)
{
  if (!date.isValid() || date == FPlanDate)
    return;
  // Kept as a time, not as pixels, and read before the rebuild, because the position only has a
  // meaning with the grid it belongs to.
  const QTime top = TimeFromScroll();
  FPlanDate = date;
  BeginUpdate(true);
  CreatePlanner();
  ScrollToTime(top);
  EndUpdate();
  UpdateTermine();
  FPlanStatus->SetPlanDate(FPlanDate);
  // CreatePlanner returns before it places the marker when the planner is narrower than
  // MinimumWidth. This call still hides a marker that does not belong to the new week.
  SetTimeMarker();
}

void TWeekPlanner::SetRegion(int region)
{
  // An unknown region leaves the old one in place. Holidays only affect the header row, so the
  // appointments are not updated.
  if (region == FRegion || !IsValidHolidayRegion(region))
    return;
  FRegion = region;
  RepaintPlanner(false);
}

void TWeekPlanner::SetSpecialDays(bool value)
{
  if (value == FSpecialDays)
    return;
  FSpecialDays = value;
  RepaintPlanner(false);
}

// Stores the hour only if it stays before the current end, and ignores it otherwise without
// notice.
void TWeekPlanner::SetWorkHourStart(int hour)
{
  if (hour >= 0 && hour <= 23 && hour < FWorkHourEnd)
    FWorkHourStart = hour;
}

void TWeekPlanner::SetWorkHourEnd(int hour)
{
  if (hour >= 1 && hour <= 24 && hour > FWorkHourStart)
    FWorkHourEnd = hour;
}

// Checks both hours as a pair. Going from 6 to 18 over to 19 to 23 with the single setters would
// lose the start if it came first, as 19 is not before 18. The three tests together also limit the
// start to 23 and the end to at least 1.
bool TWeekPlanner::SetWorkHours(int start, int end)
{
  if (start < 0 || end > 24 || start >= end)
    return false;
  FWorkHourStart = start;
  FWorkHourEnd = end;
  return true;
}

void TWeekPlanner::SetTimeHourStep(int step)
{
  if (step == FTimeHourStep)
    return;
  FTimeHourStep = step;
  RepaintPlanner(true);
  // Set after the rebuild, because CreatePlanner replaces FTimeHourStep with the step of the
  // computed grid.
  FPlanBox->SetScrollStep(FTimeHourStep / 4);
}

void TWeekPlanner::SetHintDesign(TPlanHintDesign design)
{
  FHintDesign = design;
  FTerminHint->SetHintDesign(design);
}

void TWeekPlanner::SetAutoFocused(bool value)
{
  FAutoFocused = value;
  FPlanBox->SetAutoFocused(value);
}

// Setting the current mode again also rebuilds and calls OnChangeViewMode. The handler runs after
// this method's batch is closed.
void TWeekPlanner::SetViewMode(TPlanViewMode mode)
{
  FViewMode = mode;
  const QTime top = TimeFromScroll();
  BeginUpdate(true);
  CreatePlanner();
  ScrollToTime(top);
  EndUpdate();
  if (TNotifyEvent fn = OnChangeViewMode)
    fn(this);
}

void TWeekPlanner::ClearPage()
{
  // Callers read the top time before the rebuild and scroll to it afterwards; with the grid
  // invalid, that call stores it as pending, so the place survives until a valid grid returns.
  FGrid.Valid = false;
  FDaysColWidth = 0;
  FPlanPage->SetPicture(QImage());
  // Without the reset, a later grid with the same look would count as already drawn and the page
  // would stay empty.
  FPageLook.reset();
  FPlanPage->resize(0, 0);
  FTimeMarker->hide();
  for (TTerminItem* box : FPlanItems)
    box->SetShown(false);
}

void TWeekPlanner::CreatePlanner()
{
  // Too narrow for a grid: the last page and header stay as they are.
  if (width() < MinimumWidth)
    return;
  const TPlanGrid grid = ComputePlanGrid(FPlanBox->width(), ScrollBarWidth(), FViewMode, FTimeHourStep);
  // A page of the size it has keeps its place: every caller scrolls to the time shown
  // before, and going to the top on the way moved the page twice and painted the scroll
  // bar at every week switch.
  if (!grid.Valid || FPlanPage->size() != QSize(grid.PageWidth, grid.PageHeight))
    FPlanBox->SetScrollPos(0);
  FTimeHourStep = grid.Step;
  if (!grid.Valid) {
    ClearPage();
    return;
  }
  FGrid = grid;
  FDaysColWidth = grid.DaysColWidth;
  FPlanPage->resize(grid.PageWidth, grid.PageHeight);
  // Holds all that the page picture is rendered from. The date is not part of it, so switching
  // weeks reuses the picture.
  const TPlanPageLook look{grid, FViewMode, FWorkHourStart, FWorkHourEnd};
  if (FPageLook != look) {
    // The lambda owns a copy of the look, so it gives the same picture whenever it is called, even
    // after the settings have changed.
    FPlanPage->SetPictureSource([look] { return RenderPlanPage(look); });
    FPageLook = look;
  }

  TDaysBarLook bar;
  bar.Width = FDaysBar->width();
  bar.Grid = grid;
  bar.Mode = FViewMode;
  bar.PlanDate = FPlanDate;
  bar.Today = ClockNow().date();
  bar.Region = FRegion;
  bar.SpecialDays = FSpecialDays;
  QString caption;
  QList<TDaysBarHint> hints;
  // The header row is rendered at every build, since its dates, holidays and current day can
  // change while the page stays the same. The caption and the hints come out of the same call.
  const QImage barPicture = RenderDaysBar(bar, &caption, &hints);
  FDaysBar->RepaintDaysBar(barPicture, hints);
  FPlanTitle->SetCaption(caption);
  SetTimeMarker(); // on the new grid at once, not only at the next tick
}

void TWeekPlanner::RepaintPlanner(bool AUpdateTermine)
{
  const QTime top = TimeFromScroll();
  BeginUpdate(true);
  CreatePlanner();
  ScrollToTime(top);
  EndUpdate();
  if (AUpdateTermine)
    UpdateTermine();
}

void TWeekPlanner::BeginUpdate(bool HideUpMode)
{
  // The planner is drawn once with the result, at the next paint of the event loop; no
  // step in between paints. Switching its updates off and on would walk and mark every
  // box and grip again at each step, and the cursor change goes to the window system.
  if (FUpdateDepth++ == 0) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FInUpdate = true;
  }
  // Not restored by EndUpdate: in nested batches the latest call decides.
  FHideUpMode = HideUpMode;
}

void TWeekPlanner::EndUpdate()
{
  // Only the outermost call goes on: depth 2 drops to 1 and returns, depth 1 drops to 0 and
  // finishes. A call without a batch leaves the depth at 0 and just refreshes the boxes and the
  // page.
  if (FUpdateDepth > 0 && --FUpdateDepth > 0)
    return;
  // Qt keeps override cursors on a stack, so exactly one is removed for the one that the outermost
  // BeginUpdate set.
  if (FInUpdate)
    QApplication::restoreOverrideCursor();
  FInUpdate = false;
  ApplyBoxVisibility();
  // The page with its boxes; the caption, the header row, the status line and the scroll
  // bar ask for their own paint when they change. The whole planner here repainted them
  // all at every week switch, the scroll bar's groove among them, which Qt's raster
  // engine fills on its thread pool.
  FPlanPage->update();
}

void TWeekPlanner::SetTimeMarker()
{
  const QDateTime now = ClockNow();
  if (!FGrid.Valid || !IsInWeekOf(FPlanDate, now.date())) {
    FTimeMarker->hide();
    return;
  }
  const int y = YOfTime(now.time().hour(), now.time().minute(), FGrid.Step) - 1;
  FTimeMarker->setGeometry(1, y, MarkerWidth, MarkerHeight);
  FTimeMarker->show();
  FTimeMarker->raise();
}

void TWeekPlanner::ActualTimeScroll()
{
  const QDateTime now = ClockNow();
  if (FIsLoadedTermine || !FGrid.Valid || !IsInWeekOf(FPlanDate, now.date()))
    return;
  const int y = YOfTime(now.time().hour(), now.time().minute(), FGrid.Step);
  // Distance of the current time from the top of the view. At position 400, y 350 gives -50 and
  // scrolls; y 450 gives 50 and, in a planner 480 high, leaves the user's position alone.
  const int g = y - FPlanBox->ScrollPos();
  if (g < 0 || g > height())
    ScrollToTime(OpeningTopTime(now.time(), FGrid.Step, FPlanBox->viewport()->height()));
}

void TWeekPlanner::ScrollToTime(const QTime& ATime)
{
  if (!FGrid.Valid) {
    // No grid yet: the first build scrolls there.
    FHasPendingScroll = true;
    FPendingScroll = ATime;
    return;
  }
  FHasPendingScroll = false;
  FPlanBox->SetScrollPos(ScrollPosOfTime(ATime, FGrid.Step));
}

QTime TWeekPlanner::TimeFromScroll() const
{
  // The counterpart of ScrollToTime: a waiting time is handed back, so a rebuild before the first
  // grid carries it through. Midnight stands in when none was ever set.
  if (FHasPendingScroll || !FGrid.Valid)
    return FPendingScroll.isValid() ? FPendingScroll : QTime(0, 0);
  return TimeOfScrollPos(FPlanBox->ScrollPos(), FGrid.Step);
}

void TWeekPlanner::ScrollToHour(int AHour)
{
  // Uses the effective step instead of the grid's, so it needs no valid grid: with 48 pixels an
  // hour, 7 gives 336.
  FPlanBox->SetScrollPos(AHour * EffectiveTimeHourStep(FTimeHourStep));
}

int TWeekPlanner::HourFromScroll() const
{
  // Whole division names the hour that the top edge lies in: 350 / 48 gives 7.
  const int h = FPlanBox->ScrollPos() / EffectiveTimeHourStep(FTimeHourStep);
  return h >= 0 && h <= 23 ? h : ClockNow().time().hour();
}

bool TWeekPlanner::RoundTimeMinutes(int AHour, int AMinute, QTime& AOutTime)
{
  // Without the leading :: the member would call itself endlessly, as both take the same
  // arguments.
  return ::RoundTimeMinutes(AHour, AMinute, AOutTime);
}

bool TWeekPlanner::RoundATimeMinutes(const QTime& ATime, QTime& AOutTime)
{
  return ::RoundATimeMinutes(ATime, AOutTime);
}
