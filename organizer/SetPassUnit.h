#pragma once

// Setting, changing or removing the start-up password.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class TVistaGradPanel;
class TVistaQuadButton;

class TFormSetPass : public QDialog {
  Q_OBJECT

public:
  explicit TFormSetPass(QWidget* parent = nullptr);

  // On OK: the accepted new password; empty removes it. Meaningless while
  // PassCodeUnchanged() holds.
  QString SetPassCode;
  // Set before showing when a password exists. The stored password cannot be shown (only
  // its hash is kept), so both edits carry a stand-in; OK without touching them keeps
  // the password as it is.
  bool HasPassword = false;
  bool PassCodeUnchanged() const { return HasPassword && !FEdited; }

  TVistaGradPanel* VistaGradPanel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* EditCode = nullptr;
  QLineEdit* EditCodeCheck = nullptr;
  QLabel* Label4 = nullptr;
  TVistaGradPanel* VistaGradPanel2 = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;

  void FormShow();
  void btnOKClick();
  void btnCancelClick();
  void btnHelpClick();
  void reject() override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  bool FEdited = false;
};

extern const char* const PassMismatchText;
extern const char* const PassNotSavedText;

// The password command: shows TFormSetPass for the current password and stores a new one.
// The new password is taken only once the contacts file's header holds it; when that
// write fails the old one stays in force and the user is told. True when it changed.
bool RunSetPassDialog(QWidget* owner);
// Stores a new start-up password (empty = none) in the header: false, with StartPassword
// as before and the user told, when the header could not be written.
bool ChangeStartPassword(const QString& newPassword);
