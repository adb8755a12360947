#include "PaneSplitter.h"

#include "Guard.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TPaneSplitter::TPaneSplitter(QWidget* parent, QWidget* pane, TAlign side)
    : QWidget(parent), FPane(pane), FSide(side)
{
  setCursor(Horizontal() ? Qt::SplitVCursor : Qt::SplitHCursor);
  if (Horizontal())
    setFixedHeight(4);
  else
    setFixedWidth(4);
}

void TPaneSplitter::SetRange(int minimum, int maximum)
{
  FMinimum = minimum;
  FMaximum = std::max(minimum, maximum);
}

int TPaneSplitter::PaneSize() const
{
  if (!FPane)
    return 0;
  // The fixed size the bar gave, also while the pane is hidden or not laid out yet.
  const int fixed = Horizontal() ? FPane->maximumHeight() : FPane->maximumWidth();
  if (fixed < QWIDGETSIZE_MAX)
    return fixed;
  return Horizontal() ? FPane->height() : FPane->width();
}

int TPaneSplitter::SetPaneSize(int size)
{
  if (!FPane)
    return 0;
  const int wanted = std::clamp(size, FMinimum, FMaximum);
  if (Horizontal())
    FPane->setFixedHeight(wanted);
  else
    FPane->setFixedWidth(wanted);
  return wanted;
}

void TPaneSplitter::paintEvent(QPaintEvent*)
{
  // The page's own background shows; the bar is found by its cursor, as in the design.
}

void TPaneSplitter::mousePressEvent(QMouseEvent* e)
{
  if (e->button() != Qt::LeftButton || !FPane) {
    QWidget::mousePressEvent(e);
    return;
  }
  FDragging = true;
  FDragStart = Along(e->globalPosition().toPoint());
  FSizeAtStart = PaneSize();
  e->accept();
}

void TPaneSplitter::mouseMoveEvent(QMouseEvent* e)
{
  if (!FDragging) {
    QWidget::mouseMoveEvent(e);
    return;
  }
  // The pane grows towards the bar: to the right of a pane on the left, and so on.
  const int delta = Along(e->globalPosition().toPoint()) - FDragStart;
  const bool towards = FSide == TAlign::alLeft || FSide == TAlign::alTop;
  SetPaneSize(FSizeAtStart + (towards ? delta : -delta));
  e->accept();
}

void TPaneSplitter::mouseReleaseEvent(QMouseEvent* e)
{
  if (e->button() != Qt::LeftButton || !FDragging) {
    QWidget::mouseReleaseEvent(e);
    return;
  }
  FDragging = false;
  e->accept();
  if (PaneSize() != FSizeAtStart && OnMoved)
    Guard([this] { OnMoved(this); });
}
