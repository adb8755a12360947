/*
 * Collects a password in a modal dialog and hands it to CheckStartPassword through a callback.
 * Showing the form empties and focuses the field; OK copies the text to PassCode, and both buttons
 * end the dialog through done() with the code the callback tests. The form itself does not judge
 * the password.
 */
#include "PassUnit.h"

#include "FuncUnit.h"
#include "GraphUnit.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QLabel>
#include <QLineEdit>

QLineEdit* NewLabelledEdit(QWidget& form, const QString& label, int left, int top, int width)
{
  auto* edit = new QLineEdit(&form);
  edit->setGeometry(left, top, width, 21);
  auto* caption = new QLabel(label, &form);
  caption->adjustSize();
  // Needs the size from adjustSize: a caption 50 wide and 15 high beside an edit at 68, 63 lands
  // at 14, 66.
  caption->move(left - caption->width() - 4, top + (21 - caption->height()) / 2);
  caption->setBuddy(edit);
  return edit;
}

TFormPass::TFormPass(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormPass"));
  setWindowTitle(QStringLiteral("Passwortschutz"));
  SetHelpContext(this, 1031);
  setFixedSize(249, 138);
  SetDialogLook(*this);

  VistaGradPanel1 = NewDialogTitle(*this, QStringLiteral(" Zugriff verweigert!"), QStringLiteral("MB16_PASSWORD"));
  Label2 = new QLabel(QStringLiteral("Geben Sie bitte ein gültiges Passwort ein."), this);
  Label2->move(8, 32);
  Label2->adjustSize();
  EditCode = NewLabelledEdit(*this, QStringLiteral("Passwort:"), 68, 63, 153);
  EditCode->setEchoMode(QLineEdit::Password);
  EditCode->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  VistaGradPanel2 = NewDialogButtonPanel(*this);
  btnOK = NewDialogButton(*VistaGradPanel2, QStringLiteral("OK"), 64, 82);
  btnOK->SetDefault(true);
  btnCancel = NewDialogButton(*VistaGradPanel2, QStringLiteral("Abbrechen"), 152, 82);
  btnCancel->SetCancel(true);
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { btnCancelClick(); });
}

void TFormPass::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  Guard([this] { FormShow(); });
}

void TFormPass::FormShow()
{
  PlayWarningSound();
  EditCode->clear();
  EditCode->setFocus();
}

void TFormPass::btnOKClick()
{
  PassCode = EditCode->text();
  done(MR::OK);
}

void TFormPass::btnCancelClick()
{
  done(MR::Cancel);
}

void TFormPass::reject()
{
  // Escape and the window's close button arrive here, so the runner gets the same code as from
  // btnCancel.
  done(MR::Cancel);
}

bool AskStartPassword()
{
  return CheckStartPassword([](QString& passCode) {
    TFormPass form;
    const int result = Services().Dialogs->RunModal(form);
    // Copied out before the form is destroyed; after a cancel it is still empty, and the false
    // result tells that apart from an empty entry confirmed with OK.
    passCode = form.PassCode;
    return result == MR::OK;
  });
}
