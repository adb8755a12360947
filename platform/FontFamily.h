#pragma once

// The font families we draw for the names the forms and letters were designed with: the
// metric-compatible free fonts, so a text takes the same room on every machine. Both the
// controls and the widget-free page layouts use it.

#include <QString>

// "Arial" -> Liberation Sans, "Times New Roman" -> Liberation Serif, "Courier New" ->
// Liberation Mono, "Verdana" -> DejaVu Sans, "MS Sans Serif" and empty -> Tahoma; any
// other name stays.
QString MapFontFamily(const QString& family);
