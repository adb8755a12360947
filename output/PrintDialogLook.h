#pragma once

// The look the print dialogs share: background and font, the dark title panel, the
// bottom button panel, the push buttons and the pictures of the preview's title-bar
// buttons; and the cursor scopes of long steps.

#include <QImage>
#include <QString>

class QWidget;
class TVistaGradPanel;
class TVistaQuadButton;

void SetPrintDialogLook(QWidget& form);
// 26 high across the top, dark blue from right to left, bold Tahoma in $00F3ECE0.
TVistaGradPanel* NewPrintDialogTitle(QWidget& form, const QString& caption);
// 35 high along the bottom.
TVistaGradPanel* NewPrintButtonPanel(QWidget& form);
// 24 high, at left on the panel's button row (top 6 on a panel).
TVistaQuadButton* NewPrintButton(QWidget& parent, const QString& caption, int left, int width);
// PRINTBTN_<name> drawn at 16 x 16.
QImage PrintButtonPicture(const QString& name);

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
