#pragma once

// The pieces the contact windows share: the dialog ground with its title bar, and the
// small picture buttons whose symbols are drawn in code. The bar of buttons along the
// bottom is DialogButtonBar's.

#include <QImage>
#include <QString>

#include <functional>

class QDialog;
class QHBoxLayout;
class QPainter;
class QVBoxLayout;
class QWidget;
class TVistaQuadButton;
class TVistaTitleBar;

// The dialogs' ground colour, Tahoma 8 point, the title bar (38 high) at the top of a
// column that the caller fills; the column is returned.
QVBoxLayout* SetUpContactDialog(QDialog* dialog, TVistaTitleBar*& title, const QString& caption,
                                const QString& legend);

// A 16 x 16 symbol on a transparent ground, drawn by `draw` with antialiasing.
QImage DrawnGlyph(const std::function<void(QPainter&)>& draw);
// The red cross of the closing buttons.
QImage CloseGlyph();
// A button that shows only a symbol, with its hint, at the given size.
TVistaQuadButton* GlyphButton(QWidget* parent, const QImage& glyph, const QString& hint, int width, int height);
