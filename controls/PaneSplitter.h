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
  // Gives the pane this size, brought into the range; the size the pane has then.
  int SetPaneSize(int size);
  int PaneSize() const;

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
};
