#pragma once

// What the print windows add to the shared dialog look: the radio-style options of the
// choice dialogs and the pictures of the preview's title-bar buttons.

#include "DialogLook.h"

#include <QImage>
#include <QString>

class TVistaCheckBox;

// The title panel of the print dialogs: its text in $00F3ECE0.
TVistaGradPanel* NewPrintDialogTitle(QWidget& form, const QString& caption);
// A radio-style check box with the cross symbol at (32, top).
TVistaCheckBox* NewPrintOption(QWidget& form, const QString& caption, int top);
// PRINTBTN_<name> drawn at 16 x 16.
QImage PrintButtonPicture(const QString& name);
