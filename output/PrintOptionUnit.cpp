/*
 * Asks whether selected or all entries are printed. The caller sets PrintHelpMode before showing
 * the dialog, which picks the help page; each show starts again at the first option, and OK stores
 * the choice in PrintOptionMode. Cancel leaves that field as it was, so it counts only after an OK
 * result.
 */
#include "PrintOptionUnit.h"

#include "Guard.h"
#include "KVT_Utils.h"
#include "PrintDialogLook.h"
#include "Services.h"
#include "VistaCheckBox.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

TFormPrintOption::TFormPrintOption(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormPrintOption"));
  setWindowTitle(QStringLiteral("Drucken"));
  setFixedSize(273, 156);
  SetDialogLook(*this);

  PrintOptionTitle = NewPrintDialogTitle(*this, QStringLiteral("Dokumentation drucken"));
  VCheckPrintOption1 = NewPrintOption(*this, QStringLiteral("Nur gewählte Einträge drucken"), 48);
  VCheckPrintOption2 = NewPrintOption(*this, QStringLiteral("Alle Einträge drucken"), 80);

  PanelButtons = NewDialogButtonPanel(*this);
  btnHelp = NewDialogButton(*PanelButtons, QStringLiteral("Hilfe"), 8, 75);
  btnOK = NewDialogButton(*PanelButtons, QStringLiteral("OK"), 109, 75);
  btnCancel = NewDialogButton(*PanelButtons, QStringLiteral("Abbrechen"), 190, 75);
  btnOK->SetDefault(true);
  btnCancel->SetCancel(true);
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, &TFormPrintOption::btnOKClick);
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, &TFormPrintOption::btnCancelClick);
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, &TFormPrintOption::btnHelpClick);
}

void TFormPrintOption::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  Guard([&] { FormShow(); });
}

int TFormPrintOption::HelpContextOf(int printHelpMode)
{
  switch (printHelpMode) {
  case 1: return 1020;
  case 2: return 1016;
  default: return 0;
  }
}

void TFormPrintOption::FormShow()
{
  // Set here and not in the constructor, because the caller can fill in PrintHelpMode only after
  // construction.
  SetHelpContext(this, HelpContextOf(PrintHelpMode));
  VCheckPrintOption1->SetChecked(true);
  VCheckPrintOption2->SetChecked(false);
}

void TFormPrintOption::btnOKClick()
{
  // Only the first box is read: when it is not checked, the answer is all entries.
  PrintOptionMode = VCheckPrintOption1->Checked() ? 1 : 2;
  done(MR::OK);
}

// PrintOptionMode then still holds its initial 1 or the answer of the last OK.
void TFormPrintOption::btnCancelClick() { done(MR::Cancel); }

void TFormPrintOption::btnHelpClick()
{
  // Without a page of its own the button opens the contents rather than doing nothing.
  ShowHelpTopic(HelpContextOf(PrintHelpMode));
}
