#pragma once

// The start-up password prompt: asked once, one attempt.

#include "DialogLook.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class TVistaGradPanel;
class TVistaQuadButton;

// An edit with its label to the left, as the labelled edits of the forms place it.
QLineEdit* NewLabelledEdit(QWidget& form, const QString& label, int left, int top, int width);

class TFormPass : public QDialog {
  Q_OBJECT

public:
  explicit TFormPass(QWidget* parent = nullptr);

  // What was typed, set by OK.
  QString PassCode;

  TVistaGradPanel* VistaGradPanel1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* EditCode = nullptr;
  TVistaGradPanel* VistaGradPanel2 = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;

  void FormShow();
  void btnOKClick();
  void btnCancelClick();

  // Closing the window by other means counts as Cancel.
  void reject() override;

protected:
  void showEvent(QShowEvent* e) override;
};

// Asks for the password when one is set (the dialogs runner shows TFormPass); true when
// the program may start.
bool AskStartPassword();
