#pragma once

// The name of a new documents folder, or the new name of one. The name list offers the
// contacts ("ID 000012 - Firma"), so a folder can be named after a contact. The dialog
// only collects the name; the caller creates or renames the folder. The rule's timer and
// the buttons: NameDialog.h.

#include "NameDialog.h"

#include <QStringList>

class QComboBox;
class QLabel;
class TVistaGradPanel;

class TFormDocuRootEdit : public TNameDialog {
  Q_OBJECT

public:
  explicit TFormDocuRootEdit(QWidget* parent = nullptr);

  // In (mode 2): the current folder name; out: the name entered, as typed.
  QString DocuRootEditStr;
  int DocuRootEditMode = 1; // 1 new folder, 2 new name
  bool DocuRootEditOK = false;
  // The contact entries of the name list, in the contact list's order (set by the caller).
  QStringList ContactEntries;

  TVistaGradPanel* DocuRootTitle = nullptr;
  QLabel* LabelDocuRoot = nullptr;
  QComboBox* ComboDocuRoot = nullptr;

protected:
  void ShowInput() override;
  bool InputAcceptable() const override;
  QString InputHint() const override;
  void TakeInput() override;
};
