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
                  const QColor& color)
{
  if (text.isEmpty())
    return;
  p.setFont(font);
  p.setPen(color);
  const QFontMetrics fm(font);
  p.drawText(QRect(topLeft, QSize(fm.horizontalAdvance(text) + 2, fm.height())),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
}
