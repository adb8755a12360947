#pragma once
// The list of past appointments from which the user picks the ones to remove. The list is
// loaded once when the dialog is shown, not at every activation: an error box of the load
// would otherwise activate the dialog again and repeat itself, and a declined question
// would throw the user's selection away. The selected appointments go in one delete.

#include <QDialog>
#include <QString>

class QLabel;
class QTimer;
class TMarlevioListbox;
class TVistaCap;
class TVistaGradPanel;
class TVistaGroupBox;
class TVistaProgress;
class TVistaQuadButton;
class TVistaTitleBar;

class TFormTermsCleanerList : public QDialog {
  Q_OBJECT

public:
  explicit TFormTermsCleanerList(QWidget* parent = nullptr);

  TVistaTitleBar* TitleBar = nullptr;
  TVistaGroupBox* VBoxCleanerList = nullptr;
  TMarlevioListbox* ListboxCleaner = nullptr;
  TVistaGradPanel* PanelProgress = nullptr;
  TVistaCap* VCapProgress = nullptr;
  TVistaProgress* VProgress1 = nullptr;
  QLabel* LabelProgress = nullptr;
  TVistaGradPanel* PanelButtons = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnClean = nullptr;
  TVistaQuadButton* btnClose = nullptr;
  QTimer* Timer1 = nullptr;

  // "Keine Termine gefunden", "1 Termin gefunden", "N Termine gefunden".
  static QString FoundCaption(int count);

  // Loads the list and starts the enabling timer; what showing the dialog does.
  void FormShow();
  // Reads the file in one locked step and lists its past appointments, sorted. After a
  // failure (shown by the caller's guard) the list is empty.
  void LoadList();
  void Timer1Timer();
  // Asks first; then removes every selected appointment in one step and ends with OK.
  // A declined question keeps the list and its selection; a failure changes nothing.
  void btnCleanClick();
  void btnHelpClick();

  // Appointment IDs of the selected rows, in list order.
  QStringList SelectedIDs() const;

  void done(int result) override;
  void reject() override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  bool FLoading = false;
};
