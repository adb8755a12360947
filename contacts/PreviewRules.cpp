/*
 * Plain arithmetic on sizes that keeps no state; FitTargetSize and FitButtonStates both count on a
 * margin of 4 pixels inside the box, so a change to one has to be made in the other.
 */
#include "PreviewRules.h"

#include "GermanFormats.h"

#include <cmath>

QSize FitTargetSize(int mode, const QSize& picture, const QSize& box)
{
  const int w = picture.width(), h = picture.height();
  if (mode == int(TFitMode::None))
    return picture;
  if (w <= 0 || h <= 0)
    return {};
  // A 600 x 400 picture has the aspect 1.5, so a box 304 wide shows it at 300 x 200.
  const double aspect = double(w) / double(h);
  if (mode == int(TFitMode::Width)) {
    const int tw = box.width() - 4;
    return {tw, int(RoundHalfEven(double(tw) / aspect))};
  }
  const int th = box.height() - 4;
  return {int(RoundHalfEven(double(th) * aspect)), th};
}

TFitButtons FitButtonStates(const QSize& box, const QSize& shown, const QSize& picture)
{
  TFitButtons b;
  b.Width = box.width() != shown.width() + 4;
  b.Height = box.height() != shown.height() + 4;
  b.None = shown != picture;
  return b;
}

double PrintScale(int printerDpi, int screenDpi)
{
  // Without a usable resolution on either side the scale is 1, which also avoids a division by
  // zero.
  if (printerDpi <= 0 || screenDpi <= 0)
    return 1.0;
  return double(printerDpi) / double(screenDpi);
}

QRect PrintTargetRect(const QSize& picture, int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY)
{
  const double sx = PrintScale(printerDpiX, screenDpiX), sy = PrintScale(printerDpiY, screenDpiY);
  return QRect(0, 0, int(std::lround(picture.width() * sx)), int(std::lround(picture.height() * sy)));
}
