#pragma once

// How a file's type looks in the lists, the preview and the thumbnails: the text colour
// of its name by extension and its type symbol, drawn in code and cached per type.

#include <QColor>
#include <QImage>
#include <QString>

// The colour of an unselected row's file name: the last of the extension lists that
// holds the extension wins (".T" is a text and a picture extension: purple); black when
// none does or the name has no extension.
QColor FileSyntaxColor(const QString& fileName);

// The colour that the type symbols are laid on; painters key it out.
inline constexpr QRgb IconKeyColor = 0xFF00FF;

// The type symbol of a file (16 or 32 pixels square) on IconKeyColor: a page with a band
// in the colour of its type family and, at 32 pixels, the extension. Safe on any thread.
QImage FileTypeIcon(const QString& fileName, int size);


// The symbols of the documents tab's title-bar buttons, 16 x 16 on IconKeyColor.
enum class TDocuAction { Open, Rename, Delete, Refresh, ToDocuments };
QImage DocuActionSymbol(TDocuAction action);
