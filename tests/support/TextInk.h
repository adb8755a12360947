#pragma once

// Where text ink lies in a painted picture, for tests of texts cut at a row's edge.

#include <QImage>
#include <QRect>

#include <algorithm>

// The right-most pixel column of band that holds text ink: a pixel darker by more than
// 0x30 than the lightest pixel of its row within the band (rows are filled evenly or
// with a vertical gradient, so the lightest pixel of a row is its background). -1 when
// the band holds no ink.
inline int RightmostInkColumn(const QImage& picture, const QRect& band)
{
  const QRect r = band & picture.rect();
  int rightmost = -1;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    int background = 0;
    for (int x = r.left(); x <= r.right(); ++x)
      background = std::max(background, qGray(picture.pixel(x, y)));
    for (int x = r.right(); x > rightmost; --x)
      if (qGray(picture.pixel(x, y)) < background - 0x30) {
        rightmost = x;
        break;
      }
  }
  return rightmost;
}
