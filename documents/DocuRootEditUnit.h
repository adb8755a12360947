#pragma once

// The name of a new documents folder, or the new name of one. The name list offers the
// contacts ("ID 000012 - Firma"), so a folder can be named after a contact. The dialog
// only collects the name; the caller creates or renames the folder.

#include <QDialog>
#include <QStringList>
#include <QTimer>

class QComboBox;
class QLabel;
class TVistaGradPanel;
class TVistaQuadButton;

class TFormDocuRootEdit : public QDialog {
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
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  QTimer Timer1;

  void FormShow();
  // The enabling tick (every 300 ms).
  void Timer1Timer();
  void btnOKClick();
  void btnCancelClick();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;

private:
  bool FShownOnce = false;
};
