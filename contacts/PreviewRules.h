#pragma once

// The picture viewer's arithmetic without widgets: the size a picture is shown at in
// each fit mode, which fit buttons apply, and the rectangle a print covers.

#include <QRect>
#include <QSize>

// Fit modes of the viewer: 1 to the window's width, 2 to its height, 3 unscaled.
enum class TFitMode { Width = 1, Height = 2, None = 3 };

// The shown size of a picture of `picture` size in a scroll box of outer size `box`.
// Width: (BW - 4) wide, the height by the aspect; Height: (BH - 4) high, the width by the
// aspect; rounded half to even. An empty size for a picture without width or height in
// the two fitting modes.
QSize FitTargetSize(int mode, const QSize& picture, const QSize& box);

// Which of the three fit buttons apply: a button is off while its fit is the one shown.
struct TFitButtons {
  bool Width = true;
  bool Height = true;
  bool None = true;
  bool operator==(const TFitButtons&) const = default;
};
TFitButtons FitButtonStates(const QSize& box, const QSize& shown, const QSize& picture);

// The print scale: printer pixels per inch over the screen's, as a fraction, so a
// printer of lower resolution than the screen still prints the picture.
double PrintScale(int printerDpi, int screenDpi);
// The rectangle the picture covers on the page: its on-screen size from the top-left.
QRect PrintTargetRect(const QSize& picture, int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY);
