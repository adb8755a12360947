#pragma once

// The drawing helpers the planner's parts share: how the design places texts and ends
// its lines, its fonts, and the colours and sizes more than one part paints with. Only
// the planner's own sources include it.

#include "VistaDraw.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>

namespace WeekPlannerPaint {

// Colours of the planner, converted once from the values of its design; the others
// stand in the file of the part that paints with them.
inline constexpr QRgb PlanBoxColor = 0xF0F0F0;

inline constexpr int MarkerWidth = 28;
inline constexpr int MarkerHeight = 3;

inline QColor C(QRgb rgb)
{
  return QColor::fromRgb(rgb);
}

inline QFont Arial(int pt, bool bold)
{
  return MakeFont(QStringLiteral("Arial"), pt, bold, 0).ToQFont();
}

// Text whose cell's top-left is at (x, y), as the design places texts.
inline void TextAt(QPainter& p, int x, int y, const QString& text)
{
  p.drawText(QPoint(x, y + p.fontMetrics().ascent()), text);
}

inline void TextRightAt(QPainter& p, int right, int y, const QString& text)
{
  TextAt(p, right - p.fontMetrics().horizontalAdvance(text), y, text);
}

inline void TextCentredAt(QPainter& p, int centre, int y, const QString& text)
{
  TextAt(p, centre - p.fontMetrics().horizontalAdvance(text) / 2, y, text);
}

// A line from (x1, y) up to but not including x2, as the design's lines end.
inline void HLine(QPainter& p, int x1, int x2, int y, QRgb colour)
{
  if (x2 <= x1)
    return;
  p.setPen(C(colour));
  p.drawLine(x1, y, x2 - 1, y);
}

inline void VLine(QPainter& p, int x, int y1, int y2, QRgb colour)
{
  if (y2 <= y1)
    return;
  p.setPen(C(colour));
  p.drawLine(x, y1, x, y2 - 1);
}

inline QImage NewImage(int w, int h)
{
  QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

} // namespace WeekPlannerPaint
