#pragma once

// Drawing helpers shared by the self-drawn controls: gradients, pictures drawn with a
// transparent key colour, the grey look of disabled pictures, text measurement, the
// library's fonts and the named resources.

#include "VistaDefs.h"

#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;

// Fills rect line by line: the first row (or column) gets `from`, the last one `to`, the
// lines between are interpolated per channel. Vertical runs top to bottom.
void FillGradientV(QPainter& p, const QRect& rect, const QColor& from, const QColor& to);
void FillGradientH(QPainter& p, const QRect& rect, const QColor& from, const QColor& to);
// The four orientations; right-to-left and bottom-to-top swap the two colours.
void FillGradient(QPainter& p, const QRect& rect, const QColor& start, const QColor& end,
                  TGradOrientation orientation);
// The colour of line i of n in a gradient, as the fills above compute it.
QColor GradientColor(const QColor& from, const QColor& to, int i, int n);

// The picture with every pixel of its top-left pixel's colour made fully transparent.
QImage TransparentKeyed(const QImage& picture);
// Draws picture at topLeft (own size) or stretched into target, leaving out the key colour.
void DrawTransparent(QPainter& p, const QPoint& topLeft, const QImage& picture);
void DrawTransparent(QPainter& p, const QRect& target, const QImage& picture);

// Every pixel to grey = (77 red + 151 green + 28 blue) div 256 in all three channels.
constexpr int GrayValue(int r, int g, int b) { return (77 * r + 151 * g + 28 * b) / 256; }
QImage GrayImage(const QImage& picture);

// Text measurement with the font the text is drawn in.
int TextWidth(const QFont& font, const QString& text);
int TextHeight(const QFont& font, const QString& text = QStringLiteral("X"));
// Draws one line of text in the painter's font with its cell's top-left at (x, y). Text
// that would pass the column `right` (the last one it may use) ends in "..." before it,
// so a row too narrow shows that something is left out instead of a glyph sliced at the
// edge.
void DrawTextLine(QPainter& p, int x, int y, const QString& text, int right);

// Registers the fonts the look needs that fontconfig does not see (Wine's Tahoma).
// Both programs call it once at start; repeated calls do nothing.
void RegisterLibraryFonts();
// Screen pixels of a point size: pt * 96 / 72, rounded.
constexpr int PointsToPixels(int pt) { return (pt * 96 + 36) / 72; }
// Tahoma at the given point size (registers the fonts on first use).
QFont TahomaFont(int pt, bool bold = false);
// The font family we draw for a family name of the forms ("MS Sans Serif", "Arial" ...).
QString MapFontFamily(const QString& family);

// Named resources ":/res/NAME"; a missing name gives a null pixmap / the arrow cursor.
QPixmap LoadResPixmap(const QString& name);
QImage LoadResImage(const QString& name);
// The one cache of decoded resource pictures, for painting: decoded once per name (a
// missing name is a null image, also cached), and once more transparent-keyed on the
// top-left pixel. Paint events use these and decode nothing themselves.
const QImage& ResImage(const QString& name);
const QImage& KeyedResImage(const QString& name);
QCursor LoadResCursor(const QString& name, const QPoint& hotSpot);
