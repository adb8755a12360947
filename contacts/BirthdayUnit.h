#pragma once

// The birthday window: the contacts whose birthday falls into a chosen period, with age
// and first phone number. A double click or Enter hands the contact's ID back to the
// main window. The window also holds the switch for the birthday reminder at start.
//
// The contacts file is read in one short locked step per scan; a scan runs at the first
// activation and when the period changes, never while one is running.

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class TMarlevioBirthdayList;
class TVistaCheckBox;
class TVistaProgress;
class TVistaQuadButton;
class TVistaTitleBar;

class TFormBirthday : public QDialog {
  Q_OBJECT

public:
  explicit TFormBirthday(QWidget* parent = nullptr);

  // The ID of the chosen entry; empty unless one was chosen.
  QString BirthdayIDNr;

  TVistaTitleBar* VTitleBirthday = nullptr;
  QComboBox* ComboBirthday = nullptr;
  TMarlevioBirthdayList* CVBirthdayList = nullptr;
  TVistaCheckBox* CheckBoxBirthInfo = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnClose = nullptr;
  QWidget* PanelProgress = nullptr;
  TVistaProgress* VProgress1 = nullptr;

  void FormActivate();
  void ComboBirthdayChange();
  void CVBirthdayListDblClick();
  void btnHelpClick();
  void FormClose();
  // Fills the list for the chosen period.
  void ScanBirthdays();
  // Scans run so far (tests: a second activation scans nothing).
  int ScanCount() const { return FScanCount; }

protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  bool FActivated = false;
  bool FScanning = false;
  int FScanCount = 0;
};
