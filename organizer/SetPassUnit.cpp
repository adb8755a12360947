/*
 * Lets the user set, change or remove the start-up password and stores the result.
 * RunSetPassDialog tells the form whether a password exists before it is shown, and FormShow fills
 * both edits accordingly. Typing in either edit sets FEdited; OK then either keeps the stored
 * password or leaves the new one in SetPassCode for ChangeStartPassword. That function puts the
 * new password in force first, writes the header, and goes back to the old value when the write
 * throws.
 */
#include "SetPassUnit.h"

#include "Errors.h"
#include "FuncUnit.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "PassUnit.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QLabel>
#include <QLineEdit>

const char* const PassMismatchText =
    "Das Passwort und die Wiederholung sind nicht identisch!\nBitte korrigieren Sie die Eingaben."
    "\n\nDie doppelte Passworteingabe soll Tippfehler vermeiden.";
const char* const PassNotSavedText =
    "Das Passwort konnte nicht gespeichert werden. Es gilt weiterhin das bisherige Passwort.";

namespace {

// Limits both edits and also cuts what ChangeStartPassword is given, so a password that fits the
// dialog is not shortened on storing.
constexpr int PasswordCapacity = 20;
// Shown in both edits while a stored password exists; never a password itself, because
// OK without an edit keeps the stored one.
const QString StandIn(8, QLatin1Char('*'));

QLabel* WrappedLabel(QWidget& form, const QString& text, int left, int top)
{
  auto* label = new QLabel(text, &form);
  label->setWordWrap(true);
  label->setGeometry(left, top, form.width() - 2 * left, 10);
  // The height follows from the width, so the 10 set above is only provisional. The form must have
  // its size before this runs: at 361 pixels and a left margin of 16 the text wraps at 329.
  label->setFixedHeight(label->heightForWidth(label->width()));
  return label;
}

} // namespace

TFormSetPass::TFormSetPass(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormSetPass"));
  setWindowTitle(QStringLiteral("Passwortschutz"));
  SetHelpContext(this, 1031);
  setFixedSize(361, 324);
  SetDialogLook(*this);

  VistaGradPanel1 = NewDialogTitle(*this, QStringLiteral(" Passwortschutz einrichten"), QStringLiteral("MB16_PASSWORD"));
  Label1 = WrappedLabel(*this,
      QStringLiteral("Um die Daten vor unbefugtem Zugriff zu schützen, können Sie hier einen "
                     "Passwortschutz einrichten. Das Passwort sollte aus mindestens 6 Zeichen "
                     "unterschiedlicher Buchstaben- und Zahlenfolgen bestehen."), 16, 32);
  Label2 = WrappedLabel(*this,
      QStringLiteral("Zur Vermeidung von Tippfehlern ist das Passwort zweimal anzugeben. Vom "
                     "Kopieren und Einfügen des Passwortes wird abgeraten."), 16, 83);
  Label3 = WrappedLabel(*this,
      QStringLiteral("Zum Aufheben des Passwortschutzes entfernen Sie bitte alle Zeichen aus den "
                     "Eingabefeldern."), 16, 122);
  EditCode = NewLabelledEdit(*this, QStringLiteral("Passwort:"), 116, 170, 153);
  EditCodeCheck = NewLabelledEdit(*this, QStringLiteral("Wiederholung:"), 116, 197, 153);
  for (QLineEdit* edit : {EditCode, EditCodeCheck}) {
    edit->setMaxLength(PasswordCapacity);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    // textEdited fires for the user's typing but not for setText, so filling the edits in FormShow
    // does not count as an edit.
    GuardedConnect(edit, &QLineEdit::textEdited, this, [this](const QString&) { FEdited = true; });
  }
  Label4 = WrappedLabel(*this,
      QStringLiteral("Beachten Sie bitte, dass die geschützten Daten nur mit dem entsprechenden "
                     "Passwort geöffnet werden können!"), 16, 245);
  QFont bold = Label4->font();
  bold.setBold(true);
  Label4->setFont(bold);
  // Bold text is wider and may wrap onto more lines than WrappedLabel measured, so the height is
  // taken again.
  Label4->setFixedHeight(Label4->heightForWidth(Label4->width()));
  Label4->setStyleSheet(QStringLiteral("color: rgb(236, 0, 0)"));

  VistaGradPanel2 = NewDialogButtonPanel(*this);
  btnHelp = NewDialogButton(*VistaGradPanel2, QStringLiteral("Hilfe"), 18, 63);
  btnOK = NewDialogButton(*VistaGradPanel2, QStringLiteral("OK"), 172, 82);
  btnOK->SetDefault(true);
  btnCancel = NewDialogButton(*VistaGradPanel2, QStringLiteral("Abbrechen"), 260, 82);
  btnCancel->SetCancel(true);
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { btnCancelClick(); });
}

void TFormSetPass::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  Guard([this] { FormShow(); });
}

void TFormSetPass::FormShow()
{
  const QString shown = HasPassword ? StandIn : SetPassCode;
  EditCode->setText(shown);
  EditCodeCheck->setText(shown);
  FEdited = false;
}

void TFormSetPass::btnOKClick()
{
  if (PassCodeUnchanged()) {
    done(MR::OK);
    return;
  }
  const QString code = EditCode->text();
  if (!code.isEmpty() && code != EditCodeCheck->text()) {
    Services().Messages->Beep();
    Services().Messages->MessageDlg(QString::fromUtf8(PassMismatchText), TMsgDlgType::mtError, MB::OK);
    return;
  }
  SetPassCode = code;
  done(MR::OK);
}

void TFormSetPass::btnCancelClick()
{
  done(MR::Cancel);
}

// Escape and closing the window arrive here and end with the same result as the cancel button.
void TFormSetPass::reject()
{
  done(MR::Cancel);
}

void TFormSetPass::btnHelpClick()
{
  ShowHelpTopic(1031);
}

bool ChangeStartPassword(const QString& newPassword)
{
  const QString previous = StartPassword;
  // WritePasswordHeader takes no argument, so the new password must be in place before the call.
  SetStartPassword(newPassword.left(PasswordCapacity));
  try {
    WritePasswordHeader();
  } catch (const Exception& e) {
    // Set directly: previous is already in its stored form, while SetStartPassword expects a plain
    // password.
    StartPassword = previous;
    Services().Messages->MessageDlg(QString::fromUtf8(PassNotSavedText) + QStringLiteral("\n\n") + e.Message(),
                                    TMsgDlgType::mtError, MB::OK);
    return false;
  }
  return true;
}

bool RunSetPassDialog(QWidget* owner)
{
  TFormSetPass form(owner);
  // Must precede RunModal, because FormShow chooses the edits' content by it.
  form.HasPassword = !StartPassword.isEmpty();
  form.SetPassCode = QString();
  if (Services().Dialogs->RunModal(form) != MR::OK || form.PassCodeUnchanged())
    return false;
  return ChangeStartPassword(form.SetPassCode);
}
