#pragma once

// The new name of a document file: the name is edited, the extension shown beside it and
// kept. The caller renames the file. The rule's timer and the buttons: NameDialog.h.

#include "NameDialog.h"

class QLabel;
class QLineEdit;
class TVistaGradPanel;

class TFormDocuFileEdit : public TNameDialog {
  Q_OBJECT

public:
  explicit TFormDocuFileEdit(QWidget* parent = nullptr);

  // In (mode 2): the current file name with extension; out: the name entered plus it.
  QString DocuFileEditStr;
  int DocuFileEditMode = 2; // 1 new file, 2 new name
  bool DocuFileEditOK = false;

  TVistaGradPanel* DocuFileTitle = nullptr;
  QLabel* LabelDocuFile = nullptr;
  QLineEdit* EditDocuFile = nullptr;
  QLineEdit* EditDocuFileExt = nullptr;

protected:
  void ShowInput() override;
  bool InputAcceptable() const override;
  QString InputHint() const override;
  void TakeInput() override;
};
