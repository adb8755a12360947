#pragma once

// The time grid of the week planner: the renderings of the page (hours, quarters, working
// hours, day columns) and of the header row of the days, the widgets that show them, and
// the current-time marker on the page.

#include "WeekPlannerLayout.h"

#include <QDate>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

// A hint of the header row: its text over an area of the row.
struct TDaysBarHint {
  QRect Area;
  QString Text;
};

class TPlanDaysBar : public QWidget {
public:
  explicit TPlanDaysBar(QWidget* parent);
  void RepaintDaysBar(const QImage& bitmap, const QList<TDaysBarHint>& hints);
  const QImage& Bitmap() const { return FDaysBarBitmap; }
  // The hint at a point of the bar: the whole names of a day whose names are shortened.
  QString HintAt(const QPoint& pos) const;
  std::function<void()> OnClick;

protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

private:
  const TDaysBarHint* HintEntryAt(const QPoint& pos) const;
  QImage FDaysBarBitmap;
  QList<TDaysBarHint> FHints;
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
  // Marks the page's shown part for its next paint as one rectangle of the window's
  // repaint region, before many boxes move: each box that moves or changes its size adds
  // its old and new place to that region, and where the region does not already cover
  // them each addition is a union with every rectangle added before (quadratic in the
  // boxes of a week).
  void MarkShownPartDirty();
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
  // Empty and at no size, below the boxes; stretched over the page for a moment it marks
  // the shown part (Qt offers no other way to mark a part of the window as one rectangle).
  QWidget* FRepaintMark = nullptr;
};

class TTimeMarker : public QWidget {
public:
  explicit TTimeMarker(QWidget* parent);

protected:
  void paintEvent(QPaintEvent*) override;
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
// The names under a day's date in the header row: the holiday on the first line, the
// special day on the second. A name wider than the room goes on over the second line,
// broken between words, while that line is free; only a name that still does not fit is
// shortened, with dots as the bar shortens its texts (ShortenText), and Shortened then
// asks for a hint with the whole names.
struct TDayNameLine {
  int Y = 0;
  QString Text;
};
struct TDayNameLines {
  QList<TDayNameLine> Lines;
  bool Shortened = false;
};
TDayNameLines LayoutDayNames(const QFontMetrics& metrics, int room, const QString& holiday, const QString& special);
// The font of those names.
QFont DaysBarNameFont();

// Where a day's names stand in the header row: from X (or centred on it in the day view)
// within Room pixels; a day with a shortened name has its hint (the long date and the whole
// names) over its cell.
struct TDaysBarNames {
  QDate Day;
  int X = 0;
  bool Centred = false;
  int Room = 0;
  TDayNameLines Names;
  QRect HintArea; // empty when nothing is shortened
  QString Hint;
};
QList<TDaysBarNames> DaysBarNames(const TDaysBarLook& look);
// The header row and the planner's caption for it; hints, when asked for, get the hint of
// each day whose names are shortened.
QImage RenderDaysBar(const TDaysBarLook& look, QString* caption = nullptr, QList<TDaysBarHint>* hints = nullptr);
