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

int TPaneSplitter::ShownSize() const
{
  if (!FPane)
    return 0;
  // The fixed size the bar gave, also while the pane is hidden or not laid out yet.
  const int fixed = Horizontal() ? FPane->maximumHeight() : FPane->maximumWidth();
  if (fixed < QWIDGETSIZE_MAX)
    return fixed;
  return Horizontal() ? FPane->height() : FPane->width();
}

int TPaneSplitter::PaneSize() const
{
  return FPane && FWanted >= 0 ? FWanted : ShownSize();
}

void TPaneSplitter::Apply(int size)
{
  if (Horizontal())
    FPane->setFixedHeight(size);
  else
    FPane->setFixedWidth(size);
}

int TPaneSplitter::SetPaneSize(int size)
{
  if (!FPane)
    return 0;
  FWanted = std::clamp(size, FMinimum, FMaximum);
  Apply(FWanted);
  return FWanted;
}

void TPaneSplitter::GiveWay(int room)
{
  if (!FPane)
    return;
  const int size = std::clamp(std::min(PaneSize(), room), FMinimum, FMaximum);
  if (size != ShownSize())
    Apply(size);
}

TSidePaneSizes FitSidePanes(int room, int middleMinimum, TSidePane left, TSidePane right)
{
  TSidePaneSizes sizes{left.Wanted, right.Wanted};
  const int lack = left.Wanted + right.Wanted + middleMinimum - room;
  if (lack <= 0)
    return sizes;
  const int leftSpare = std::max(0, left.Wanted - left.Minimum);
  const int rightSpare = std::max(0, right.Wanted - right.Minimum);
  if (leftSpare + rightSpare <= lack)
    return {std::min(left.Wanted, left.Minimum), std::min(right.Wanted, right.Minimum)};
  // Rounded towards the left pane's giving more, so the two together give the whole lack.
  const int fromRight = int(qint64(lack) * rightSpare / (leftSpare + rightSpare));
  return {left.Wanted - (lack - fromRight), right.Wanted - fromRight};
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
  FSizeAtStart = ShownSize();
  FGrowLimit = Spare ? FSizeAtStart + std::max(0, Spare()) : QWIDGETSIZE_MAX;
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
  SetPaneSize(std::min(FSizeAtStart + (towards ? delta : -delta), FGrowLimit));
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
  if (ShownSize() != FSizeAtStart && OnMoved)
    Guard([this] { OnMoved(this); });
}
