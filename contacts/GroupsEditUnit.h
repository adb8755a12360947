#pragma once

// The group dialog: name and picture of a new or changed group. GroupsDiaName carries the
// group's text in ("" for a new group) and out ("<picture>#<name>"); the dialog itself
// writes no file and touches no tree: the caller's OnStore writes the group before the
// dialog closes. OK needs a name the file can hold (the rule's timer and the buttons:
// NameDialog.h).

#include "NameDialog.h"
#include "Win1252.h"

class QLabel;
class QLineEdit;
class TMarlevioGroupPics;
class TVistaGradPanel;

class TFormGroupsEdit : public TNameDialog {
  Q_OBJECT

public:
  explicit TFormGroupsEdit(QWidget* parent = nullptr);

  QString GroupsDiaName;
  // After OK: what fitting the typed name into the file changed (the caller's notice).
  TWin1252Fit TextFit;

  TVistaGradPanel* GroupsDiaTitle = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* EditGroupName = nullptr;
  QLabel* Label2 = nullptr;
  TMarlevioGroupPics* GroupSymbols = nullptr;

protected:
  void ShowInput() override;
  bool InputAcceptable() const override;
  void TakeInput() override;
};
