/*
 * Holds the caption and the edge lines of strips whose derived classes supply ground and content
 * through virtual hooks. A new caption is stored before ApplyAutoSize runs, since an override may
 * measure the stored text.
 */
#include "VistaCaptionBase.h"

#include <QPainter>

void TEdgeLines::DrawEdgeLines(QPainter& p, const QRect& rect, const QColor& color) const
{
  if (FLeftLine)
    p.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), color);
  // QRect's right and bottom are the last pixels inside, so 18 rows from 0 put the lower line on
  // row 17.
  if (FRightLine)
    p.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), color);
  if (FTopLine)
    p.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), color);
  if (FButtomLine)
    p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), color);
}

TVistaCaptionBase::TVistaCaptionBase(QWidget* parent, const QString& caption)
    : TVistaControl(parent), FCaption(caption)
{
  setFocusPolicy(Qt::NoFocus);
}

void TVistaCaptionBase::SetCaption(const QString& value)
{
  FCaption = value;
  ApplyAutoSize();
  update();
}

void TVistaCaptionBase::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  PaintGround(p);
  DrawEdgeLines(p, rect(), TColorToQColor(EdgeLineColor()));
  PaintContent(p);
}
