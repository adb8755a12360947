#pragma once

// The week planner of the appointments tab: one day, the five working days or the whole
// week beside a 24-hour time axis, with day headers naming holidays, the current-time
// marker and one box per appointment. The planner never writes the appointment file: it
// reports what the user did through its events and its owner writes and reloads.
//
// Its code, by what changes together: WeekPlanner.cpp the frame and navigation (this
// header's parts, dates, views, scrolling), WeekPlannerGrid the time grid and the header
// row, WeekPlannerBox an appointment box and its hint, WeekPlannerPlacing.cpp placing and
// dragging the boxes and filling the planner from the file; WeekPlannerLayout the
// arithmetic without widgets, WeekPlannerPaint.h the drawing helpers the parts share.

#include "WeekPlannerBox.h"
#include "WeekPlannerGrid.h"

#include <QDate>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class TWeekPlanner;
struct TTermData;

using TNotifyEvent = std::function<void(QObject* sender)>;
using TTerminEvent = std::function<void(TTerminItem* ATermin)>;

class TPlanTitle : public QWidget {
public:
  explicit TPlanTitle(QWidget* parent);
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& caption);
  bool Focused() const { return FFocused; }
  void SetFocused(bool focused);
  std::function<void()> OnClick;

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

private:
  void Render();
  QString FCaption = QStringLiteral("Termine");
  bool FFocused = false;
  QImage FTitleBitmap;
};

class TPlanStatus : public QWidget {
public:
  explicit TPlanStatus(QWidget* parent);
  QDate PlanDate() const { return FPlanDate; }
  void SetPlanDate(const QDate& date);
  const QString& PlanInfo() const { return FPlanInfo; }
  void SetPlanInfo(const QString& info);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QDate FPlanDate;
  QString FPlanInfo = QStringLiteral("Es liegen keine Termine vor");
};

// The scrolling plan area.
class TPlanBox : public QScrollArea {
public:
  explicit TPlanBox(QWidget* parent);
  int ScrollStep() const { return FScrollStep; }
  void SetScrollStep(int step) { FScrollStep = step; }
  bool AutoFocused() const { return FAutoFocused; }
  void SetAutoFocused(bool value) { FAutoFocused = value; }
  int ScrollPos() const;
  void SetScrollPos(int p); // clamped by the scroll bar
  int ScrollRange() const;
  std::function<void()> FocusChange;
  std::function<void()> OnResize;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  int FScrollStep = 15;
  bool FAutoFocused = true;
};

class TTerminPopupMenu : public QMenu {
public:
  explicit TTerminPopupMenu(QWidget* parent);
  QAction* FTerminMenuItem_Add;
  QAction* FTerminMenuItem_Edit;
  QAction* FTerminMenuItem_Line;
  QAction* FTerminMenuItem_Delete;
  // The box the menu was opened on (empty when it was opened elsewhere or the box is gone).
  QPointer<TTerminItem> PopupComponent;
};

class TWeekPlanner : public QWidget {
public:
  explicit TWeekPlanner(QWidget* parent = nullptr);
  ~TWeekPlanner() override;

  QDate PlanDate() const { return FPlanDate; }
  void SetPlanDate(const QDate& date);
  int Region() const { return FRegion; }
  void SetRegion(int region);
  bool SpecialDays() const { return FSpecialDays; }
  void SetSpecialDays(bool value);
  int WorkHourStart() const { return FWorkHourStart; }
  void SetWorkHourStart(int hour);
  int WorkHourEnd() const { return FWorkHourEnd; }
  void SetWorkHourEnd(int hour);
  // Both at once, so that every range 0 <= start < end <= 24 can be set whatever the
  // present one is; false (nothing changed) for any other pair.
  bool SetWorkHours(int start, int end);
  int TimeHourStep() const { return FTimeHourStep; }
  void SetTimeHourStep(int step);
  TPlanHintDesign HintDesign() const { return FHintDesign; }
  void SetHintDesign(TPlanHintDesign design);
  bool AutoFocused() const { return FAutoFocused; }
  void SetAutoFocused(bool value);
  TPlanViewMode ViewMode() const { return FViewMode; }
  void SetViewMode(TPlanViewMode mode);

  TTerminData& TerminData() { return FTerminData; }
  bool IsLoadedTermine() const { return FIsLoadedTermine; }
  int DaysColWidth() const { return FDaysColWidth; }
  QDate FirstDateOfView() const;
  QDate LastDateOfView() const;
  const TPlanGrid& Grid() const { return FGrid; }

  void CreatePlanner();
  void RepaintPlanner(bool AUpdateTermine);
  // Nested pairs count: only the outermost shows the wait cursor and repaints at its end.
  void BeginUpdate(bool HideUpMode);
  void EndUpdate();
  // One update over several steps (a week switch: the new date, then its boxes).
  class TUpdateBatch {
  public:
    explicit TUpdateBatch(TWeekPlanner& planner) : FPlanner(planner) { FPlanner.BeginUpdate(false); }
    ~TUpdateBatch() { FPlanner.EndUpdate(); }
    TUpdateBatch(const TUpdateBatch&) = delete;
    TUpdateBatch& operator=(const TUpdateBatch&) = delete;

  private:
    TWeekPlanner& FPlanner;
  };
  void SetTimeMarker();
  void ActualTimeScroll();
  void ScrollToTime(const QTime& ATime);
  QTime TimeFromScroll() const;
  void ScrollToHour(int AHour);
  int HourFromScroll() const;
  static bool RoundTimeMinutes(int AHour, int AMinute, QTime& AOutTime);
  static bool RoundATimeMinutes(const QTime& ATime, QTime& AOutTime);
  void Loaded();

  void AddTermin(const QString& Termin_ID, const QDate& Termin_Date, const QTime& Termin_Time,
                 int Period, const QString& Contact, const QString& Description,
                 const QDate& Remind_Date, const QTime& Remind_Time, bool Remind, bool Stamp,
                 bool LiveUpdate);
  void AddTerminData(const TTerminData& ATerminData, bool LiveUpdate);
  void ClearTermine();
  void UpdateTermine();
  // Clear, add and update in one step: the boxes of the old set carry the new one.
  void ReloadTermine(const QList<TTerminData>& boxes);
  int GetTermineCount() const { return int(FPlanItems.size()); }
  TTerminItem* Termin(int index) const { return FPlanItems.at(index); }
  TTerminItem* FindTermin(const QString& id) const;
  void PlaceTerminItem(TTerminItem* box, bool AExclude);

  // The parts, for the owner's layout and for tests.
  TPlanTitle* PlanTitle() const { return FPlanTitle; }
  TPlanDaysBar* DaysBar() const { return FDaysBar; }
  TPlanBox* PlanBox() const { return FPlanBox; }
  TPlanPage* PlanPage() const { return FPlanPage; }
  TPlanStatus* PlanStatus() const { return FPlanStatus; }
  TTerminHint* TerminHint() const { return FTerminHint; }
  TTimeMarker* TimeMarker() const { return FTimeMarker; }
  TTerminPopupMenu* TerminPopupMenu() const { return FTerminPopupMenu; }
  // The 1000 ms tick of the time marker.
  void Tick() { SetTimeMarker(); }

  TNotifyEvent OnTerminClick;
  TTerminEvent OnTerminDblClick, OnTerminBeforeDrag, OnTerminAfterDrag, OnTerminBeforeResize,
      OnTerminAfterResize;
  TNotifyEvent OnDataFromDblClick, OnChangeViewMode;
  TNotifyEvent OnPopupMenuTerminAdd, OnPopupMenuTerminEdit, OnPopupMenuTerminDelete;
  std::function<void()> OnResize;

  // The box handlers; public so that tests can drive them like the mouse does.
  void TerminDragEnd(TTerminItem* box);
  void TerminResizeEnd(TTerminItem* box);
  void PageDblClick(const QPoint& pagePos);

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

private:
  void LayoutParts();
  // Lays out the boxes of the view by day (visibility recorded, not yet applied).
  void LayoutTermine();
  // Hands the boxes' visibility flags to Qt (unless a batch is still open).
  void ApplyBoxVisibility();
  void UpdateStatusText();
  void BuildTerminHint(TTerminItem* box);
  void WireItem(TTerminItem* box);
  void ShowHintFor(TTerminItem* box);
  void HideHint();
  void AutoScrollTo(TTerminItem* box, bool wholeBox);
  void PlanBoxResized();
  int ScrollBarWidth() const;
  void ClearPage();
  // The box's place by its start and duration (x and width as they are).
  QRect VerticalPlace(const TTerminItem* box) const;
  void SetVerticalPlace(TTerminItem* box);
  // The lanes of one day's boxes, from their present places or from the given ones.
  void LayoutDay(const QList<TTerminItem*>& day);
  void LayoutDay(const QList<TTerminItem*>& day, const QList<QRect>& places);

  QDate FPlanDate;
  QPoint FLastDown{-1, -1};
  int FRegion = 0;
  bool FSpecialDays = true;
  int FDaysColWidth = 0;
  int FTimeHourStep = PlanMetrics::DefaultTimeHourStep;
  int FWorkHourStart = 6;
  int FWorkHourEnd = 18;
  TPlanTitle* FPlanTitle = nullptr;
  TPlanStatus* FPlanStatus = nullptr;
  TPlanDaysBar* FDaysBar = nullptr;
  TPlanPage* FPlanPage = nullptr;
  TPlanBox* FPlanBox = nullptr;
  TTerminHint* FTerminHint = nullptr;
  TTimeMarker* FTimeMarker = nullptr;
  QSize FBoxSize;
  bool FHideUpMode = false;
  bool FInUpdate = false;
  int FUpdateDepth = 0;
  bool FAutoFocused = true;
  bool FIsLoadedTermine = false;
  TPlanHintDesign FHintDesign = TPlanHintDesign::hdBlue;
  QList<TTerminItem*> FPlanItems;  // owned; taken off by ClearTermine
  QList<TTerminItem*> FSpareItems; // hidden boxes kept for the next load
  TTerminData FTerminData;
  TPlanViewMode FViewMode = TPlanViewMode::vmCompleteWeek;
  TTerminPopupMenu* FTerminPopupMenu = nullptr;
  QTimer FTimer;
  TPlanGrid FGrid;
  // The look the page picture was drawn for: a week switch keeps the picture.
  std::optional<TPlanPageLook> FPageLook;
  bool FHasPendingScroll = false;
  QTime FPendingScroll;
};

// Reloads the planner from the appointment file with the appointments of its view.
// Does nothing while the planner is placing its boxes (the caller is then inside the
// placement and reloads afterwards).
void FillWeekPlanner(TWeekPlanner& Planner);
// The same from records already read (one read shared by several views).
void FillWeekPlanner(TWeekPlanner& Planner, const QList<TTermData>& records);
