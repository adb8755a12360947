#pragma once

// An appointment box of the week planner: what it shows (the data, the colours by state,
// the drawing), the box widget with its resize grip, and the hint window of the boxes.

#include "WeekPlannerLayout.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class TTerminItem;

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

// A box's text laid out once and drawn at every paint, as QPainter::drawText lays out
// and draws a text in a rectangle (left, top, clipped to it, word wrap as asked): a week
// shows hundreds of boxes, and drawText shaped and broke each text into lines again at
// every paint. The layout is made again when the data the text is built from, the
// rectangle's size or the font change; a painter that lays out right to left draws
// with drawText itself.
class TBoxTextLayout {
public:
  void Draw(QPainter& p, const QRect& rect, const TTerminData& data);
  // How often the text was laid out (for tests: a paint with nothing changed lays out nothing).
  int Layouts() const { return FLayouts; }
  void Clear();

private:
  void Prepare(const QString& text, bool wrap, const QRect& rect, const QFont& font);

  // What the layout was made for.
  QDate FDate;
  QTime FTime;
  int FPeriod = 0;
  QString FDescription;
  bool FStamp = false;
  QSize FSize;
  QFont FFont;
  bool FValid = false;
  // The text as laid out; without a layout (a text drawText treats specially) it is drawn
  // by drawText.
  QString FText;
  bool FWrap = false;
  std::optional<QTextLayout> FLayout;
  qreal FWidth = 0;
  qreal FHeight = 0;
  int FLayouts = 0;
};

// The drawing of one box (its paintEvent draws it so, with the box's prepared text), and
// the same as a picture. Without `prepared` the text is laid out for this paint alone.
void PaintTerminItem(QPainter& p, const QSize& size, const TTerminData& data, bool hovered,
                     const QDateTime& now, TBoxTextLayout* prepared = nullptr);
QImage RenderTerminItem(const TTerminData& data, const QSize& size, bool hovered,
                        const QDateTime& now);
// A box's frame: the rounded outline (radius 2.5) round (0, 0, width - 2, height - 2) as Qt
// draws it without antialiasing, leaving out the box's four corner pixels.
void DrawBoxFrame(QPainter& p, const QSize& size, const QColor& colour);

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
  TBoxTextLayout FTextLayout;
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
