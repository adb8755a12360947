#pragma once

// The picture routines that need no widgets: rounding for picture sizes and the gradient
// fills, used by the controls' neighbours in common/ and by the printed pages.

#include <QColor>
#include <QList>
#include <QRect>

class QPainter;

// a x b / c rounded to the nearest integer, halves to the even neighbour, exact in integers.
int MulDivRoundEven(int a, int b, int c);

// Gradients through all colours, top to bottom or left to right; fewer than two colours
// draw nothing. Each segment ends exactly in its end colour.
void GradientFillVertical(QPainter& canvas, const QRect& rect, const QList<QColor>& colors);
void GradientFillHorizontal(QPainter& canvas, const QRect& rect, const QList<QColor>& colors);
