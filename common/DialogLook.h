#pragma once

// The look the small dialogs share (password, printing): background RGB (235, 233, 226),
// Tahoma 8 point, a dark title panel of 26 and a blue button panel of 35 pixels with push
// buttons 24 high; and the wait cursor of a long step.

#include "VistaDefs.h"

#include <QString>

class QLabel;
class QWidget;
class TVistaGradPanel;
class TVistaQuadButton;

void SetDialogLook(QWidget& form);
// Dark blue from right to left, bold Tahoma in textColor, the resource picture symbol
// (none for empty text) at its left.
TVistaGradPanel* NewDialogTitle(QWidget& form, const QString& caption, const QString& symbol,
                                TColor textColor = 0xFFFFFF);
// Blue from top to bottom along the form's bottom edge, height pixels high; the clean-up
// dialogs' bar is a pixel higher and has a line along its top.
TVistaGradPanel* NewDialogButtonPanel(QWidget& form, int height = 35, bool topLine = false);
// At left, top 6 of its panel.
TVistaQuadButton* NewDialogButton(QWidget& panel, const QString& caption, int left, int width);

// The red line that says why a closing button is grey (empty while it is not), right-aligned
// above the button bar; it never widens the dialog.
QLabel* NewButtonHint(QWidget* parent);
// The red of every hint that says why a button is grey.
void ColourHintRed(QLabel* hint);

// The hourglass while a scope runs; always taken back, also when the step throws.
class TWaitCursor {
public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};
// The normal cursor for a message box inside a waiting step.
class TNormalCursor {
public:
  TNormalCursor();
  ~TNormalCursor();
  TNormalCursor(const TNormalCursor&) = delete;
  TNormalCursor& operator=(const TNormalCursor&) = delete;
};
