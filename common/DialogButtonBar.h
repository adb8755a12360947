#pragma once
// The blue bar along the bottom of the dialogs: help on the left, the closing buttons on
// the right, every button 82 by 24.

#include <QString>

class QWidget;
class TVistaGradPanel;
class TVistaQuadButton;

TVistaGradPanel* NewDialogButtonBar(QWidget* dialog);
// Appends a button to the bar's row, in the order the buttons stand.
TVistaQuadButton* AddBarButton(TVistaGradPanel* bar, const QString& caption);
// The room between the help button and the closing buttons.
void AddBarStretch(TVistaGradPanel* bar);
// The bar of the list dialogs: "Hilfe" on the left, "Schließen" (the cancel button) on the right.
TVistaGradPanel* NewCloseButtonBar(QWidget* dialog, TVistaQuadButton*& help, TVistaQuadButton*& close);
