#pragma once

// One line of a drawn contact card as pixels, and a text drawn alone the way the card
// draws a line: a card line shows a text exactly when the two are equal. The same font on
// the same kind of image, so the comparison does not depend on which fonts are installed.

#include "ContactCardUnit.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

inline int ContactCardLineHeight()
{
  QImage probe(1, 1, QImage::Format_RGB32);
  return QFontMetrics(CardFont(), &probe).height();
}

// The band of one line at (left, top) of picture, width pixels wide (the rest of the
// picture's width when width is negative).
inline QImage ContactCardLineAt(const QImage& picture, int top, int left = 0, int width = -1)
{
  return picture.copy(left, top, width < 0 ? picture.width() - left : width, ContactCardLineHeight())
      .convertToFormat(QImage::Format_RGB32);
}

// text alone in a band of that size, black on white in the card's font.
inline QImage ContactCardLineOf(const QString& text, int width)
{
  const int height = ContactCardLineHeight();
  QImage line(width, height, QImage::Format_RGB32);
  line.fill(Qt::white);
  QPainter p(&line);
  p.setFont(CardFont());
  p.setPen(Qt::black);
  p.drawText(QRect(0, 0, width, height), Qt::AlignLeft | Qt::AlignTop, text);
  return line;
}
