#pragma once

// The small symbols and texts of the appointment rows.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>

class QPainter;

// Draws the named 12 x 10 symbol at topLeft, the colour of its top-left pixel left out.
// The keyed pictures are made once per name.
void DrawTermIcon(QPainter& p, const QPoint& topLeft, const QString& name);

// Draws one line of text with its cell's top-left at topLeft, transparent; text that
// would pass the column `right` ends in "..." before it.
void DrawTermText(QPainter& p, const QPoint& topLeft, const QString& text, const QFont& font,
                  const QColor& color, int right);
