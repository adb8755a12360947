#include "GraphFill.h"

#include <QPainter>

#include <cstdlib>

int MulDivRoundEven(int a, int b, int c)
{
  if (c == 0)
    return 0;
  long long num = static_cast<long long>(a) * b;
  long long den = c;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const bool negative = num < 0;
  const long long n = std::llabs(num);
  long long q = n / den;
  const long long r2 = 2 * (n % den);
  if (r2 > den || (r2 == den && (q & 1)))
    ++q;
  return static_cast<int>(negative ? -q : q);
}

namespace {

// One routine for both directions: "lines" run across the gradient, "length" along it.
void GradientFill(QPainter& canvas, const QRect& rect, const QList<QColor>& colors, bool vertical)
{
  if (colors.size() < 2 || rect.isEmpty())
    return;
  const int length = vertical ? rect.height() : rect.width();
  const int segments = static_cast<int>(colors.size()) - 1;
  const int step = MulDivRoundEven(length, 1, segments);
  // Neighbouring lines of the same colour are filled as one band: the same pixels, but a
  // recorded print page holds a few dozen fills per box instead of one per line (a week
  // plan of 378 boxes recorded, checksummed and replayed over 100,000 of them).
  QRgb bandColour = 0;
  int bandStart = -1;
  int bandEnd = -1; // one past the band's last line
  auto fillBand = [&] {
    if (bandStart < 0)
      return;
    const int n = bandEnd - bandStart;
    const QRect band = vertical ? QRect(rect.left(), rect.top() + bandStart, rect.width(), n)
                                : QRect(rect.left() + bandStart, rect.top(), n, rect.height());
    canvas.fillRect(band, QColor::fromRgb(bandColour));
  };
  canvas.save();
  for (int i = 0; i < segments; ++i) {
    const QColor from = colors[i].toRgb();
    const QColor to = colors[i + 1].toRgb();
    const int lines = (i == segments - 1) ? length - i * step - 1 : step;
    for (int k = 0; k <= lines; ++k) {
      const int offset = i * step + k;
      if (offset >= length)
        break;
      // A segment of a single line has no fraction to speak of: it takes its start colour.
      auto channel = [&](int a, int b) { return lines > 0 ? a + (b - a) * k / lines : a; };
      const QRgb c = qRgb(channel(from.red(), to.red()), channel(from.green(), to.green()),
                          channel(from.blue(), to.blue()));
      // A later segment may paint a line again (the segments overlap by one): the band
      // then ends before it, so the later colour wins as before.
      if (bandStart >= 0 && c == bandColour && offset == bandEnd) {
        ++bandEnd;
        continue;
      }
      if (bandStart >= 0 && offset < bandEnd)
        bandEnd = offset;
      if (bandEnd > bandStart)
        fillBand();
      bandColour = c;
      bandStart = offset;
      bandEnd = offset + 1;
    }
  }
  fillBand();
  canvas.restore();
}

} // namespace

void GradientFillVertical(QPainter& canvas, const QRect& rect, const QList<QColor>& colors)
{
  GradientFill(canvas, rect, colors, true);
}

void GradientFillHorizontal(QPainter& canvas, const QRect& rect, const QList<QColor>& colors)
{
  GradientFill(canvas, rect, colors, false);
}
