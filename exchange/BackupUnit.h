#pragma once

// The backup window: copies the chosen kinds of data files into a backup folder, or back
// from one into the data folder. The copying is DataBackup's; this window asks, shows the
// progress and keeps the three values of the settings' BACKUP section. A successful
// restore ends the program (OnRestored), so the restored files are read at the next start.

#include "DataBackup.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QTimer;
class QWidget;
class TVistaCheckBox;
class TVistaGradPanel;
class TVistaGroupBox;
class TVistaQTabsControl;
class TVistaQuadButton;
class TVistaTitleBar;

// The values of the BACKUP section, loaded when the window is shown.
extern QString BackupPath;
extern QString BackupName;
extern QString LastBackup;

class TFormBackup : public QDialog {
  Q_OBJECT

public:
  explicit TFormBackup(QWidget* parent = nullptr);
  ~TFormBackup() override;

  TVistaTitleBar* BackupTitle = nullptr;
  TVistaQTabsControl* VTabsBackup = nullptr;
  QWidget* PanelBackup = nullptr;
  QWidget* PanelRestore = nullptr;
  QLineEdit* EditBackupPath = nullptr;
  TVistaQuadButton* btnChangeBackupPath = nullptr;
  QLineEdit* EditBackupName = nullptr;
  TVistaGroupBox* VistaGroupBox1 = nullptr;
  std::array<TVistaCheckBox*, 4> VCheckBack{}; // VCheckBackTerms, ...Conts, ...Tasks, ...Admin
  QLabel* LabelLastBackup = nullptr;
  QLineEdit* EditRestorePath = nullptr;
  TVistaQuadButton* btnChangeRestorePath = nullptr;
  TVistaGroupBox* VistaGroupBox3 = nullptr;
  std::array<TVistaCheckBox*, 4> VCheckRes{};
  TVistaGradPanel* VistaGradPanel2 = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  QTimer* Timer1 = nullptr;

  // Runs after a successful restore, in place of ending the program (the main window
  // clears its modified flags there and ends itself).
  std::function<void()> OnRestored;

  void FormShow();
  void FormClose();
  void VTabsBackupChange();
  // The 300 ms enabling of OK; public for tests.
  void Timer1Timer();
  void btnChangeBackupPathClick();
  void btnChangeRestorePathClick();
  void btnOKClick();
  void btnCancelClick();
  void btnHelpClick();
  bool BackupDataFiles();
  bool RestoreDataFiles();
  static void LoadBackupSettings();
  static void SaveBackupSettings();

  bool Running() const { return FRunning; }

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  void done(int result) override;

private:
  TBackupChoice Choice(const std::array<TVistaCheckBox*, 4>& boxes) const;
  void Step();
  bool FRunning = false;
  int FSteps = 0;
  int FMaxSteps = 0;
};
