#pragma once

// The new name of a document file: the name is edited, the extension shown beside it and
// kept. The caller renames the file.

#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class TVistaGradPanel;
class TVistaQuadButton;

class TFormDocuFileEdit : public QDialog {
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
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  QTimer Timer1;

  void FormShow();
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
