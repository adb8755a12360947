#pragma once

// The recipient picker: every contact that has an e-mail address, or one typed address
// ("Anderer Empfänger"). The caller reads the modal result, CheckAnyAdress, the two edits
// and the selection of ListBoxAdresses.

#include <QDialog>
#include <QStringList>
#include <QTimer>

class QLabel;
class QLineEdit;
class TMarlevioMailList;
class TVistaCheckBox;
class TVistaGradPanel;
class TVistaGroupBox;
class TVistaQuadButton;

class TFormEMailAdd : public QDialog {
  Q_OBJECT

public:
  static constexpr int HelpContext = 1015;

  explicit TFormEMailAdd(QWidget* parent = nullptr);

  TVistaGradPanel* PanelHeader = nullptr;
  QLabel* LabelAdresses = nullptr;
  TMarlevioMailList* ListBoxAdresses = nullptr;
  TVistaGroupBox* VBoxAnyAdress = nullptr;
  TVistaCheckBox* CheckAnyAdress = nullptr;
  QLineEdit* EditAnyToName = nullptr;
  QLineEdit* EditAnyToAdress = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  QTimer Timer1;

  void FormShow();
  void FormClose();
  // The 300 ms enabling step.
  void Timer1Timer();
  void btnOKClick();
  void btnCancelClick();
  void btnHelpClick();
  // The chosen items in list order (the typed one when "Anderer Empfänger" is checked).
  QStringList ChosenItems() const;

protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;

private:
  void ListMailContacts();
};
