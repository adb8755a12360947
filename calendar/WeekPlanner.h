#pragma once

// The week planner of the appointments tab: one day, the five working days or the whole
// week beside a 24-hour time axis, with day headers naming holidays, the current-time
// marker and one box per appointment. The planner never writes the appointment file: it
// reports what the user did through its events and its owner writes and reloads.

#include "WeekPlannerLayout.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class TTerminItem;
class TWeekPlanner;
struct TTermData;

using TNotifyEvent = std::function<void(QObject* sender)>;
using TTerminEvent = std::function<void(TTerminItem* ATermin)>;
using TItemEvent = std::function<void(TTerminItem* sender)>;

// One appointment as the planner sees it: the record with its texts read as date and time.
struct TTerminData {
  QString Termin_ID; // empty for the data of a double click
  QDate Termin_Date;
  QTime Termin_Time;
  int Period = 0; // minutes
  QString Contact;
  QString Description;
  QDate Remind_Date;
  QTime Remind_Time;
  bool Remind = false;
  bool Stamp = false;
};

// Colours of the boxes by state: body gradient, line and text, line and text while hovered.
struct TBoxColors {
  QRgb BodyTop, BodyBottom, Line, LineHover;
};
TBoxColors BoxColors(TBoxState state);

// The drawing of one box (its paintEvent draws it so), and the same as a picture.
void PaintTerminItem(QPainter& p, const QSize& size, const TTerminData& data, bool hovered,
                     const QDateTime& now);
QImage RenderTerminItem(const TTerminData& data, const QSize& size, bool hovered,
                        const QDateTime& now);

// The bottom edge of a box, where it is resized.
class TResizeGrip : public QWidget {
public:
  explicit TResizeGrip(TTerminItem* item);

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent*) override {}

private:
  TTerminItem* FItem;
};

class TTerminItem : public QWidget {
public:
  explicit TTerminItem(QWidget* parent = nullptr);

  TTerminData& TerminData() { return FTerminData; }
  const TTerminData& TerminData() const { return FTerminData; }
  bool DragEnabled() const { return FDragEnabled; }
  void SetDragEnabled(bool value) { FDragEnabled = value; }
  bool ResizeEnabled() const { return FResizeEnabled; }
  void SetResizeEnabled(bool value);
  // The detail text the planner's hint window shows for this box; built from the data
  // when first asked for after a change (a week loads hundreds of boxes, few get a hint).
  const QString& Hint() const;
  void SetHint(const QString& hint);
  void HintFromData() { FHintStale = true; }
  // The box's own visibility: it holds also while the planner or its window is hidden.
  bool IsShown() const { return FShown; }
  void SetShown(bool shown);
  // While a batch is open (TShownBatch), SetShown only records the flag; ApplyShown then
  // hands it to Qt. A reload reuses its boxes without hiding and showing each again.
  // A box out of use is not hidden but parked (no size, where nothing paints or reaches
  // it): hiding and showing a widget on a visible page asks the window system where the
  // mouse is, a round trip per box, and Qt's show of a widget is costly in itself.
  void ApplyShown();
  // Shown by the flag but still a hidden widget (new, or hidden by Qt itself).
  bool NeedsShow() const { return FShown && isHidden(); }
  static bool InShownBatch() { return FShownBatch > 0; }
  struct TShownBatch {
    TShownBatch() { ++FShownBatch; }
    ~TShownBatch() { --FShownBatch; }
    TShownBatch(const TShownBatch&) = delete;
    TShownBatch& operator=(const TShownBatch&) = delete;
  };
  bool Entered() const { return FEnter; }
  bool Dragging() const { return FDragging; }
  bool Resizing() const { return FResized; }
  // Where the pointer was released at the end of the last drag (box coordinates).
  QPoint ReleasePos() const { return FReleasePos; }
  // The pointer's global position when it last entered the box or opened its menu.
  QPoint LastGlobalPos() const { return FLastGlobal; }
  // Busy while one of its own event handlers runs: a reload then frees it later.
  bool Busy() const { return FBusy > 0; }
  // The rendering as painted (made now when the box has not been painted at its size).
  const QImage& ItemBitmap();

  // Renders the box again from its data; the owner calls it after changing TerminData.
  void RefreshTermin();
  // Back to a new box's state, for use with other data.
  void Reset();

  int TabLevel = 0; // lane within its day

  TItemEvent OnDragging, OnBeforeDrag, OnAfterDrag, OnResized, OnBeforeResize, OnAfterResize,
      OnExMouseDown, OnMouseEnter, OnMouseLeave, OnClick, OnDblClick, OnContextMenu;

  // The grip's handling; positions are the pointer's global y.
  void GripPress(int globalY);
  void GripMove(int globalY);
  void GripRelease();

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

private:
  void Fire(const TItemEvent& event);
  void Render();

  bool FEnter = false;
  TTerminData FTerminData;
  QImage FItemBitmap;
  static inline int FShownBatch = 0; // GUI thread only
  bool FDragEnabled = true;
  bool FDragging = false;
  QPoint FDragPoint;    // global pointer at the start of the drag
  QPoint FDragOldPoint; // the box's position at the start of the drag
  QPoint FGrabOffset;   // where in the box it was taken
  bool FMoved = false;
  bool FResizeEnabled = true;
  bool FResized = false;
  int FOldResizePos = 0;
  int FResizePos = 0;
  TResizeGrip* FResizeShape = nullptr;
  bool FIsDblClick = false;
  bool FShown = false;
  QPoint FReleasePos;
  QPoint FLastGlobal;
  bool FPressed = false;
  mutable QString FHint;
  mutable bool FHintStale = false;
  int FBusy = 0;
};

// The rounded hint window of the boxes; it hides itself on its ninth tick.
class TTerminHint : public QWidget {
public:
  explicit TTerminHint(QWidget* parent);

  const QStringList& HintText() const { return FHintText; }
  void SetHintText(const QStringList& lines);
  TPlanHintDesign HintDesign() const { return FHintDesign; }
  void SetHintDesign(TPlanHintDesign design);
  void ShowHint(bool value);
  bool Shown() const { return FShown; }
  int TimeCount() const { return FTimeCount; }
  // The timer's tick, public so that tests step it.
  void Tick();
  QFont HintFont() const;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  void Adapt();

  QStringList FHintText;
  int FTimeCount = 0;
  TPlanHintDesign FHintDesign = TPlanHintDesign::hdBlue;
  QTimer FTimer;
  bool FShown = false;
};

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

class TPlanDaysBar : public QWidget {
public:
  explicit TPlanDaysBar(QWidget* parent);
  void RepaintDaysBar(const QImage& bitmap);
  const QImage& Bitmap() const { return FDaysBarBitmap; }
  std::function<void()> OnClick;

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

private:
  QImage FDaysBarBitmap;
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

// The painted time grid; the boxes and the time marker are its children, so they scroll
// with it.
class TPlanPage : public QWidget {
public:
  explicit TPlanPage(QWidget* parent);
  void SetPicture(const QImage& picture);
  // The picture is drawn by `render` when it is first painted or asked for: a page set
  // up before the window has its final size is never drawn at the size it had then.
  void SetPictureSource(std::function<QImage()> render);
  const QImage& Picture() const;
  std::function<void(QMouseEvent*)> OnDblClick, OnMouseDown, OnMouseUp, OnMouseMove;

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;

private:
  mutable QImage FPicture;
  mutable std::function<QImage()> FRender;
};

class TTimeMarker : public QWidget {
public:
  explicit TTimeMarker(QWidget* parent);

protected:
  void paintEvent(QPaintEvent*) override;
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

// Renderings of the grid and the header row, used by the planner and its tests.
struct TPlanPageLook {
  TPlanGrid Grid;
  TPlanViewMode Mode = TPlanViewMode::vmCompleteWeek;
  int WorkHourStart = 6;
  int WorkHourEnd = 18;
  bool operator==(const TPlanPageLook&) const = default;
};
QImage RenderPlanPage(const TPlanPageLook& look);
struct TDaysBarLook {
  int Width = 0;
  TPlanGrid Grid;
  TPlanViewMode Mode = TPlanViewMode::vmCompleteWeek;
  QDate PlanDate;
  QDate Today;
  int Region = 0;
  bool SpecialDays = true;
};
// The header row and the planner's caption for it.
QImage RenderDaysBar(const TDaysBarLook& look, QString* caption = nullptr);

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
