#pragma once

// What a user sees on the small buttons of a window: a picture button shows a picture,
// never a letter or a sign typed in its place ("+", "K", "?") and never an empty face.

#include <QStringList>

class QWidget;

// The buttons of the window and its children (on every page, shown or not) that show a
// single character as their caption, or neither caption nor picture; each as
// "<hint or object name>: <caption>".
QStringList LetterButtons(const QWidget& window);

// The hints of the window's picture buttons whose picture is a drawing of more than one
// colour: no caption, and not a letter or sign drawn in one colour in its place.
QStringList DrawnPictureButtonHints(const QWidget& window);
