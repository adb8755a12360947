/*
 * Draws the symbols and texts of appointment rows straight onto the caller's painter; a missing
 * picture or an empty text draws nothing.
 */
#include "TermIcons.h"

#include "VistaDraw.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

void DrawTermIcon(QPainter& p, const QPoint& topLeft, const QString& name)
{
  const QImage& icon = KeyedResImage(name);
  if (!icon.isNull())
    p.drawImage(topLeft, icon);
}

void DrawTermText(QPainter& p, const QPoint& topLeft, const QString& text, const QFont& font,
                  const QColor& color, int right)
{
  if (text.isEmpty())
    return;
  // Font and pen are set on the caller's painter and not put back here.
  p.setFont(font);
  p.setPen(color);
  DrawTextLine(p, topLeft.x(), topLeft.y(), text, right);
}
