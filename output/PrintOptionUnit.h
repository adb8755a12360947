#pragma once

// "Drucken": only the selected rows or all rows of the contact log or the task list.

#include <QDialog>

class TVistaCheckBox;
class TVistaGradPanel;
class TVistaQuadButton;

class TFormPrintOption : public QDialog {
  Q_OBJECT

public:
  explicit TFormPrintOption(QWidget* parent = nullptr);

  // In: 1 task list (help 1020), 2 contact log (help 1016).
  int PrintHelpMode = 0;
  // Out: 1 selected entries, 2 all entries.
  int PrintOptionMode = 1;

  TVistaGradPanel* PrintOptionTitle = nullptr;
  TVistaCheckBox* VCheckPrintOption1 = nullptr;
  TVistaCheckBox* VCheckPrintOption2 = nullptr;
  TVistaGradPanel* PanelButtons = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;

  // The help page of a help mode; 0 (the contents) for none.
  static int HelpContextOf(int printHelpMode);

  void FormShow();
  void btnOKClick();
  void btnCancelClick();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* e) override;
};
