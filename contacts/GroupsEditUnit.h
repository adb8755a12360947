#pragma once

// The group dialog: name and picture of a new or changed group. GroupsDiaName carries the
// group's text in ("" for a new group) and out ("<picture>#<name>"); the dialog writes no
// file and touches no tree.

#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class TMarlevioGroupPics;
class TVistaGradPanel;
class TVistaQuadButton;

class TFormGroupsEdit : public QDialog {
  Q_OBJECT

public:
  explicit TFormGroupsEdit(QWidget* parent = nullptr);

  QString GroupsDiaName;

  TVistaGradPanel* GroupsDiaTitle = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* EditGroupName = nullptr;
  QLabel* Label2 = nullptr;
  TMarlevioGroupPics* GroupSymbols = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  QTimer Timer1;

  void FormShow();
  // The 300 ms rule: OK only with a name the file can hold.
  void Timer1Timer();
  void btnOKClick();
  void btnCancelClick();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
};
