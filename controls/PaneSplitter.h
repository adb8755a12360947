#pragma once

// The thin bar between a pane and the rest of a page: dragging it changes the pane's
// width (or height), which the page's layout then keeps as the pane's fixed size. The
// main window's panes (today's list, the contact details, the groups, the folder trees)
// keep their sizes in the settings' SPLITTER section.

#include "VistaDefs.h"

#include <QPointer>
#include <functional>
#include <QWidget>

class TPaneSplitter : public QWidget {
  Q_OBJECT

public:
  // pane is the neighbour whose size the bar drags; alLeft: the pane lies left of the
  // bar, alRight: right of it, alTop / alBottom likewise above or below.
  TPaneSplitter(QWidget* parent, QWidget* pane, TAlign side);

  // The pane's size is kept within these; a stored size outside them is brought in.
  void SetRange(int minimum, int maximum);
  int Minimum() const { return FMinimum; }
  int Maximum() const { return FMaximum; }
  // Gives the pane this size, brought into the range; the size the pane has then. It is
  // the size the pane keeps wanting while it gives way to a narrow page (GiveWay).
  int SetPaneSize(int size);
  // The size wanted (what the user left, which the settings keep), also while the pane has
  // given way.
  int PaneSize() const;
  // The pane at the wanted size, or at most room, never below the range's minimum.
  void GiveWay(int room);
  // The size the pane has now.
  int ShownSize() const;

  // How far the pane may grow beyond its shown size: the room the neighbour sharing the
  // page with it has above what its own controls need. A drag stops there. None: no limit.
  std::function<int()> Spare;

  // Called after every drag that changed the size.
  std::function<void(QObject* Sender)> OnMoved;

protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  bool Horizontal() const { return FSide == TAlign::alTop || FSide == TAlign::alBottom; }
  int Along(const QPoint& global) const { return Horizontal() ? global.y() : global.x(); }

  QPointer<QWidget> FPane;
  TAlign FSide;
  int FMinimum = 0;
  int FMaximum = QWIDGETSIZE_MAX;
  bool FDragging = false;
  int FDragStart = 0;
  int FSizeAtStart = 0;
  int FGrowLimit = QWIDGETSIZE_MAX;
  int FWanted = -1; // -1: none set, the pane's own size
  void Apply(int size);
};

// The sizes of the two side panes of a row of room pixels around a middle part that needs
// middleMinimum: each as wanted, unless the middle would then have less than it needs;
// then the panes give way, each in proportion to what it has above its minimum, down to
// their minimums (below those the middle has to make do).
struct TSidePane {
  int Wanted;
  int Minimum;
};
struct TSidePaneSizes {
  int Left;
  int Right;
  bool operator==(const TSidePaneSizes&) const = default;
};
TSidePaneSizes FitSidePanes(int room, int middleMinimum, TSidePane left, TSidePane right);
